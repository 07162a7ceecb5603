// The rounding rules and their Overflow.
#include "screen/rounding.hpp"

#include <cmath>

#include "screen/files/run_error.hpp"

namespace leaper::screen {
namespace {

int checkedWhole(double whole, RaisePlace place) {
  if (!(whole >= -32768.0 && whole <= 32767.0)) throw RunError(ErrorCode::Overflow, place);
  return static_cast<int>(whole);
}

}  // namespace

int roundToInteger(double x, RaisePlace place) {
  // std::round rounds halves away from zero.
  return checkedWhole(std::round(x), place);
}

int floorOf(double x, RaisePlace place) { return checkedWhole(std::floor(x), place); }

}  // namespace leaper::screen
