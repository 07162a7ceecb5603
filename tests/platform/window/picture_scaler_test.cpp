// Scaling the picture to the window: whole multiples repeat pixels, other sizes blend only the edges between
// pixels so that all pixels come out the same size, and only changed rows are drawn again.
#include "platform/window/picture_scaler.hpp"

#include <algorithm>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace leaper::platform::window {
namespace {

// How much of each source pixel the output shows, in output pixels, along one axis.
std::vector<double> coverage(int source, const std::vector<Tap>& taps) {
  std::vector<double> shown(static_cast<std::size_t>(source), 0.0);
  for (const Tap& t : taps) {
    shown[static_cast<std::size_t>(t.first)] += 1.0 - t.weight / 256.0;
    shown[static_cast<std::size_t>(t.second)] += t.weight / 256.0;
  }
  return shown;
}

TEST(AxisTaps, WholeMultiplesRepeatEachPixelWithoutBlending) {
  for (const auto& [source, target] : {std::pair{320, 1600}, std::pair{200, 1200}, std::pair{200, 800}}) {
    SCOPED_TRACE(testing::Message() << source << " -> " << target);
    const auto taps = axisTaps(source, target);
    ASSERT_EQ(taps.size(), static_cast<std::size_t>(target));
    const int factor = target / source;
    for (int i = 0; i < target; ++i) EXPECT_EQ(taps[static_cast<std::size_t>(i)], (Tap{i / factor, i / factor, 0})) << i;
  }
}

TEST(AxisTaps, OtherSizesShowEveryPixelAlikeAndBlendOnlyNeighboursAtTheirEdge) {
  // The default window at 4:3 (200 rows as 960), full screen at 1080 lines (4.5 x 5.4), a window resized by
  // hand. (Below twice the size there is nothing to repeat first, and the smooth scaling is all there is.)
  for (const auto& [source, target] :
       {std::pair{200, 960}, std::pair{320, 1440}, std::pair{200, 1080}, std::pair{320, 700}, std::pair{200, 401}}) {
    SCOPED_TRACE(testing::Message() << source << " -> " << target);
    const auto taps = axisTaps(source, target);
    const double scale = static_cast<double>(target) / source;
    const auto shown = coverage(source, taps);
    // Every pixel but the two at the ends (which have no neighbour on one side) is shown the same size, within
    // a tenth of an output pixel (repeating pixels alone would show them 4 and 5 rows high at 4.8).
    for (int s = 1; s + 1 < source; ++s) EXPECT_NEAR(shown[static_cast<std::size_t>(s)], scale, 0.1) << s;
    int blended = 0;
    for (std::size_t i = 0; i < taps.size(); ++i) {
      const Tap& t = taps[i];
      if (t.weight == 0) continue;
      ++blended;
      EXPECT_EQ(t.second, t.first + 1) << i;  // two neighbours, never pixels further apart
    }
    // At most two blended output pixels at each edge between two pixels: sharp, not smeared.
    EXPECT_LE(blended, 2 * (source - 1));
  }
}

TEST(AxisTaps, ASmallerTargetStillCoversThePicture) {
  const auto taps = axisTaps(320, 100);
  ASSERT_EQ(taps.size(), 100U);
  EXPECT_EQ(taps.front().first, 1);
  EXPECT_GE(taps.back().second, 316);
}

// One span of changed columns per row (none where it is empty).
std::vector<live::RowChange> rowChanges(const std::vector<live::Span>& spans) {
  std::vector<live::RowChange> rows(spans.size());
  for (std::size_t y = 0; y < spans.size(); ++y) rows[y].add(spans[y]);
  return rows;
}

class Scaler : public ::testing::Test {
 protected:
  static constexpr live::Size kSource{4, 3};
  static constexpr live::Size kTarget{8, 7};  // 2 across, 2.33 down

  std::vector<std::uint32_t> picture = {
      0xFF000000, 0xFF00AA00, 0xFFAA0000, 0xFFAA5500,  //
      0xFF00AA00, 0xFF00AA00, 0xFF00AA00, 0xFF00AA00,  //
      0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000,  //
  };
  // Every source row changed whole, unless `changes` says otherwise.
  const std::vector<RowBand>& draw(std::vector<std::uint32_t>& out, bool whole = false,
                                   std::vector<live::Span> changes = {{0, 4}, {0, 4}, {0, 4}}) {
    return scaler.draw(picture.data(), kSource, rowChanges(changes), kTarget, out.data(), kTarget.width, whole);
  }
  PictureScaler scaler;
};

TEST_F(Scaler, BlendsChannelsAtTheEdgesAndCopiesTheRest) {
  std::vector<std::uint32_t> out(static_cast<std::size_t>(kTarget.width * kTarget.height), 0);
  const auto bands = draw(out);
  EXPECT_EQ(bands, (std::vector<RowBand>{{0, 7, 0, 8}}));
  const auto rows = axisTaps(kSource.height, kTarget.height);
  for (int y = 0; y < kTarget.height; ++y) {
    const Tap& t = rows[static_cast<std::size_t>(y)];
    for (int x = 0; x < kTarget.width; ++x) {
      const std::uint32_t a = picture[static_cast<std::size_t>(t.first * 4 + x / 2)];
      const std::uint32_t b = picture[static_cast<std::size_t>(t.second * 4 + x / 2)];
      const std::uint32_t got = out[static_cast<std::size_t>(y * kTarget.width + x)];
      for (int shift : {0, 8, 16}) {
        const double expected = ((a >> shift) & 0xFF) * (1 - t.weight / 256.0) + ((b >> shift) & 0xFF) * (t.weight / 256.0);
        EXPECT_NEAR(static_cast<double>((got >> shift) & 0xFF), expected, 1.0) << x << "," << y;
      }
      EXPECT_EQ(got >> 24, 0xFFu);
    }
  }
}

TEST_F(Scaler, DrawsOnlyWhatTheChangedColumnsMakeAndTheSameAsAWholeDrawing) {
  std::vector<std::uint32_t> out(static_cast<std::size_t>(kTarget.width * kTarget.height), 0);
  draw(out);
  EXPECT_TRUE(draw(out, false, {{}, {}, {}}).empty());  // nothing changed
  picture[2 * 4 + 1] = 0xFFAA5500;  // the last source row, its second column: output columns 2 and 3
  const auto rows = axisTaps(kSource.height, kTarget.height);
  std::vector<RowBand> expected;
  for (int y = 0; y < kTarget.height; ++y) {
    const Tap& t = rows[static_cast<std::size_t>(y)];
    if (t.first != 2 && t.second != 2) continue;
    if (!expected.empty() && expected.back().first + expected.back().count == y)
      ++expected.back().count;
    else
      expected.push_back(RowBand{y, 1, 2, 2});
  }
  std::vector<std::uint32_t> before = out;
  EXPECT_EQ(draw(out, false, {{}, {}, {1, 2}}), expected);
  ASSERT_FALSE(expected.empty());
  EXPECT_GT(expected.front().first, 0);
  std::vector<std::uint32_t> whole(out.size(), 0);
  PictureScaler fresh;
  fresh.draw(picture.data(), kSource, {}, kTarget, whole.data(), kTarget.width, true);
  EXPECT_EQ(out, whole);
  // Nothing outside the bands was written.
  for (int y = 0; y < kTarget.height; ++y)
    for (int x : {0, 1, 4, 5, 6, 7}) EXPECT_EQ(out[static_cast<std::size_t>(y * 8 + x)], before[static_cast<std::size_t>(y * 8 + x)]);
  // `whole` draws every row again, as a change of size does.
  EXPECT_EQ(draw(out, true, {{}, {}, {}}), (std::vector<RowBand>{{0, 7, 0, 8}}));
}

// Where the picture is blended across, a changed column also changes the output pixels its neighbours blend it
// into; a drawing of only the changed columns still equals a whole one.
TEST(ScalerColumns, ABlendedEdgeIsDrawnWithTheColumnItComesFrom) {
  const live::Size source{5, 2};
  const live::Size target{12, 5};
  std::vector<std::uint32_t> picture(10, 0xFF000000);
  std::vector<std::uint32_t> out(60, 0), whole(60, 0);
  PictureScaler scaler;
  scaler.draw(picture.data(), source, {}, target, out.data(), target.width, true);
  for (int column = 0; column < source.width; ++column) {
    SCOPED_TRACE(column);
    picture[static_cast<std::size_t>(5 + column)] ^= 0x00FFFFFF;
    scaler.draw(picture.data(), source, rowChanges({{}, {column, column + 1}}), target, out.data(), target.width,
                false);
    PictureScaler fresh;
    fresh.draw(picture.data(), source, {}, target, whole.data(), target.width, true);
    EXPECT_EQ(out, whole);
  }
}

// At whole multiples (2 x 2 here) each source row makes two output rows. Rows whose columns nearly agree are sent
// as one rectangle; rows far apart stay two, so that no rectangle sends much that did not change.
TEST(ScalerBands, NeighbouringRowsJoinOneBandOnlyWhenLittleIsSentNeedlessly) {
  struct Case {
    const char* what;
    std::vector<live::Span> changes;
    std::vector<RowBand> bands;
  };
  const Case cases[] = {
      {"the same columns", {{2, 6}, {2, 6}, {}}, {{0, 4, 4, 8}}},
      {"a column more below", {{2, 6}, {2, 7}, {}}, {{0, 4, 4, 10}}},
      {"left and right apart", {{0, 2}, {6, 8}, {}}, {{0, 2, 0, 4}, {2, 2, 12, 4}}},
      {"a row between unchanged", {{0, 8}, {}, {0, 8}}, {{0, 2, 0, 16}, {4, 2, 0, 16}}},
  };
  const live::Size source{8, 3};
  const live::Size target{16, 6};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint32_t> picture(24, 0xFF000000), out(96, 0);
    PictureScaler scaler;
    scaler.draw(picture.data(), source, {}, target, out.data(), target.width, true);
    EXPECT_EQ(scaler.draw(picture.data(), source, rowChanges(c.changes), target, out.data(), target.width, false),
              c.bands);
  }
}

// A row with two changed spans far apart (a car's two edges): only those are drawn, and the band that sends them
// covers both.
TEST(ScalerSpans, TwoSpansOfARowAreDrawnAloneAndSentAsOneBand) {
  const live::Size source{40, 2};
  const live::Size target{80, 4};
  std::vector<std::uint32_t> picture(80, 0xFF000000), out(320, 0), whole(320, 0);
  PictureScaler scaler;
  scaler.draw(picture.data(), source, {}, target, out.data(), target.width, true);
  picture[40 + 2] = 0xFFAA0000;
  picture[40 + 30] = 0xFFAA0000;
  std::vector<live::RowChange> changes(2);
  changes[1].add({2, 3});
  changes[1].add({30, 31});
  ASSERT_EQ(changes[1].count, 2);
  std::vector<std::uint32_t> before = out;
  std::fill(out.begin() + 2 * 80, out.end(), 0x12345678u);  // what is not drawn again shows as this
  const auto bands = scaler.draw(picture.data(), source, changes, target, out.data(), target.width, false);
  EXPECT_EQ(bands, (std::vector<RowBand>{{2, 2, 4, 58}}));
  for (int y = 2; y < 4; ++y)
    for (int x = 0; x < 80; ++x) {
      const bool drawn = (x >= 4 && x < 6) || (x >= 60 && x < 62);
      EXPECT_EQ(out[static_cast<std::size_t>(y * 80 + x)] != 0x12345678u, drawn) << x << "," << y;
    }
}

TEST(RowChanges, SpansCloseTogetherJoinAndTheLastTakesInWhatIsTooMany) {
  struct Case {
    const char* what;
    std::vector<live::Span> added;
    std::vector<live::Span> spans;
  };
  const Case cases[] = {
      {"far apart", {{0, 4}, {40, 44}}, {{0, 4}, {40, 44}}},
      {"a gap of the joining width", {{0, 4}, {12, 16}}, {{0, 16}}},
      {"overlapping, the later inside", {{0, 40}, {8, 12}}, {{0, 40}}},
      {"empty ones are nothing", {{5, 5}, {20, 24}}, {{20, 24}}},
      {"more than four", {{0, 1}, {20, 21}, {40, 41}, {60, 61}, {80, 81}, {100, 101}},
       {{0, 1}, {20, 21}, {40, 41}, {60, 101}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    live::RowChange change;
    for (const live::Span& span : c.added) change.add(span);
    EXPECT_EQ(std::vector<live::Span>(change.spans.begin(), change.spans.begin() + change.count), c.spans);
  }
}

TEST_F(Scaler, WritesOnlyThePictureAreaOfALargerBuffer) {
  // Into a buffer of 10-pixel rows (the window's, with the picture at its left): columns 8 and 9 stay as they are.
  std::vector<std::uint32_t> out(static_cast<std::size_t>(10 * kTarget.height), 0x12345678);
  scaler.draw(picture.data(), kSource, {}, kTarget, out.data(), 10, true);
  for (int y = 0; y < kTarget.height; ++y)
    for (int x = 8; x < 10; ++x) EXPECT_EQ(out[static_cast<std::size_t>(y * 10 + x)], 0x12345678u);
}

}  // namespace
}  // namespace leaper::platform::window
