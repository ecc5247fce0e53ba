// Looking components up by type: the answers follow the scene as it changes between two
// questions about the same type (the engine keeps each type's components between questions),
// in attach order, and a type asked for by an interface a component has besides Component
// gives that interface's own pointer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/core/type_info.hpp"

namespace {

struct Numbered {
  virtual ~Numbered() = default;
  virtual int number() const = 0;
};

// Component first, the interface second: a Numbered* is not the Component* it came from.
struct Marker : gw::Component, Numbered {
  int id = 0;
  int number() const override { return id; }
};

struct Other : gw::Component {};

std::vector<int> ids(const gw::Engine& e, bool include_inactive = false) {
  std::vector<int> out;
  for (const Numbered* n : e.find_components<Numbered>(include_inactive)) out.push_back(n->number());
  return out;
}

Marker& add_marker(gw::Engine& e, const std::string& name, int id) {
  Marker& m = gw::SceneObject::create(e, name).add_component<Marker>();
  m.id = id;
  return m;
}

}  // namespace

GW_COMPONENT(Marker, [](gw::TypeBuilder<Marker>& t) { t.field("id", &Marker::id); });
GW_COMPONENT(Other, [](gw::TypeBuilder<Other>&) {});

TEST(FindComponents, AnswersFollowTheSceneBetweenQuestionsAboutOneType) {
  gw::Engine e;
  ASSERT_TRUE(e.load_scene_json(R"({"objects": [
    {"name": "A", "components": [{"type": "Marker", "id": 1}]},
    {"name": "B", "components": [{"type": "Other"}]}]})"));
  EXPECT_EQ(ids(e), std::vector<int>({1}));

  // Added after the type was asked for: found, after the older one.
  Marker& second = add_marker(e, "C", 2);
  add_marker(e, "D", 3);
  EXPECT_EQ(ids(e), std::vector<int>({1, 2, 3}));
  EXPECT_EQ(e.find_component<Marker>()->id, 1);

  // Switched off: only when inactive ones are asked for; back on, found again.
  e.find("A")->set_active(false);
  EXPECT_EQ(ids(e), std::vector<int>({2, 3}));
  EXPECT_EQ(ids(e, true), std::vector<int>({1, 2, 3}));
  EXPECT_EQ(e.find_component<Marker>()->id, 2);
  e.find_path("/A")->set_active(true);
  EXPECT_EQ(ids(e), std::vector<int>({1, 2, 3}));

  // Destroyed: gone from the answer once the frame ends, and a newcomer takes its place.
  e.destroy(second);
  e.destroy(*e.find("D"));
  e.frame(1.0 / 60.0);
  EXPECT_EQ(ids(e), std::vector<int>({1}));
  add_marker(e, "E", 5);
  EXPECT_EQ(ids(e), std::vector<int>({1, 5}));

  // Another type asked in between changes nothing of the first.
  EXPECT_EQ(e.find_components<Other>().size(), 1u);
  EXPECT_EQ(e.find_components<gw::Component>().size(), 3u);

  // A new scene: only its own.
  ASSERT_TRUE(e.load_scene_json(R"({"objects": [{"name": "F", "components": [{"type": "Marker", "id": 7}]}]})"));
  EXPECT_EQ(ids(e), std::vector<int>({7}));
  EXPECT_EQ(e.find_component<Other>(), nullptr);
}
