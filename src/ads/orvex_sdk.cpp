#include "ads/orvex_sdk.hpp"

#include "platform/core/trace.hpp"

namespace {
OrvexSdk* g_instance = nullptr;
}

OrvexSdk::~OrvexSdk() {
  if (g_instance == this) g_instance = nullptr;
}

OrvexSdk* OrvexSdk::Instance() { return g_instance; }

bool OrvexSdk::claim_instance() {
  if (g_instance && g_instance != this) return false;
  g_instance = this;
  return true;
}

void OrvexSdk::AskBanner() {
  gw::trace::event("ad", {{"ask", "banner"}, {"served", g_instance != nullptr}});
  if (g_instance) g_instance->ShowBanner();
}

void OrvexSdk::AskSequence(int id) {
  gw::trace::event("ad", {{"ask", "sequence"}, {"rotation", id}, {"served", g_instance != nullptr}});
  if (g_instance) g_instance->ShowSequence(id);
}

void OrvexSdk::AskSplashAd() {
  if (g_instance) g_instance->ShowSplashAd();  // asked every UI pass of the menu: not traced
}

void OrvexSdk::AskMoreFun() {
  gw::trace::event("ad", {{"ask", "more_fun"}, {"served", g_instance != nullptr}});
  if (g_instance) g_instance->MoreFun();
}

void OrvexSdk::AskRateUs() {
  gw::trace::event("ad", {{"ask", "rate_us"}, {"served", g_instance != nullptr}});
  if (g_instance) g_instance->RateUs();
}
