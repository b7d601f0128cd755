// Downloads into a memory stream from a local web server, and the addresses refused before any
// connection is made.
#include <gtest/gtest.h>

#include <QThread>
#include <QTimer>
#include <fstream>

#include "common/local_http_server.h"
#include "common/test_util.h"
#include "platform/stream.h"
#include "publish/net/url_download.h"

namespace brm {
namespace {

std::vector<uint8_t> Pattern(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i * 131 + i / 7);
  return v;
}

void Put(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TEST(UrlDownload, WholeFilesOfAnySizeArrive) {
  test::TTempDir dir;
  test::TLocalHttpServer server(dir.Path());
  ASSERT_TRUE(server.Ready());
  // Files below 500 bytes and reads shorter than a block are whole files too.
  for (size_t size : {size_t(1), size_t(499), size_t(1023), size_t(1024), size_t(1025), size_t(70001)}) {
    SCOPED_TRACE(size);
    const std::vector<uint8_t> bytes = Pattern(size);
    Put(dir.Path() + "/f" + std::to_string(size) + ".bin", bytes);
    TMemoryStream stream;
    std::string error = "untouched";
    ASSERT_TRUE(FetchUrlToStream(error, server.Url() + "/f" + std::to_string(size) + ".bin", "", "", 120000, "", stream,
                                 "", false));
    EXPECT_EQ(stream.Bytes(), bytes);
    EXPECT_EQ(error, "untouched");
  }
}

TEST(UrlDownload, AMissingFileFailsWithTheGetFileText) {
  test::TTempDir dir;
  test::TLocalHttpServer server(dir.Path());
  ASSERT_TRUE(server.Ready());
  const std::string url = server.Url() + "/none.bmp";
  TMemoryStream stream;
  std::string error;
  EXPECT_FALSE(FetchUrlToStream(error, url, "", "", 120000, "", stream, "", false));
  EXPECT_EQ(error, "Could not get internet file from " + url);
}

TEST(UrlDownload, AddressesRefusedBeforeAnyConnection) {
  struct Case {
    const char* url;
    std::string error;
  };
  for (const Case& c :
       {Case{"gopher://host/a.bmp", "Could not validate gopher://host/a.bmp"},
        Case{"file:///etc/hostname", "Could not validate file:///etc/hostname"},
        Case{"no address", "Could not validate no address"}, Case{"ftp://host", "Could not change directory"},
        Case{"ftp://host/", "Could not change directory"},
        Case{"ftp://host/pub/images/", "Could not get internet file from ftp://host/pub/images/"}}) {
    SCOPED_TRACE(c.url);
    TMemoryStream stream;
    std::string error;
    EXPECT_FALSE(FetchUrlToStream(error, c.url, "anonymous", "quimb", 1000, "", stream, "", false));
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(stream.Size(), 0);
  }
}

TEST(UrlDownload, TheProgressWindowShowsTheAddressAfterItsLogIn) {
  EXPECT_EQ(DisplayedAddress("ftp://user:secret@host/a.bmp"), "host/a.bmp");
  EXPECT_EQ(DisplayedAddress("http://host/a@b.bmp"), "b.bmp");
  EXPECT_EQ(DisplayedAddress("http://host/a.bmp"), "http://host/a.bmp");
}

TEST(UrlDownload, CancelStopsTheTransferWithFalse) {
  test::TTempDir dir;
  test::TLocalHttpServer server(dir.Path());
  ASSERT_TRUE(server.Ready());
  Put(dir.Path() + "/big.bin", Pattern(size_t(1) << 20));
  // The progress window's Cancel, pressed as soon as it shows.
  TIntWaitform window;
  window.CancelButtonClick();
  EXPECT_TRUE(DownloadCancelled);
  TMemoryStream stream;
  std::string error;
  // The first time the transfer lets events run, Cancel is pressed.
  QObject probe;
  QTimer::singleShot(0, &probe, [] { DownloadCancelled = true; });
  QThread::msleep(40);
  const std::string url = server.Url() + "/big.bin";
  EXPECT_FALSE(FetchUrlToStream(error, url, "", "", 120000, "", stream, "1048576", true));
  EXPECT_EQ(error, "Could not get internet file from " + url);
  EXPECT_LT(stream.Size(), int64_t(1) << 20);
}

}  // namespace
}  // namespace brm
