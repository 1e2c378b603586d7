/*
 * Builds the loading screen's objects in one pass: a canvas holding the background art, the logo
 * and the dotted caption, and beside it a loader object outside the canvas. The configured
 * settings are read first and reach the loader through its public fields, together with a built-in
 * quiz text, the request limits and the name of the next scene. The caption's label and its
 * animation are two components of one object, and the animation is given a pointer to the label.
 */
#include "content/LoadingScene.h"

#include "content/AssetBundleJSONLoader.h"
#include "content/GameContentManager.h"
#include "content/LoadingTextAnimation.h"
#include "content/TableReader.h"
#include "platform/Canvas.h"
#include "platform/Engine.h"
#include "platform/Network.h"
#include "platform/Resources.h"
#include "platform/SaveFolder.h"
#include "platform/Widgets.h"

namespace {
constexpr float kCanvasWidth{platform::canvas::kWidth};
constexpr float kCanvasHeight{platform::canvas::kBaseHeight};
// The rings of the background art are centred this far above the middle of the screen.
constexpr float kLogoY{80.0f};
constexpr float kLogoSize{280.0f};
constexpr float kCaptionY{-380.0f};
constexpr platform::Color kCaptionColor{0.36f, 0.20f, 0.05f, 1.0f};
constexpr const char* kBundleFolderName = "bundles";
}  // namespace

void BuildLoadingScene(platform::Engine& engine) {
  const LoadingScreenSettings settings = ConfiguredLoadingScreenSettings();
  // The offline switch is set before the first object exists, so no component added below can run
  // ahead of it.
  platform::ForceOffline(settings.forceOffline);

  auto* canvas = engine.CreateObject("Canvas");
  canvas->width = kCanvasWidth;
  canvas->height = kCanvasHeight;

  auto* background = engine.CreateObject("Background", canvas);
  background->width = kCanvasWidth;
  background->height = kCanvasHeight;
  background->AddComponent<platform::Image>()->picture = "Art/bg_loading";
  platform::FillHeight(canvas);
  platform::FillHeight(background);

  auto* logo = engine.CreateObject("Logo", canvas);
  logo->localPosition.y = kLogoY;
  logo->width = kLogoSize;
  logo->height = kLogoSize;
  logo->AddComponent<platform::Image>()->picture = "Art/logo";

  auto* captionObject = engine.CreateObject("LoadingText", canvas);
  captionObject->localPosition.y = kCaptionY;
  captionObject->width = 640.0f;
  captionObject->height = 80.0f;
  auto* label = captionObject->AddComponent<platform::Label>();
  label->color = kCaptionColor;
  label->fontSize = 36.0f;
  label->bold = true;
  auto* caption = captionObject->AddComponent<LoadingTextAnimation>();
  caption->LoadingText = label;
  // The caption as it stands before the first check: its one starting dot.
  label->SetText(LoadingTextAnimation::CaptionWithDots(caption->BaseText, caption->loadingPoint));

  auto* loader =
      engine.CreateObject("AssetBundleJSONLoader")->AddComponent<AssetBundleJSONLoader>();
  loader->AndroidAssetBundleSetting = settings.android;
  loader->IOSAssetBundleSetting = settings.ios;
  loader->assetName = settings.assetName;
  // Read once, straight into the table reader's buffer; the game scene parses it from there.
  if (const auto file =
          platform::Resources::Find(GameContentManager::kQuizResource, {".json", ".txt", ""})) {
    // A missing resource or a failed read leaves DefaultQuizText as the loader's constructor made
    // it, and the scene is still built.
    if (std::optional<TableText> text = TableText::Read(*file)) {
      loader->DefaultQuizText = AssetBundleJSONLoader::QuizText{
          std::make_shared<const TableText>(std::move(*text)), true};
    }
  }
  loader->NextSceneName = kGameSceneName;
  loader->maxRequestTime = settings.maxRequestTime;
  loader->maxBytes = settings.maxBytes;
  // Joining "bundles" to an empty path would give a folder relative to the working directory, so
  // without a save folder bundleFolder keeps its default.
  if (!platform::SaveFolder().empty())
    loader->bundleFolder = platform::SaveFolder() / kBundleFolderName;
}
