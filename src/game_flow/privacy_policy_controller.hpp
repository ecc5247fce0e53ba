#pragma once
// The consent screen: asks once per installation for agreement to the privacy policy. The
// controller sits on the consent panel; once agreed, later starts pass straight through.

#include <string>

#include "platform/core/component.hpp"

class PrivacyPolicyController : public gw::Component {
public:
  // The maker's privacy-policy page; a build setting of the title ("privacy_policy_url").
  static std::string PrivacyPolicyLink();

  void on_start() override;
  void OnClickContinueButton();
  void OnClickQuitButton();
  void OnClickPrivayButton();
};
