#pragma once
// What a load asks the network for. The game sends empty requests: no keywords, no targeting,
// so the stand-in networks look at nothing in it; it exists so that every load names one.

namespace gw::adnet {

struct AdRequest {};

}  // namespace gw::adnet
