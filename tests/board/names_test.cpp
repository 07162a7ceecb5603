// Names as the board shows them: cleaned once, and escaped for each place they are shown in.
#include <gtest/gtest.h>

#include <string>

#include "board/names.hpp"

namespace leaper::board {
namespace {

TEST(BoardNames, AreCleanedToPrintableAsciiWithSingleSpacesAndABoundedLength) {
  const struct {
    std::string raw, clean;
  } cases[] = {
      {"ANN", "ANN"},
      {"  Ann   Bee  ", "Ann Bee"},
      {"a\tb\r\nc", "a bc"},
      {std::string("nul\0byte", 8), "nulbyte"},
      {"\xc3\xa9t\xc3\xa9", "t"},
      {"\x1b[31mred", "[31mred"},
      {std::string(40, 'x'), std::string(kMaxNameLength, 'x')},
      // A space that would come last at the limit goes with the word after it.
      {std::string(kMaxNameLength - 1, 'x') + " yz", std::string(kMaxNameLength - 1, 'x')},
      {"   ", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(cleanName(c.raw), c.clean) << c.raw;
}

TEST(BoardNames, AreEscapedForHtmlAndJson) {
  EXPECT_EQ(escapeHtml("<script>alert('x')</script> & \"q\""),
            "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;q&quot;");
  EXPECT_EQ(jsonString("a\"b\\c\n\x01"), "\"a\\\"b\\\\c\\u000a\\u0001\"");
  EXPECT_EQ(plainText("ok\x01\xff"), "ok??");
  EXPECT_EQ(plainText(std::string(600, 'a'), 512), std::string(512, 'a') + "...");
}

}  // namespace
}  // namespace leaper::board
