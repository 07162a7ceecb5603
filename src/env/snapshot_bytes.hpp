// A snapshot as bytes, for pickling and for files: the episode's record and the environment's own fields. The
// machine and the game are not written out but played again from the record when the bytes are read, so that
// every field a service saves is in the bytes' snapshot too, with no writer to keep in step with the services.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "env/environment.hpp"

namespace leaper::env {

std::vector<std::uint8_t> snapshotBytes(const Snapshot& snapshot);
// The snapshot the bytes were made from. Throws std::invalid_argument for bytes that are not a snapshot's.
Snapshot snapshotFromBytes(std::span<const std::uint8_t> bytes);

}  // namespace leaper::env
