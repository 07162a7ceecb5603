// The notice beside the picture: in a bar, never over the picture, wrapped and scaled to fit, and nowhere when
// no bar can hold it.
#include "platform/window/notice.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace leaper::platform::window {
namespace {

constexpr std::string_view kPaused = "Paused - any key goes on";

bool inside(live::Rect inner, live::Rect outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
         inner.y + inner.height <= outer.y + outer.height;
}

bool overlaps(live::Rect a, live::Rect b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST(Notice, StandsInABarClearOfThePictureAtTheLargestScaleThatFits) {
  struct Case {
    const char* name;
    live::Size output;
    int scale;  // the notice's character height / 8
    int lines;
  };
  const Case cases[] = {
      // A 16:9 screen: bars of 240 px beside the 4:3 picture; the 24 characters wrap into lines of up to 7.
      {"full HD", {1920, 1080}, 4, 4},
      // A tall window: bars above and below, wide enough for one line at the largest scale.
      {"tall window", {1280, 1400}, 4, 1},
      // A narrow bar: "Paused" fits a line only at scale 1, which takes 8 characters a line.
      {"narrow bar", {960, 600}, 1, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const live::Rect picture = live::letterbox(c.output, false);
    const auto notice = layOutNotice(kPaused, c.output, picture);
    ASSERT_TRUE(notice.has_value());
    EXPECT_TRUE(inside(notice->place, live::Rect{0, 0, c.output.width, c.output.height}));
    EXPECT_FALSE(overlaps(notice->place, picture)) << "never over the game's picture";
    EXPECT_EQ(notice->place.height, c.lines * 8 * c.scale);
    EXPECT_EQ(notice->pixels.size(), static_cast<std::size_t>(notice->place.width) * notice->place.height);
    EXPECT_TRUE(std::find(notice->pixels.begin(), notice->pixels.end(), kNoticeColour) != notice->pixels.end());
  }
}

TEST(Notice, NoneForAnEmptyTextOrWhereNoBarHoldsIt) {
  const live::Size output{1280, 960};
  EXPECT_FALSE(layOutNotice("", {1920, 1080}, live::letterbox({1920, 1080}, false)).has_value());
  EXPECT_FALSE(layOutNotice("   ", {1920, 1080}, live::letterbox({1920, 1080}, false)).has_value());
  EXPECT_FALSE(layOutNotice(kPaused, output, live::letterbox(output, false)).has_value()) << "the picture's shape";
  // A bar of 20 px holds no character with its margins.
  EXPECT_FALSE(layOutNotice(kPaused, {1300, 960}, live::letterbox({1300, 960}, false)).has_value());
}

TEST(Notice, DrawsThePcsCharactersSoThatTheTextCanBeReadBack) {
  const auto notice = layOutNotice("OK", {1920, 1080}, live::letterbox({1920, 1080}, false));
  ASSERT_TRUE(notice.has_value());
  ASSERT_EQ(notice->place.width, 2 * 8 * kLargestNoticeScale);
  // The O's top row at scale 4: its glyph's first row, each bit four pixels wide and four rows tall.
  const video::Glyph& o = video::glyphOf('O');
  for (int x = 0; x < 8 * kLargestNoticeScale; ++x) {
    const bool set = (o[0] & (0x80 >> (x / kLargestNoticeScale))) != 0;
    EXPECT_EQ(notice->pixels[static_cast<std::size_t>(x)], set ? kNoticeColour : live::kTextBackground) << x;
  }
}

}  // namespace
}  // namespace leaper::platform::window
