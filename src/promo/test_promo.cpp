/*
 * Two entry points that forward to the ad code, both passing on the component's own engine.
 */
#include "promo/test_promo.hpp"

#include "ads/orvex_sdk.hpp"
#include "platform/core/type_info.hpp"

void TestPromo::on_create() { OrvexSdk::AskSplashAd(engine()); }

void TestPromo::Show() { OrvexSdk::AskSequence(engine(), 0); }

GW_COMPONENT(TestPromo, [](gw::TypeBuilder<TestPromo>& t) { t.method("Show", &TestPromo::Show); });
