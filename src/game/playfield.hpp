// The playfield: the sprite strings, the lane steps, the set-up of a game and of its lanes, and the start of a
// frog.
#pragma once

#include <string_view>

#include "game/game_state.hpp"

namespace leaper::game {

// Rows of the playfield, counted like frogRow.
inline constexpr int kHomeRow = 0;
inline constexpr int kMedianRow = 6;
inline constexpr int kStartRow = 12;
// The river's rows lie between the homes and the median, the road's between the median and the start strip.
inline constexpr int kRiverFirstRow = kHomeRow + 1;
inline constexpr int kRiverLastRow = kMedianRow - 1;
inline constexpr int kRoadFirstRow = kMedianRow + 1;
inline constexpr int kRoadLastRow = kStartRow - 1;
constexpr bool isRiverRow(int row) { return row >= kRiverFirstRow && row <= kRiverLastRow; }
constexpr bool isRoadRow(int row) { return row >= kRoadFirstRow && row <= kRoadLastRow; }

// The top scan line of the frog's spot, and of every object, in a row (the row's first scan line, 12r + 22, stays
// empty).
constexpr int spotTop(int row) { return 12 * row + 23; }

inline constexpr std::string_view frogShape =
    "C1RFL3BL3L0BL2R0BR11R0BR2DL2BL2L5BL2L2FBR3R5BR3GL0BL2L5BL2FR7GL5R5BFBRL0BL2L5BL2DR9DBL3L3BL3DL2BR11R2";
inline constexpr std::string_view turtleShape = "C3F3DFD2GDGL2H2UE2G3HBD2D0GBU2LHU2E4RE";
inline constexpr std::string_view logShape = "C2L45G2DGD2FDF2R46E2UEU2HUH2G2DGD2FDF2";
inline constexpr std::string_view logBark = "C0BU3L3BD3L1BH2L2BG1BL4L3BH3L5BD3BG2R3BG3R5BR4R3BE2BR3R2";
inline constexpr std::string_view carRight =
    "R5FL8GRBR5R0BR4DBL4L0BL5LGR2BR5R0BR5R2FRL17GR19FL21DR21BDBLL4BL10L4BFBR2L2BR14R2BR2BE10";
inline constexpr std::string_view carLeft =
    "L5GR8FLBL5L0BL4DBR4R0BR5RFL2BL5L0BL5L2GLR17FL19GR21DL21BDBRR4BR10R4BGBL2R2BL14L2BR26BE10";

void setLaneSteps(GameState& g);
void setUpGame(machine::Machine& m, GameState& g);
void clearLanes(machine::Machine& m);
void setUpLanes(machine::Machine& m, GameState& g);
void startFrog(machine::Machine& m, GameState& g);

}  // namespace leaper::game
