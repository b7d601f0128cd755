// A conversion that runs in a long-lived child process: a library that trusts what a file says
// may fault or hang there without taking the program with it, and the child is forked once, not
// for every file. Requests and answers travel over one socket. A child that dies or overruns
// the time limit is ended and the next request starts a new one.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <mutex>
#include <string>

namespace brm {

class TConverterProcess {
 public:
  // Runs in the child: the request's bytes to the answer's; false when it cannot convert them.
  using TConvert = std::function<bool(const std::string& request, std::string& answer)>;
  enum class TStatus {
    Done,        // the answer holds what the conversion gave
    Failed,      // the conversion said it cannot convert the request
    Died,        // the child ended (or closed its end) before it answered
    TimedOut,    // no whole answer within the time limit: the child was ended
    NotStarted,  // no child could be started
  };
  struct TResult {
    TStatus Status = TStatus::NotStarted;
    std::string Answer;
  };

  // convert runs in the child; timeoutMilliseconds bounds one request, from sending it to the
  // whole answer (starting a child is not counted); a child is replaced after requestsPerChild
  // requests, so that what a library leaks does not pile up. A new child is not cheap for a large
  // program: the fork shares all its memory copy-on-write, so each page either side writes
  // afterwards is copied in a page fault of its own; the metafile converter grows by no more
  // than a megabyte over ten thousand requests, so thousands of requests share one child.
  TConverterProcess(TConvert convert, int timeoutMilliseconds, int requestsPerChild = 5000);
  // Ends the child and waits for it.
  ~TConverterProcess();
  TConverterProcess(const TConverterProcess&) = delete;
  TConverterProcess& operator=(const TConverterProcess&) = delete;

  // One request, waiting for its answer. Safe to call from several threads (one at a time runs).
  TResult Convert(const std::string& request);
  // The process id of the running child; 0 when none runs.
  pid_t ChildId() const;

 private:
  bool Start();
  // Ends the child (when this process started it) and closes the socket.
  void Stop();
  [[noreturn]] void ServeInChild(int socket);

  TConvert convert_;
  int timeoutMilliseconds_;
  int requestsPerChild_;
  mutable std::mutex mutex_;
  pid_t child_ = 0;
  pid_t owner_ = 0;  // the process that started the child (a forked copy of the program starts its own)
  int socket_ = -1;
  int served_ = 0;
};

}  // namespace brm
