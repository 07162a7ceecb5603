// SIGINT, SIGTERM and SIGHUP (the terminal went away) end a run as closing the window does. They are blocked in
// every thread: headless looks for them where it waits; the window has a thread that watches for them.
#pragma once

#include <signal.h>

#include <chrono>

namespace leaper::platform::run {

// SIGINT, SIGTERM and SIGHUP.
sigset_t stopSignalSet();

// Blocks the three signals in the calling thread and in every thread it starts afterwards.
void blockStopSignals();
// Whether one of them is pending, without taking it.
bool stopSignalPending();
// Sleeps until one of them comes (and takes it) or `within` has passed; whether one came. The signals must be
// blocked in the calling thread.
bool takeStopSignal(std::chrono::nanoseconds within);

}  // namespace leaper::platform::run
