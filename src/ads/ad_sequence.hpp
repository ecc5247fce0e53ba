#pragma once
// One ad rotation: the sources in the order they take turns, where the turn is, the source
// tried when the current one has nothing to show, and whether the rotation's first request of
// the run shows nothing (a player who has only just started is not met with an ad).
// Positions and first-request flags live for the run only; nothing is saved.

#include <vector>

#include "ads/ad_network.hpp"

class AdSequence {
public:
  std::vector<AdNetwork> adSequence;
  AdNetwork failOver = AdNetwork::EMPTY;
  bool skipFirst = true;

  // The position of the next source to show, always within adSequence (0 when it is empty).
  int Count() const { return count; }
  void Count(int value);
  // True for the first read of the run only: reading clears it.
  bool IsFirst();

private:
  int count = 0;
  bool isFirst = true;
};
