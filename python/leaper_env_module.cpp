// The Python binding of the environment and the pool: it only converts. Observations are NumPy arrays made by
// the C++ core in place; the pool writes into arrays allocated once, with the interpreter's lock let go.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "env/environment.hpp"
#include "env/snapshot_bytes.hpp"
#include "env/vec_env.hpp"

namespace py = pybind11;
using namespace leaper::env;

namespace {

// The match is exact, case included. An unknown name throws std::invalid_argument, which pybind11
// turns into a ValueError, and since optionsOf calls this first, it does so before any environment
// exists.
ObsType obsTypeNamed(const std::string& name) {
  if (name == "screen") return ObsType::Screen;
  if (name == "vram") return ObsType::Vram;
  if (name == "rgb") return ObsType::Rgb;
  if (name == "state") return ObsType::State;
  if (name == "ram") return ObsType::Ram;
  throw std::invalid_argument("obs_type must be \"screen\", \"vram\", \"rgb\", \"state\" or \"ram\", not \"" + name +
                              "\"");
}

// The shape of one observation without a batch dimension. newArray, recv and both obs_shape
// properties build on it, so it must agree with what the core writes: Rgb, for example, is 200 *
// 320 * 3 = 192000 bytes.
std::vector<py::ssize_t> shapeOf(ObsType type) {
  switch (type) {
    case ObsType::Screen: return {200, 320};
    case ObsType::Vram: return {16384};
    case ObsType::Rgb: return {200, 320, 3};
    case ObsType::State: return {static_cast<py::ssize_t>(kStateSize)};
    // State and Ram count elements, not bytes: their arrays hold int32, so the buffer is four
    // times this many bytes long.
    case ObsType::Ram: return {static_cast<py::ssize_t>(kRamSize)};
  }
  return {};
}

EnvOptions optionsOf(const std::string& obsType, int skill, int speed, int frameskip, double repeatActionProbability,
                     std::optional<std::int64_t> maxEpisodeSteps) {
  // A missing limit is stored as 0 in the options below, so a given 0 has to be refused here or it
  // could not be told from None.
  if (maxEpisodeSteps && *maxEpisodeSteps < 1) throw std::invalid_argument("max_episode_steps must be at least 1");
  EnvOptions o{obsTypeNamed(obsType), skill, speed, frameskip, repeatActionProbability, maxEpisodeSteps.value_or(0)};
  checkOptions(o);
  return o;
}

// A fresh array of the type's shape (several leading dimensions for a batch), and its bytes.
py::array newArray(ObsType type, std::vector<py::ssize_t> lead = {}) {
  // The leading dimensions come first: a lead of {8} with Rgb gives {8, 200, 320, 3}. NumPy does
  // not clear the new array, so whoever asks for it has to fill all of it.
  auto shape = lead;
  for (const auto d : shapeOf(type)) shape.push_back(d);
  if (type == ObsType::State || type == ObsType::Ram) return py::array_t<std::int32_t>(shape);
  return py::array_t<std::uint8_t>(shape);
}

// The span borrows the array's memory and is good only while the array lives. Its length is in
// bytes whatever the element type, and it assumes contiguous data, as newArray makes it.
std::span<std::uint8_t> bytesOf(py::array& a) {
  return {static_cast<std::uint8_t*>(a.mutable_data()), static_cast<std::size_t>(a.nbytes())};
}

// Each call allocates a new array, so an observation already handed to Python is not changed by a
// later step.
py::array observation(const Environment& env, ObsType type) {
  py::array a = newArray(type);
  env.observe(type, bytesOf(a));
  return a;
}

// Gives the value and its type for error messages, such as "1.5 (float)". A repr that raises lets
// its own Python error through in place of the message being built.
std::string describe(const py::handle& x) {
  return py::repr(x).cast<std::string>() + " (" + py::str(py::type::handle_of(x).attr("__name__")).cast<std::string>() +
         ")";
}

// True and False, Python's and NumPy's, are integers to Python but not actions.
bool isBool(const py::handle& x) {
  if (PyBool_Check(x.ptr())) return true;
  // NumPy's bool is not a subclass of Python's, so it is known by its type name; which of the two
  // names it carries depends on the NumPy release.
  const std::string_view type = Py_TYPE(x.ptr())->tp_name;
  return type == "numpy.bool_" || type == "numpy.bool";
}

// An action is an integer 0-4: a Python or NumPy integer (anything with __index__ but a bool); a float, a text
// or a bool is refused rather than truncated or read.
int actionOf(const py::handle& x) {
  // The exact check lets a plain int through at once but not a bool, which is a subclass of int
  // and goes on to the test below.
  if (PyLong_CheckExact(x.ptr())) {
    // A value too large for long long sets overflow and raises nothing, so 2**70 ends in the same
    // range error as 7 does.
    int overflow = 0;
    const long long v = PyLong_AsLongLongAndOverflow(x.ptr(), &overflow);
    if (overflow == 0 && v >= 0 && v < kActionCount) return static_cast<int>(v);
    throw py::value_error("the action must be 0-4, not " + describe(x));
  }
  // This must come before PyNumber_Index, which would accept True and make it action 1.
  if (isBool(x)) throw py::type_error("the action must be an integer 0-4, not " + describe(x));
  PyObject* index = PyNumber_Index(x.ptr());
  // The failed call leaves a Python error set; it is cleared so that the message naming the value
  // takes its place.
  if (index == nullptr) {
    PyErr_Clear();
    throw py::type_error("the action must be an integer 0-4, not " + describe(x));
  }
  // PyNumber_Index returns a new reference, which steal takes over and releases. The second pass
  // does the range check, so a NumPy 7 is reported as the plain integer 7.
  return actionOf(py::reinterpret_steal<py::object>(index));
}

// One integer 0 ... limit - 1 for each of out.size() places, as an array or a sequence of integers: floats and
// bools are refused, and so is a value out of range, before any conversion could truncate or wrap it. `what`
// names the values, `place(i)` the i-th of them in a message.
template <class Place>
void integersOf(const py::handle& given, std::vector<std::int32_t>& out, std::int64_t limit, const std::string& what,
                const std::string& each, Place place) {
  // The limit itself is excluded: 5 reads as "0-4" in the messages.
  const std::string range = "0-" + std::to_string(limit - 1);
  py::array a = py::array::ensure(given);
  if (!a) {
    PyErr_Clear();
    throw py::type_error(what + " must be an array of integers " + range + ", not " + describe(given));
  }
  const char kind = a.dtype().kind();
  // The kind is judged on the array as NumPy first made it, because the forced cast below would
  // turn 1.7 into 1 without complaint. An empty list becomes a float array and is refused here
  // too.
  if (kind != 'i' && kind != 'u')
    throw py::type_error(what + " must be integers " + range + ", not " + py::str(a.dtype()).cast<std::string>());
  // The caller sizes `out` beforehand, and that size is the count demanded here; the check loop
  // relies on it to stay inside the array.
  if (a.ndim() != 1 || static_cast<std::size_t>(a.shape(0)) != out.size())
    throw py::value_error(what + " must be one integer for each of the " + std::to_string(out.size()) + " " + each +
                          ", not an array of shape " + py::str(py::tuple(a.attr("shape"))).cast<std::string>());
  // The std::cmp functions compare by value across signed and unsigned types, so a huge uint64 is
  // not taken for a negative number. A refusal part of the way leaves `out` half written; the
  // callers then never reach the pool.
  const auto check = [&](const auto& values) {
    for (std::size_t i = 0; i < out.size(); ++i) {
      const auto v = values.data()[i];
      if (std::cmp_less(v, 0) || std::cmp_greater_equal(v, limit))
        throw py::value_error(what + " must be " + range + ": " + place(i) + " was given " + std::to_string(v));
      out[i] = static_cast<std::int32_t>(v);
    }
  };
  // Each kind is widened to its own 64-bit type, which holds all its values: through int64, the
  // unsigned 2**64 - 1 would wrap to -1. The c_style flag makes the data contiguous, so that
  // data()[i] is right for a strided slice as well.
  if (kind == 'i')
    check(py::array_t<std::int64_t, py::array::c_style | py::array::forcecast>::ensure(a));
  else
    check(py::array_t<std::uint64_t, py::array::c_style | py::array::forcecast>::ensure(a));
}

// The pool's actions: one integer 0-4 for each environment.
void actionsOf(const py::handle& given, std::vector<std::int32_t>& out) {
  integersOf(given, out, kActionCount, "actions", "environments",
             [](std::size_t i) { return "environment " + std::to_string(i); });
}

// The info fields' names, in the order of the pool's info columns.
constexpr std::array<const char*, kInfoFields> kInfoNames{"lives",        "level",    "score",      "countdown",
                                                          "homes_filled", "frog_row", "frog_column"};

py::dict infoDict(const Environment& env) {
  const Info i = env.info();
  // The values are paired with kInfoNames by position alone, so both lists must keep the same
  // order or a number appears under the wrong name.
  const std::array<int, kInfoFields> values{i.lives,       i.level,   i.score,     i.countdown,
                                            i.homesFilled, i.frogRow, i.frogColumn};
  py::dict d;
  for (std::size_t k = 0; k < kInfoFields; ++k) d[kInfoNames[k]] = values[k];
  return d;
}

// Without a base object the constructor copies the data. No strides are passed, so the source must
// be contiguous in row order, as the arrays given to it here are.
py::array copyOf(const py::array& a) { return py::array(a.dtype(), std::vector<py::ssize_t>(a.shape(), a.shape() + a.ndim()), a.data()); }

// The pool and the arrays its calls fill. One call at a time: the flag is set and read with the interpreter's
// lock held, and covers the whole call, the results handed back included, so that a second thread's call is
// refused rather than let write the arrays the first is returning. With `copy` a call hands back arrays of its
// own; without, the pool's, which the next call writes again.
class PyVecEnv {
 public:
  PyVecEnv(int numEnvs, int numThreads, std::vector<std::uint64_t> seeds, EnvOptions options)
      : pool_(std::make_shared<VecEnv>(numEnvs, numThreads, std::move(seeds), options)),
        actions_(static_cast<std::size_t>(numEnvs)),
        obs_(newArray(options.obsType, {numEnvs})),
        rewards_(numEnvs),
        terminated_(py::dtype("bool"), std::vector<py::ssize_t>{numEnvs}),
        truncated_(py::dtype("bool"), std::vector<py::ssize_t>{numEnvs}),
        valid_(py::dtype("bool"), std::vector<py::ssize_t>{numEnvs}),
        infos_(std::vector<py::ssize_t>{numEnvs, static_cast<py::ssize_t>(kInfoFields)}),
        envIds_(numEnvs) {
    // The ids are 0 to numEnvs - 1 and are written only here, since reset and step return a row
    // for every environment in that order.
    for (py::ssize_t i = 0; i < numEnvs; ++i) envIds_.mutable_at(i) = static_cast<std::int32_t>(i);
    for (std::size_t k = 0; k < kInfoFields; ++k) {
      // Indexing with [:, k] gives a view of infos_, so this dict is built once and shows the new
      // numbers after each call. For the same reason infos_ must never be replaced by another
      // array.
      info_[kInfoNames[k]] = infos_[py::make_tuple(py::slice(py::none(), py::none(), py::none()), k)];
      info_[("_" + std::string(kInfoNames[k])).c_str()] = valid_;
    }
    info_["env_id"] = envIds_;
    info_["_env_id"] = valid_;
  }

  // seeds: empty, or one each (None for the environment's next seed); mask: None, or one bool each.
  py::tuple reset(const std::vector<std::optional<std::uint64_t>>& seeds, const py::object& mask, bool copy) {
    // The guard comes before any work, so a closed or busy pool is refused before an array is
    // touched.
    const InCall call(*this);
    std::vector<std::uint8_t> chosen;
    if (!mask.is_none()) {
      // Unlike the actions, the mask may be of any type that casts to bool: [0, 2] counts as
      // False, True.
      const auto m = py::array_t<bool, py::array::c_style | py::array::forcecast>::ensure(mask);
      if (!m || m.ndim() != 1 || m.shape(0) != pool_->size())
        throw py::value_error("reset_mask must be one bool for each environment");
      // The mask is copied into C++ memory, so the pool reads no Python object while the lock is
      // released.
      chosen.assign(m.data(), m.data() + m.shape(0));
    }
    // The spans are taken while the interpreter's lock is held; the member arrays behind them stay
    // in place for the whole call.
    const Batch b = batch();
    {
      // The inner block ends the release before the Python arrays are used again, also when the
      // pool throws. Nothing inside it may touch a Python object.
      py::gil_scoped_release unlocked;
      pool_->reset(b, seeds, chosen);
    }
    auto* valid = static_cast<bool*>(valid_.mutable_data());
    // The mask marks the environments this reset chose: a reset_mask of [1, 0, 1] gives True,
    // False, True, and no mask gives True for all. It is written after the pool returns, so a
    // failed reset leaves it as it was.
    for (std::size_t i = 0; i < static_cast<std::size_t>(pool_->size()); ++i) valid[i] = chosen.empty() || chosen[i] != 0;
    return py::make_tuple(copy ? copyOf(obs_) : obs_, infos(copy));
  }

  py::tuple step(const py::handle& actions, bool copy) {
    const InCall call(*this);
    // All actions are converted and checked before the pool runs, so one bad action means that no
    // environment steps.
    actionsOf(actions, actions_);
    const Batch b = batch();
    {
      py::gil_scoped_release unlocked;
      pool_->step(actions_, b);
    }
    // A masked reset may have left False entries, while a step covers every environment.
    std::fill_n(static_cast<bool*>(valid_.mutable_data()), pool_->size(), true);
    if (!copy) return py::make_tuple(obs_, rewards_, terminated_, truncated_, info_);
    return py::make_tuple(copyOf(obs_), copyOf(rewards_), copyOf(terminated_), copyOf(truncated_), infos(true));
  }

  // The asynchronous mode: the batch size is fixed by the first asynchronous reset.
  void asyncReset(std::size_t batchSize) {
    const InCall call(*this);
    // A batch size of 0 stands for one not fixed yet. Asking again for the same size is accepted.
    if (pool_->batchSize() != 0 && pool_->batchSize() != batchSize)
      throw py::value_error("the batch size is fixed at " + std::to_string(pool_->batchSize()) +
                            " by the pool's first asynchronous reset");
    // Declared after the guard, this is destroyed before it: the interpreter's lock is back before
    // the busy flag is cleared, which the flag needs because it is a plain bool.
    py::gil_scoped_release unlocked;
    pool_->asyncReset(batchSize);
  }

  void send(const py::handle& actions, const py::handle& envIds) {
    const InCall call(*this);
    // The ids decide how many entries are expected. For an array of two dimensions len gives the
    // first one, and integersOf then refuses the shape.
    sendIds_.resize(static_cast<std::size_t>(py::len(envIds)));
    // The ids are read first because the message for a bad action looks up its environment in
    // them: with ids [5, 2] and actions [0, 9] it names environment 2.
    integersOf(envIds, sendIds_, pool_->size(), "env_id", "environments sent",
               [](std::size_t i) { return "entry " + std::to_string(i); });
    sendActions_.resize(sendIds_.size());
    integersOf(actions, sendActions_, kActionCount, "actions", "environments sent",
               [&](std::size_t i) { return "environment " + std::to_string(sendIds_[i]); });
    pool_->send(sendActions_, sendIds_);
  }

  // The next batch: arrays of its own with `copy`, else views of the pool's rows, good until the next send.
  py::tuple recv(bool copy) {
    const InCall call(*this);
    VecEnv::Received got;
    {
      // Other Python threads can run while this waits for a batch, but the busy flag stays set, so
      // a send from one of them is refused until recv returns.
      py::gil_scoped_release unlocked;
      got = pool_->recv();
    }
    const auto rows = static_cast<py::ssize_t>(got.envIds.size());
    // The views keep the pool's rows alive, even past close().
    const py::capsule keep(new std::shared_ptr<VecEnv>(pool_),
                           [](void* p) { delete static_cast<std::shared_ptr<VecEnv>*>(p); });
    // Given a base object, the array constructor wraps the memory instead of copying it, so a copy
    // is made only when asked for.
    const auto view = [&](py::dtype type, std::vector<py::ssize_t> shape, const void* data) {
      py::array a(std::move(type), std::move(shape), data, keep);
      return copy ? copyOf(a) : a;
    };
    const ObsType obsType = pool_->options().obsType;
    std::vector<py::ssize_t> obsShape{rows};
    for (const auto d : shapeOf(obsType)) obsShape.push_back(d);
    // This repeats newArray's choice of element type and must change together with it, or the rows
    // would be read with the wrong width.
    const py::dtype obsDtype = obsType == ObsType::State || obsType == ObsType::Ram ? py::dtype::of<std::int32_t>()
                                                                                     : py::dtype::of<std::uint8_t>();
    const py::array obs = view(obsDtype, obsShape, got.rows.obs.data());
    const py::array rewards = view(py::dtype::of<float>(), {rows}, got.rows.rewards.data());
    const py::array terminated = view(py::dtype("bool"), {rows}, got.rows.terminated.data());
    const py::array truncated = view(py::dtype("bool"), {rows}, got.rows.truncated.data());
    const py::array columns =
        view(py::dtype::of<std::int32_t>(), {rows, static_cast<py::ssize_t>(kInfoFields)}, got.rows.infos.data());
    py::dict d;
    const py::array all(py::dtype("bool"), std::vector<py::ssize_t>{rows});
    // py::array(all) is a second handle to the same array, not a copy, so the fill reaches `all`
    // although it is const.
    std::fill_n(static_cast<bool*>(py::array(all).mutable_data()), rows, true);
    for (std::size_t k = 0; k < kInfoFields; ++k) {
      d[kInfoNames[k]] = columns[py::make_tuple(py::slice(py::none(), py::none(), py::none()), k)];
      // Every row received holds a result, so each mask is all True. Each key gets its own copy,
      // and changing one leaves the others alone.
      d[("_" + std::string(kInfoNames[k])).c_str()] = copyOf(all);
    }
    // Row r of the batch belongs to environment env_id[r]; the position in the batch says nothing
    // about it.
    d["env_id"] = view(py::dtype::of<std::int32_t>(), {rows}, got.envIds.data());
    d["_env_id"] = copyOf(all);
    return py::make_tuple(obs, rewards, terminated, truncated, d);
  }

  // The RGB picture of one environment.
  py::array render(int i) {
    const InCall call(*this);
    // Negative indices are refused, so -1 does not mean the last environment as it would in a
    // Python list.
    if (i < 0 || i >= pool_->size()) throw py::index_error("no environment " + std::to_string(i));
    return observation(pool_->at(i), ObsType::Rgb);
  }

  // Stops the worker threads; every later call is refused. Closing again does nothing.
  void close() {
    // The guard class is not used here because it throws on a closed pool, and a second close has
    // to pass quietly.
    if (inCall_) throw PoolBusy{};
    pool_.reset();
  }
  bool closed() const { return pool_ == nullptr; }

  // Serves the read-only properties. It does not look at the busy flag, so they can be read during
  // another thread's call; on a closed pool they raise RuntimeError.
  VecEnv& pool() {
    if (!pool_) throw std::logic_error("the pool is closed");
    return *pool_;
  }

 private:
  // Marks the pool busy for the lifetime of a call and clears the mark on every way out,
  // exceptions included. It refuses instead of waiting.
  class InCall {
   public:
    explicit InCall(PyVecEnv& v) : v_(v) {
      if (!v_.pool_) throw std::logic_error("the pool is closed");
      // Throwing from the constructor means the destructor never runs, so a refused call cannot
      // clear the flag of the call in progress.
      if (v_.inCall_) throw PoolBusy{};
      v_.inCall_ = true;
    }
    ~InCall() { v_.inCall_ = false; }
    // A copy would clear the flag when it died, opening the pool to a second call too early.
    InCall(const InCall&) = delete;
    InCall& operator=(const InCall&) = delete;

   private:
    PyVecEnv& v_;
  };

  // The info dict: each field's column, its mask of the environments it holds, and the environments' ids.
  py::dict infos(bool copy) {
    // This is the same dict object on each call, so a key the caller changes in it stays changed
    // in later results.
    if (!copy) return info_;
    // The whole table is copied once and the columns are views of that copy, which they keep
    // alive.
    const py::array columns = copyOf(infos_);
    py::dict d;
    for (std::size_t k = 0; k < kInfoFields; ++k) {
      d[kInfoNames[k]] = columns[py::make_tuple(py::slice(py::none(), py::none(), py::none()), k)];
      d[("_" + std::string(kInfoNames[k])).c_str()] = copyOf(valid_);
    }
    d["env_id"] = copyOf(envIds_);
    d["_env_id"] = copyOf(valid_);
    return d;
  }

  Batch batch() {
    // The bool arrays are passed as bytes, one for each environment, so the pool must write only 0
    // or 1 into them.
    return Batch{bytesOf(obs_),
                 {rewards_.mutable_data(), static_cast<std::size_t>(rewards_.size())},
                 {static_cast<std::uint8_t*>(terminated_.mutable_data()), static_cast<std::size_t>(terminated_.size())},
                 {static_cast<std::uint8_t*>(truncated_.mutable_data()), static_cast<std::size_t>(truncated_.size())},
                 {infos_.mutable_data(), static_cast<std::size_t>(infos_.size())}};
  }

  // Shared with the arrays recv hands out without a copy, which view the pool's own rows.
  std::shared_ptr<VecEnv> pool_;
  bool inCall_ = false;
  // These three vectors are kept between calls so that their memory is used again; each call
  // overwrites them in full before the pool reads them.
  std::vector<std::int32_t> sendIds_;
  std::vector<std::int32_t> sendActions_;
  std::vector<std::int32_t> actions_;
  py::array obs_;
  py::array_t<float> rewards_;
  py::array terminated_;
  py::array truncated_;
  py::array valid_;
  py::array_t<std::int32_t> infos_;
  py::array_t<std::int32_t> envIds_;
  py::dict info_;
};

}  // namespace

// The name _core must match the extension module's file name, or Python's import does not find the
// init function.
PYBIND11_MODULE(_core, m) {
  m.doc() = "The exact game as a learning environment: the C++ core.";
  m.attr("ACTION_COUNT") = kActionCount;
  m.attr("GAME_COUNT") = kGames;

  py::class_<Snapshot>(m, "State",
                       "A snapshot of the whole machine and game; restore_state continues from it. It pickles as "
                       "the episode's record, played again when it is loaded.")
      .def("__copy__", [](const Snapshot& s) { return s; })
      .def("__deepcopy__", [](const Snapshot& s, py::dict) { return s; })
      .def("to_bytes", [](const Snapshot& s) {
        const auto b = snapshotBytes(s);
        // py::bytes copies the data, so the local buffer may go when the lambda returns.
        return py::bytes(reinterpret_cast<const char*>(b.data()), b.size());
      })
      .def_static("from_bytes", [](const py::bytes& b) {
        const std::string_view v = b;
        return snapshotFromBytes({reinterpret_cast<const std::uint8_t*>(v.data()), v.size()});
      }, py::arg("data"))
      .def(py::pickle(
          [](const Snapshot& s) {
            const auto b = snapshotBytes(s);
            return py::make_tuple(py::bytes(reinterpret_cast<const char*>(b.data()), b.size()));
          },
          [](const py::tuple& t) {
            if (t.size() != 1) throw std::invalid_argument("the pickled state is not a snapshot");
            // The temporary bytes handle dies at the end of this line, but the tuple still holds
            // the object, so the view stays valid.
            const std::string_view v = t[0].cast<py::bytes>();
            return snapshotFromBytes({reinterpret_cast<const std::uint8_t*>(v.data()), v.size()});
          }));

  py::class_<Environment>(m, "Env")
      .def(py::init([](const std::string& obsType, int skill, int speed, int frameskip, double p,
                       std::optional<std::int64_t> maxSteps) {
             // The options are checked before the environment is constructed; pybind11 takes
             // ownership of the pointer.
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
          [](Environment& e, const py::handle& action) {
            // The action is converted first, so a refused one leaves the environment where it was.
            // The observation and info below are read after the step and show its outcome.
            const StepResult r = e.step(static_cast<Action>(actionOf(action)));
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
      .def_property_readonly("time_of_day", [](const Environment& e) {
        const auto t = leaper::machine::TimeOfDay::afterMidnight(static_cast<long long>(e.timeOfDay()));
        // "23:59:59.99" takes 11 characters and the terminator, so 16 bytes leave room.
        char text[16];
        std::snprintf(text, sizeof text, "%02d:%02d:%02d.%02d", t.hours, t.minutes, t.seconds, t.hundredths);
        return std::string(text);
      })
      .def_property_readonly("clock_ns", [](const Environment& e) { return e.clock().count(); })
      .def_property_readonly("episode_steps", &Environment::episodeSteps)
      .def_property_readonly("obs_shape", [](const Environment& e) { return py::tuple(py::cast(shapeOf(e.options().obsType))); });

  py::class_<PyVecEnv>(m, "VecEnv")
      .def(py::init([](int numEnvs, std::optional<int> numThreads, std::optional<std::vector<std::uint64_t>> seeds,
                       const std::string& obsType, int skill, int speed, int frameskip, double p,
                       std::optional<std::int64_t> maxSteps) {
             // A missing thread count goes to the pool as 0 and missing seeds as an empty list.
             return new PyVecEnv(numEnvs, numThreads.value_or(0), seeds.value_or(std::vector<std::uint64_t>{}),
                                 optionsOf(obsType, skill, speed, frameskip, p, maxSteps));
           }),
           py::arg("num_envs"), py::arg("num_threads") = py::none(), py::arg("seeds") = py::none(),
           py::arg("obs_type") = "screen", py::arg("skill") = 1, py::arg("speed") = 100, py::arg("frameskip") = 1,
           py::arg("repeat_action_probability") = 0.25, py::arg("max_episode_steps") = py::none())
      .def("reset", &PyVecEnv::reset, py::arg("seeds"), py::arg("mask"), py::arg("copy"))
      .def("step", &PyVecEnv::step, py::arg("actions"), py::arg("copy"))
      .def("render", &PyVecEnv::render, py::arg("index"))
      .def("async_reset", &PyVecEnv::asyncReset, py::arg("batch_size"))
      .def("send", &PyVecEnv::send, py::arg("actions"), py::arg("env_id"))
      .def("recv", &PyVecEnv::recv, py::arg("copy"))
      .def("close", &PyVecEnv::close)
      .def_property_readonly("closed", &PyVecEnv::closed)
      .def_property_readonly("num_envs", [](PyVecEnv& v) { return v.pool().size(); })
      .def_property_readonly("num_threads", [](PyVecEnv& v) { return v.pool().threads(); })
      .def_property_readonly("obs_shape", [](PyVecEnv& v) { return py::tuple(py::cast(shapeOf(v.pool().options().obsType))); });
}
