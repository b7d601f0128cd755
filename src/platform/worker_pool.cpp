#include "platform/worker_pool.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <memory>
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
// Waking a sleeping thread takes tens to hundreds of microseconds on a virtual machine (150 to
// 300 for the first loop of a resampling), and loops often come in pairs (a resampling's filter
// lists, then its rows): a thread still watching takes the second loop's pieces at once. Longer
// is worse, not better: while the pool's threads run, every unmapping of memory by the caller
// between two loops (freeing a picture) has to interrupt them to flush their address
// translations, and freeing a 48 MB picture took 1.0 ms with them watching against 0.55 ms with
// them asleep.
constexpr auto kWatch = std::chrono::microseconds(200);

// How long the calling thread, done with its own pieces, watches for the others' last pieces
// before it sleeps: the tail of a loop of long pieces (a resampling's rows) lasts a few hundred
// microseconds, and waking the caller after it added 50 to 80 to every such loop. The other
// threads are working meanwhile.
constexpr auto kTailWatch = std::chrono::milliseconds(1);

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

// One worker's share of an in-order loop, [first, last) in one word (first in the high half) so
// that the owner taking its next piece from the front and a thief taking the back half agree on
// every item; on a cache line of its own.
struct alignas(64) TShare {
  std::atomic<uint64_t> Range{0};

  static uint64_t Pack(int64_t first, int64_t last) { return uint64_t(first) << 32 | uint64_t(last); }
  static int64_t First(uint64_t r) { return int64_t(r >> 32); }
  static int64_t Last(uint64_t r) { return int64_t(r & 0xFFFFFFFFu); }
};

struct TJob {
  const std::function<void(int64_t, int64_t)>* Body = nullptr;
  int64_t Count = 0, Pieces = 0;
  // In-order loops: one share a worker, Step items a piece; null for the plain hand-out.
  TShare* Shares = nullptr;
  int32_t ShareCount = 0;
  int64_t Step = 0;
  // Threads that have joined the loop: the n-th to join owns share n.
  std::atomic<int32_t> Joined{0};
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
    if (Shares) {
      RunInOrder();
      return;
    }
    for (int64_t piece; (piece = Next.fetch_add(1, std::memory_order_relaxed)) < Pieces;) {
      if (Failed.load(std::memory_order_relaxed)) continue;
      RunPiece(Start(piece), Start(piece + 1));
    }
  }

 private:
  void RunPiece(int64_t first, int64_t last) {
    try {
      (*Body)(first, last);
    } catch (...) {
      std::lock_guard<std::mutex> lock(ErrorLock);
      if (!Error) Error = std::current_exception();
      Failed = true;
    }
  }

  // The next piece from the front of a share: false when it is empty.
  bool TakeFront(TShare& share, int64_t& first, int64_t& last) {
    uint64_t r = share.Range.load(std::memory_order_relaxed);
    for (;;) {
      const int64_t f = TShare::First(r), l = TShare::Last(r);
      if (f >= l) return false;
      const int64_t n = std::min(l, f + Step);
      if (share.Range.compare_exchange_weak(r, TShare::Pack(n, l), std::memory_order_relaxed)) {
        first = f;
        last = n;
        return true;
      }
    }
  }

  // Takes the back half of the largest share left: false when nothing is left to take. The
  // share of a worker that has joined keeps its last two steps (it is working through them; a
  // thief would make again what the owner's next piece already has); a share whose owner has
  // not joined yet can be taken whole, so that a late thread holds up nobody.
  bool Steal(int64_t& first, int64_t& last) {
    for (;;) {
      const int32_t joined = Joined.load(std::memory_order_relaxed);
      int32_t best = -1;
      int64_t bestLeft = 0;
      for (int32_t i = 0; i < ShareCount; ++i) {
        const uint64_t r = Shares[i].Range.load(std::memory_order_relaxed);
        const int64_t left = TShare::Last(r) - TShare::First(r);
        if (left <= 0 || (i < joined && left < 2 * Step)) continue;
        if (left > bestLeft) best = i, bestLeft = left;
      }
      if (best < 0) return false;
      uint64_t r = Shares[best].Range.load(std::memory_order_relaxed);
      const int64_t f = TShare::First(r), l = TShare::Last(r), left = l - f;
      if (left <= 0 || (best < Joined.load(std::memory_order_relaxed) && left < 2 * Step)) continue;
      const int64_t take = left < 2 * Step ? left : left / 2;
      if (Shares[best].Range.compare_exchange_strong(r, TShare::Pack(f, l - take), std::memory_order_relaxed)) {
        first = l - take;
        last = l;
        return true;
      }
    }
  }

  void RunInOrder() {
    // Threads past the shares' count (a loop of fewer workers than the pool's) stay out.
    const int32_t own = Joined.fetch_add(1, std::memory_order_relaxed);
    if (own >= ShareCount) return;
    TShare& mine = Shares[own];
    while (!Failed.load(std::memory_order_relaxed)) {
      int64_t first, last;
      if (TakeFront(mine, first, last)) {
        RunPiece(first, last);
        continue;
      }
      if (!Steal(first, last)) return;
      // What was taken becomes this worker's share, in pieces as its own (others may take its
      // back half in turn).
      mine.Range.store(TShare::Pack(first, last), std::memory_order_relaxed);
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
    const auto until = std::chrono::steady_clock::now() + kTailWatch;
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

// Runs the job on `threads` threads of the pool, the calling thread one of them, and raises again
// the first exception of a piece. While another thread has the pool the loop runs here alone.
void RunJob(TJob& job, int32_t threads) {
  TPool& pool = Pool();
  std::unique_lock<std::mutex> busy(pool.Busy, std::try_to_lock);
  if (!busy.owns_lock()) {
    (*job.Body)(0, job.Count);
    return;
  }
  pool.Run(job, threads);
  if (job.Error) std::rethrow_exception(job.Error);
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
  TJob job;
  job.Body = &body;
  job.Count = count;
  job.Pieces = pieces;
  RunJob(job, workers);
}

void ParallelForInOrder(int64_t count, int64_t grain, int64_t step,
                        const std::function<void(int64_t first, int64_t last)>& body) {
  if (count <= 0) return;
  step = std::max<int64_t>(step, 1);
  grain = std::max<int64_t>(grain, step);
  const int32_t workers = int32_t(std::min<int64_t>(WorkerCount(), count / grain));
  // The shares' bounds are kept in 32 bits each.
  if (workers <= 1 || tInsideLoop || count >= (int64_t(1) << 31)) {
    body(0, count);
    return;
  }
  const std::unique_ptr<TShare[]> shares(new TShare[size_t(workers)]);
  for (int32_t i = 0; i < workers; ++i)
    shares[size_t(i)].Range.store(TShare::Pack(count * i / workers, count * (i + 1) / workers));
  TJob job;
  job.Body = &body;
  job.Count = count;
  job.Shares = shares.get();
  job.ShareCount = workers;
  job.Step = step;
  RunJob(job, WorkerCount());
}

}  // namespace brm
