// The stand-in for the equipment byte and the colour adapter's status port, shared by both platforms.
#pragma once

#include <cstdint>

#include "platform/platform.hpp"

namespace leaper::platform {

class Equipment {
 public:
  explicit Equipment(StartupDisplay display)
      : display_(display), byte_(display == StartupDisplay::Colour ? std::uint8_t{0x20} : std::uint8_t{0x30}) {}
  std::uint8_t byte() const { return byte_; }
  void setByte(std::uint8_t value) { byte_ = value; }
  // 255 when no colour adapter answers.
  std::uint8_t statusPort() const { return display_ == StartupDisplay::MonoOnly ? 255 : 0; }

 private:
  StartupDisplay display_;
  std::uint8_t byte_;
};

}  // namespace leaper::platform
