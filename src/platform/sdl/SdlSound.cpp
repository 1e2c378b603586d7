/*
 * Plays short effects through SDL_mixer and turns into a silent player when any step of opening
 * the audio fails. Chunks are loaded by name on first use or ahead of time by Preload, and stay
 * cached until the player is destroyed. The mute setting is read from the settings store on each
 * Play, so a change applies from the next effect on.
 */
#include "platform/sdl/SdlSound.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdlib>
#include <filesystem>
#include <unordered_map>

#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/SettingsStore.h"

namespace platform::sdl {

namespace {
// Whether any sound output could exist. Without one the ALSA library would print a screenful
// of complaints before SDL gives up, so the device is not even tried.
bool AudioOutputMayExist() {
  if (std::getenv("SDL_AUDIODRIVER") != nullptr || std::getenv("PULSE_SERVER") != nullptr) return true;
  // With an error code, a path that cannot be checked counts as absent instead of throwing.
  std::error_code ignored;
  if (std::filesystem::exists("/dev/snd", ignored)) return true;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime != '\0') {
    const std::filesystem::path folder(runtime);
    return std::filesystem::exists(folder / "pulse" / "native", ignored) ||
           std::filesystem::exists(folder / "pipewire-0", ignored);
  }
  return false;
}
}  // namespace

// Owns the loaded chunks, which the player's destructor frees, and keeps SDL_mixer types out of
// the header.
struct MixerSoundPlayer::Chunks {
  // Null for a name whose file is missing or unreadable, so it is looked up only once.
  std::unordered_map<std::string, Mix_Chunk*> byName;
};

MixerSoundPlayer::MixerSoundPlayer(std::string muteKey)
    : _muteKey(std::move(muteKey)), _chunks(std::make_unique<Chunks>()) {
  if (!AudioOutputMayExist()) {
    Log::Debug("no audio device found; the game plays silently");
    return;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Debug(std::string("no audio: ") + SDL_GetError() + "; the game plays silently");
    return;
  }
  // Set before the device is opened, so the destructor shuts the subsystem down even when opening
  // fails.
  _audioStarted = true;
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    Log::Debug(std::string("no audio device: ") + Mix_GetError() + "; the game plays silently");
    return;
  }
  // Up to 16 effects can overlap; a seventeenth finds no free channel.
  Mix_AllocateChannels(16);
  _device = true;
}

MixerSoundPlayer::~MixerSoundPlayer() {
  if (_device) {
    // Playback stops before the chunks are freed, and they are freed while the mixer is still
    // open.
    Mix_HaltChannel(-1);
    for (auto& [name, chunk] : _chunks->byName) {
      if (chunk != nullptr) Mix_FreeChunk(chunk);
    }
    Mix_CloseAudio();
  }
  if (_audioStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void MixerSoundPlayer::Preload(std::span<const std::string_view> names) {
  if (!_device) return;
  for (std::string_view name : names) {
    const std::string key(name);
    if (_chunks->byName.contains(key)) continue;
    Mix_Chunk* chunk = nullptr;
    if (auto file = Resources::Find("Sounds/" + key, {".wav", ".ogg"})) {
      chunk = Mix_LoadWAV(file->string().c_str());
      if (chunk == nullptr) Log::Debug("sound " + file->string() + " not loaded: " + Mix_GetError());
    } else {
      Log::Debug("sound " + key + " has no file under Sounds/; it plays silently");
    }
    // Failures are stored as null too, so Play finds an entry for every name after this call.
    _chunks->byName.emplace(key, chunk);
  }
}

void MixerSoundPlayer::Play(std::string_view name) {
  if (!_device || SoundMuted(_muteKey)) return;
  const std::string key(name);
  auto found = _chunks->byName.find(key);
  if (found == _chunks->byName.end()) {
    // The device was checked above, so Preload surely adds the entry and the second lookup cannot
    // miss.
    Preload(std::span<const std::string_view>(&name, 1));
    found = _chunks->byName.find(key);
  }
  if (found->second == nullptr) return;
  // Channel -1 takes any free channel, and 0 repeats plays the effect once.
  if (Mix_PlayChannel(-1, found->second, 0) < 0) {
    // Every channel busy: the effect is dropped, as a phone would under load.
    Log::Debug("sound " + key + " not played: " + Mix_GetError());
  }
}

bool SoundMuted(std::string_view muteKey) { return Settings().GetInt(muteKey, 1) == 0; }

void SetSoundMuted(std::string_view muteKey, bool muted) {
  // The stored value means "sound on", the reverse of `muted`: muting writes 0.
  Settings().SetInt(muteKey, muted ? 0 : 1);
  Settings().Flush();
  Audio::SetMuted(muted);
}

}  // namespace platform::sdl
