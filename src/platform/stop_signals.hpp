// SIGINT, SIGTERM and SIGHUP (the terminal went away) end a run as closing the window does. They are blocked in
// every thread, and the platforms look for them where they wait.
#pragma once

namespace leaper::platform {

// Blocks the three signals in the calling thread and in every thread it starts afterwards.
void blockStopSignals();
// Whether one of them is pending, without taking it.
bool stopSignalPending();
// Takes every pending one; whether there was any.
bool takeStopSignals();

}  // namespace leaper::platform
