// The calls out to the page.
#include "platform/web/page_hooks.hpp"

#include <emscripten.h>

#include <cstdlib>
#include <memory>

namespace {

// Gives a string from the module's own heap, which the caller must free, or null when the page has
// no such option. The size counts UTF-8 bytes and the closing zero, not the script's characters.
EM_JS(char*, optionOfPage, (const char* name), {
  const value = Module.leaper.option(UTF8ToString(name));
  if (value === null || value === undefined) return 0;
  const size = lengthBytesUTF8(value) + 1;
  const out = _malloc(size);
  stringToUTF8(value, out, size);
  return out;
});
EM_JS(void, endOnPage, (int status, const char* message), { Module.leaper.ended(status, UTF8ToString(message)); });
EM_JS(void, gameEndOnPage, (double score), { Module.leaper.gameEnded(score); });
EM_JS(void, recordingOnPage, (const char* path), { Module.leaper.recording(UTF8ToString(path)); });
EM_JS(void, topTenOnPage, (const char* lines, const char* problem),
      { Module.leaper.topTen(UTF8ToString(lines), UTF8ToString(problem)); });

}  // namespace

namespace leaper::platform::web {

// The text is copied before the pointer frees the page's allocation. An option given as an empty
// text cannot be told from one not given.
std::string pageOption(const char* name) {
  const std::unique_ptr<char, decltype(&std::free)> value(optionOfPage(name), &std::free);
  return value ? std::string(value.get()) : std::string();
}

// The pointer from c_str() need only last for the call: UTF8ToString makes a script string of its
// own before the page's handler runs.
void showEnd(int status, const std::string& message) { endOnPage(status, message.c_str()); }
void showGameEnd(double score) { gameEndOnPage(score); }
void showRecording(const std::string& path) { recordingOnPage(path.c_str()); }
void showTopTen(const std::string& lines, const std::string& problem) { topTenOnPage(lines.c_str(), problem.c_str()); }

}  // namespace leaper::platform::web
