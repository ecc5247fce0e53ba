/*
 * Gathers what the level asks for, writes it to a text line, aims an arrow at the target and
 * traces changes. The order inside refresh matters: gather builds a new Objective, which is
 * compared with current_ before replacing it, and point_arrow then reads the target from current_.
 * Distances in gather and point_arrow are measured on the ground plane from the object
 * player_object picks, so height does not count.
 */
#include "game_flow/objective_line.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include <glm/glm.hpp>

#include "game_flow/preferences.hpp"
#include "game_flow/run_time_inst.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/scene_check.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/trace.hpp"
#include "platform/core/type_info.hpp"
#include "platform/physics/vehicle_controller.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/renderer.hpp"
#include "platform/ui/text.hpp"

namespace {

// Up, then clockwise in steps of 45 degrees, as seen on screen.
constexpr std::array<const char*, 8> kArrows = {"\xE2\x86\x91", "\xE2\x86\x97", "\xE2\x86\x92", "\xE2\x86\x98",
                                                "\xE2\x86\x93", "\xE2\x86\x99", "\xE2\x86\x90", "\xE2\x86\x96"};

// Leaves the target out, so a new target with the same text and count moves the arrow without a
// trace event.
bool same(const Objective& a, const Objective& b) { return a.text == b.text && a.done == b.done && a.of == b.of; }

glm::vec2 flat(const glm::vec3& v) { return {v.x, v.z}; }

// Where the player is: the machine that takes the player's input, else the camera.
const gw::SceneObject* player_object(const gw::Engine& e) {
  for (gw::VehicleController* v : e.find_components<gw::VehicleController>())
    if (v->accept_input) return &v->object();
  if (const gw::Camera* cam = gw::Renderer::active_camera(e)) return &cam->object();
  return nullptr;
}

}  // namespace

Objective Objective::counted(std::string_view what, int done, int of, const gw::SceneObject* target) {
  Objective o;
  // The total is settled first because clamp needs an upper bound no lower than 0. With done 7 and
  // of 5 the text ends in "5/5"; a negative total ends in "0/0".
  o.of = std::max(of, 0);
  o.done = std::clamp(done, 0, o.of);
  o.text = std::string(what) + " " + std::to_string(o.done) + "/" + std::to_string(o.of);
  o.target = target;
  return o;
}

void ObjectiveLine::on_start() { refresh(); }

void ObjectiveLine::on_after_frame() { refresh(); }

void ObjectiveLine::refresh_live(const gw::Engine& engine) {
  if (!gw::Engine::exists()) return;
  for (ObjectiveLine* l : engine.find_components<ObjectiveLine>()) l->refresh();
}

void ObjectiveLine::refresh() {
  Objective next = gather();
  // traced_ stays false until a text has been traced, so the first non-empty text is always
  // reported.
  const bool changed = !traced_ || !same(next, current_);
  current_ = std::move(next);
  if (line) line->text = current_.text;
  point_arrow();
  if (!changed || current_.text.empty()) return;
  traced_ = true;
  nlohmann::json fields = {{"text", current_.text}, {"done", current_.done}};
  if (current_.of >= 0) fields["of"] = current_.of;
  gw::trace::event("objective", std::move(fields));
}

Objective ObjectiveLine::gather() const {
  const gw::Engine& e = engine();
  Objective out;
  bool have_text = false;
  const gw::SceneObject* from = player_object(e);
  float best = std::numeric_limits<float>::max();
  for (ObjectiveSource* s : e.find_components<ObjectiveSource>()) {
    Objective o;
    if (!s->objective(o)) continue;
    // Text and target are chosen independently: the first source with a text supplies the line,
    // while a later one may still supply the arrow if its target is nearer. At equal distances the
    // earlier target stays.
    if (!have_text && !o.text.empty()) {
      out.text = o.text;
      out.done = o.done;
      out.of = o.of;
      have_text = true;
    }
    if (o.target && from) {
      const float d = glm::length(flat(o.target->transform().world_position() - from->transform().world_position()));
      if (d < best) {
        best = d;
        out.target = o.target;
      }
    }
  }
  if (have_text) return out;
  if (popup)
    if (const auto* p = popup->get_component<RunTimeInst>(); p && !p->last_text().empty()) {
      out.text = p->last_text();
      return out;
    }
  const int level = Preferences::Instance().Level();
  // Level 3 reads goals[2]. A level past the end leaves the text empty, but a target found above
  // is still returned.
  if (level >= 1 && static_cast<std::size_t>(level) <= goals.size())
    out.text = goals[static_cast<std::size_t>(level - 1)];
  return out;
}

void ObjectiveLine::point_arrow() {
  if (!arrow) return;
  const gw::Engine& e = engine();
  const gw::SceneObject* from = player_object(e);
  const gw::Camera* cam = gw::Renderer::active_camera(e);
  if (!current_.target || !from || !cam) {
    arrow->text.clear();
    return;
  }
  const glm::vec2 to = flat(current_.target->transform().world_position() - from->transform().world_position());
  const glm::vec2 ahead = flat(cam->object().transform().forward());
  const float distance = glm::length(to);
  // This also keeps normalize below from dividing by a zero length.
  if (glm::length(ahead) < 1e-4f || distance < 1e-4f) {
    arrow->text = kArrows[4];  // right below the camera, or on the spot: down, into the view
    return;
  }
  const glm::vec2 f = glm::normalize(ahead);
  const glm::vec2 right(f.y, -f.x);
  const float angle = std::atan2(glm::dot(to, right), glm::dot(to, f));  // 0 ahead, clockwise positive
  // With f (0,1), right is (1,0), so a target at (10,0) from the player gives pi/2, sector 2 and
  // "10 m". One at (-10,0) gives sector -2, which the next line wraps to index 6, since a C++
  // remainder keeps the negative sign.
  const long sector = std::lround(angle / (glm::pi<float>() / 4.0f));
  const auto index = static_cast<std::size_t>(((sector % 8) + 8) % 8);
  arrow->text = std::string(kArrows[index]) + " " + std::to_string(std::lround(distance)) + " m";
}

// Compares full 3D distances, unlike the arrow. An object outside a scene gets null before its
// engine is asked for, and destroyed candidates are passed over.
gw::SceneObject* ObjectiveLine::nearest_with_tag(std::string_view tag, const gw::SceneObject& from) {
  gw::SceneObject* best = nullptr;
  float best_d = std::numeric_limits<float>::max();
  const glm::vec3 p = from.transform().world_position();
  if (!from.in_scene()) return nullptr;
  for (gw::SceneObject* o : from.engine().find_all_with_tag(tag)) {
    if (o->destroyed()) continue;
    const float d = glm::length(o->transform().world_position() - p);
    if (d < best_d) {
      best_d = d;
      best = o;
    }
  }
  return best;
}

// Without a RunTimeInst, gather would skip the popup silently and fall back to goals. An unset
// popup is accepted.
void ObjectiveLine::check(gw::SceneCheck& out) const {
  if (popup && !popup->get_component<RunTimeInst>()) out.problem(*this, "popup has no RunTimeInst");
}

GW_COMPONENT(ObjectiveLine, [](gw::TypeBuilder<ObjectiveLine>& t) {
  t.field("line", &ObjectiveLine::line);
  t.field("arrow", &ObjectiveLine::arrow).optional();
  t.field("popup", &ObjectiveLine::popup).optional();
  t.field("goals", &ObjectiveLine::goals).optional().hint("level N's line at index N-1");
});
