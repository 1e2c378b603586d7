/*
 * Plays short WAV effects by mixing them in software for an SDL audio device. A play request looks
 * up the clip's converted samples, loading them on first use, and points a free voice at them;
 * SDL's audio thread then sums the voices into each output buffer and frees those that have ended.
 * The voices are shared by both threads, so the game's side takes the device lock around them. The
 * device is opened by the first load, and if that fails the player stays silent.
 */
#include "platform/sdl/SdlSound.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <unordered_map>
#include <vector>

#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/SettingsStore.h"

namespace platform::sdl {

namespace {
// Whether any sound output could exist. Without one the ALSA library would print a screenful
// of complaints before SDL gives up, so the device is not even tried.
bool AudioOutputMayExist() {
  // Being set is enough for these two, whatever they hold: an explicit driver or sound server may
  // work without local device files.
  if (std::getenv("SDL_AUDIODRIVER") != nullptr || std::getenv("PULSE_SERVER") != nullptr)
    return true;
  // With an error code, exists() reports a failed lookup as false instead of throwing.
  std::error_code ignored;
  if (std::filesystem::exists("/dev/snd", ignored)) return true;
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
      runtime != nullptr && *runtime != '\0') {
    const std::filesystem::path folder(runtime);
    return std::filesystem::exists(folder / "pulse" / "native", ignored) ||
           std::filesystem::exists(folder / "pipewire-0", ignored);
  }
  return false;
}

constexpr int kRate = 44100;
constexpr int kChannels = 2;
constexpr int kBufferFrames = 1024;
}  // namespace

// One effect in the device's format (interleaved stereo floats), and the voices sounding. The
// voices are touched by the audio thread: only with the device locked.
struct MixerSoundPlayer::Chunks {
  // A null `samples` marks a free voice. `position` counts floats, not frames, so one stereo frame
  // advances it by two.
  struct Voice {
    const std::vector<float>* samples{nullptr};
    std::size_t position{0};
  };
  // Empty for a name whose file is missing or unreadable, so it is looked up only once.
  std::unordered_map<std::string, std::vector<float>> byName;
  Voice voices[kVoices];

  // Runs on the audio thread. A request for 1024 stereo frames is 2048 floats: a clip of 3000
  // floats gives 2048 to the first call and 952 to the second, which then frees its voice.
  static void Mix(void* user, Uint8* stream, int bytes) {
    auto& chunks = *static_cast<Chunks*>(user);
    float* out = reinterpret_cast<float*>(stream);
    const std::size_t count = static_cast<std::size_t>(bytes) / sizeof(float);
    // SDL2 hands over the buffer uninitialised, and the voices below only add to it.
    std::fill_n(out, count, 0.0f);
    for (Voice& voice : chunks.voices) {
      if (voice.samples == nullptr) continue;
      const std::size_t left = voice.samples->size() - voice.position;
      const std::size_t take = std::min(left, count);
      const float* from = voice.samples->data() + voice.position;
      for (std::size_t i = 0; i < take; ++i) out[i] += from[i];
      voice.position += take;
      if (voice.position >= voice.samples->size()) voice = {};
    }
    // Clamped after summing, since overlapping clips can exceed full scale: 0.8 + 0.7 gives 1.5,
    // played as 1.0.
    for (std::size_t i = 0; i < count; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
  }
};

MixerSoundPlayer::MixerSoundPlayer(std::string muteKey)
    : _muteKey(std::move(muteKey)), _chunks(std::make_unique<Chunks>()) {}

MixerSoundPlayer::~MixerSoundPlayer() {
  // Closing the device ends the callback, so this must come before `_chunks`, which the callback
  // reads, is destroyed with the members.
  if (_device != 0) SDL_CloseAudioDevice(_device);
  if (_audioStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool MixerSoundPlayer::OpenDevice() {
  // One attempt per player: after a failure `_tried` stays set and later calls return false at
  // once.
  if (_device != 0 || _tried) return _device != 0;
  _tried = true;
  if (!AudioOutputMayExist()) {
    Log::Debug("no audio device found; the game plays silently");
    return false;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Debug(std::string("no audio: ") + SDL_GetError() + "; the game plays silently");
    return false;
  }
  SDL_AudioSpec want{};
  want.freq = kRate;
  want.format = AUDIO_F32SYS;
  want.channels = kChannels;
  want.samples = kBufferFrames;
  want.callback = &Chunks::Mix;
  want.userdata = _chunks.get();
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the device takes.
  _device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (_device == 0) {
    Log::Debug(std::string("no audio device: ") + SDL_GetError() + "; the game plays silently");
    // Balances the successful init here, because `_audioStarted` is still false and the destructor
    // would not do it.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  _audioStarted = true;
  // SDL opens devices paused; the callback starts running only now.
  SDL_PauseAudioDevice(_device, 0);
  return true;
}

void MixerSoundPlayer::Preload(std::span<const std::string_view> names) {
  if (!OpenDevice()) return;
  for (std::string_view name : names) {
    const std::string key(name);
    // Names that failed before are also found here, with empty samples, so they are not read
    // again.
    if (_chunks->byName.contains(key)) continue;
    std::vector<float> samples;
    if (auto file = Resources::Find("Sounds/" + key, {".wav"})) {
      SDL_AudioSpec clip{};
      Uint8* buffer = nullptr;
      Uint32 length = 0;
      if (SDL_LoadWAV(file->string().c_str(), &clip, &buffer, &length) == nullptr) {
        Log::Debug("sound " + file->string() + " not loaded: " + SDL_GetError());
      } else {
        SDL_AudioCVT convert{};
        const int built = SDL_BuildAudioCVT(&convert, clip.format, clip.channels, clip.freq,
                                            AUDIO_F32SYS, kChannels, kRate);
        if (built < 0) {
          Log::Debug("sound " + file->string() + " not loaded: " + SDL_GetError());
        } else {
          // SDL converts in place, so the buffer needs room for the largest intermediate size:
          // 1000 bytes with a `len_mult` of 4 take 4000.
          std::vector<Uint8> bytes(static_cast<std::size_t>(length) *
                                   static_cast<std::size_t>(std::max(convert.len_mult, 1)));
          std::copy_n(buffer, length, bytes.begin());
          convert.buf = bytes.data();
          convert.len = static_cast<int>(length);
          // A `built` of 0 means the clip already has the device's format; its bytes are used as
          // they are, with `length` as their size.
          if (built == 0 || SDL_ConvertAudio(&convert) == 0) {
            const std::size_t converted =
                built == 0 ? length : static_cast<std::size_t>(convert.len_cvt);
            samples.resize(converted / sizeof(float));
            std::copy_n(bytes.data(), samples.size() * sizeof(float),
                        reinterpret_cast<Uint8*>(samples.data()));
          } else {
            Log::Debug("sound " + file->string() + " not converted: " + SDL_GetError());
          }
        }
        SDL_FreeWAV(buffer);
      }
    } else {
      Log::Debug("sound " + key + " has no file under Sounds/; it plays silently");
    }
    SDL_LockAudioDevice(_device);
    // Voices point at vectors inside this map. Inserting may rehash it but does not move its
    // elements, so those pointers hold; erasing or changing an entry would break a sounding voice.
    _chunks->byName.emplace(key, std::move(samples));
    SDL_UnlockAudioDevice(_device);
  }
}

void MixerSoundPlayer::Play(std::string_view name) {
  // Checked before loading, so a muted game does not open the device from here.
  if (SoundMuted(_muteKey)) return;
  const std::string key(name);
  auto found = _chunks->byName.find(key);
  if (found == _chunks->byName.end()) {
    Preload(std::span<const std::string_view>(&name, 1));
    found = _chunks->byName.find(key);
  }
  // Without a device Preload stores nothing, and an empty entry is a clip that failed to load.
  if (_device == 0 || found == _chunks->byName.end() || found->second.empty()) return;
  SDL_LockAudioDevice(_device);
  bool placed = false;
  for (Chunks::Voice& voice : _chunks->voices) {
    if (voice.samples != nullptr) continue;
    voice = {&found->second, 0};
    placed = true;
    break;
  }
  SDL_UnlockAudioDevice(_device);
  // Every voice busy: the effect is dropped, as a phone would under load.
  if (!placed) Log::Debug("sound " + key + " not played: every voice is busy");
}

int MixerSoundPlayer::Playing() const {
  if (_device == 0) return 0;
  SDL_LockAudioDevice(_device);
  const int sounding = static_cast<int>(
      std::count_if(std::begin(_chunks->voices), std::end(_chunks->voices),
                    [](const Chunks::Voice& voice) { return voice.samples != nullptr; }));
  SDL_UnlockAudioDevice(_device);
  return sounding;
}

void MixerSoundPlayer::StopAll() {
  if (_device == 0) return;
  SDL_LockAudioDevice(_device);
  // Clears only the voices; the loaded clips stay for the next Play.
  for (Chunks::Voice& voice : _chunks->voices) voice = {};
  SDL_UnlockAudioDevice(_device);
}

// The stored number means sound on: 0 is muted, and a key not yet stored defaults to 1, audible.
bool SoundMuted(std::string_view muteKey) { return Settings().GetInt(muteKey, 1) == 0; }

void SetSoundMuted(std::string_view muteKey, bool muted) {
  Settings().SetInt(muteKey, muted ? 0 : 1);
  Settings().Flush();
  Audio::SetMuted(muted);
}

}  // namespace platform::sdl
