#pragma once
// What a test collects of one of the game's outputs (log lines, trace events) while it lives:
// every item written from its making to its end, in order. Captures nest; each sees all items.
// The output hands each item to Capture<Item>::give_all(); log::Capture and trace::Capture add
// the lookups their items want.

#include <algorithm>
#include <vector>

namespace gw {

template <class Item>
class Capture {
public:
  Capture() { live().push_back(this); }
  ~Capture() {
    auto& v = live();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
  }
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;

  void clear() { items_.clear(); }

  // Whether any capture is listening (an output may skip building an item nobody reads).
  static bool any() { return !live().empty(); }
  static void give_all(const Item& item) {
    for (Capture* c : live()) c->items_.push_back(item);
  }

protected:
  const std::vector<Item>& items() const { return items_; }

private:
  static std::vector<Capture*>& live() {
    static std::vector<Capture*> captures;
    return captures;
  }
  std::vector<Item> items_;
};

}  // namespace gw
