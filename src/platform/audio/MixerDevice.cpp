// SDL2_mixer behind AudioDevice.
//
// Voices: the first channels are reserved for loops, the rest form the effects group. SDL_mixer
// has no pitch control, so a one-shot plays a pitched copy of its sound (made once per quarter
// tone and kept), and a loop voice plays a silent looping chunk whose effect callback writes the
// loop's own sound resampled at the current rate, so the rate can glide while it plays.
#include <SDL.h>
#include <SDL_mixer.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/Resample.h"

namespace fp {

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;      // samples per frame on the device
constexpr int kLoopVoices = 4;    // plough engine, blade, and room to spare
constexpr int kEffectVoices = 8;  // simultaneous one-shots
constexpr int kEffectsGroup = 1;
constexpr int kStepsPerOctave = 24;  // pitched copies are a quarter tone apart
constexpr Uint32 kRetriggerMs = 45;  // the same cue restarts at most this often
constexpr std::size_t kSilentBytes = 4096;

int MixVolume(float gain) {
  return static_cast<int>(std::lround(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

struct Sound {
  Mix_Chunk* chunk = nullptr;
  Uint32 lastStart = 0;
  bool started = false;
  // Pitched copies by quarter-tone step; the chunks point into `data`.
  std::map<int, std::pair<std::vector<std::int16_t>, Mix_Chunk*>> pitched;
};

struct LoopVoice {
  int channel = 0;
  std::string cue;  // empty: free
  const std::int16_t* samples = nullptr;
  std::size_t frames = 0;
  std::atomic<float> rate{1.0f};
  // Touched only by the mixer thread while the voice plays.
  double phase = 0;
  double lastRate = 1.0;
};

void LoopEffect(int /*channel*/, void* stream, int len, void* udata) {
  auto* v = static_cast<LoopVoice*>(udata);
  const auto outFrames = static_cast<std::size_t>(len) / (sizeof(std::int16_t) * kChannels);
  const double to = v->rate.load(std::memory_order_relaxed);
  v->phase = ResampleLoop(v->samples, v->frames, kChannels, v->phase, v->lastRate, to,
                          static_cast<std::int16_t*>(stream), outFrames);
  v->lastRate = to;
}

// While SDL probes the sound drivers, libasound prints its own complaints about a missing card
// straight to stderr; the game says once, in its log, why it is silent instead.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStderr() {
    std::fflush(stderr);
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

class MixerDevice final : public AudioDevice {
 public:
  bool Start(const std::string& directory, std::string& error) {
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      error = std::string("no audio driver: ") + SDL_GetError();
      return false;
    }
    subsystem_ = true;
    // No format changes allowed: SDL converts for the hardware, so every buffer is 16-bit stereo.
    if (Mix_OpenAudioDevice(kRate, AUDIO_S16SYS, kChannels, 1024, nullptr, 0) != 0) {
      error = std::string("no sound device: ") + Mix_GetError();
      return false;
    }
    open_ = true;
    Mix_AllocateChannels(kLoopVoices + kEffectVoices);
    Mix_ReserveChannels(kLoopVoices);
    Mix_GroupChannels(kLoopVoices, kLoopVoices + kEffectVoices - 1, kEffectsGroup);
    for (int i = 0; i < kLoopVoices; ++i) loops_[i].channel = i;
    silence_.assign(kSilentBytes, 0);
    silentChunk_ = Mix_QuickLoad_RAW(silence_.data(), static_cast<Uint32>(silence_.size()));

    namespace fs = std::filesystem;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(directory, ec)) {
      const fs::path& p = entry.path();
      if (p.extension() != ".wav") continue;
      const std::string name = p.stem().string();
      if (name.rfind("music", 0) == 0) {
        if (Mix_Music* m = Mix_LoadMUS(p.string().c_str())) music_[name] = m;
      } else if (Mix_Chunk* c = Mix_LoadWAV(p.string().c_str())) {
        sounds_[name].chunk = c;
      }
    }
    if (sounds_.empty() && music_.empty()) {
      error = "no sounds in " + directory;
      return false;
    }
    return true;
  }

  ~MixerDevice() override {
    if (open_) {
      Mix_HaltMusic();
      Mix_HaltChannel(-1);  // also unregisters the loop effects
      for (auto& [name, m] : music_) Mix_FreeMusic(m);
      for (auto& [name, s] : sounds_) {
        for (auto& [step, copy] : s.pitched) Mix_FreeChunk(copy.second);
        Mix_FreeChunk(s.chunk);
      }
      if (silentChunk_) Mix_FreeChunk(silentChunk_);
      Mix_CloseAudio();
    }
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  bool Play(std::string_view cue, float pitch, float gain) override {
    auto it = sounds_.find(std::string(cue));
    if (it == sounds_.end()) return false;
    Sound& s = it->second;
    const Uint32 now = SDL_GetTicks();
    // A cue asked for every physics step would be a buzz: it restarts only every few
    // hundredths of a second.
    if (s.started && now - s.lastStart < kRetriggerMs) return true;
    Mix_Chunk* chunk = Pitched(s, pitch);
    if (!chunk) return true;
    int channel = Mix_GroupAvailable(kEffectsGroup);
    if (channel < 0) {
      channel = Mix_GroupOldest(kEffectsGroup);
      if (channel < 0) return true;
      Mix_HaltChannel(channel);
    }
    Mix_Volume(channel, MixVolume(gain));
    Mix_PlayChannel(channel, chunk, 0);
    s.started = true;
    s.lastStart = now;
    return true;
  }

  bool SetLoop(std::string_view cue, float gain, float pitch) override {
    LoopVoice* voice = nullptr;
    for (auto& v : loops_)
      if (v.cue == cue) voice = &v;
    if (gain <= 0) {
      if (voice) {
        Mix_HaltChannel(voice->channel);  // removes its effect
        voice->cue.clear();
      }
      return true;
    }
    if (!voice) {
      auto it = sounds_.find(std::string(cue));
      if (it == sounds_.end()) return false;
      for (auto& v : loops_)
        if (v.cue.empty()) {
          voice = &v;
          break;
        }
      if (!voice) return false;
      const Mix_Chunk* c = it->second.chunk;
      voice->cue = std::string(cue);
      voice->samples = reinterpret_cast<const std::int16_t*>(c->abuf);
      voice->frames = c->alen / (sizeof(std::int16_t) * kChannels);
      voice->phase = 0;
      voice->lastRate = pitch;
      voice->rate.store(pitch);
      Mix_Volume(voice->channel, MixVolume(gain));
      Mix_RegisterEffect(voice->channel, LoopEffect, nullptr, voice);
      Mix_PlayChannel(voice->channel, silentChunk_, -1);
      return true;
    }
    voice->rate.store(pitch);
    Mix_Volume(voice->channel, MixVolume(gain));
    return true;
  }

  bool PlayMusic(std::string_view name) override {
    if (name.empty()) {
      Mix_HaltMusic();
      current_.clear();
      return true;
    }
    auto it = music_.find(std::string(name));
    if (it == music_.end()) return false;
    if (current_ == name && Mix_PlayingMusic()) return true;
    current_ = std::string(name);
    Mix_PlayMusic(it->second, -1);
    return true;
  }

  void SetMusicGain(float gain) override { Mix_VolumeMusic(MixVolume(gain)); }

  std::string Describe() const override {
    const char* driver = SDL_GetCurrentAudioDriver();
    return std::string(driver ? driver : "?") + ", " + std::to_string(kRate) + " Hz, " +
           std::to_string(sounds_.size()) + " sounds, " + std::to_string(music_.size()) +
           " music tracks";
  }

 private:
  Mix_Chunk* Pitched(Sound& s, float pitch) {
    const int step = static_cast<int>(std::lround(std::log2(pitch) * kStepsPerOctave));
    const auto frames = s.chunk->alen / (sizeof(std::int16_t) * kChannels);
    if (step == 0 || frames < 2) return s.chunk;
    auto it = s.pitched.find(step);
    if (it != s.pitched.end()) return it->second.second;
    const double rate = std::exp2(static_cast<double>(step) / kStepsPerOctave);
    auto& copy = s.pitched[step];
    copy.first =
        Repitch(reinterpret_cast<const std::int16_t*>(s.chunk->abuf), frames, kChannels, rate);
    copy.second = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(copy.first.data()),
                                    static_cast<Uint32>(copy.first.size() * sizeof(std::int16_t)));
    return copy.second;
  }

  bool subsystem_ = false, open_ = false;
  std::map<std::string, Sound, std::less<>> sounds_;
  std::map<std::string, Mix_Music*, std::less<>> music_;
  std::string current_;
  LoopVoice loops_[kLoopVoices];
  std::vector<Uint8> silence_;
  Mix_Chunk* silentChunk_ = nullptr;
};

}  // namespace

std::unique_ptr<AudioDevice> OpenMixerDevice(const std::string& directory, std::string& error) {
  auto device = std::make_unique<MixerDevice>();
  if (!device->Start(directory, error)) return nullptr;
  return device;
}

}  // namespace fp
