// The game's log: information and warning lines.
//
// Every line goes to a size-bounded log file in the data directory once one is opened, and to any
// capture that a test has installed. The terminal (stderr, unless silenced) shows warnings only;
// in verbose mode it shows every line. In the file every line starts with its time (UTC, to the
// millisecond).
//
// A line written again and again from the same place in the code (the same text and level, e.g.
// once a frame) reaches the file and the terminal once; the repeats are counted and written as
// one line, the text followed by " (repeated N times)", when that place writes another text, once
// a minute of game time while it goes on, and when the file is closed. Captures get every line as
// it was written.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace fp {

enum class LogLevel { Info, Warning };

struct LogLine {
  LogLevel level;
  std::string text;
};

// Where in the code a line is written (its file and line): the default argument takes the
// caller's place. (clang 14 with GCC 12's library has no std::source_location, so the builtins
// both compilers have stand in.)
struct LogPlace {
  const char* file = "";
  unsigned line = 0;
  static constexpr LogPlace Here(const char* file = __builtin_FILE(),
                                 unsigned line = __builtin_LINE()) {
    return {file, line};
  }
};

class Log {
 public:
  static void Info(std::string_view text, LogPlace where = LogPlace::Here());
  static void Warning(std::string_view text, LogPlace where = LogPlace::Here());
  static void Write(LogLevel level, std::string_view text, LogPlace where = LogPlace::Here());
  // The game time the repeats are measured in (the scene sets it every frame).
  static void SetGameTime(double seconds);
  // Writes the counts of the repeats held back so far (before a file is closed or handed over).
  static void FlushRepeats();

  // Writes lines also to `path`; when the file passes `maxBytes` it is moved to `path.1` and a new
  // one is started, so the log never takes more than about twice that.
  static bool OpenFile(const std::string& path, std::size_t maxBytes = 1 << 20);
  static void CloseFile();
  static void SetStderr(bool on);
  // Information lines on the terminal too (--verbose).
  static void SetVerbose(bool on);
  static bool Verbose();
  static std::size_t WarningCount();
  // Why the log file refused a write (a full disk, a file-size limit), or why it could not be
  // opened; empty while it works. After a refused write the file takes no more lines and one
  // warning says so.
  static const std::string& FileError();
};

// Collects every line written while it lives (tests read `lines`). Captures nest.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogLine> lines;
  bool Contains(std::string_view text) const;
  std::size_t Count(std::string_view text) const;
  std::vector<std::string> Texts() const;

 private:
  LogCapture* previous_;
  bool previousStderr_;
};

}  // namespace fp
