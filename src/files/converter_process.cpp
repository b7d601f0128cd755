#include "files/converter_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>

namespace brm {

namespace {

using TClock = std::chrono::steady_clock;

// What a whole transfer ended in.
enum class TTransfer { Done, Closed, TimedOut };

int MillisecondsLeft(TClock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now()).count();
  return left <= 0 ? 0 : int(left);
}

// Sends all bytes over the parent's non-blocking socket before the deadline.
TTransfer SendAll(int fd, const void* data, size_t size, TClock::time_point deadline) {
  const auto* p = static_cast<const uint8_t*>(data);
  while (size > 0) {
    const ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL);
    if (n > 0) {
      p += n;
      size -= size_t(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return TTransfer::Closed;
    const int left = MillisecondsLeft(deadline);
    if (left == 0) return TTransfer::TimedOut;
    pollfd pf{fd, POLLOUT, 0};
    if (::poll(&pf, 1, left) < 0 && errno != EINTR) return TTransfer::Closed;
  }
  return TTransfer::Done;
}

// Receives exactly size bytes (appended to out, as they come) before the deadline.
TTransfer ReceiveAll(int fd, std::string& out, uint64_t size, TClock::time_point deadline) {
  char buffer[65536];
  while (size > 0) {
    const ssize_t n = ::recv(fd, buffer, size_t(std::min<uint64_t>(size, sizeof buffer)), 0);
    if (n > 0) {
      out.append(buffer, size_t(n));
      size -= uint64_t(n);
      continue;
    }
    if (n == 0) return TTransfer::Closed;
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) return TTransfer::Closed;
    const int left = MillisecondsLeft(deadline);
    if (left == 0) return TTransfer::TimedOut;
    pollfd pf{fd, POLLIN, 0};
    if (::poll(&pf, 1, left) < 0 && errno != EINTR) return TTransfer::Closed;
  }
  return TTransfer::Done;
}

// The child's blocking reads and writes; false at the end of the stream or on an error.
bool ChildRead(int fd, void* data, size_t size) {
  auto* p = static_cast<uint8_t*>(data);
  while (size > 0) {
    const ssize_t n = ::read(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= size_t(n);
  }
  return true;
}

bool ChildWrite(int fd, const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  while (size > 0) {
    const ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= size_t(n);
  }
  return true;
}

}  // namespace

TConverterProcess::TConverterProcess(TConvert convert, int timeoutMilliseconds, int requestsPerChild)
    : convert_(std::move(convert)),
      timeoutMilliseconds_(timeoutMilliseconds),
      requestsPerChild_(requestsPerChild < 1 ? 1 : requestsPerChild) {}

TConverterProcess::~TConverterProcess() {
  std::lock_guard<std::mutex> lock(mutex_);
  Stop();
}

pid_t TConverterProcess::ChildId() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return owner_ == ::getpid() ? child_ : 0;
}

bool TConverterProcess::Start() {
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return false;
  const pid_t parent = ::getpid();
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return false;
  }
  if (child == 0) {
    ::close(fds[0]);
    // The child goes when the program goes, also when the program is killed.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(0);
    // A fault in the converter ends only the child: handlers the program installed for its own
    // faults, timers and interrupts (crash reporters among them) must not run in it.
    for (int sig : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS, SIGALRM, SIGVTALRM, SIGPROF, SIGUSR1,
                    SIGUSR2, SIGINT, SIGTERM, SIGHUP, SIGXCPU, SIGXFSZ})
      ::signal(sig, SIG_DFL);
    ServeInChild(fds[1]);
  }
  ::close(fds[1]);
  ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK);
  child_ = child;
  owner_ = parent;
  socket_ = fds[0];
  served_ = 0;
  return true;
}

void TConverterProcess::Stop() {
  // In a forked copy of the program the child belongs to the original, which ends it.
  const bool ours = owner_ == ::getpid() && child_ > 0;
  if (ours) ::kill(child_, SIGKILL);
  if (socket_ >= 0) ::close(socket_);
  if (ours) {
    int status = 0;
    while (::waitpid(child_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  child_ = 0;
  socket_ = -1;
  owner_ = 0;
  served_ = 0;
}

void TConverterProcess::ServeInChild(int socket) {
  // Only the socket and the standard streams stay open: a long-lived child that kept the
  // program's other files and pipes would hold them open after the program closed them.
  const int fd = 3;
  if (socket != fd) {
    if (::dup2(socket, fd) < 0) ::_exit(1);
    ::close(socket);
  }
  ::close_range(fd + 1, ~0u, 0);
  for (;;) {
    uint64_t size = 0;
    if (!ChildRead(fd, &size, sizeof size)) ::_exit(0);
    std::string request(size_t(size), '\0');
    if (!ChildRead(fd, request.data(), request.size())) ::_exit(0);
    std::string answer;
    bool ok = false;
    try {
      ok = convert_(request, answer);
    } catch (...) {
      ok = false;
    }
    if (!ok) answer.clear();
    const uint8_t flag = ok ? 1 : 0;
    const uint64_t length = answer.size();
    if (!ChildWrite(fd, &flag, 1) || !ChildWrite(fd, &length, sizeof length) ||
        !ChildWrite(fd, answer.data(), answer.size()))
      ::_exit(0);
  }
}

TConverterProcess::TResult TConverterProcess::Convert(const std::string& request) {
  std::lock_guard<std::mutex> lock(mutex_);
  TResult result;
  if (child_ > 0 && owner_ != ::getpid()) Stop();
  if (child_ > 0) {
    // A child that has ended since the last request, or that has served its share, is replaced.
    int status = 0;
    if (::waitpid(child_, &status, WNOHANG) == child_) child_ = 0;  // already waited for
    if (child_ == 0 || served_ >= requestsPerChild_) Stop();
  }
  const uint64_t size = request.size();
  TTransfer sent = TTransfer::Closed;
  // The time limit runs from the request on: starting a child is no part of it.
  auto deadline = TClock::now();
  // A child that is gone before it took the whole request never began on it: one new child
  // is given the request again.
  for (int attempt = 0; attempt < 2 && sent == TTransfer::Closed; ++attempt) {
    if (attempt > 0) Stop();
    if (child_ == 0 && !Start()) return result;
    ++served_;
    deadline = TClock::now() + std::chrono::milliseconds(timeoutMilliseconds_);
    sent = SendAll(socket_, &size, sizeof size, deadline);
    if (sent == TTransfer::Done) sent = SendAll(socket_, request.data(), request.size(), deadline);
  }
  std::string head;
  TTransfer got = sent;
  if (got == TTransfer::Done) got = ReceiveAll(socket_, head, 1 + sizeof(uint64_t), deadline);
  if (got == TTransfer::Done) {
    uint64_t length = 0;
    std::memcpy(&length, head.data() + 1, sizeof length);
    got = ReceiveAll(socket_, result.Answer, length, deadline);
  }
  if (got != TTransfer::Done) {
    Stop();
    result.Answer.clear();
    result.Status = got == TTransfer::TimedOut ? TStatus::TimedOut : TStatus::Died;
    return result;
  }
  result.Status = head[0] == 1 ? TStatus::Done : TStatus::Failed;
  return result;
}

}  // namespace brm
