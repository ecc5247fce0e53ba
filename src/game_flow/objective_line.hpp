#pragma once
// The objective line: one short line on the game screen that says what the level asks for now
// and how far the player has got ("Loads dumped 2/5", "Trees carried 1/4", "Pieces to break 9"),
// with an arrow and the distance toward the current target beside it. It is extra to the
// instruction pop-up and sits clear of it.
//
// Every frame the line asks the live tasks (components that are also an ObjectiveSource) what
// they ask of the player. The first that has a text gives the line and its count; the nearest
// target any of them names gets the arrow. A task that names only a target leaves the text to
// the last instruction the pop-up showed, which stays on the line after the pop-up has closed,
// and before any instruction, to the level's entry in `goals`. Whenever the text or the count
// changes the trace gets {"event":"objective","text":...,"done":K,"of":N} ("of" left out where no
// count fits). The game manager asks for a last refresh as the level completes, so the trace's
// final objective is the finished count.
//
// The arrow is drawn from the active camera's view: up is straight ahead on screen. It needs the
// glyphs of the UI font (the eight arrows).

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/ref.hpp"

namespace gw {
class Engine;
class SceneObject;
class Text;
}  // namespace gw

// What a task asks of the player now.
struct Objective {
  std::string text;  // empty: the task names only a target
  int done = 0;
  int of = -1;                              // below 0: no count fits
  const gw::SceneObject* target = nullptr;  // where the player goes next; null: no arrow

  // "Loads dumped 2/5": `what` and the count, done held within 0..of.
  static Objective counted(std::string_view what, int done, int of, const gw::SceneObject* target);
};

// A task that can say what it asks of the player. Asked once a frame while its component is live.
class ObjectiveSource {
public:
  virtual bool objective(Objective& out) const = 0;  // false: nothing to say now

protected:
  ObjectiveSource() = default;
  ObjectiveSource(const ObjectiveSource&) = default;
  ObjectiveSource& operator=(const ObjectiveSource&) = default;
  virtual ~ObjectiveSource() = default;
};

class ObjectiveLine : public gw::Component {
public:
  gw::Ref<gw::Text> line;          // the objective's text
  gw::Ref<gw::Text> arrow;         // the arrow and distance toward the target; optional
  gw::Ref<gw::SceneObject> popup;  // the instruction pop-up whose last text the line carries
  std::vector<std::string> goals;  // level N's line at index N-1 until an instruction comes

  void on_start() override;
  void on_after_frame() override;
  void check(gw::SceneCheck& out) const override;

  // Brings the line of the live scene up to date now (the game manager, as the level ends).
  static void refresh_live(const gw::Engine& engine);
  void refresh();

  const Objective& current() const { return current_; }

  // The nearest live object carrying `tag` to `from`, or null.
  static gw::SceneObject* nearest_with_tag(std::string_view tag, const gw::SceneObject& from);

private:
  Objective gather() const;
  void point_arrow();

  Objective current_;
  bool traced_ = false;
};
