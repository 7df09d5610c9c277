#include "platform/Log.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <tuple>

namespace fp {
namespace {

// The lines of one place in the code, for collapsing its repeats.
struct Place {
  LogLevel level = LogLevel::Info;
  std::string text;
  std::size_t repeats = 0;  // written again since its last line reached the outputs
  double since = 0;         // game time of that line
};
using PlaceKey = std::tuple<const char*, unsigned>;

constexpr double kRepeatReportSeconds = 60;

struct LogState {
  bool toStderr = true;
  bool verbose = false;  // information lines on the terminal too
  std::FILE* file = nullptr;
  std::string path;
  std::size_t maxBytes = 0;
  std::size_t written = 0;
  std::size_t warnings = 0;
  std::string fileError;  // why the file stopped taking lines; empty while it works
  LogCapture* capture = nullptr;
  double gameTime = 0;
  std::map<PlaceKey, Place> places;
  ~LogState();
};

LogState& State() {
  static LogState s;
  return s;
}

// "2026-12-25T12:34:56.789Z ": the time a line is written, at its start in the file.
void Timestamp(char (&buf)[32]) {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t secs = system_clock::to_time_t(now);
  const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  gmtime_r(&secs, &tm);
  const std::size_t n = std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
  std::snprintf(buf + n, sizeof buf - n, ".%03dZ ", static_cast<int>(ms));
}

void Rotate(LogState& s) {
  std::fclose(s.file);
  std::error_code ec;
  std::filesystem::rename(s.path, s.path + ".1", ec);
  s.file = std::fopen(s.path.c_str(), "w");
  s.written = 0;
}

// Writes one line to the file; false (with errno set) when the file refused it: a full disk, a
// file-size limit (EFBIG), an I/O error.
bool WriteToFile(LogState& s, const char* prefix, std::string_view text, std::string_view suffix) {
  if (s.written + text.size() + suffix.size() + 40 > s.maxBytes) {
    Rotate(s);
    if (!s.file) return false;
  }
  char stamp[32];
  Timestamp(stamp);
  int n = std::fprintf(s.file, "%s%s%.*s%.*s\n", stamp, prefix, static_cast<int>(text.size()),
                       text.data(), static_cast<int>(suffix.size()), suffix.data());
  if (n < 0 || std::fflush(s.file) != 0 || std::ferror(s.file)) return false;
  s.written += static_cast<std::size_t>(n);
  return true;
}

// Sends one line to the terminal and the file (not to captures).
void Emit(LogLevel level, std::string_view text, std::string_view suffix = {}) {
  LogState& s = State();
  const char* prefix = level == LogLevel::Warning ? "warning: " : "";
  // The terminal gets warnings; information lines (some written every frame) only when verbose.
  if (s.toStderr && (level == LogLevel::Warning || s.verbose)) {
    std::fprintf(stderr, "%s%.*s%.*s\n", prefix, static_cast<int>(text.size()), text.data(),
                 static_cast<int>(suffix.size()), suffix.data());
  }
  if (s.file && !WriteToFile(s, prefix, text, suffix)) {
    const int fileErrno = errno;
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
    // Said once, on the terminal and to captures; the file takes no more lines this run.
    s.fileError = fileErrno ? std::strerror(fileErrno) : "unknown error";
    Log::Warning("the log file " + s.path + " cannot be written (" + s.fileError +
                 "); further lines are not kept in it");
  }
}

void EmitRepeats(Place& p) {
  if (p.repeats == 0) return;
  char suffix[48];
  std::snprintf(suffix, sizeof suffix, " (repeated %zu times)", p.repeats);
  p.repeats = 0;
  Emit(p.level, p.text, suffix);
}

LogState::~LogState() {
  for (auto& [key, p] : places) EmitRepeats(p);
  if (file) std::fclose(file);
  file = nullptr;
}

}  // namespace

void Log::Info(std::string_view text, LogPlace where) {
  Write(LogLevel::Info, text, where);
}
void Log::Warning(std::string_view text, LogPlace where) {
  Write(LogLevel::Warning, text, where);
}

void Log::Write(LogLevel level, std::string_view text, LogPlace where) {
  LogState& s = State();
  if (level == LogLevel::Warning) ++s.warnings;
  if (s.capture) s.capture->lines.push_back({level, std::string(text)});
  auto [it, fresh] = s.places.try_emplace(PlaceKey{where.file, where.line});
  Place& p = it->second;
  if (!fresh && p.level == level && p.text == text) {
    ++p.repeats;
    if (s.gameTime < p.since) p.since = s.gameTime;  // a new scene's clock
    if (s.gameTime - p.since >= kRepeatReportSeconds) {
      p.since = s.gameTime;
      EmitRepeats(p);
    }
    return;
  }
  EmitRepeats(p);
  p.level = level;
  p.text.assign(text);
  p.since = s.gameTime;
  Emit(level, text);
}

void Log::SetGameTime(double seconds) {
  State().gameTime = seconds;
}

void Log::FlushRepeats() {
  for (auto& [key, p] : State().places) EmitRepeats(p);
}

bool Log::OpenFile(const std::string& path, std::size_t maxBytes) {
  LogState& s = State();
  CloseFile();
  // A new file starts afresh: the next line of every place is written in full.
  s.places.clear();
  s.file = std::fopen(path.c_str(), "a");
  s.path = path;
  s.fileError.clear();
  if (!s.file) {
    s.fileError = std::strerror(errno);
    return false;
  }
  s.maxBytes = maxBytes < 1024 ? 1024 : maxBytes;
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  s.written = ec ? 0 : static_cast<std::size_t>(size);
  return true;
}

void Log::CloseFile() {
  LogState& s = State();
  FlushRepeats();
  if (s.file) std::fclose(s.file);
  s.file = nullptr;
}

void Log::SetStderr(bool on) {
  State().toStderr = on;
}
void Log::SetVerbose(bool on) {
  State().verbose = on;
}
bool Log::Verbose() {
  return State().verbose;
}
const std::string& Log::FileError() {
  return State().fileError;
}
std::size_t Log::WarningCount() {
  return State().warnings;
}

LogCapture::LogCapture() : previous_(State().capture), previousStderr_(State().toStderr) {
  State().capture = this;
  State().toStderr = false;
}

LogCapture::~LogCapture() {
  if (previous_) {
    for (auto& l : lines) previous_->lines.push_back(l);
  }
  State().capture = previous_;
  State().toStderr = previousStderr_;
}

bool LogCapture::Contains(std::string_view text) const {
  return Count(text) > 0;
}

std::size_t LogCapture::Count(std::string_view text) const {
  std::size_t n = 0;
  for (auto& l : lines)
    if (l.text == text) ++n;
  return n;
}

std::vector<std::string> LogCapture::Texts() const {
  std::vector<std::string> out;
  for (auto& l : lines) out.push_back(l.text);
  return out;
}

}  // namespace fp
