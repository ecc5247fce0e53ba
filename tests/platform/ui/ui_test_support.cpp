/*
 * Binds the names "tap" and "pick" to the TapLog methods that record them.
 */
#include "ui_test_support.hpp"

#include "platform/core/type_info.hpp"

namespace gw::test {

GW_COMPONENT(TapLog, [](TypeBuilder<TapLog>& t) {
  t.method("tap", &TapLog::tap);
  t.method("pick", &TapLog::pick);
});

}  // namespace gw::test
