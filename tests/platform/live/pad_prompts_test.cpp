// A gamepad's buttons at each of the game's prompts, and the arcade way of typing a line with them.
#include "platform/live/pad_prompts.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace leaper::platform::live {
namespace {

using B = ControllerButton;
using P = PagePrompt;
using input::Key;

KeyAction pressed(Key key) { return KeyAction{KeyAction::Kind::Press, key}; }
KeyAction typed(char c) { return KeyAction{KeyAction::Kind::Type, Key::Enter, static_cast<std::uint8_t>(c)}; }
const KeyAction kNothing{};

TEST(PadPrompts, EachPromptHasAButtonForEachOfItsAnswers) {
  struct Case {
    P prompt;
    B button;
    KeyAction action;
  };
  const std::vector<Case> cases{
      {P::Controls, B::A, typed('j')},      {P::Controls, B::Start, typed('j')},
      {P::Controls, B::X, typed('k')},      {P::Controls, B::B, kNothing},
      {P::Number, B::A, typed('1')},        {P::Number, B::B, pressed(Key::Backspace)},
      {P::Number, B::Start, pressed(Key::Enter)},
      {P::Name, B::A, typed('A')},          {P::Name, B::B, pressed(Key::Backspace)},
      {P::Name, B::Start, pressed(Key::Enter)}, {P::Name, B::Y, kNothing},
      {P::Replay, B::A, typed('y')},        {P::Replay, B::B, typed('n')},
      {P::Replay, B::Start, kNothing},
      {P::Play, B::Back, pressed(Key::Esc)}, {P::Play, B::B, pressed(Key::Esc)},
      {P::Play, B::Y, pressed(Key::F10)},   {P::Play, B::Start, pressed(Key::Enter)},
      {P::Play, B::DpadUp, kNothing},       {P::None, B::Start, pressed(Key::Enter)},
      // Back is Esc everywhere: the pause in play, and the line editor's own Esc.
      {P::Name, B::Back, pressed(Key::Esc)}, {P::Controls, B::Back, pressed(Key::Esc)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.prompt)) + " button " + std::to_string(static_cast<int>(c.button)));
    PadPrompts pads;
    EXPECT_EQ(pads.press(c.prompt, c.button), c.action);
  }
}

// Types the name the buttons spell at the name prompt: each character A types goes into the line.
std::string typedLine(PadPrompts& pads, P prompt, const std::vector<B>& buttons) {
  std::string line;
  for (B b : buttons) {
    const KeyAction a = pads.press(prompt, b);
    if (a.kind == KeyAction::Kind::Type) line.push_back(static_cast<char>(a.character));
    if (a == pressed(Key::Backspace) && !line.empty()) line.pop_back();
  }
  return line;
}

TEST(PadPrompts, UpAndDownChangeTheCharacterOfferedWhichAStaysOnAfterTypingIt) {
  PadPrompts pads;
  EXPECT_EQ(pads.offered(P::Name), 'A');
  EXPECT_EQ(typedLine(pads, P::Name, {B::DpadUp, B::DpadUp, B::A, B::A, B::DpadDown, B::A}), "CCB");
  EXPECT_EQ(pads.offered(P::Name), 'B');
  // Down from A wraps round to the last character, and up from there back to A.
  PadPrompts fresh;
  EXPECT_EQ(typedLine(fresh, P::Name, {B::DpadDown, B::A, B::DpadDown, B::A, B::DpadUp, B::DpadUp, B::A}), "-.A");
  // B deletes the last character typed.
  PadPrompts deleting;
  EXPECT_EQ(typedLine(deleting, P::Name, {B::A, B::DpadUp, B::A, B::B}), "A");
}

TEST(PadPrompts, NumbersOfferDigitsFromOneAndKeepTheirPlaceApartFromTheName) {
  PadPrompts pads;
  EXPECT_EQ(pads.offered(P::Number), '1');
  EXPECT_EQ(typedLine(pads, P::Number, {B::DpadDown, B::DpadDown, B::A, B::DpadUp, B::DpadUp, B::A}), "91");
  EXPECT_EQ(pads.offered(P::Name), 'A') << "the name's place is its own";
  EXPECT_EQ(pads.offered(P::Play), std::nullopt);
  EXPECT_EQ(pads.offered(P::Replay), std::nullopt);
}

TEST(PadPrompts, TheHelpNamesTheCharacterOfferedAndEachButtonsAnswer) {
  PadPrompts pads;
  pads.press(P::Name, B::DpadDown);
  pads.press(P::Name, B::DpadDown);
  pads.press(P::Name, B::DpadDown);
  EXPECT_EQ(pads.help(P::Name), "Up/down: space; A types it; B deletes; Start ends the name");
  EXPECT_EQ(pads.help(P::Number), "Up/down: 1; A types it; B deletes; Start enters");
  EXPECT_EQ(pads.help(P::Replay), "A: play again (Y); B: end (N)");
  EXPECT_EQ(pads.help(P::None), "");
  for (const P p : {P::Controls, P::Number, P::Name, P::Replay, P::Play})
    for (const char c : pads.help(p)) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << "ASCII, for the window's title";
}

}  // namespace
}  // namespace leaper::platform::live
