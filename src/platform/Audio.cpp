/*
 * Keeps the sound requests of the whole process in one AudioState and passes them to an optional
 * device and an optional log. Hold marks loops in a map and EndFrame sweeps out those left
 * unmarked, so EndFrame has to follow the frame's Hold calls. The map and the music name hold what
 * was asked for rather than what the device does, which lets Open and SetVolume send everything
 * again with fresh gains.
 */
#include "platform/Audio.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>

#include "platform/Log.h"
#include "platform/audio/AudioDevice.h"

namespace fp {

namespace {

struct LoopState {
  // The cue's own volume, before the bus gains, so a volume change can rescale it without
  // compounding.
  float volume = 0, pitch = 1;
  bool held = false;  // held since the last EndFrame
};

struct AudioState {
  std::unique_ptr<AudioDevice> device;
  AudioCueLog* log = nullptr;
  float volumes[3] = {1, 1, 1};
  // std::less<> allows lookups by string_view without building a string each frame.
  std::map<std::string, LoopState, std::less<>> loops;
  std::string music;
  std::set<std::string, std::less<>> unknown;  // cues already warned about
  bool saidSilent = false;
};

AudioState& State() {
  static AudioState s;
  return s;
}

float Clamp01(float v) {
  // A value that is not finite becomes silence here, while ClampPitch falls back to the recorded
  // pitch.
  return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

float ClampPitch(float p) {
  return std::isfinite(p) ? std::clamp(p, 0.25f, 4.0f) : 1.0f;
}

float EffectsGain(const AudioState& s) {
  // Master 0.5 and effects 0.5 give a gain of 0.25.
  return s.volumes[static_cast<int>(Bus::Master)] * s.volumes[static_cast<int>(Bus::Effects)];
}

float MusicGain(const AudioState& s) {
  return s.volumes[static_cast<int>(Bus::Master)] * s.volumes[static_cast<int>(Bus::Music)];
}

void Record(AudioState& s, CueRecord::Kind kind, std::string_view cue, float pitch, float volume) {
  if (s.log) s.log->cues.push_back({kind, std::string(cue), pitch, volume});
}

void WarnUnknown(AudioState& s, std::string_view cue) {
  // One warning per name for the life of the process; a loop with a changing pitch would otherwise
  // warn every frame.
  if (s.unknown.count(cue)) return;
  s.unknown.emplace(cue);
  Log::Warning("audio: no sound named '" + std::string(cue) + "'");
}

}  // namespace

void Audio::Play(std::string_view cue, float pitch, float volume) {
  AudioState& s = State();
  if (!s.device && !s.log) return;  // headless: nothing to do
  pitch = ClampPitch(pitch);
  volume = Clamp01(volume);
  // The log gets the clamped volume without the bus gain, so its entries do not depend on the
  // volume settings.
  Record(s, CueRecord::Kind::Play, cue, pitch, volume);
  if (s.device && !s.device->Play(cue, pitch, volume * EffectsGain(s))) WarnUnknown(s, cue);
}

void Audio::Hold(std::string_view cue, float volume, float pitch) {
  AudioState& s = State();
  if (!s.device && !s.log) return;
  pitch = ClampPitch(pitch);
  volume = Clamp01(volume);
  auto it = s.loops.find(cue);
  const bool fresh = it == s.loops.end();
  if (fresh) {
    it = s.loops.emplace(std::string(cue), LoopState{}).first;
    Record(s, CueRecord::Kind::LoopStart, cue, pitch, volume);
  }
  LoopState& l = it->second;
  l.held = true;
  // A fresh loop must reach the device even at volume 0 and pitch 1, which equal the LoopState
  // defaults. For a running loop, unchanged values need no device call.
  if (!fresh && l.volume == volume && l.pitch == pitch) return;
  l.volume = volume;
  l.pitch = pitch;
  if (s.device && !s.device->SetLoop(cue, volume * EffectsGain(s), pitch)) WarnUnknown(s, cue);
}

void Audio::EndFrame() {
  AudioState& s = State();
  for (auto it = s.loops.begin(); it != s.loops.end();) {
    if (it->second.held) {
      // Clearing the mark makes the loop prove itself again: without another Hold, the next
      // EndFrame removes it.
      it->second.held = false;
      ++it;
      continue;
    }
    Record(s, CueRecord::Kind::LoopStop, it->first, it->second.pitch, 0);
    if (s.device) s.device->SetLoop(it->first, 0, it->second.pitch);
    it = s.loops.erase(it);
  }
}

void Audio::PlayMusic(std::string_view name) {
  AudioState& s = State();
  if (s.music == name) return;
  // Remembered even with neither device nor log, so that a later Open can start the track.
  s.music = std::string(name);
  Record(s, CueRecord::Kind::Music, name, 1, MusicGain(s));
  if (s.device && !s.device->PlayMusic(name)) WarnUnknown(s, name);
}

bool Audio::SetVolume(Bus bus, float volume) {
  const int i = static_cast<int>(bus);
  // The bus is checked before it indexes the three volumes.
  if (i < 0 || i > 2 || !std::isfinite(volume)) return false;
  AudioState& s = State();
  s.volumes[i] = std::clamp(volume, 0.0f, 1.0f);
  if (!s.device) return true;
  s.device->SetMusicGain(MusicGain(s));
  for (auto& [cue, l] : s.loops) s.device->SetLoop(cue, l.volume * EffectsGain(s), l.pitch);
  return true;
}

float Audio::Volume(Bus bus) {
  const int i = static_cast<int>(bus);
  return i >= 0 && i <= 2 ? State().volumes[i] : 0.0f;
}

bool Audio::Open(const std::string& soundsDirectory) {
  AudioState& s = State();
  // A second Open keeps the running device and ignores the directory it is given.
  if (s.device) return true;
  std::string error;
  s.device = OpenMixerDevice(soundsDirectory, error);
  if (!s.device) {
    if (!s.saidSilent) Log::Info("audio: " + error + "; the game plays silent");
    s.saidSilent = true;
    return false;
  }
  Log::Info("audio: " + s.device->Describe());
  s.device->SetMusicGain(MusicGain(s));
  // What was asked before the device opened carries on.
  for (auto& [cue, l] : s.loops) s.device->SetLoop(cue, l.volume * EffectsGain(s), l.pitch);
  if (!s.music.empty()) s.device->PlayMusic(s.music);
  return true;
}

// Bus volumes, the installed log and the names already warned about outlive the device.
void Audio::Close() {
  AudioState& s = State();
  s.device.reset();
  s.saidSilent = false;  // the next Open says again why it is silent
  s.loops.clear();
  s.music.clear();
}

bool Audio::IsOpen() {
  return State().device != nullptr;
}

bool Audio::IsLooping(std::string_view cue, float* volume, float* pitch) {
  const auto& loops = State().loops;
  auto it = loops.find(cue);
  if (it == loops.end()) return false;
  if (volume) *volume = it->second.volume;
  if (pitch) *pitch = it->second.pitch;
  return true;
}

// Without a device the loops and the music exist only for the log, so each log starts and ends
// with none of them.
AudioCueLog::AudioCueLog() : previous_(State().log) {
  AudioState& s = State();
  s.log = this;
  if (!s.device) s.loops.clear(), s.music.clear();
}

AudioCueLog::~AudioCueLog() {
  AudioState& s = State();
  // Logs nest like a stack, each restoring the one before it, so they must be destroyed in reverse
  // order of creation.
  s.log = previous_;
  if (!s.device) s.loops.clear(), s.music.clear();
}

std::size_t AudioCueLog::Count(std::string_view cue) const {
  return static_cast<std::size_t>(std::count_if(cues.begin(), cues.end(), [&](const CueRecord& r) {
    // Stops are left out so that a loop that started and ended counts once.
    return r.cue == cue && r.kind != CueRecord::Kind::LoopStop;
  }));
}

std::vector<float> AudioCueLog::Pitches(std::string_view cue) const {
  std::vector<float> out;
  for (const CueRecord& r : cues)
    if (r.cue == cue && r.kind == CueRecord::Kind::Play) out.push_back(r.pitch);
  return out;
}

}  // namespace fp
