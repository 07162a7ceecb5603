// Fuzzes what the board does with a run sent to it before anything is stored: any bytes are either refused with
// a reason, or accepted with at least one game whose figures are sound; the display name taken from the same
// bytes comes out printable and bounded whatever they hold.
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "board/names.hpp"
#include "board/replay.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace leaper::board;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  ReplayLimits limits;
  limits.cpuTime = std::chrono::milliseconds(500);
  const ReplayResult result = replayRun(bytes, limits);
  if (result.interrupted) __builtin_trap();  // nothing in the bytes can look like a stop signal
  if (result.accepted() == result.games.empty()) __builtin_trap();
  if (!result.accepted() && result.refusal.empty()) __builtin_trap();
  for (const auto& game : result.games)
    if (!std::isfinite(game.score) || game.score < 0 || game.level < 1 || game.length.count() < 0 ||
        game.skill < 1 || game.skill > 4)
      __builtin_trap();
  const std::string name = cleanName(bytes.substr(0, 64));
  if (name.size() > kMaxNameLength || (!name.empty() && (name.front() == ' ' || name.back() == ' ')))
    __builtin_trap();
  for (const char c : name)
    if (c < 0x20 || c > 0x7e) __builtin_trap();
  for (const char c : escapeHtml(name))
    if (c == '<' || c == '>' || c == '"' || c == '\'') __builtin_trap();
  return 0;
}
