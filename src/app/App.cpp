#include "app/App.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <iostream>

#include "app/Automation.h"
#include "app/Windowed.h"
#include "platform/Config.h"
#include "platform/Engine.h"
#include "platform/FrameServices.h"
#include "platform/Http.h"
#include "platform/LinkOpener.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "platform/SaveFolder.h"
#include "platform/SaveFolderLock.h"
#include "platform/SettingsStore.h"
#include "platform/Version.h"
#include "platform/headless/HeadlessRunner.h"
#include "play/LinkStart.h"

namespace Log = platform::Log;

namespace {
std::atomic<bool> gTerminate{false};
extern "C" void OnTerminationSignal(int) { gTerminate = true; }
}  // namespace

void InstallTerminationHandlers() {
  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
}

bool TerminationRequested() { return gTerminate; }

std::filesystem::path DefaultSaveDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/') {
    return std::filesystem::path(xdg) / "dorimba";
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    return std::filesystem::path(home) / ".local" / "share" / "dorimba";
  }
  // Not the current folder: started from "/" or a system folder, the game would leave its files
  // there, where nobody looks for them.
  return {};
}

namespace {
std::string UnsavedNotice(const std::filesystem::path& folder) {
  return "Progres belum bisa disimpan: folder " + folder.string() +
         " tidak bisa ditulis. Permainan tetap jalan, dan progres disimpan begitu folder itu bisa ditulis lagi.";
}
}  // namespace

App::App(CommandLineOptions options) : _options(std::move(options)) {}

App::~App() {
  _runner.reset();
  _engine.reset();
  platform::Settings().Flush();
  // The store's last commit (which may wait for a lock) happens while the folder is still ours.
  platform::InstallSettings(nullptr);
  platform::ReleaseSaveFolder();
}

bool App::Initialise(std::string* error) {
  platform::SetDevelopmentBuild(_options.development);
  if (_options.dataDir) platform::Resources::SetDataDir(*_options.dataDir);
  if (_options.seed) platform::Random::Seed(*_options.seed);
  if (_options.link) LinkStart::SetPending(*_options.link);

  _saveDir = _options.saveDir.value_or(DefaultSaveDir());
  bool folderUsable = false;
  if (_options.listSettings) {
    // Listing the settings reads and writes nothing of the player's: no folder is made.
  } else if (_saveDir.empty()) {
    Log::Error(
        "neither XDG_DATA_HOME nor HOME is set: progress is kept in memory only and lost at exit "
        "(give --save-dir DIR to keep it)");
  } else {
    std::error_code folderError;
    std::filesystem::create_directories(_saveDir, folderError);
    if (folderError) {
      Log::Error("cannot create the save folder " + _saveDir.string() + ": " +
                 folderError.message() + "; progress is kept in memory only");
      _notice = UnsavedNotice(_saveDir);
    } else {
      std::string lockProblem;
      const auto lock = platform::LockSaveFolder(_saveDir, &lockProblem);
      switch (lock) {
        case platform::SaveFolderLockResult::kInUse:
        case platform::SaveFolderLockResult::kRefused:
          *error = lockProblem;
          return false;
        case platform::SaveFolderLockResult::kUnavailable:
          Log::Error("save folder not locked (" + lockProblem +
                     "); another game on it could overwrite progress");
          break;
        case platform::SaveFolderLockResult::kHeld:
          break;
      }
      folderUsable = true;
      platform::Log::SetFile(_options.logFile.value_or(_saveDir / "dorimba.log"));
      platform::SetSaveFolder(_saveDir);
    }
  }
  // The first line of every run in the log: a report then says which build it came from.
  if (!_options.listSettings) {
    Log::Debug(std::string("Dorimba ") + platform::VersionText() + ", data from " +
               platform::Resources::DataDir().string());
  }

  std::string configError;
  const auto builtInConfig = platform::Resources::DataDir() / "config.json";
  if (!platform::Config::LoadFile(builtInConfig, &configError)) {
    Log::Error("built-in configuration not loaded: " + configError);
  }
  for (const auto& file : _options.configFiles) {
    if (!platform::Config::LoadFile(file, &configError)) {
      *error = "configuration file not loaded: " + configError;
      return false;
    }
  }

  // A typing mistake in a key would otherwise be ignored without a word.
  platform::Config::ReportUnknownKeys();

  // The frame-rate counter reads this setting; the flag is a shorthand for it.
  if (_options.showFps) platform::Config::Set("debug.showFps", "true");

  platform::InstallSettings(folderUsable ? platform::SettingsStore::Open(_saveDir / "settings.db")
                                         : platform::SettingsStore::InMemory());
  // Logged so far, but the player would not know: said once on screen by the window.
  if (folderUsable && !platform::Settings().IsPersistent()) _notice = UnsavedNotice(_saveDir);

  _engine = std::make_unique<platform::Engine>();
  _runner = std::make_unique<platform::HeadlessRunner>(*_engine);
  // A termination signal ends even a long "frames" command between two frames.
  _runner->SetStopRequest([] { return TerminationRequested(); });
  platform::InstallFrameServices(*_engine);
  RegisterScenes(*_engine);
  return true;
}

int App::RunAutomation(std::istream& input, std::ostream& output) {
  _engine->LoadSceneImmediately(0);
  AutomationDriver driver(*_engine, *_runner);
  const int code = driver.Run(input, output, [] { return TerminationRequested(); });
  platform::Settings().Flush();
  return code;
}

int App::RunWindowed() {
  // A player's game opens links in the desktop's browser or mail program; tests and automation
  // only record them.
  platform::LinkOpener::SetMode(platform::LinkOpener::Mode::Launch);
  return RunWindowedGame(*_engine, _notice);
}
