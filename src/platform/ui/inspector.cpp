/*
 * Draws three ImGui windows every frame: the object tree, the chosen object's components and the
 * log. A click in the tree stores a weak reference, which the component window locks again on each
 * draw, so a destroyed object simply leaves nothing selected. Field values pass through the type's
 * field table and are turned into text. Log lines are moved from the capture into a bounded list
 * when the log is drawn.
 */
#include "platform/ui/inspector.hpp"

#include <imgui.h>

#include <cstdio>

#include "platform/core/component.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/type_info.hpp"

namespace gw {
namespace {

// Numbers short enough to read (floats come back from the table as doubles: 0.9599999785...).
std::string show(const nlohmann::json& j) {
  if (j.is_number_float()) {
    char buf[32];
    // Four significant digits: 0.9599999785 shows as 0.96, and 12345.6 as 1.235e+04.
    std::snprintf(buf, sizeof buf, "%.4g", j.get<double>());
    return buf;
  }
  if (j.is_array()) {
    std::string s = "[";
    // Elements go through this same function, so floats inside nested arrays are shortened too.
    for (std::size_t i = 0; i < j.size(); ++i) s += (i ? ", " : "") + show(j[i]);
    return s + "]";
  }
  // Whatever is left is printed as JSON, so strings keep their quotes and an empty one is still
  // visible.
  return j.dump();
}

}  // namespace

std::vector<Inspector::FieldRow> Inspector::fields_of(const Component& c) {
  std::vector<FieldRow> rows;
  for (const FieldInfo& f : c.type().fields) {
    FieldRow r{f.name, field_kind_name(f.kind), {}, f.hint};
    if (f.is_reference()) {
      // References show only whether they are filled. A list with two empty entries reads "2
      // unset", a single empty reference "unset"; a field without a counter reads "set".
      const int unset = f.unset_refs ? f.unset_refs(c) : 0;
      r.value = unset == 0 ? "set" : (f.is_list() ? std::to_string(unset) + " unset" : "unset");
    } else if (f.get_value) {
      r.value = show(f.get_value(c));
    }
    // The mark is added to the hint, so it turns up in the tooltip and not in the value.
    if (f.runtime_only) r.hint = r.hint.empty() ? "runtime" : r.hint + ", runtime";
    rows.push_back(std::move(r));
  }
  return rows;
}

// Moves newly captured lines to the end of the kept list, dropping the oldest beyond the limit.
// The capture is cleared afterwards, or the next call would append the same lines again. The
// returned reference is to the member itself, so its contents change with later calls.
const std::deque<std::string>& Inspector::log_lines() {
  for (const std::string& l : capture_.lines()) {
    lines_.push_back(l);
    if (lines_.size() > kLogLines) lines_.pop_front();
  }
  capture_.clear();
  return lines_;
}

void Inspector::select(SceneObject* o) { selected_ = o ? o->weak_from_this() : std::weak_ptr<SceneObject>(); }

// Draws one row and then, if it is open, its children by recursion. The object's address is the
// ImGui id, so siblings with equal names fold separately.
void Inspector::draw_tree(SceneObject& o) {
  ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
  if (o.children().empty()) flags |= ImGuiTreeNodeFlags_Leaf;
  if (selected() == &o) flags |= ImGuiTreeNodeFlags_Selected;
  if (!o.active_in_hierarchy()) ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.55f, 0.55f, 0.55f, 1.0f));
  const bool open = ImGui::TreeNodeEx(static_cast<void*>(&o), flags, "%s", o.name().c_str());
  // Popped before the children are drawn, so the grey covers this row alone; the condition must
  // match the push above or ImGui's style stack goes out of balance.
  if (!o.active_in_hierarchy()) ImGui::PopStyleColor();
  // A click that folds or unfolds the row does not change the selection.
  if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen()) select(&o);
  if (open) {
    for (const auto& c : o.children()) draw_tree(*c);
    // A leaf row also counts as open, so it needs this pop as well.
    ImGui::TreePop();
  }
}

void Inspector::draw(const Engine& engine) {
  const ImGuiIO& io = ImGui::GetIO();
  const float w = io.DisplaySize.x, h = io.DisplaySize.y;
  // Position and size are set once; after that the user's own moves and resizes stand.
  ImGui::SetNextWindowPos(ImVec2(8, 8), ImGuiCond_Once);
  ImGui::SetNextWindowSize(ImVec2(w * 0.3f, h * 0.62f), ImGuiCond_Once);
  ImGui::SetNextWindowBgAlpha(0.92f);
  if (ImGui::Begin("Scene")) {
    ImGui::Text("%s  |  %.0f fps  |  time scale %.2f", engine.scene_name().c_str(), io.Framerate,
                engine.time().time_scale());
    ImGui::Separator();
    for (const auto& r : engine.roots()) draw_tree(*r);
  }
  // ImGui wants End after every Begin, even when Begin returns false for a collapsed window.
  // Tables differ: EndTable goes only with a BeginTable that returned true.
  ImGui::End();

  ImGui::SetNextWindowPos(ImVec2(w - w * 0.36f - 8, 8), ImGuiCond_Once);
  ImGui::SetNextWindowSize(ImVec2(w * 0.36f, h * 0.62f), ImGuiCond_Once);
  ImGui::SetNextWindowBgAlpha(0.92f);
  if (ImGui::Begin("Components")) {
    SceneObject* o = selected();
    if (!o) {
      ImGui::TextDisabled("Choose an object in the scene's hierarchy.");
    } else {
      ImGui::Text("%s", o->path().c_str());
      ImGui::TextDisabled("tag \"%s\"  %s", o->tag().c_str(), o->active_in_hierarchy() ? "active" : "inactive");
      for (const auto& c : o->components()) {
        if (c->destroyed()) continue;
        // Two components of one type have the same title; the address keeps their headers and
        // tables apart.
        ImGui::PushID(c.get());
        const std::string title = c->type_name() + (c->enabled() ? "" : "  (off)");
        if (ImGui::CollapsingHeader(title.c_str(), ImGuiTreeNodeFlags_DefaultOpen) &&
            ImGui::BeginTable("fields", 2, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingStretchProp)) {
          for (const FieldRow& r : fields_of(*c)) {
            ImGui::TableNextRow();
            ImGui::TableSetColumnIndex(0);
            ImGui::TextUnformatted(r.name.c_str());
            if (ImGui::IsItemHovered())
              ImGui::SetTooltip("%s%s%s", r.kind.c_str(), r.hint.empty() ? "" : ": ", r.hint.c_str());
            ImGui::TableSetColumnIndex(1);
            ImGui::TextWrapped("%s", r.value.c_str());
          }
          ImGui::EndTable();
        }
        ImGui::PopID();
      }
    }
  }
  ImGui::End();

  // Starts 8 px below the upper windows and ends 8 px above the screen's edge: at a height of 720
  // it runs from 462.4 to 712.
  ImGui::SetNextWindowPos(ImVec2(8, h * 0.62f + 16), ImGuiCond_Once);
  ImGui::SetNextWindowSize(ImVec2(w - 16, h * 0.38f - 24), ImGuiCond_Once);
  ImGui::SetNextWindowBgAlpha(0.92f);
  if (ImGui::Begin("Log")) {
    for (const std::string& l : log_lines()) ImGui::TextUnformatted(l.c_str());
    // Follows new lines only while the view is within 4 px of the end, so scrolling up to read is
    // not undone.
    if (ImGui::GetScrollY() >= ImGui::GetScrollMaxY() - 4) ImGui::SetScrollHereY(1.0f);
  }
  ImGui::End();
}

}  // namespace gw
