#pragma once
// What a finished rewarded video grants, as the network reports it. The game grants nothing
// for it; the wrapper only logs it.

#include <string>

namespace gw::adnet {

struct Reward {
  std::string Type;
  double Amount = 0;
};

}  // namespace gw::adnet
