#pragma once
// Delayed calls of a component's named operations, once or repeating, in game time.
// They keep running while the object is inactive and end when the component is destroyed
// or cancelled.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gw {

class Component;

class Invoker {
public:
  void schedule(Component& owner, std::string_view method, double due, double interval);  // interval < 0: once
  void cancel(const Component& owner, std::string_view method);  // empty method: all of owner's
  bool pending(const Component& owner, std::string_view method) const;
  void run_due(double game_time);
  void clear() { calls_.clear(); }
  std::size_t size() const { return calls_.size(); }

private:
  struct Call {
    std::weak_ptr<Component> owner;
    const Component* key;
    std::string method;
    double due;
    double interval;
    bool cancelled = false;
  };
  std::vector<Call> calls_;
};

}  // namespace gw
