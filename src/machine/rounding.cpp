// The rounding rules and their Overflow.
#include "machine/rounding.hpp"

#include <cmath>

#include "machine/files/run_error.hpp"

namespace leaper::machine {
namespace {

int checkedWhole(double whole, files::RaisePlace place) {
  if (!(whole >= -32768.0 && whole <= 32767.0)) throw files::RunError(files::ErrorCode::Overflow, place);
  return static_cast<int>(whole);
}

}  // namespace

int roundToInteger(double x, files::RaisePlace place) {
  // std::round rounds halves away from zero.
  return checkedWhole(std::round(x), place);
}

int floorOf(double x, files::RaisePlace place) { return checkedWhole(std::floor(x), place); }

}  // namespace leaper::machine
