#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QProcess>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>

#include "common/sandbox.h"
#include "mainwindow/instance_handover.h"
#include "mainwindow/mainwindow_test_env.h"

namespace brm {
namespace {

using test::TMainWindowEnv;
using Names = std::vector<std::string>;

TEST(HandOver, TextOfTheCommandLine) {
  struct Case {
    Names args;
    std::string text;
  };
  const Case cases[] = {
      {{"/usr/bin/brightmere", "a.bmp", "b.bmp"}, "a.bmp|b.bmp|"},
      {{"/usr/bin/brightmere", "a.bmp", "a.bmp"}, "a.bmp|"},
      {{"/usr/bin/brightmere", "a.bmp", "b.bmp", "a.bmp"}, "a.bmp|b.bmp|a.bmp|"},
      {{"/usr/bin/brightmere", "A.bmp", "a.bmp"}, "A.bmp|a.bmp|"},
      {{"/usr/bin/brightmere", "/usr/bin/brightmere", "x"}, "x|"},
      {{"/usr/bin/brightmere"}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(BuildHandOverText(c.args), c.text) << c.text;
}

TEST(HandOver, PiecesOfAText) {
  struct Case {
    std::string text;
    Names pieces;
  };
  const Case cases[] = {
      {"a.bmp|b.BMP|", {"a.bmp", "b.BMP"}},  // names keep their case
      {"a||b", {"a", ""}},                   // an empty piece counts; a last piece without "|" does not
      {"glintmere|x.bmp|", {}},
      {"glintmere", {}},
      {"Glintmere|x.bmp|", {"Glintmere", "x.bmp"}},
      {"no bar at all", {}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitHandOverText(c.text), c.pieces) << c.text;
  EXPECT_EQ(ResolveHandedName("pics/a.bmp", "/home/u"), "/home/u/pics/a.bmp");
  EXPECT_EQ(ResolveHandedName("a.bmp", "/"), "/a.bmp");
  EXPECT_EQ(ResolveHandedName("/abs/a.bmp", "/home/u"), "/abs/a.bmp");
  EXPECT_EQ(ResolveHandedName("", "/home/u"), "");
}

TEST(HandOver, MessagesAreLengthPrefixedAndChecked) {
  const std::string longName(300, 'n');  // longer than a 255-character buffer
  const std::vector<uint8_t> message = EncodeHandOver("/home/u", longName + "|");
  std::string folder, text;
  ASSERT_EQ(DecodeHandOver(message, folder, text), 1);
  EXPECT_EQ(folder, "/home/u");
  EXPECT_EQ(text, longName + "|");
  for (size_t cut : {size_t(0), size_t(3), size_t(4), size_t(10), message.size() - 1})
    EXPECT_EQ(DecodeHandOver(std::vector<uint8_t>(message.begin(), message.begin() + long(cut)), folder, text), 0)
        << cut;
  std::vector<uint8_t> longer = message;
  longer.push_back(0);
  EXPECT_EQ(DecodeHandOver(longer, folder, text), -1);
  std::vector<uint8_t> wrong = message;
  wrong[0] = 'X';
  EXPECT_EQ(DecodeHandOver(wrong, folder, text), -1);
  // A length at the limit is waited for; one past it is refused at once.
  std::vector<uint8_t> atLimit = {'B', 'R', 'M', 'H'};
  for (int k = 0; k < 4; ++k) atLimit.push_back(uint8_t(MaxHandOverField >> (8 * k)));
  EXPECT_EQ(DecodeHandOver(atLimit, folder, text), 0);
  std::vector<uint8_t> pastLimit = {'B', 'R', 'M', 'H'};
  for (int k = 0; k < 4; ++k) pastLimit.push_back(uint8_t((MaxHandOverField + 1) >> (8 * k)));
  EXPECT_EQ(DecodeHandOver(pastLimit, folder, text), -1);
}

TEST(HandOver, TheSocketLivesInAPrivateFolder) {
  TMainWindowEnv env;
  const std::string path = InstanceSocketPath();
  EXPECT_EQ(path, env / "runtime/brightmere/instance");
  struct stat st {};
  ASSERT_EQ(stat((env / "runtime/brightmere").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // A link in place of the folder is refused.
  std::filesystem::remove_all(env / "runtime/brightmere");
  std::filesystem::create_directory(env / "elsewhere");
  std::filesystem::create_directory_symlink(env / "elsewhere", env / "runtime/brightmere");
  EXPECT_EQ(InstanceSocketPath(), "");
}

// Without a runtime folder (none set, or set empty) the socket goes to a private folder of the
// user's own under /tmp. That folder is the program's shared place and stays for the next start.
TEST(HandOver, WithoutARuntimeFolderTheSocketGoesToTheUsersTmpFolder) {
  const std::string own = "/tmp/brightmere-" + std::to_string(getuid());
  for (const std::optional<std::string>& runtime : {std::optional<std::string>(), std::optional<std::string>("")}) {
    SCOPED_TRACE(runtime ? "empty" : "unset");
    const testing_tools::TScopedEnv runtimeDir("XDG_RUNTIME_DIR", runtime);
    EXPECT_EQ(InstanceSocketPath(), own + "/brightmere/instance");
    for (const std::string& folder : {own, own + "/brightmere"}) {
      struct stat st {};
      ASSERT_EQ(lstat(folder.c_str(), &st), 0) << folder;
      EXPECT_TRUE(S_ISDIR(st.st_mode)) << folder;
      EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
    }
  }
}

// Runs `work` on another thread while this one serves the event loop.
void WhileServing(const std::function<void()>& work) {
  std::atomic<bool> done{false};
  std::thread t([&] {
    work();
    done = true;
  });
  while (!done) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  t.join();
}

TEST(HandOver, NamesWaitForTheReceiverAndArriveInOrder) {
  TMainWindowEnv env;
  const std::string path = InstanceSocketPath();
  TInstanceServer server;
  ASSERT_TRUE(server.Listen(path));
  THandOverResult first{}, second{};
  WhileServing([&] { first = HandOverToRunningInstance(path, {"prog", "a.bmp", "b.bmp"}, "/one"); });
  WhileServing([&] { second = HandOverToRunningInstance(path, {"prog", "c.bmp"}, "/two"); });
  EXPECT_EQ(first, THandOverResult::Delivered);
  EXPECT_EQ(second, THandOverResult::Delivered);
  EXPECT_EQ(server.PendingCount(), 2u);
  std::vector<std::pair<std::string, std::string>> got;
  server.SetReceiver([&](const std::string& folder, const std::string& text) { got.emplace_back(folder, text); });
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], std::make_pair(std::string("/one"), std::string("a.bmp|b.bmp|")));
  EXPECT_EQ(got[1], std::make_pair(std::string("/two"), std::string("c.bmp|")));
  // With the receiver in place a text goes straight to it.
  WhileServing([&] { HandOverToRunningInstance(path, {"prog"}, "/three"); });
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[2], std::make_pair(std::string("/three"), std::string()));
  EXPECT_EQ(server.PendingCount(), 0u);
}

TEST(HandOver, ASenderThatGivesUpWhileNamesOpenIsNotAnswered) {
  TMainWindowEnv env;
  const std::string path = InstanceSocketPath();
  TInstanceServer server;
  ASSERT_TRUE(server.Listen(path));
  std::atomic<bool> senderDone{false};
  THandOverResult result = THandOverResult::Delivered;
  int received = 0;
  // The opener keeps the loop running (as a message box would) until the sender has given up.
  server.SetReceiver([&](const std::string&, const std::string&) {
    ++received;
    while (!senderDone) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    for (int i = 0; i < 20; ++i) {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
  });
  std::thread sender([&] {
    result = HandOverToRunningInstance(path, {"prog", "slow.bmp"}, "/", 100);
    senderDone = true;
  });
  while (received == 0 || !senderDone) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  sender.join();
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  EXPECT_EQ(received, 1);
  EXPECT_EQ(result, THandOverResult::Failed);
}

TEST(HandOver, NoInstanceAndStaleSockets) {
  TMainWindowEnv env;
  const std::string path = InstanceSocketPath();
  EXPECT_EQ(HandOverToRunningInstance(path, {"prog", "a.bmp"}, "/"), THandOverResult::NoInstance);
  // A socket file left behind by an editor that ended is replaced.
  {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    close(fd);
  }
  ASSERT_TRUE(std::filesystem::exists(path));
  TInstanceServer server;
  EXPECT_TRUE(server.Listen(path));
  // A second editor does not take the socket of a running one.
  TInstanceServer other;
  EXPECT_FALSE(other.Listen(path));
}

TEST(HandOver, ASecondStartHandsItsNamesOverAndEnds) {
  TMainWindowEnv env;
  const std::string path = InstanceSocketPath();
  TInstanceServer server;
  ASSERT_TRUE(server.Listen(path));
  std::vector<std::pair<std::string, std::string>> got;
  server.SetReceiver([&](const std::string& folder, const std::string& text) { got.emplace_back(folder, text); });
  std::filesystem::create_directory(env / "cwd");

  QProcess second;
  QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
  e.insert("QT_QPA_PLATFORM", "offscreen");
  e.insert("ASAN_OPTIONS", "detect_leaks=0");
  e.insert("BRM_REGISTRY_FILE", QString::fromStdString(env / "second-registry"));
  second.setProcessEnvironment(e);
  second.setWorkingDirectory(QString::fromStdString(env / "cwd"));
  second.start(BRM_EDITOR_PROGRAM, {"a.bmp", "b.bmp"});
  ASSERT_TRUE(second.waitForStarted(10000));
  while (second.state() != QProcess::NotRunning) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].first, env / "cwd");
  EXPECT_EQ(got[0].second, "a.bmp|b.bmp|");
  // It ended before reading or writing any setting.
  EXPECT_FALSE(std::filesystem::exists(env / "second-registry"));
}

}  // namespace
}  // namespace brm

namespace brm {
namespace {

// Connections that send nothing, or stop halfway through their message, are dropped once they
// have been silent for the idle time; a sender whose whole message is being dealt with is not,
// however long the opening takes.
TEST(HandOver, SilentConnectionsAreDropped) {
  TMainWindowEnv env;
  const std::string path = InstanceSocketPath();
  TInstanceServer server;
  // Timing on a loaded machine can only make the server late, never early: the checks below ask
  // that nothing is dropped well before the idle time, and that everything is dropped in the end.
  server.SetIdleMilliseconds(2000);
  ASSERT_TRUE(server.Listen(path));
  std::vector<int> silent;
  for (int i = 0; i < 21; ++i) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    // The last one sends the first bytes of a message and no more.
    if (i == 20) {
      ASSERT_EQ(send(fd, "BRMH\x05", 5, 0), 5);
    }
    silent.push_back(fd);
  }
  // The number of connections whose far end the editor has closed (a read gives end of file).
  const auto closedByEditor = [&silent] {
    int closed = 0;
    for (int fd : silent) {
      char byte = 0;
      closed += recv(fd, &byte, 1, MSG_DONTWAIT | MSG_PEEK) == 0;
    }
    return closed;
  };
  const auto serveFor = [](std::chrono::milliseconds span, const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + span;
    while (!done() && std::chrono::steady_clock::now() < until) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  };
  serveFor(std::chrono::milliseconds(300), [] { return false; });
  EXPECT_EQ(closedByEditor(), 0) << "dropped before the idle time";
  EXPECT_GT(server.OpenConnections(), 0);
  serveFor(std::chrono::seconds(30), [&] { return closedByEditor() == 21 && server.OpenConnections() == 0; });
  EXPECT_EQ(closedByEditor(), 21);
  ASSERT_EQ(server.OpenConnections(), 0);
  for (int fd : silent) close(fd);
  // An opening that outlasts the idle time still gets its answer: the idle time is made shorter
  // than the opening, yet long enough for the whole message to arrive.
  server.SetIdleMilliseconds(1000);
  server.SetReceiver([](const std::string&, const std::string&) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2500);
    while (std::chrono::steady_clock::now() < until) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  });
  THandOverResult result{};
  WhileServing([&] { result = HandOverToRunningInstance(path, {"prog", "slow.bmp"}, "/"); });
  EXPECT_EQ(result, THandOverResult::Delivered);
}

}  // namespace
}  // namespace brm
