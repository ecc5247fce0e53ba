#pragma once
// The stand-in ad networks of this run: their test mode, the events they owe the game, and the
// objects each network keeps for the whole application (the rewarded video, the SDKs' state).
//
// It lives on an object of its own, made on first use, that survives every scene load, so the
// networks outlast the scenes as the real SDKs outlast them. Network events never arrive inside
// the call that caused them: they are posted here and delivered on a later frame, in the order
// they fell due, on the main loop. Load and show times are real time: ads load and play on
// while the game is paused.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/adnet/network_mode.hpp"
#include "platform/core/component.hpp"

namespace gw::adnet {

class AdNetworks : public Component {
public:
  // The networks of `engine`, made (with their test mode read from the title's ad settings)
  // when first asked for.
  static AdNetworks& of(Engine& engine);
  // The same for the current engine: for the stand-in SDK objects, which have no scene object
  // of their own to ask. Components use of(engine()).
  static AdNetworks& get();

  // Runs `fn` on the main loop once `real_seconds` have passed, no earlier than the next frame.
  void post(double real_seconds, std::function<void()> fn);
  std::size_t posted() const { return posted_.size(); }

  // The test mode of a network ("admob") or of one of its formats ("admob", "interstitial":
  // "admob.interstitial" when set, else "admob", else the defaults).
  NetworkMode mode_for(const std::string& network, const std::string& format = {}) const;
  NetworkMode& mode(const std::string& key);  // creates the entry from the defaults

  // Loads started per "network.format", for tests and diagnostics.
  void count_load(const std::string& key) { ++loads_[key]; }
  int loads(const std::string& key) const;

  // The one object of type T the networks keep for the whole run (the rewarded video, an SDK's
  // state); null until set.
  std::shared_ptr<void>& slot(std::type_index t) { return slots_[t]; }

  void on_create() override;
  void on_destroy() override;
  void on_frame() override;

private:
  double now() const;
  struct Posted {
    double due;
    std::uint64_t order;
    std::function<void()> fn;
  };
  std::vector<Posted> posted_;
  std::uint64_t next_order_ = 0;
  std::map<std::string, NetworkMode> modes_;
  std::map<std::string, int> loads_;
  std::map<std::type_index, std::shared_ptr<void>> slots_;
};

}  // namespace gw::adnet
