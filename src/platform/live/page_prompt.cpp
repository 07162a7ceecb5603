// The prompt is the screen's last line of text that is not blank, where the game's cursor stands; a name long
// enough to wrap leaves the prompt on the line above.
#include "platform/live/page_prompt.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/run/dumps.hpp"

namespace leaper::platform::live {
namespace {

// Finds the prompt by looking for fixed pieces of text at the end of the screen's text.
// promptOnScreen() reads a frame back as text, and promptOfText() splits that into lines, passes
// over the blank ones at the end and tests the last one left; when nothing matches, the screen
// mode alone decides. A match is case-sensitive and may lie anywhere in the line.
constexpr std::array<std::pair<std::string_view, PagePrompt>, 5> kPrompts{{
    {"PRESS THE 'K' KEY", PagePrompt::Controls},
    {"Enter Skill Level", PagePrompt::Number},
    {"Enter Speed", PagePrompt::Number},
    {"ENTER YOUR NAME PLEASE:", PagePrompt::Name},
    {"WOULD YOU LIKE TO PLAY AGAIN", PagePrompt::Replay},
}};

std::optional<PagePrompt> promptIn(std::string_view line) {
  for (const auto& [text, prompt] : kPrompts)
    if (line.find(text) != std::string_view::npos) return prompt;
  return std::nullopt;
}

bool blank(std::string_view line) { return line.find_first_not_of(' ') == std::string_view::npos; }

}  // namespace

PagePrompt promptOnScreen(const video::Frame& frame) {
  return promptOfText(run::screenText(frame), frame.mode == video::ScreenMode::Graphics);
}

PagePrompt promptOfText(std::string_view text, bool graphics) {
  std::vector<std::string_view> lines;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    // An LF at the very end puts start at text.size(), so it adds no empty line.
    start = end == std::string_view::npos ? text.size() : end + 1;
  }
  std::size_t last = lines.size();
  while (last > 0 && blank(lines[last - 1])) --last;
  if (last > 0) {
    if (const auto prompt = promptIn(lines[last - 1])) return *prompt;
    // Only the name prompt counts on the line above; a skill prompt there, with other text below
    // it, falls through to the mode.
    if (last > 1 && promptIn(lines[last - 2]) == PagePrompt::Name) return PagePrompt::Name;
  }
  return graphics ? PagePrompt::Play : PagePrompt::None;
}

}  // namespace leaper::platform::live
