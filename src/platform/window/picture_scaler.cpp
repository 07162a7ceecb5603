// Sharp bilinear scaling of the picture into the window's pixels, row by changed row.
#include "platform/window/picture_scaler.hpp"

#include <algorithm>
#include <cstring>

namespace leaper::platform::window {
namespace {

// a and b mixed with b's weight w in 256ths, channel by channel (two channels at a time).
std::uint32_t blend(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
  const std::uint32_t v = 256 - w;
  const std::uint32_t redBlue = (((a & 0xFF00FFu) * v + (b & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
  const std::uint32_t green = (((a & 0x00FF00u) * v + (b & 0x00FF00u) * w) >> 8) & 0x00FF00u;
  return 0xFF000000u | redBlue | green;
}

// The columns of either row, left to right.
live::RowChange unite(const live::RowChange& a, const live::RowChange& b) {
  if (b.empty()) return a;
  if (a.empty()) return b;
  live::RowChange both;
  int i = 0;
  int j = 0;
  while (i < a.count || j < b.count) {
    const bool fromA = j == b.count || (i < a.count && a.spans[static_cast<std::size_t>(i)].first <=
                                                           b.spans[static_cast<std::size_t>(j)].first);
    both.add(fromA ? a.spans[static_cast<std::size_t>(i++)] : b.spans[static_cast<std::size_t>(j++)]);
  }
  return both;
}

// Rows `upper` and `lower` mixed with `lower`'s weight w (1-255) in 256ths into `out`, byte by byte: each
// channel's a * (256 - w) + b * w fits in 16 bits, which the vectoriser works on many at a time; the alpha bytes
// stay 0xFF. The same pixels as blend() gives.
void blendRows(const std::uint32_t* upper, const std::uint32_t* lower, std::uint32_t* out, std::size_t pixels,
               std::uint32_t w) {
  const auto* a = reinterpret_cast<const std::uint8_t*>(upper);
  const auto* b = reinterpret_cast<const std::uint8_t*>(lower);
  auto* o = reinterpret_cast<std::uint8_t*>(out);
  const auto v = static_cast<std::uint16_t>(256 - w);
  const auto u = static_cast<std::uint16_t>(w);
  for (std::size_t i = 0; i < pixels * 4; ++i)
    o[i] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(a[i] * v + b[i] * u) >> 8);
}

}  // namespace

std::vector<Tap> axisTaps(int source, int target) {
  std::vector<Tap> taps(static_cast<std::size_t>(std::max(target, 0)));
  if (source <= 0) return taps;
  // The picture repeated `whole` times is `repeated` pixels long; output pixel i's centre lies at
  // (2i + 1) * repeated / (2 * target) - 1/2 of those, between two of them.
  const long whole = std::max(1, target / source);
  const long repeated = source * whole;
  const long denominator = 2L * target;
  for (int i = 0; i < target; ++i) {
    const long numerator = (2L * i + 1) * repeated - target;
    Tap& tap = taps[static_cast<std::size_t>(i)];
    if (numerator <= 0) continue;  // before the first pixel's centre: the first pixel alone
    const long at = numerator / denominator;
    const long fraction = numerator % denominator;
    const long next = std::min(at + 1, repeated - 1);
    tap.first = static_cast<int>(at / whole);
    tap.second = static_cast<int>(next / whole);
    tap.weight = static_cast<int>((fraction * 512 + denominator) / (2 * denominator));
    if (tap.second == tap.first || tap.weight == 0) {
      tap.second = tap.first;
      tap.weight = 0;
    } else if (tap.weight == 256) {
      tap.first = tap.second;
      tap.weight = 0;
    }
  }
  return taps;
}

live::Span PictureScaler::outputColumns(live::Span columns) const {
  if (columns.empty()) return {};
  // The taps run left to right: the first output pixel that reaches the span, and the first beyond it.
  const auto first = std::partition_point(columns_.begin(), columns_.end(),
                                          [&](const Tap& t) { return t.second < columns.first; });
  const auto end =
      std::partition_point(first, columns_.end(), [&](const Tap& t) { return t.first < columns.end; });
  return live::Span{static_cast<int>(first - columns_.begin()), static_cast<int>(end - columns_.begin())};
}

void PictureScaler::widenRow(const std::uint32_t* row, std::uint32_t* wide, live::Span span) const {
  for (int x = span.first; x < span.end; ++x) {
    const Tap& tap = columns_[static_cast<std::size_t>(x)];
    wide[x] = tap.weight == 0 ? row[tap.first]
                              : blend(row[tap.first], row[tap.second], static_cast<std::uint32_t>(tap.weight));
  }
}

// Each band is sent to the display on its own: rows that follow each other join one band when its rectangle then
// holds at most a quarter more pixels than their own, so that a moving lane goes as a few rectangles, not one per
// row.
void PictureScaler::addToBands(int y, live::Span span) {
  const int width = span.end - span.first;
  if (!bands_.empty()) {
    RowBand& last = bands_.back();
    const int left = std::min(last.x, span.first);
    const int right = std::max(last.x + last.width, span.end);
    const long joined = static_cast<long>(right - left) * (last.count + 1);
    const long apart = static_cast<long>(last.width) * last.count + width;
    if (last.first + last.count == y && 4 * joined <= 5 * apart) {
      last.x = left;
      last.width = right - left;
      ++last.count;
      return;
    }
  }
  bands_.push_back(RowBand{y, 1, span.first, width});
}

const std::vector<RowBand>& PictureScaler::draw(const std::uint32_t* picture, live::Size source,
                                                const std::vector<live::RowChange>& changes,
                                                live::Size target, std::uint32_t* out, std::ptrdiff_t pitch,
                                                bool whole) {
  bands_.clear();
  if (source.width <= 0 || source.height <= 0 || target.width <= 0 || target.height <= 0) return bands_;
  const std::size_t sourceWidth = static_cast<std::size_t>(source.width);
  const std::size_t targetWidth = static_cast<std::size_t>(target.width);
  if (source != source_ || target != target_) {
    source_ = source;
    target_ = target;
    columns_ = axisTaps(source.width, target.width);
    rows_ = axisTaps(source.height, target.height);
    wide_.resize(static_cast<std::size_t>(source.height) * targetWidth);
    widened_.resize(static_cast<std::size_t>(source.height));
    whole = true;
  }
  // The changed parts of each source row, widened again.
  for (int y = 0; y < source.height; ++y) {
    const auto row = static_cast<std::size_t>(y);
    live::RowChange& widened = widened_[row];
    widened = live::RowChange{};
    if (whole) {
      widened.add(live::Span{0, target.width});
    } else if (row < changes.size()) {
      const live::RowChange& change = changes[row];
      for (int i = 0; i < change.count; ++i) widened.add(outputColumns(change.spans[static_cast<std::size_t>(i)]));
    }
    for (int i = 0; i < widened.count; ++i)
      widenRow(picture + row * sourceWidth, wide_.data() + row * targetWidth, widened.spans[static_cast<std::size_t>(i)]);
  }
  for (int y = 0; y < target.height; ++y) {
    const Tap& tap = rows_[static_cast<std::size_t>(y)];
    const live::RowChange& upper = widened_[static_cast<std::size_t>(tap.first)];
    const live::RowChange drawn =
        tap.weight == 0 ? upper : unite(upper, widened_[static_cast<std::size_t>(tap.second)]);
    if (drawn.empty()) continue;
    std::uint32_t* line = out + y * pitch;
    const std::uint32_t* upperRow = wide_.data() + static_cast<std::size_t>(tap.first) * targetWidth;
    const std::uint32_t* lowerRow = wide_.data() + static_cast<std::size_t>(tap.second) * targetWidth;
    const auto w = static_cast<std::uint32_t>(tap.weight);
    for (int i = 0; i < drawn.count; ++i) {
      const live::Span span = drawn.spans[static_cast<std::size_t>(i)];
      const auto from = static_cast<std::size_t>(span.first);
      const auto count = static_cast<std::size_t>(span.end - span.first);
      if (tap.weight == 0) {
        std::memcpy(line + from, upperRow + from, count * sizeof(std::uint32_t));
      } else {
        blendRows(upperRow + from, lowerRow + from, line + from, count, w);
      }
    }
    addToBands(y, drawn.covering());
  }
  return bands_;
}

}  // namespace leaper::platform::window
