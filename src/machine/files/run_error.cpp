// Messages of the run errors.
#include "machine/files/run_error.hpp"

#include <array>
#include <utility>

namespace leaper::files {
namespace {

// Looks up the text of an error code in one table by linear search, and builds the exception that
// carries that text, the code and the number of the raising place.
constexpr std::array<std::pair<ErrorCode, std::string_view>, 14> kMessages{{
    {ErrorCode::IllegalFunctionCall, "Illegal function call"},
    {ErrorCode::Overflow, "Overflow"},
    {ErrorCode::BadFileNumber, "Bad file number"},
    {ErrorCode::FileNotFound, "File not found"},
    {ErrorCode::BadFileMode, "Bad file mode"},
    {ErrorCode::FileAlreadyOpen, "File already open"},
    {ErrorCode::DeviceIoError, "Device I/O Error"},
    {ErrorCode::DiskFull, "Disk full"},
    {ErrorCode::InputPastEnd, "Input past end"},
    {ErrorCode::BadFileName, "Bad file name"},
    {ErrorCode::TooManyFiles, "Too many files"},
    {ErrorCode::DiskWriteProtect, "Disk Write Protect"},
    {ErrorCode::DiskNotReady, "Disk not Ready"},
    {ErrorCode::DiskMediaError, "Disk Media Error"},
}};

}  // namespace

std::string_view errorMessage(ErrorCode code) {
  for (const auto& [c, text] : kMessages)
    if (c == code) return text;
  // A code without a row ends here: nothing ties the table to ErrorCode, so a new enumerator
  // compiles without one.
  return "Unprintable error";
}

// The place is reduced to its number at once and not kept; file and reason start empty until
// about() and because() fill them.
RunError::RunError(ErrorCode code, RaisePlace place)
    : std::runtime_error(std::string(errorMessage(code))), code_(code), line_(placeNumber(place)) {}

}  // namespace leaper::files
