// The line editor behind inputLine: echo, the cursor block, overwrite and insert, the editing keys and the beep.
#include <algorithm>
#include <string>
#include <vector>

#include "machine/input/key_codes.hpp"
#include "machine/input/key_reads.hpp"
#include "machine/input/line_editor.hpp"
#include "machine/machine.hpp"

namespace leaper::input {
namespace {

// Scan codes of the extended keys the editor understands; every other extended key is refused.
constexpr std::uint8_t kScanLeft = keystrokeOf(Key::Left).scan;
constexpr std::uint8_t kScanRight = keystrokeOf(Key::Right).scan;
constexpr std::uint8_t kScanEnd = keystrokeOf(Key::End).scan;
constexpr std::uint8_t kScanIns = keystrokeOf(Key::Ins).scan;
constexpr std::uint8_t kScanDel = keystrokeOf(Key::Del).scan;
constexpr std::uint8_t kScanCtrlEnd = keystrokeOf(Key::CtrlEnd).scan;

constexpr std::uint8_t kCtrlBreak = keystrokeOf(Key::CtrlBreak).character;
constexpr std::uint8_t kBackspace = keystrokeOf(Key::Backspace).character;
constexpr std::uint8_t kEnter = keystrokeOf(Key::Enter).character;
constexpr std::uint8_t kEsc = keystrokeOf(Key::Esc).character;

// The last row of the scrolling text window.
constexpr int kLastScrollRow = 24;
// How long a window keeps "*Break*" on view after the end, unless a key is pressed first.
constexpr machine::Nanos kBreakHold = std::chrono::milliseconds(1500);

struct Cell {
  int row;
  int column;
};

class LineEditor {
 public:
  explicit LineEditor(machine::Machine& m) : m_(m), width_(video::textWidth(m)) { cells_.push_back({m.text.row, m.text.column}); }

  // Edits until Enter; returns the line with the text cursor placed after it. Ctrl-Break ends the program.
  std::string run() {
    showCursor();
    for (;;) {
      const Keystroke k = nextKeystroke(m_);
      if (!k.isExtended() && k.character == kEnter) break;
      hideCursor();
      if (k.isExtended())
        extendedKey(k.scan);
      else
        characterKey(k.character);
      placeTextCursor();
      showCursor();
    }
    hideCursor();
    placeTextCursor(line_.size());
    return line_;
  }

 private:
  void extendedKey(std::uint8_t scan) {
    switch (scan) {
      case kScanLeft:
        if (pos_ > 0) --pos_;
        break;
      case kScanRight:
        if (pos_ < line_.size()) ++pos_;
        break;
      case kScanEnd:
        pos_ = line_.size();
        break;
      case kScanCtrlEnd:
        cut(pos_, line_.size());
        break;
      case kScanIns:
        insert_ = !insert_;
        break;
      case kScanDel:
        if (pos_ < line_.size()) cut(pos_, pos_ + 1);
        break;
      default:
        beep();
        break;
    }
  }

  void characterKey(std::uint8_t c) {
    switch (c) {
      case kCtrlBreak:
        breakProgram();
      case kBackspace:
        if (pos_ > 0) {
          --pos_;
          cut(pos_, pos_ + 1);
        }
        return;
      case kEsc:
        pos_ = 0;
        cut(0, line_.size());
        return;
      default:
        break;
    }
    // Tab and the other control characters have no meaning in a line.
    if (c < ' ') return beep();
    const bool grows = insert_ || pos_ == line_.size();
    if (grows && line_.size() >= kMaxLineLength) return beep();
    const char ch = static_cast<char>(c);
    if (grows)
      line_.insert(pos_, 1, ch);
    else
      line_[pos_] = ch;
    ++pos_;
    ensureCell(line_.size());
    redraw(pos_ - 1, line_.size());
  }

  // Removes the characters [from, to) and closes the gap on the screen.
  void cut(std::size_t from, std::size_t to) {
    const std::size_t oldSize = line_.size();
    line_.erase(from, to - from);
    redraw(from, oldSize);
  }

  // Draws the line's characters from `from` on, and blanks the cells up to `upTo` that it no longer reaches.
  void redraw(std::size_t from, std::size_t upTo) {
    for (std::size_t i = from; i < std::max(upTo, line_.size()); ++i) {
      const Cell cell = cells_[i];
      if (cell.row < 1) continue;  // scrolled off the top
      video::drawCharacterCell(m_, cell.row, cell.column, i < line_.size() ? static_cast<std::uint8_t>(line_[i]) : ' ');
    }
  }

  // Makes sure the cell of index k is known, scrolling the text window when the line runs past its last row.
  void ensureCell(std::size_t k) {
    while (cells_.size() <= k) {
      Cell next = cells_.back();
      if (++next.column > width_) {
        next.column = 1;
        if (++next.row > kLastScrollRow) {
          scrollUp();
          next.row = kLastScrollRow;
        }
      }
      cells_.push_back(next);
    }
  }

  void scrollUp() {
    video::locate(m_, kLastScrollRow, 1);
    video::printLineEnd(m_);
    for (Cell& cell : cells_)
      if (cell.row <= kLastScrollRow) --cell.row;
  }

  void placeTextCursor() { placeTextCursor(pos_); }
  void placeTextCursor(std::size_t k) {
    const Cell cell = cells_[k];
    video::locate(m_, std::max(cell.row, 1), cell.column);
  }

  bool graphics() const { return m_.display.state().mode == video::ScreenMode::Graphics; }

  // The cursor block: the cell XORed with colour 3, only its lower half in insert mode.
  void showCursor() {
    if (!graphics() || blockShown_) return;
    blockInsert_ = insert_;
    toggleBlock();
    blockShown_ = true;
  }
  void hideCursor() {
    if (!blockShown_) return;
    toggleBlock();
    blockShown_ = false;
  }
  void toggleBlock() {
    const Cell cell = cells_[pos_];
    if (cell.row < 1) return;
    const int x0 = (cell.column - 1) * 8;
    const int y0 = (cell.row - 1) * 8;
    const int firstLine = blockInsert_ ? 4 : 0;
    m_.display.edit([&](video::Frame& f) {
      for (int y = y0 + firstLine; y < y0 + 8; ++y)
        for (int x = x0; x < x0 + 8; ++x) video::setPixel(f.vram, x, y, video::pixelAt(f.vram, x, y) ^ 3);
    });
  }

  void beep() {
    sound::playTone(m_, 1000, 1);
    sound::playTone(m_, 500, 1);
  }

  [[noreturn]] void breakProgram() {
    placeTextCursor(line_.size());
    if (m_.text.column != 1) video::printLineEnd(m_);
    video::printText(m_, "*Break*");
    m_.host.holdScreen(kBreakHold);
    m_.endProgram(machine::ExitStatus::OwnExit);
  }

  machine::Machine& m_;
  int width_;
  std::string line_;
  std::size_t pos_ = 0;
  bool insert_ = false;
  bool blockShown_ = false;
  bool blockInsert_ = false;
  std::vector<Cell> cells_;  // the screen cell of every index of the line, and of the place after it
};

}  // namespace

std::string inputLine(machine::Machine& m, std::string_view prompt, bool noQuestionMark, bool stayOnLine) {
  std::string lead(prompt);
  if (!noQuestionMark) lead += "? ";
  video::printText(m, lead);
  std::string line = LineEditor(m).run();
  if (!stayOnLine) video::printLineEnd(m);
  return line;
}

}  // namespace leaper::input
