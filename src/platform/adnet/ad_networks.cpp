#include "platform/adnet/ad_networks.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/adnet/ad_settings.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/ref.hpp"
#include "platform/core/type_info.hpp"

namespace gw::adnet {
AdNetworks& AdNetworks::get() { return of(Engine::current()); }

AdNetworks& AdNetworks::of(Engine& engine) {
  if (AdNetworks* n = engine.service<AdNetworks>()) return *n;
  if (AdNetworks* found = engine.find_component<AdNetworks>(true)) {
    engine.provide(*found);
    return *found;
  }
  SceneObject& o = engine.create_object("AdNetworks");
  engine.keep_across_loads(o);
  return o.add_component<AdNetworks>();  // registers itself when created
}

void AdNetworks::on_destroy() { engine().withdraw(*this); }

double AdNetworks::now() const { return engine().time().real_time(); }

void AdNetworks::on_create() {
  engine().provide(*this);
  const nlohmann::json settings = AdSettings::read();
  if (auto it = settings.find("testMode"); it != settings.end() && it->is_object())
    for (const auto& [key, value] : it->items()) modes_[key] = NetworkMode::from_json(value, NetworkMode{});
}

void AdNetworks::post(double real_seconds, std::function<void()> fn) {
  if (!fn) return;
  // A negative delay counts as none: at time 10.0, a post of 2 falls due at 12.0 and one of -1 at
  // 10.0.
  posted_.push_back({now() + std::max(0.0, real_seconds), next_order_++, std::move(fn)});
}

void AdNetworks::on_frame() {
  const double t = now();
  // Due entries leave the list before one runs, because a callback may call post, whose push_back
  // could invalidate iterators into posted_.
  std::vector<Posted> due;
  for (auto it = posted_.begin(); it != posted_.end();) {
    if (it->due <= t + 1e-9) {
      due.push_back(std::move(*it));
      it = posted_.erase(it);
    } else {
      ++it;
    }
  }
  // std::sort is not stable, so the order number keeps callbacks with the same due time in the
  // order they were posted.
  std::sort(due.begin(), due.end(),
            [](const Posted& a, const Posted& b) { return a.due != b.due ? a.due < b.due : a.order < b.order; });
  // What these post goes to the list and waits for a later frame.
  for (Posted& p : due) p.fn();
}

NetworkMode AdNetworks::mode_for(const std::string& network, const std::string& format) const {
  if (!format.empty())
    if (auto it = modes_.find(network + "." + format); it != modes_.end()) return it->second;
  if (auto it = modes_.find(network); it != modes_.end()) return it->second;
  return NetworkMode{};
}

NetworkMode& AdNetworks::mode(const std::string& key) {
  auto it = modes_.find(key);
  if (it != modes_.end()) return it->second;
  // A format's entry starts from its network's, so setting one member changes only that.
  const std::size_t dot = key.find('.');
  NetworkMode base = dot == std::string::npos ? NetworkMode{} : mode_for(key.substr(0, dot));
  // The entry is a copy, so later changes to the network's own mode do not reach it. The reference
  // stays valid as keys are added, since std::map does not move its elements.
  return modes_.emplace(key, base).first->second;
}

int AdNetworks::loads(const std::string& key) const {
  auto it = loads_.find(key);
  return it == loads_.end() ? 0 : it->second;
}

GW_COMPONENT_NO_FIELDS(AdNetworks);

}  // namespace gw::adnet
