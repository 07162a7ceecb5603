// Turtle-graphics command strings: a pen that moves from the graphics point and draws the lines it travels.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "machine/files/raise_places.hpp"
#include "machine/files/run_error.hpp"

namespace leaper::machine {
class Machine;
}

namespace leaper::video {

void drawString(machine::Machine& m, std::string_view commands);

// One step of a parsed command string: a colour to draw in, a pen move (its displacement, and whether it draws and
// whether the pen comes back), or the run error the text raises there. The steps before a failure are carried out
// before it is raised, as the interpreter reading the text would.
struct DrawStep {
  enum class Kind : std::uint8_t { Colour, Move, Fail };
  Kind kind = Kind::Move;
  bool blind = false;
  bool returning = false;
  std::int32_t dx = 0;  // the colour, for Colour
  std::int32_t dy = 0;
  files::ErrorCode code = files::ErrorCode{};
  files::RaisePlace place = files::RaisePlace{};
};

// The steps of a command string, read once, and whether any of them draws a line.
struct DrawProgram {
  std::vector<DrawStep> steps;
  bool draws = false;
};
DrawProgram parseDrawString(std::string_view commands);

// The command strings the game draws, each parsed the first time it is drawn: a game draws the same few sprites
// every tick. A text is found by its contents, so a string that reuses another's memory is parsed afresh. Not
// state of the run: the parsed form is the text's, whatever the machine's state.
class DrawStringCache {
 public:
  const DrawProgram& programOf(std::string_view commands);

 private:
  struct Entry {
    std::string text;
    DrawProgram program;
    bool used = false;
  };
  static constexpr std::size_t kEntries = 16;
  std::array<Entry, kEntries> entries_{};
  std::size_t next_ = 0;  // the entry the next new text takes, round the table
};

}  // namespace leaper::video
