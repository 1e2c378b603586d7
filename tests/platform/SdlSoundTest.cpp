#if DORIMBA_HAVE_SDL
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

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
  // The device waits until the sounds are first needed (after the first riddle is on screen).
  EXPECT_FALSE(player.HasDevice());
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  player.Preload(platform::sdl::kGameSounds);
  if (!player.HasDevice()) GTEST_SKIP() << "SDL has no dummy audio driver here";

  player.Play("sfxApplause");
  EXPECT_EQ(player.Playing(), 1);
  player.StopAll();
  player.Play("noSuchSound");  // unknown names are silent
  EXPECT_EQ(player.Playing(), 0);

  platform::sdl::SetSoundMuted(kMuteKey, true);
  EXPECT_EQ(platform::Settings().GetInt(kMuteKey, -1), 0);
  EXPECT_TRUE(platform::Audio::Muted());
  player.Play("sfxConfirm");
  EXPECT_EQ(player.Playing(), 0);

  platform::sdl::SetSoundMuted(kMuteKey, false);
  EXPECT_FALSE(platform::sdl::SoundMuted(kMuteKey));
  player.Play("sfxConfirm");
  player.Play("sfxKeyDown");
  EXPECT_EQ(player.Playing(), 2);
  // More effects at once than voices: the extra ones are dropped, the rest keep sounding.
  for (int extra = 0; extra < platform::sdl::MixerSoundPlayer::kVoices + 4; ++extra)
    player.Play("sfxApplause");
  EXPECT_EQ(player.Playing(), platform::sdl::MixerSoundPlayer::kVoices);
  player.StopAll();
  EXPECT_EQ(player.Playing(), 0);
}

TEST_F(MixerSound, AnEffectStopsSoundingWhenItsSamplesAreOut) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  platform::sdl::MixerSoundPlayer player(kMuteKey);
  player.Preload(platform::sdl::kGameSounds);
  if (!player.HasDevice()) GTEST_SKIP() << "SDL has no dummy audio driver here";
  player.Play("sfxKeyDown");  // a short click
  ASSERT_EQ(player.Playing(), 1);
  // The dummy device consumes samples in real time; a click is over well within two seconds.
  for (int wait = 0; wait < 200 && player.Playing() > 0; ++wait) SDL_Delay(10);
  EXPECT_EQ(player.Playing(), 0);
}

TEST_F(MixerSound, WithoutAnAudioDeviceTheGamePlaysSilently) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  platform::sdl::MixerSoundPlayer player(kMuteKey);
  player.Preload(platform::sdl::kGameSounds);
  EXPECT_FALSE(player.HasDevice());
  player.Play("sfxCorrect");
  EXPECT_EQ(player.Playing(), 0);
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

}  // namespace
#endif
