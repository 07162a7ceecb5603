// The picture scaled to the size it is shown at, drawn straight into the window's pixels. Where the size is a
// whole multiple of the picture, each pixel is repeated; elsewhere the picture is first repeated by the largest
// whole factor that fits and then smoothly scaled the rest of the way ("sharp bilinear"), so that every pixel
// looks the same size and only the edges between pixels are blended. Only the parts of rows that changed since the
// last picture are drawn again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/live/picture.hpp"

namespace leaper::platform::window {

// For one output pixel along an axis: the source pixel, the next one and the next one's weight in 256ths.
struct Tap {
  int first = 0;
  int second = 0;
  int weight = 0;
  friend bool operator==(const Tap&, const Tap&) = default;
};

// The taps of every output pixel when `source` pixels are shown as `target` pixels.
std::vector<Tap> axisTaps(int source, int target);

// Rows [first, first + count) of the output, columns [x, x + width) of each.
struct RowBand {
  int first = 0;
  int count = 0;
  int x = 0;
  int width = 0;
  friend bool operator==(const RowBand&, const RowBand&) = default;
};

class PictureScaler {
 public:
  // Draws `picture` (`source` pixels, rows top to bottom) at `target` size into `out`, whose rows are `pitch`
  // pixels apart. `changes` holds, per source row, the columns that differ from the previous call's picture
  // (as PictureConverter::changes() tells them): only the output pixels made from those are drawn, unless
  // `whole` or the sizes changed. Returns bands of output pixels that hold everything drawn (a band holds
  // unchanged pixels too: between the changed spans of a row, and where rows of other spans join it).
  const std::vector<RowBand>& draw(const std::uint32_t* picture, live::Size source,
                                   const std::vector<live::RowChange>& changes, live::Size target,
                                   std::uint32_t* out, std::ptrdiff_t pitch, bool whole);

 private:
  // The output columns whose pixels are made from source columns `columns`.
  live::Span outputColumns(live::Span columns) const;
  void widenRow(const std::uint32_t* row, std::uint32_t* wide, live::Span span) const;
  void addToBands(int y, live::Span span);

  live::Size source_{};
  live::Size target_{};
  std::vector<Tap> columns_;
  std::vector<Tap> rows_;
  std::vector<std::uint32_t> wide_;        // each source row scaled across to the target width
  std::vector<live::RowChange> widened_;  // per source row: the output columns made again
  std::vector<RowBand> bands_;
};

}  // namespace leaper::platform::window
