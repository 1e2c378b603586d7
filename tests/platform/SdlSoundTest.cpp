/*
 * Plays the game's effects through SDL_mixer without audible output and checks which sounds start,
 * how the stored mute silences them and what happens without a device. The driver is picked by an
 * environment variable that SDL reads when audio opens, so each test sets it before making the
 * player.
 */
#if DORIMBA_HAVE_SDL
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <cstdlib>
#include <string>

#include "platform/Resources.h"
#include "platform/SettingsStore.h"
#include "platform/Sound.h"
#include "platform/sdl/SdlSound.h"

namespace {
constexpr const char* kMuteKey = "Audio";

// Sound through SDL's silent "dummy" device, which plays (and mixes) like a real one.
class MixerSound : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Resources::SetDataDir(DORIMBA_SOURCE_DIR "/data");
    platform::InstallSettings(platform::SettingsStore::InMemory());
    // An unset variable is kept as an empty string, because building a std::string from a null
    // pointer is undefined; TearDown then unsets it again.
    previousDriver = std::getenv("SDL_AUDIODRIVER") ? std::getenv("SDL_AUDIODRIVER") : "";
  }
  void TearDown() override {
    if (previousDriver.empty()) {
      unsetenv("SDL_AUDIODRIVER");
    } else {
      setenv("SDL_AUDIODRIVER", previousDriver.c_str(), 1);
    }
    // The mute is shared by the whole process and would otherwise carry over into later tests.
    platform::Audio::SetMuted(false);
  }
  std::string previousDriver;
};

TEST_F(MixerSound, EffectsPlayByNameAndTheStoredMuteSilencesThem) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  platform::sdl::MixerSoundPlayer player(kMuteKey);
  if (!player.HasDevice()) GTEST_SKIP() << "SDL has no dummy audio driver here";
  player.Preload(platform::sdl::kGameSounds);

  player.Play("sfxApplause");
  // Channel -1 stands for all channels, so this counts the sounds now playing.
  EXPECT_EQ(Mix_Playing(-1), 1);
  Mix_HaltChannel(-1);
  player.Play("noSuchSound");  // unknown names are silent
  EXPECT_EQ(Mix_Playing(-1), 0);

  platform::sdl::SetSoundMuted(kMuteKey, true);
  // The default of -1 tells a stored 0 from a missing key.
  EXPECT_EQ(platform::Settings().GetInt(kMuteKey, -1), 0);
  EXPECT_TRUE(platform::Audio::Muted());
  player.Play("sfxConfirm");
  EXPECT_EQ(Mix_Playing(-1), 0);

  platform::sdl::SetSoundMuted(kMuteKey, false);
  EXPECT_FALSE(platform::sdl::SoundMuted(kMuteKey));
  player.Play("sfxConfirm");
  player.Play("sfxKeyDown");
  EXPECT_EQ(Mix_Playing(-1), 2);
  Mix_HaltChannel(-1);
}

TEST_F(MixerSound, WithoutAnAudioDeviceTheGamePlaysSilently) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  platform::sdl::MixerSoundPlayer player(kMuteKey);
  EXPECT_FALSE(player.HasDevice());
  player.Preload(platform::sdl::kGameSounds);
  player.Play("sfxCorrect");
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

}  // namespace
#endif
