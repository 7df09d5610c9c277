// Sound effects and music, asked for by name.
//
// Game code asks for a cue where the thing happens, in one line:
//
//   Audio::Play("zone_coin", pitch);             // a one-shot effect, pitch 1 = as recorded
//   Audio::Hold("plough_engine", volume, pitch);  // a loop that plays while it is held
//
// A loop is held by calling Hold in every frame it should sound; the frame that nobody holds it
// (the plough parked, the blade lifted, the game paused) it stops. Volume and pitch follow the
// latest Hold, so an engine's pitch can follow its speed.
//
// Nothing here needs a sound device. Until the window runner opens one with Open, every call
// only records what was asked (when a test has installed an AudioCueLog) and costs a pointer test.
// A machine without sound is not an error: Open says so once in the log and the game plays
// silent. Headless runs never open audio at all.
//
// Cue names are the names of the sound files in the sounds directory (`zone_coin` plays
// `zone_coin.wav`). One music track loops on its own bus.
//
// Everything here is for the main thread; the device mixes on its own thread behind it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace fp {

// The volume controls: effects and music each scaled by their own volume and the master volume.
enum class Bus { Master = 0, Music = 1, Effects = 2 };

struct CueRecord {
  enum class Kind { Play, LoopStart, LoopStop, Music };
  Kind kind = Kind::Play;
  std::string cue;
  float pitch = 1;
  float volume = 1;
};

class Audio {
 public:
  // A one-shot effect. `pitch` scales the playback rate (2 = an octave up), clamped to
  // 0.25..4; `volume` is the cue's own loudness before the bus volumes, clamped to 0..1.
  static void Play(std::string_view cue, float pitch = 1.0f, float volume = 1.0f);
  // Keeps the loop `cue` sounding through this frame, at this volume and pitch.
  static void Hold(std::string_view cue, float volume = 1.0f, float pitch = 1.0f);
  // Ends the frame for the loops: a loop not held since the last call stops. The window runner
  // calls it once per frame.
  static void EndFrame();
  // Starts the music track `name` looping (the same track again keeps playing); empty stops it.
  static void PlayMusic(std::string_view name);

  // Volumes in 0..1 (all start at 1). A value that is not a number is refused (false, no
  // change); others are clamped. Applies at once to the music and to the loops.
  static bool SetVolume(Bus bus, float volume);
  static float Volume(Bus bus);

  // Opens the sound device and loads every sound of `soundsDirectory`. Without a device (or
  // with no sounds) it returns false, logs why the game is silent (once, until Close), and
  // everything stays silent and harmless.
  static bool Open(const std::string& soundsDirectory);
  static void Close();
  static bool IsOpen();

  // Whether `cue` is a loop held at the last EndFrame (or since), and at what volume and pitch;
  // for tests and the overlay.
  static bool IsLooping(std::string_view cue, float* volume = nullptr, float* pitch = nullptr);
};

// Records every cue asked for while it lives, with or without a device (tests read `cues`).
// Loops are recorded when they start and stop, not every frame they are held.
class AudioCueLog {
 public:
  AudioCueLog();
  ~AudioCueLog();
  AudioCueLog(const AudioCueLog&) = delete;
  AudioCueLog& operator=(const AudioCueLog&) = delete;

  std::vector<CueRecord> cues;
  // How many one-shots (or loop starts, or music starts) of `cue` were recorded.
  std::size_t Count(std::string_view cue) const;
  // Pitches of the one-shots of `cue`, in order.
  std::vector<float> Pitches(std::string_view cue) const;
  void Clear() { cues.clear(); }

 private:
  AudioCueLog* previous_;
};

}  // namespace fp
