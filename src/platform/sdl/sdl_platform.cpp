// Stand-in until the window is built.
#include "platform/sdl/sdl_platform.hpp"

#include <stdexcept>

namespace leaper::platform {
struct SdlPlatform::Impl {};
SdlPlatform::SdlPlatform(const WindowOptions&) { throw std::runtime_error("the window is not built yet"); }
SdlPlatform::~SdlPlatform() = default;
void SdlPlatform::run(const std::function<void()>& game) { game(); }
void SdlPlatform::connect(const Devices&) {}
Nanos SdlPlatform::now() { return Nanos{0}; }
void SdlPlatform::waitUntil(Nanos) {}
void SdlPlatform::waitForKey() {}
void SdlPlatform::poll() {}
TimeOfDay SdlPlatform::timeOfDay() { return {}; }
StickSample SdlPlatform::sampleStick() { return {}; }
std::uint8_t SdlPlatform::equipmentByte() { return 0x20; }
void SdlPlatform::setEquipmentByte(std::uint8_t) {}
std::uint8_t SdlPlatform::colourStatusPort() { return 0; }
void SdlPlatform::endRun() {}
}  // namespace leaper::platform
