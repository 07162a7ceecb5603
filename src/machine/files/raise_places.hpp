// The places that raise a run error, each with the number the fatal report gives after " in line ". A number
// belongs to its place for good: editing the code around a place never changes what the player reads.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace leaper::files {

enum class RaisePlace : std::uint8_t {
  // Clock, random numbers, joystick, sound.
  SeedOutOfRange,
  StickAxisOutOfRange,
  ToneOutOfRange,
  // Music strings.
  MusicNumberOutOfRange,
  MusicNoSharp,
  MusicNoFlat,
  MusicLengthOutOfRange,
  MusicUnknownMode,
  MusicUnknownCommand,
  // Draw strings.
  DrawCountRunsAway,
  DrawCountTooLarge,
  DrawInTextMode,
  DrawColourOutOfRange,
  DrawMoveMissing,
  DrawMoveOffRange,
  // Graphics, pixel blocks, number text and text output.
  GraphicsModeRequired,
  GetBlockTooSmall,
  GetBlockOffScreen,
  PutBlockTooSmall,
  PutBlockRefused,
  NumberNotFinite,
  UsingWithoutField,
  TextValueOutOfRange,
  // Files.
  NumberItemPastEnd,
  LineItemPastEnd,
  FileFinishFailed,
  FileNumberOutOfRange,
  FileNotOpen,
  FileInOtherMode,
  FileAlreadyOpen,
  FileNameRefused,
  FileOpenInputFailed,
  FileOpenRandomFailed,
  FileCreateOutputFailed,
  FileReadFailed,
  FileWriteFailed,
  FileRandomUnreadable,
  FileTooLarge,
  FileInPlaceRefused,
  FileInPlaceFailed,
  FileLockNameRefused,
  FileLockFailed,
  // The playfield's whole numbers.
  PlotPoint,
  LaneSpacing,
  LogPaint,
  TurtlePaint,
  CarStart,
  CarColour,
};

struct RaisePlaceNumber {
  RaisePlace place;
  int number;
};

// Every place once, in the order of the enumeration, each with a number of its own. Most are the numbers these
// places have always shown; where two places once shared a number, the one a player can meet (a damaged score
// file) kept it.
inline constexpr std::array kRaisePlaces{
    RaisePlaceNumber{RaisePlace::SeedOutOfRange, 31},
    RaisePlaceNumber{RaisePlace::StickAxisOutOfRange, 9},
    RaisePlaceNumber{RaisePlace::ToneOutOfRange, 41},
    RaisePlaceNumber{RaisePlace::MusicNumberOutOfRange, 94},
    RaisePlaceNumber{RaisePlace::MusicNoSharp, 143},
    RaisePlaceNumber{RaisePlace::MusicNoFlat, 147},
    RaisePlaceNumber{RaisePlace::MusicLengthOutOfRange, 151},
    RaisePlaceNumber{RaisePlace::MusicUnknownMode, 175},
    RaisePlaceNumber{RaisePlace::MusicUnknownCommand, 202},
    RaisePlaceNumber{RaisePlace::DrawCountRunsAway, 85},
    RaisePlaceNumber{RaisePlace::DrawCountTooLarge, 88},
    RaisePlaceNumber{RaisePlace::DrawInTextMode, 97},
    RaisePlaceNumber{RaisePlace::DrawColourOutOfRange, 113},
    RaisePlaceNumber{RaisePlace::DrawMoveMissing, 118},
    RaisePlaceNumber{RaisePlace::DrawMoveOffRange, 125},
    RaisePlaceNumber{RaisePlace::GraphicsModeRequired, 76},
    RaisePlaceNumber{RaisePlace::GetBlockTooSmall, 46},
    RaisePlaceNumber{RaisePlace::GetBlockOffScreen, 48},
    RaisePlaceNumber{RaisePlace::PutBlockTooSmall, 75},
    RaisePlaceNumber{RaisePlace::PutBlockRefused, 83},
    RaisePlaceNumber{RaisePlace::NumberNotFinite, 22},
    RaisePlaceNumber{RaisePlace::UsingWithoutField, 162},
    RaisePlaceNumber{RaisePlace::TextValueOutOfRange, 145},
    RaisePlaceNumber{RaisePlace::NumberItemPastEnd, 65},
    RaisePlaceNumber{RaisePlace::LineItemPastEnd, 93},
    RaisePlaceNumber{RaisePlace::FileFinishFailed, 74},
    RaisePlaceNumber{RaisePlace::FileNumberOutOfRange, 108},
    RaisePlaceNumber{RaisePlace::FileNotOpen, 114},
    RaisePlaceNumber{RaisePlace::FileInOtherMode, 115},
    RaisePlaceNumber{RaisePlace::FileAlreadyOpen, 121},
    RaisePlaceNumber{RaisePlace::FileNameRefused, 122},
    RaisePlaceNumber{RaisePlace::FileOpenInputFailed, 129},
    RaisePlaceNumber{RaisePlace::FileOpenRandomFailed, 132},
    RaisePlaceNumber{RaisePlace::FileCreateOutputFailed, 136},
    RaisePlaceNumber{RaisePlace::FileReadFailed, 160},
    RaisePlaceNumber{RaisePlace::FileWriteFailed, 197},
    RaisePlaceNumber{RaisePlace::FileRandomUnreadable, 210},
    RaisePlaceNumber{RaisePlace::FileTooLarge, 211},
    RaisePlaceNumber{RaisePlace::FileInPlaceRefused, 212},
    RaisePlaceNumber{RaisePlace::FileInPlaceFailed, 213},
    RaisePlaceNumber{RaisePlace::FileLockNameRefused, 214},
    RaisePlaceNumber{RaisePlace::FileLockFailed, 215},
    RaisePlaceNumber{RaisePlace::PlotPoint, 24},
    RaisePlaceNumber{RaisePlace::LaneSpacing, 28},
    RaisePlaceNumber{RaisePlace::LogPaint, 42},
    RaisePlaceNumber{RaisePlace::TurtlePaint, 56},
    RaisePlaceNumber{RaisePlace::CarStart, 66},
    RaisePlaceNumber{RaisePlace::CarColour, 71},
};

constexpr bool eachPlaceAtItsIndex() {
  for (std::size_t i = 0; i < kRaisePlaces.size(); ++i)
    if (static_cast<std::size_t>(kRaisePlaces[i].place) != i) return false;
  return static_cast<std::size_t>(RaisePlace::CarColour) + 1 == kRaisePlaces.size();
}
static_assert(eachPlaceAtItsIndex(), "kRaisePlaces lists every place once, in the order of RaisePlace");

constexpr bool eachNumberOnce() {
  for (std::size_t i = 0; i < kRaisePlaces.size(); ++i)
    for (std::size_t j = i + 1; j < kRaisePlaces.size(); ++j)
      if (kRaisePlaces[i].number == kRaisePlaces[j].number) return false;
  return true;
}
static_assert(eachNumberOnce(), "no two places share a number");

// The number the report gives for a place.
constexpr int placeNumber(RaisePlace place) { return kRaisePlaces[static_cast<std::size_t>(place)].number; }

}  // namespace leaper::files
