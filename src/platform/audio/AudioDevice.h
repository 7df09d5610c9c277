// The sound device behind Audio.h: SDL2_mixer, mixing on SDL's audio thread. Only the engine's
// Audio module talks to it; nothing outside src/platform/audio/ includes SDL_mixer.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace fp {

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  // A one-shot on a free effects voice (the oldest voice gives way when all are busy). `gain`
  // is the final loudness 0..1. False when no sound has that name.
  virtual bool Play(std::string_view cue, float pitch, float gain) = 0;
  // Starts, changes (gain > 0) or stops (gain 0) the loop `cue`. False when no sound has that
  // name or no loop voice is free.
  virtual bool SetLoop(std::string_view cue, float gain, float pitch) = 0;
  // Loops the music track `name` (empty: stop). False when there is no such track.
  virtual bool PlayMusic(std::string_view name) = 0;
  virtual void SetMusicGain(float gain) = 0;
  virtual std::string Describe() const = 0;  // driver, rate, sounds: for the log
};

// Opens the default sound device and loads every `*.wav` of `directory` (music: files whose name
// starts with "music"). Null, with `error` saying why, when there is no device or no sound.
std::unique_ptr<AudioDevice> OpenMixerDevice(const std::string& directory, std::string& error);

}  // namespace fp
