/*
 * Turns SIGTERM and SIGINT into a flag that the run loops poll, so the handler does nothing but
 * store two values and the real work happens outside it.
 */
#include "app/StopSignal.h"

#include <csignal>

namespace fp::StopSignal {
namespace {

volatile std::sig_atomic_t gRequested = 0;
volatile std::sig_atomic_t gNumber = 0;
bool gInstalled = false;
struct sigaction gPreviousTerm {
}, gPreviousInt{};

extern "C" void OnStopSignal(int sig) {
  // Stored before the flag, so code that sees the flag raised also finds the number.
  gNumber = sig;
  gRequested = 1;
}

}  // namespace

void Install() {
  Clear();
  struct sigaction sa {};
  sa.sa_handler = OnStopSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESETHAND;
  struct sigaction term {
  }, interrupt{};
  sigaction(SIGTERM, &sa, &term);
  sigaction(SIGINT, &sa, &interrupt);
  // Only the first Install keeps the old handlers; a repeated one would record OnStopSignal as the
  // handling to restore.
  if (!gInstalled) {
    gPreviousTerm = term;
    gPreviousInt = interrupt;
    gInstalled = true;
  }
}

void Uninstall() {
  if (!gInstalled) return;
  sigaction(SIGTERM, &gPreviousTerm, nullptr);
  sigaction(SIGINT, &gPreviousInt, nullptr);
  gInstalled = false;
}

bool Requested() {
  return gRequested != 0;
}

int Number() {
  return gNumber;
}

const char* Name() {
  return gNumber == SIGINT ? "SIGINT" : gNumber == SIGTERM ? "SIGTERM" : "request";
}

void Request() {
  gNumber = 0;
  gRequested = 1;
}

void Clear() {
  gRequested = 0;
  gNumber = 0;
}

}  // namespace fp::StopSignal
