// A small look-ahead player for the tests: it tries every action sequence a few steps deep from a snapshot and
// takes the first action of the best (score gained, no frog lost, near a free home bay), so that tests reach homes, deaths and a
// completed level by play rather than by hand-made key lists.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "env/environment.hpp"
#include "game/frog.hpp"
#include "game/playfield.hpp"

namespace leaper::testing {

struct Lookahead {
  int depth = 3;

  // The best first action from where the environment stands; the environment is left where it was.
  env::Action choose(env::Environment& e) const {
    const env::Snapshot start = e.cloneState();
    findFreeBays(e);
    double best = -1e18;
    env::Action bestAction = env::Action::Noop;
    for (int a = 0; a < env::kActionCount; ++a) {
      e.restoreState(start);
      const double v = value(e, static_cast<env::Action>(a), depth - 1);
      if (v > best) {
        best = v;
        bestAction = static_cast<env::Action>(a);
      }
    }
    e.restoreState(start);
    return bestAction;
  }

 private:
  // Where a frog may enter home: the x whose spot in the home row is all background.
  void findFreeBays(const env::Environment& e) const {
    std::array<std::uint8_t, video::kVideoBytes> vram{};
    e.observe(env::ObsType::Vram, vram);
    freeBays.clear();
    const int top = game::spotTop(game::kHomeRow);
    for (int x = 0; x + game::kSpotWidth <= video::kScreenWidth; ++x) {
      bool clear = true;
      for (int y = top; y < top + game::kSpotHeight && clear; ++y)
        for (int dx = 0; dx < game::kSpotWidth && clear; ++dx) clear = video::pixelAt(vram, x + dx, y) == 0;
      if (clear) freeBays.push_back(x);
    }
  }

  double bayDistance(const env::Environment& e) const {
    std::array<std::int32_t, env::kStateSize> state{};
    e.observe(env::ObsType::State, {reinterpret_cast<std::uint8_t*>(state.data()), sizeof state});
    int nearest = video::kScreenWidth;
    for (const int x : freeBays) nearest = std::min(nearest, std::abs(x - state[1]));
    return nearest * (state[0] <= 3 ? 1.0 : 0.1);
  }

  mutable std::vector<int> freeBays;
  double value(env::Environment& e, env::Action a, int left) const {
    const int lives = e.info().lives;
    const auto r = e.step(a);
    double v = r.reward;
    if (e.info().lives < lives || r.terminated) return v - 1000.0;
    if (left == 0) return v - 0.5 * bayDistance(e);
    const env::Snapshot here = e.cloneState();
    double best = -1e18;
    for (int b = 0; b < env::kActionCount; ++b) {
      e.restoreState(here);
      best = std::max(best, value(e, static_cast<env::Action>(b), left - 1));
    }
    return v + 0.99 * best;
  }
};

}  // namespace leaper::testing
