/*
 * Keeps a rotation's position in range and its first-request flag.
 */
#include "ads/ad_sequence.hpp"

void AdSequence::Count(int value) {
  const int n = static_cast<int>(adSequence.size());
  // With three sources, 3 becomes 0 and -1 becomes 2.
  count = n == 0 ? 0 : ((value % n) + n) % n;
}

bool AdSequence::IsFirst() {
  const bool was = isFirst;
  isFirst = false;
  return was;
}
