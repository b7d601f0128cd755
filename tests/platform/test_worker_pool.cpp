#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/worker_pool.h"

namespace brm {
namespace {

struct TPiece {
  int64_t First, Last;
  std::thread::id Thread;
};

std::vector<TPiece> Pieces(int64_t count, int64_t grain) {
  std::mutex lock;
  std::vector<TPiece> pieces;
  ParallelFor(count, grain, [&](int64_t first, int64_t last) {
    std::lock_guard<std::mutex> guard(lock);
    pieces.push_back({first, last, std::this_thread::get_id()});
  });
  std::sort(pieces.begin(), pieces.end(), [](const TPiece& a, const TPiece& b) { return a.First < b.First; });
  return pieces;
}

// Pieces sorted by their first item cover [0, count) once, each starting where the one before
// ended.
template <class TPieces>
void ExpectConsecutiveCover(const TPieces& pieces, int64_t count) {
  ASSERT_FALSE(pieces.empty());
  EXPECT_EQ(pieces.front().First, 0);
  EXPECT_EQ(pieces.back().Last, count);
  for (size_t i = 1; i < pieces.size(); ++i) EXPECT_EQ(pieces[i].First, pieces[i - 1].Last);
}

// Every item exactly once, in consecutive pieces of at least the grain, for every worker count;
// one worker (or a range shorter than the grain) runs as one piece on the calling thread.
TEST(WorkerPool, PiecesCoverTheRangeOnceAndKeepTheGrain) {
  struct {
    int32_t Workers;
    int64_t Count, Grain;
  } cases[] = {{1, 1000, 1}, {2, 1000, 1}, {4, 7, 1},   {4, 1001, 10}, {8, 3000, 16},
               {3, 5, 10},   {6, 64, 64},  {5, 65, 64}, {7, 1, 1},     {4, 0, 1}};
  for (const auto& c : cases) {
    TWorkerCountScope workers(c.Workers);
    const std::vector<TPiece> pieces = Pieces(c.Count, c.Grain);
    SCOPED_TRACE(testing::Message() << c.Workers << " workers, " << c.Count << " items, grain " << c.Grain);
    if (c.Count == 0) {
      EXPECT_TRUE(pieces.empty());
      continue;
    }
    ExpectConsecutiveCover(pieces, c.Count);
    for (const TPiece& p : pieces) {
      if (pieces.size() > 1) {
        EXPECT_GE(p.Last - p.First, c.Grain);
      }
    }
    if (c.Workers == 1 || c.Count <= c.Grain) {
      ASSERT_EQ(pieces.size(), 1u);
      EXPECT_EQ(pieces[0].Thread, std::this_thread::get_id());
    }
  }
}

// More pieces than workers come in whole rounds, one piece a worker each, so that no worker is
// left with an extra piece after the others are done (750 rows in bands of 65 on 8 workers gave
// 11 pieces before, and the loop took two pieces' time).
TEST(WorkerPool, PiecesComeInWholeRoundsOfTheWorkers) {
  struct {
    int32_t Workers;
    int64_t Count, Grain;
    size_t Pieces;
  } cases[] = {{8, 750, 65, 8}, {8, 3000, 16, 32}, {4, 1001, 10, 16}, {3, 10, 2, 3}, {8, 300, 65, 4}, {6, 700, 50, 12}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Workers << " workers, " << c.Count << " items, grain " << c.Grain);
    TWorkerCountScope workers(c.Workers);
    EXPECT_EQ(Pieces(c.Count, c.Grain).size(), c.Pieces);
  }
}

// With several workers the pieces really run on other threads at the same time: the first piece
// waits until another thread has started one.
TEST(WorkerPool, OtherThreadsTakePiecesWhileTheCallerWaits) {
  TWorkerCountScope workers(4);
  std::atomic<int32_t> started{0};
  std::mutex lock;
  std::set<std::thread::id> threads;
  bool together = false;
  ParallelFor(16, 1, [&](int64_t first, int64_t) {
    {
      std::lock_guard<std::mutex> guard(lock);
      threads.insert(std::this_thread::get_id());
    }
    ++started;
    if (first == 0) {
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (started < 2 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
      together = started >= 2;
    }
  });
  EXPECT_TRUE(together);
  EXPECT_GE(threads.size(), 2u);
}

// The first exception of a piece reaches the caller after the loop; the pool serves the next loop.
TEST(WorkerPool, AnExceptionOfAPieceReachesTheCallerAndThePoolGoesOn) {
  TWorkerCountScope workers(4);
  std::atomic<int64_t> done{0};
  EXPECT_THROW(ParallelFor(100, 1,
                           [&](int64_t first, int64_t last) {
                             if (first <= 50 && 50 < last) throw std::runtime_error("piece failed");
                             done += last - first;
                           }),
               std::runtime_error);
  EXPECT_LT(done.load(), 100);
  std::atomic<int64_t> sum{0};
  ParallelFor(1000, 1, [&](int64_t first, int64_t last) {
    for (int64_t i = first; i < last; ++i) sum += i;
  });
  EXPECT_EQ(sum.load(), 999 * 1000 / 2);
}

// A loop inside a piece runs on that piece's thread; loops started by two threads at once both
// finish with every item once.
TEST(WorkerPool, NestedLoopsAndLoopsOfTwoThreadsFinish) {
  TWorkerCountScope workers(4);
  std::vector<std::atomic<int32_t>> hits(64 * 50);
  ParallelFor(64, 1, [&](int64_t first, int64_t last) {
    for (int64_t row = first; row < last; ++row) {
      const std::thread::id outer = std::this_thread::get_id();
      ParallelFor(50, 1, [&](int64_t a, int64_t b) {
        EXPECT_EQ(std::this_thread::get_id(), outer);
        for (int64_t i = a; i < b; ++i) ++hits[size_t(row * 50 + i)];
      });
    }
  });
  for (const auto& h : hits) ASSERT_EQ(h.load(), 1);

  std::vector<std::atomic<int32_t>> a(5000), b(5000);
  auto fill = [](std::vector<std::atomic<int32_t>>& v) {
    for (int round = 0; round < 20; ++round)
      ParallelFor(int64_t(v.size()), 7, [&](int64_t first, int64_t last) {
        for (int64_t i = first; i < last; ++i) ++v[size_t(i)];
      });
  };
  std::thread other([&] { fill(b); });
  fill(a);
  other.join();
  for (size_t i = 0; i < a.size(); ++i) {
    ASSERT_EQ(a[i].load(), 20);
    ASSERT_EQ(b[i].load(), 20);
  }
}

// Loops that follow each other at once are taken by pool threads still watching for the next
// one: each loop's pieces run once, on more than one thread, and the caller returns only after
// every thread has left the loop (its job lives on the caller's stack, which the next loop
// reuses).
TEST(WorkerPool, LoopsInQuickSuccessionRunEveryPieceOnce) {
  TWorkerCountScope workers(4);
  std::set<std::thread::id> threads;
  std::mutex lock;
  for (int32_t round = 0; round < 3000; ++round) {
    std::vector<int32_t> hits(64, 0);
    std::atomic<int32_t> inside{0};
    ParallelFor(64, 4, [&](int64_t first, int64_t last) {
      ++inside;
      for (int64_t i = first; i < last; ++i) ++hits[size_t(i)];
      {
        std::lock_guard<std::mutex> guard(lock);
        threads.insert(std::this_thread::get_id());
      }
      --inside;
    });
    ASSERT_EQ(inside.load(), 0) << "round " << round;
    ASSERT_EQ(std::count(hits.begin(), hits.end(), 1), 64) << "round " << round;
  }
  EXPECT_GE(threads.size(), 2u);
}

struct TRun {
  int64_t First, Last;
  std::thread::id Thread;
  int64_t Order;  // when the piece started, among all pieces of the loop
};

std::vector<TRun> InOrderPieces(int64_t count, int64_t grain, int64_t step) {
  std::mutex lock;
  std::vector<TRun> pieces;
  ParallelForInOrder(count, grain, step, [&](int64_t first, int64_t last) {
    std::lock_guard<std::mutex> guard(lock);
    pieces.push_back({first, last, std::this_thread::get_id(), int64_t(pieces.size())});
  });
  return pieces;
}

// The in-order hand-out covers every item once in pieces of at most the step; a range shorter than
// two grains, or one worker, runs as one piece on the calling thread.
TEST(WorkerPool, InOrderPiecesCoverTheRangeOnce) {
  struct {
    int32_t Workers;
    int64_t Count, Grain, Step;
  } cases[] = {{1, 1000, 10, 4}, {2, 1000, 10, 4}, {4, 7, 1, 1}, {4, 1001, 10, 3}, {8, 3000, 16, 16}, {3, 5, 1, 10},
               {6, 64, 32, 8},   {5, 65, 64, 8},   {7, 1, 1, 1}, {4, 0, 1, 1},     {8, 9, 1, 1}};
  for (const auto& c : cases) {
    TWorkerCountScope workers(c.Workers);
    SCOPED_TRACE(testing::Message() << c.Workers << " workers, " << c.Count << " items, grain " << c.Grain << ", step "
                                    << c.Step);
    std::vector<TRun> pieces = InOrderPieces(c.Count, c.Grain, c.Step);
    if (c.Count == 0) {
      EXPECT_TRUE(pieces.empty());
      continue;
    }
    std::sort(pieces.begin(), pieces.end(), [](const TRun& a, const TRun& b) { return a.First < b.First; });
    ExpectConsecutiveCover(pieces, c.Count);
    for (const TRun& p : pieces) {
      EXPECT_LT(p.First, p.Last);
      if (pieces.size() > 1) {
        EXPECT_LE(p.Last - p.First, c.Step);
      }
    }
    if (c.Workers == 1 || c.Count < 2 * std::max(c.Grain, c.Step)) {
      ASSERT_EQ(pieces.size(), 1u);
      EXPECT_EQ(pieces[0].Thread, std::this_thread::get_id());
    }
  }
}

// Each worker walks its own run of items from the front: a thread's next piece starts where its
// last one ended, except where it goes over to another run. With four workers of equal speed over
// 4,000 items in steps of 10 there are some 400 pieces; a hand-out that gave each piece to
// whichever thread came first would leave nearly every piece apart from its thread's last one.
TEST(WorkerPool, InOrderPiecesGoOnWhereTheThreadsLastOneEnded) {
  TWorkerCountScope workers(4);
  std::mutex lock;
  std::map<std::thread::id, std::vector<std::pair<int64_t, int64_t>>> byThread;
  ParallelForInOrder(4000, 100, 10, [&](int64_t first, int64_t last) {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    std::lock_guard<std::mutex> guard(lock);
    byThread[std::this_thread::get_id()].push_back({first, last});
  });
  size_t pieces = 0, jumps = 0;
  int64_t items = 0;
  for (const auto& [thread, runs] : byThread) {
    pieces += runs.size();
    for (size_t i = 0; i < runs.size(); ++i) {
      items += runs[i].second - runs[i].first;
      if (i > 0 && runs[i].first != runs[i - 1].second) ++jumps;
    }
  }
  EXPECT_EQ(items, 4000);
  EXPECT_GE(pieces, 400u);
  // Each jump is a worker going over to another run (a share taken over or the back half of one):
  // two or three in all when the workers keep pace, some more where a loaded machine held threads
  // up, far from the hundreds of pieces handed to whichever thread comes first.
  EXPECT_LE(jumps, 40u) << "of " << pieces << " pieces";
  EXPECT_GE(byThread.size(), 2u);
}

// A worker held up in its first piece leaves the rest of its run to the others: they take the back
// half of it again and again, up to the last two steps, which the worker itself goes on with.
TEST(WorkerPool, AWorkerHeldUpHasItsRunTakenOver) {
  for (const int32_t count : {2, 4}) {
    SCOPED_TRACE(testing::Message() << count << " workers");
    TWorkerCountScope workers(count);
    std::atomic<int64_t> done{0};
    std::atomic<bool> heldOnce{false};
    int64_t doneWhileHeld = -1;
    ParallelForInOrder(1000, 10, 5, [&](int64_t first, int64_t last) {
      if (!heldOnce.exchange(true)) {
        // Until the others have done all but this worker's own share's last two steps and this piece.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (done.load() < 1000 - 3 * 5 && std::chrono::steady_clock::now() < until)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        doneWhileHeld = done.load();
      }
      done += last - first;
    });
    EXPECT_EQ(done.load(), 1000);
    EXPECT_GE(doneWhileHeld, 1000 - 3 * 5);
  }
}

// The first exception of a piece reaches the caller; pieces not yet started are skipped, and the
// pool serves the next loop.
TEST(WorkerPool, AnExceptionOfAnInOrderPieceReachesTheCaller) {
  TWorkerCountScope workers(4);
  std::atomic<int64_t> done{0};
  EXPECT_THROW(ParallelForInOrder(1000, 10, 5,
                                  [&](int64_t first, int64_t last) {
                                    if (first <= 500 && 500 < last) throw std::runtime_error("piece failed");
                                    std::this_thread::sleep_for(std::chrono::microseconds(100));
                                    done += last - first;
                                  }),
               std::runtime_error);
  EXPECT_LT(done.load(), 1000 - 5);
  std::vector<std::atomic<int32_t>> hits(777);
  ParallelForInOrder(777, 7, 3, [&](int64_t first, int64_t last) {
    for (int64_t i = first; i < last; ++i) ++hits[size_t(i)];
  });
  for (const auto& h : hits) ASSERT_EQ(h.load(), 1);
}

TEST(WorkerPool, TheCountCanBeFixedAndRestored) {
  const int32_t machine = WorkerCount();
  EXPECT_GE(machine, 1);
  {
    TWorkerCountScope one(1);
    EXPECT_EQ(WorkerCount(), 1);
    {
      TWorkerCountScope three(3);
      EXPECT_EQ(WorkerCount(), 3);
    }
    EXPECT_EQ(WorkerCount(), 1);
  }
  EXPECT_EQ(WorkerCount(), machine);
  SetWorkerCount(5);
  EXPECT_EQ(WorkerCount(), 5);
  SetWorkerCount(0);
  EXPECT_EQ(WorkerCount(), machine);
}

// Once a piece has failed, the pieces no thread has started are skipped: with two workers only the
// one piece the other thread may already hold runs to its end.
TEST(WorkerPool, PiecesNotStartedWhenOneFailsAreSkipped) {
  TWorkerCountScope workers(2);
  std::atomic<bool> failed{false};
  std::atomic<int32_t> finished{0};
  EXPECT_THROW(ParallelFor(8, 1,
                           [&](int64_t, int64_t) {
                             if (!failed.exchange(true)) throw std::runtime_error("first piece failed");
                             std::this_thread::sleep_for(std::chrono::milliseconds(300));
                             ++finished;
                           }),
               std::runtime_error);
  EXPECT_LE(finished.load(), 1);
}

// A loop never runs on more threads than its worker count, also after a loop with more workers
// has grown the pool.
TEST(WorkerPool, AFewerWorkersAfterMoreUseNoMoreThreads) {
  auto threadsOf = [](int32_t count) {
    TWorkerCountScope workers(count);
    std::mutex lock;
    std::set<std::thread::id> threads;
    ParallelFor(16, 1, [&](int64_t, int64_t) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      std::lock_guard<std::mutex> guard(lock);
      threads.insert(std::this_thread::get_id());
    });
    return threads.size();
  };
  for (const int32_t count : {4, 2, 5, 3, 1}) EXPECT_LE(threadsOf(count), size_t(count)) << count << " workers";
}

}  // namespace
}  // namespace brm
