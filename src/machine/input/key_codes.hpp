// The PC's key codes: the keys that are not plain characters, what each delivers, and their script names.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace leaper::input {

// The keys that are not plain characters. Each platform translates its own events into these (or into
// characters of code page 437); what a key delivers is decided here, once.
enum class Key : std::uint8_t {
  Up, Down, Left, Right, Esc, Enter, Backspace, Tab, Del, Ins, Home, End,
  CtrlEnd, CtrlHome, CtrlLeft, CtrlRight, CtrlBreak,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10,
  PgUp, PgDn,
  // Alt with a letter or a digit of the top row: extended codes only.
  AltA, AltB, AltC, AltD, AltE, AltF, AltG, AltH, AltI, AltJ, AltK, AltL, AltM,
  AltN, AltO, AltP, AltQ, AltR, AltS, AltT, AltU, AltV, AltW, AltX, AltY, AltZ,
  Alt1, Alt2, Alt3, Alt4, Alt5, Alt6, Alt7, Alt8, Alt9, Alt0,
};

// The key of a script key name ("Up", "Ctrl-End", "F10", ...), nullopt for an unknown name.
std::optional<Key> keyFromName(std::string_view name);

// An ordinary character (character 1-255, scan 0) or an extended key (character 0, then its scan code).
struct Keystroke {
  std::uint8_t character = 0;
  std::uint8_t scan = 0;
  bool isExtended() const { return character == 0; }
  friend bool operator==(const Keystroke&, const Keystroke&) = default;
};

// What each key delivers when no function-key text stands in for it, in the order of Key.
inline constexpr std::array<Keystroke, 65> kKeystrokes{{
    {0, 72}, {0, 80}, {0, 75}, {0, 77},                    // Up, Down, Left, Right
    {27, 0}, {13, 0}, {8, 0}, {9, 0},                      // Esc, Enter, Backspace, Tab
    {0, 83}, {0, 82}, {0, 71}, {0, 79},                    // Del, Ins, Home, End
    {0, 117}, {0, 119}, {0, 115}, {0, 116},                // Ctrl-End, Ctrl-Home, Ctrl-Left, Ctrl-Right
    {3, 0},                                                // Ctrl-Break
    {0, 59}, {0, 60}, {0, 61}, {0, 62}, {0, 63},           // F1-F5
    {0, 64}, {0, 65}, {0, 66}, {0, 67}, {0, 68},           // F6-F10
    {0, 73}, {0, 81},                                      // PgUp, PgDn
    // Alt-A ... Alt-Z: the scan code of the letter's key.
    {0, 30}, {0, 48}, {0, 46}, {0, 32}, {0, 18}, {0, 33}, {0, 34}, {0, 35}, {0, 23}, {0, 36}, {0, 37}, {0, 38},
    {0, 50}, {0, 49}, {0, 24}, {0, 25}, {0, 16}, {0, 19}, {0, 31}, {0, 20}, {0, 22}, {0, 47}, {0, 17}, {0, 45},
    {0, 21}, {0, 44},
    // Alt-1 ... Alt-9, Alt-0.
    {0, 120}, {0, 121}, {0, 122}, {0, 123}, {0, 124}, {0, 125}, {0, 126}, {0, 127}, {0, 128}, {0, 129},
}};

// What a key delivers when no function-key text stands in for it (cursor up: extended 72, Esc: character 27).
constexpr Keystroke keystrokeOf(Key key) { return kKeystrokes[static_cast<std::size_t>(key)]; }
// 1-10 for F1-F10, nullopt for every other key.
std::optional<int> functionKeyNumber(Key key);

}  // namespace leaper::input
