// A notice beside the picture: the window's word for what the game's screen does not show (its pause; what a
// gamepad offers at a line prompt), drawn with the PC's own 8 x 8 characters in the black bars that the picture
// leaves at its sides or above and below it, so that it shows in full screen, where no title does, and never
// covers a pixel of the game's picture. Free of SDL, so that its layout is tested.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/live/picture.hpp"

namespace leaper::platform::window {

inline constexpr std::uint32_t kNoticeColour = 0xFFFFFF55;  // yellow on the bars' black
inline constexpr int kNoticeMargin = 8;                       // window pixels kept clear around it
inline constexpr int kLargestNoticeScale = 4;

struct Notice {
  live::Rect place;                   // in the window, inside one bar
  std::vector<std::uint32_t> pixels;  // place.width x place.height, ARGB, row by row
};

// The notice of `text` (ASCII) in a window of `output` pixels whose picture stands at `picture`: in the bar to the
// right of the picture (or below it, when the bars are above and below), its words wrapped to the bar's width, at
// the largest whole scale up to kLargestNoticeScale at which it fits without cutting a word (at scale 1 a word
// too long for a line is cut), centred in the bar. Nullopt for an empty
// text, and where no bar holds it at scale 1 (a window of the picture's own shape): the title says it there.
std::optional<Notice> layOutNotice(std::string_view text, live::Size output, live::Rect picture);

}  // namespace leaper::platform::window
