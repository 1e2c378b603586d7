#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "content/AssetBundleURLSetting.h"
#include "content/TableReader.h"
#include "platform/Component.h"

namespace platform {
class Bundle;
class BundleCache;
}  // namespace platform

// The loading screen's settings as the configuration file gives them; the content tool reads
// the asset name and the size cap from here too, so that what it writes is what the game takes.
struct LoadingScreenSettings {
  AssetBundleURLSetting android;
  AssetBundleURLSetting ios;
  std::string assetName;
  float maxRequestTime{5.0f};
  std::size_t maxBytes{16u * 1024 * 1024};
  bool forceOffline{false};
};
LoadingScreenSettings ConfiguredLoadingScreenSettings();

// The loading screen's loader. It asks the version endpoint for the content version, asks the
// bundle cache for the bundle at that version (downloaded only when not already stored) and
// takes the quiz text out of it. Whatever happens it leaves a quiz text in its static slot,
// which outlives the loading screen and which the content manager parses, then moves on to
// the next scene.
class AssetBundleJSONLoader : public platform::Component {
 public:
  // A quiz text as the loader hands it on: read once into the table reader's padded buffer and
  // shared from there, never copied again (a table can be tens of megabytes).
  struct QuizText {
    std::shared_ptr<const TableText> text;
    bool builtIn{false};  // the game's own table (DefaultQuizText), not a download
    std::string_view View() const { return text ? text->View() : std::string_view(); }
  };
  // The downloaded (or default) quiz text; empty when none was obtained.
  static inline std::optional<QuizText> QuizData;
  // The bundle's own list of daily riddles (DailyList.json), when the bundle has one.
  static inline std::optional<std::string> DailyListData;

  AssetBundleURLSetting AndroidAssetBundleSetting;
  // A second pair of addresses; no step reads it.
  AssetBundleURLSetting IOSAssetBundleSetting;
  // Name of the quiz text inside the bundle.
  std::string assetName;
  // The built-in quiz text, used when no bundle is obtained.
  std::optional<QuizText> DefaultQuizText;
  int32_t assetVersion{0};
  std::string NextSceneName;
  // Time budget used so far by the current request, in seconds.
  float wwwTimeout{0.0f};
  float maxRequestTime{5.0f};
  // Interval between two checks of a pending request.
  static constexpr float secondsDelay{0.25f};
  // Set when a request ran out of budget or the device has no network; stays set.
  bool isTimeout{false};

  // Cap of the version reply, of a downloaded or stored bundle and of one entry inflated.
  std::size_t maxBytes{16u * 1024 * 1024};
  // Where the bundle cache keeps its copies; empty keeps downloads in memory only.
  std::filesystem::path bundleFolder;
  // Device reachability; the platform's check unless a test host without a network interface
  // has to reach its own loopback server.
  std::function<bool()> hasNetworkConnection;

  AssetBundleJSONLoader();
  ~AssetBundleJSONLoader() override;

  // Whether the bundle came from the stored copy (false when none was obtained).
  bool BundleFromCache() const { return _bundleFromCache; }

 protected:
  // Keeps the screen from dimming for the rest of the run.
  void Awake() override;
  void Start() override;
  // Drives the bundle cache's downloads.
  void Update() override;

 private:
  platform::Routine DownloadRoutine();
  platform::Routine VersionRoutine();
  // One check of the polling rule; true when the caller should wait secondsDelay and check again.
  // The wait between two checks ends early once the request has finished, so an answer is acted
  // on in the frame it arrives; a check that finds the request unfinished still comes every
  // secondsDelay, counts against the budget and steps the caption.
  bool KeepPolling(bool finished);

  std::unique_ptr<platform::BundleCache> _cache;
  std::shared_ptr<platform::Bundle> _bundle;
  bool _bundleFromCache{false};
};
