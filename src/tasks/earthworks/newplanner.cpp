/*
 * Handles touches in two ways: on_trigger_enter() sends level 14 to clear_trees(), which destroys
 * and counts, and the other levels to carry(), where the flag count makes pick-up and drop
 * alternate. carry() and objective() take their per-level settings from level_data(), whose rows
 * point to the component's own fields. Both ways raise a counter and start Tolvar() when it
 * reaches the level's total. A pick-up and a cleared tree also schedule PlayDust() under the name
 * registered at the end.
 */
#include "tasks/earthworks/newplanner.hpp"
#include "tasks/task_names.hpp"

#include <array>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "game_flow/preferences.hpp"
#include "platform/core/engine.hpp"
#include "tasks/earthworks/dig_effects.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene_check.hpp"
#include "platform/core/type_info.hpp"
#include "platform/physics/collider.hpp"

namespace {
// Target angle about X after a pick-up; a counted drop turns the head back to zero.
constexpr float kLoadedDegrees = -90.0f;  // head turned up under its load
constexpr float kHeadSeconds = 1.0f;
// Serves as both the finishing test and the objective's total, which keeps the two in step.
constexpr int kLevel14Trees = 5;
using Obj = gw::Ref<gw::SceneObject> newplanner::*;
}  // namespace

// A carrying level. Levels of four stages leave the fifth object empty.
struct newplanner::LevelData {
  // What the head picks up in this level. objective() also searches by this tag and chooses its
  // wording from it.
  std::string_view pick_tag;
  std::size_t load_child;
  Obj place;
  int newplanner::*counter;
  // Drops that finish the level. It must not exceed the filled entries of objects, since carry()
  // reads entries 0 to stages - 1 without testing them for null.
  int stages;
  std::array<Obj, 5> objects;
};

// Level 14 has no row and gives null, like any level outside 11 to 15, so a caller has to deal
// with 14 before using the result.
const newplanner::LevelData* newplanner::level_data(int level) {
  static const LevelData l11 = {
      tags::kDigArea,
      0,
      &newplanner::GravelPlace,
      &newplanner::DigCount,
      4,
      {&newplanner::treeone, &newplanner::treetwo, &newplanner::treethree, &newplanner::treefour, nullptr}};
  static const LevelData l12 = {
      tags::kTree,
      2,
      &newplanner::GravelPlace2,
      &newplanner::DigCount12,
      4,
      {&newplanner::treeone12, &newplanner::treetwo12, &newplanner::treethree12, &newplanner::treefour12, nullptr}};
  static const LevelData l13 = {
      tags::kTree,
      2,
      &newplanner::GravelPlace3,
      &newplanner::DigCount13,
      4,
      {&newplanner::treeone13, &newplanner::treetwo13, &newplanner::treethree13, &newplanner::treefour13, nullptr}};
  // The one row with five stages, so its last object entry is filled as well.
  static const LevelData l15 = {tags::kTree,
                                2,
                                &newplanner::GravelPlace5,
                                &newplanner::DigCount15,
                                5,
                                {&newplanner::treeone15, &newplanner::treetwo15, &newplanner::treethree15,
                                 &newplanner::treefour15, &newplanner::treefive15}};
  switch (level) {
    case 11: return &l11;
    case 12: return &l12;
    case 13: return &l13;
    case 15: return &l15;
    default: return nullptr;
  }
}

void newplanner::on_trigger_enter(gw::Collider& other) {
  const int level = Preferences::Instance().Level();
  if (level < 11 || level > 15) return;
  gw::log::write(std::to_string(level));
  // Level 14 has to branch off here, because the other call dereferences the row without a test.
  // The range check above leaves it just 11, 12, 13 and 15, which all have one.
  if (level == 14) clear_trees(other.object());
  else carry(*level_data(level), other.object());
}

// Takes one touch as a pick-up when empty or a drop when loaded; a touch that fits neither changes
// nothing.
void newplanner::carry(const LevelData& d, gw::SceneObject& touched) {
  if (touched.compare_tag(d.pick_tag) && !count) {
    if (gw::SceneObject* load = object().child(d.load_child)) load->set_active(true);
    // Delayed, so the dust follows the pick-up instead of starting with it.
    invoke(ops::kPlayDust, dig::kDustDelay);
    tween_local_euler(object(), glm::vec3(kLoadedDegrees, 0.0f, 0.0f), kHeadSeconds);
    // Blocks further pick-ups until a drop clears it, so a second load touched on the way stays
    // where it is.
    count = true;
    engine().destroy(touched);
    gw::set_active(this->*d.place, true);
  }
  if (touched.compare_tag(tags::kGravelPlace) && count) {
    if (gw::SceneObject* load = object().child(d.load_child)) load->set_active(false);
    // Cleared before the stage test, so the head can load again even when all stages are done.
    count = false;
    int& n = this->*d.counter;
    if (n < 0 || n >= d.stages) return;  // laid down; the head stays turned up
    tween_local_euler(object(), glm::vec3(0.0f), kHeadSeconds);
    n += 1;
    // n already counts this drop, so the index is one lower: the second drop has n 2 and switches
    // on objects[1].
    gw::set_active(this->*d.objects[static_cast<std::size_t>(n - 1)], true);
    // The fifth drop of level 15 reads "dig45": the word stops at dig4.
    gw::log::write("dig" + std::to_string(n < 4 ? n : 4) + std::to_string(n));
    // One drop alone meets this: in level 15 the fifth makes n 5, and a sixth returns at the range
    // test above.
    if (n == d.stages) start_sequence(Tolvar());
  }
}

// Level 14: every tree touched goes, loaded or not; only the fifth finishes the level.
void newplanner::clear_trees(gw::SceneObject& touched) {
  if (!touched.compare_tag(tags::kTree)) return;
  invoke(ops::kPlayDust, dig::kDustDelay);
  DigCount14 += 1;
  engine().destroy(touched);
  // Equality, not "at least": the counter goes on rising with a sixth tree, and that must not
  // start Tolvar() again.
  if (DigCount14 == kLevel14Trees) start_sequence(Tolvar());
}

void newplanner::PlayDust() { dig::play_dust(*this); }

void newplanner::StopDust() { dig::stop_dust(*this); }

bool newplanner::objective(Objective& out) const {
  const int level = Preferences::Instance().Level();
  // Comes before the table lookup, which has no row for this level and would make the method
  // return false.
  if (level == 14) {
    out = Objective::counted("Trees cleared", DigCount14, kLevel14Trees,
                             ObjectiveLine::nearest_with_tag(tags::kTree, object()));
    return true;
  }
  const LevelData* d = level_data(level);
  if (!d) return false;
  gw::SceneObject* target = count ? (this->*d->place).get() : ObjectiveLine::nearest_with_tag(d->pick_tag, object());
  // Level 11 is the one row with a pick tag other than the tree's, so the tag is enough to choose
  // the wording.
  out = Objective::counted(d->pick_tag == tags::kTree ? "Trees carried" : "Loads carried", this->*d->counter, d->stages,
                           target);
  return true;
}

gw::Sequence newplanner::Tolvar() { return dig::finish_level(engine()); }

// Indices 0 and 2 are the load_child values of the level rows; reordering the head's children
// means changing both places.
void newplanner::check(gw::SceneCheck& out) const {
  out.need_child(*this, &object(), 0, "the load of level 11");
  out.need_child(*this, &object(), 1, "the dust");
  out.need_child(*this, &object(), 2, "the tree carried in levels 12, 13 and 15");
}

GW_COMPONENT(newplanner, [](gw::TypeBuilder<newplanner>& t) {
  t.field("GravelPlace", &newplanner::GravelPlace);
  t.field("GravelPlace2", &newplanner::GravelPlace2);
  t.field("GravelPlace3", &newplanner::GravelPlace3);
  t.field("GravelPlace5", &newplanner::GravelPlace5);
  t.field("count", &newplanner::count).runtime();
  t.field("isPicked", &newplanner::isPicked).runtime();
  t.field("treeone", &newplanner::treeone);
  t.field("treetwo", &newplanner::treetwo);
  t.field("treethree", &newplanner::treethree);
  t.field("treefour", &newplanner::treefour);
  t.field("treeone12", &newplanner::treeone12);
  t.field("treetwo12", &newplanner::treetwo12);
  t.field("treethree12", &newplanner::treethree12);
  t.field("treefour12", &newplanner::treefour12);
  t.field("treeone15", &newplanner::treeone15);
  t.field("treetwo15", &newplanner::treetwo15);
  t.field("treethree15", &newplanner::treethree15);
  t.field("treefour15", &newplanner::treefour15);
  t.field("treefive15", &newplanner::treefive15);
  t.field("treeone13", &newplanner::treeone13);
  t.field("treetwo13", &newplanner::treetwo13);
  t.field("treethree13", &newplanner::treethree13);
  t.field("treefour13", &newplanner::treefour13);
  t.field("gravel", &newplanner::gravel).optional();
  t.field("DigCount", &newplanner::DigCount).runtime();
  t.field("DigCount12", &newplanner::DigCount12).runtime();
  t.field("DigCount13", &newplanner::DigCount13).runtime();
  t.field("DigCount14", &newplanner::DigCount14).runtime();
  t.field("DigCount15", &newplanner::DigCount15).runtime();
  t.field("levltwocount", &newplanner::levltwocount).runtime();
  t.field("levlthreecount", &newplanner::levlthreecount).runtime();
  // invoke() is given this same constant, so the registered name and the scheduled one have to
  // stay equal.
  t.method(ops::kPlayDust, &newplanner::PlayDust);
  t.method(ops::kStopDust, &newplanner::StopDust);
});
