// The top-ten table read from the bytes of a score file, without playing: by the game's own reader, on a machine
// of its own whose only file is those bytes, so that what is shown is what a game would load. For `--scores` and
// the page's table beside the game.
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "machine/devices.hpp"
#include "machine/files/run_error.hpp"
#include "machine/host.hpp"
#include "machine/input/code_page.hpp"
#include "machine/machine.hpp"
#include "machine/video/number_text.hpp"
#include "platform/files/memory_file_system.hpp"
#include "scores/high_score_file.hpp"
#include "scores/high_scores.hpp"

namespace leaper::entry {

namespace detail {

// The outside world of a machine that only reads a file: no time passes, no key comes, nothing steers.
class ReadingHost final : public machine::Host {
 public:
  machine::Nanos now() override { return machine::Nanos{0}; }
  void waitUntil(machine::Nanos) override {}
  void waitForKey() override {}
  void poll() override {}
  machine::TimeOfDay timeOfDay() override { return {}; }
  machine::StickSample sampleStick() override { return {}; }
  machine::StartupDisplay startupDisplay() override { return machine::StartupDisplay::Colour; }
  void finish() override {}
};

// A code-page-437 character as UTF-8, for a terminal or a page.
inline void appendUtf8(std::string& out, std::uint8_t c) {
  char32_t cp = c;
  if (c >= 0x80) {
    for (char32_t u = 0x80; u < 0x2600; ++u)
      if (input::cp437FromUnicode(u) == c) {
        cp = u;
        break;
      }
  }
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace detail

// The table the score file's bytes hold (empty entries for a missing or empty file). Throws files::RunError for a
// file the game could not read either.
inline scores::HighScoreTable topTenOf(std::string_view bytes) {
  platform::files::MemoryFileSystem files;
  files.files()[scores::kHighScoreFileName] = platform::files::MemoryFileSystem::Bytes(bytes.begin(), bytes.end());
  machine::Devices devices;
  detail::ReadingHost host;
  machine::Machine machine(host, devices, files);
  scores::HighScoreTable table;
  scores::loadHighScores(machine, table);
  return table;
}

// The entries that hold a score or a name, one a line: "score<TAB>name" in UTF-8, the score as the game prints it.
inline std::string topTenLines(const scores::HighScoreTable& table) {
  std::string out;
  for (const auto& entry : table) {
    if (entry.score == 0.0F && entry.name.empty()) continue;
    out += video::usingText("######", entry.score);
    out.push_back('\t');
    for (const char c : entry.name) detail::appendUtf8(out, static_cast<std::uint8_t>(c));
    out.push_back('\n');
  }
  return out;
}

// The bytes of the file at `path`, or nullopt when it cannot be read (a missing file among them).
inline std::optional<std::string> fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace leaper::entry
