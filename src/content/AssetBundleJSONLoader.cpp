/*
 * Fetches the quiz text over the network and falls back to the built-in one when no bundle is
 * obtained. Start launches one routine, which runs the version routine to its end, requests the
 * bundle at the resulting version, fills the static slots and loads the next scene. Both requests
 * are timed by KeepPolling, which adds up the budget in wwwTimeout and sets isTimeout; once set,
 * that flag also skips the bundle request. Update has to keep running meanwhile, since it polls
 * the cache while the routines wait.
 */
#include "content/AssetBundleJSONLoader.h"
#include "content/DailyList.h"

#include "content/LoadingTextAnimation.h"
#include "content/VersionText.h"
#include "platform/BundleCache.h"
#include "platform/Config.h"
#include "platform/Engine.h"
#include "platform/Http.h"
#include "platform/Inspector.h"
#include "platform/Log.h"
#include "platform/Network.h"
#include "platform/Screen.h"

namespace Log = platform::Log;

namespace {

const platform::ConfigSetting kAndroidManifestUrl{
    "content.android.manifestUrl", platform::SettingType::Text, "",
    "address of the version endpoint: plain text holding the content version after \"CRC\""};
const platform::ConfigSetting kAndroidAssetUrl{
    "content.android.assetUrl", platform::SettingType::Text, "",
    "address of the content bundle (a zip) that holds the quiz text"};
const platform::ConfigSetting kIosManifestUrl{
    "content.ios.manifestUrl", platform::SettingType::Text, "",
    "version endpoint of the iOS build (not read on this platform)"};
const platform::ConfigSetting kIosAssetUrl{
    "content.ios.assetUrl", platform::SettingType::Text, "",
    "content bundle of the iOS build (not read on this platform)"};
const platform::ConfigSetting kAssetName{"content.assetName", platform::SettingType::Text,
                                         "ttsDorimbaData.json",
                                         "name of the quiz text inside the content bundle"};
const platform::ConfigSetting kMaxRequestTime{
    "content.maxRequestTime", "5.0",
    "seconds of game time one content request may take (0.25 to 600)", 0.25, 600.0};
const platform::ConfigSetting kMaxBytes{
    "content.maxBytes", platform::SettingType::Integer, "16777216",
    "largest version reply, content bundle or inflated bundle entry accepted, in bytes"};
const platform::ConfigSetting kForceOffline{
    "network.forceOffline", platform::SettingType::Boolean, "false",
    "make the device look offline (for tests and trying the fallback)"};

constexpr std::size_t kSmallestMaxBytes{1024};

// Downloaded texts can be megabytes: the log shows their start and their length, never the
// whole text (a development build would add the whole table at every start).
std::string Shortened(std::string_view text) {
  constexpr std::size_t kShownBytes = 200;
  if (text.size() <= kShownBytes) return std::string(text);
  // Steps back over UTF-8 continuation bytes (10xxxxxx) so that the cut does not split a
  // character: if bytes 199 to 201 form one character, the cut moves from 200 to 199 and the
  // character is left out whole.
  std::size_t cut = kShownBytes;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0u) == 0x80u) --cut;
  return std::string(text.substr(0, cut)) + "... (" + std::to_string(text.size()) +
         " bytes in all)";
}

void DevelopmentLog(const std::string& line) {
  if (platform::IsDevelopmentBuild()) Log::Debug(line);
}

}  // namespace

LoadingScreenSettings ConfiguredLoadingScreenSettings() {
  LoadingScreenSettings settings;
  settings.android = {kAndroidManifestUrl.Text(), kAndroidAssetUrl.Text()};
  settings.ios = {kIosManifestUrl.Text(), kIosAssetUrl.Text()};
  settings.assetName = kAssetName.Text();
  // Kept within 0.25 to 600 s by the setting itself.
  settings.maxRequestTime = static_cast<float>(kMaxRequestTime.Number());
  const int64_t maxBytes = kMaxBytes.Integer();
  // A value under the floor, zero and negatives included, is not raised to it: 1023 leaves the
  // struct's default of 16777216 in force. Comparing as signed numbers before the cast keeps a
  // negative value from turning into a huge size.
  if (maxBytes >= static_cast<int64_t>(kSmallestMaxBytes)) {
    settings.maxBytes = static_cast<std::size_t>(maxBytes);
  } else {
    Log::Error("content.maxBytes must be at least " + std::to_string(kSmallestMaxBytes) +
               "; using " + std::to_string(settings.maxBytes));
  }
  settings.forceOffline = kForceOffline.Boolean();
  return settings;
}

AssetBundleJSONLoader::AssetBundleJSONLoader()
    : hasNetworkConnection(&platform::HasNetworkConnection) {}

// The callback registered in Awake captures this object's pointer, so it must not outlive the
// object.
AssetBundleJSONLoader::~AssetBundleJSONLoader() { platform::Inspector::Unregister(this); }

void AssetBundleJSONLoader::Awake() {
  platform::Screen::SetKeepAwake(true);
  platform::Inspector::Register(this, [this](nlohmann::json& state) {
    state["loading"] = {{"assetVersion", assetVersion},
                        {"isTimeout", isTimeout},
                        {"bundleFromCache", _bundleFromCache}};
  });
}

void AssetBundleJSONLoader::Start() {
  // The slot is static and may still hold a text from an earlier load, so it is replaced before
  // the first wait.
  QuizData = DefaultQuizText;
  // Made before the routine starts, because DownloadRoutine uses the cache without a null check.
  // The folder and the cap must therefore be set before Start.
  _cache = std::make_unique<platform::BundleCache>(bundleFolder, maxBytes, maxBytes);
  StartRoutine(DownloadRoutine(), "download");
}

void AssetBundleJSONLoader::Update() {
  if (_cache) _cache->Poll();
}

bool AssetBundleJSONLoader::KeepPolling(bool finished) {
  // Tested before time and network, so an answer found on the last check still counts and
  // isTimeout stays clear.
  if (finished) return false;
  // The budget counts checks, not measured time, and each unfinished check adds its 0.25 s before
  // any wait. With a budget of 5 s the twentieth such check gives up, after nineteen waits or
  // about 4.75 s.
  wwwTimeout += secondsDelay;
  LoadingTextAnimation::UpdateLoadingText();
  if (wwwTimeout >= maxRequestTime) {
    isTimeout = true;
    Log::Debug("content update: no reply within " + std::to_string(maxRequestTime) +
               " s; giving up");
    return false;
  }
  // An empty function counts as having no network.
  if (!hasNetworkConnection || !hasNetworkConnection()) {
    isTimeout = true;
    Log::Debug("content update: no network connection; using the built-in quiz table");
    return false;
  }
  return true;
}

platform::Routine AssetBundleJSONLoader::DownloadRoutine() {
  const std::string url = AndroidAssetBundleSetting.AssetURL;

  // The cache decides its readiness when it is made and never changes its mind, so waiting for
  // it would only keep the player on this screen; an unusable folder means serving from memory.
  if (!_cache->IsReady())
    Log::Debug("content update: bundle cache not ready; a download stays in memory");

  _bundle.reset();
  // Has to end before the bundle is requested: it settles assetVersion and may set isTimeout, and
  // both are read below.
  platform::RoutineHandle version = StartRoutine(VersionRoutine(), "version");
  while (version.IsRunning()) co_await platform::NextFrame();

  if (!isTimeout && url.empty()) {
    Log::Debug("content update: no bundle address configured (content.android.assetUrl)");
  } else if (!isTimeout) {
    // Gives the bundle request a full budget of its own; otherwise the checks spent on the version
    // request would count against it.
    wwwTimeout = 0.0f;
    std::shared_ptr<platform::BundleRequest> request =
        _cache->Request(url, static_cast<uint32_t>(assetVersion));
    while (KeepPolling(request->IsDone())) {
      // The request is a local of this routine and lives in its frame, so the reference stays
      // valid across the wait.
      co_await platform::WaitForSecondsOrUntil(secondsDelay,
                                               [&request] { return request->IsDone(); });
    }
    if (isTimeout || !request->Error().empty()) {
      if (!request->Error().empty()) {
        DevelopmentLog(request->Error());
        Log::Debug("content update: bundle request failed: " + request->Error());
      }
      request.reset();
      co_await platform::NextFrame();
    } else if (request->GetBundle()) {
      _bundle = request->GetBundle();
      _bundleFromCache = request->FromCache();
    }
  }

  if (_bundle) {
    DevelopmentLog("Caching From URL");
    // Cleared so that a bundle without the quiz text leaves the slot empty rather than holding the
    // default from Start. GameContentManager then reads the built-in table from its own resource.
    QuizData.reset();
    DailyListData = _bundle->LoadText(DailyList::kEntryName);
    if (std::optional<std::string> text = _bundle->LoadText(assetName)) {
      // Into the reader's buffer once; the string goes with this block.
      QuizData = QuizText{std::make_shared<const TableText>(*text), false};
    }
    if (QuizData) DevelopmentLog(Shortened(QuizData->View()));
    DevelopmentLog(assetName + (QuizData ? " was" : " was not") + " loaded successfully");
    if (!QuizData) Log::Debug("content update: the bundle holds no \"" + assetName + "\"");
  } else {
    DevelopmentLog("Caching From Local Data");
    QuizData = DefaultQuizText;
    DailyListData.reset();
  }
  co_await platform::NextFrame();
  co_await platform::NextFrame();
  // The text is a copy, so the bundle's bytes can go before the game scene is built.
  _bundle.reset();
  co_await platform::NextFrame();
  // Comes last, when both static slots are final, because GameContentManager reads them in its
  // Awake.
  platform::Engine::Current()->LoadScene(NextSceneName);
}

platform::Routine AssetBundleJSONLoader::VersionRoutine() {
  platform::http::Request request;
  request.url = AndroidAssetBundleSetting.ManifestURL;
  request.maxBodyBytes = maxBytes;
  if (request.url.empty())
    Log::Debug("content update: no version address configured (content.android.manifestUrl)");
  std::shared_ptr<platform::http::PendingRequest> pending =
      platform::http::Client::Instance().Send(std::move(request));
  while (KeepPolling(pending->IsDone())) {
    co_await platform::WaitForSecondsOrUntil(secondsDelay,
                                             [&pending] { return pending->IsDone(); });
  }

  // The order of the two tests matters: after a timeout the request is still unfinished, and the
  // short circuit keeps its result from being read.
  if (isTimeout || !pending->Result().error.empty()) {
    if (!pending->IsDone()) {
      pending->Cancel();
    } else {
      DevelopmentLog("www has an error " + pending->Result().error);
      Log::Debug("content update: version request failed (" + pending->Result().error +
                 "); asking for the bundle at version " + std::to_string(assetVersion));
    }
    // The version stays as it was. After a timeout DownloadRoutine goes straight to the default
    // text; after any other error it still asks for the bundle.
    co_return;
  }

  const std::string& text = pending->Result().body;
  DevelopmentLog("Found Version ==> " + Shortened(text) + " <==");
  DevelopmentLog(" >" + Shortened(text) + "< Length: " + std::to_string(text.size()));
  const VersionReading reading = ReadContentVersion(text);
  DevelopmentLog("CRC Version ==> " + reading.window + " <==");
  if (reading.version) {
    assetVersion = *reading.version;
  } else {
    // Counts as a failed version request: the version stays as it was.
    Log::Debug(std::string("content update: ") +
               (reading.foundMarker ? "no number after \"CRC\" in the version text"
                                    : "the version text holds no \"CRC\"") +
               "; asking for the bundle at version " + std::to_string(assetVersion));
  }
  DevelopmentLog("Version = " + std::to_string(assetVersion));
}
