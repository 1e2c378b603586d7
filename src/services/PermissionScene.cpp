/*
 * Builds the permission screen: a background, a PermissionController, and a disclaimer panel
 * holding a title, a body text and two buttons. The bridge to Android's permissions is chosen from
 * the configuration and installed first, before any object of the scene exists. The buttons only
 * forward to the controller, which is handed the panel and the settings button once both are
 * built. The panel is left inactive, so the scene begins with the background alone.
 */
#include <memory>
#include <string>

#include "platform/Canvas.h"
#include "platform/Config.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/SceneKit.h"
#include "platform/Widgets.h"
#include "services/AndroidPermissionManager.h"
#include "services/DesktopPermissionBridge.h"
#include "services/PermissionController.h"
#include "services/ServicesScene.h"
#include "services/SimulatedPermissionBridge.h"

namespace {
using platform::Color;
using platform::Engine;
using platform::GameObject;

// Read once per scene build, in ConfiguredBridge. The text is compared exactly, so "Simulated"
// with a capital counts as unknown.
const platform::ConfigSetting kBridge{
    "permissions.bridge", platform::SettingType::Text, "desktop",
    "bridge to Android's permissions: \"desktop\" (no runtime permissions) or \"simulated\" "
    "(a device set up by permissions.simulated.*)"};

constexpr float kCanvasWidth = platform::canvas::kWidth;
constexpr float kCanvasHeight = platform::canvas::kBaseHeight;
constexpr float kPanelWidth = 640.0f;
constexpr float kPanelHeight = 1100.0f;
using platform::kit::kInk;
using platform::kit::MakeLabel;
constexpr Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};

constexpr const char* kTitle = "Sebelum Mulai";
// The promise that every permission may be refused rests on PermissionController, which moves on
// without waiting for the answers. Change the two together.
constexpr const char* kBody =
    "Setelah kamu menekan Lanjut, Android akan menanyakan beberapa izin. Semuanya boleh "
    "kamu tolak: permainan tetap bisa dimainkan.\n\n"
    "\u2022 Penyimpanan: untuk menyimpan kemajuanmu dan tebakan baru yang diunduh.\n"
    "\u2022 Lokasi perkiraan: untuk konten yang sesuai dengan daerahmu.\n"
    "\u2022 Status telepon: untuk keterangan perangkat di surel Kritik & Saran.\n"
    "\u2022 Mikrofon: saat ini belum dipakai fitur apa pun.\n\n"
    "Izin juga bisa kamu ubah kapan saja lewat Buka Pengaturan.";

// A value that is neither of the two known words is logged and then treated as "desktop", so a
// typing error in the configuration still gives a working screen.
std::shared_ptr<PermissionBridge> ConfiguredBridge() {
  const std::string chosen = kBridge.Text();
  if (chosen == "simulated") return SimulatedPermissionBridge::FromConfiguration();
  if (chosen != "desktop") {
    platform::Log::Error("permissions: unknown bridge '" + chosen +
                         "' in permissions.bridge; using the desktop's");
  }
  return std::make_shared<DesktopPermissionBridge>();
}

// The x is fixed at 0, which centres the box across its parent. A positive y is upwards from the
// parent's centre.
GameObject* Box(Engine& engine, const std::string& name, GameObject* parent, float y, float width,
                float height) {
  return platform::kit::MakeObject(engine, name, parent, 0.0f, y, width, height);
}

// The caller attaches the click handler; `action` is only the name by which automation finds the
// button. The corner radius follows the height: 100 gives 25, 84 gives 21.
platform::Button* AddButton(Engine& engine, const std::string& name, GameObject* parent,
                            const char* picture, const char* text, const char* action, float y,
                            float width, float height, float fontSize) {
  GameObject* object = Box(engine, name, parent, y, width, height);
  auto* image = object->AddComponent<platform::Image>();
  image->picture = picture;
  image->cornerRadius = height / 4.0f;
  auto* button = object->AddComponent<platform::Button>();
  button->action = action;
  // The label is inset by 16 at each side and 8 above and below, so a 400 x 100 button leaves 368
  // x 84 for its text.
  MakeLabel(engine, name + "/label", object, text, 0.0f, 0.0f, width - 32.0f, height - 16.0f,
            {fontSize, kWhite, true});
  return button;
}
}  // namespace

void BuildPermissionScene(platform::Engine& engine) {
  AndroidPermissionManager::UseBridge(ConfiguredBridge());

  GameObject* canvas = engine.CreateObject("Canvas");
  canvas->width = kCanvasWidth;
  canvas->height = kCanvasHeight;
  platform::FillHeight(canvas);
  GameObject* background = Box(engine, "Background", canvas, 0.0f, kCanvasWidth, kCanvasHeight);
  background->AddComponent<platform::Image>()->picture = "Art/bg_loading";
  platform::FillHeight(background);

  // The controller has an object of its own beside the panel, not on it, so switching the panel
  // off leaves the controller's object active.
  auto* controller =
      engine.CreateObject("PermissionController", canvas)->AddComponent<PermissionController>();

  GameObject* disclaimer = Box(engine, "_disclaimer", canvas, 0.0f, kPanelWidth, kPanelHeight);
  auto* panel = disclaimer->AddComponent<platform::Image>();
  panel->picture = "Art/popup_panel";
  panel->cornerRadius = 28.0f;
  MakeLabel(engine, "_disclaimer/title", disclaimer, kTitle, 0.0f, kPanelHeight / 2.0f - 90.0f,
            520.0f, 70.0f, {44.0f, kInk, true});
  auto* body = MakeLabel(engine, "_disclaimer/body", disclaimer, kBody, 0.0f, 110.0f, 560.0f,
                         600.0f, {26.0f, kInk, false});
  body->align = platform::TextAlign::Left;

  // Both buttons are placed from the panel's bottom edge at -550: this one is centred at -285 and
  // spans -335 to -235, the next is centred at -395 and spans -437 to -353. That leaves a gap of
  // 18 between them.
  auto* next = AddButton(engine, "_disclaimer/Lanjut", disclaimer, "Art/button_primary", "Lanjut",
                         "ButtonPressed", -kPanelHeight / 2.0f + 265.0f, 400.0f, 100.0f, 40.0f);
  next->onClick.Add(controller, [controller] { controller->ButtonPressed(); });
  auto* settings =
      AddButton(engine, "goToSettingsBtn", disclaimer, "Art/button_secondary", "Buka Pengaturan",
                "GoToAppSettings", -kPanelHeight / 2.0f + 155.0f, 400.0f, 84.0f, 32.0f);
  settings->onClick.Add(controller, [controller] { controller->GoToAppSettings(); });

  controller->_disclaimer = disclaimer;
  controller->goToSettingsBtn = settings->gameObject();
  // Shown only when the check finds a permission missing.
  disclaimer->SetActive(false);
}
