// The calls out to the page (leaper.js's Module.leaper): the options it was opened with, and what it shows of a
// run — where the run is recorded, each game's end and the run's own end.
#pragma once

#include <string>

namespace leaper::platform::web {

// A page option (the address's query, or a test hook of leaper.js); empty when not given.
std::string pageOption(const char* name);
// The run has ended with `status`, for the reason `message` (empty for the program's own end).
void showEnd(int status, const std::string& message);
// A game has ended with this score.
void showGameEnd(double score);
// The run is recorded in the stored file at `path`.
void showRecording(const std::string& path);
// The stored top ten, one entry a line ("score<TAB>name", UTF-8; empty for an empty table), or why it cannot be
// read (`problem`, then `lines` is empty).
void showTopTen(const std::string& lines, const std::string& problem);

}  // namespace leaper::platform::web
