#pragma once
// The game program run from a test: its own process, its output to a file.

#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.hpp"

namespace gw::test {

// Runs the game with these arguments, what it prints going to `out`, with GLIBC_TUNABLES set to
// `tunables` and the environment's other `env` settings ("NAME=value") when given; returns the
// exit code.
inline int run_program(std::vector<std::string> args, const std::string& out, const std::string& tunables = "",
                       const std::vector<std::string>& env = {}) {
  args.insert(args.begin(), GW_GAME_EXE);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int file = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(file, 1);
    dup2(file, 2);
    if (!tunables.empty()) setenv("GLIBC_TUNABLES", tunables.c_str(), 1);
    for (const std::string& e : env)
      if (const auto eq = e.find('='); eq != std::string::npos) setenv(e.substr(0, eq).c_str(), e.c_str() + eq + 1, 1);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace gw::test
