#include "autoplay/path_planner.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <queue>

#include "platform/core/scene_object.hpp"
#include "platform/physics/collider.hpp"

namespace autoplay {

float wrapped(float degrees) {
  degrees = std::fmod(degrees, 360.0f);
  if (degrees < 0) degrees += 360.0f;
  return degrees > 180.0f ? degrees - 360.0f : degrees;
}

// How far the point `p` (ground plane) is from the footprint of a solid collider.
float clearance(const gw::Collider& c, glm::vec2 p) {
  const glm::mat4 m = c.object().transform().world_matrix();
  const glm::vec3 sx(m[0]), sy(m[1]), sz(m[2]);
  if (const auto* box = dynamic_cast<const gw::BoxCollider*>(&c)) {
    const glm::vec3 centre = glm::vec3(m * glm::vec4(box->center, 1.0f));
    const glm::vec3 d(p.x - centre.x, 0.0f, p.y - centre.z);
    // Along each of the box's own axes laid flat; boxes in the levels stand upright.
    float out = 0.0f;
    const glm::vec3 axes[2] = {sx, sz};
    const float halves[2] = {0.5f * box->size.x, 0.5f * box->size.z};
    for (int i = 0; i < 2; ++i) {
      glm::vec3 a(axes[i].x, 0.0f, axes[i].z);
      const float len = glm::length(a);
      if (len < 1e-5f) continue;
      const float along = std::abs(glm::dot(d, a / len));
      const float gap = along - halves[i] * len;
      if (gap > 0) out += gap * gap;
    }
    return std::sqrt(out);
  }
  float radius = 0.5f;
  if (const auto* s = dynamic_cast<const gw::SphereCollider*>(&c))
    radius = s->radius * std::max({glm::length(sx), glm::length(sy), glm::length(sz)});
  else if (const auto* k = dynamic_cast<const gw::CapsuleCollider*>(&c))
    radius = k->radius * std::max(glm::length(sx), glm::length(sz));
  const glm::vec3 centre = glm::vec3(m * glm::vec4(c.center, 1.0f));
  return std::max(0.0f, glm::distance(p, flat(centre)) - radius);
}

std::vector<glm::vec2> plan_path(const PathRequest& r, const std::vector<const gw::Collider*>& solids) {
  const glm::vec2 start = r.start, aim = r.aim;
  const float kCell = r.cell;
  std::vector<glm::vec2> path;
  const glm::vec2 lo = glm::min(start, aim) - glm::vec2(20.0f), hi = glm::max(start, aim) + glm::vec2(20.0f);
  const int nx = static_cast<int>((hi.x - lo.x) / kCell) + 1, nz = static_cast<int>((hi.y - lo.y) / kCell) + 1;
  auto centre = [&](int i, int k) { return lo + glm::vec2((static_cast<float>(i) + 0.5f) * kCell, (static_cast<float>(k) + 0.5f) * kCell); };
  // Only the solids near the way are looked at for each cell.
  std::vector<const gw::Collider*> near;
  const glm::vec2 mid = 0.5f * (lo + hi);
  for (const gw::Collider* c : solids)
    if (clearance(*c, mid) < 0.5f * glm::length(hi - lo) + r.radius) near.push_back(c);
  std::vector<float> cost(static_cast<std::size_t>(nx * nz), 1.0f);
  for (int k = 0; k < nz; ++k)
    for (int i = 0; i < nx; ++i) {
      float gap = std::numeric_limits<float>::max();
      for (const gw::Collider* c : near) gap = std::min(gap, clearance(*c, centre(i, k)));
      // Blocked cells stay passable at a price, so a machine that starts in a tight spot gets out.
      cost[static_cast<std::size_t>(k * nx + i)] = gap < 0.3f ? 200.0f : gap < r.radius ? 30.0f : 1.0f;
    }
  auto cell_of = [&](glm::vec2 p) {
    return glm::ivec2(std::clamp(static_cast<int>((p.x - lo.x) / kCell), 0, nx - 1),
                      std::clamp(static_cast<int>((p.y - lo.y) / kCell), 0, nz - 1));
  };
  auto off_reach = [&](int i, int k) { return std::abs(glm::distance(centre(i, k), aim) - r.reach); };
  auto free_at = [&](glm::vec2 p) { const glm::ivec2 c = cell_of(p); return cost[static_cast<std::size_t>(c.y * nx + c.x)] <= 1.0f; };
  const float goal_cost = r.goal_near_walls ? 30.0f : 1.0f;
  const float goal_band = r.reach > 0.0f ? r.tolerance * 0.7f : 0.75f * kCell;  // on it: the nearest cell

  // A* to any free cell on the circle of the planned reach round the aim point.
  const glm::ivec2 s = cell_of(start);
  std::vector<float> g(cost.size(), std::numeric_limits<float>::max());
  std::vector<int> from(cost.size(), -1);
  using Item = std::pair<float, int>;
  std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
  const int s_id = s.y * nx + s.x;
  g[static_cast<std::size_t>(s_id)] = 0;
  open.push({0, s_id});
  int goal = -1;
  while (!open.empty()) {
    const int id = open.top().second;
    open.pop();
    const int i = id % nx, k = id / nx;
    if (off_reach(i, k) < goal_band && cost[static_cast<std::size_t>(id)] <= goal_cost) {
      goal = id;
      break;
    }
    for (int dk = -1; dk <= 1; ++dk)
      for (int di = -1; di <= 1; ++di) {
        if (!di && !dk) continue;
        const int ni = i + di, nk = k + dk;
        if (ni < 0 || nk < 0 || ni >= nx || nk >= nz) continue;
        const int n = nk * nx + ni;
        const float step = (di && dk ? 1.4142f : 1.0f) * kCell * cost[static_cast<std::size_t>(n)];
        const float ng = g[static_cast<std::size_t>(id)] + step;
        if (ng >= g[static_cast<std::size_t>(n)]) continue;
        g[static_cast<std::size_t>(n)] = ng;
        from[static_cast<std::size_t>(n)] = id;
        open.push({ng + std::max(0.0f, off_reach(ni, nk) - r.tolerance), n});
      }
  }
  if (goal < 0) return path;
  std::vector<glm::vec2> cells;
  for (int id = goal; id >= 0 && id != s_id; id = from[static_cast<std::size_t>(id)]) cells.push_back(centre(id % nx, id / nx));
  std::reverse(cells.begin(), cells.end());
  if (cells.empty()) cells.push_back(centre(goal % nx, goal / nx));
  // Straighten: from each corner, on to the farthest cell in plain sight.
  auto clear_line = [&](glm::vec2 a, glm::vec2 b) {
    const int n = static_cast<int>(glm::distance(a, b) / (kCell * 0.5f)) + 1;
    for (int j = 1; j <= n; ++j)
      if (!free_at(glm::mix(a, b, static_cast<float>(j) / static_cast<float>(n)))) return false;
    return true;
  };
  glm::vec2 corner = start;
  std::size_t j = 0;
  while (j < cells.size()) {
    std::size_t far = j;
    for (std::size_t m = cells.size(); m-- > j;)
      if (clear_line(corner, cells[m])) {
        far = m;
        break;
      }
    path.push_back(cells[far]);
    corner = cells[far];
    j = far + 1;
  }
  return path;
}

Pedals steer_to(const gw::Transform& machine, glm::vec2 waypoint, bool turns_on_spot, float slow) {
  Pedals p;
  const glm::vec2 at = flat(machine.world_position());
  const float err = wrapped(yaw_of(waypoint - at) - yaw_of(flat(machine.forward())));
  if (turns_on_spot) {
    if (std::abs(err) > 25.0f) {
      p.steer = err > 0 ? 1.0f : -1.0f;
      return p;
    }
    p.steer = std::clamp(err / 15.0f, -1.0f, 1.0f);
    p.throttle = slow;
    return p;
  }
  if (std::abs(err) > 110.0f) {  // behind: back round toward it, wheels the other way
    p.throttle = -0.6f;
    p.steer = err > 0 ? -1.0f : 1.0f;
    return p;
  }
  p.steer = std::clamp(err / 25.0f, -1.0f, 1.0f);
  p.throttle = std::min(slow, std::abs(err) > 45.0f ? 0.45f : 1.0f);
  return p;
}

}  // namespace autoplay
