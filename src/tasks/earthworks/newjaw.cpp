/*
 * Runs one grab-and-lay-down loop for five levels: level_data() turns the current level into a row
 * of pointers to NEWJAW fields, and on_trigger_enter() and objective() reach the level's place,
 * counter and trees through that row. The flag count decides whether a touch can be a grab or a
 * drop, so the two alternate. Each drop within range moves the level's counter on by one; the
 * counter picks the prepared tree to show and decides when Tolvar() starts.
 */
#include "tasks/earthworks/newjaw.hpp"

#include <array>
#include <string>

#include "game_flow/preferences.hpp"
#include "platform/core/engine.hpp"
#include "tasks/earthworks/dig_effects.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene_check.hpp"
#include "platform/core/type_info.hpp"
#include "platform/physics/collider.hpp"
#include "tasks/task_names.hpp"

namespace {
// Sizes the tree array, bounds the counter and gives the objective its total, so a change here
// needs every row of the level table changed too.
constexpr int kDrops = 4;  // prepared trees per level
using Obj = gw::Ref<gw::SceneObject> NEWJAW::*;
}  // namespace

// One level's settings. The entries point to members of the class, not to objects, so a single
// static table serves every instance and this->*d->place finds the field of the instance at hand.
struct NEWJAW::LevelData {
  std::size_t held_child;
  Obj place;
  int NEWJAW::*counter;
  // In drop order: the counter's value before a drop is the index of the tree that drop shows.
  std::array<Obj, kDrops> trees;
};

const NEWJAW::LevelData* NEWJAW::level_data(int level) {
  static const std::array<LevelData, 5> levels = {{
      {0,
       &NEWJAW::treePlace,
       &NEWJAW::DigCount,
       {&NEWJAW::treeone, &NEWJAW::treetwo, &NEWJAW::treethree, &NEWJAW::treefour}},
      {0,
       &NEWJAW::treePlace7,
       &NEWJAW::DigCountseven,
       {&NEWJAW::treeone7, &NEWJAW::treetwo7, &NEWJAW::treethree7, &NEWJAW::treefour7}},
      {1,
       &NEWJAW::treePlace8,
       &NEWJAW::DigCounteight,
       {&NEWJAW::treeone8, &NEWJAW::treetwo8, &NEWJAW::treethree8, &NEWJAW::treefour8}},
      {1,
       &NEWJAW::treePlace9,
       &NEWJAW::DigCountnine,
       {&NEWJAW::treeone9, &NEWJAW::treetwo9, &NEWJAW::treethree9, &NEWJAW::treefour9}},
      {2,
       &NEWJAW::treePlace10,
       &NEWJAW::DigCountten,
       {&NEWJAW::treeone10, &NEWJAW::treetwo10, &NEWJAW::treethree10, &NEWJAW::treefour10}},
  }};
  // Rows stand in level order from 6, so level 8 reads index 2, the treePlace8 row. Other levels
  // get null, which both callers take as nothing to do.
  if (level < 6 || level > 10) return nullptr;
  return &levels[static_cast<std::size_t>(level - 6)];
}

void NEWJAW::on_trigger_enter(gw::Collider& other) {
  const int level = Preferences::Instance().Level();
  const LevelData* d = level_data(level);
  if (!d) return;
  const std::string number = std::to_string(level);
  gw::log::write(number);
  gw::SceneObject& touched = other.object();
  // A tree touched while another is held stays standing, because count blocks a second grab.
  if (touched.compare_tag(tags::kTree) && !count) {
    gw::log::write(number);
    if (gw::SceneObject* held = object().child(d->held_child)) held->set_active(true);
    count = true;
    engine().destroy(touched);
    gw::set_active(this->*d->place, true);
  }
  if (touched.compare_tag(tags::kGravelPlace) && count) {
    if (gw::SceneObject* held = object().child(d->held_child)) held->set_active(false);
    // Cleared before the range test, so the jaw can grab again even after the last stage.
    count = false;
    // A reference, so the increment below lands in the level's own field.
    int& n = this->*d->counter;
    if (n < 0 || n >= kDrops) return;  // a fifth tree is laid down but shows nothing more
    // Uses n before the increment: the first drop has n 0 and shows trees[0], the fourth has n 3
    // and shows trees[3].
    gw::set_active(this->*d->trees[static_cast<std::size_t>(n)], true);
    n += 1;
    gw::log::write("dig" + std::to_string(n) + std::to_string(n));  // dig11 ... dig44
    // The fourth drop makes n 4 and starts the ending; a later one returns at the range test, so
    // it does not start a second sequence.
    if (n == kDrops) start_sequence(Tolvar());
  }
}

// Reads the same flag and counter that on_trigger_enter() changes, so the target switches with
// each grab and drop. Outside levels 6 to 10 it returns false and leaves out untouched.
bool NEWJAW::objective(Objective& out) const {
  const LevelData* d = level_data(Preferences::Instance().Level());
  if (!d) return false;
  gw::SceneObject* target = count ? (this->*d->place).get() : ObjectiveLine::nearest_with_tag(tags::kTree, object());
  out = Objective::counted("Trees carried", this->*d->counter, kDrops, target);
  return true;
}

gw::Sequence NEWJAW::Tolvar() { return dig::finish_level(engine()); }

void NEWJAW::check(gw::SceneCheck& out) const {
  // These indices mirror held_child in the level table; change both together.
  out.need_child(*this, &object(), 0, "the held tree of levels 6 and 7");
  out.need_child(*this, &object(), 1, "the held tree of levels 8 and 9");
  out.need_child(*this, &object(), 2, "the held tree of level 10");
}

GW_COMPONENT(NEWJAW, [](gw::TypeBuilder<NEWJAW>& t) {
  t.field("treePlace", &NEWJAW::treePlace);
  t.field("treePlace7", &NEWJAW::treePlace7);
  t.field("treePlace8", &NEWJAW::treePlace8);
  t.field("treePlace9", &NEWJAW::treePlace9);
  t.field("treePlace10", &NEWJAW::treePlace10);
  t.field("treeone", &NEWJAW::treeone);
  t.field("treetwo", &NEWJAW::treetwo);
  t.field("treethree", &NEWJAW::treethree);
  t.field("treefour", &NEWJAW::treefour);
  t.field("treeone7", &NEWJAW::treeone7);
  t.field("treetwo7", &NEWJAW::treetwo7);
  t.field("treethree7", &NEWJAW::treethree7);
  t.field("treefour7", &NEWJAW::treefour7);
  t.field("treeone8", &NEWJAW::treeone8);
  t.field("treetwo8", &NEWJAW::treetwo8);
  t.field("treethree8", &NEWJAW::treethree8);
  t.field("treefour8", &NEWJAW::treefour8);
  t.field("treeone9", &NEWJAW::treeone9);
  t.field("treetwo9", &NEWJAW::treetwo9);
  t.field("treethree9", &NEWJAW::treethree9);
  t.field("treefour9", &NEWJAW::treefour9);
  t.field("treeone10", &NEWJAW::treeone10);
  t.field("treetwo10", &NEWJAW::treetwo10);
  t.field("treethree10", &NEWJAW::treethree10);
  t.field("treefour10", &NEWJAW::treefour10);
  t.field("count", &NEWJAW::count).runtime();
  t.field("isPicked", &NEWJAW::isPicked).runtime();
  t.field("gravel", &NEWJAW::gravel).optional();
  t.field("DigCount", &NEWJAW::DigCount).runtime();
  t.field("DigCountseven", &NEWJAW::DigCountseven).runtime();
  t.field("DigCounteight", &NEWJAW::DigCounteight).runtime();
  t.field("DigCountnine", &NEWJAW::DigCountnine).runtime();
  t.field("DigCountten", &NEWJAW::DigCountten).runtime();
});
