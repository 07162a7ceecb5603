// Sharp bilinear scaling of the picture into the window's pixels, row by changed row.
#include "platform/sdl/picture_scaler.hpp"

#include <algorithm>
#include <cstring>

namespace leaper::platform::sdl {
namespace {

// a and b mixed with b's weight w in 256ths, channel by channel (two channels at a time).
std::uint32_t blend(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
  const std::uint32_t v = 256 - w;
  const std::uint32_t redBlue = (((a & 0xFF00FFu) * v + (b & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
  const std::uint32_t green = (((a & 0x00FF00u) * v + (b & 0x00FF00u) * w) >> 8) & 0x00FF00u;
  return 0xFF000000u | redBlue | green;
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

realtime::Span PictureScaler::outputColumns(realtime::Span columns) const {
  if (columns.empty()) return {};
  // The taps run left to right: the first output pixel that reaches the span, and the first beyond it.
  const auto first = std::partition_point(columns_.begin(), columns_.end(),
                                          [&](const Tap& t) { return t.second < columns.first; });
  const auto end =
      std::partition_point(first, columns_.end(), [&](const Tap& t) { return t.first < columns.end; });
  return realtime::Span{static_cast<int>(first - columns_.begin()), static_cast<int>(end - columns_.begin())};
}

void PictureScaler::widenRow(const std::uint32_t* row, std::uint32_t* wide, realtime::Span span) const {
  for (int x = span.first; x < span.end; ++x) {
    const Tap& tap = columns_[static_cast<std::size_t>(x)];
    wide[x] = tap.weight == 0 ? row[tap.first]
                              : blend(row[tap.first], row[tap.second], static_cast<std::uint32_t>(tap.weight));
  }
}

// Each band is sent to the display on its own: rows that follow each other join one band when its rectangle then
// holds at most a quarter more pixels than their own, so that a moving lane goes as a few rectangles, not one per
// row.
void PictureScaler::addToBands(int y, realtime::Span span) {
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

const std::vector<RowBand>& PictureScaler::draw(const std::uint32_t* picture, realtime::Size source,
                                                const std::vector<realtime::Span>& changes, realtime::Size target,
                                                std::uint32_t* out, std::ptrdiff_t pitch, bool whole) {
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
  // The changed part of each source row, widened again.
  for (int y = 0; y < source.height; ++y) {
    const auto row = static_cast<std::size_t>(y);
    const realtime::Span span =
        whole ? realtime::Span{0, target.width}
              : (row < changes.size() ? outputColumns(changes[row]) : realtime::Span{});
    widened_[row] = span;
    if (!span.empty()) widenRow(picture + row * sourceWidth, wide_.data() + row * targetWidth, span);
  }
  for (int y = 0; y < target.height; ++y) {
    const Tap& tap = rows_[static_cast<std::size_t>(y)];
    const realtime::Span upperSpan = widened_[static_cast<std::size_t>(tap.first)];
    const realtime::Span lowerSpan = tap.weight == 0 ? upperSpan : widened_[static_cast<std::size_t>(tap.second)];
    if (upperSpan.empty() && lowerSpan.empty()) continue;
    const realtime::Span span =
        upperSpan.empty()   ? lowerSpan
        : lowerSpan.empty() ? upperSpan
                            : realtime::Span{std::min(upperSpan.first, lowerSpan.first), std::max(upperSpan.end, lowerSpan.end)};
    const auto from = static_cast<std::size_t>(span.first);
    const auto count = static_cast<std::size_t>(span.end - span.first);
    std::uint32_t* line = out + y * pitch + span.first;
    const std::uint32_t* upper = wide_.data() + static_cast<std::size_t>(tap.first) * targetWidth + from;
    if (tap.weight == 0) {
      std::memcpy(line, upper, count * sizeof(std::uint32_t));
    } else {
      const std::uint32_t* lower = wide_.data() + static_cast<std::size_t>(tap.second) * targetWidth + from;
      const auto w = static_cast<std::uint32_t>(tap.weight);
      for (std::size_t x = 0; x < count; ++x) line[x] = blend(upper[x], lower[x], w);
    }
    addToBands(y, span);
  }
  return bands_;
}

}  // namespace leaper::platform::sdl
