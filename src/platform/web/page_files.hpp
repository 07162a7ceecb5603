// The page's own files: where a script's dumps go, and the runs it keeps recorded in the browser's storage.
#pragma once

#include <string>
#include <vector>

#include "platform/run/script.hpp"

namespace leaper::platform::web {

// Where a script's dumps go: a folder of the page's memory, never the stored folder, under the file's own name.
// Makes that folder.
void placeDumps(std::vector<run::ScriptEvent>& events);

// The file a new run is recorded in: a new one in the stored recordings, named by the time it starts (`stamp`,
// so that names sort by age), after the recordings without a keystroke and the oldest beyond the newest nine
// have been removed.
std::string newRecordingPath(const std::string& stamp);

}  // namespace leaper::platform::web
