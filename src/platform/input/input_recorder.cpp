/*
 * Writes a run's inputs to a file line by line, or reads such a file and feeds it back into the
 * engine. When recording, begin_frame() opens a frame, clicks and deliveries gather in it, and
 * Input's sample tap adds axes and keys and writes the line. When replaying, the whole file is
 * parsed first; next_frame() gives the coming frame's length, begin_frame() moves on to it and
 * sample_input() plays it. Either way join() must come first for input to be recorded or played.
 */
#include "platform/input/input_recorder.hpp"

#include <nlohmann/json.hpp>

#include "platform/core/log.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/input/input.hpp"
#include "platform/ui/button.hpp"

namespace gw {
namespace {

constexpr const char* kSource = "replay";
// Lets the static clicked() find the recorder without being handed one; a replaying recorder is
// never put here.
InputRecorder* g_recording = nullptr;  // the recorder that writes, while it lives

bool fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return false;
}

}  // namespace

InputRecorder::InputRecorder(bool replaying) : replaying_(replaying) {}

void InputRecorder::join(Engine& engine) {
  engine_ = &engine;
  engine.add_system(this);
  // Only the recorder that writes taps the input; a replay works through sample_input() alone.
  if (g_recording == this) engine.input().set_sample_tap([this](const Input::Sampled& s) { sampled(s.axes, s.keys); });
}

std::unique_ptr<InputRecorder> InputRecorder::record(const std::string& path, const Start& start, std::string* error) {
  std::unique_ptr<InputRecorder> r(new InputRecorder(false));
  r->out_.open(path, std::ios::out | std::ios::trunc);
  if (!r->out_.is_open()) {
    fail(error, "cannot write the recording " + path);
    return nullptr;
  }
  r->start_ = start;
  nlohmann::json head = {{"recording", 1}, {"title", start.title}, {"scene", start.scene}};
  // A missing level or seed is written as null, which replay() reads back as unset, so it stays
  // distinct from 0.
  head["level"] = start.level ? nlohmann::json(*start.level) : nlohmann::json(nullptr);
  head["seed"] = start.seed ? nlohmann::json(*start.seed) : nlohmann::json(nullptr);
  r->out_ << head.dump() << '\n';
  r->out_.flush();
  g_recording = r.get();  // taps the engine's input once it joins the frame
  return r;
}

std::unique_ptr<InputRecorder> InputRecorder::replay(const std::string& path, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    fail(error, "cannot read the recording " + path);
    return nullptr;
  }
  std::unique_ptr<InputRecorder> r(new InputRecorder(true));
  std::string line;
  int number = 0;
  auto bad = [&](const std::string& why) {
    fail(error, "the recording " + path + " is not one (line " + std::to_string(number) + ": " + why + ")");
    return nullptr;
  };
  // Every field is checked for its type: a damaged file is refused whole, never half played.
  try {
    while (std::getline(in, line)) {
      ++number;
      const nlohmann::json j = nlohmann::json::parse(line);
      if (!j.is_object()) return bad("not an object");
      if (number == 1) {
        if (j.value("recording", 0) != 1) return bad("no recording header");
        r->start_.title = j.at("title").get<std::string>();
        r->start_.scene = j.value("scene", std::string());
        if (j.contains("level") && !j["level"].is_null()) r->start_.level = j["level"].get<int>();
        if (j.contains("seed") && !j["seed"].is_null()) r->start_.seed = j["seed"].get<std::uint64_t>();
        continue;
      }
      // Frames count from 1: with two frames stored, the next line must say 3. A missing or
      // repeated line is therefore refused.
      if (j.at("f").get<std::uint64_t>() != r->frames_.size() + 1) return bad("frames out of order");
      Frame f;
      f.dt = j.at("dt").get<double>();
      if (!(f.dt >= 0 && f.dt <= 1)) return bad("a frame length out of range");
      if (j.contains("axes"))
        for (const auto& [name, v] : j["axes"].items()) f.axes.emplace_back(name, v.get<float>());
      if (j.contains("keys"))
        for (const auto& k : j["keys"]) f.keys.emplace_back(k.at(0).get<int>(), k.at(1).get<bool>());
      if (j.contains("clicks"))
        for (const auto& c : j["clicks"]) f.clicks.push_back(c.get<std::string>());
      // Deliveries go into one plan for the whole run, not into the frame, because the plan is
      // asked for by download number.
      if (j.contains("deliveries"))
        for (const auto& d : j["deliveries"]) r->plan_[d.at(0).get<std::uint64_t>()] = d.at(1).get<std::uint64_t>();
      r->frames_.push_back(std::move(f));
    }
  } catch (const nlohmann::json::exception& e) {
    return bad(e.what());
  }
  if (number == 0) return bad("empty");
  return r;
}

// The tap holds this, so it is removed before the object goes. A replay also clears its source, or
// the last axis values it fed would stay in force in Input.
InputRecorder::~InputRecorder() {
  if (engine_) engine_->remove_system(this);
  if (g_recording == this) {
    g_recording = nullptr;
    if (engine_) engine_->input().set_sample_tap({});
  }
  if (replaying_ && engine_) engine_->input().clear_source(kSource);
}

// frame_ becomes the number of the frame now running, counted from 1. Clicks and deliveries have
// to come after this call and before the sample to be in that frame's line.
void InputRecorder::begin_frame(double real_seconds) {
  ++frame_;
  current_ = Frame{};
  current_.dt = real_seconds;
  deliveries_.clear();
}

std::optional<double> InputRecorder::next_frame() const {
  // frame_ counts the frames begun, so it is also the zero-based index of the next one: after two
  // frames it points at frames_[2], the third.
  if (frame_ >= frames_.size()) return std::nullopt;
  return frames_[static_cast<std::size_t>(frame_)].dt;
}

void InputRecorder::delivered(std::uint64_t download, std::uint64_t frames) {
  if (!replaying_) deliveries_.emplace_back(download, frames);
}

void InputRecorder::clicked(const std::string& button_path) {
  if (g_recording) g_recording->current_.clicks.push_back(button_path);
}

// Keeps only what differs from the last written value. An axis reading -1, -1, 0 on three frames
// is written on the first and third. The first time an axis appears it is written even at 0.
void InputRecorder::sampled(const std::map<std::string, float, std::less<>>& axes,
                            const std::vector<std::pair<int, bool>>& keys) {
  for (const auto& [name, v] : axes) {
    auto it = last_axes_.find(name);
    if (it == last_axes_.end() || it->second != v) current_.axes.emplace_back(name, v);
    last_axes_[name] = v;
  }
  // An axis no source holds any more reads 0.
  for (auto& [name, v] : last_axes_)
    if (v != 0.0f && !axes.count(name)) {
      // Without this explicit 0 a replay would hold the axis at its last value after its source
      // was cleared. Setting v to 0 as well keeps it from being written again on the next frame.
      current_.axes.emplace_back(name, 0.0f);
      v = 0.0f;
    }
  current_.keys = keys;
  write_frame();
}

void InputRecorder::write_frame() {
  nlohmann::json j = {{"f", frame_}, {"dt", current_.dt}};
  if (!current_.axes.empty()) {
    nlohmann::json a = nlohmann::json::object();
    for (const auto& [name, v] : current_.axes) a[name] = v;
    j["axes"] = std::move(a);
  }
  if (!current_.keys.empty()) j["keys"] = current_.keys;
  if (!current_.clicks.empty()) j["clicks"] = current_.clicks;
  if (!deliveries_.empty()) j["deliveries"] = deliveries_;
  // One compact object per line, which replay() relies on since it parses the file line by line.
  out_ << j.dump() << '\n';
  out_.flush();  // a run that dies still leaves every frame it played
  current_.clicks.clear();
  deliveries_.clear();
}

void InputRecorder::sample_input() {
  // Frame 0 means that begin_frame() has not run yet; past the last recorded frame nothing more is
  // fed.
  if (!replaying_ || !engine_ || frame_ == 0 || frame_ > frames_.size()) return;
  const Frame& f = frames_[static_cast<std::size_t>(frame_ - 1)];
  for (const std::string& path : f.clicks) {
    SceneObject* o = engine_->find_path(path);
    Button* b = o ? o->get_component<Button>() : nullptr;
    // A button that is missing or refuses the click is only logged, and the rest of the frame
    // still plays.
    if (!b || !b->click())
      log::write("replay: frame " + std::to_string(frame_) + " pressed " + path + ", which cannot be pressed now");
  }
  for (const auto& [code, down] : f.keys) engine_->input().key_event(code, down);
  // The file holds only changes, so last_axes_ rebuilds the full state: a value from frame 1 stays
  // until a later frame replaces it.
  for (const auto& [name, v] : f.axes) last_axes_[name] = v;
  // All of them, every frame: a source the game cleared meanwhile is fed again.
  for (const auto& [name, v] : last_axes_) engine_->input().set_axis(kSource, name, v);
}

}  // namespace gw
