#pragma once
// An event of a stand-in ad network: handlers subscribed in order, all called on every raise.
// Subscribing twice calls the handler twice, as the networks' own events do (the wrapper's
// rewarded-video handlers pile up with every request, and each event is logged that often).

#include <cstddef>
#include <functional>
#include <vector>

namespace gw::adnet {

template <class... Args>
class AdEvent {
public:
  using Handler = std::function<void(Args...)>;

  void subscribe(Handler h) {
    if (h) handlers_.push_back(std::move(h));
  }
  AdEvent& operator+=(Handler h) {
    subscribe(std::move(h));
    return *this;
  }
  // Raised on the main loop only. A handler may subscribe more; those run from the next raise.
  void raise(Args... args) const {
    const std::vector<Handler> now = handlers_;
    for (const Handler& h : now) h(args...);
  }
  std::size_t subscribers() const { return handlers_.size(); }

private:
  std::vector<Handler> handlers_;
};

}  // namespace gw::adnet
