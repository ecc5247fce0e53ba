#pragma once
// --record and --replay: every input the game took, frame by frame, written to a file and
// played back from it, so that a run can be had again exactly (what a bug report carries).
//
// What is written is what the game saw, taken where every source meets (Input's sample, once a
// frame): the folded axes, the key events, and the buttons pressed (by the UI's pointers and
// touches, by a hotkey, by the autopilot), each with its frame; besides, every frame's length
// on the clock and the frame on which each download was handed to the game. A replay runs the
// same frames, feeds the same axes and keys as one source of its own, presses the same buttons
// by their paths and hands the downloads over on the same frames, so a recording made in a
// window on the real clock replays headless, trace for trace.
//
// The file: JSON lines. The first holds what the run started from:
//   {"recording": 1, "title": "career", "level": 3, "scene": "", "seed": 10}
// then one line per frame (fields left out when empty):
//   {"f": 1, "dt": 0.016666666666666666, "axes": {"Wheel": -1.0}, "keys": [[55, true]],
//    "clicks": ["/Canvas/Pause"], "deliveries": [[0, 6]]}
// "axes" holds the axes that changed on that frame; "deliveries" pairs a download (counted
// from 0 in the order they started) with the frames it took.

#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/engine.hpp"

namespace gw {

class InputRecorder : public EngineSystem {
public:
  // What a run started from.
  struct Start {
    std::string title;
    std::optional<int> level;
    std::string scene;
    std::optional<std::uint64_t> seed;  // the random player's
  };

  // Starts writing a recording; null, with the reason in `error`, when the file cannot be written.
  static std::unique_ptr<InputRecorder> record(const std::string& path, const Start& start, std::string* error);
  // Reads a recording to play back; null, with the reason in `error`, when it is not one. It
  // plays once it has joined the engine's frame (after the systems whose inputs it replaces); a recording
  // taps the input of the engine it joins.
  static std::unique_ptr<InputRecorder> replay(const std::string& path, std::string* error);
  void join(Engine& engine);
  ~InputRecorder() override;
  InputRecorder(const InputRecorder&) = delete;
  InputRecorder& operator=(const InputRecorder&) = delete;

  const Start& start() const { return start_; }
  bool replaying() const { return replaying_; }

  // ---- The frame loop ----
  // Recording: the length of the frame about to run. Replaying: the recorded length of the next
  // frame, none once the recording is over.
  void begin_frame(double real_seconds);
  std::optional<double> next_frame() const;
  // Downloads: how many frames the n-th took to reach the game (recording), and the plan of a
  // replay (download -> frames).
  void delivered(std::uint64_t download, std::uint64_t frames);
  std::map<std::uint64_t, std::uint64_t> delivery_plan() const { return plan_; }

  // ---- What the game took in (called where it happens) ----
  static void clicked(const std::string& button_path);  // a Button's handler runs

  void sample_input() override;  // replaying: this frame's buttons, keys and axes

private:
  struct Frame {
    double dt = 0;
    std::vector<std::pair<std::string, float>> axes;  // changed on this frame
    std::vector<std::pair<int, bool>> keys;
    std::vector<std::string> clicks;
  };
  explicit InputRecorder(bool replaying);
  void sampled(const std::map<std::string, float, std::less<>>& axes, const std::vector<std::pair<int, bool>>& keys);
  void write_frame();

  Engine* engine_ = nullptr;  // joined
  bool replaying_;
  Start start_;
  std::ofstream out_;
  std::uint64_t frame_ = 0;  // frames begun
  Frame current_;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> deliveries_;  // this frame's
  std::map<std::string, float, std::less<>> last_axes_;              // as last written or fed
  std::vector<Frame> frames_;                                        // replaying
  std::map<std::uint64_t, std::uint64_t> plan_;                      // replaying
};

}  // namespace gw
