// The Python binding of the environment and the pool: it only converts. Observations are NumPy arrays made by
// the C++ core in place; the pool writes into arrays allocated once, with the interpreter's lock let go.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "env/environment.hpp"
#include "env/vec_env.hpp"

namespace py = pybind11;
using namespace leaper::env;

namespace {

// The match is exact and case-sensitive. pybind11 turns std::invalid_argument into Python's
// ValueError, so a caller sees this message there.
ObsType obsTypeNamed(const std::string& name) {
  if (name == "screen") return ObsType::Screen;
  if (name == "vram") return ObsType::Vram;
  if (name == "rgb") return ObsType::Rgb;
  if (name == "state") return ObsType::State;
  throw std::invalid_argument("obs_type must be \"screen\", \"vram\", \"rgb\" or \"state\", not \"" + name + "\"");
}

// The shape of a single observation, in elements rather than bytes and without a batch dimension.
// newArray and both obs_shape properties use it, so arrays and reported shapes agree.
std::vector<py::ssize_t> shapeOf(ObsType type) {
  switch (type) {
    case ObsType::Screen: return {200, 320};
    case ObsType::Vram: return {16384};
    case ObsType::Rgb: return {200, 320, 3};
    case ObsType::State: return {static_cast<py::ssize_t>(kStateSize)};
  }
  // Each case above returns, so this is reached only with a value that names none of them.
  return {};
}

// Both Python constructors come through here, so Env and VecEnv accept the same options and refuse
// them alike.
EnvOptions optionsOf(const std::string& obsType, int skill, int speed, int frameskip, double repeatActionProbability,
                     std::optional<std::int64_t> maxEpisodeSteps) {
  // None becomes 0 in the options below. An explicit 0 or a negative limit is refused first, so it
  // cannot be mistaken for None.
  if (maxEpisodeSteps && *maxEpisodeSteps < 1) throw std::invalid_argument("max_episode_steps must be at least 1");
  // The values are matched to the members of EnvOptions by position, so their order here has to
  // follow the declaration.
  EnvOptions o{obsTypeNamed(obsType), skill, speed, frameskip, repeatActionProbability, maxEpisodeSteps.value_or(0)};
  checkOptions(o);
  return o;
}

// A fresh array of the type's shape (several leading dimensions for a batch), and its bytes.
py::array newArray(ObsType type, std::vector<py::ssize_t> lead = {}) {
  // Batch dimensions go in front: lead {8} with Rgb gives {8, 200, 320, 3}, and an empty lead
  // gives a single observation.
  auto shape = lead;
  for (const auto d : shapeOf(type)) shape.push_back(d);
  if (type == ObsType::State) return py::array_t<std::int32_t>(shape);
  return py::array_t<std::uint8_t>(shape);
}

// A view, not a copy: it is valid only while the array lives. The length is in bytes, so a State
// array of int32 counts four for each element. mutable_data throws if the array is not writeable.
std::span<std::uint8_t> bytesOf(py::array& a) {
  return {static_cast<std::uint8_t*>(a.mutable_data()), static_cast<std::size_t>(a.nbytes())};
}

// Allocates a new array on each call, so an observation that Python keeps is not overwritten by
// later steps, unlike the pool's arrays.
py::array observation(const Environment& env, ObsType type) {
  py::array a = newArray(type);
  env.observe(type, bytesOf(a));
  return a;
}

// The values are copied into a new dict. The keys are the same as the pool's kNames, so a key
// added here belongs there too.
py::dict infoDict(const Environment& env) {
  const Info i = env.info();
  py::dict d;
  d["lives"] = i.lives;
  d["level"] = i.level;
  d["score"] = i.score;
  d["countdown"] = i.countdown;
  d["homes_filled"] = i.homesFilled;
  return d;
}

// The pool and the arrays its calls fill.
class PyVecEnv {
 public:
  PyVecEnv(int numEnvs, int numThreads, std::vector<std::uint64_t> seeds, EnvOptions options)
      : pool_(numEnvs, numThreads, std::move(seeds), options),
        obs_(newArray(options.obsType, {numEnvs})),
        rewards_(numEnvs),
        terminated_(py::dtype("bool"), std::vector<py::ssize_t>{numEnvs}),
        truncated_(py::dtype("bool"), std::vector<py::ssize_t>{numEnvs}),
        infos_(std::vector<py::ssize_t>{numEnvs, static_cast<py::ssize_t>(kInfoFields)}) {
    // The position of a name is the column of infos_ it labels, so this order must match the order
    // in which the pool writes the fields of a row.
    static constexpr std::array<const char*, kInfoFields> kNames{"lives", "level", "score", "countdown",
                                                                  "homes_filled"};
    // Indexing with (:, k) is NumPy basic slicing, which gives a view of column k. The dict is
    // therefore built once, and filling infos_ updates what it shows.
    for (std::size_t k = 0; k < kInfoFields; ++k)
      info_[kNames[k]] = infos_[py::make_tuple(py::slice(py::none(), py::none(), py::none()), k)];
  }

  // Returns the same array objects and dict each time, with new contents. A caller who wants to
  // keep a result past the next reset or step has to copy it.
  py::tuple reset(const std::vector<std::uint64_t>& seeds) {
    const Batch b = batch();
    {
      // The spans are taken before the lock is released, because batch() works on Python objects.
      // The inner block takes the lock back before the tuple is made.
      py::gil_scoped_release unlocked;
      pool_.reset(b, seeds);
    }
    return py::make_tuple(obs_, info_);
  }

  // forcecast with c_style lets pybind11 convert lists and other number types to a contiguous
  // int32 array, so the span below can read it as plain memory. Fractions are cut off: 1.7 becomes
  // 1.
  py::tuple step(const py::array_t<std::int32_t, py::array::c_style | py::array::forcecast>& actions) {
    if (actions.ndim() != 1 || actions.shape(0) != pool_.size())
      throw std::invalid_argument("actions must be one action for each environment");
    // Points into the array held by the parameter, which stays alive for the whole call, also
    // while the lock is released.
    const std::span<const std::int32_t> a{actions.data(), static_cast<std::size_t>(actions.shape(0))};
    const Batch b = batch();
    {
      py::gil_scoped_release unlocked;
      pool_.step(a, b);
    }
    return py::make_tuple(obs_, rewards_, terminated_, truncated_, info_);
  }

  VecEnv& pool() { return pool_; }

 private:
  Batch batch() {
    // The observations are passed as bytes, the other arrays as element counts. NumPy stores a
    // bool in one byte, which lets the two flag arrays be written as uint8.
    return Batch{bytesOf(obs_),
                 {rewards_.mutable_data(), static_cast<std::size_t>(rewards_.size())},
                 {static_cast<std::uint8_t*>(terminated_.mutable_data()), static_cast<std::size_t>(terminated_.size())},
                 {static_cast<std::uint8_t*>(truncated_.mutable_data()), static_cast<std::size_t>(truncated_.size())},
                 {infos_.mutable_data(), static_cast<std::size_t>(infos_.size())}};
  }

  VecEnv pool_;
  py::array obs_;
  py::array_t<float> rewards_;
  py::array terminated_;
  py::array truncated_;
  // One row for each environment and one column for each info field. The arrays in info_ are views
  // of this memory, so replacing this array would leave them showing old values.
  py::array_t<std::int32_t> infos_;
  py::dict info_;
};

}  // namespace

PYBIND11_MODULE(_core, m) {
  m.doc() = "The exact game as a learning environment: the C++ core.";
  m.attr("ACTION_COUNT") = kActionCount;
  m.attr("SEED_MODULUS") = kHundredthsPerDay;

  // No constructor is bound, so Python gets a State from clone_state or by copying one. Both copy
  // methods copy the C++ value; the memo dict of __deepcopy__ is not needed.
  py::class_<Snapshot>(m, "State", "A snapshot of the whole machine and game; restore_state continues from it.")
      .def("__copy__", [](const Snapshot& s) { return s; })
      .def("__deepcopy__", [](const Snapshot& s, py::dict) { return s; });

  py::class_<Environment>(m, "Env")
      .def(py::init([](const std::string& obsType, int skill, int speed, int frameskip, double p,
                       std::optional<std::int64_t> maxSteps) {
             // The options are checked before the environment is built. pybind11 takes ownership
             // of the returned pointer and deletes it with the Python object.
             return new Environment(optionsOf(obsType, skill, speed, frameskip, p, maxSteps));
           }),
           py::arg("obs_type") = "screen", py::arg("skill") = 1, py::arg("speed") = 100, py::arg("frameskip") = 1,
           py::arg("repeat_action_probability") = 0.25, py::arg("max_episode_steps") = py::none())
      .def(
          "reset",
          [](Environment& e, std::optional<std::uint64_t> seed) {
            e.reset(seed);
            return py::make_tuple(observation(e, e.options().obsType), infoDict(e));
          },
          py::arg("seed") = py::none())
      .def(
          "step",
          [](Environment& e, int action) {
            // Checked as an int before the cast to Action. The message spells the range out, so it
            // has to change along with kActionCount.
            if (action < 0 || action >= kActionCount) throw std::invalid_argument("the action must be 0-4");
            const StepResult r = e.step(static_cast<Action>(action));
            return py::make_tuple(observation(e, e.options().obsType), r.reward, r.terminated, r.truncated,
                                  infoDict(e));
          },
          py::arg("action"))
      .def("observation", [](const Environment& e) { return observation(e, e.options().obsType); })
      .def("render", [](const Environment& e) { return observation(e, ObsType::Rgb); })
      .def("info", &infoDict)
      .def("clone_state", &Environment::cloneState)
      .def("restore_state", &Environment::restoreState, py::arg("state"))
      .def_property_readonly("seed", &Environment::seed)
      .def_property_readonly("clock_ns", [](const Environment& e) { return e.clock().count(); })
      .def_property_readonly("episode_steps", &Environment::episodeSteps)
      .def_property_readonly("obs_shape", [](const Environment& e) { return py::tuple(py::cast(shapeOf(e.options().obsType))); });

  py::class_<PyVecEnv>(m, "VecEnv")
      .def(py::init([](int numEnvs, std::optional<int> numThreads, std::optional<std::vector<std::uint64_t>> seeds,
                       const std::string& obsType, int skill, int speed, int frameskip, double p,
                       std::optional<std::int64_t> maxSteps) {
             // None for num_threads is passed on as 0 and None for seeds as an empty list, so the
             // pool decides what those mean.
             return new PyVecEnv(numEnvs, numThreads.value_or(0), seeds.value_or(std::vector<std::uint64_t>{}),
                                 optionsOf(obsType, skill, speed, frameskip, p, maxSteps));
           }),
           py::arg("num_envs"), py::arg("num_threads") = py::none(), py::arg("seeds") = py::none(),
           py::arg("obs_type") = "screen", py::arg("skill") = 1, py::arg("speed") = 100, py::arg("frameskip") = 1,
           py::arg("repeat_action_probability") = 0.25, py::arg("max_episode_steps") = py::none())
      .def("reset", &PyVecEnv::reset, py::arg("seeds") = std::vector<std::uint64_t>{})
      .def("step", &PyVecEnv::step, py::arg("actions"))
      .def_property_readonly("num_envs", [](PyVecEnv& v) { return v.pool().size(); })
      .def_property_readonly("num_threads", [](PyVecEnv& v) { return v.pool().threads(); })
      .def_property_readonly("obs_shape", [](PyVecEnv& v) { return py::tuple(py::cast(shapeOf(v.pool().options().obsType))); });
}
