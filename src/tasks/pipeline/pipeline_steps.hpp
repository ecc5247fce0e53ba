#pragma once
// Steps that the pipeline campaign's parking places and carried pieces share: the instruction
// pop-up, the place markers (renderer and box collider), the vehicle above a touching collider,
// its rigid body, attaching a piece to its carrier, and the end of a level.

#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "platform/core/ref.hpp"
#include "platform/core/sequence.hpp"

struct Objective;

namespace gw {
class Component;
class Engine;
class Rigidbody;
class SceneCheck;
class SceneObject;
}  // namespace gw

namespace pipeline {

// Shows `text` for `seconds` of real time on the RunTimeInst of `popup`; nothing when unset.
void show_instruction(const gw::Ref<gw::SceneObject>& popup, const std::string& text, int seconds);

// The object `levels` parent levels above `o`, when it is a vehicle: it carries a
// VehicleController or a Rigidbody itself. Null otherwise, so that a collider placed at another
// depth than the scene promises parks nothing instead of moving whatever object sits up there
// (a folder of machines, say).
gw::SceneObject* vehicle_above(gw::SceneObject& o, int levels);

// The rigid body of a vehicle: on the object itself, else the first one below it.
gw::Rigidbody* body_of(gw::SceneObject* vehicle);
void freeze(gw::SceneObject* vehicle);   // every position and rotation axis held
void release(gw::SceneObject* vehicle);  // no axis held

// The first box collider of `o` on or off; the marker's renderers (every MeshRenderer on the
// object itself, not its children) on or off. Null objects and missing parts are skipped.
void set_box_collider(gw::SceneObject* o, bool on);
void set_box_collider(const gw::Ref<gw::SceneObject>& o, bool on);
void set_renderers(gw::SceneObject* o, bool on);

// A machine has arrived at a parking place: the place's marker and its trigger go (it fires
// once) and the machine no longer takes the player's input.
void take_arrival(gw::SceneObject& place, gw::SceneObject& vehicle);

// Makes `holder` the parent of `piece`, keeping the piece's world pose, so that the local tweens
// that follow start where the piece is.
void attach(gw::SceneObject& piece, gw::SceneObject& holder);

// Sets the pipe carrying `task` down on `holder`: the pipe's trigger off (it is placed for good),
// `holder` its parent, and in 1 s to `position` and `euler` (degrees), local to `holder`.
void set_down(gw::Component& task, gw::SceneObject& holder, glm::vec3 position, glm::vec3 euler);

// What a pipe of a chain needs: a box collider of its own and, unless it is the last, a `next`
// pipe with one.
void check_chain_pipe(gw::SceneCheck& out, const gw::Component& task, bool is_last,
                      const gw::Ref<gw::SceneObject>& next);

// Hangs the pipe carrying `task` under the magnet that touched it (from the magnet's parent,
// tweened in 1 s). False when the magnet has no parent to hang from.
bool hang_under_magnet(gw::Component& task, gw::SceneObject& magnet);

// The objective's target for a place or a piece: the object itself while its trigger waits (the
// object live and its first box collider on). False otherwise.
bool offer_waiting(const gw::SceneObject& o, Objective& out);
// A piece the magnet carries: while `carried`, the nearest live place tagged `place_tag`; else the
// piece itself while its trigger waits.
bool offer_piece(const gw::SceneObject& piece, bool carried, std::string_view place_tag, Objective& out);

// Reports the level complete to the game manager of the scene, which acts once per scene.
void complete_level(gw::Engine& engine);

// Waits `seconds` of game time, then reports the level complete to the game manager of the
// scene (which acts once per scene). Ends early, without reporting, when its owner goes off.
gw::Sequence complete_level_after(gw::Engine& engine, double seconds);

}  // namespace pipeline
