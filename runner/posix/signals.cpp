/*
 * Signals are turned into flags and a pipe byte. The handler records a stop or a cancel in
 * sig_atomic_t flags and writes one byte to a non-blocking pipe, and the waits poll the read end
 * of that pipe. The pipe is made lazily on first need and kept for the life of the process.
 * SignalScope clears the flags and drains stale bytes before it installs the handler, and it
 * restores the earlier actions when it is destroyed.
 */
#include "runner/posix/signals.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace runner::posix {
namespace {

volatile sig_atomic_t g_stop = 0;
volatile sig_atomic_t g_cancel = 0;
int g_pipe[2] = {-1, -1};

constexpr int kSignals[5] = {SIGTERM, SIGINT, SIGHUP, SIGUSR1, SIGCHLD};

// errno is saved and restored because the write may change it under the interrupted code. Only the
// first stop signal is kept, and SIGCHLD only wakes.
void OnSignal(int sig) {
  const int saved = errno;
  if (sig == SIGUSR1) g_cancel = 1;
  else if (sig != SIGCHLD && g_stop == 0) g_stop = sig;
  const char byte = 0;
  // The pipe is non-blocking, so when it is full the byte is dropped without blocking the handler;
  // a waiter then still has bytes to read.
  if (g_pipe[1] >= 0) [[maybe_unused]] auto n = ::write(g_pipe[1], &byte, 1);
  errno = saved;
}

void EnsurePipe() {
  if (g_pipe[0] >= 0) return;
  if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) g_pipe[0] = g_pipe[1] = -1;
}

}  // namespace

SignalScope::SignalScope() {
  EnsurePipe();
  DrainWake();
  g_stop = 0;
  g_cancel = 0;
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  // Restarted, so that a program's end does not break a write of the
  // report; the waits use poll(), which always returns on the byte.
  sa.sa_flags = SA_RESTART;
  for (int i = 0; i < 5; ++i) ::sigaction(kSignals[i], &sa, &old_[i]);
}

SignalScope::~SignalScope() {
  for (int i = 0; i < 5; ++i) ::sigaction(kSignals[i], &old_[i], nullptr);
}

int WakeFd() {
  EnsurePipe();
  return g_pipe[0];
}

void DrainWake() {
  char buf[64];
  if (g_pipe[0] < 0) return;
  // Reads until the non-blocking pipe is empty, which ends the loop with -1.
  while (::read(g_pipe[0], buf, sizeof buf) > 0) {
  }
}

bool WaitForWake(int timeout_ms, int other_fd) {
  pollfd fds[2] = {{WakeFd(), POLLIN, 0}, {other_fd, POLLIN, 0}};
  // Gives false on a timeout and on a poll error such as EINTR.
  const int n = ::poll(fds, other_fd >= 0 ? 2 : 1, timeout_ms);
  return n > 0;
}

void IgnoreCancelUntilHandled() {
  struct sigaction sa {};
  sa.sa_handler = SIG_IGN;
  sigemptyset(&sa.sa_mask);
  ::sigaction(SIGUSR1, &sa, nullptr);
}

int PosixInterrupts::StopSignal() { return g_stop; }
bool PosixInterrupts::CancelRequested() { return g_cancel != 0; }

}  // namespace runner::posix
