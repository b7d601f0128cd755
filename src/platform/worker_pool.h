// The worker pool of the heavy pixel loops (resampling, convolution, composition, colour
// reduction, the tolerance fill's passes): one call splits a range of rows into pieces that the
// pool's threads and the calling thread take in turn, and returns when every piece is done. The
// caller waits meanwhile, so the program's behaviour stays that of one thread.
//
// The pieces depend on nothing but the range, the grain and the worker count, and each piece
// must write only what no other piece touches; a loop whose result for an item does not depend
// on which piece computed it gives the same bytes for every worker count. A body touches no
// widget and no global state.
//
// A call made from inside a body (a loop inside a loop), or while another thread has the pool,
// runs on the calling thread alone. With one worker everything runs on the calling thread and
// no thread is started.
#pragma once

#include <cstdint>
#include <functional>

namespace brm {

// The workers a loop uses, the calling thread included: the value set by SetWorkerCount, else
// the environment variable BRM_WORKERS when it holds a positive number, else the processors
// this process may run on (at least 1).
int32_t WorkerCount();
// Fixes the worker count (tests and benchmarks); 0 returns to the default above. Not to be
// called from inside a loop.
void SetWorkerCount(int32_t count);

// Runs body(first, last) over consecutive pieces [first, last) that cover [0, count) once,
// each at least `grain` items long (except a shorter range, run as one piece), on up to
// WorkerCount() threads. The first exception a piece raises is raised again here after the
// other pieces have ended (pieces not yet started are skipped).
void ParallelFor(int64_t count, int64_t grain, const std::function<void(int64_t first, int64_t last)>& body);

// ParallelFor for loops whose pieces share work with the piece before them (a band of rows that
// needs rows of the band above): each worker walks a share of consecutive items of its own (at
// least `grain` items), in pieces of `step` items taken in increasing order, so that a thread's
// next piece mostly starts where its last one ended and a body can go on from what it kept in
// its thread's state. A worker whose share is done takes the back half of the largest share
// left, which keeps the workers busy together however fast each is. A range shorter than two
// grains, or one worker, runs as one piece on the calling thread. Exceptions as in ParallelFor.
void ParallelForInOrder(int64_t count, int64_t grain, int64_t step,
                        const std::function<void(int64_t first, int64_t last)>& body);

// Fixes the worker count for the lifetime of a scope, then restores the previous setting.
class TWorkerCountScope {
 public:
  explicit TWorkerCountScope(int32_t count);
  ~TWorkerCountScope();
  TWorkerCountScope(const TWorkerCountScope&) = delete;
  TWorkerCountScope& operator=(const TWorkerCountScope&) = delete;

 private:
  int32_t saved_;
};

}  // namespace brm
