// The byte-level reading and writing of an open file that the number and line items are built on, and the choice
// of the run error a failed file call raises. Internal to the file services.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "machine/files/files.hpp"
#include "machine/files/run_error.hpp"

namespace leaper::files {

// Which call failed, for the choice of the error it raises.
enum class FileCall { OpenInput, Create, Read, Write, Finish };

// The run error for the way a file call failed.
ErrorCode errorForFailure(FileFailure failure, FileCall call);
// The run error of a failed call on the named file.
[[noreturn]] void raiseFileError(FileFailure failure, FileCall call, const std::string& file, RaisePlace place);

// A file the services read is at most this long: one that is longer when it is opened is refused there, and one
// that grows past it while it is read is refused at that read.
inline constexpr std::size_t kMaxInputBytes = kLargestReadFile;
// The run error of a file longer than that, named.
[[noreturn]] void raiseTooLarge(const std::string& file);

// Opening in modes Random and Output, with their fall-backs.
void openRandom(FileSystem& fs, OpenFile& f);
void openOutput(FileSystem& fs, OpenFile& f);

// The open file of that number, in one of the given modes: Bad file number when it is not open, Bad file mode
// when it is open otherwise.
OpenFile& fileInMode(machine::Machine& m, int number, FileMode mode);

// Reading. The next byte of the data, zero bytes included, or nullopt once the data has ended.
std::optional<std::uint8_t> peekByte(FileSystem& fs, OpenFile& f);
// The next byte that is not zero (zeros are passed over), or nullopt once the data has ended.
std::optional<std::uint8_t> peekDataByte(FileSystem& fs, OpenFile& f);
// Uses the byte that peekByte or peekDataByte has just shown.
inline void takeByte(OpenFile& f) { ++f.position; }

// Writing. Appends bytes, writing each block as it fills; a failed write closes and removes the new file, so the
// file it would have replaced stays as it was, and raises the run error.
void appendBytes(machine::Machine& m, int number, OpenFile& f, std::string_view bytes);

}  // namespace leaper::files
