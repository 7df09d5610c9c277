// Runs the game's command line in this process, as `frostpeak ARGS...` would, and hands back
// its exit code and what it printed.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Commands.h"

namespace fp {

struct RunResult {
  int rc;
  std::string out, err;
};

inline RunResult Invoke(std::vector<std::string> args) {
  args.insert(args.begin(), "frostpeak");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  int rc = RunMain(static_cast<int>(argv.size()), argv.data());
  return {rc, testing::internal::GetCapturedStdout(), testing::internal::GetCapturedStderr()};
}

}  // namespace fp
