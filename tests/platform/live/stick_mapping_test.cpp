// What steers the PC's joystick in the window: controllers, plain joysticks and the keyboard's stand-in keys,
// fed with made-up events.
#include "platform/live/stick_mapping.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace leaper::platform::live {
namespace {

using Step = std::function<void(StickMapping&)>;

constexpr int kPad = 1;      // the steering controller
constexpr int kOther = 2;    // a second device, plugged in after it
// Identities tell apart two keys that stand for the same direction, such as kUpKey and kEightKey,
// so that releasing one leaves the other held.
constexpr int kUpKey = 82;   // identities of stand-in keys
constexpr int kEightKey = 37;
constexpr int kLeftKey = 80;
constexpr int kRightKey = 79;

// Each of these helpers only builds a step, which runs later against the mapping of its case, so
// the arguments are captured by value. Here x and y are the raw axis positions at the moment of
// plugging in, with 0 as the middle.
Step attach(int id, int x = 0, int y = 0) {
  return [=](StickMapping& m) { m.attach(id, "Pad " + std::to_string(id), x, y); };
}
Step detach(int id) {
  return [=](StickMapping& m) { m.detach(id); };
}
Step axis(int id, int which, int raw) {
  return [=](StickMapping& m) { m.axisMoved(id, which, raw); };
}
// The bits are the hat's whole new state rather than a change to it, so 0 lets go of every
// direction.
Step hat(int id, unsigned bits) {
  return [=](StickMapping& m) { m.hatMoved(id, bits); };
}
Step button(int id, ControllerButton b, bool pressed) {
  return [=](StickMapping& m) { m.buttonChanged(id, b, pressed); };
}
Step key(int identity, StickDirection d, bool held) {
  return [=](StickMapping& m) { m.keyChanged(identity, d, held); };
}
// Unlike the raw values given to attach and axis, these are already on the 0 to 255 scale that
// sample returns.
Step place(int x, int y) {
  return [=](StickMapping& m) { m.place(x, y); };
}
Step releaseKeys() {
  return [](StickMapping& m) { m.releaseKeys(); };
}

struct Case {
  const char* name;
  std::vector<Step> steps;
  int x, y;
};

// Each case starts from a new mapping and runs its steps in order. Only the position after the
// last step is checked, so a case about something in between needs to end there.
void expectCases(const std::vector<Case>& cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StickMapping m;
    for (const auto& step : c.steps) step(m);
    const auto s = m.sample();
    EXPECT_EQ(s[0], c.x);
    EXPECT_EQ(s[1], c.y);
    // The second joystick never answers.
    EXPECT_FALSE(s[2].has_value());
    EXPECT_FALSE(s[3].has_value());
  }
}

TEST(StickAxisRange, FullDeviceRangeMapsOntoZeroTo255) {
  // The 65536 raw values are spread over 256 steps and rounded to the nearest: (raw + 32768) * 255
  // / 65535. So 16384 gives 191.25, hence 191, and -16384 gives 63.75, hence 64. Values beyond the
  // device's range are clamped to the ends.
  const std::pair<int, int> cases[] = {{-32768, 0}, {-1, 127}, {0, 128}, {32767, 255},
                                       {-40000, 0}, {40000, 255}, {16384, 191}, {-16384, 64}};
  for (const auto& [raw, expected] : cases) {
    SCOPED_TRACE(raw);
    EXPECT_EQ(stickAxisValue(raw), expected);
  }
}

TEST(StickMapping, ControllerStickAndDpadSteerTheAxes) {
  using B = ControllerButton;
  // The D-pad and the hat replace the stick on one axis at a time, and the stick's own position is
  // remembered beneath them. With up held and the stick's x at 20000, y is 0 but x still follows
  // the stick to 205.
  expectCases({
      {"nothing attached and no key held: centred", {}, 128, 128},
      {"the stick where it stands when plugged in", {attach(kPad, -32768, 32767)}, 0, 255},
      {"the stick's x and y", {attach(kPad), axis(kPad, 0, 32767), axis(kPad, 1, -32768)}, 255, 0},
      {"half way", {attach(kPad), axis(kPad, 0, 16384), axis(kPad, 1, -16384)}, 191, 64},
      {"other axes mean nothing", {attach(kPad), axis(kPad, 2, 32767), axis(kPad, 3, -32768)}, 128, 128},
      {"D-pad up drives y to its end", {attach(kPad), button(kPad, B::DpadUp, true)}, 128, 0},
      {"D-pad right drives x to its end", {attach(kPad), button(kPad, B::DpadRight, true)}, 255, 128},
      {"the D-pad outranks the stick on its axis",
       {attach(kPad), axis(kPad, 1, 32767), axis(kPad, 0, 20000), button(kPad, B::DpadUp, true)}, 205, 0},
      {"released, the D-pad gives the axis back to the stick",
       {attach(kPad), axis(kPad, 0, -32768), button(kPad, B::DpadRight, true), button(kPad, B::DpadRight, false)},
       0, 128},
      {"opposite D-pad directions cancel",
       {attach(kPad), button(kPad, B::DpadLeft, true), button(kPad, B::DpadRight, true)}, 128, 128},
      {"a plain joystick's hat is its D-pad", {attach(kPad), hat(kPad, kHatDown | kHatLeft)}, 0, 255},
      {"the hat back in the middle", {attach(kPad), hat(kPad, kHatUp), hat(kPad, 0)}, 128, 128},
      {"Start and Back move nothing",
       {attach(kPad), button(kPad, B::Start, true), button(kPad, B::Back, true)}, 128, 128},
  });
}

// Events count only when their id is that of the steering device. Detaching it must also forget
// its axes and D-pad, or the stick would stay pushed over with nothing left to release it.
TEST(StickMapping, OnlyTheFirstDeviceSteersAndItsRemovalCentresTheStick) {
  using B = ControllerButton;
  expectCases({
      {"a second device is ignored", {attach(kPad), attach(kOther, 32767, 32767), axis(kOther, 0, -32768)}, 128, 128},
      {"... and so is its D-pad", {attach(kPad), attach(kOther), button(kOther, B::DpadUp, true)}, 128, 128},
      {"pulled out with the stick held over: centred, not stuck",
       {attach(kPad), axis(kPad, 1, -32768), detach(kPad)}, 128, 128},
      {"pulled out with the D-pad held: centred",
       {attach(kPad), button(kPad, B::DpadLeft, true), detach(kPad)}, 128, 128},
      {"a late event of the pulled-out device is ignored",
       {attach(kPad), detach(kPad), axis(kPad, 0, 32767)}, 128, 128},
      {"removing a device that does not steer changes nothing",
       {attach(kPad), axis(kPad, 0, 32767), detach(kOther)}, 255, 128},
      {"the next device takes over with its own axes and a fresh D-pad",
       {attach(kPad), button(kPad, B::DpadUp, true), detach(kPad), attach(kOther, 32767, 0)}, 255, 128},
      {"plugged back in, it steers again",
       {attach(kPad), detach(kPad), attach(kPad), axis(kPad, 1, 32767)}, 128, 255},
  });
}

TEST(StickMapping, CursorKeysStandInWhileNoDeviceIsAttached) {
  using D = StickDirection;
  // Held keys are kept as a set of identities, not as a count: a repeated press adds nothing, and
  // one release is enough. The set is kept up to date while a device steers, though it moves
  // nothing then, so it is right again as soon as the device goes.
  expectCases({
      {"held: at the end", {key(kUpKey, D::Up, true)}, 128, 0},
      {"released: centred", {key(kUpKey, D::Up, true), key(kUpKey, D::Up, false)}, 128, 128},
      {"right", {key(kRightKey, D::Right, true)}, 255, 128},
      {"two keys of one direction: the other still holds it",
       {key(kUpKey, D::Up, true), key(kEightKey, D::Up, true), key(kUpKey, D::Up, false)}, 128, 0},
      {"a key's repeats do not need releases of their own",
       {key(kUpKey, D::Up, true), key(kUpKey, D::Up, true), key(kUpKey, D::Up, false)}, 128, 128},
      {"a release without its press is harmless", {key(kUpKey, D::Up, false)}, 128, 128},
      {"opposite keys cancel", {key(kLeftKey, D::Left, true), key(kRightKey, D::Right, true)}, 128, 128},
      {"two axes at once", {key(kLeftKey, D::Left, true), key(kUpKey, D::Up, true)}, 0, 0},
      {"the keyboard lost: every key released", {key(kUpKey, D::Up, true), releaseKeys()}, 128, 128},
      {"a device plugged in takes over", {key(kUpKey, D::Up, true), attach(kPad)}, 128, 128},
      {"while a device steers the keys are ignored", {attach(kPad), key(kUpKey, D::Up, true)}, 128, 128},
      {"a key still held when the device goes steers again",
       {attach(kPad), key(kUpKey, D::Up, true), axis(kPad, 0, 32767), detach(kPad)}, 128, 0},
      {"a key released while the device steered is not stuck afterwards",
       {key(kUpKey, D::Up, true), attach(kPad), key(kUpKey, D::Up, false), detach(kPad)}, 128, 128},
  });
}

TEST(StickMapping, ScriptedPositionStandsUntilWhateverSteersMoves) {
  using D = StickDirection;
  // A placed position covers both axes, and the next motion of whatever steers drops both, not
  // just the axis that moved. After place(40, 50), moving x of a centred device to its end gives 0
  // and 128: y returns to the device's own value instead of staying at 50.
  expectCases({
      {"placed with nothing attached", {place(3, 250)}, 3, 250},
      {"a stand-in key moves it again", {place(3, 250), key(kUpKey, D::Up, true)}, 128, 0},
      {"placed over a device", {attach(kPad, 32767, 32767), place(40, 50)}, 40, 50},
      {"the device's next motion moves it", {attach(kPad), place(40, 50), axis(kPad, 0, -32768)}, 0, 128},
      {"another device's motion does not", {attach(kPad), place(40, 50), axis(kOther, 0, -32768)}, 40, 50},
      {"keys do not while a device steers", {attach(kPad), place(40, 50), key(kUpKey, D::Up, true)}, 40, 50},
  });
}

// The return value is how a press reaches the prompts. It is given once, on the press, so that a
// release does not answer a prompt a second time. D-pad up is handed on as well, besides steering.
TEST(StickMapping, ButtonPressesOfTheSteeringDeviceAreHandedOnForThePrompts) {
  StickMapping m;
  EXPECT_EQ(m.buttonChanged(kPad, ControllerButton::Start, true), std::nullopt) << "no device attached";
  m.attach(kPad, "Pad", 0, 0);
  for (const auto b : {ControllerButton::Start, ControllerButton::Back, ControllerButton::A, ControllerButton::B,
                       ControllerButton::X, ControllerButton::Y, ControllerButton::DpadUp}) {
    SCOPED_TRACE(static_cast<int>(b));
    EXPECT_EQ(m.buttonChanged(kPad, b, true), b);
    EXPECT_EQ(m.buttonChanged(kPad, b, false), std::nullopt) << "a release";
  }
  // A button with no meaning of its own yields nothing, even from the steering device.
  EXPECT_EQ(m.buttonChanged(kPad, ControllerButton::Other, true), std::nullopt);
  EXPECT_EQ(m.buttonChanged(kOther, ControllerButton::Start, true), std::nullopt) << "a device that does not steer";
}

TEST(StickMapping, SteeringNamesTheFirstDeviceOrTheKeyboard) {
  StickMapping m;
  EXPECT_EQ(m.steering(), "keyboard");
  m.attach(kPad, "Sofa Pad", 0, 0);
  EXPECT_EQ(m.steering(), "Sofa Pad");
  m.attach(kOther, "Second Pad", 0, 0);
  EXPECT_EQ(m.steering(), "Sofa Pad");
  m.detach(kPad);
  // The second pad was attached while the first one steered, and it is not promoted when the first
  // goes. The keyboard takes over until a device is attached anew, as the next step does.
  EXPECT_EQ(m.steering(), "keyboard");
  m.attach(kOther, "", 0, 0);
  // An empty name falls back to a general word, so the text is never blank while a device steers.
  EXPECT_EQ(m.steering(), "controller") << "a device without a name";
}

}  // namespace
}  // namespace leaper::platform::live
