/*
 * Turns the bucket's trigger contacts into digging and dumping, with a different sequence for
 * level 1 and level 6. A dig sets its carrying flag at once, while the visible work runs on as
 * tweens whose callbacks do the later steps. In level 6 each dump ends in layer_dumped, which
 * counts it and either brings up another layer or starts the level's end. The objective is worked
 * out from the same flags and objects.
 */
#include "tasks/earthworks/digging.hpp"
#include "tasks/task_names.hpp"

#include <string>

#include <glm/glm.hpp>

#include "game_flow/preferences.hpp"
#include "game_flow/run_time_inst.hpp"
#include "platform/core/engine.hpp"
#include "tasks/earthworks/dig_effects.hpp"
#include "platform/core/log.hpp"
#include "platform/core/scene_check.hpp"
#include "platform/core/type_info.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/mesh_renderer.hpp"

namespace {
constexpr std::size_t kLoadChild = 0;
constexpr std::size_t kHeapChild = 0;
constexpr std::size_t kNextLayerChild = 0;

const glm::vec3 kScoop(61.0f, 0.0f, 0.0f);       // degrees: bucket curled round the mud
const glm::vec3 kTipLevel1(-70.0f, 0.0f, 0.0f);  // degrees: bucket opened over the dump place
const glm::vec3 kTipLevel6(-21.0f, 0.0f, 0.0f);
constexpr float kBucketSeconds = 1.0f;

const glm::vec3 kHeapLevel1(1.030811f, 1.030811f, 1.030811f);  // spoil heap's scale after the dump
constexpr float kHeapLevel1Seconds = 2.0f;
constexpr float kHeapRise = 0.13275f;  // m the level-6 heap rises per dump
constexpr float kHeapLevel6Seconds = 1.0f;

constexpr int kLayers = 5;  // level-6 dumps

const char* const kUnload = "Unload the mud on highlighted place";
const char* const kPark = "Park the excavator on highlighted place";
constexpr int kInstructionSeconds = 5;

// Prefers a body on the vehicle object itself and searches its children only when there is none;
// null when neither has one.
gw::Rigidbody* body_of(const gw::Ref<gw::SceneObject>& vehicle) {
  if (!vehicle) return nullptr;
  if (auto* rb = vehicle->get_component<gw::Rigidbody>()) return rb;
  return vehicle->get_component_in_children<gw::Rigidbody>(true);
}
}  // namespace

// In level 6 isPicked makes digging and dumping take turns: a full bucket ignores dig areas and an
// empty one ignores dump places. Level 1 allows a single dig, because count is not cleared.
void Digging::on_trigger_enter(gw::Collider& other) {
  const int level = Preferences::Instance().Level();  // read at each contact
  gw::SceneObject& touched = other.object();
  if (level == 1) {
    if (touched.compare_tag(tags::kDigArea) && !count) dig_level1(touched);
    if (touched.compare_tag(tags::kGravelPlace) && count) dump_level1(touched);
  }
  if (level == 6) {
    if (touched.compare_tag(tags::kDigArea) && !isPicked) dig_level6(touched);
    if (touched.compare_tag(tags::kGravelPlace) && isPicked) dump_level6(touched);
  }
}

void Digging::dig_level1(gw::SceneObject& spot) {
  set_load(true);
  invoke(ops::kPlayDust, dig::kDustDelay);
  tween_local_euler(object(), kScoop, kBucketSeconds, [this] { unload_instruction(); });
  // Set here rather than when the bucket has finished curling, so another dig contact during that
  // second is ignored.
  count = true;
  engine().destroy(spot);
  gw::set_active(GravelPlace, true);
}

// Repeats in full on every later entry: `count` stays set, as the excavator may come back to
// the dump place before it parks.
void Digging::dump_level1(gw::SceneObject& place) {
  for (auto* r : place.get_components<gw::MeshRenderer>()) r->set_enabled(false);  // trigger stays
  const gw::Ref<gw::SceneObject> heap(place.child(kHeapChild));
  // Runs once the bucket has opened. With a heap, the parking place comes on when its 2 s growth
  // ends, about 3 s after the contact.
  tween_local_euler(object(), kTipLevel1, kBucketSeconds, [this, heap] {
    set_load(false);
    PlayDust();
    auto parked = [this] {
      gw::set_active(Parking, true);
      if (RuntimeInstr)
        if (auto* popup = RuntimeInstr->get_component<RunTimeInst>()) popup->ShowInst(kPark, kInstructionSeconds);
    };
    // A dump place without a heap still sends the excavator on to its parking place.
    if (heap) tween_local_scale(*heap, kHeapLevel1, kHeapLevel1Seconds, parked);
    else parked();
  });
}

void Digging::dig_level6(gw::SceneObject& layer) {
  // The layer is remembered and merely hidden, not destroyed, because the next layer is its child
  // and is still needed in layer_dumped.
  gravel = gw::Ref<gw::SceneObject>(&layer);
  gw::log::write("Gravel Name" + layer.name());
  set_load(true);
  invoke(ops::kPlayDust, dig::kDustDelay);
  tween_local_euler(object(), kScoop, kBucketSeconds, [this] { unload_instruction(); });
  layer.set_active(false);  // and the layers nested in it
  isPicked = true;
}

// Holds the excavator from the contact until layer_dumped releases it, about 2 s with a heap: 1 s
// to open the bucket and 1 s for the rise. isPicked is cleared straight away, so touching the dump
// place again meanwhile starts no second dump.
void Digging::dump_level6(gw::SceneObject& place) {
  if (auto* rb = body_of(Excavator)) rb->freeze_all_constraints();
  isPicked = false;
  const gw::Ref<gw::SceneObject> heap(place.child(kHeapChild));
  tween_local_euler(object(), kTipLevel6, kBucketSeconds, [this, heap] {
    set_load(false);
    PlayDust();
    // Without a heap the dump must still be counted, or the excavator would stay frozen.
    if (!heap) {
      layer_dumped();
      return;
    }
    // Measured from where the heap stands now, so the dumps add up: five of them lift it by 5 x
    // 0.13275 = 0.66375.
    glm::vec3 to = heap->transform().local_position();
    to.y += kHeapRise;
    tween_local_position(*heap, to, kHeapLevel6Seconds, [this] { layer_dumped(); });
  });
}

// The heap has risen: the dump counts, and the next layer comes up in the dug one's place.
void Digging::layer_dumped() {
  // Counts 1 to 4 go on to the next layer. The 5th starts the end of the level, and a higher count
  // would return without starting it twice.
  ++DigCount;
  if (DigCount >= kLayers) {
    if (DigCount == kLayers) start_sequence(Tolvar());  // the excavator stays held
    return;
  }
  if (gw::SceneObject* dug = gravel.get()) {
    gw::SceneObject* site = dug->parent();
    gw::SceneObject* next = dug->child(kNextLayerChild);
    if (site && next) {
      // The promoted layer is placed by name rather than as the site's child 1: the same object
      // whatever else the site holds.
      next->set_parent(site, true);
      next->transform().set_local_position(glm::vec3(0.0f));
      site->set_tag(tags::kDigArea);
    }
    // Must follow the move to the site: a layer still nested in the dug one would be destroyed
    // with it.
    engine().destroy(*dug);
  }
  if (auto* rb = body_of(Excavator)) rb->release_all_constraints();
}

void Digging::set_load(bool on) {
  if (gw::SceneObject* load = object().child(kLoadChild)) load->set_active(on);
}

void Digging::unload_instruction() {
  if (!RuntimeInstr) return;
  if (auto* popup = RuntimeInstr->get_component<RunTimeInst>()) popup->ShowInst(kUnload, kInstructionSeconds);
}

void Digging::PlayDust() { dig::play_dust(*this); }

void Digging::StopDust() { dig::stop_dust(*this); }

// In level 1 the stage is read from count and from whether Parking is active; when no target is
// found, it reports no objective.
bool Digging::objective(Objective& out) const {
  const int level = Preferences::Instance().Level();
  if (level == 6) {
    const char* tag = isPicked ? tags::kGravelPlace : tags::kDigArea;
    out = Objective::counted("Layers dumped", DigCount, kLayers, ObjectiveLine::nearest_with_tag(tag, object()));
    return true;
  }
  if (level != 1) return false;
  out = Objective{};
  if (!count) {
    out.target = ObjectiveLine::nearest_with_tag(tags::kDigArea, object());
  } else if (!Parking || !Parking->active_in_hierarchy()) {
    out.target = GravelPlace.get();
  } else {
    const auto* box = Parking->get_component<gw::BoxCollider>();
    if (box && box->enabled()) out.target = Parking.get();  // off once the excavator has parked
  }
  return out.target != nullptr;
}

gw::Sequence Digging::Tolvar() { return dig::finish_level(engine()); }

// Reports parts that the task passes over silently at run time: a missing load, dust, heap, pop-up
// or body does not stop it there.
void Digging::check(gw::SceneCheck& out) const {
  out.need_child(*this, &object(), kLoadChild, "the mud load");
  out.need_child(*this, &object(), dig::kDustChild, "the dust");
  out.need_child(*this, GravelPlace.get(), kHeapChild, "the spoil heap");
  if (RuntimeInstr && !RuntimeInstr->get_component<RunTimeInst>())
    out.problem(*this, "RuntimeInstr has no RunTimeInst");
  if (Excavator && !body_of(Excavator)) out.problem(*this, Excavator->path() + " has no Rigidbody");
}

GW_COMPONENT(Digging, [](gw::TypeBuilder<Digging>& t) {
  t.field("GravelPlace", &Digging::GravelPlace);
  t.field("Parking", &Digging::Parking);
  t.field("RuntimeInstr", &Digging::RuntimeInstr);
  t.field("Excavator", &Digging::Excavator);
  t.field("count", &Digging::count).runtime();
  t.field("isPicked", &Digging::isPicked).runtime();
  t.field("gravel", &Digging::gravel).runtime();
  t.field("DigCount", &Digging::DigCount).runtime();
  t.method(ops::kPlayDust, &Digging::PlayDust);
  t.method(ops::kStopDust, &Digging::StopDust);
});
