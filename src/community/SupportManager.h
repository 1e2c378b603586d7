#pragma once

#include <string>
#include <string_view>

#include "platform/Component.h"
#include "platform/DeviceInfo.h"

// The game's outward links: the feedback mail with the device's details, the store page for
// rating, and the public page of the riddle form. Each operation hands its link to the
// operating system; most then put the game back on the puzzle screen. Bound to buttons.
class SupportManager : public platform::Component {
 public:
  SupportManager();
  ~SupportManager() override;

  // The game's page on the store (setting "support.storeUrl").
  static std::string urlPath();
  // The riddle form's public page (setting "support.riddleFormUrl").
  static std::string urlPathFormTebakan();
  // The makers' feedback address (setting "support.email").
  static std::string supportEmail();

  // Opens the feedback mail, then goes to the puzzle screen.
  void KirimEmail();
  // Opens the feedback mail; the screen stays (the title's button: a player who wrote to the
  // makers comes back to the title, not into the last riddle).
  void OpenFeedbackMail();
  // Opens the riddle form's page; the screen stays (the title's button).
  void OpenRiddleFormPage();
  // Both do exactly what LinkToKirimTebakan() does.
  void SendEmail();
  void OnSendEmail();
  // Opens the riddle form's page, then goes to the puzzle screen.
  void LinkToKirimTebakan();
  // Goes to the puzzle screen, then opens the store page.
  void OnRateUs();
  // Opens the store page; the screen stays.
  void LinkToRatePage();
  void OnMoreGames();

  // Percent-escapes the UTF-8 bytes of `url` for a mailto link: a blank becomes "%20"; bytes
  // below 32 or above 126 and the characters !"#$%&'+,/:;<=>?@[\]^`{|} become "%" and two
  // lower-case hex digits; every other byte stays.
  static std::string MyEscapeURL(std::string_view url);

  // The feedback mail's body before escaping: the prompt, then the device's details.
  static std::string FeedbackMailBody(const platform::DeviceDetails& device);
  // "mailto:<address>?subject=<escaped subject>&body=<escaped body>".
  static std::string FeedbackMailLink(std::string_view address,
                                      const platform::DeviceDetails& device);

  static constexpr std::string_view kFeedbackSubject = "TTS DORIMBA Kritik dan Saran";
};
