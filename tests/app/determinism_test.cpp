// A headless run is a function of its inputs alone: the real program plays a level with the
// autopilot several times, once as it is, once with the log written as well, once without a
// trace, once with the heap laid out differently (glibc's allocator set up otherwise, so every
// address and the order of addresses changes) and once while busy threads load every core of
// the machine, and the traces come out byte for byte the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "app/program_support.hpp"
#include "test_support.hpp"

namespace {

// As many spinning threads as the machine has cores, while it lives.
class BusyLoops {
public:
  BusyLoops() {
    const unsigned n = std::max(2u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < n; ++i)
      threads_.emplace_back([this] {
        volatile unsigned long spin = 0;
        while (!stop_.load(std::memory_order_relaxed)) spin = spin + 1;
      });
  }
  ~BusyLoops() {
    stop_ = true;
    for (auto& t : threads_) t.join();
  }
  BusyLoops(const BusyLoops&) = delete;
  BusyLoops& operator=(const BusyLoops&) = delete;

private:
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

struct LevelCase {
  const char* title;
  int level;
};

void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.title << " level " << c.level; }

class SameRun : public ::testing::TestWithParam<LevelCase> {};

TEST_P(SameRun, TheTraceIsTheSameLoggedOrNotAndUnderLoad) {
  const LevelCase& c = GetParam();
  const gw::test::TempDir dir("gw-determinism");
  // Each run on a store of its own, the same at the start: none. Returns the trace, or what the
  // program printed when it wrote none.
  auto play = [&](const std::string& name, bool with_trace, bool with_log, const std::string& tunables = "") {
    std::vector<std::string> args = {"--headless", "--title",   c.title, "--level", std::to_string(c.level),
                                     "--autoplay", "--seconds", "600",   "--store", dir / (name + ".sqlite3")};
    if (with_trace) {
      args.push_back("--trace");
      args.push_back(dir / (name + ".jsonl"));
    }
    if (with_log) {
      args.push_back("--log");
      args.push_back(dir / (name + ".log"));
    }
    EXPECT_EQ(gw::test::run_program(args, dir / (name + ".out"), tunables), 0) << name << ": the autopilot wins the level";
    return gw::test::read_text(dir / (name + (with_trace ? ".jsonl" : ".out")));
  };
  // The game time the autopilot took, from the line it prints at the end.
  auto game_time = [](const std::string& printed) {
    const std::size_t at = printed.find(": complete, game time ");
    return at == std::string::npos ? std::string("(not complete)") : printed.substr(at, printed.find(" s,", at) - at);
  };
  const std::string plain = play("plain", true, false);
  ASSERT_NE(plain.find("\"event\":\"level_complete\""), std::string::npos) << plain;
  EXPECT_EQ(play("logged", true, true), plain) << "writing the log changes nothing";
  EXPECT_EQ(game_time(play("unobserved", false, false)), game_time(gw::test::read_text(dir / "plain.out")))
      << "writing the trace changes nothing";
  // Without the per-thread cache, freed blocks are reused in another order: whatever depended on
  // addresses comes out differently.
  EXPECT_EQ(play("other-heap", true, false, "glibc.malloc.tcache_count=0"), plain) << "addresses change nothing";
  std::string loaded;
  {
    const BusyLoops busy;
    loaded = play("loaded", true, true);
  }
  EXPECT_EQ(loaded, plain) << "a busy machine changes nothing";
}

const LevelCase kLevels[] = {{"career", 1}, {"pipeline", 4}};

INSTANTIATE_TEST_SUITE_P(Autoplay, SameRun, ::testing::ValuesIn(kLevels),
                         [](const ::testing::TestParamInfo<LevelCase>& i) {
                           return std::string(i.param.title) + std::to_string(i.param.level);
                         });

}  // namespace
