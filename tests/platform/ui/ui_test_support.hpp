#pragma once
// Small UI scenes for the toolkit's tests: a canvas with rectangles placed in reference pixels,
// and a component whose operations record the taps that reach them.

#include <nlohmann/json.hpp>

#include <ostream>
#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/ui/ui_rect.hpp"

namespace gw {
inline void PrintTo(const UiRect& r, std::ostream* os) {
  *os << "(" << r.min.x << ", " << r.min.y << ")-(" << r.max.x << ", " << r.max.y << ")";
}
}  // namespace gw

namespace gw::test {

// Records every call of its two operations: "tap" and "pick(n)".
class TapLog : public Component {
public:
  std::vector<std::string> calls;
  void tap() { calls.push_back("tap"); }
  void pick(int n) { calls.push_back("pick(" + std::to_string(n) + ")"); }
};

using nlohmann::json;

// A RectTransform pinned by its top-left corner to the parent's top-left, in reference px.
inline json at(float x, float y, float w, float h) {
  return {{"type", "RectTransform"}, {"anchor_min", {0, 0}}, {"anchor_max", {0, 0}},
          {"pivot", {0, 0}},         {"offset", {x, y}},     {"size", {w, h}}};
}

// A tappable box whose button calls `handler` on /Log.
inline json button(const std::string& name, json rect, const std::string& handler, json more = json::object()) {
  json b = {{"type", "Button"}, {"on_click", handler}, {"target", "/Log"}};
  b.update(more);
  return {{"name", name}, {"components", json::array({rect, {{"type", "Image"}}, b})}};
}

inline json canvas(const std::string& name, json children, int order = 0) {
  return {{"name", name},
          {"components", json::array({{{"type", "Canvas"}, {"sorting_order", order}}})},
          {"children", children}};
}

inline std::string scene(json roots) {
  roots.push_back({{"name", "Log"}, {"components", json::array({{{"type", "TapLog"}}})}});
  return json{{"objects", roots}}.dump();
}

}  // namespace gw::test
