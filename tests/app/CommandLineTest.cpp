// The command line as a player or a scene author uses it.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>

#include "Invoke.h"
#include "app/Commands.h"

namespace fp {
namespace {

namespace fs = std::filesystem;

// Drives the program's command line end to end: commands run through Invoke on small scene, input
// and save files written to a scratch directory, and the tests judge them by exit code, stdout,
// stderr and what is left on disk. kStore is the valid scene most of them share, and its numbers
// come back in the save checks. What would harm the test process itself, such as a file-size limit
// or a stdout that refuses output, goes through InvokeInChild, which forks first. The scratch
// directory is emptied before and removed after a test, so no test sees another's files.
class CommandLine : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side apart. Tests within one process
    // share the path, hence the removal before it is created.
    dir = fs::temp_directory_path() / ("fp-cli-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  // The stream is a temporary, closed at the end of its statement, so the text is on disk before
  // the path is handed to a command. Writing the same name again replaces the file, which the case
  // loops rely on.
  std::string Write(const std::string& name, const std::string& text) {
    auto p = dir / name;
    std::ofstream(p) << text;
    return p.string();
  }
  fs::path dir;
};

const char* kStore = R"({
  "assets": [{"name": "SaveSystem", "components": [{"type": "SaveSystem", "Money": 7,
    "shops": [{"Name": "Coffee", "ID": 1002, "defaultPrice": 50, "price": 50}]}]}],
  "objects": [{"name": "GameManager",
    "components": [{"type": "GameManager", "SaveSystem": "$SaveSystem"}]}]
})";

TEST_F(CommandLine, HeadlessRunPrintsSummaryAndWritesTheSave) {
  std::string scene = Write("s.json", kStore);
  RunResult r = Invoke(
      {"--headless", "--seconds", "2", "--scene", scene, "--data-dir", (dir / "data").string()});
  ASSERT_EQ(r.rc, 0) << r.err;
  auto j = nlohmann::json::parse(r.out);
  // The counts are exact, so they must not depend on the machine's speed: 2 seconds at 60 frames a
  // second give 120 frames, and at 50 physics steps a second 100 steps.
  EXPECT_EQ(j["frames"], 120);
  EXPECT_EQ(j["physicsSteps"], 100);
  EXPECT_EQ(j["warnings"], 0);

  // A second command reads the same data directory, so the values checked below have been through
  // the disk. They are kStore's own: Money 7, and its single shop at index 0 of both shop lists.
  RunResult show = Invoke({"save", "show", "--data-dir", (dir / "data").string()});
  ASSERT_EQ(show.rc, 0);
  auto s = nlohmann::json::parse(show.out);
  EXPECT_EQ(s["save"]["Money"], 7);
  EXPECT_EQ(s["save"]["shopID"][0], 1002);
  EXPECT_EQ(s["save"]["shopPrice"][0], 50);
}

TEST_F(CommandLine, CheckSceneNamesFileObjectAndField) {
  // `expect` is a part of stderr, not the whole. Its path is built from the nested object names,
  // so B inside A is reported as /A/B.
  struct Case {
    const char* text;
    const char* expect;
  } cases[] = {
      {R"({"objects": [{"name": "Zone", "components": [{"type": "BoxCollider", "size": "big"}]}]})",
       "/Zone: BoxCollider.size: expected [x, y, z]"},
      {R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Nope"}]}]}]})",
       "/A/B: Nope: unknown component type"},
      {R"({"objects": [{"name": "GM", "components": [{"type": "GameManager", "SaveSystem": "$Missing"}]}]})",
       "/GM: GameManager.SaveSystem: no object at '$Missing'"},
      {"{ not json", "not valid JSON"},
  };
  for (const auto& c : cases) {
    std::string file = Write("bad.json", c.text);
    RunResult r = Invoke({"check-scene", file});
    EXPECT_EQ(r.rc, 1) << c.text;
    EXPECT_NE(r.err.find(file), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.expect), std::string::npos) << r.err;
  }
  // The accepted scene guards against a checker that refuses everything.
  RunResult ok = Invoke({"check-scene", Write("good.json", kStore)});
  EXPECT_EQ(ok.rc, 0) << ok.err;
}

TEST_F(CommandLine, BadTimelineIsRefusedBeforeTheRunNamingTheEvent) {
  std::string scene = Write("s.json", kStore);
  // `names` must follow the input file's path and a colon directly, so a message that has the
  // right words but the wrong event index fails.
  struct Case {
    const char* text;
    const char* names;
  } cases[] = {
      {R"({"events": [{"t": 1, "key": "NoSuchKey"}]})", "events[0].key: unknown key"},
      {R"({"events": [5]})", "events[0]: expected an object"},
      {R"({"events": [{"t": 0}, "later"]})", "events[1]: expected an object"},
      {R"({"events": [{"t": "soon"}]})", "events[0].t: expected a number"},
      {R"({"events": [{"joystick": [0, 1]}]})", "events[0].t: missing"},
      {R"({"events": [{"t": 1, "joystick": ["left", 0]}]})",
       "events[0].joystick[0]: expected a number"},
      {R"({"events": [{"t": 1, "key": 7}]})", "events[0].key: expected a key name"},
      {R"({"events": {"t": 1}})", "expected {\"events\": [...]}"},
      {R"([1, 2])", "expected {\"events\": [...]}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string input = Write("in.json", c.text);
    RunResult r = Invoke({"--headless", "--seconds", "1", "--scene", scene, "--data-dir",
                          (dir / "data").string(), "--input", input});
    EXPECT_EQ(r.rc, 1);
    EXPECT_NE(r.err.find(input + ": " + c.names), std::string::npos) << r.err;
    // The JSON library's own exceptions mention at(); finding it here would mean that a raw
    // library message reached the user.
    EXPECT_EQ(r.err.find("at()"), std::string::npos) << "no library wording: " << r.err;
  }
}

TEST_F(CommandLine, VersionPrintsTheProjectVersion) {
  RunResult r = Invoke({"--version"});
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.out, std::string("frostpeak ") + FP_VERSION + "\n");
  // regex_match has to cover the whole string: 1.2.3 passes, 1.2 or 1.2.3-beta does not.
  EXPECT_TRUE(std::regex_match(FP_VERSION, std::regex(R"(\d+\.\d+\.\d+)"))) << FP_VERSION;
}

// A file that cannot be opened gives an empty string, since the iterator is at its end at once. A
// missing log therefore fails the search for its text and does not throw.
std::string FileText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(CommandLine, TerminalGetsInformationLinesOnlyWhenVerbose) {
  std::string scene = Write("s.json", kStore);
  for (bool verbose : {false, true}) {
    SCOPED_TRACE(verbose ? "--verbose" : "quiet");
    // Each round has its own data directory, so the log of the quiet run cannot satisfy the check
    // on the verbose one.
    fs::path data = dir / (verbose ? "loud" : "quiet");
    std::vector<std::string> args = {"--headless", "--seconds",  "1",          "--scene",
                                     scene,        "--data-dir", data.string()};
    if (verbose) args.push_back("--verbose");
    RunResult r = Invoke(args);
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(nlohmann::json::parse(r.out)["frames"], 60) << "the summary stays on stdout";
    // One comparison checks both directions: the line must be on stderr with --verbose and must be
    // absent without it.
    EXPECT_EQ(r.err.find("--Save Data--") != std::string::npos, verbose) << r.err;
    EXPECT_NE(FileText(data / "frostpeak.log").find("--Save Data--\n"), std::string::npos)
        << "the log file keeps every line";
  }
}

// Every file of a directory with its content.
std::map<std::string, std::string> Snapshot(const fs::path& d) {
  std::map<std::string, std::string> files;
  std::error_code ec;
  // With the error code, a directory that cannot be opened gives an empty map instead of an
  // exception.
  for (auto& e : fs::directory_iterator(d, ec)) files[e.path().filename()] = FileText(e.path());
  return files;
}

TEST_F(CommandLine, SaveShowReportsWhatIsUnreadableAndChangesNothing) {
  // Real save bytes, taken from a run of 0 seconds, which still has to write its save. The cases
  // below copy them in where a readable save is wanted.
  const std::string goodSave = [&] {
    std::string scene = Write("s.json", kStore);
    Invoke(
        {"--headless", "--seconds", "0", "--scene", scene, "--data-dir", (dir / "good").string()});
    return FileText(dir / "good" / "data");
  }();
  struct Case {
    const char* name;
    // An empty string stands for goodSave; other text is written as it is.
    const char* data;   // nullptr: no file
    const char* prefs;  // nullptr: no file
    // Only null or not null matters here: "" already means that an error is expected, and its
    // wording is not compared. `prefsError` is searched for in the message.
    const char* saveError;
    const char* prefsError;
    const char* settings = nullptr;  // nullptr: no file
    bool settingsError = false;
  } cases[] = {
      {"unreadable preferences", nullptr, R"({"ints": {"LEVEL": )", nullptr, "parse"},
      {"unreadable save", "not a save", R"({"ints": {"LEVEL": 3}})", "", nullptr},
      {"both readable", "", R"({"ints": {"LEVEL": 3}})", nullptr, nullptr,
       R"({"musicVolume": 4, "stickSize": "huge"})"},
      {"unreadable settings", "", R"({"ints": {"LEVEL": 3}})", nullptr, nullptr, "{", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path d = dir / "inspect";
    // Starting from an empty directory keeps a file of the previous case from standing in for one
    // this case leaves out.
    fs::remove_all(d);
    fs::create_directories(d);
    if (c.data) std::ofstream(d / "data", std::ios::binary) << (*c.data ? c.data : goodSave);
    if (c.prefs) std::ofstream(d / "prefs.json") << c.prefs;
    if (c.settings) std::ofstream(d / "settings.json") << c.settings;
    auto before = Snapshot(d);
    RunResult r = Invoke({"save", "show", "--data-dir", d.string()});
    EXPECT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(Snapshot(d), before) << "nothing is moved, written or added";
    auto j = nlohmann::json::parse(r.out);
    if (c.saveError) {
      EXPECT_TRUE(j["save"].is_null());
      EXPECT_TRUE(j.contains("saveError") && j["saveError"].is_string());
    } else if (c.data) {
      EXPECT_EQ(j["save"]["Money"], 7);
    }
    if (c.prefsError) {
      EXPECT_TRUE(j["prefs"].is_null());
      ASSERT_TRUE(j.contains("prefsError"));
      EXPECT_NE(j["prefsError"].get<std::string>().find(c.prefsError), std::string::npos)
          << j["prefsError"];
    } else {
      EXPECT_EQ(j["prefs"]["LEVEL"], 3);
      EXPECT_FALSE(j.contains("prefsError"));
    }
    if (!c.settings) {
      EXPECT_TRUE(j["settings"].is_null());
      EXPECT_FALSE(j.contains("settingsError"));
    } else if (c.settingsError) {
      EXPECT_TRUE(j["settings"].is_null());
      EXPECT_TRUE(j.contains("settingsError") && j["settingsError"].is_string());
    } else {
      EXPECT_EQ(j["settings"]["musicVolume"], 4);
      // One refused value does not cost the rest of the file: musicVolume stays 4, stickSize
      // "huge" falls back to "normal", and a single warning names it.
      EXPECT_EQ(j["settings"]["stickSize"], "normal") << "a refused value shows as its default";
      ASSERT_EQ(j["settingsWarnings"].size(), 1u);
      EXPECT_NE(j["settingsWarnings"][0].get<std::string>().find("stickSize"), std::string::npos);
    }
  }
  fs::path missing = dir / "never-played";
  RunResult r = Invoke({"save", "show", "--data-dir", missing.string()});
  EXPECT_EQ(r.rc, 0);
  EXPECT_FALSE(fs::exists(missing)) << "inspecting does not create the data directory";
  auto j = nlohmann::json::parse(r.out);
  EXPECT_TRUE(j["save"].is_null());
  // Preferences that do not exist show as an empty object, while unreadable ones show as null with
  // an error beside them.
  EXPECT_EQ(j["prefs"], nlohmann::json::object());
}

// The command line run in a child process, for what acts on the whole process: a file-size
// limit, a stdout that cannot take the output. `stdoutTo` is where the child's stdout goes;
// `fileSizeLimit` (bytes) is set when not 0. The child's stderr comes back through a pipe, out of
// reach of the limit.
struct ChildResult {
  bool exited;
  int code;  // the exit code, or the signal that ended it
  std::string err;
};

ChildResult InvokeInChild(std::vector<std::string> args, const char* stdoutTo,
                          rlim_t fileSizeLimit = 0) {
  // RunMain takes its arguments as main does, with the program's name first.
  args.insert(args.begin(), "frostpeak");
  int errPipe[2];
  if (::pipe(errPipe) != 0) return {false, 0, "no pipe"};
  pid_t child = ::fork();
  if (child < 0) return {false, 0, "no fork"};
  if (child == 0) {
    ::close(errPipe[0]);
    ::dup2(errPipe[1], 2);
    // Exit code 90 marks a redirection that failed before the command ran.
    if (!std::freopen(stdoutTo, "w", stdout)) ::_exit(90);
    // Set in the child only, because a lowered hard limit cannot normally be raised again and
    // would stay with the remaining tests.
    if (fileSizeLimit) {
      rlimit limit{fileSizeLimit, fileSizeLimit};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    int rc = RunMain(static_cast<int>(argv.size()), argv.data());
    // _exit skips the flushing of stdio buffers, and also the exit handlers and static destructors
    // copied from the test process. Stderr is therefore flushed by hand; stdout still buffered
    // when RunMain returns would be lost.
    std::fflush(stderr);
    ::_exit(rc);
  }
  ::close(errPipe[1]);
  ChildResult r{false, 0, ""};
  char buf[512];
  // Reading ends when no write end is left open, which is why the parent closes its own copy
  // first. It comes before waitpid because a child that fills the pipe blocks until someone reads.
  for (ssize_t n; (n = ::read(errPipe[0], buf, sizeof buf)) > 0;) r.err.append(buf, n);
  ::close(errPipe[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  r.exited = WIFEXITED(status);
  r.code = r.exited ? WEXITSTATUS(status) : WTERMSIG(status);
  return r;
}

// Under a file-size limit too small for the save, the game reports the failed write and ends
// with the exit code of a run whose progress is not on disk, instead of being killed by SIGXFSZ.
TEST_F(CommandLine, FileSizeLimitMakesWritesFailInsteadOfKillingTheGame) {
  std::string scene = Write("s.json", kStore);
  ChildResult r = InvokeInChild(
      {"--headless", "--seconds", "1", "--scene", scene, "--data-dir", (dir / "limited").string()},
      "/dev/null", 64);
  ASSERT_TRUE(r.exited) << "ended by signal " << r.code;
  EXPECT_EQ(r.code, 3);
  EXPECT_NE(r.err.find("warning: the save file could not be written"), std::string::npos) << r.err;
  // This is the system's text for EFBIG, which a write gives only if SIGXFSZ does not end the
  // process first.
  EXPECT_NE(r.err.find("File too large"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("frostpeak: the progress of this run could not be saved"), std::string::npos)
      << r.err;
}

TEST_F(CommandLine, OutputThatCannotBeWrittenIsAFailure) {
  std::string scene = Write("s.json", kStore);
  const std::vector<std::string> commands[] = {
      {"--version"},
      {"check-scene", scene},
      {"save", "show", "--data-dir", (dir / "none").string()},
      {"--headless", "--seconds", "0", "--scene", scene, "--data-dir", (dir / "run").string()},
  };
  for (const auto& args : commands) {
    SCOPED_TRACE(args[0]);
    // /dev/full opens normally but refuses the data with "no space left". With buffered output the
    // error may show only at the flush, so a command has to check that too.
    ChildResult full = InvokeInChild(args, "/dev/full");
    ASSERT_TRUE(full.exited) << "ended by signal " << full.code;
    EXPECT_NE(full.code, 0);
    EXPECT_NE(full.err.find("frostpeak: the output could not be written"), std::string::npos)
        << full.err;
    // The same arguments with a working stdout must succeed, which ties the failure above to the
    // output alone.
    ChildResult fine = InvokeInChild(args, "/dev/null");
    EXPECT_TRUE(fine.exited && fine.code == 0) << fine.err;
    fs::remove_all(dir / "run");
  }
}

}  // namespace
}  // namespace fp
