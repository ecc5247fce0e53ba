/*
 * Runs the dig-and-dump cycle from trigger contacts. Each contact fetches the stored level's row
 * from a table, which names the dump place, load, counter and heap scales, so the same code serves
 * five levels. The flag `count` alternates the two halves: dig sets it and dump clears it. dump
 * then passes the heap to one of two stage methods, which raise the level's counter and start
 * Tolvar after the last stage. objective reads the same row and counter for its display.
 */
#include "tasks/earthworks/newdiging.hpp"
#include "tasks/task_names.hpp"

#include <array>
#include <string>

#include <glm/glm.hpp>

#include "game_flow/preferences.hpp"
#include "platform/core/engine.hpp"
#include "tasks/earthworks/dig_effects.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene_check.hpp"
#include "platform/core/type_info.hpp"
#include "platform/physics/collider.hpp"
#include "platform/render/mesh_renderer.hpp"

namespace {
constexpr float kScoopDegrees = 61.0f;  // bucket curled up around the load
constexpr float kTipDegrees = -70.0f;   // bucket opened over the dump place
constexpr float kBucketSeconds = 1.0f;
constexpr float kHeapSeconds = 2.0f;
}  // namespace

// How one level plays. The heap table holds each stage's scale; levels 2 and 3 use three.
struct NEWDIGING::LevelData {
  int level;
  gw::Ref<gw::SceneObject> NEWDIGING::*place;
  std::size_t load_child;
  bool dust;
  bool hide_marker;  // the dump place's marker is no longer drawn once a load is tipped on it
  // A member pointer, so each level counts in its own field while the stage methods stay the same
  // for all.
  int NEWDIGING::*counter;
  int stages;
  bool counts_when_grown;  // levels 4 and 5 count a stage once its heap has finished growing
  // Entries a row leaves out are zero scales. `stages` keeps them from being used, so it must not
  // exceed the number of scales filled in, nor the array's five.
  std::array<glm::vec3, 5> heap;
};

const NEWDIGING::LevelData* NEWDIGING::level_data(int level) {
  static const std::array<LevelData, 5> levels = {{
      {1,
       &NEWDIGING::GravelPlace,
       0,
       true,
       true,
       &NEWDIGING::DigCount,
       5,
       false,
       {{{0.3145193f, 0.2645319f, 0.1768267f},
         {0.3502901f, 0.3738575f, 0.259849f},
         {0.4161347f, 0.4166668f, 0.3682989f},
         {0.5265212f, 0.5117211f, 0.4404834f},
         {0.748591f, 0.602946f, 0.5857002f}}}},
      {2,
       &NEWDIGING::GravelPlace2,
       0,
       true,
       false,
       &NEWDIGING::levltwocount,
       3,
       false,
       {{{0.3145193f, 0.2645319f, 0.1768267f},
         {0.4502901f, 0.3738575f, 0.259849f},
         {0.5145193f, 0.3645319f, 0.2768267f}}}},
      {3,
       &NEWDIGING::GravelPlace3,
       2,
       false,
       false,
       &NEWDIGING::levlthreecount,
       3,
       false,
       {{{0.3145193f, 0.2645319f, 0.1768267f},
         {0.4145193f, 0.3645319f, 0.2768267f},
         {0.4145193f, 0.4645319f, 0.3768267f}}}},
      {4,
       &NEWDIGING::GravelPlace4,
       0,
       true,
       true,
       &NEWDIGING::DigCountfour,
       5,
       true,
       {{{0.3145193f, 0.2645319f, 0.1768267f},
         {0.4145193f, 0.3645319f, 0.2768267f},
         {0.5145193f, 0.4645319f, 0.3768267f},
         {0.6145193f, 0.5645319f, 0.4768267f},
         {0.7145193f, 0.6645319f, 0.4768267f}}}},
      {5,
       &NEWDIGING::GravelPlace5,
       0,
       true,
       true,
       &NEWDIGING::DigCountfive,
       5,
       true,
       {{{0.5145193f, 0.3645319f, 0.2768267f},
         {0.5502901f, 0.4738575f, 0.359849f},
         {0.7161347f, 0.6166668f, 0.4682989f},
         {0.8265212f, 0.7117211f, 0.5404834f},
         {1.048591f, 0.902946f, 0.6857002f}}}},
  }};
  // Rows are stored in level order: level 5 reads index 4. Null tells the callers that this task
  // has no part in the level.
  if (level < 1 || level > 5) return nullptr;
  return &levels[static_cast<std::size_t>(level - 1)];
}

void NEWDIGING::on_trigger_enter(gw::Collider& other) {
  const int level = Preferences::Instance().Level();  // read afresh: the scene may switch levels
  const LevelData* d = level_data(level);
  if (!d) return;
  const std::string number = std::to_string(level);
  // Log output differs by level: a scooping contact writes the number twice in level 1, three
  // times in level 5 and once in the others.
  gw::log::write(number);
  if (level == 5) gw::log::write(number);
  gw::SceneObject& touched = other.object();
  if (touched.compare_tag(tags::kDigArea) && !count) {
    if (level == 1 || level == 5) gw::log::write(number);
    dig(*d, touched);
  }
  if (touched.compare_tag(tags::kGravelPlace) && count) dump(*d, touched);
}

void NEWDIGING::dig(const LevelData& d, gw::SceneObject& spot) {
  // A missing load child only leaves the load unseen; the bucket still counts as full.
  if (gw::SceneObject* load = object().child(d.load_child)) load->set_active(true);
  // The delayed start goes by operation name, whereas dump calls PlayDust directly and has its
  // dust at once.
  if (d.dust) invoke(ops::kPlayDust, dig::kDustDelay);
  bucket_to(kScoopDegrees);
  count = true;
  engine().destroy(spot);
  gw::set_active(this->*d.place, true);
}

void NEWDIGING::dump(const LevelData& d, gw::SceneObject& place) {
  // Only the place's own mesh renderers go off; the heap is a child object and stays visible.
  if (d.hide_marker)
    for (auto* r : place.get_components<gw::MeshRenderer>()) r->set_enabled(false);
  bucket_to(kTipDegrees);
  if (gw::SceneObject* load = object().child(d.load_child)) load->set_active(false);
  if (d.dust) PlayDust();
  count = false;
  // May be null. Both stage methods then skip the growth but still count the load.
  gw::SceneObject* heap = place.child(0);
  if (d.counts_when_grown) stage_when_grown(d, heap);
  else stage_at_dump(d, heap);
}

// Levels 1 to 3: the stage is counted as the load is tipped. The return tween starts in the same
// contact as the opening one and, started later, wins: the bucket ends at (0, 0, 0).
void NEWDIGING::stage_at_dump(const LevelData& d, gw::SceneObject* heap) {
  // A reference into the component, so the assignments to n below change the level's counter
  // itself.
  int& n = this->*d.counter;
  if (n < 0 || n >= d.stages) return;  // level 1 after its fifth stage
  // The stage number is fixed before the counter moves, because the scale, the last-stage test and
  // the log text all need the old value.
  const int s = n;
  if (heap) tween_local_scale(*heap, d.heap[static_cast<std::size_t>(s)], kHeapSeconds);
  bucket_to(0.0f);
  const bool last = s == d.stages - 1;
  if (d.level == 1) {
    // Level 1 does count its last stage, so n reaches 5 and the range test above turns away any
    // further load.
    n = s + 1;
    if (last) {
      start_sequence(Tolvar());
      gw::log::write("complete1");
    } else {
      gw::log::write("dig" + std::to_string(s + 1) + std::to_string(s + 1));  // dig11 ... dig44
    }
    return;
  }
  // Levels 2 and 3 keep the counter on the last stage, so a further load repeats it.
  if (!last) {
    n = s + 1;
    if (d.level == 2) gw::log::write(std::to_string(n));
    return;
  }
  // The counter is still 2 here, so level 2 logs 1, 2, 2 and then complete2 over its three loads.
  if (d.level == 2) {
    gw::log::write(std::to_string(n));
    gw::log::write("complete2");
    start_sequence(Tolvar());
  } else {
    start_sequence(Tolvar());
    gw::log::write("complete3");
  }
}

// Levels 4 and 5: the bucket stays open while the heap grows, and the stage counts when it has.
void NEWDIGING::stage_when_grown(const LevelData& d, gw::SceneObject* heap) {
  // Adds the stages still growing to those counted. With one counted and one growing, s is 2 and
  // the new load takes the third scale.
  const int s = this->*d.counter + growing_;
  if (s < 0 || s >= d.stages) return;
  ++growing_;
  // The callback outlives this call. It may hold d by reference because the row lives in a static
  // table, but s must be copied. Lowering growing_ while raising the counter keeps their sum
  // steady as stages finish in turn.
  auto grown = [this, &d, s] {
    --growing_;
    this->*d.counter = s + 1;
    if (d.level == 5) gw::log::write(std::to_string(s + 1));
    // The opening takes 1 s and the growth 2 s, so the bucket rests open for about a second before
    // it returns.
    bucket_to(0.0f);
    if (s == d.stages - 1) {
      start_sequence(Tolvar());
      gw::log::write("complete" + std::to_string(d.level));
    }
  };
  // growing_ was raised before this point, so calling grown directly, with no tween, still leaves
  // it balanced.
  if (heap) tween_local_scale(*heap, d.heap[static_cast<std::size_t>(s)], kHeapSeconds, grown);
  else grown();  // no heap to wait for: the load still counts
}

void NEWDIGING::bucket_to(float x_degrees) {
  // The angles are absolute, with y and z at zero, so a bucket that the scene turns about those
  // axes would lose that turn.
  tween_local_euler(object(), glm::vec3(x_degrees, 0.0f, 0.0f), kBucketSeconds);
}

void NEWDIGING::PlayDust() { dig::play_dust(*this); }

void NEWDIGING::StopDust() { dig::stop_dust(*this); }

bool NEWDIGING::objective(Objective& out) const {
  const LevelData* d = level_data(Preferences::Instance().Level());
  if (!d) return false;
  gw::SceneObject* target = count ? (this->*d->place).get() : ObjectiveLine::nearest_with_tag(tags::kDigArea, object());
  // Once finishing, the full number is shown: levels 2 and 3 stop counting at 2 and would
  // otherwise end on 2 of 3.
  out = Objective::counted("Loads dumped", finishing_ ? d->stages : this->*d->counter, d->stages, target);
  return true;
}

gw::Sequence NEWDIGING::Tolvar() {
  // This is an ordinary function that returns a sequence, not a coroutine itself, so the flag is
  // set at the call, before the wait begins.
  finishing_ = true;
  return dig::finish_level(engine());
}

// All five dump places and all three bucket children are tested, whatever level is stored.
void NEWDIGING::check(gw::SceneCheck& out) const {
  out.need_child(*this, &object(), 0, "the load of levels 1, 2, 4 and 5");
  out.need_child(*this, &object(), 1, "the dust");
  out.need_child(*this, &object(), 2, "the load of level 3");
  for (const auto* place : {&GravelPlace, &GravelPlace2, &GravelPlace3, &GravelPlace4, &GravelPlace5})
    out.need_child(*this, place->get(), 0, "the spoil heap");
}

GW_COMPONENT(NEWDIGING, [](gw::TypeBuilder<NEWDIGING>& t) {
  t.field("GravelPlace", &NEWDIGING::GravelPlace);
  t.field("GravelPlace2", &NEWDIGING::GravelPlace2);
  t.field("GravelPlace3", &NEWDIGING::GravelPlace3);
  t.field("GravelPlace4", &NEWDIGING::GravelPlace4);
  t.field("GravelPlace5", &NEWDIGING::GravelPlace5);
  t.field("RuntimeInstr", &NEWDIGING::RuntimeInstr).optional();
  t.field("Excavator", &NEWDIGING::Excavator).optional();
  t.field("count", &NEWDIGING::count).runtime();
  t.field("isPicked", &NEWDIGING::isPicked).runtime();
  t.field("gravel", &NEWDIGING::gravel).optional();
  t.field("DigCount", &NEWDIGING::DigCount).runtime();
  t.field("DigCountfour", &NEWDIGING::DigCountfour).runtime();
  t.field("DigCountfive", &NEWDIGING::DigCountfive).runtime();
  t.field("levltwocount", &NEWDIGING::levltwocount).runtime();
  t.field("levlthreecount", &NEWDIGING::levlthreecount).runtime();
  // Registers the name that dig hands to invoke; both must use the same constant.
  t.method(ops::kPlayDust, &NEWDIGING::PlayDust);
  t.method(ops::kStopDust, &NEWDIGING::StopDust);
});
