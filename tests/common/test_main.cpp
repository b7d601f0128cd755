// Entry point of every test executable: the sandbox and a headless application object first
// (fonts, painting and widgets need one), then GoogleTest.
#include <execinfo.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/sandbox.h"

namespace brm::testing_tools {

namespace {

std::string MakeSandbox() {
  std::string pattern = (std::filesystem::temp_directory_path() / "brm_test_XXXXXX").string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back(0);
  if (!mkdtemp(buffer.data())) std::abort();
  const std::string root = buffer.data();
  for (const char* sub : {"/config", "/data", "/cache", "/runtime", "/work"}) mkdir((root + sub).c_str(), 0700);
  setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
  setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
  setenv("XDG_CACHE_HOME", (root + "/cache").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (root + "/runtime").c_str(), 1);
  setenv("BRM_REGISTRY_FILE", (root + "/config/registry").c_str(), 1);
  setenv("BRM_WORK_DIR", (root + "/work").c_str(), 1);
  return root;
}

// The program changes its working folder as folder choosers do; a test that leaves it in a
// folder it then deletes would break every later test that starts a program. Each test begins in
// the folder the run began in.
class TWorkingFolderKeeper : public ::testing::EmptyTestEventListener {
 public:
  TWorkingFolderKeeper() : start_(std::filesystem::current_path()) {}
  void OnTestStart(const ::testing::TestInfo&) override {
    std::error_code ec;
    std::filesystem::current_path(start_, ec);
  }

 private:
  std::filesystem::path start_;
};

// A case that hangs (a modal dialog nobody closes, a loop waiting for what never comes) would
// otherwise run until the runner kills the whole program, which then prints nothing of the case.
// Past a time limit (BRM_TEST_CASE_SECONDS, five minutes unless set) the case's name and the
// stacks of the program's threads are printed, the one running the case last, and the program
// ends. A case stuck on a lock shows in the other stacks who holds it.
extern "C" void __sanitizer_print_stack_trace() __attribute__((weak));

void PrintStack() {
  if (__sanitizer_print_stack_trace) {
    __sanitizer_print_stack_trace();
  } else {
    void* frames[64];
    backtrace_symbols_fd(frames, backtrace(frames, 64), STDERR_FILENO);
  }
}

void PrintThreadStack(int) {
  char line[64];
  const int n = std::snprintf(line, sizeof line, "\nthread %ld:\n", long(gettid()));
  if (n > 0) (void)!write(STDERR_FILENO, line, size_t(n));
  PrintStack();
}

void PrintStackAndEnd(int) {
  PrintStack();
  _exit(3);
}

// Every thread but the caller and the case's own, each asked to print its stack in turn.
void PrintOtherThreads(pid_t testThread) {
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
    const pid_t tid = pid_t(std::atol(task.path().filename().c_str()));
    if (tid <= 0 || tid == gettid() || tid == testThread) continue;
    if (tgkill(getpid(), tid, SIGUSR1) == 0) std::this_thread::sleep_for(std::chrono::seconds(2));
  }
}

int64_t SecondsNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// What the watching thread reads: kept for the program's whole life (nothing here needs a
// destructor), so the thread never sees it go.
struct TWatchedCase {
  std::atomic<int64_t> Started{0};
  std::atomic<bool> Running{false};
  char Name[512] = {};
};
TWatchedCase watched;

class TCaseWatchdog : public ::testing::EmptyTestEventListener {
 public:
  static void Start(int seconds) {
    const pthread_t testThread = pthread_self();
    const pid_t testTid = gettid();
    std::signal(SIGUSR2, PrintStackAndEnd);
    std::signal(SIGUSR1, PrintThreadStack);
    std::thread([seconds, testThread, testTid] {
      for (;;) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        if (!watched.Running.load() || SecondsNow() - watched.Started.load() < seconds) continue;
        std::fprintf(stderr, "\n%s is still running after %d s. The other threads:\n", watched.Name, seconds);
        std::fflush(stderr);
        PrintOtherThreads(testTid);
        std::fprintf(stderr, "\nThe case is stopped here, in:\n");
        std::fflush(stderr);
        pthread_kill(testThread, SIGUSR2);
        std::this_thread::sleep_for(std::chrono::seconds(30));
        _exit(3);
      }
    }).detach();
  }
  void OnTestStart(const ::testing::TestInfo& info) override {
    Watch(std::string(info.test_suite_name()) + "." + info.name());
  }
  void OnTestEnd(const ::testing::TestInfo&) override { watched.Running.store(false); }
  // What follows the last case (the application's and the fixtures' teardown) is watched too.
  void OnTestProgramEnd(const ::testing::UnitTest&) override { Watch("the end of the program, after its last case,"); }
  static void Stop() { watched.Running.store(false); }

 private:
  static void Watch(const std::string& name) {
    std::snprintf(watched.Name, sizeof watched.Name, "%s", name.c_str());
    watched.Started.store(SecondsNow());
    watched.Running.store(true);
  }
};

}  // namespace

const std::string& SandboxDir() {
  static const std::string root = MakeSandbox();
  return root;
}

}  // namespace brm::testing_tools

// Leaks of outside libraries that the leak checker of sanitized builds must not count: the FFmpeg
// back end of Qt Multimedia keeps a few small blocks of its codec list until the program ends.
extern "C" const char* __lsan_default_suppressions() { return "leak:libavutil.so\n"; }

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const std::string sandbox = brm::testing_tools::SandboxDir();
  int result;
  {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new brm::testing_tools::TWorkingFolderKeeper);
    const char* limit = std::getenv("BRM_TEST_CASE_SECONDS");
    const int seconds = limit ? std::atoi(limit) : 300;
    if (seconds > 0) {
      brm::testing_tools::TCaseWatchdog::Start(seconds);
      ::testing::UnitTest::GetInstance()->listeners().Append(new brm::testing_tools::TCaseWatchdog);
    }
    result = RUN_ALL_TESTS();
  }
  std::error_code ec;
  std::filesystem::remove_all(sandbox, ec);
  brm::testing_tools::TCaseWatchdog::Stop();
  return result;
}
