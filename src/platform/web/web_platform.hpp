// The browser platform. The game runs on the page's own thread; every wait is a sleep that hands control back
// to the browser (ASYNCIFY unwinds and later rewinds the game's stack), so the page stays responsive and an idle
// prompt costs nothing. The game's time is chained from wait to wait, as the window's is, so that how late the
// browser's timers fire never adds up. Keys arrive through the browser's key events (and text through its input events, the
// touch controls and gamepads through the page's calls) while the game sleeps, scripted events are delivered at
// their real times by the waits, the screen is drawn into the page's canvas at the next animation frame after it
// changed (every state the game took back at once, such as the dying frog, for one frame of its own first, left
// on the canvas through the next), and the tones are rendered on demand for the page's audio worklet
// (web/page/sound.js), each block once the game has settled what it holds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/run/cut_state.hpp"
#include "platform/run/run_end.hpp"
#include "platform/run/script.hpp"
#include "platform/run/script_player.hpp"
#include "platform/sound/audio_clock.hpp"
#include "platform/live/flash_keeper.hpp"
#include "platform/live/picture.hpp"
#include "platform/live/stick_mapping.hpp"
#include "platform/live/typematic.hpp"
#include "platform/live/wait_chain.hpp"
#include "platform/live/window_title.hpp"
#include "platform/live/browser_keys.hpp"
#include "platform/live/page_prompt.hpp"
#include "platform/live/pad_prompts.hpp"
#include "platform/live/run_clock.hpp"
#include "platform/live/settings.hpp"
#include "machine/devices.hpp"
#include "machine/host.hpp"
#include "machine/video/video_memory.hpp"

namespace leaper::platform::web {

// The audio worklet's block, in frames: the page asks for blocks of this size, 10.7 ms at 48 kHz. The build writes
// it into the page's numbers.js from this line (cmake/page_numbers.cmake), so that it is written down once.
inline constexpr int kSoundBlockFrames = 512;

struct WebOptions {
  machine::StartupDisplay display = machine::StartupDisplay::Colour;
  int volume = 50;
  bool volumeGiven = false;  // the page's address named a volume
  std::vector<run::ScriptEvent> script;
  // A playback: its pace may be changed (setPace, step); a game played live keeps its own.
  bool watchable = false;
  // The time of day at the run's start, in place of the browser's (the page's ?clock=): a game started on a
  // given clock, such as the board's game of the day.
  std::optional<machine::TimeOfDay> clock;
};

// The keeper of the screen's flashes that the page presents from: built before the devices, which are built with
// it as their display's watcher, and handed to the page's platform.
live::FlashKeeper pageFlashKeeper();

class WebPlatform final : public machine::Host, private run::WaitPrimitives {
 public:
  // `flashes` watches `devices.display` (see pageFlashKeeper) and outlives the platform.
  WebPlatform(machine::Devices& devices, WebOptions options, live::FlashKeeper& flashes);
  ~WebPlatform() override;
  WebPlatform(const WebPlatform&) = delete;
  WebPlatform& operator=(const WebPlatform&) = delete;

  // Host
  machine::Nanos now() override;
  void waitUntil(machine::Nanos deadline) override;
  void waitForKey() override;
  void poll() override;
  machine::TimeOfDay timeOfDay() override;
  machine::StickSample sampleStick() override;
  machine::StartupDisplay startupDisplay() override { return options_.display; }
  void controlChosen(machine::PlayerControl control) override;
  void pauseChanged(bool paused) override;
  void finish() override;

  // Called by the page while the game sleeps.
  // Draws into the canvas the next state to show (a flash the game took back at once, or the screen if it
  // changed since it was last drawn), until the program has ended; asks for another frame while one is due.
  // `frameMs`: the time of the animation frame it is called in.
  void present(double frameMs);
  // The page's audio has started at this sample rate.
  void soundStarted(int sampleRate);
  // Whether the next block of `frames` samples holds only what the game has settled: -1 when it does; 0 when the
  // game's sleep has come to its end and it may start a tone there as it wakes (the page wakes it, and asks again
  // once it sleeps); otherwise how many milliseconds until it may (the game wakes by itself by then, or a key the
  // game waits for can no longer start a tone inside the block).
  double soundBlockWaits(int frames) const;
  // The next block of samples for the audio worklet, `frames` of them; null when the block is silent, no tone is
  // to come and none has sounded for half a second: the worklet then rests (plays silence without asking) until a
  // tone wakes it.
  const float* renderSound(int frames);
  // A key went down or up; whether the browser's own action for it is to be suppressed. The touch controls
  // come this way too, as the key names the keyboard would give.
  bool keyDown(const char* key, const char* code, bool ctrl, bool alt, bool shift, bool repeat);
  void keyUp(const char* key, const char* code);
  void focusLost();
  // Text that came without a key event of its own (UTF-8): typed as the keyboard would type it.
  void typeText(const char* utf8);
  // The page's gamepads, by their index: one attached steers until it is detached; its left stick's axes
  // (0 x, 1 y) on the device scale -32768 ... 32767, and its buttons.
  void padAttached(int id, const char* name, int rawX, int rawY);
  void padDetached(int id);
  void padAxis(int id, int axis, int raw);
  void padButton(int id, live::ControllerButton button, bool pressed);
  // Whether the page shows touch controls: it is then told what the game asks for whenever that changes.
  void followPrompts(bool on);
  // The player's settings as the page keeps them (live/settings.hpp's text), applied at the start: a volume
  // of the page's address stands over the one kept. Then one changed on the page ("mute" on or off, "volume" N,
  // "hop-keys" wasd or none). Either way the page is handed the settings to show and keep.
  void applySettings(const char* text);
  void changeSetting(const char* name, const char* value);
  // A playback's pace (live::RunClock's: 0 still, N times real time, -1 as fast as can be), and a step on to the
  // game's next read of the keys, after which it stands still (and tells the page so). Ignored in a live game.
  void setPace(int pace);
  void step();
  // Why the run was cut from outside (the script's `close`, an unwritable dump); empty when it was not.
  std::string cutReason() const { return cut_.reason(); }
  // The screen's flashes shown so far, and dropped (made longer ago than the page may show them late).
  long flashesShown() const { return flashes_.shown(); }
  long flashesDropped() const { return flashes_.dropped(); }

 private:
  // The run's time, at the pace it is watched at; and the real time since the start.
  machine::Nanos elapsed() const;
  machine::Nanos realElapsed() const;
  // Asks for an animation frame when the screen has changed since the last request, and wakes a resting audio
  // worklet when the tones have changed.
  void announceChanges();
  // Where `clock` puts the next block of `frames` samples at `now`.
  machine::Nanos nextBlockStart(sound::AudioClock& clock, machine::Nanos now, int frames) const;
  // WaitPrimitives: scripted events and key repeats due by now; a sleep that hands control to the browser until
  // the deadline, the next thing due or a key that wakes the game.
  machine::Nanos clock() const override { return elapsed(); }
  void deliverDue() override;
  void sleepUntil(std::optional<machine::Nanos> deadline) override;
  // The browser's sleep for it, at the pace the run is watched at.
  void sleepPaced(std::optional<machine::Nanos> deadline);
  // The earliest time something is due to be delivered.
  std::optional<machine::Nanos> nextDue() const;
  void deliverHeldKey();
  // The page's title, as the window's: the control chosen, the pause, what steers; and the touch controls, for
  // what the game asks for now.
  void showTitle();
  void showPrompt(live::PagePrompt prompt);
  // What the gamepad's buttons do at the prompt shown, for the page's note (empty without a gamepad).
  void showPadHelp();

  machine::Devices& devices_;
  WebOptions options_;
  double startMs_;
  live::RunClock pace_;
  bool stepping_ = false;
  machine::Nanos lastYield_{0};
  // The game's own time, chained from wait to wait on the paced time (as the window's, and as virtual time is).
  live::WaitChain chain_;
  // How the game sleeps in the browser now: not at all (it runs), until a time, or until a key wakes it.
  enum class Sleep { Awake, Timed, ForKey };
  Sleep sleep_ = Sleep::Awake;
  machine::Nanos sleepEnd_{0};
  // The time of the animation frame a flash was last drawn in, and of the frame after it, which leaves it on the
  // canvas.
  std::optional<double> flashFrameMs_;
  std::optional<double> frameAfterFlashMs_;
  run::CutState cut_;
  live::StickMapping stick_;
  live::GameTold told_;
  std::string shownTitle_;
  run::ScriptPlayer player_;
  run::RunEnd end_;
  live::FlashKeeper& flashes_;
  live::Typematic typematic_;
  live::BrowserKeyAction held_;
  std::uint64_t announcedVersion_ = ~std::uint64_t{0};
  video::Frame frame_;
  bool followPrompts_ = false;
  std::optional<live::PagePrompt> shownPrompt_;
  live::PagePrompt padPrompt_ = live::PagePrompt::None;  // what the canvas shows the game asking for
  live::PadPrompts pads_;
  std::string shownPadHelp_;
  live::PictureConverter converter_;
  std::vector<std::uint32_t> rgba_;
  std::optional<sound::AudioClock> audioClock_;
  int sampleRate_ = 0;
  bool soundResting_ = false;
  machine::Nanos restingToneEnd_{0};            // the tones' last end when the worklet went to rest
  std::optional<machine::Nanos> soundWokenAt_;  // when a tone woke it, until its first block is rendered
  float gain_ = 0;
  live::PlayerSettings settings_;
  // Tells the page the settings (for its controls and its storage) and applies them: the gain, the extra hop keys.
  void useSettings(int volume);
  std::vector<float> samples_;
};

}  // namespace leaper::platform::web
