#include "platform/Log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace fp {
namespace {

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
};

LogState& State() {
  static LogState s;
  return s;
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
bool WriteToFile(LogState& s, const char* prefix, std::string_view text) {
  if (s.written + text.size() + 10 > s.maxBytes) {
    Rotate(s);
    if (!s.file) return false;
  }
  int n = std::fprintf(s.file, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
  if (n < 0 || std::fflush(s.file) != 0 || std::ferror(s.file)) return false;
  s.written += static_cast<std::size_t>(n);
  return true;
}

}  // namespace

void Log::Info(std::string_view text) {
  Write(LogLevel::Info, text);
}
void Log::Warning(std::string_view text) {
  Write(LogLevel::Warning, text);
}

void Log::Write(LogLevel level, std::string_view text) {
  LogState& s = State();
  const char* prefix = level == LogLevel::Warning ? "warning: " : "";
  if (level == LogLevel::Warning) ++s.warnings;
  // The terminal gets warnings; information lines (some written every frame) only when verbose.
  if (s.toStderr && (level == LogLevel::Warning || s.verbose)) {
    std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
  }
  bool fileFailed = false;
  int fileErrno = 0;
  if (s.file && !WriteToFile(s, prefix, text)) {
    fileErrno = errno;
    fileFailed = true;
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
  }
  if (s.capture) s.capture->lines.push_back({level, std::string(text)});
  if (fileFailed) {
    // Said once, on the terminal and to captures; the file takes no more lines this run.
    s.fileError = fileErrno ? std::strerror(fileErrno) : "unknown error";
    Write(LogLevel::Warning, "the log file " + s.path + " cannot be written (" + s.fileError +
                                 "); further lines are not kept in it");
  }
}

bool Log::OpenFile(const std::string& path, std::size_t maxBytes) {
  LogState& s = State();
  CloseFile();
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
