/*
 * Runs coroutines step by step for the components that own them. Each co_await leaves its end
 * condition in the coroutine's promise; start runs a sequence to its first wait, and resume_due
 * later compares those waits with the clocks and resumes the ones that are over. Sequencer owns
 * the coroutine frames from start onwards. While a sequence runs, its list entry has an empty
 * handle, so a stop request is only noted and carried out once it suspends.
 */
#include "platform/core/sequence.hpp"

#include <exception>
#include <stdexcept>

#include "platform/core/component.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"

namespace gw {

// Rethrows to learn the exception's type. Returning normally takes the coroutine to its final
// suspend point, so it reads as done and the Sequencer destroys it like a finished one.
void Sequence::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    log::write(std::string("sequence ended by an error: ") + e.what());
  } catch (...) {
    log::write("sequence ended by an unknown error");
  }
}

Sequence& Sequence::operator=(Sequence&& o) noexcept {
  if (this != &o) {
    if (h_) h_.destroy();
    h_ = o.h_;
    o.h_ = {};
  }
  return *this;
}

Sequence::~Sequence() {
  if (h_) h_.destroy();
}

void Wait::await_suspend(Sequence::Handle h) noexcept {
  WaitState& w = h.promise().wait;
  const GameTime& t = Engine::current().time();
  w.kind = kind;
  w.set_frame = t.frame_count();
  // A wait of 2 seconds begun at game time 10.5 gets 12.5 here; frame and condition waits do not
  // use the value.
  w.until = seconds + (kind == WaitState::kGameTime ? t.game_time() : kind == WaitState::kRealTime ? t.real_time() : 0);
  w.condition = {};
  if (condition) {
    // Wait has no destructor to free the heap copy, so it is moved into the promise and deleted
    // here.
    w.condition = std::move(*condition);
    delete condition;
    condition = nullptr;
  }
}

Wait wait_seconds(double s) { return Wait{WaitState::kGameTime, s, nullptr}; }
Wait wait_real_seconds(double s) { return Wait{WaitState::kRealTime, s, nullptr}; }
Wait next_frame() { return Wait{WaitState::kFrame, 0, nullptr}; }

Sequencer::~Sequencer() { clear(); }

void Sequencer::start(Component& owner, Sequence seq) {
  // From here on the frame belongs to this function, which must either destroy it or leave it in
  // the list.
  Sequence::Handle h = seq.release();
  if (!h) return;
  if (!owner.object().active_in_hierarchy() || owner.destroyed()) {
    log::write("sequence not started: " + owner.object().path() + " is not active");
    h.destroy();
    return;
  }
  // Run up to the first wait now. The entry is in the list first so that a sequence that turns
  // its own object off is stopped cleanly when it suspends.
  entries_.push_back({&owner, h});
  const std::size_t index = entries_.size() - 1;
  // A running sequence may start another, so the outer index is put back afterwards.
  const std::size_t outer = running_index_;
  running_index_ = index;
  Entry e = entries_[index];
  entries_[index].handle = {};  // held by `e` while it runs; the list may grow meanwhile
  const bool alive = [&] {
    e.handle.resume();
    if (e.handle.done() || entries_[index].stop_requested) {
      e.handle.destroy();
      return false;
    }
    return true;
  }();
  running_index_ = outer;
  if (alive) {
    entries_[index].handle = e.handle;
  } else {
    entries_[index].owner = nullptr;
    entries_[index].stop_requested = false;
  }
}

void Sequencer::stop_all(const Component& owner) {
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    if (e.owner != &owner) continue;
    // A coroutine can be destroyed only while suspended. The empty handle also marks outer
    // sequences that are in the middle of starting this one.
    if (!e.handle || i == running_index_) {
      e.stop_requested = true;  // running right now: destroyed when it next suspends
      continue;
    }
    e.handle.destroy();
    e.handle = {};
    e.owner = nullptr;
  }
}

void Sequencer::resume_due(double game_time, double real_time, std::uint64_t frame) {
  // Absorbs rounding: ten steps of 0.1 add up to 0.9999999999999999, which must still end a wait
  // until 1.
  constexpr double kEps = 1e-9;
  const std::size_t n = entries_.size();  // sequences started during this pass wait a frame
  for (std::size_t i = 0; i < n; ++i) {
    if (!entries_[i].handle || entries_[i].stop_requested) continue;
    WaitState& w = entries_[i].handle.promise().wait;
    // Even a wait of 0 seconds set in frame 7 is passed over until frame 8.
    if (frame <= w.set_frame) continue;
    bool due = false;
    switch (w.kind) {
      case WaitState::kGameTime: due = game_time + kEps >= w.until; break;
      case WaitState::kRealTime: due = real_time + kEps >= w.until; break;
      case WaitState::kFrame: due = true; break;
      case WaitState::kCondition: due = !w.condition || w.condition(); break;
      case WaitState::kNone: due = true; break;
    }
    if (!due) continue;
    running_index_ = i;
    Entry e = entries_[i];
    entries_[i].handle = {};
    e.handle.resume();
    running_index_ = SIZE_MAX;
    if (e.handle.done() || entries_[i].stop_requested) {
      e.handle.destroy();
      entries_[i].owner = nullptr;
      entries_[i].stop_requested = false;
    } else {
      entries_[i].handle = e.handle;
    }
  }
  // Ended entries are dropped only after the loop, because the loop and any nested start address
  // entries by index.
  std::erase_if(entries_, [](const Entry& e) { return !e.handle; });
}

void Sequencer::clear() {
  for (Entry& e : entries_)
    if (e.handle) e.handle.destroy();
  entries_.clear();
}

// A sequence that is running at the moment has an empty handle, so one that asks does not count
// itself.
std::size_t Sequencer::running() const {
  std::size_t n = 0;
  for (const Entry& e : entries_)
    if (e.handle && !e.stop_requested) ++n;
  return n;
}

std::size_t Sequencer::running(const Component& owner) const {
  std::size_t n = 0;
  for (const Entry& e : entries_)
    if (e.owner == &owner && e.handle && !e.stop_requested) ++n;
  return n;
}

}  // namespace gw
