#include "app/WindowRunner.h"

#include <cstdio>

#include "app/Session.h"
#include "platform/Log.h"

namespace fp {

// The window build is not wired yet: play headless so the command still does something honest.
int RunWindow(const WindowArgs& a) {
  std::fprintf(stderr,
               "frostpeak: the window is not available in this build yet; running 60 seconds "
               "headless instead\n");
  Session s;
  SessionOptions o;
  o.scenePath = a.scene;
  o.dataDir = a.dataDir;
  o.seed = a.seed;
  std::string err;
  if (!s.Open(o, &err)) {
    std::fprintf(stderr, "error: %s\n", err.c_str());
    return 1;
  }
  s.Run(60);
  std::printf("ran %ld frames\n", s.scene().frameCount());
  return 0;
}

}  // namespace fp
