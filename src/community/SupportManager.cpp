/*
 * Builds the game's outward links from settings and passes them to the platform's link opener. The
 * button handlers combine up to two steps, opening a link and changing to the puzzle screen. A
 * missing address is logged and opens nothing, yet a handler that also changes the screen still
 * does so. The mail link is put together from plain texts that are escaped just before they are
 * joined.
 */
#include "community/SupportManager.h"

#include <nlohmann/json.hpp>

#include "core/GameController.h"
#include "platform/Config.h"
#include "platform/Inspector.h"
#include "platform/LinkOpener.h"
#include "platform/Log.h"

namespace {
const platform::ConfigSetting kStoreUrl{"support.storeUrl", platform::SettingType::Text, "",
                                        "address of the game's page on the store, for rating"};
const platform::ConfigSetting kRiddleFormUrl{
    "support.riddleFormUrl", platform::SettingType::Text, "",
    "address of the riddle form's public page (ends in viewform, query c=0&w=1)"};
const platform::ConfigSetting kSupportEmail{"support.email", platform::SettingType::Text, "",
                                            "the makers' address that receives feedback mail"};

// Decides only for visible ASCII; MyEscapeURL deals with blanks, control bytes and bytes above 126
// itself. The gaps between the ranges let letters, digits and ( ) * - . _ ~ through.
bool IsEscapedCharacter(unsigned char byte) {
  return (byte >= 0x21 && byte <= 0x27) || byte == 0x2B || byte == 0x2C || byte == 0x2F ||
         (byte >= 0x3A && byte <= 0x40) || (byte >= 0x5B && byte <= 0x5E) || byte == 0x60 ||
         (byte >= 0x7B && byte <= 0x7D);
}

// `what` only names the link in the log line.
void OpenLink(const std::string& link, const char* what) {
  if (link.empty()) {
    platform::Log::Debug(std::string(what) + " not opened: its address is not configured");
    return;
  }
  platform::LinkOpener::Open(link);
}

// Without a game controller the screen stays as it is, but the caller's link is opened all the
// same.
void GoToPuzzleScreen() {
  if (GameController::Instance == nullptr) {
    platform::Log::Debug("support link: no game controller to change the screen");
    return;
  }
  GameController::Instance->UpdateScene(GAME_SCENE::SCENE_INGAME);
}
}  // namespace

SupportManager::SupportManager() {
  platform::Inspector::Register(this, [](nlohmann::json& state) {
    state["lastOpenedLink"] = platform::LinkOpener::LastOpenedLink();
  });
}

SupportManager::~SupportManager() { platform::Inspector::Unregister(this); }

std::string SupportManager::urlPath() { return kStoreUrl.Text(); }
std::string SupportManager::urlPathFormTebakan() { return kRiddleFormUrl.Text(); }
std::string SupportManager::supportEmail() { return kSupportEmail.Text(); }

void SupportManager::KirimEmail() {
  OpenFeedbackMail();
  GoToPuzzleScreen();
}

void SupportManager::OpenFeedbackMail() {
  const std::string address = supportEmail();
  if (address.empty()) {
    platform::Log::Debug("feedback mail not opened: support.email is not configured");
  } else {
    platform::LinkOpener::Open(FeedbackMailLink(address, platform::DeviceInfo::Current()));
  }
}

void SupportManager::OpenRiddleFormPage() { OpenLink(urlPathFormTebakan(), "riddle form page"); }

void SupportManager::SendEmail() { LinkToKirimTebakan(); }
void SupportManager::OnSendEmail() { LinkToKirimTebakan(); }

void SupportManager::LinkToKirimTebakan() {
  OpenRiddleFormPage();
  GoToPuzzleScreen();
}

void SupportManager::OnRateUs() {
  GoToPuzzleScreen();
  LinkToRatePage();
}

void SupportManager::LinkToRatePage() { OpenLink(urlPath(), "store page"); }

void SupportManager::OnMoreGames() {}

std::string SupportManager::MyEscapeURL(std::string_view url) {
  constexpr std::string_view kDigits = "0123456789abcdef";
  std::string escaped;
  // A byte grows to three characters at most, so the string need not grow again in the loop.
  escaped.reserve(url.size() * 3);
  for (char character : url) {
    // A plain char may be negative; the cast keeps the byte within 0 to 255, so both digit indexes
    // below stay within 0 to 15.
    const auto byte = static_cast<unsigned char>(character);
    // Tested by itself because neither condition of the next branch covers a blank, which would
    // otherwise be copied unchanged.
    if (byte == 0x20) {
      escaped += "%20";
    } else if (byte < 0x20 || byte > 0x7E || IsEscapedCharacter(byte)) {
      escaped.push_back('%');
      // High half first: "&" (0x26) becomes "%26", and a line feed (0x0A) becomes "%0a".
      escaped.push_back(kDigits[byte >> 4]);
      escaped.push_back(kDigits[byte & 0x0F]);
    } else {
      escaped.push_back(character);
    }
  }
  return escaped;
}

// The text holds bare line feeds and must go through MyEscapeURL before it can stand in a link.
std::string SupportManager::FeedbackMailBody(const platform::DeviceDetails& device) {
  std::string body = "Ketik kritik dan saranmu di sini\n\n\n\n________________\n Model: ";
  body += device.model;
  body += "\n OS: ";
  body += device.operatingSystem;
  body += "\n Name: ";
  body += device.name;
  body += "\n Type: ";
  body += platform::DeviceTypeName(device.type);
  body += "\n UID: ";
  body += device.uniqueIdentifier;
  // Fixed texts of the mail, not the build's version.
  body += "\n Game Version: 1.0\n Build ID: 1 ";
  return body;
}

// The address is inserted as it stands, so the setting must hold it in a form a mailto link
// accepts. Subject and body are escaped separately, before joining: an "&" in the device's name
// would otherwise end the body, while the link's own "?" and "&" have to stay plain.
std::string SupportManager::FeedbackMailLink(std::string_view address,
                                             const platform::DeviceDetails& device) {
  std::string link = "mailto:";
  link += address;
  link += "?subject=";
  link += MyEscapeURL(kFeedbackSubject);
  link += "&body=";
  link += MyEscapeURL(FeedbackMailBody(device));
  return link;
}
