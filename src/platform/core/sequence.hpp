#pragma once
// Timed sequences: C++20 coroutines owned by a component, resumed by the engine on the main
// loop, one at a time, after the frame callbacks.
//
//   gw::Sequence Door::open_later() {
//     co_await gw::wait_seconds(2);      // game time: frozen while paused
//     co_await gw::wait_real_seconds(1); // real time: runs on while paused
//     co_await gw::next_frame();
//     co_await gw::wait_until([this] { return ready; });
//   }
//   start_sequence(open_later());
//
// A sequence runs at once up to its first wait; every wait lasts at least until the next frame.
// It ends, without running further, when its component's object is turned off or destroyed.
// Capture nothing by reference that does not outlive the component.

// The browser build's standard library still has coroutines under std::experimental.
#if __has_include(<coroutine>)
#include <coroutine>
namespace gw::coro {
using std::coroutine_handle;
using std::suspend_always;
}  // namespace gw::coro
#else
#include <experimental/coroutine>
namespace gw::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
}  // namespace gw::coro
#endif

#include <cstdint>
#include <functional>
#include <type_traits>
#include <vector>

namespace gw {

class Component;
class GameTime;

struct WaitState {
  enum Kind { kNone, kGameTime, kRealTime, kFrame, kCondition } kind = kNone;
  double until = 0;             // game or real time at which the wait is over
  std::uint64_t set_frame = 0;  // frame in which the wait began: over no earlier than the next
  std::function<bool()> condition;
};

class Sequence {
public:
  struct promise_type {
    WaitState wait;
    const GameTime* clock = nullptr;  // the owner's engine's, set when the sequence starts
    Sequence get_return_object() { return Sequence(coro::coroutine_handle<promise_type>::from_promise(*this)); }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    coro::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = coro::coroutine_handle<promise_type>;

  Sequence() = default;
  explicit Sequence(Handle h) : h_(h) {}
  Sequence(Sequence&& o) noexcept : h_(o.h_) { o.h_ = {}; }
  Sequence& operator=(Sequence&& o) noexcept;
  Sequence(const Sequence&) = delete;
  ~Sequence();

  Handle release() {
    Handle h = h_;
    h_ = {};
    return h;
  }

private:
  Handle h_;
};

// ---- Waits ----
// g++ 12 destroys the temporaries of a `co_await` expression twice. So the awaiter below owns
// nothing that a second destruction could hurt (the condition moves to the heap and from there
// into the promise), and wait_until refuses a temporary condition whose destruction does
// something: capture `this`, plain pointers or numbers, or name the lambda first:
//   auto ready = [req] { return req->done(); };  // req: a shared_ptr
//   co_await gw::wait_until(ready);
struct Wait {
  WaitState::Kind kind;
  double seconds;
  std::function<bool()>* condition;  // owned until await_suspend hands it to the promise
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) noexcept;
  void await_resume() const noexcept {}
};
static_assert(std::is_trivially_destructible_v<Wait>);
Wait wait_seconds(double game_seconds);
Wait wait_real_seconds(double real_seconds);
Wait next_frame();
template <class F>
Wait wait_until(F&& condition) {
  static_assert(std::is_lvalue_reference_v<F> || std::is_trivially_destructible_v<std::decay_t<F>>,
                "a temporary condition that owns something is destroyed twice by g++ 12: name it first");
  return Wait{WaitState::kCondition, 0, new std::function<bool()>(std::forward<F>(condition))};
}

// Runs every live sequence; owned by the engine.
class Sequencer {
public:
  ~Sequencer();
  void start(Component& owner, Sequence seq);
  void stop_all(const Component& owner);
  void resume_due(double game_time, double real_time, std::uint64_t frame);
  void clear();
  std::size_t running() const;
  std::size_t running(const Component& owner) const;

private:
  struct Entry {
    const Component* owner;
    Sequence::Handle handle;
    bool stop_requested = false;
  };
  std::vector<Entry> entries_;
  std::size_t running_index_ = SIZE_MAX;
};

}  // namespace gw
