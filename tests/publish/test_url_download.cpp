// Downloads into a memory stream from local web and FTP servers started by the tests, and the
// addresses refused before any connection is made.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <fstream>

#include "common/local_http_server.h"
#include "common/local_peer.h"
#include "common/test_util.h"
#include "net_test_support.h"
#include "platform/stream.h"
#include "publish/net/url_download.h"

namespace brm {
namespace {

// The download limits of a test, restored after it.
struct LimitsGuard {
  TDownloadLimits saved = DownloadLimits();
  ~LimitsGuard() { DownloadLimits() = saved; }
};

// A folder served by the tests' own web server (files and a few addresses of its own), with the
// certificates of a test authority beside it.
struct Web : ::testing::Test {
  test::TTempDir dir;
  LimitsGuard limits;
  std::string site = dir / "site";
  void SetUp() override {
    std::filesystem::create_directories(site);
    ASSERT_TRUE(test::MakeTestCertificates(dir.Path()));
  }
  std::unique_ptr<test::TLocalPeer> Start(const char* certificate = nullptr, const char* key = nullptr) {
    QStringList args{test::NetPeer("http_peer.py"), "{port}", QString::fromStdString(site)};
    if (certificate) args << QString::fromStdString(dir / certificate) << QString::fromStdString(dir / key);
    auto peer = std::make_unique<test::TLocalPeer>(test::TLocalPeer::Python(), args);
    EXPECT_TRUE(peer->Ready());
    return peer;
  }
  static std::string Url(const test::TLocalPeer& peer, const std::string& path, const char* scheme = "http") {
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(peer.Port()) + path;
  }
};

struct Fetched {
  bool Ok = false;
  std::string Error = "untouched";
  TMemoryStream Stream;
};

Fetched Fetch(const std::string& url, bool showProgress = false, const std::string& user = "",
              const std::string& password = "") {
  Fetched f;
  f.Ok = FetchUrlToStream(f.Error, url, user, password, 120000, "", f.Stream, "", showProgress);
  return f;
}

// The progress window while it is shown, else nullptr.
TIntWaitform* ShownWaitForm() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* f = dynamic_cast<TIntWaitform*>(w); f && f->isVisible()) return f;
  return nullptr;
}

// The address dialog answers 1 for OK and 2 for Cancel, Esc or closing the window, whatever the
// fields hold.
// Only OK accepts the address: the command goes on with the download on 1 alone.
TEST(UrlDownload, TheAddressDialogAnswersOneForOkAlone) {
  struct Case {
    const char* action;
    int answer;
  } cases[] = {{"ok", 1}, {"cancel", 2}, {"esc", 0}, {"close", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    Thttpform form;
    EXPECT_EQ(form.Edit1->text().toStdString(), "http://");
    EXPECT_EQ(form.Edit2->text().toStdString(), "sample.bmp");
    const std::string action = c.action;
    QTimer::singleShot(0, &form, [&form, action] {
      if (action == "ok") {
        form.OkButton->click();
      } else if (action == "cancel") {
        form.CancelButton->click();
      } else if (action == "esc") {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&form, &press);
      } else {
        form.close();
      }
    });
    EXPECT_EQ(form.exec(), c.answer);
    EXPECT_FALSE(form.isVisible());
  }
}

TEST(UrlDownload, WholeFilesOfAnySizeArrive) {
  test::TTempDir dir;
  test::TLocalHttpServer server(dir.Path());
  ASSERT_TRUE(server.Ready());
  // Files below 500 bytes and reads shorter than a block are whole files too.
  for (size_t size : {size_t(1), size_t(300), size_t(499), size_t(1023), size_t(1024), size_t(1025), size_t(70001),
                      size_t(50) << 20}) {
    SCOPED_TRACE(size);
    const std::vector<uint8_t> bytes = test::NetPattern(size);
    test::PutFile(dir.Path() + "/f" + std::to_string(size) + ".bin", bytes);
    Fetched f = Fetch(server.Url() + "/f" + std::to_string(size) + ".bin");
    ASSERT_TRUE(f.Ok);
    EXPECT_TRUE(f.Stream.Bytes() == bytes);
    EXPECT_EQ(f.Error, "untouched");
  }
}

TEST_F(Web, TheServerSeesTheAgentAndFailuresGiveTheGetFileText) {
  test::PutFile(site + "/a.bmp", test::NetPattern(300));
  auto peer = Start();
  Fetched agent = Fetch(Url(*peer, "/agent"));
  ASSERT_TRUE(agent.Ok);
  EXPECT_EQ(std::string(agent.Stream.Bytes().begin(), agent.Stream.Bytes().end()), "VuzOvivOze");
  // A redirection is followed to the three kinds of address only.
  Fetched moved = Fetch(Url(*peer, "/redirect/a.bmp"));
  ASSERT_TRUE(moved.Ok);
  EXPECT_TRUE(moved.Stream.Bytes() == test::NetPattern(300));
  for (const std::string& url : {Url(*peer, "/none.bmp"), Url(*peer, "/redirect-file")}) {
    SCOPED_TRACE(url);
    Fetched f = Fetch(url);
    EXPECT_FALSE(f.Ok);
    EXPECT_EQ(f.Error, "Could not get internet file from " + url);
    EXPECT_EQ(f.Stream.Size(), 0);
  }
}

TEST(UrlDownload, AddressesRefusedBeforeAnyConnection) {
  for (const char* url : {"gopher://host/a.bmp", "file:///etc/hostname", "FILE:///etc/hostname", "no address"}) {
    SCOPED_TRACE(url);
    Fetched f = Fetch(url);
    EXPECT_FALSE(f.Ok);
    EXPECT_EQ(f.Error, std::string("Could not validate ") + url);
    EXPECT_EQ(f.Stream.Size(), 0);
  }
}

TEST(UrlDownload, TheProgressWindowShowsTheAddressAfterItsLogIn) {
  EXPECT_EQ(DisplayedAddress("ftp://user:secret@host/a.bmp"), "host/a.bmp");
  EXPECT_EQ(DisplayedAddress("http://host/a@b.bmp"), "b.bmp");
  EXPECT_EQ(DisplayedAddress("http://host/a.bmp"), "http://host/a.bmp");
}

TEST_F(Web, TheWindowShowsTheAddressAndTheBytesAndCancelStopsTheTransfer) {
  test::PutFile(site + "/a.bmp", test::NetPattern(300));
  auto peer = Start();
  const std::string port = std::to_string(peer->Port());
  std::string shownAddress, shownProgress;
  QObject probe;
  QTimer::singleShot(0, &probe, [&] {
    if (TIntWaitform* w = ShownWaitForm()) shownAddress = w->Label2->text().toStdString();
  });
  Fetched small = Fetch("http://u:p@127.0.0.1:" + port + "/a.bmp", true);
  EXPECT_TRUE(small.Ok);
  EXPECT_EQ(shownAddress, "127.0.0.1:" + port + "/a.bmp");
  EXPECT_EQ(ShownWaitForm(), nullptr);

  // Cancel pressed in the window while data trickles in.
  bool pressed = false;
  QTimer cancel;
  cancel.setInterval(20);
  QObject::connect(&cancel, &QTimer::timeout, [&] {
    TIntWaitform* w = ShownWaitForm();
    if (!w || pressed) return;
    shownProgress = w->Label3->text().toStdString();
    if (shownProgress == "bytes received: 0") return;
    pressed = true;
    w->CancelButton->click();
  });
  cancel.start();
  const std::string url = Url(*peer, "/slow");
  Fetched slow = Fetch(url, true);
  EXPECT_TRUE(pressed);
  EXPECT_FALSE(slow.Ok);
  EXPECT_EQ(slow.Error, "Could not get internet file from " + url);
  EXPECT_TRUE(DownloadCancelled);
  EXPECT_EQ(shownProgress.rfind("bytes received: ", 0), 0u) << shownProgress;
  // A minute's trickle was cut short.
  EXPECT_LT(slow.Stream.Size(), 1024 * 400);
}

TEST_F(Web, ADownloadStopsAtItsSizeLimit) {
  DownloadLimits().MaxBytes = 1 << 20;
  test::PutFile(site + "/big.bin", test::NetPattern((1 << 20) + 1));
  test::PutFile(site + "/fits.bin", test::NetPattern(1 << 20));
  auto peer = Start();
  // A stream without a stated size is cut at the limit; a stated size beyond it is refused.
  for (const std::string& url : {Url(*peer, "/endless"), Url(*peer, "/big.bin")}) {
    SCOPED_TRACE(url);
    Fetched f = Fetch(url);
    EXPECT_FALSE(f.Ok);
    EXPECT_EQ(f.Error, DownloadSizeLimitText(url));
    EXPECT_EQ(f.Error, "The file is larger than the download limit of 1 MB: " + url);
    EXPECT_TRUE(IsDownloadLimitText(f.Error));
    EXPECT_LE(f.Stream.Size(), 1 << 20);
  }
  Fetched fits = Fetch(Url(*peer, "/fits.bin"));
  EXPECT_TRUE(fits.Ok);
  EXPECT_EQ(fits.Stream.Size(), 1 << 20);
}

TEST_F(Web, HttpsServersAreCheckedAgainstTheAuthorities) {
  test::PutFile(site + "/a.bmp", test::NetPattern(3000));
  DownloadLimits().CaFile = dir / "ca.pem";
  auto trusted = Start("server.pem", "server.key");
  Fetched ok = Fetch(Url(*trusted, "/a.bmp", "https"));
  ASSERT_TRUE(ok.Ok) << ok.Error;
  EXPECT_TRUE(ok.Stream.Bytes() == test::NetPattern(3000));
  auto selfSigned = Start("self.pem", "self.key");
  const std::string url = Url(*selfSigned, "/a.bmp", "https");
  Fetched refused = Fetch(url);
  EXPECT_FALSE(refused.Ok);
  EXPECT_EQ(refused.Error, "Could not get internet file from " + url);
  EXPECT_EQ(refused.Stream.Size(), 0);
  // Without the test authority even the first server is a stranger.
  DownloadLimits().CaFile.clear();
  EXPECT_FALSE(Fetch(Url(*trusted, "/a.bmp", "https")).Ok);
}

struct Ftp : ::testing::Test {
  test::TTempDir dir;
  LimitsGuard limits;
  std::unique_ptr<test::TLocalPeer> peer;
  void SetUp() override {
    std::filesystem::create_directories(dir / "pub");
    test::PutFile(dir / "pub/a.bmp", test::NetPattern(300));
    test::PutFile(dir / "big.bin", test::NetPattern(1 << 20));
  }
  void Start(const char* rate = nullptr) {
    QStringList args{test::NetPeer("ftp_peer.py"), "{port}", QString::fromStdString(dir.Path()), "user", "secret"};
    if (rate) args << rate;
    peer = std::make_unique<test::TLocalPeer>(test::TLocalPeer::Python(), args);
    ASSERT_TRUE(peer->Ready());
  }
  std::string Url(const std::string& path, const std::string& logIn = "") const {
    return "ftp://" + logIn + "127.0.0.1:" + std::to_string(peer->Port()) + path;
  }
};

TEST_F(Ftp, FilesArriveWithTheLogInAndFailuresNameTheirStep) {
  Start();
  Fetched ok = Fetch(Url("/pub/a.bmp"), false, "user", "secret");
  ASSERT_TRUE(ok.Ok) << ok.Error;
  EXPECT_TRUE(ok.Stream.Bytes() == test::NetPattern(300));
  // A log-in inside the address is used instead of the given one.
  Fetched own = Fetch(Url("/pub/a.bmp", "user:secret@"), false, "user", "wrong");
  ASSERT_TRUE(own.Ok) << own.Error;
  // A stale Cancel of an earlier HTTP transfer does not stop an FTP transfer, which has none.
  DownloadCancelled = true;
  Fetched big = Fetch(Url("/big.bin"), false, "user", "secret");
  ASSERT_TRUE(big.Ok) << big.Error;
  EXPECT_TRUE(big.Stream.Bytes() == test::NetPattern(1 << 20));

  struct Case {
    std::string url, password, error;
  };
  const std::string getFile = "Could not get internet file from ";
  for (const Case& c :
       {Case{Url("/pub/a.bmp"), "wrong", "Connection to Server:127.0.0.1 failed"},
        Case{Url(""), "wrong", "Connection to Server:127.0.0.1 failed"},
        Case{Url(""), "secret", "Could not change directory"},
        Case{Url("/none/a.bmp"), "secret", "Could not change directory"}, Case{Url("/"), "secret", getFile + Url("/")},
        Case{Url("/pub/"), "secret", getFile + Url("/pub/")},
        Case{Url("/pub/none.bmp"), "secret", getFile + Url("/pub/none.bmp")}}) {
    SCOPED_TRACE(c.url + " " + c.password);
    Fetched f = Fetch(c.url, false, "user", c.password);
    EXPECT_FALSE(f.Ok);
    EXPECT_EQ(f.Error, c.error);
    EXPECT_EQ(f.Stream.Size(), 0);
  }
}

TEST_F(Ftp, ARefusedConnectionFails) {
  Start();
  const std::string url = Url("/pub/a.bmp");
  peer->Stop();
  Fetched f = Fetch(url, false, "user", "secret");
  EXPECT_FALSE(f.Ok);
  EXPECT_EQ(f.Error, "Connection to Server:127.0.0.1 failed");
}

TEST_F(Ftp, ATransferEndsAtTheTimeLimit) {
  DownloadLimits().FtpTimeLimitMs = 2000;
  Start("65536");
  const std::string url = Url("/big.bin");
  Fetched f = Fetch(url, false, "user", "secret");
  EXPECT_FALSE(f.Ok);
  EXPECT_EQ(f.Error, "The download took longer than its time limit of 2 seconds: " + url);
  EXPECT_LT(f.Stream.Size(), 1 << 20);
}

}  // namespace
}  // namespace brm
