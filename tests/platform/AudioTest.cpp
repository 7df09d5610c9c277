// The sound module: what the cue log records, held loops starting and stopping, the bus volumes,
// the resampler behind pitch, a machine without sound, and a real (dummy-driver) device.
#include "platform/Audio.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/Log.h"
#include "platform/audio/Resample.h"

namespace fp {
namespace {

using Kind = CueRecord::Kind;

// Sets an environment variable for one test and restores it.
class EnvSetting {
 public:
  // The old value is copied into a string before setenv, which may invalidate the pointer getenv
  // returned. Only the pointer to the name is kept, so the name must outlive this object; the
  // tests pass literals.
  EnvSetting(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) had_ = true, old_ = old;
    setenv(name, value, 1);
  }
  ~EnvSetting() {
    // had_ tells a variable that was unset from one that was set to an empty text, so each goes
    // back to exactly what it was.
    if (had_)
      setenv(name_, old_.c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  bool had_ = false;
  std::string old_;
};

// Restores every bus to full volume after a test.
struct VolumesRestored {
  // Bus volumes are shared by the whole process and would otherwise carry over into the next test.
  // The destructor also runs when an ASSERT leaves the test early.
  ~VolumesRestored() {
    for (Bus b : {Bus::Master, Bus::Music, Bus::Effects}) Audio::SetVolume(b, 1);
  }
};

const std::string kSounds = std::string(FP_SOURCE_DIR) + "/assets/sounds";

TEST(AudioCues, OneShotsAreRecordedWithPitchAndVolumeClampedToTheirRanges) {
  AudioCueLog log;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float pitch, volume, wantPitch, wantVolume;
  };
  // Pitch is held to 0.25..4 and volume to 0..1: 9.0 becomes 4.0 and 0.01 becomes 0.25. A NaN
  // pitch falls back to 1, a NaN volume to silence.
  const std::vector<Case> cases = {
      {1.0f, 1.0f, 1.0f, 1.0f},  {1.5f, 0.3f, 1.5f, 0.3f}, {9.0f, 2.0f, 4.0f, 1.0f},
      {0.01f, -1.f, 0.25f, 0.f}, {nan, nan, 1.0f, 0.0f},
  };
  for (const Case& c : cases) Audio::Play("zone_coin", c.pitch, c.volume);
  ASSERT_EQ(log.cues.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(log.cues[i].kind, Kind::Play);
    EXPECT_EQ(log.cues[i].cue, "zone_coin");
    EXPECT_FLOAT_EQ(log.cues[i].pitch, cases[i].wantPitch);
    EXPECT_FLOAT_EQ(log.cues[i].volume, cases[i].wantVolume);
  }
  EXPECT_EQ(log.Count("zone_coin"), cases.size());
  EXPECT_EQ(log.Count("sell_coin"), 0u);
}

TEST(AudioCues, HeldLoopStartsOnceFollowsTheLatestHoldAndStopsTheFirstFrameNobodyHoldsIt) {
  AudioCueLog log;
  // The pitch climbs from 0.8 in frame 0 to 1.2 in frame 4. The start record keeps the first value
  // and the stop record the last.
  for (int frame = 0; frame < 5; ++frame) {
    Audio::Hold("plough_engine", 0.5f, 0.8f + 0.1f * frame);
    Audio::EndFrame();
  }
  EXPECT_TRUE(Audio::IsLooping("plough_engine"));
  ASSERT_EQ(log.cues.size(), 1u) << "a loop is recorded when it starts, not every frame";
  EXPECT_EQ(log.cues[0].kind, Kind::LoopStart);
  EXPECT_FLOAT_EQ(log.cues[0].pitch, 0.8f);

  Audio::EndFrame();  // a frame without a hold
  EXPECT_FALSE(Audio::IsLooping("plough_engine"));
  ASSERT_EQ(log.cues.size(), 2u);
  EXPECT_EQ(log.cues[1].kind, Kind::LoopStop);
  EXPECT_FLOAT_EQ(log.cues[1].pitch, 1.2f) << "it stops at the pitch it had last";

  // Held again later: a new start. Two loops are independent.
  Audio::Hold("plough_engine");
  // The engine is held in the first of these two frames only, so the second EndFrame stops it
  // while the blade, held in both, goes on.
  Audio::Hold("plough_blade");
  Audio::EndFrame();
  Audio::Hold("plough_blade");
  Audio::EndFrame();
  EXPECT_FALSE(Audio::IsLooping("plough_engine"));
  EXPECT_TRUE(Audio::IsLooping("plough_blade"));
  // Count leaves out stops: the engine has two starts and two stops in the log by now, and the
  // answer is 2.
  EXPECT_EQ(log.Count("plough_engine"), 2u);
  EXPECT_EQ(log.Count("plough_blade"), 1u);
}

TEST(AudioCues, NothingIsKeptWithoutALogOrDevice) {
  // The test needs a closed device, since an open one would keep loop state even without a log.
  // The device tests therefore have to leave the device closed.
  ASSERT_FALSE(Audio::IsOpen());
  Audio::Hold("plough_engine");
  EXPECT_FALSE(Audio::IsLooping("plough_engine")) << "headless runs keep no loop state";
  AudioCueLog log;
  Audio::Play("click");
  {
    // When the inner log goes out of scope, recording returns to the outer one, which therefore
    // sees both clicks but not the upgrade.
    AudioCueLog inner;  // logs nest: the innermost records
    Audio::Play("upgrade");
    EXPECT_EQ(inner.Count("upgrade"), 1u);
  }
  Audio::Play("click");
  EXPECT_EQ(log.Count("click"), 2u);
  EXPECT_EQ(log.Count("upgrade"), 0u);
}

TEST(AudioVolume, BusVolumesClampAndRefuseWhatIsNotANumber) {
  VolumesRestored restore;
  struct Case {
    Bus bus;
    float set;
    bool accepted;
    float want;
  };
  // The rows run in order and build on each other. Music is clamped from 1.7 to 1.0, so the
  // refused NaN must leave 1.0; the refused infinity must leave Master at the 0.5 of the first
  // row.
  const std::vector<Case> cases = {
      {Bus::Master, 0.5f, true, 0.5f},
      {Bus::Music, 1.7f, true, 1.0f},
      {Bus::Effects, -0.2f, true, 0.0f},
      {Bus::Music, std::numeric_limits<float>::quiet_NaN(), false, 1.0f},
      {Bus::Master, std::numeric_limits<float>::infinity(), false, 0.5f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Audio::SetVolume(c.bus, c.set), c.accepted) << c.set;
    EXPECT_FLOAT_EQ(Audio::Volume(c.bus), c.want) << c.set;
  }
  // A bus value outside the enumeration is refused like a bad number.
  EXPECT_FALSE(Audio::SetVolume(static_cast<Bus>(7), 0.5f));
}

TEST(AudioResample, RepitchedCopiesKeepTheWaveAtTheNewRate) {
  const std::vector<std::int16_t> mono = {0, 100, 200, 300, 400, 500, 600, 700, 800};
  struct Case {
    double pitch;
    std::vector<std::int16_t> want;
  };
  // Output frame i is read at input position i * pitch, up to the last input frame. Nine samples
  // give 8 / 2 + 1 = 5 at pitch 2 and 8 / 0.5 + 1 = 17 at pitch 0.5, where the odd ones are
  // midpoints of their neighbours.
  const std::vector<Case> cases = {
      {1.0, mono},
      {2.0, {0, 200, 400, 600, 800}},
      {0.5, {0, 50, 100, 150, 200, 250, 300, 350, 400, 450, 500, 550, 600, 650, 700, 750, 800}},
      {4.0, {0, 400, 800}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Repitch(mono.data(), mono.size(), 1, c.pitch), c.want) << c.pitch;

  // Stereo frames keep their channels apart.
  const std::vector<std::int16_t> stereo = {0, -10, 100, -110, 200, -210};
  // The length is given in frames, not samples: 3 frames of 2 channels are the 6 values above.
  // Pitch 2 keeps frames 0 and 2 whole.
  EXPECT_EQ(Repitch(stereo.data(), 3, 2, 2.0), (std::vector<std::int16_t>{0, -10, 200, -210}));
  // No input, or a pitch of zero that would never advance, yields an empty result.
  EXPECT_TRUE(Repitch(mono.data(), 0, 1, 1.0).empty());
  EXPECT_TRUE(Repitch(mono.data(), mono.size(), 1, 0.0).empty());
}

TEST(AudioResample, LoopJoinsItsEndToItsStartAndGlidesBetweenRates) {
  const std::vector<std::int16_t> loop = {0, 100, 200, 300};
  std::vector<std::int16_t> out(6);
  // The returned phase is where the next block must begin for the sound to go on without a jump:
  // 2.5 plus six steps of 1 is 8.5, and modulo the loop length of 4 that is 0.5.
  double phase = ResampleLoop(loop.data(), loop.size(), 1, 2.5, 1.0, 1.0, out.data(), out.size());
  // 2.5 lies between 200 and 300; 3.5 between 300 and the start again.
  EXPECT_EQ(out, (std::vector<std::int16_t>{250, 150, 50, 150, 250, 150}));
  EXPECT_DOUBLE_EQ(phase, 0.5);

  // From rate 1 to rate 3 over four frames: steps of 1.5, 2, 2.5 and 3 (the last one unheard).
  std::vector<std::int16_t> glide(4);
  // The samples are read at 0, 1.5, 3.5 and 6, the last wrapping to 2. That gives 0, 150, 150
  // (halfway from 300 back to 0) and 200. The rate is raised before each step, so the first one is
  // already 1.5.
  phase = ResampleLoop(loop.data(), loop.size(), 1, 0.0, 1.0, 3.0, glide.data(), glide.size());
  EXPECT_EQ(glide, (std::vector<std::int16_t>{0, 150, 150, 200}));
  EXPECT_DOUBLE_EQ(phase, std::fmod(1.5 + 2 + 2.5 + 3, 4.0));
}

TEST(AudioDevice, WithoutASoundDeviceTheGameIsSilentAndSaysSoOnce) {
  EnvSetting driver("SDL_AUDIODRIVER", "no-such-driver");
  // Open keeps a device that is already open and returns true, so an earlier one has to go before
  // the driver setting can matter.
  Audio::Close();
  LogCapture log;
  EXPECT_FALSE(Audio::Open(kSounds));
  EXPECT_FALSE(Audio::Open(kSounds));
  EXPECT_FALSE(Audio::IsOpen());
  Audio::PlayMusic("music_winter");
  Audio::Play("zone_coin", 1.5f);
  Audio::Hold("plough_engine");
  Audio::EndFrame();
  Audio::PlayMusic("");
  // Two failed Opens and all the calls after them leave a single line in total.
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].level, LogLevel::Info) << "no sound is not an error";
  EXPECT_NE(log.lines[0].text.find("the game plays silent"), std::string::npos);
}

TEST(AudioDevice, DummyDevicePlaysEveryKindOfCueAndWarnsOnceAboutAMissingSound) {
  EnvSetting driver("SDL_AUDIODRIVER", "dummy");
  VolumesRestored restore;
  LogCapture log;
  ASSERT_TRUE(Audio::Open(kSounds));
  EXPECT_TRUE(Audio::Open(kSounds)) << "opening twice keeps the device";
  AudioCueLog cues;
  Audio::PlayMusic("music_winter");
  for (int i = 0; i < 20; ++i) {  // more one-shots than voices, at many pitches
    Audio::Play("zone_coin", 1.0f + i * 0.05f);
    Audio::Play("customer_pay", 0.5f);
    Audio::Hold("plough_engine", 0.5f, 0.8f + i * 0.02f);
    // The blade is held in frames 0 to 9, so it stops at the end of frame 10, while the engine is
    // held through the last frame.
    if (i < 10) Audio::Hold("plough_blade");
    Audio::EndFrame();
    if (i == 5) Audio::SetVolume(Bus::Master, 0.4f);
  }
  EXPECT_TRUE(Audio::IsLooping("plough_engine"));
  EXPECT_FALSE(Audio::IsLooping("plough_blade"));
  Audio::Play("no_such_cue");
  Audio::Play("no_such_cue");
  // An unknown loop is reported once per name, as an unknown one-shot is, even though Hold is
  // normally called every frame.
  Audio::Hold("no_such_loop");
  Audio::Hold("no_such_loop");
  EXPECT_EQ(log.Count("audio: no sound named 'no_such_cue'"), 1u);
  EXPECT_EQ(log.Count("audio: no sound named 'no_such_loop'"), 1u);
  EXPECT_EQ(cues.Count("zone_coin"), 20u) << "the log records what was asked, voices or not";
  Audio::Close();
  EXPECT_FALSE(Audio::IsOpen());
  // Close also drops the loops that were still held; no further EndFrame is needed.
  EXPECT_FALSE(Audio::IsLooping("plough_engine"));
}

// The disk driver writes what the mixer plays into a file: a held loop is heard at full
// volume and not at all with the master volume at zero.
TEST(AudioDevice, HeldLoopReachesTheOutputScaledByTheMasterVolume) {
  // The process id keeps test runs going on at the same time from writing to the same file.
  const std::string out =
      ::testing::TempDir() + "/fp-audio-out-" + std::to_string(getpid()) + ".raw";
  EnvSetting driver("SDL_AUDIODRIVER", "disk");
  EnvSetting file("SDL_DISKAUDIOFILE", out.c_str());
  VolumesRestored restore;
  for (float master : {1.0f, 0.0f}) {
    SCOPED_TRACE(master);
    std::filesystem::remove(out);
    // The volume is set before the device opens, so no sample at another volume gets into the
    // file.
    Audio::SetVolume(Bus::Master, master);
    ASSERT_TRUE(Audio::Open(kSounds));
    for (int frame = 0; frame < 15; ++frame) {
      Audio::Hold("plough_engine", 1.0f, 0.8f + 0.05f * frame);
      Audio::EndFrame();
      // The mixer runs on its own thread in real time. Without these pauses, about 150 ms in all,
      // the loop would be over before enough sound was written.
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The device must be closed before the file is read, so that the output is complete.
    Audio::Close();
    std::ifstream in(out, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(out);
    // Without this check the silent pass would succeed on an empty file, whose peak is 0 as well.
    ASSERT_GT(bytes.size(), 4096u) << "the mixer ran";
    int peak = 0;
    // The bytes are read as 16-bit samples in the machine's byte order; i + 1 keeps an odd last
    // byte from being read past the end.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
      std::int16_t v;
      std::memcpy(&v, &bytes[i], sizeof v);
      // Widening to int first lets the lowest sample, -32768, have a positive counterpart.
      peak = std::max(peak, std::abs(static_cast<int>(v)));
    }
    if (master > 0)
      EXPECT_GT(peak, 1000);
    else
      EXPECT_EQ(peak, 0);
  }
}

TEST(AudioDevice, DirectoryWithoutSoundsLeavesTheGameSilent) {
  EnvSetting driver("SDL_AUDIODRIVER", "dummy");
  Audio::Close();
  const std::string empty = ::testing::TempDir() + "/fp-no-sounds";
  std::filesystem::create_directories(empty);
  LogCapture log;
  EXPECT_FALSE(Audio::Open(empty));
  EXPECT_FALSE(Audio::IsOpen());
  EXPECT_TRUE(log.Contains("audio: no sounds in " + empty + "; the game plays silent"));
}

// Every cue the game asks for by name has its sound, so a misspelt name cannot go unheard.
TEST(AudioAssets, EveryCueNamedInTheGameHasItsSoundFile) {
  namespace fs = std::filesystem;
  // The second group is the rest of the line after the opening bracket, so a cue name is collected
  // only when it stands on the same line as the call.
  const std::regex call(R"(Audio::(Play|Hold|PlayMusic)\((.*))");
  const std::regex literal("\"([a-z_0-9]+)\"");
  std::set<std::string> named;
  for (const char* dir :
       {"src/core", "src/customers", "src/snow", "src/player", "src/tutorial", "src/app"}) {
    const fs::path root = fs::path(FP_SOURCE_DIR) / dir;
    if (!fs::exists(root)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      if (entry.path().extension() != ".cpp") continue;
      std::ifstream in(entry.path());
      std::string line;
      while (std::getline(in, line)) {
        std::smatch m;
        if (!std::regex_search(line, m, call)) continue;
        // The iterator below refers into this string, so it needs a named copy that lives through
        // the loop. Every matching literal is taken, so a call choosing between two names yields
        // both.
        const std::string args = m[2];
        for (auto it = std::sregex_iterator(args.begin(), args.end(), literal);
             it != std::sregex_iterator(); ++it)
          named.insert((*it)[1]);
      }
    }
  }
  // An empty set would pass the loop below without checking anything, so two names known to be in
  // use must have been found.
  ASSERT_TRUE(named.count("zone_coin") && named.count("step_plaza")) << "the scan sees the calls";
  for (const std::string& cue : named) EXPECT_TRUE(fs::exists(kSounds + "/" + cue + ".wav")) << cue;
}

}  // namespace
}  // namespace fp
