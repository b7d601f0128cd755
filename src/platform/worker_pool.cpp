#include "platform/worker_pool.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace brm {

namespace {

std::atomic<int32_t> gSetCount{0};

// Pieces a loop is cut into for each worker: more than one, so that a worker slowed down by the
// rest of the machine holds up less of the loop, and few enough that each piece stays large.
constexpr int64_t kPiecesPerWorker = 4;

// How long a pool thread that has run out of pieces watches for the next loop before it sleeps.
// Waking a sleeping thread takes tens to hundreds of microseconds on a virtual machine, and
// loops often come in pairs (a resampling's filter lists, then its rows): a thread still
// watching takes the second loop's pieces at once.
constexpr auto kWatch = std::chrono::microseconds(200);

void Pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

int32_t DefaultWorkerCount() {
  static const int32_t count = [] {
    if (const char* env = std::getenv("BRM_WORKERS")) {
      const long n = std::strtol(env, nullptr, 10);
      if (n > 0) return int32_t(std::min<long>(n, 256));
    }
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return int32_t(std::max(1u, std::thread::hardware_concurrency()));
  }();
  return count;
}

// Set on the pool's threads, and on a calling thread while it runs pieces: a loop started there
// runs alone.
thread_local bool tInsideLoop = false;

struct TJob {
  const std::function<void(int64_t, int64_t)>* Body = nullptr;
  int64_t Count = 0, Pieces = 0;
  // On a cache line of its own: every worker takes its pieces from it, and the fields above are
  // read on each piece.
  alignas(64) std::atomic<int64_t> Next{0};
  alignas(64) std::atomic<bool> Failed{false};
  std::exception_ptr Error;
  std::mutex ErrorLock;
  // Pool threads inside Run: changed under the pool's lock, read without it by the caller
  // watching for the loop's end.
  std::atomic<int32_t> Active{0};

  int64_t Start(int64_t piece) const { return Count * piece / Pieces; }

  void Run() {
    for (int64_t piece; (piece = Next.fetch_add(1, std::memory_order_relaxed)) < Pieces;) {
      if (Failed.load(std::memory_order_relaxed)) continue;
      try {
        (*Body)(Start(piece), Start(piece + 1));
      } catch (...) {
        std::lock_guard<std::mutex> lock(ErrorLock);
        if (!Error) Error = std::current_exception();
        Failed = true;
      }
    }
  }
};

class TPool {
 public:
  // Held by the thread whose loop the pool runs; another thread's loop runs alone meanwhile.
  std::mutex Busy;

  void Run(TJob& job, int32_t workers) {
    Resize(workers - 1);
    {
      std::lock_guard<std::mutex> lock(lock_);
      job_ = &job;
      generation_.fetch_add(1, std::memory_order_release);
    }
    wake_.notify_all();
    tInsideLoop = true;
    job.Run();
    tInsideLoop = false;
    std::unique_lock<std::mutex> lock(lock_);
    job_ = nullptr;
    // No thread joins the loop from here on; the last pieces end soon after this thread's, and
    // watching for that costs less than a wake-up.
    lock.unlock();
    const auto until = std::chrono::steady_clock::now() + kWatch;
    for (int32_t n = 1; job.Active.load(std::memory_order_acquire) != 0; ++n) {
      if (n % 64 == 0 && std::chrono::steady_clock::now() >= until) break;
      Pause();
    }
    lock.lock();
    done_.wait(lock, [&] { return job.Active.load(std::memory_order_relaxed) == 0; });
  }

 private:
  // Starts or stops threads so that `count` wait for work. Called with Busy held, before the
  // next generation is announced (only the holder of Busy changes the generation).
  void Resize(int32_t count) {
    if (int32_t(threads_.size()) == count) return;
    {
      std::lock_guard<std::mutex> lock(lock_);
      stop_ = true;
      stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
    threads_.clear();
    stop_ = false;
    stopping_ = false;
    // A new thread waits for the loops after the current generation: it must not take the one
    // about to be announced for the current one.
    for (int32_t i = 0; i < count; ++i) threads_.emplace_back([this, seen = generation_.load()] { Serve(seen); });
  }

  void Serve(uint64_t seen) {
    tInsideLoop = true;
    for (;;) {
      Watch(seen);
      std::unique_lock<std::mutex> lock(lock_);
      wake_.wait(lock, [&] { return stop_ || generation_.load(std::memory_order_relaxed) != seen; });
      if (stop_) return;
      seen = generation_.load(std::memory_order_relaxed);
      TJob* job = job_;
      if (!job) continue;
      ++job->Active;
      lock.unlock();
      job->Run();
      lock.lock();
      if (--job->Active == 0) done_.notify_all();
    }
  }

  // Spins until a loop after `seen` is announced, or the pool stops, or kWatch has passed.
  void Watch(uint64_t seen) {
    const auto until = std::chrono::steady_clock::now() + kWatch;
    for (int32_t n = 1;; ++n) {
      if (generation_.load(std::memory_order_acquire) != seen || stopping_.load(std::memory_order_relaxed)) return;
      if (n % 64 == 0 && std::chrono::steady_clock::now() >= until) return;
      Pause();
    }
  }

  std::mutex lock_;
  std::condition_variable wake_, done_;
  std::vector<std::thread> threads_;
  TJob* job_ = nullptr;
  // Changed under lock_ only; read without it by the threads watching for a loop.
  std::atomic<uint64_t> generation_{0};
  bool stop_ = false;
  std::atomic<bool> stopping_{false};
};

// Never destroyed: a loop may run while static objects are torn down, and the threads end with
// the process.
TPool& Pool() {
  static TPool* pool = new TPool;
  return *pool;
}

}  // namespace

int32_t WorkerCount() {
  const int32_t set = gSetCount.load(std::memory_order_relaxed);
  return set > 0 ? set : DefaultWorkerCount();
}

void SetWorkerCount(int32_t count) { gSetCount.store(std::max(count, 0), std::memory_order_relaxed); }

TWorkerCountScope::TWorkerCountScope(int32_t count) : saved_(gSetCount.load()) { SetWorkerCount(count); }
TWorkerCountScope::~TWorkerCountScope() { gSetCount.store(saved_); }

void ParallelFor(int64_t count, int64_t grain, const std::function<void(int64_t first, int64_t last)>& body) {
  if (count <= 0) return;
  grain = std::max<int64_t>(grain, 1);
  const int32_t workers = WorkerCount();
  int64_t pieces = std::min<int64_t>(std::max<int64_t>(count / grain, 1), int64_t(workers) * kPiecesPerWorker);
  // A whole number of pieces for each worker: with 11 pieces on 8 workers three would take two
  // and the loop would last two pieces (rounding down only makes the pieces longer).
  if (pieces > workers) pieces -= pieces % workers;
  if (workers <= 1 || pieces <= 1 || tInsideLoop) {
    body(0, count);
    return;
  }
  TPool& pool = Pool();
  std::unique_lock<std::mutex> busy(pool.Busy, std::try_to_lock);
  if (!busy.owns_lock()) {
    body(0, count);
    return;
  }
  TJob job;
  job.Body = &body;
  job.Count = count;
  job.Pieces = pieces;
  pool.Run(job, workers);
  if (job.Error) std::rethrow_exception(job.Error);
}

}  // namespace brm
