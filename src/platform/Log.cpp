#include "platform/Log.h"

#include <cstdio>
#include <filesystem>

namespace fp {
namespace {

struct LogState {
  bool toStderr = true;
  std::FILE* file = nullptr;
  std::string path;
  std::size_t maxBytes = 0;
  std::size_t written = 0;
  std::size_t warnings = 0;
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
  if (s.toStderr) {
    std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
  }
  if (s.file) {
    if (s.written + text.size() + 10 > s.maxBytes) Rotate(s);
    if (s.file) {
      int n = std::fprintf(s.file, "%s%.*s\n", prefix, static_cast<int>(text.size()), text.data());
      std::fflush(s.file);
      if (n > 0) s.written += static_cast<std::size_t>(n);
    }
  }
  if (s.capture) s.capture->lines.push_back({level, std::string(text)});
}

bool Log::OpenFile(const std::string& path, std::size_t maxBytes) {
  LogState& s = State();
  CloseFile();
  s.file = std::fopen(path.c_str(), "a");
  if (!s.file) return false;
  s.path = path;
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
