/*
 * Holds delayed calls in one flat list that run_due works through once per pass. Cancelling only
 * marks an entry; the sweep that ends run_due removes it, so indexes stay valid while a called
 * method schedules or cancels.
 */
#include "platform/core/invoker.hpp"

#include <algorithm>

#include "platform/core/component.hpp"

namespace gw {

void Invoker::schedule(Component& owner, std::string_view method, double due, double interval) {
  calls_.push_back({owner.weak_from_this(), &owner, std::string(method), due, interval});
}

void Invoker::cancel(const Component& owner, std::string_view method) {
  for (Call& c : calls_)
    if (c.key == &owner && (method.empty() || c.method == method)) c.cancelled = true;
}

bool Invoker::pending(const Component& owner, std::string_view method) const {
  return std::any_of(calls_.begin(), calls_.end(), [&](const Call& c) {
    return !c.cancelled && c.key == &owner && (method.empty() || c.method == method);
  });
}

void Invoker::run_due(double game_time) {
  constexpr double kEps = 1e-9;
  const std::size_t n = calls_.size();  // calls scheduled by a call wait for the next pass
  for (std::size_t i = 0; i < n; ++i) {
    if (calls_[i].cancelled || game_time + kEps < calls_[i].due) continue;
    auto owner = calls_[i].owner.lock();
    if (!owner || owner->destroyed()) {
      calls_[i].cancelled = true;
      continue;
    }
    // Copied, since the call below may schedule more and reallocate calls_. The entry is settled
    // before that call, so a method can cancel its own repeat. With due 1.0 and interval 0.5, a
    // pass at 1.2 sets 1.5.
    const std::string method = calls_[i].method;
    if (calls_[i].interval < 0) {
      calls_[i].cancelled = true;
    } else {
      // A repeat interval shorter than a frame still runs once per pass.
      calls_[i].due = std::max(calls_[i].due + calls_[i].interval, game_time + kEps * 10);
    }
    owner->call(method);
  }
  std::erase_if(calls_, [](const Call& c) { return c.cancelled; });
}

}  // namespace gw
