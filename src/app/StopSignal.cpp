#include "app/StopSignal.h"

#include <csignal>

namespace fp::StopSignal {
namespace {

volatile std::sig_atomic_t gRequested = 0;
volatile std::sig_atomic_t gNumber = 0;

extern "C" void OnStopSignal(int sig) {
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
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
}

bool Requested() {
  return gRequested != 0;
}

int Number() {
  return gNumber;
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
