// Stand-in until script files are read.
#include "platform/script.hpp"

namespace leaper::platform {
ScriptError::ScriptError(int line, const std::string& what) : std::runtime_error(what), line_(line) {}
std::vector<ScriptEvent> parseScript(std::istream&) { return {}; }
std::vector<ScriptEvent> loadScript(const std::string&) { return {}; }
}  // namespace leaper::platform
