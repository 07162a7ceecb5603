// Expecting a service call to fail with a given run error.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "machine/files/run_error.hpp"

namespace leaper::testing {

inline void expectRunError(files::ErrorCode code, const std::function<void()>& call) {
  try {
    call();
    ADD_FAILURE() << "no run error";
  } catch (const files::RunError& e) {
    EXPECT_EQ(e.code(), code) << e.message();
  }
}

inline void expectIllegal(const std::function<void()>& call) {
  expectRunError(files::ErrorCode::IllegalFunctionCall, call);
}

}  // namespace leaper::testing
