#include "platform/physics/physics_world.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>
#include <vector>

#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionCreateFunc.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletDynamicsCommon.h>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/ref.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/physics/character_controller.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/rigidbody.hpp"

namespace gw {
namespace {

// Who may touch whom. Walkers are solids; rays and the walkers' sweeps are queries.
enum Group : int {
  kDynamic = 1,  // simulated bodies
  kSolid = 2,    // static and kinematic colliders, walkers
  kGround = 4,   // ground colliders: bodies and walkers only
  kTrigger = 8,  // trigger volumes: overlaps only, never a response
  kQuery = 16,   // rays and sweeps
};
constexpr int kDynamicMask = kDynamic | kSolid | kGround | kTrigger | kQuery;
constexpr int kSolidMask = kDynamic | kTrigger | kQuery;
constexpr int kGroundMask = kDynamic | kQuery;
constexpr int kTriggerMask = kDynamic | kSolid | kTrigger;
constexpr int kBlocksRays = kDynamic | kSolid | kGround;
constexpr int kBlocksWalkers = kSolid | kGround;

// What a Bullet object's user pointer is, told by its user index.
constexpr int kPartOwner = 1;
constexpr int kBodyOwner = 2;

constexpr float kMinExtent = 0.001f;  // m; shapes are never thinner than this
constexpr float kSkin = 0.005f;       // m a walker keeps between itself and what it touches
constexpr float kGravity = -9.81f;    // m/s^2

btVector3 bt(glm::vec3 v) { return {v.x, v.y, v.z}; }
btQuaternion bt(glm::quat q) { return {q.x, q.y, q.z, q.w}; }
glm::vec3 to_glm(const btVector3& v) {
  return {static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z())};
}
glm::quat to_glm(const btQuaternion& q) {
  return {static_cast<float>(q.w()), static_cast<float>(q.x()), static_cast<float>(q.y()), static_cast<float>(q.z())};
}
btTransform bt_pose(glm::vec3 p, glm::quat q) { return btTransform(bt(q), bt(p)); }

struct Pose {
  glm::vec3 position{0.0f};
  glm::quat rotation{1, 0, 0, 0};
  glm::vec3 scale{1.0f};
};

Pose decompose(const glm::mat4& m) {
  Pose p;
  p.position = glm::vec3(m[3]);
  const glm::vec3 ax(m[0]), ay(m[1]), az(m[2]);
  p.scale = {glm::length(ax), glm::length(ay), glm::length(az)};
  if (p.scale.x > 1e-9f && p.scale.y > 1e-9f && p.scale.z > 1e-9f)
    p.rotation = glm::normalize(glm::quat_cast(glm::mat3(ax / p.scale.x, ay / p.scale.y, az / p.scale.z)));
  return p;
}

float max3(glm::vec3 v) { return std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)}); }

// The collider's own numbers: a change of any of them rebuilds its shape.
using ShapeKey = std::array<float, 9>;

ShapeKey key_of(const Collider& c) {
  ShapeKey k{};
  switch (c.shape()) {
    case Collider::Shape::Box: {
      const auto& b = static_cast<const BoxCollider&>(c);
      k = {1, b.size.x, b.size.y, b.size.z};
      break;
    }
    case Collider::Shape::Sphere: k = {2, static_cast<const SphereCollider&>(c).radius}; break;
    case Collider::Shape::Capsule: {
      const auto& cap = static_cast<const CapsuleCollider&>(c);
      k = {3, cap.radius, cap.height};
      break;
    }
    case Collider::Shape::Character: {
      const auto& ch = static_cast<const CharacterController&>(c);
      k = {4, ch.radius, ch.height};
      break;
    }
  }
  k[4] = c.center.x;
  k[5] = c.center.y;
  k[6] = c.center.z;
  k[7] = c.is_trigger ? 1.0f : 0.0f;
  k[8] = c.ground ? 1.0f : 0.0f;
  return k;
}

// An upright capsule: radius across X and Z, height end to end along Y.
std::unique_ptr<btCollisionShape> capsule(float radius, float height, glm::vec3 scale) {
  const float r = std::max(radius * std::max(std::abs(scale.x), std::abs(scale.z)), kMinExtent);
  const float h = std::max(height * std::abs(scale.y), 2.0f * r);
  return std::make_unique<btCapsuleShape>(r, h - 2.0f * r);
}

std::unique_ptr<btCollisionShape> make_shape(const Collider& c, glm::vec3 scale) {
  switch (c.shape()) {
    case Collider::Shape::Box: {
      const auto& b = static_cast<const BoxCollider&>(c);
      const glm::vec3 half = glm::max(glm::abs(b.size * scale) * 0.5f, glm::vec3(kMinExtent));
      auto box = std::make_unique<btBoxShape>(bt(half));
      // Bullet keeps its margin inside the box; thin boxes need a thinner one.
      box->setMargin(std::min(0.04f, 0.2f * std::min({half.x, half.y, half.z})));
      return box;
    }
    case Collider::Shape::Sphere:
      return std::make_unique<btSphereShape>(
          std::max(static_cast<const SphereCollider&>(c).radius * max3(scale), kMinExtent));
    case Collider::Shape::Capsule: {
      const auto& cap = static_cast<const CapsuleCollider&>(c);
      return capsule(cap.radius, cap.height, scale);
    }
    case Collider::Shape::Character: {
      const auto& ch = static_cast<const CharacterController&>(c);
      return capsule(ch.radius, ch.height, scale);
    }
  }
  return nullptr;
}

// The nearest live Rigidbody on the object or above it.
Rigidbody* nearest_rigidbody(SceneObject& o) {
  for (SceneObject* at = &o; at; at = at->parent())
    for (const auto& c : at->components())
      if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb->is_active_and_enabled()) return rb;
  return nullptr;
}

bool at_or_below(const SceneObject& o, const SceneObject& top) { return &o == &top || o.is_descendant_of(top); }

// Every live component of the object has started: only then may a contact begin for it.
bool ready(const SceneObject& o) {
  for (const auto& c : o.components())
    if (c->is_active_and_enabled() && !c->started()) return false;
  return true;
}

void collect_colliders(SceneObject& o, std::vector<Collider*>& out) {
  for (const auto& c : o.components())
    if (auto* col = dynamic_cast<Collider*>(c.get())) out.push_back(col);
  for (const auto& ch : o.children()) collect_colliders(*ch, out);
}

// Whether two boxes overlap (touching counts), by separating axes: the three face axes of
// each and the nine crossings of an edge of one with an edge of the other. On overlap, how
// deep along the shallowest axis, and that axis, pointing from `b` towards `a`.
bool boxes_overlap(const btBoxShape& a, const btTransform& ta, const btBoxShape& b, const btTransform& tb,
                   btScalar& depth, btVector3& axis) {
  const btVector3 ea = a.getHalfExtentsWithMargin(), eb = b.getHalfExtentsWithMargin();
  const btMatrix3x3& ra = ta.getBasis();
  const btMatrix3x3& rb = tb.getBasis();
  const btVector3 apart = ta.getOrigin() - tb.getOrigin();
  depth = BT_LARGE_FLOAT;
  const auto separated = [&](const btVector3& l) {
    const btScalar length2 = l.length2();
    if (length2 < btScalar(1e-10)) return false;  // two edges side by side: the face axes decide
    btScalar reach = 0;
    for (int i = 0; i < 3; ++i)
      reach += ea[i] * btFabs(ra.getColumn(i).dot(l)) + eb[i] * btFabs(rb.getColumn(i).dot(l));
    const btScalar distance = btFabs(apart.dot(l));
    if (distance > reach) return true;
    const btScalar length = btSqrt(length2);
    if ((reach - distance) / length < depth) {
      depth = (reach - distance) / length;
      axis = (apart.dot(l) < 0 ? -l : l) / length;
    }
    return false;
  };
  for (int i = 0; i < 3; ++i)
    if (separated(ra.getColumn(i)) || separated(rb.getColumn(i))) return false;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (separated(ra.getColumn(i).cross(rb.getColumn(j)))) return false;
  return true;
}

// A trigger only needs to know whether it overlaps what is near it, not the contact points and
// depths the solver needs, which Bullet's box-box test works out for every pair at every step.
// Between boxes, with a trigger among them, the pair's manifold holds one point while the boxes
// overlap (its distance minus how deep) and none otherwise.
class TriggerBoxOverlap : public btActivatingCollisionAlgorithm {
public:
  TriggerBoxOverlap(const btCollisionAlgorithmConstructionInfo& ci, const btCollisionObjectWrapper* a,
                    const btCollisionObjectWrapper* b)
      : btActivatingCollisionAlgorithm(ci, a, b),
        manifold_(m_dispatcher->getNewManifold(a->getCollisionObject(), b->getCollisionObject())) {}
  ~TriggerBoxOverlap() override { m_dispatcher->releaseManifold(manifold_); }
  TriggerBoxOverlap(const TriggerBoxOverlap&) = delete;
  TriggerBoxOverlap& operator=(const TriggerBoxOverlap&) = delete;

  void processCollision(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b, const btDispatcherInfo&,
                        btManifoldResult* result) override {
    result->setPersistentManifold(manifold_);
    manifold_->clearManifold();
    btScalar depth = 0;
    btVector3 axis(0, 1, 0);
    if (boxes_overlap(*static_cast<const btBoxShape*>(a->getCollisionShape()), a->getWorldTransform(),
                      *static_cast<const btBoxShape*>(b->getCollisionShape()), b->getWorldTransform(), depth, axis))
      result->addContactPoint(axis, b->getWorldTransform().getOrigin(), -depth);
  }
  btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                 btManifoldResult*) override {
    return 1;
  }
  void getAllContactManifolds(btManifoldArray& out) override { out.push_back(manifold_); }

  // Box pairs with a trigger among them get this test; every other box pair, Bullet's own.
  struct CreateFunc : btCollisionAlgorithmCreateFunc {
    btCollisionAlgorithmCreateFunc* solid = nullptr;
    btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& ci,
                                                   const btCollisionObjectWrapper* a,
                                                   const btCollisionObjectWrapper* b) override {
      const auto trigger = [](const btCollisionObjectWrapper* w) {
        return w->getCollisionObject()->getInternalType() == btCollisionObject::CO_GHOST_OBJECT;
      };
      // A manifold handed down is shared with a compound's other shapes: Bullet's test keeps to it.
      if (ci.m_manifold || (!trigger(a) && !trigger(b))) return solid->CreateCollisionAlgorithm(ci, a, b);
      return new (ci.m_dispatcher1->allocateCollisionAlgorithm(sizeof(TriggerBoxOverlap))) TriggerBoxOverlap(ci, a, b);
    }
  };

private:
  btPersistentManifold* manifold_;
};

}  // namespace

// ---------------------------------------------------------------------------------------------

struct PhysicsWorld::Impl {
  struct Body;
  enum class Kind {
    Pending,  // known, built at the next step
    Solid,    // static or kinematic: a Bullet rigid body without mass that follows the scene
    Trigger,  // a ghost volume that follows the scene
    Child,    // a shape of a simulated body
    Inert,    // a collider kind without a shape
  };

  // One collider in the world. Its serial stays while the collider stays live, through rebuilds,
  // so the contacts remembered for it survive them.
  struct Part {
    Collider* collider = nullptr;
    std::weak_ptr<Component> alive;
    std::uint64_t serial = 0;
    Kind kind = Kind::Pending;
    bool character = false;
    ShapeKey key{};
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;  // Solid and Trigger only
    glm::mat4 world{0.0f};                      // the object's world matrix the pose came from
    glm::vec3 scale{0.0f};                      // the world scale the shape was built with
    bool kinematic = false;                     // Solid: has moved once, so is simulated as kinematic
    bool fresh = false;                         // Trigger: not yet through a step
    const Rigidbody* carrier = nullptr;         // nearest live Rigidbody when built, compared only
    Ref<Rigidbody> watched;                     // the kinematic Rigidbody it belongs to, if any
    bool watching = false;
    Body* body = nullptr;  // Child only
    int child_index = -1;
  };

  struct Body {
    Rigidbody* rb = nullptr;
    std::weak_ptr<Component> alive;
    std::uint64_t serial = 0;
    std::vector<Part*> parts;
    std::unique_ptr<btCompoundShape> compound;  // null when the body is one shape
    std::unique_ptr<btRigidBody> rigid;
    glm::vec3 local_position{0.0f}, local_euler{0.0f};  // the scene pose last read or written
    bool applied = false;                               // the Rigidbody's fields below have been given to Bullet
    float mass = 0, drag = 0, angular_drag = 0;
    bool frozen = false, gravity = true;
  };

  // A contact between a trigger (`a`) and another collider, by serials. Trigger-trigger
  // contacts are kept once, with the lower serial first.
  struct Contact {
    std::uint64_t a = 0, b = 0;
    auto operator<=>(const Contact&) const = default;
  };

  template <class T>
  static bool by_serial_order(const std::unique_ptr<T>& x, std::uint64_t s) {
    return x->serial < s;
  }

  btDefaultCollisionConfiguration config;
  TriggerBoxOverlap::CreateFunc trigger_boxes;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btGhostPairCallback ghost_pairs;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

  // Both in serial order (new ones go at the end): a stable order of work, whatever the
  // addresses.
  std::vector<std::unique_ptr<Part>> parts;
  std::unordered_map<const Collider*, Part*> part_of;
  std::vector<std::unique_ptr<Body>> bodies;
  std::unordered_map<const Rigidbody*, Body*> body_of;
  std::vector<Contact> contacts;    // sorted; began and still touching
  std::vector<Contact> last_found;  // touching() at the last step that looked at it
  bool waiting = false;             // a contact found then waits for its objects' scripts to start
  std::uint64_t next_serial = 1;
  bool pending = false;
  bool sleeping = true;

  Impl() {
    trigger_boxes.solid = config.getCollisionAlgorithmCreateFunc(BOX_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE);
    dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &trigger_boxes);
    world.setGravity(btVector3(0, kGravity, 0));
    broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&ghost_pairs);
    // Only awake objects get their bounds refreshed each step; the world refreshes the ones it
    // moves itself.
    world.setForceUpdateAllAabbs(false);
  }

  ~Impl() {
    for (auto& b : bodies) {
      if (b->rigid) world.removeRigidBody(b->rigid.get());
      if (!b->alive.expired()) b->rb->body_ = nullptr;
    }
    for (auto& p : parts)
      if (p->object) world.removeCollisionObject(p->object.get());
  }

  // ---- Registry ----

  void add(Collider& c) {
    if (part_of.count(&c)) return;
    auto p = std::make_unique<Part>();
    p->collider = &c;
    p->alive = c.weak_from_this();
    p->serial = next_serial++;
    part_of[&c] = p.get();
    parts.push_back(std::move(p));
    pending = true;
  }

  void remove(Part& p) {
    detach(p);
    const std::uint64_t s = p.serial;
    std::erase_if(contacts, [s](const Contact& c) { return c.a == s || c.b == s; });
    part_of.erase(p.collider);
    parts.erase(std::lower_bound(parts.begin(), parts.end(), s, by_serial_order<Part>));
  }

  // Takes the part out of Bullet and leaves it to be built again at the next step.
  void detach(Part& p) {
    if (p.kind == Kind::Solid || p.kind == Kind::Trigger) {
      wake_around(*p.object);
      world.removeCollisionObject(p.object.get());
      p.object.reset();
      p.shape.reset();
    } else if (p.kind == Kind::Child) {
      Body* b = p.body;
      std::erase(b->parts, &p);
      p.body = nullptr;
      rebuild(*b);  // the compound lets go of the part's shape before the shape goes
      p.shape.reset();
    }
    p.kind = Kind::Pending;
    p.watched.reset();
    p.watching = false;
    p.carrier = nullptr;
    p.kinematic = false;
    pending = true;
  }

  void rigidbody_changed(Rigidbody& rb) {
    if (auto it = body_of.find(&rb); it != body_of.end()) destroy(*it->second);
    std::vector<Collider*> below;
    collect_colliders(rb.object(), below);
    for (Collider* c : below)
      if (auto it = part_of.find(c); it != part_of.end() && it->second->kind != Kind::Pending) detach(*it->second);
  }

  // Builds every part switched on since the last step.
  void flush() {
    if (!pending) return;
    pending = false;
    std::vector<Body*> dirty;
    std::vector<Part*> dead;
    for (auto& p : parts)
      if (p->kind == Kind::Pending) {
        if (p->alive.expired() || !p->collider->is_active_and_enabled()) dead.push_back(p.get());
        else build(*p, dirty);
      }
    for (Part* p : dead) remove(*p);
    // In serial order, never by address: the order bodies go back into the world is the order
    // Bullet solves them in, and addresses change with anything else the process allocates.
    std::sort(dirty.begin(), dirty.end(), [](const Body* x, const Body* y) { return x->serial < y->serial; });
    dirty.erase(std::unique(dirty.begin(), dirty.end()), dirty.end());
    for (Body* b : dirty) rebuild(*b);
  }

  void build(Part& p, std::vector<Body*>& dirty) {
    Collider& c = *p.collider;
    p.key = key_of(c);
    p.character = c.shape() == Collider::Shape::Character;
    Rigidbody* rb = nearest_rigidbody(c.object());
    p.carrier = rb;
    if (rb && !rb->is_kinematic && !c.is_trigger && !p.character && p.key[0] != 0) {
      Body& b = body_for(*rb);
      b.parts.push_back(&p);
      p.body = &b;
      p.kind = Kind::Child;
      dirty.push_back(&b);
      return;
    }
    p.watching = rb && rb->is_kinematic;
    p.watched = p.watching ? rb : nullptr;
    p.world = c.object().transform().world_matrix();
    const Pose pose = pose_of(p, p.world);
    p.scale = pose.scale;
    p.shape = make_shape(c, pose.scale);
    if (!p.shape) {
      p.kind = Kind::Inert;
      return;
    }
    if (c.is_trigger && !p.character) {
      auto ghost = std::make_unique<btPairCachingGhostObject>();
      ghost->setCollisionShape(p.shape.get());
      ghost->setWorldTransform(bt_pose(pose.position, pose.rotation));
      ghost->setCollisionFlags(ghost->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
      p.fresh = true;
      ghost->setUserPointer(&p);
      ghost->setUserIndex(kPartOwner);
      world.addCollisionObject(ghost.get(), kTrigger, c.ground ? 0 : kTriggerMask);
      p.object = std::move(ghost);
      p.kind = Kind::Trigger;
    } else {
      btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, p.shape.get());
      info.m_startWorldTransform = bt_pose(pose.position, pose.rotation);
      auto solid = std::make_unique<btRigidBody>(info);
      solid->setUserPointer(&p);
      solid->setUserIndex(kPartOwner);
      add_solid(p, *solid);
      p.object = std::move(solid);
      p.kind = Kind::Solid;
      wake_triggers_around(*p.object);  // a resting trigger would not look at a static newcomer
    }
  }

  void add_solid(const Part& p, btRigidBody& solid) {
    const bool ground = p.collider->ground && !p.character;
    world.addRigidBody(&solid, ground ? kGround : kSolid, ground ? kGroundMask : kSolidMask);
  }

  // Where the part's shape sits in the world for its object's world matrix `m`. Walkers stay
  // upright whatever their object's rotation.
  static Pose pose_of(const Part& p, const glm::mat4& m) {
    Pose pose = decompose(m);
    pose.position = glm::vec3(m * glm::vec4(p.collider->center, 1.0f));
    if (p.character) pose.rotation = glm::quat(1, 0, 0, 0);
    return pose;
  }

  Body& body_for(Rigidbody& rb) {
    if (auto it = body_of.find(&rb); it != body_of.end()) return *it->second;
    auto b = std::make_unique<Body>();
    b->rb = &rb;
    b->alive = rb.weak_from_this();
    b->serial = next_serial++;
    Body& ref = *b;
    body_of[&rb] = b.get();
    bodies.push_back(std::move(b));
    return ref;
  }

  // Makes the body's shape and Bullet body again from its parts; a body left without parts goes.
  // Velocity carries over. One collider centred on the body's object is used as it is; anything
  // else becomes a compound.
  void rebuild(Body& b) {
    if (b.parts.empty()) {
      destroy(b);
      return;
    }
    Rigidbody& rb = *b.rb;
    glm::vec3 linear = rb.pending_velocity_, angular{0.0f};
    if (b.rigid) {
      linear = to_glm(b.rigid->getLinearVelocity());
      angular = to_glm(b.rigid->getAngularVelocity());
      world.removeRigidBody(b.rigid.get());
      b.rigid.reset();
    }
    b.compound.reset();
    rb.pending_velocity_ = glm::vec3(0.0f);

    std::sort(b.parts.begin(), b.parts.end(), [](const Part* x, const Part* y) { return x->serial < y->serial; });
    SceneObject& o = rb.object();
    const Pose frame = decompose(o.transform().world_matrix());
    const glm::quat to_local = glm::inverse(frame.rotation);
    b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.parts.size()));
    bool offset = false;
    for (std::size_t i = 0; i < b.parts.size(); ++i) {
      Part& p = *b.parts[i];
      p.world = p.collider->object().transform().world_matrix();
      const Pose pose = pose_of(p, p.world);
      p.key = key_of(*p.collider);
      p.scale = pose.scale;
      p.shape = make_shape(*p.collider, pose.scale);
      p.child_index = static_cast<int>(i);
      const glm::vec3 at = to_local * (pose.position - frame.position);
      const glm::quat turn = to_local * pose.rotation;
      offset = offset || glm::length(at) > 1e-6f || std::abs(std::abs(turn.w) - 1.0f) > 1e-6f;
      b.compound->addChildShape(bt_pose(at, turn), p.shape.get());
    }
    btCollisionShape* shape = b.compound.get();
    if (b.parts.size() == 1 && !offset) {
      shape = b.parts.front()->shape.get();
      b.compound.reset();
    }
    const float mass = std::max(rb.mass, 0.001f);
    btVector3 inertia(0, 0, 0);
    shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    info.m_startWorldTransform = bt_pose(frame.position, frame.rotation);
    b.rigid = std::make_unique<btRigidBody>(info);
    b.rigid->setUserPointer(&b);
    b.rigid->setUserIndex(kBodyOwner);
    world.addRigidBody(b.rigid.get(), kDynamic, kDynamicMask);
    b.rigid->setLinearVelocity(bt(linear));
    b.rigid->setAngularVelocity(bt(angular));
    if (!sleeping) b.rigid->setActivationState(DISABLE_DEACTIVATION);
    b.applied = false;
    apply(b);
    b.local_position = o.transform().local_position();
    b.local_euler = o.transform().local_euler();
    rb.body_ = b.rigid.get();
  }

  void destroy(Body& b) {
    if (b.rigid) {
      wake_around(*b.rigid);
      world.removeRigidBody(b.rigid.get());
    }
    if (!b.alive.expired()) b.rb->body_ = nullptr;
    for (Part* p : b.parts) {
      p->body = nullptr;
      p->kind = Kind::Pending;
      p->child_index = -1;
      pending = true;
    }
    b.rigid.reset();
    b.compound.reset();
    for (Part* p : b.parts) p->shape.reset();
    body_of.erase(b.rb);
    bodies.erase(std::lower_bound(bodies.begin(), bodies.end(), b.serial, by_serial_order<Body>));
  }

  // Gives the Rigidbody's fields to Bullet where they changed.
  void apply(Body& b) {
    const Rigidbody& rb = *b.rb;
    btRigidBody& r = *b.rigid;
    bool changed = false;
    if (!b.applied || rb.mass != b.mass) {
      const float mass = std::max(rb.mass, 0.001f);
      btVector3 inertia(0, 0, 0);
      r.getCollisionShape()->calculateLocalInertia(mass, inertia);
      r.setMassProps(mass, inertia);
      r.updateInertiaTensor();
      b.mass = rb.mass;
      changed = true;
    }
    if (!b.applied || rb.drag != b.drag || rb.angular_drag != b.angular_drag) {
      // Bullet keeps (1 - damping)^t of the speed after t seconds: e^(-drag t).
      r.setDamping(1.0f - std::exp(-std::max(rb.drag, 0.0f)), 1.0f - std::exp(-std::max(rb.angular_drag, 0.0f)));
      b.drag = rb.drag;
      b.angular_drag = rb.angular_drag;
      changed = true;
    }
    if (!b.applied || rb.use_gravity != b.gravity) {
      if (rb.use_gravity) {
        r.setFlags(r.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        r.setGravity(world.getGravity());
      } else {
        r.setFlags(r.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        r.setGravity(btVector3(0, 0, 0));
      }
      b.gravity = rb.use_gravity;
      changed = true;
    }
    if (!b.applied || rb.freeze_all != b.frozen) {
      freeze(r, rb.freeze_all);
      b.frozen = rb.freeze_all;
      changed = true;
    }
    if (changed && b.applied) r.activate(true);
    b.applied = true;
  }

  static void freeze(btRigidBody& r, bool on) {
    const btScalar f = on ? 0 : 1;
    r.setLinearFactor(btVector3(f, f, f));
    r.setAngularFactor(btVector3(f, f, f));
    if (on) {
      r.setLinearVelocity(btVector3(0, 0, 0));
      r.setAngularVelocity(btVector3(0, 0, 0));
    }
    r.activate(true);
  }

  // Sleeping bodies do not notice a support going away; wake the ones near it.
  void wake_around(const btCollisionObject& o) {
    struct Waker : btBroadphaseAabbCallback {
      bool process(const btBroadphaseProxy* proxy) override {
        auto* co = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (!co->isStaticOrKinematicObject()) co->activate(true);
        return true;
      }
    } waker;
    btVector3 lo, hi;
    o.getCollisionShape()->getAabb(o.getWorldTransform(), lo, hi);
    const btVector3 pad(0.05f, 0.05f, 0.05f);
    broadphase.aabbTest(lo - pad, hi + pad, waker);
  }

  void wake_triggers_around(const btCollisionObject& o) {
    struct Waker : btBroadphaseAabbCallback {
      bool process(const btBroadphaseProxy* proxy) override {
        auto* co = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (co->getUserIndex() == kPartOwner) {
          auto* part = static_cast<Part*>(co->getUserPointer());
          if (part->kind == Kind::Trigger) part->fresh = true;
        }
        return true;
      }
    } waker;
    btVector3 lo, hi;
    o.getCollisionShape()->getAabb(o.getWorldTransform(), lo, hi);
    broadphase.aabbTest(lo, hi, waker);
  }

  // ---- Before a step: what the scene changed ----

  void sync_from_scene() {
    // Switches noticed from the fields: a kinematic flag written directly, a collider's size.
    std::vector<Part*> redo;
    for (auto& p : parts) {
      if (p->kind == Kind::Pending || p->kind == Kind::Inert) continue;
      const bool unwatched = p->watching && (!p->watched || !p->watched->is_kinematic);
      if (unwatched || key_of(*p->collider) != p->key) redo.push_back(p.get());
    }
    for (Part* p : redo) detach(*p);
    std::vector<Body*> now_kinematic;
    for (auto& b : bodies)
      if (b->rb->is_kinematic) now_kinematic.push_back(b.get());
    for (Body* b : now_kinematic) rigidbody_changed(*b->rb);
    flush();

    for (auto& p : parts) {
      if (p->kind != Kind::Solid && p->kind != Kind::Trigger) continue;
      const glm::mat4 m = p->collider->object().transform().world_matrix();
      const bool moved = m != p->world;
      if (moved) follow(*p, m);
      if (p->kind == Kind::Trigger) {
        // A trigger that stays put sleeps: Bullet then skips its pairs with sleeping bodies and
        // statics, whose contacts cannot have changed, and keeps their last contact points.
        p->object->forceActivationState(moved || p->fresh ? ACTIVE_TAG : ISLAND_SLEEPING);
        p->fresh = false;
      }
    }
    for (auto& b : bodies) {
      Rigidbody& rb = *b->rb;
      btRigidBody& r = *b->rigid;
      apply(*b);
      const Transform& t = rb.object().transform();
      if (t.local_position() != b->local_position || t.local_euler() != b->local_euler) {
        // Moved by a script: the body jumps there and keeps its velocity.
        const Pose frame = decompose(t.world_matrix());
        r.setWorldTransform(bt_pose(frame.position, frame.rotation));
        r.setInterpolationWorldTransform(r.getWorldTransform());
        r.activate(true);
        world.updateSingleAabb(&r);
        b->local_position = t.local_position();
        b->local_euler = t.local_euler();
      }
      if (rb.pending_force_ != glm::vec3(0.0f)) {
        r.applyCentralForce(bt(rb.pending_force_));
        r.activate(true);
        rb.pending_force_ = glm::vec3(0.0f);
      }
    }
  }

  // Moves a static, kinematic or trigger part to its object's new world matrix `m`.
  void follow(Part& p, const glm::mat4& m) {
    const Pose pose = pose_of(p, m);
    if (glm::any(glm::greaterThan(glm::abs(pose.scale - p.scale), glm::vec3(1e-5f * max3(p.scale) + 1e-7f)))) {
      std::vector<Body*> dirty;
      detach(p);
      build(p, dirty);
      for (Body* b : dirty) rebuild(*b);
      return;
    }
    p.world = m;
    p.object->setWorldTransform(bt_pose(pose.position, pose.rotation));
    if (p.kind == Kind::Solid) {
      auto& solid = static_cast<btRigidBody&>(*p.object);
      if (!p.kinematic) {
        // The first move turns a static collider kinematic: Bullet then gives it the velocity
        // of its moves, so what it pushes is carried along rather than squeezed out.
        world.removeRigidBody(&solid);
        solid.setCollisionFlags((solid.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                                btCollisionObject::CF_KINEMATIC_OBJECT);
        add_solid(p, solid);
        p.kinematic = true;
      }
      solid.activate(true);  // an awake kinematic object wakes what it touches
    }
    world.updateSingleAabb(p.object.get());
  }

  // Everything asleep, nothing moved by the scene since the last step (that wakes what it
  // moves) and no contact waiting for scripts to start: a step would change nothing.
  bool at_rest() const {
    if (waiting) return false;
    const btCollisionObjectArray& objects = world.getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i)
      if (objects[i]->isActive()) return false;
    return true;
  }

  // ---- After a step ----

  void write_back() {
    for (auto& b : bodies) {
      btRigidBody& r = *b->rigid;
      if (!r.isActive()) continue;
      Transform& t = b->rb->object().transform();
      const btTransform& pose = r.getWorldTransform();
      t.set_world_position(to_glm(pose.getOrigin()));
      t.set_world_rotation(to_glm(pose.getRotation()));
      b->local_position = t.local_position();
      b->local_euler = t.local_euler();
    }
  }

  // The part a Bullet object stands for; for a simulated body, the shape `child` of it.
  static Part* part_at(const btCollisionObject* co, int child) {
    if (co->getUserIndex() == kPartOwner) return static_cast<Part*>(co->getUserPointer());
    if (co->getUserIndex() == kBodyOwner) {
      auto* b = static_cast<Body*>(co->getUserPointer());
      if (b->parts.empty()) return nullptr;
      return child >= 0 && child < static_cast<int>(b->parts.size()) ? b->parts[static_cast<std::size_t>(child)]
                                                                     : b->parts.front();
    }
    return nullptr;
  }

  static bool counts(const Part& trigger, const Part& other) {
    if (other.collider->ground) return false;
    if (&trigger.collider->object() == &other.collider->object()) return false;
    const Rigidbody* other_carrier = other.body ? other.body->rb : other.carrier;
    return !(trigger.carrier && trigger.carrier == other_carrier);
  }

  // The trigger contacts touching now, in no particular order and perhaps twice: the ghosts'
  // pairs are bounding boxes only, so each is confirmed by a contact point of the step's own
  // collision pass. One walk over the step's manifolds (a ghost pair's manifold is among them),
  // in the dispatcher's order, which stays the same while nothing starts or stops touching.
  std::vector<Contact> touching() const {
    std::vector<Contact> out;
    const btDispatcher& d = *world.getDispatcher();
    for (int m = 0; m < d.getNumManifolds(); ++m) {
      const btPersistentManifold& mf = *const_cast<btDispatcher&>(d).getManifoldByIndexInternal(m);
      for (const bool own_first : {true, false}) {
        const btCollisionObject* own = own_first ? mf.getBody0() : mf.getBody1();
        if (own->getInternalType() != btCollisionObject::CO_GHOST_OBJECT || own->getUserIndex() != kPartOwner) continue;
        const Part* p = static_cast<const Part*>(own->getUserPointer());
        if (p->kind != Kind::Trigger) continue;
        const btCollisionObject* other = own_first ? mf.getBody1() : mf.getBody0();
        for (int k = 0; k < mf.getNumContacts(); ++k) {
          const btManifoldPoint& pt = mf.getContactPoint(k);
          if (pt.getDistance() > 0) continue;
          const Part* q = part_at(other, own_first ? pt.m_index1 : pt.m_index0);
          if (q && counts(*p, *q)) {
            if (q->kind == Kind::Trigger && q->serial < p->serial) out.push_back({q->serial, p->serial});
            else out.push_back({p->serial, q->serial});
          }
          break;
        }
      }
    }
    return out;
  }

  Part* by_serial(std::uint64_t s) const {
    auto it = std::lower_bound(parts.begin(), parts.end(), s, by_serial_order<Part>);
    return it == parts.end() || (*it)->serial != s ? nullptr : it->get();
  }

  void report_trigger_contacts() {
    std::vector<Contact> found = touching();
    // The same points in the same order as the last step, and nothing waiting: nothing began
    // or ended (a world at rest, or one whose triggers see only sleeping bodies).
    if (!waiting && found == last_found) return;
    last_found = found;
    std::vector<Contact> now = std::move(found);
    std::sort(now.begin(), now.end());
    now.erase(std::unique(now.begin(), now.end()), now.end());
    std::vector<Contact> begun;
    std::set_difference(now.begin(), now.end(), contacts.begin(), contacts.end(), std::back_inserter(begun));
    // A contact of an object whose scripts have not started yet waits for them.
    waiting = std::erase_if(begun, [&](const Contact& c) {
                if (ready(by_serial(c.a)->collider->object()) && ready(by_serial(c.b)->collider->object()))
                  return false;
                now.erase(std::lower_bound(now.begin(), now.end(), c));
                return true;
              }) > 0;
    contacts = std::move(now);

    struct Event {
      std::weak_ptr<Component> trigger, other;
    };
    std::vector<Event> events;
    events.reserve(begun.size());
    for (const Contact& c : begun) events.push_back({by_serial(c.a)->alive, by_serial(c.b)->alive});
    // The scripts called may switch colliders off or destroy them; each call checks again.
    for (const Event& e : events) {
      auto t = std::static_pointer_cast<Collider>(e.trigger.lock());
      auto o = std::static_pointer_cast<Collider>(e.other.lock());
      if (!t || !o) continue;
      tell(t->object(), *o, *t);
      tell(o->object(), *t, *o);
    }
  }

  static void tell(SceneObject& to, Collider& other, Collider& own) {
    const auto components = to.components();  // a script may add components meanwhile
    for (const auto& c : components) {
      if (!own.is_active_and_enabled() || !other.is_active_and_enabled()) return;
      if (c->is_active_and_enabled()) c->on_trigger_enter(other);
    }
  }

  // ---- Queries ----

  struct Sweep {
    bool hit = false;
    float fraction = 1.0f;
    glm::vec3 normal{0.0f};
    glm::vec3 point{0.0f};
  };

  // Sweeps a walker's capsule from `from` to `to` against what blocks walkers. Surfaces the
  // move does not go into (touched from the side or behind) are not in the way.
  Sweep sweep(const btConvexShape& shape, const btCollisionObject* self, glm::vec3 from, glm::vec3 to) {
    if (glm::length(to - from) < 1e-6f) return {};
    struct Callback : btCollisionWorld::ClosestConvexResultCallback {
      const btCollisionObject* self = nullptr;
      btVector3 dir;
      Callback(const btVector3& a, const btVector3& b) : ClosestConvexResultCallback(a, b), dir((b - a).normalized()) {}
      bool needsCollision(btBroadphaseProxy* proxy) const override {
        return ClosestConvexResultCallback::needsCollision(proxy) && proxy->m_clientObject != self;
      }
      btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normal_in_world) override {
        const btMatrix3x3& basis = r.m_hitCollisionObject->getWorldTransform().getBasis();
        const btVector3 n = normal_in_world ? r.m_hitNormalLocal : basis * r.m_hitNormalLocal;
        if (n.dot(dir) > -1e-4f) return 1;
        return ClosestConvexResultCallback::addSingleResult(r, normal_in_world);
      }
    } cb(bt(from), bt(to));
    cb.self = self;
    cb.m_collisionFilterGroup = kQuery;
    cb.m_collisionFilterMask = kBlocksWalkers;
    const btQuaternion upright(0, 0, 0, 1);
    world.convexSweepTest(&shape, btTransform(upright, bt(from)), btTransform(upright, bt(to)), cb);
    if (!cb.hasHit()) return {};
    return {true, static_cast<float>(cb.m_closestHitFraction), glm::normalize(to_glm(cb.m_hitNormalWorld)),
            to_glm(cb.m_hitPointWorld)};
  }

  // The upward face below `at` (within 5 cm), as walkers see it: a capsule's round bottom meets
  // the edge of a kerb with a steep normal, though the kerb's top is flat.
  bool flat_below(glm::vec3 at, const btCollisionObject* self, float walkable) {
    const btVector3 from = bt(at + glm::vec3(0, 0.05f, 0)), to = bt(at - glm::vec3(0, 0.05f, 0));
    struct Callback : btCollisionWorld::ClosestRayResultCallback {
      using ClosestRayResultCallback::ClosestRayResultCallback;
      const btCollisionObject* self = nullptr;
      bool needsCollision(btBroadphaseProxy* proxy) const override {
        return ClosestRayResultCallback::needsCollision(proxy) && proxy->m_clientObject != self;
      }
    } cb(from, to);
    cb.self = self;
    cb.m_collisionFilterGroup = kQuery;
    cb.m_collisionFilterMask = kBlocksWalkers;
    world.rayTest(from, to, cb);
    return cb.hasHit() && cb.m_hitNormalWorld.normalized().y() >= walkable;
  }

  // Pushes a capsule at `p` out of what it is stuck in (a wall moved into it, say).
  void recover(const btCollisionShape& shape, const btCollisionObject* self, glm::vec3& p) {
    for (int round = 0; round < 4; ++round) {
      btCollisionObject probe;
      probe.setCollisionShape(const_cast<btCollisionShape*>(&shape));
      probe.setWorldTransform(btTransform(btQuaternion(0, 0, 0, 1), bt(p)));
      struct Callback : btCollisionWorld::ContactResultCallback {
        const btCollisionObject* self = nullptr;
        const btCollisionObject* probe = nullptr;
        btVector3 push{0, 0, 0};
        btScalar deepest = 0;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
          return ContactResultCallback::needsCollision(proxy) && proxy->m_clientObject != self;
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                                 const btCollisionObjectWrapper*, int, int) override {
          const btScalar depth = -cp.getDistance();
          if (depth <= deepest) return 0;
          deepest = depth;
          // The normal points from the second object towards the first.
          push = (a->getCollisionObject() == probe ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB) * depth;
          return 0;
        }
      } cb;
      cb.self = self;
      cb.probe = &probe;
      cb.m_collisionFilterGroup = kQuery;
      cb.m_collisionFilterMask = kBlocksWalkers;
      world.contactTest(&probe, cb);
      if (cb.deepest <= 1e-4f) return;
      p += to_glm(cb.push) + glm::normalize(to_glm(cb.push)) * kSkin;
    }
  }
};

// ---------------------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine), impl_(std::make_unique<Impl>()) {
  engine_.provide(*this);
  engine_.add_system(this);
  scene_loaded();
}

PhysicsWorld::~PhysicsWorld() {
  engine_.remove_system(this);
  engine_.withdraw(*this);
}

glm::vec3 PhysicsWorld::gravity() const { return to_glm(impl_->world.getGravity()); }

std::size_t PhysicsWorld::collider_count() const {
  std::size_t n = 0;
  for (const auto& p : impl_->parts) n += p->kind != Impl::Kind::Pending && p->kind != Impl::Kind::Inert;
  return n;
}

std::size_t PhysicsWorld::body_count() const { return impl_->bodies.size(); }

void PhysicsWorld::set_sleeping_allowed(bool on) {
  impl_->sleeping = on;
  for (auto& b : impl_->bodies) {
    if (on) b->rigid->forceActivationState(ACTIVE_TAG);
    else b->rigid->setActivationState(DISABLE_DEACTIVATION);
    b->rigid->activate(true);
  }
}

void PhysicsWorld::collider_on(Collider& c) { impl_->add(c); }

void PhysicsWorld::collider_off(Collider& c) {
  if (auto it = impl_->part_of.find(&c); it != impl_->part_of.end()) impl_->remove(*it->second);
}

void PhysicsWorld::rigidbody_changed(Rigidbody& rb) { impl_->rigidbody_changed(rb); }

void PhysicsWorld::physics_step(float seconds) {
  impl_->sync_from_scene();
  if (impl_->at_rest()) return;
  impl_->world.stepSimulation(seconds, 0);
  impl_->write_back();
  impl_->report_trigger_contacts();
}

void PhysicsWorld::scene_loaded() {
  Impl& w = *impl_;
  // What belonged to destroyed objects goes; colliders that went live unseen come in.
  std::vector<Impl::Body*> dead_bodies;
  for (auto& b : w.bodies)
    if (b->alive.expired() || b->rb->destroyed() || !b->rb->is_active_and_enabled()) dead_bodies.push_back(b.get());
  for (Impl::Body* b : dead_bodies) w.destroy(*b);
  std::vector<Impl::Part*> dead_parts;
  for (auto& p : w.parts)
    if (p->alive.expired() || !p->collider->is_active_and_enabled()) dead_parts.push_back(p.get());
  for (Impl::Part* p : dead_parts) w.remove(*p);
  for (Collider* c : engine_.find_components<Collider>())
    if (c->is_active_and_enabled()) w.add(*c);
}

void PhysicsWorld::object_destroyed(SceneObject& o) {
  Impl& w = *impl_;
  for (const auto& c : o.components()) {
    if (auto it = w.part_of.find(dynamic_cast<Collider*>(c.get())); it != w.part_of.end()) w.remove(*it->second);
    if (auto it = w.body_of.find(dynamic_cast<Rigidbody*>(c.get())); it != w.body_of.end()) w.destroy(*it->second);
  }
}

bool PhysicsWorld::raycast(glm::vec3 from, glm::vec3 to, RaycastHit& hit, const SceneObject* ignore) {
  impl_->flush();
  const float length = glm::length(to - from);
  if (length < 1e-6f) return false;
  struct Callback : btCollisionWorld::ClosestRayResultCallback {
    using ClosestRayResultCallback::ClosestRayResultCallback;
    const SceneObject* ignore = nullptr;
    int child = -1;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      if (!ClosestRayResultCallback::needsCollision(proxy)) return false;
      if (!ignore) return true;
      const auto* co = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      const void* owner = co->getUserPointer();
      const SceneObject* o = nullptr;
      if (co->getUserIndex() == kPartOwner) o = &static_cast<const Impl::Part*>(owner)->collider->object();
      else if (co->getUserIndex() == kBodyOwner) o = &static_cast<const Impl::Body*>(owner)->rb->object();
      return !o || !at_or_below(*o, *ignore);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override {
      child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;  // a compound's shape
      return ClosestRayResultCallback::addSingleResult(r, normal_in_world);
    }
  } cb(bt(from), bt(to));
  cb.ignore = ignore;
  cb.m_collisionFilterGroup = kQuery;
  cb.m_collisionFilterMask = kBlocksRays;
  impl_->world.rayTest(bt(from), bt(to), cb);
  if (!cb.hasHit()) return false;
  Impl::Part* p = Impl::part_at(cb.m_collisionObject, cb.child);
  if (!p) return false;
  hit.point = to_glm(cb.m_hitPointWorld);
  hit.normal = glm::normalize(to_glm(cb.m_hitNormalWorld));
  hit.distance = static_cast<float>(cb.m_closestHitFraction) * length;
  hit.collider = p->collider;
  hit.object = &p->collider->object();
  return true;
}

bool PhysicsWorld::move_character(CharacterController& c, glm::vec3 d) {
  Impl& w = *impl_;
  w.flush();
  SceneObject& o = c.object();
  const glm::mat4 m = o.transform().world_matrix();
  const Pose pose = decompose(m);
  const glm::vec3 start = glm::vec3(m * glm::vec4(c.center, 1.0f));
  const glm::vec3 offset = start - pose.position;  // from the object's origin to the capsule's centre
  auto shape = capsule(c.radius, c.height, pose.scale);
  const auto& convex = static_cast<const btConvexShape&>(*shape);
  auto it = w.part_of.find(&c);
  Impl::Part* part = it != w.part_of.end() ? it->second : nullptr;
  const btCollisionObject* self = part ? part->object.get() : nullptr;
  const float walkable = std::cos(glm::radians(std::clamp(c.slope_limit, 0.0f, 90.0f)));
  const float step = std::max(c.step_offset, 0.0f);
  const bool was_grounded = c.is_grounded();

  glm::vec3 p = start;
  w.recover(*shape, self, p);

  // Moves p along `move`, sliding along what it meets. Across the ground, surfaces steeper than
  // the slope limit count as upright walls, so they are not climbed.
  auto slide = [&](glm::vec3 move, bool across) {
    for (int i = 0; i < 4; ++i) {
      const float len = glm::length(move);
      if (len < 1e-5f) return;
      const Impl::Sweep s = w.sweep(convex, self, p, p + move);
      if (!s.hit) {
        p += move;
        return;
      }
      const float travel = std::max(0.0f, s.fraction * len - kSkin);
      p += move / len * travel;
      glm::vec3 n = s.normal;
      if (across && n.y < walkable) {
        n.y = 0;
        if (glm::length(n) < 1e-4f) return;
        n = glm::normalize(n);
      }
      move = move / len * (len - travel);
      move -= n * glm::dot(move, n);
    }
  };

  const glm::vec3 across(d.x, 0, d.z);
  const bool walking = glm::length(across) > 1e-6f;
  // Up: the rise asked for, then a step's height to walk up steps with.
  const float rise = std::max(d.y, 0.0f);
  const float up = rise + (walking ? step : 0.0f);
  float lifted = 0;
  if (up > 0) {
    const Impl::Sweep s = w.sweep(convex, self, p, p + glm::vec3(0, up, 0));
    lifted = s.hit ? std::max(0.0f, s.fraction * up - kSkin) : up;
    p.y += lifted;
  }
  const float stepped = std::max(0.0f, lifted - rise);
  // Across.
  slide(across, true);
  // Down: back off the step, the fall asked for, and (standing before) a step's height more to
  // follow the ground down steps and slopes.
  const float fall = stepped + std::max(-d.y, 0.0f);
  const float reach = fall + (was_grounded && d.y <= 0 ? step : 0.0f);
  bool grounded = false;
  if (reach > 0) {
    const Impl::Sweep s = w.sweep(convex, self, p, p - glm::vec3(0, reach, 0));
    bool stands = s.hit && s.normal.y >= walkable;
    if (s.hit && !stands) {
      // Landing on an edge: look just past it, away from the capsule's axis.
      glm::vec3 out(s.point.x - p.x, 0, s.point.z - p.z);
      if (glm::length(out) > 1e-4f) stands = w.flat_below(s.point + glm::normalize(out) * 0.01f, self, walkable);
    }
    if (stands) {
      p.y -= std::max(0.0f, s.fraction * reach - kSkin);
      grounded = true;
    } else if (s.hit) {
      const float dropped = std::min(std::max(0.0f, s.fraction * reach - kSkin), fall);
      p.y -= dropped;
      slide(glm::vec3(0, dropped - fall, 0), false);  // too steep to stand on: slide down it
    } else {
      p.y -= fall;
    }
  }

  o.transform().set_world_position(p - offset);
  if (part && part->kind == Impl::Kind::Solid) w.follow(*part, o.transform().world_matrix());
  return grounded;
}

}  // namespace gw
