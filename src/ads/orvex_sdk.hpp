#pragma once
// The ad service as the game flow sees it: six entry points on one object that lives for the
// whole run, reached through Instance(). Until a scene carries the ad service there is none,
// and every request is dropped without effect; the game never waits for an ad or reads a result.
//
// The mediation behind these entry points (rotations, fail-over, the networks) derives from
// this class and registers itself as the instance when its object is created.

#include "platform/core/component.hpp"

class OrvexSdk : public gw::Component {
public:
  ~OrvexSdk() override;

  // The ad service of this run, or null while no scene has created one.
  static OrvexSdk* Instance();

  virtual void ShowBanner() = 0;
  virtual void HideBanner() = 0;
  virtual void ShowSequence(int sequenceId) = 0;
  virtual void ShowSplashAd() = 0;
  virtual void MoreFun() = 0;
  virtual void RateUs() = 0;

  // The game flow's way of asking: records the request in the trace and passes it on to the
  // ad service if there is one. Each returns at once.
  static void AskBanner();
  static void AskSequence(int sequenceId);
  static void AskSplashAd();
  static void AskMoreFun();
  static void AskRateUs();

protected:
  // The first ad service made becomes the instance; later ones return false.
  bool claim_instance();
};
