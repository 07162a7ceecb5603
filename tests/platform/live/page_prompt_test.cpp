// What the touch controls offer follows what the game asks for: the prompts read off the real program's screens.
#include <gtest/gtest.h>

#include <string>

#include "platform/live/page_prompt.hpp"
#include "support/binary_run.hpp"

namespace leaper::platform::live {
namespace {

class PagePrompts : public testing::BinaryRun {};

TEST_F(PagePrompts, EachScreenOfAGameAsksForItsOwnKeys) {
  // Keyboard, skill 2 (which starts at 4450), a game left to end by itself, a name for the top ten, no second game.
  const auto outcome = runScript(
      "50 text controls.txt\n100 \"k\"\n300 text skill.txt\n400 \"2\"\n400 Enter\n600 text speed.txt\n700 Enter\n"
      "2000 text play.txt\n400000 text name.txt\n400000 \"ZOE\"\n400000 text typing.txt\n400000 Enter\n"
      "400100 text replay.txt\n400200 \"n\"\n");
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const struct {
    const char* dump;
    PagePrompt prompt;
  } cases[] = {
      {"controls.txt", PagePrompt::Controls}, {"skill.txt", PagePrompt::Number}, {"speed.txt", PagePrompt::Number},
      {"play.txt", PagePrompt::Play},         {"name.txt", PagePrompt::Name},    {"typing.txt", PagePrompt::Name},
      {"replay.txt", PagePrompt::Replay},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dump);
    EXPECT_EQ(promptOfText(contents(c.dump), true), c.prompt) << contents(c.dump);
  }
}

TEST(PagePrompt, ANameLongEnoughToWrapStillAsksForTheName) {
  std::string text(23 * 41, ' ');
  for (std::size_t i = 40; i < text.size(); i += 41) text[i] = '\n';
  text += "ENTER YOUR NAME PLEASE: ABCDEFGHIJKLMNOP\nQRS?                                    \n";
  EXPECT_EQ(promptOfText(text, true), PagePrompt::Name);
  // A table listed below the prompt once the name is in is no longer the prompt.
  EXPECT_EQ(promptOfText("ENTER YOUR NAME PLEASE: ZOE\n\n\n   120   ZOE\n", true), PagePrompt::Play);
  EXPECT_EQ(promptOfText("", false), PagePrompt::None);
}

}  // namespace
}  // namespace leaper::platform::live
