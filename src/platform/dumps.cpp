// Stand-in until the dumps are written.
#include "platform/dumps.hpp"

namespace leaper::platform {
void writeVramDump(const screen::Frame&, const std::string&) {}
void writePngDump(const screen::Frame&, const std::string&) {}
void writeTextDump(const screen::Frame&, const std::string&) {}
std::string screenText(const screen::Frame&) { return {}; }
}  // namespace leaper::platform
