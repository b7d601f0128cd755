#include "files/converter_process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "common/sandbox.h"
#include "process_test_util.h"

namespace brm {
namespace {

using TStatus = TConverterProcess::TStatus;

// The conversion of these tests, by the request's first word: "upper" answers the rest in
// capitals, "refuse" cannot convert, "throw" fails with an error after half an answer, "exit"
// and "kill" end the child, "hang" never answers, "pid" answers the child's process id.
bool TestConvert(const std::string& request, std::string& answer) {
  const std::string word = request.substr(0, request.find(' '));
  const std::string rest = request.size() > word.size() ? request.substr(word.size() + 1) : "";
  if (word == "upper") {
    answer = rest;
    for (char& c : answer) c = char(c >= 'a' && c <= 'z' ? c - 32 : c);
    return true;
  }
  if (word == "throw") {
    answer = "half";
    throw std::runtime_error("cannot");
  }
  if (word == "exit") _exit(3);
  if (word == "kill") raise(SIGKILL);
  if (word == "segv") raise(SIGSEGV);
  if (word == "hang")
    for (;;) pause();
  if (word == "pid") {
    answer = std::to_string(getpid());
    return true;
  }
  return false;
}

// One child serves request after request, large ones both ways included, and a conversion that
// fails, or ends in an error, leaves it serving.
TEST(ConverterProcess, OneChildServesManyRequests) {
  TConverterProcess converter(TestConvert, 5000);
  EXPECT_EQ(converter.ChildId(), 0);
  const auto first = converter.Convert("pid");
  ASSERT_EQ(first.Status, TStatus::Done);
  const pid_t child = converter.ChildId();
  EXPECT_GT(child, 0);
  EXPECT_NE(child, getpid());
  EXPECT_EQ(first.Answer, std::to_string(child));
  std::string big(3 << 20, 'q');
  for (size_t i = 0; i < big.size(); i += 997) big[i] = char('a' + i % 26);
  std::string expected = big;
  for (char& c : expected) c = char(c - 32);
  const struct {
    std::string Request;
    TStatus Status;
    std::string Answer;
  } cases[] = {
      {"upper mixed Case 1", TStatus::Done, "MIXED CASE 1"},
      {"refuse", TStatus::Failed, ""},
      {"throw", TStatus::Failed, ""},
      {"upper " + big, TStatus::Done, expected},
      {"upper", TStatus::Done, ""},
      {std::string("upper a\0b", 9), TStatus::Done, std::string("A\0B", 3)},
  };
  for (const auto& c : cases) {
    const auto got = converter.Convert(c.Request);
    EXPECT_EQ(got.Status, c.Status) << c.Request.substr(0, 20);
    EXPECT_TRUE(got.Answer == c.Answer) << c.Request.substr(0, 20);
  }
  EXPECT_EQ(converter.ChildId(), child);
}

// A child that dies in a conversion, or overruns the time, gives that request's own status; it
// is ended, and the next request is served by a new child.
TEST(ConverterProcess, ADeadOrHungChildIsReplaced) {
  TConverterProcess converter(TestConvert, 1000);
  const struct {
    const char* Request;
    TStatus Status;
  } cases[] = {{"exit", TStatus::Died}, {"kill", TStatus::Died}, {"hang", TStatus::TimedOut}};
  for (const auto& c : cases) {
    ASSERT_EQ(converter.Convert("upper x").Status, TStatus::Done);
    const pid_t before = converter.ChildId();
    const auto start = std::chrono::steady_clock::now();
    const auto failed = converter.Convert(c.Request);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.Request;
    EXPECT_EQ(failed.Status, c.Status) << c.Request;
    EXPECT_TRUE(failed.Answer.empty()) << c.Request;
    EXPECT_EQ(converter.ChildId(), 0) << c.Request;
    EXPECT_TRUE(testing_tools::ProcessEnded(before)) << c.Request;
    const auto next = converter.Convert("upper again");
    EXPECT_EQ(next.Status, TStatus::Done) << c.Request;
    EXPECT_EQ(next.Answer, "AGAIN") << c.Request;
    EXPECT_NE(converter.ChildId(), before) << c.Request;
  }
}

// A fault in the child ends the child only: a fault handler the program installed (a crash
// reporter, say) does not run there, so it reports no crash of the program.
char gMarker[4096];
void MarkAndLeave(int) {
  const int fd = ::open(gMarker, O_CREAT | O_WRONLY, 0600);
  if (fd >= 0) ::close(fd);
  _exit(0);
}

TEST(ConverterProcess, AFaultInTheChildRunsNoHandlerOfTheProgram) {
  const std::string marker = testing_tools::SandboxDir() + "/fault-handler-ran";
  std::filesystem::remove(marker);
  ASSERT_LT(marker.size(), sizeof gMarker);
  marker.copy(gMarker, marker.size());
  gMarker[marker.size()] = 0;
  struct sigaction mine {
  }, saved{};
  mine.sa_handler = MarkAndLeave;
  sigemptyset(&mine.sa_mask);
  ASSERT_EQ(sigaction(SIGSEGV, &mine, &saved), 0);
  TConverterProcess::TResult failed, next;
  {
    TConverterProcess converter(TestConvert, 5000);
    failed = converter.Convert("segv");
    next = converter.Convert("upper on");
  }
  sigaction(SIGSEGV, &saved, nullptr);
  EXPECT_EQ(failed.Status, TStatus::Died);
  EXPECT_FALSE(std::filesystem::exists(marker));
  EXPECT_EQ(next.Answer, "ON");
}

// A child killed between two requests is noticed at the next one, which a new child serves; a
// child is replaced after its share of requests; the converter's end ends its child.
TEST(ConverterProcess, ChildrenAreReplacedAndEnded) {
  pid_t last = 0;
  {
    TConverterProcess converter(TestConvert, 5000, 3);
    ASSERT_EQ(converter.Convert("pid").Status, TStatus::Done);
    const pid_t first = converter.ChildId();
    ASSERT_EQ(kill(first, SIGKILL), 0);
    ASSERT_TRUE(testing_tools::ProcessEnded(first));
    const auto after = converter.Convert("pid");
    ASSERT_EQ(after.Status, TStatus::Done);
    const pid_t second = converter.ChildId();
    EXPECT_NE(second, first);
    EXPECT_EQ(after.Answer, std::to_string(second));
    EXPECT_EQ(converter.Convert("pid").Answer, std::to_string(second));
    EXPECT_EQ(converter.Convert("pid").Answer, std::to_string(second));  // its third
    const auto fourth = converter.Convert("pid");
    last = converter.ChildId();
    EXPECT_NE(last, second);
    EXPECT_EQ(fourth.Answer, std::to_string(last));
  }
  EXPECT_NE(kill(last, 0), 0) << "the child outlived its converter";
}

// The child keeps none of the program's files open: a pipe's reading end sees its end once the
// program closes the writing end, while the child serves on.
TEST(ConverterProcess, TheChildHoldsNoneOfTheProgramsFiles) {
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  TConverterProcess converter(TestConvert, 5000);
  ASSERT_EQ(converter.Convert("upper a").Answer, "A");
  ::close(pipeEnds[1]);
  ::fcntl(pipeEnds[0], F_SETFL, O_NONBLOCK);
  char c = 0;
  EXPECT_EQ(::read(pipeEnds[0], &c, 1), 0) << "the child holds the writing end";
  ::close(pipeEnds[0]);
  EXPECT_EQ(converter.Convert("upper b").Answer, "B");
}

// A program started with its standard input closed gets descriptor 0 for the first thing it
// opens, here the converter's socket: stopping the converter closes it like any other.
TEST(ConverterProcess, ASocketOnDescriptorZeroIsClosedToo) {
  const int saved = ::fcntl(0, F_DUPFD_CLOEXEC, 3);
  ::close(0);
  bool tookZero = false;
  {
    TConverterProcess converter(TestConvert, 5000);
    EXPECT_EQ(converter.Convert("upper a").Answer, "A");
    tookZero = ::fcntl(0, F_GETFD) != -1;
  }
  const bool closed = ::fcntl(0, F_GETFD) == -1;
  if (saved >= 0) {
    ::dup2(saved, 0);
    ::close(saved);
  }
  EXPECT_TRUE(tookZero);
  EXPECT_TRUE(closed);
}

}  // namespace
}  // namespace brm
