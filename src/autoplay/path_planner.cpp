#include "autoplay/path_planner.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <queue>
#include <tuple>

#include "platform/core/scene_object.hpp"
#include "platform/physics/collider.hpp"

namespace autoplay {

float wrapped(float degrees) {
  degrees = std::fmod(degrees, 360.0f);
  if (degrees < 0) degrees += 360.0f;
  return degrees > 180.0f ? degrees - 360.0f : degrees;
}

Footprint::Footprint(const gw::Collider& c) {
  const glm::mat4 m = c.object().transform().world_matrix();
  const glm::vec3 sx(m[0]), sy(m[1]), sz(m[2]);
  if (c.shape() == gw::Collider::Shape::Box) {
    const auto& box = static_cast<const gw::BoxCollider&>(c);
    const glm::vec3 at = glm::vec3(m * glm::vec4(box.center, 1.0f));
    centre_ = {at.x, at.z};
    box_ = true;
    // Along each of the box's own axes laid flat; boxes in the levels stand upright.
    const glm::vec3 axes[2] = {sx, sz};
    const float halves[2] = {0.5f * box.size.x, 0.5f * box.size.z};
    for (int i = 0; i < 2; ++i) {
      const glm::vec3 a(axes[i].x, 0.0f, axes[i].z);
      const float len = glm::length(a);
      if (len < 1e-5f) continue;
      axis_[i] = glm::vec2(a.x / len, a.z / len);
      half_[i] = halves[i] * len;
      used_[i] = true;
    }
    return;
  }
  if (c.shape() == gw::Collider::Shape::Sphere)
    radius_ = static_cast<const gw::SphereCollider&>(c).radius * std::max({glm::length(sx), glm::length(sy), glm::length(sz)});
  else if (c.shape() == gw::Collider::Shape::Capsule)
    radius_ = static_cast<const gw::CapsuleCollider&>(c).radius * std::max(glm::length(sx), glm::length(sz));
  const glm::vec3 at = glm::vec3(m * glm::vec4(c.center, 1.0f));
  centre_ = {at.x, at.z};
}

float Footprint::clearance(glm::vec2 p) const {
  if (!box_) return std::max(0.0f, glm::distance(p, centre_) - radius_);
  const glm::vec2 d = p - centre_;
  float out = 0.0f;
  for (int i = 0; i < 2; ++i) {
    if (!used_[i]) continue;
    const float gap = std::abs(glm::dot(d, axis_[i])) - half_[i];
    if (gap > 0) out += gap * gap;
  }
  return std::sqrt(out);
}

bool Footprint::bounds(float within, glm::vec2& half_size) const {
  if (!box_) {
    half_size = glm::vec2(radius_ + within);
    return true;
  }
  if (!used_[0] || !used_[1]) return false;  // a box lying on its side: a slab without end
  // Closer than `within` means inside both slabs |d . axis_i| < half_i + within: a
  // parallelogram, whose corners bound it.
  const glm::vec2 u = axis_[0], v = axis_[1];
  const float det = u.x * v.y - u.y * v.x;
  if (std::abs(det) < 0.05f) return false;
  const float w0 = half_[0] + within, w1 = half_[1] + within;
  half_size = glm::vec2(std::abs(v.y) * w0 + std::abs(u.y) * w1, std::abs(v.x) * w0 + std::abs(u.x) * w1) / std::abs(det);
  return true;
}

float clearance(const gw::Collider& c, glm::vec2 p) { return Footprint(c).clearance(p); }

namespace {

constexpr float kBlocked = 200.0f;  // the price of a cell closer than kTouching to a solid
constexpr float kTight = 30.0f;     // the price of a cell closer than the request's radius
constexpr float kTouching = 0.3f;

// The square cells round the start and the aim, 20 m beyond both either way.
struct Grid {
  glm::vec2 lo{0.0f};
  float cell = 0.5f;
  int nx = 0, nz = 0;

  explicit Grid(const PathRequest& r) : cell(r.cell) {
    lo = glm::min(r.start, r.aim) - glm::vec2(20.0f);
    const glm::vec2 hi = glm::max(r.start, r.aim) + glm::vec2(20.0f);
    nx = static_cast<int>((hi.x - lo.x) / cell) + 1;
    nz = static_cast<int>((hi.y - lo.y) / cell) + 1;
  }
  std::size_t size() const { return static_cast<std::size_t>(nx) * static_cast<std::size_t>(nz); }
  glm::vec2 hi() const { return lo + glm::vec2(static_cast<float>(nx), static_cast<float>(nz)) * cell; }
  glm::vec2 centre(int i, int k) const {
    return lo + glm::vec2((static_cast<float>(i) + 0.5f) * cell, (static_cast<float>(k) + 0.5f) * cell);
  }
  glm::vec2 centre(int id) const { return centre(id % nx, id / nx); }
  int id_of(glm::vec2 p) const {
    const int i = std::clamp(static_cast<int>((p.x - lo.x) / cell), 0, nx - 1);
    const int k = std::clamp(static_cast<int>((p.y - lo.y) / cell), 0, nz - 1);
    return k * nx + i;
  }
  // The first and last cell index along one axis whose centres may lie in [from, to].
  static std::pair<int, int> span(float from, float to, float origin, float cell, int n) {
    const int a = static_cast<int>(std::floor((from - origin) / cell - 0.5f)) - 1;
    const int b = static_cast<int>(std::ceil((to - origin) / cell - 0.5f)) + 1;
    return {std::max(a, 0), std::min(b, n - 1)};
  }
};

// The price of crossing each cell: 1 in the open, more near the solids. Only the cells a
// solid's footprint can come near are measured against it.
std::vector<float> cell_costs(const Grid& grid, const PathRequest& r, const std::vector<const gw::Collider*>& solids) {
  const glm::vec2 mid = 0.5f * (grid.lo + grid.hi());
  const float near_enough = 0.5f * glm::length(grid.hi() - grid.lo) + r.radius;
  const float within = std::max(kTouching, r.radius);  // farther than this, a cell costs 1
  std::vector<float> gap(grid.size(), std::numeric_limits<float>::max());
  for (const gw::Collider* c : solids) {
    const Footprint f(*c);
    if (f.clearance(mid) >= near_enough) continue;
    int i0 = 0, i1 = grid.nx - 1, k0 = 0, k1 = grid.nz - 1;
    glm::vec2 half;
    if (f.bounds(within, half)) {
      std::tie(i0, i1) = Grid::span(f.centre().x - half.x, f.centre().x + half.x, grid.lo.x, grid.cell, grid.nx);
      std::tie(k0, k1) = Grid::span(f.centre().y - half.y, f.centre().y + half.y, grid.lo.y, grid.cell, grid.nz);
    }
    for (int k = k0; k <= k1; ++k)
      for (int i = i0; i <= i1; ++i) {
        float& g = gap[static_cast<std::size_t>(k * grid.nx + i)];
        g = std::min(g, f.clearance(grid.centre(i, k)));
      }
  }
  std::vector<float> cost(grid.size());
  // Blocked cells stay passable at a price, so a machine that starts in a tight spot gets out.
  for (std::size_t n = 0; n < gap.size(); ++n) cost[n] = gap[n] < kTouching ? kBlocked : gap[n] < r.radius ? kTight : 1.0f;
  return cost;
}

// A* from the start's cell to any cell on the circle of the planned reach round the aim point
// that is free enough to stand on. The cells on the way there, start excluded; empty when there
// is none.
std::vector<glm::vec2> search(const Grid& grid, const PathRequest& r, const std::vector<float>& cost) {
  auto off_reach = [&](int id) { return std::abs(glm::distance(grid.centre(id), r.aim) - r.reach); };
  const float goal_cost = r.goal_near_walls ? kTight : 1.0f;
  const float goal_band = r.reach > 0.0f ? r.tolerance * 0.7f : 0.75f * grid.cell;  // on it: the nearest cell
  const int s_id = grid.id_of(r.start);
  std::vector<float> g(cost.size(), std::numeric_limits<float>::max());
  std::vector<int> from(cost.size(), -1);
  using Item = std::pair<float, int>;
  std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
  g[static_cast<std::size_t>(s_id)] = 0;
  open.push({0, s_id});
  int goal = -1;
  while (!open.empty()) {
    const int id = open.top().second;
    open.pop();
    if (off_reach(id) < goal_band && cost[static_cast<std::size_t>(id)] <= goal_cost) {
      goal = id;
      break;
    }
    const int i = id % grid.nx, k = id / grid.nx;
    for (int dk = -1; dk <= 1; ++dk)
      for (int di = -1; di <= 1; ++di) {
        if (!di && !dk) continue;
        const int ni = i + di, nk = k + dk;
        if (ni < 0 || nk < 0 || ni >= grid.nx || nk >= grid.nz) continue;
        const int n = nk * grid.nx + ni;
        const float step = (di && dk ? 1.4142f : 1.0f) * grid.cell * cost[static_cast<std::size_t>(n)];
        const float ng = g[static_cast<std::size_t>(id)] + step;
        if (ng >= g[static_cast<std::size_t>(n)]) continue;
        g[static_cast<std::size_t>(n)] = ng;
        from[static_cast<std::size_t>(n)] = id;
        open.push({ng + std::max(0.0f, off_reach(n) - r.tolerance), n});
      }
  }
  std::vector<glm::vec2> cells;
  if (goal < 0) return cells;
  for (int id = goal; id >= 0 && id != s_id; id = from[static_cast<std::size_t>(id)]) cells.push_back(grid.centre(id));
  std::reverse(cells.begin(), cells.end());
  if (cells.empty()) cells.push_back(grid.centre(goal));
  return cells;
}

// From each corner, on to the farthest cell in plain sight (over free cells only).
std::vector<glm::vec2> straighten(const Grid& grid, glm::vec2 start, const std::vector<glm::vec2>& cells,
                                  const std::vector<float>& cost) {
  auto free_at = [&](glm::vec2 p) { return cost[static_cast<std::size_t>(grid.id_of(p))] <= 1.0f; };
  auto clear_line = [&](glm::vec2 a, glm::vec2 b) {
    const int n = static_cast<int>(glm::distance(a, b) / (grid.cell * 0.5f)) + 1;
    for (int j = 1; j <= n; ++j)
      if (!free_at(glm::mix(a, b, static_cast<float>(j) / static_cast<float>(n)))) return false;
    return true;
  };
  std::vector<glm::vec2> path;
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

}  // namespace

std::vector<glm::vec2> plan_path(const PathRequest& r, const std::vector<const gw::Collider*>& solids) {
  const Grid grid(r);
  const std::vector<float> cost = cell_costs(grid, r, solids);
  const std::vector<glm::vec2> cells = search(grid, r, cost);
  return straighten(grid, r.start, cells, cost);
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
