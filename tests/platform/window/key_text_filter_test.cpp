// What the window's keys and texts deliver: a key's own keystroke and not the host's text for it, the text of a
// key that has none (which then repeats with it), an input method's text as it comes, and nothing of the host's
// own repeats.
#include "platform/window/key_text_filter.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace leaper::platform::window {
namespace {

using Kind = live::KeyAction::Kind;
using Chars = std::vector<std::uint8_t>;

const live::KeyAction kEnter{Kind::Press, input::Key::Enter};
const live::KeyAction kTypeA{Kind::Type, input::Key::Enter, 'a'};
const live::KeyAction kNoKeystroke{};  // a letter: its character comes as text
const live::KeyAction kScreenshot{Kind::Screenshot};

std::string describe(const Delivery& d) {
  std::string out;
  if (d.action.kind == Kind::Press) out += "key ";
  if (d.action.kind == Kind::Type) out += std::string("char ") + static_cast<char>(d.action.character) + " ";
  for (const auto c : d.characters) out += static_cast<char>(c);
  return out;
}

TEST(KeyTextFilter, AKeyWithAKeystrokeDeliversItAndDropsTheTextThatFollows) {
  for (const auto& action : {kEnter, kTypeA}) {
    SCOPED_TRACE(describe(Delivery{action, {}}));
    KeyTextFilter filter;
    EXPECT_EQ(describe(filter.pressed(action)), describe(Delivery{action, {}}));
    EXPECT_EQ(describe(filter.typed(Chars{'\r'})), "");
    EXPECT_EQ(describe(filter.repeat()), describe(Delivery{action, {}}));
    // Text after that is an input method's again.
    EXPECT_EQ(describe(filter.typed(Chars{'x'})), "x");
  }
}

TEST(KeyTextFilter, TheTextOfAKeyWithoutAKeystrokeIsDeliveredAndRepeatsWithIt) {
  KeyTextFilter filter;
  EXPECT_EQ(describe(filter.pressed(kNoKeystroke)), "");
  EXPECT_EQ(describe(filter.typed(Chars{'k'})), "k");
  EXPECT_EQ(describe(filter.repeat()), "k");
  // Only the first text after the key is the key's; later text is delivered but does not repeat.
  EXPECT_EQ(describe(filter.typed(Chars{'z'})), "z");
  EXPECT_EQ(describe(filter.repeat()), "k");
}

TEST(KeyTextFilter, TheHostsRepeatAndItsTextAreDropped) {
  KeyTextFilter filter;
  filter.pressed(kNoKeystroke);
  filter.typed(Chars{'k'});
  filter.hostRepeated();
  EXPECT_EQ(describe(filter.typed(Chars{'k'})), "");
  EXPECT_EQ(describe(filter.repeat()), "k");
}

TEST(KeyTextFilter, TheWindowsOwnKeysAndAReleaseLeaveTextToTheInputMethodAndEndTheRepeat) {
  KeyTextFilter filter;
  filter.pressed(kEnter);
  EXPECT_EQ(describe(filter.pressed(kScreenshot)), "");
  EXPECT_EQ(describe(filter.repeat()), "");
  EXPECT_EQ(describe(filter.typed(Chars{'e'})), "e");
  EXPECT_EQ(describe(filter.repeat()), "");

  filter.pressed(kEnter);
  filter.released();
  EXPECT_EQ(describe(filter.typed(Chars{'q'})), "q");
}

}  // namespace
}  // namespace leaper::platform::window
