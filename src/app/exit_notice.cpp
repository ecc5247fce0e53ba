/*
 * Measures the wrapped text on each draw, so the band and its centring follow the screen's size.
 */
#include "app/exit_notice.hpp"

#include <imgui.h>

#include <algorithm>

void ExitNotice::on_ui_draw() {
  // The calls below need a current ImGui context.
  if (text.empty() || !ImGui::GetCurrentContext()) return;
  const ImVec2 screen = ImGui::GetIO().DisplaySize;
  ImDrawList* draw = ImGui::GetForegroundDrawList();
  // A height of 720 gives 30; below 432 the floor of 18 applies.
  const float size = std::max(18.0f, screen.y / 24.0f);
  const float margin = screen.x / 10.0f;
  const float wrap = screen.x - 2.0f * margin;
  const ImVec2 extent = ImGui::GetFont()->CalcTextSizeA(size, wrap, wrap, text.c_str());
  const float top = (screen.y - extent.y) / 2.0f;
  draw->AddRectFilled(ImVec2(0.0f, top - size), ImVec2(screen.x, top + extent.y + size), IM_COL32(20, 20, 20, 235));
  draw->AddText(ImGui::GetFont(), size, ImVec2(margin, top), IM_COL32(255, 210, 60, 255), text.c_str(), nullptr, wrap);
}
