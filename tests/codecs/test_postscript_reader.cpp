#include "codecs/postscript_reader.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/test_util.h"
#include "platform/exceptions.h"

namespace brm {
namespace {

namespace fs = std::filesystem;

const std::string kCrashers = std::string(BRM_TESTDATA) + "/crashers/";

struct PostScript : ::testing::Test {
  test::TTempDir dir;
  std::string Write(const std::string& name, const std::string& text) {
    test::WriteFile(dir / name, text);
    return dir / name;
  }
  static TRawImage Draw(const std::string& file, const TPostScriptDrawing& drawing = {}) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    return ReadPostScript(file, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), drawing);
  }
  // The message a drawing fails with; empty when it drew.
  static std::string Failure(const std::string& file, const TPostScriptDrawing& drawing = {}) {
    try {
      Draw(file, drawing);
    } catch (const EInvalidGraphic& e) {
      return e.what();
    }
    return "";
  }
  static size_t Dark(const TRawImage& img) {
    return size_t(std::count_if(img.Pixels.begin(), img.Pixels.end(), [](uint32_t p) { return (p & 0xFF) < 128; }));
  }
  // The private folders of this process left in the temporary folder.
  static int LeftFolders() {
    const std::string prefix = "brm-gs-" + std::to_string(getpid()) + "-";
    int n = 0;
    for (const auto& e : fs::directory_iterator(PostScriptFolderParent()))
      if (e.path().filename().string().rfind(prefix, 0) == 0) ++n;
    return n;
  }
};

// A probe fills its 10 x 10 page black when its file operation succeeded, and leaves it white
// when the operation raised.
std::string Probe(const std::string& operation) {
  return "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n{ " + operation +
         " 0 setgray 0 0 10 10 rectfill } stopped pop\nshowpage\n";
}

TEST_F(PostScript, ProbesTouchNoFileButTheirInput) {
  // Files outside the drawing's folder: in the system's temporary folder (which the safe mode
  // alone lets Ghostscript use) and beside the input.
  const std::string temp = PostScriptFolderParent() + "/brm-probe-" + std::to_string(getpid());
  const std::string secretInTemp = temp + "-secret", secretBeside = dir / "secret.txt";
  test::WriteFile(secretInTemp, std::string("secret"));
  test::WriteFile(secretBeside, std::string("secret"));
  const std::string made[] = {temp + "-made", dir / "made.txt"};
  struct Case {
    const char* what;
    std::string operation;
  };
  const Case cases[] = {
      {"create in temp", "(" + made[0] + ") (w) file dup (x) writestring closefile"},
      {"create beside", "(" + made[1] + ") (w) file dup (x) writestring closefile"},
      {"read in temp", "(" + secretInTemp + ") (r) file 6 string readstring pop pop"},
      {"read beside", "(" + secretBeside + ") (r) file 6 string readstring pop pop"},
      {"overwrite in temp", "(" + secretInTemp + ") (w) file dup (x) writestring closefile"},
      {"delete in temp", "(" + secretInTemp + ") deletefile"},
      {"rename beside", "(" + secretBeside + ") (" + made[1] + ") renamefile"},
      {"list temp", "/seen false def (" + PostScriptFolderParent() +
                        "/*) { pop /seen true def } 1000 string filenameforall seen not { stop } if"},
      {"read the system's", "(/etc/hostname) (r) file 1 string readstring pop pop"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TRawImage page = Draw(Write("probe.eps", Probe(c.operation)));
    ASSERT_EQ(page.Width, 10);
    EXPECT_EQ(Dark(page), 0u);
  }
  for (const std::string& m : made) EXPECT_FALSE(fs::exists(m)) << m;
  EXPECT_EQ(fs::file_size(secretInTemp), 6u);
  EXPECT_TRUE(fs::exists(secretBeside));
  // The probe does draw when its operation is allowed: the input itself can be read.
  const std::string self = dir / "probe.eps";
  EXPECT_EQ(Dark(Draw(Write("probe.eps", Probe("(" + self + ") (r) file 1 string readstring pop pop")))), 100u);
  fs::remove(secretInTemp);
  EXPECT_EQ(LeftFolders(), 0);
}

TEST_F(PostScript, PagesAreDrawnAtTheBoxWithinTheBudget) {
  // A triangle in the right half of a box that does not start at the origin.
  const std::string triangle = Write("t.eps",
                                     "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 50 50 150 100\n"
                                     "0 setgray 100 50 moveto 150 50 lineto 150 100 lineto fill showpage\n");
  struct Case {
    int64_t budget;
    int32_t width, height;
  };
  for (const Case& c : {Case{DefaultVectorPixels, 100, 50}, Case{1250, 50, 25}, Case{20, 6, 3}}) {
    SCOPED_TRACE(c.budget);
    TPostScriptDrawing drawing;
    drawing.MaxPixels = c.budget;
    const TRawImage page = Draw(triangle, drawing);
    ASSERT_EQ(page.Width, c.width);
    ASSERT_EQ(page.Height, c.height);
    // The left half is white, the bottom right corner black.
    for (int32_t y = 0; y < c.height; ++y)
      for (int32_t x = 0; x < c.width / 2 - 1; ++x) ASSERT_EQ(page.Pixels[size_t(y * c.width + x)], 0xFFFFFFFFu);
    EXPECT_EQ(page.Pixels[size_t((c.height - 1) * c.width + c.width - 1)], 0xFF000000u);
  }
  // The crafted file's 16384 x 16384 box is drawn within the budget.
  TPostScriptDrawing small;
  small.MaxPixels = 1000 * 1000;
  const TRawImage huge = Draw(kCrashers + "eps-huge-bounding-box.eps", small);
  EXPECT_EQ(huge.Width, 1000);
  EXPECT_EQ(huge.Height, 1000);
  // A file that asks for a larger page keeps the one of its box.
  const TRawImage kept = Draw(Write("grow.eps",
                                    "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 40 30\n"
                                    "<< /PageSize [16384 16384] >> setpagedevice showpage\n"));
  EXPECT_EQ(kept.Width, 40);
  EXPECT_EQ(kept.Height, 30);
}

TEST_F(PostScript, TwoDotsAnInchIsTheLeastAPageIsDrawnAt) {
  // A box of 3600 points in a budget of 100 x 100 pixels is drawn at exactly two dots an inch;
  // one point more needs less and is refused with the box's size.
  TPostScriptDrawing drawing;
  drawing.MaxPixels = 100 * 100;
  const std::string body = "0 setgray 0 0 1800 3600 rectfill showpage\n";
  const TRawImage page =
      Draw(Write("two.eps", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 3600 3600\n" + body), drawing);
  ASSERT_EQ(page.Width, 100);
  ASSERT_EQ(page.Height, 100);
  // The left half black, the right half white.
  EXPECT_EQ(page.Pixels[size_t(50 * 100 + 10)], 0xFF000000u);
  EXPECT_EQ(page.Pixels[size_t(50 * 100 + 90)], 0xFFFFFFFFu);
  const std::string refused =
      Failure(Write("less.eps", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 3601 3601\n" + body), drawing);
  EXPECT_NE(refused.find("a bounding box of 3601 x 3601"), std::string::npos) << refused;
  EXPECT_EQ(LeftFolders(), 0);
}

TEST_F(PostScript, DrawingsEndAtTheirLimitsAndOnStop) {
  // Strings piled up until the memory limit ends Ghostscript, long before its time limit.
  const std::string hungry = Write("m.eps",
                                   "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\n"
                                   "{ 50000000 string } loop\n");
  const std::string memory = Failure(hungry);
  EXPECT_NE(memory, "");
  EXPECT_EQ(memory.find("too long"), std::string::npos) << memory;
  // The endless loop ends at the time limit, or at once when stopped.
  TPostScriptDrawing quick;
  quick.Seconds = 1;
  EXPECT_NE(Failure(kCrashers + "eps-endless-loop.eps", quick).find("too long"), std::string::npos);
  TPostScriptDrawing stopped;
  int asked = 0;
  stopped.Stop = [&asked] { return ++asked == 3; };
  EXPECT_NE(Failure(kCrashers + "eps-endless-loop.eps", stopped).find("stopped"), std::string::npos);
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(LeftFolders(), 0);
}

TEST_F(PostScript, TheSweepRemovesOnlyFoldersOfEndedPrograms) {
  const pid_t ended = fork();
  if (ended == 0) _exit(0);
  waitpid(ended, nullptr, 0);
  const std::string left = dir / ("brm-gs-" + std::to_string(ended) + "-aaaaaa");
  const std::string running = dir / ("brm-gs-" + std::to_string(getpid()) + "-bbbbbb");
  const std::string other = dir / "brm-other-1-cccccc";
  for (const std::string& d : {left, running, other}) {
    fs::create_directory(d);
    test::WriteFile(d + "/page.ppm", std::string("P6"));
  }
  RemoveLeftPostScriptFolders(dir.Path());
  EXPECT_FALSE(fs::exists(left));
  EXPECT_TRUE(fs::exists(running + "/page.ppm"));
  EXPECT_TRUE(fs::exists(other + "/page.ppm"));
}

// What the confinement lets a program do, tried by a script: sockets of every family, writing
// beside and inside its folder, reading its input and another file of the user.
TEST_F(PostScript, TheConfinementAllowsNoSocketsAndOnlyItsFolderAndInput) {
  const std::string folder = dir / "private", input = Write("input.eps", "%!PS"), other = Write("other.txt", "x");
  fs::create_directory(folder);
  const std::string script =
      "import socket\n"
      "r = []\n"
      "for family in (socket.AF_INET, socket.AF_INET6, socket.AF_UNIX):\n"
      "  try:\n    socket.socket(family, socket.SOCK_STREAM); r.append('socket')\n"
      "  except OSError: r.append('-')\n"
      "for name in ('" +
      dir / "outside.txt" +
      "', 'inside.txt'):\n"
      "  try:\n    open(name, 'w').write('x'); r.append('write')\n"
      "  except OSError: r.append('-')\n"
      "for name in ('" +
      input + "', '" + other +
      "'):\n"
      "  try:\n    open(name).read(1); r.append('read')\n"
      "  except OSError: r.append('-')\n"
      "open('report.txt', 'w').write(' '.join(r))\n";
  const int status = RunConfinedProgram("/usr/bin/python3", {"python3", "-c", script}, input, folder);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  std::ifstream in(folder + "/report.txt");
  const std::string report((std::istreambuf_iterator<char>(in)), {});
  // Without Landlock the files are guarded by Ghostscript's safe mode alone, not here.
  EXPECT_EQ(report, LandlockAvailable() ? "- - - - write read -" : "- - - write write read read");
  EXPECT_EQ(fs::exists(dir / "outside.txt"), !LandlockAvailable());
}

TEST(PostScriptBox, CommentsGiveTheBox) {
  struct Case {
    const char* text;
    bool found;
    int64_t box[4];
  };
  const Case cases[] = {
      {"%!PS\n%%BoundingBox: 1 2 30 40\n", true, {1, 2, 30, 40}},
      {"%!PS\r%%BoundingBox: -5.5 0 10.2 7\r", true, {-6, 0, 11, 7}},
      {"%!PS\n%%BoundingBox: (atend)\n%%BoundingBox: 0 0 9 9\n", true, {0, 0, 9, 9}},
      {"%!PS\n%%BoundingBox: (atend)\n", false, {}},
      {"%!PS\n%%BoundingBox: 10 10 10 20\n", false, {}},
      {"%!PS\nx %%BoundingBox: 0 0 5 5\n", false, {}},
      {"%!PS\n%%BoundingBox: 0 0 1e30 5\n", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int64_t box[4] = {};
    const std::string text = c.text;
    ASSERT_EQ(PostScriptBoundingBox(reinterpret_cast<const uint8_t*>(text.data()), text.size(), box), c.found);
    if (c.found) {
      for (int i = 0; i < 4; ++i) EXPECT_EQ(box[i], c.box[i]);
    }
  }
}

// A DOS EPS file's binary header names the PostScript section: the box is looked for in it
// alone, not in the preview or anything else beside it.
TEST(PostScriptBox, ADosEpsHeaderNamesTheSection) {
  const auto dosEps = [](uint32_t offset, uint32_t length, const std::string& rest) {
    std::string file = "\xC5\xD0\xD3\xC6";
    for (uint32_t v : {offset, length, 0u, 0u, 0u, 0u})
      file.append({char(v), char(v >> 8), char(v >> 16), char(v >> 24)});
    file.append("\xFF\xFF", 2);  // the header's checksum
    return file + rest;
  };
  const std::string section = "%!PS\n%%BoundingBox: 1 2 30 40\n";
  struct Case {
    const char* Name;
    std::string File;
    bool Found;
  };
  const Case cases[] = {
      {"section after the header", dosEps(30, uint32_t(section.size()), section), true},
      {"section after a preview", dosEps(34, uint32_t(section.size()), "TIFF" + section), true},
      {"section cut before the box", dosEps(30, 6, section), false},
      {"box in the preview only", dosEps(30 + uint32_t(section.size()), 5, section + "%!PS\n"), false},
      {"section past the end", dosEps(200, 10, section), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    int64_t box[4] = {};
    ASSERT_EQ(PostScriptBoundingBox(reinterpret_cast<const uint8_t*>(c.File.data()), c.File.size(), box), c.Found);
    if (c.Found) {
      EXPECT_EQ(std::vector<int64_t>(box, box + 4), (std::vector<int64_t>{1, 2, 30, 40}));
    }
  }
}

}  // namespace
}  // namespace brm
