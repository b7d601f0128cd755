// The web effect pages: exact bytes, sizes measured from real picture files, the thumbnail copies,
// escaping of hostile file names and writing a page into place.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "codecs/picture_io.h"
#include "codecs/raster_formats.h"
#include "common/test_util.h"
#include "platform/exceptions.h"
#include "publish/web/web_pages.h"

namespace brm {
namespace {

using test::TTempDir;

// Ends every line with CR LF, the last one too: {"a", "b"} gives "a\r\nb\r\n". A whole expected
// page built this way therefore also pins the line break after "</html>".
std::string Crlf(const std::vector<std::string>& lines) {
  std::string r;
  for (const auto& l : lines) r += l + "\r\n";
  return r;
}

// Binary mode keeps CR LF as it is on every platform. A file that cannot be opened reads as an
// empty string, so a comparison with real text fails instead of throwing.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One flat colour is enough, because the pages depend on the picture's size and not on its
// content. The tests pick unequal sides, so a swapped width and height would show.
void Png(const std::string& path, int32_t w, int32_t h) {
  std::vector<uint32_t> px(static_cast<size_t>(w * h), 0xFF336699u);
  SavePngFile(path, px.data(), w, h);
}

using TWriter = void (*)(std::ostream&, const TWebPageInputs&, TWebSizes&);

// Each call starts with its own TWebSizes. The writer updates it while it goes through the
// pictures, so a size can carry over within one page but not from one page to the next.
std::string Page(TWriter writer, const TWebPageInputs& in) {
  std::ostringstream out;
  TWebSizes sizes;
  writer(out, in, sizes);
  return out.str();
}

TEST(WebPages, ButtonRolloverPageByteForByte) {
  TTempDir dir;
  Png(dir / "up.png", 37, 21);
  TWebPageInputs in;
  in.FirstImage = dir / "up.png";
  // over.png is never created: the page only names it, and the width and height in the body come
  // from up.png.
  in.MouseOverImage = dir / "over.png";
  const std::string expected = Crlf({
      "<html>",
      "<head>",
      "<title>Button Rollover Example</title>",
      "<!-- Begin Button Rollover header created using Brightmere Pro -->",
      "<script language=\"JavaScript\">",
      "var BtnImg = new Image();",
      "  BtnImg.src = \"up.png\";",
      "var BtnOverImg = new Image();",
      "  BtnOverImg.src = \"over.png\";",
      "</script>",
      "<!-- End Button Rollover header created using Brightmere Pro -->",
      "</head>",
      "<body>",
      "<!-- Begin Button Rollover body created using Brightmere Pro -->",
      "<a href=\"Place Link Here.html\" onmouseover=\"document.graphicholder.src = BtnOverImg.src\" "
      "onmouseout=\"document.graphicholder.src = BtnImg.src\">",
      "<img alt=\"Place Hint Here\" src=\"up.png\" width=\"37\" height=\"21\" border=\"0\" align=\"bottom\" "
      "name=\"graphicholder\">",
      "</a>",
      "<!-- End Button Rollover body created using Brightmere Pro -->",
      "</body>",
      "</html>",
  });
  EXPECT_EQ(Page(WriteButtonRolloverPage, in), expected);

  // A missing first picture is written at 50 x 50.
  in.FirstImage = dir / "missing.png";
  // The sizes start afresh in this call, so the 37 x 21 measured for the page above cannot stand
  // in for the missing file.
  const std::string missing = Page(WriteButtonRolloverPage, in);
  EXPECT_NE(missing.find("src=\"missing.png\" width=\"50\" height=\"50\""), std::string::npos);
}

TEST(WebPages, RandomImagesKeepsThePreviousSizeAndTheGenerator) {
  TTempDir dir;
  Png(dir / "a.png", 10, 20);
  Png(dir / "c.png", 30, 40);
  TWebPageInputs in;
  // The missing file stands between two pictures of different sizes. Entry 1 must repeat the 10 x
  // 20 of entry 0, and entry 2 must go back to measuring and give 30 x 40.
  in.Images = {dir / "a.png", dir / "gone.png", dir / "c.png"};
  const std::string page = Page(WriteRandomImagesPage, in);
  const std::string expected = Crlf({
      "<html>",
      "<head>",
      "<title>Random Images Example</title>",
      "<!-- Begin Ramdom Images header created using Brightmere Pro -->",
      "<script language=\"JavaScript\">",
      "var pictures = new Array(3);",
      "pictures [0] = \"<img src=a.png width=10 height=20>\";",
      "pictures [1] = \"<img src=gone.png width=10 height=20>\";",
      "pictures [2] = \"<img src=c.png width=30 height=40>\";",
      "function random(n) {",
      "  seed = (0x015a4e35 * seed) % 0x7fffffff;",
      "  return (seed >> 16) % n;",
      "}",
      "var now = new Date()",
      "var seed = now.getTime() % 0xffffffff",
      "</script>",
      "<script language=\"JavaScript\">",
      "document.write(pictures[random(pictures.length)]);",
      "</script>",
      "<!-- End Random Images header created using Brightmere Pro -->",
      "</head>",
      "<body>",
      "</body>",
      "</html>",
  });
  EXPECT_EQ(page, expected);

  // A missing first entry is 50 x 50; an empty list still gives a page with an empty array.
  in.Images = {dir / "gone.png"};
  EXPECT_NE(Page(WriteRandomImagesPage, in).find("pictures [0] = \"<img src=gone.png width=50 height=50>\";"),
            std::string::npos);
  // With no entries the script's random(0) would take a remainder by zero, which is NaN in
  // JavaScript, and pictures[NaN] is undefined. That is why this page carries a length test that
  // the filled page above does not have.
  in.Images.clear();
  const std::string empty = Page(WriteRandomImagesPage, in);
  // The line breaks at both ends of the searched text make it match a whole line and not a part of
  // a longer one.
  EXPECT_NE(empty.find("\r\nvar pictures = new Array(0);\r\n"), std::string::npos);
  // Without pictures nothing is written into the page (not the word "undefined").
  EXPECT_NE(empty.find("\r\nif (pictures.length > 0) document.write(pictures[random(pictures.length)]);\r\n"),
            std::string::npos);
}

// Seven pictures in three columns need three rows, which makes nine cells: seven with pictures and
// two fillers. The writer also creates the thumbnail files, so the test looks at the folder as
// well as at the page.
TEST(WebPages, ThumbnailAlbumRowsCellsAndCopies) {
  TTempDir dir;
  TWebPageInputs in;
  for (int i = 1; i <= 7; ++i) {
    const std::string name = dir / ("p" + std::to_string(i) + ".jpg");
    // Plain text serves as picture content here: the cells take their size from ThumbWidth and
    // ThumbHeight, and a different text in each file shows which one a copy came from.
    test::WriteFile(name, "picture " + std::to_string(i));
    in.Images.push_back(name);
  }
  // This has to exist before the page is written. It bears the very name derived from p2.jpg, so
  // the writer meets a thumbnail that is already there.
  test::WriteFile(dir / "p2_Thumb.JPG", "kept");
  in.Columns = 3;
  in.ThumbWidth = 64;
  in.ThumbHeight = 48;
  in.ThumbBorder = true;
  const std::string page = Page(WriteThumbnailAlbumPage, in);

  size_t rows = 0;
  // Searching on from at + 1 moves past the tag just found, so each row counts once and the loop
  // ends at npos.
  for (size_t at = page.find("<tr>"); at != std::string::npos; at = page.find("<tr>", at + 1)) ++rows;
  EXPECT_EQ(rows, 3u);
  EXPECT_NE(page.find("<table border=\"1\" cellpadding=\"5\" cellspacing=\"5\" width=\"100%\" align=\"center\">\r\n"
                      "<caption>Thumbnail Album</caption>\r\n"),
            std::string::npos);
  // Cells count from 1. The link leads to the full picture and the image shows the thumbnail, both
  // named without their folder.
  EXPECT_NE(page.find("<td><center>Image 1<br /><a href=\"p1.jpg\"><img src=\"p1_Thumb.JPG\" width=\"64\" "
                      "height=\"48\" align=\"absmiddle\" border=\"0\"></a><br />p1.jpg</center></td>\r\n"),
            std::string::npos);
  // The fillers of the last row keep their running number and the image size, but have an empty
  // link, an empty source and no file name below.
  for (const char* k : {"8", "9"})
    EXPECT_NE(page.find(std::string("<td><center>Image ") + k +
                        "<br /><a href=\"\"><img src=\"\" width=\"64\" height=\"48\" align=\"absmiddle\" "
                        "border=\"0\"></a><br /></center></td>\r\n"),
              std::string::npos)
        << k;
  // Filling stops at the end of the third row, so no tenth cell may appear.
  EXPECT_EQ(page.find("Image 10"), std::string::npos);
  const std::string start = Crlf({"<html>", "<head>", "<title>Thumbnail Example</title>", "</head>", "<body>",
                                  "<!-- Begin Thumbnail Album body created using Brightmere Pro -->"});
  EXPECT_EQ(page.substr(0, start.size()), start);
  EXPECT_NE(page.find("</table>\r\n<!-- End Thumbnail Album body created using Brightmere Pro -->\r\n</body>\r\n"
                      "</html>\r\n"),
            std::string::npos);
  // Full copies beside each picture; the copy that was there stays as it was.
  EXPECT_EQ(ReadAll(dir / "p1_Thumb.JPG"), "picture 1");
  // The last picture sits in the row that is not full and must be copied like the others.
  EXPECT_EQ(ReadAll(dir / "p7_Thumb.JPG"), "picture 7");
  EXPECT_EQ(ReadAll(dir / "p2_Thumb.JPG"), "kept");
}

TEST(WebPages, ThumbnailNames) {
  // Only the last dot of the file name starts the extension, which goes behind "_Thumb" in
  // capitals: "a.b.png" becomes "a.b_Thumb.PNG". The dot in the folder "/d.x" does not count, so
  // "noext" just gets "_Thumb".
  const std::pair<const char*, const char*> cases[] = {
      {"/d/a.jpg", "/d/a_Thumb.JPG"},
      {"/d/a.b.png", "/d/a.b_Thumb.PNG"},
      {"/d.x/noext", "/d.x/noext_Thumb"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(ThumbnailFileName(in), out) << in;
}

TEST(WebPages, MarkersAndTitlesOfEveryPage) {
  struct Case {
    TWriter writer;
    const char* title;
    std::vector<std::string> markers;
  };
  // The searches are case-sensitive, so "Created" and "created" are different markers. The button
  // rollover, random images and thumbnail album pages have their titles checked in their own
  // tests.
  const Case cases[] = {
      {WriteSlideShowPage,
       "Slide Show Example",
       {"<!-- Begin Slide Show header created", "<!-- End Slide Show header created",
        "<!-- Begin Slide Show body created", "<!-- End Slide Show body created"}},
      {WriteSlideoutMenuPage,
       "Slideout Menu Example",
       {"<!-- End Slideout Menu header Created", "<!-- Begin Slideout Menu body created"}},
      {WriteSlideoutImagePage, "Slideout Image Example", {"<!-- End Slideout Image header Created"}},
      {WriteWatermarkPage,
       "Watermark Example",
       {"<!-- End Watermark header Created using Brightmere Pro -->\r\n</head>\r\n<!-- Begin Watermark body"}},
      {WriteZoomImagePage,
       "Zoom Image Example",
       {"<!-- Begin Zoom Image header created", "<!-- End Zoom Image body created"}},
  };
  for (const auto& c : cases) {
    // Default inputs name no pictures, so this also shows that each of these pages is complete,
    // from title to closing tag, without any.
    const std::string page = Page(c.writer, TWebPageInputs{});
    EXPECT_NE(page.find(std::string("<title>") + c.title + "</title>\r\n"), std::string::npos) << c.title;
    for (const auto& m : c.markers) EXPECT_NE(page.find(m), std::string::npos) << c.title << ": " << m;
    // Every line ends with CR LF, and no bare LF is left.
    size_t lf = 0, crlf = 0;
    for (size_t i = 0; i < page.size(); ++i)
      if (page[i] == '\n') {
        ++lf;
        // The test for i > 0 keeps the look back inside the string when the page starts with LF.
        // Equal counts mean that every LF has its CR.
        if (i > 0 && page[i - 1] == '\r') ++crlf;
      }
    EXPECT_EQ(lf, crlf) << c.title;
    // Nine characters are the seven of "</html>" plus CR LF, so nothing may follow the closing
    // tag.
    EXPECT_EQ(page.substr(page.size() - 9), "</html>\r\n") << c.title;
  }
}

TEST(WebPages, SlideShowListAndStepFunction) {
  TWebPageInputs in;
  // Neither file exists and the folders differ: the list needs only the names, and each folder
  // must be dropped.
  in.Images = {"/x/one.png", "/y/two.gif"};
  const std::string page = Page(WriteSlideShowPage, in);
  // The searched text runs across several lines, so it pins their order too: entries are separated
  // by a comma, the last one closes the call, and the first slide is written before ChangeImage is
  // defined.
  EXPECT_NE(page.find("var pictures = new initArray(\r\n\"one.png\",\r\n\"two.gif\");\r\n"
                      "document.write('<img name=\"jscriptimg\" src=\"'+pictures[0]+'\">');\r\n\r\n"
                      "function ChangeImage(newslide) {\r\n"),
            std::string::npos);
  EXPECT_NE(page.find("alert(\"No more slides.\");"), std::string::npos);
  // Without slides no image asks for a file named "undefined".
  in.Images.clear();
  EXPECT_NE(Page(WriteSlideShowPage, in)
                .find("var pictures = new initArray(\r\n);\r\nif (pictures.length > 0) document.write('<img "
                      "name=\"jscriptimg\" src=\"'+pictures[0]+'\">');\r\n"),
            std::string::npos);
  // `page` was built before the list was emptied, so this still looks at the page with two slides.
  EXPECT_NE(page.find("<input type=\"button\" value=\"Next\" onclick=\"ChangeImage(1)\">\r\n</p>\r\n</form>\r\n"
                      "</center>\r\n"),
            std::string::npos);
}

// The links panel's nested tables are wider than its 120 pixels and reach over the tab; the tab is
// stacked above them, or a click on it lands on the panel.
TEST(WebPages, SlideoutMenuTabStaysAboveItsLinks) {
  const std::string page = Page(WriteSlideoutMenuPage, TWebPageInputs{});
  // The tab starts at 120 pixels, exactly where the panel ends (left 0 plus width 120). The
  // panel's width and the tab's left edge have to change together.
  EXPECT_NE(page.find("\r\n#menu   {position:absolute; width: 18px; top: 0px; left: 120px; z-index:6; "
                      "visibility:visible;}\r\n"),
            std::string::npos);
  EXPECT_NE(page.find("\r\n#screenlinks\t{position:absolute; width: 120px; top: 6px; left: 0px; z-index:5; "
                      "visibility:visible;}\r\n"),
            std::string::npos);
}

TEST(WebPages, SlideoutImageOffsetsAndOpacity) {
  TTempDir dir;
  Png(dir / "s.png", 80, 30);
  TWebPageInputs in;
  in.SlideoutImage = dir / "s.png";
  in.Transparency = 50;
  // The left edge is the visible width minus the picture's width: 20 - 80 = -60 hides most of the
  // picture, and 100 - 80 = 20 is not cut off at zero.
  const std::pair<int32_t, const char*> cases[] = {{20, "-60"}, {100, "20"}};
  for (const auto& [visible, left] : cases) {
    in.VisibleWidth = visible;
    const std::string page = Page(WriteSlideoutImagePage, in);
    EXPECT_NE(page.find(std::string("#master {position:absolute; width: 80px; top: 10px; left: ") + left + "px;"),
              std::string::npos);
    // The script must start from the same offset as the style, or the picture would jump when it
    // first moves.
    EXPECT_NE(page.find(std::string("master.curLeft = ") + left + ";"), std::string::npos);
    EXPECT_NE(page.find("style=\"filter:Alpha(opacity=50); opacity:0.5;\" width=\"80\" height=\"30\" src=\"s.png\">"),
              std::string::npos);
    EXPECT_EQ(page.find("FixY"), std::string::npos);  // only when the scroll box is ticked
  }
  in.FixScroll = true;
  EXPECT_NE(Page(WriteSlideoutImagePage, in).find("\r\n\r\nsetInterval(\"FixY()\",100);\r\n"), std::string::npos);
}

TEST(WebPages, WatermarkAndZoomUseTheMeasuredOrDefaultSize) {
  TTempDir dir;
  Png(dir / "w.png", 12, 7);
  // Each case holds a file, then the width and height expected in the page. The second file is
  // never created and so falls back to 50 x 50.
  const std::pair<std::string, std::pair<const char*, const char*>> cases[] = {
      {dir / "w.png", {"12", "7"}},
      {dir / "none.png", {"50", "50"}},
  };
  for (const auto& [file, size] : cases) {
    TWebPageInputs in;
    in.FirstImage = file;
    const std::string w = size.first, h = size.second;
    const std::string mark = Page(WriteWatermarkPage, in);
    EXPECT_NE(mark.find("  imgwidth=" + w + ";\r\n  imgheight=" + h + ";\r\n"), std::string::npos) << file;
    // The mark starts one picture width from the left. Its top is -50 for both files, so it does
    // not follow the height.
    EXPECT_NE(mark.find("left:" + w + "px; top:-50px; z-index:2\">"), std::string::npos) << file;
    const std::string zoom = Page(WriteZoomImagePage, in);
    // The doubling is left to the script: the page holds "12*2" and not 24, so a reader of the
    // page can change the factor.
    EXPECT_NE(zoom.find("      var zoomwidth=" + w + "*2;  // change zoom window width\r\n"), std::string::npos);
    EXPECT_NE(zoom.find("      var zoomheight=" + h + "*2;  // change zoom window height\r\n"), std::string::npos);
  }
}

TEST(WebPages, MeasuringPicturesOfEveryKind) {
  TTempDir dir;
  // One buffer of 561 pixels serves both pictures: the JPEG uses all of it, the 11 x 3 PCX only
  // the first 33.
  std::vector<uint32_t> px(33 * 17, 0xFF808080u);
  SaveJpegFile(dir / "j.jpg", px.data(), 33, 17, TJpegWriteOptions{});
  Png(dir / "p.png", 5, 9);
  test::WriteFile(dir / "text.png", "no picture at all");
  // The length is given because the fifth byte is zero: without it the string would end after four
  // bytes.
  test::WriteFile(dir / "cut.jpg", std::string("\xFF\xD8\xFF\xE0\x00\x10", 6));
  // PCX has no signature of its own: it is known by its name.
  const std::vector<uint8_t> pcx = EncodePcx(px.data(), 11, 3);
  test::WriteFile(dir / "b.pcx", std::string(pcx.begin(), pcx.end()));
  const struct {
    std::string file;
    bool measured;
    int32_t w, h;
  } cases[] = {
      {dir / "j.jpg", true, 33, 17},  {dir / "p.png", true, 5, 9},     {dir / "text.png", false, 7, 8},
      {dir / "cut.jpg", false, 7, 8}, {dir / "none.png", false, 7, 8}, {dir.Path(), false, 7, 8},
      {dir / "b.pcx", true, 11, 3},
  };
  for (const auto& c : cases) {
    // The starting 7 x 8 is neither the default size nor that of any picture here. A failed
    // measurement must leave it untouched, which is what lets a page carry on with the previous
    // size.
    TWebSizes sizes{7, 8};
    EXPECT_EQ(MeasureWebImage(c.file, sizes), c.measured) << c.file;
    EXPECT_EQ(sizes.Width, c.w) << c.file;
    EXPECT_EQ(sizes.Height, c.h) << c.file;
  }
}

TEST(WebPages, HostileNamesAreEscapedPlainNamesAreNot) {
  // A name holding "/" keeps only what follows it; the second name can be a file of its own.
  for (const std::string hostile : {"/d/a\"><script>x</script>.png", "/d/a\"><script>x<script>.png"}) {
    TWebPageInputs in;
    in.FirstImage = hostile;
    in.MouseOverImage = "/d/it's.png";
    in.SlideoutImage = hostile;
    // None of these files exist, so no picture is measured and the album has nothing to copy. Only
    // the way names are written is tested.
    in.Images = {hostile, "/d/b c.png"};
    const TWriter writers[] = {WriteButtonRolloverPage, WriteRandomImagesPage,  WriteSlideShowPage,
                               WriteSlideoutMenuPage,   WriteSlideoutImagePage, WriteWatermarkPage,
                               WriteZoomImagePage,      WriteThumbnailAlbumPage};
    for (const TWriter w : writers) {
      const std::string page = Page(w, in);
      // The first search can only hit the second name, since the "/" in the first cuts it down to
      // "script>.png". The next search covers that remainder, and the one for the quote shows that
      // no name can close an attribute.
      EXPECT_EQ(page.find("<script>x"), std::string::npos) << hostile;
      EXPECT_EQ(page.find("script>."), std::string::npos) << hostile;
      EXPECT_EQ(page.find("a\">"), std::string::npos) << hostile;
      EXPECT_EQ(page.find("it's"), std::string::npos) << hostile;
    }
  }
  const std::pair<const char*, const char*> url[] = {{"plain-name_1.png", "plain-name_1.png"},
                                                     {"b c.png", "b%20c.png"},
                                                     {"a\"<>'&:%.png", "a%22%3C%3E%27%26%3A%25.png"}};
  // The percent sign is escaped as well, or a name that holds "%41" would be read back by the
  // browser as "A".
  for (const auto& [name, want] : url) EXPECT_EQ(WebUrl(name), want);
  // With "<" written as \x3C a name cannot end the script block early, because the browser looks
  // for "</script>" before it reads the JavaScript. The "/" can then stay as it is.
  EXPECT_EQ(WebJsString("x</script>\"'\\%"), "x\\x3C/script\\x3E\\x22\\x27\\x5C\\x25");
  // Each character is escaped once: "<" gives "&lt;" and never "&amp;lt;", as it would if "&" were
  // replaced last.
  EXPECT_EQ(WebHtmlText("<a href=\"x\">&'"), "&lt;a href=&quot;x&quot;&gt;&amp;&#39;");
}

TEST(WebPages, WritingIntoPlaceKeepsTheOldPageOnFailure) {
  TTempDir dir;
  TWebPageInputs in;
  in.Images = {dir / "a.png"};
  const std::string page = dir / "page.html";
  WriteWebEffectPage(TWebEffect::RandomImages, page, in);
  // The file must equal the text of the stream writer byte for byte, so the line ends are not
  // translated on the way to disk.
  EXPECT_EQ(ReadAll(page), Page(WriteRandomImagesPage, in));
  // A missing picture is still named by the album; one that cannot be copied (a folder) raises
  // and the earlier page stays.
  WriteWebEffectPage(TWebEffect::ThumbnailAlbum, dir / "album.html", in);
  EXPECT_NE(ReadAll(dir / "album.html").find("<a href=\"a.png\"><img src=\"a_Thumb.PNG\""), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir / "a_Thumb.PNG"));
  // Removed so that the count at the end sees only page.html and the folder.
  std::filesystem::remove(dir / "album.html");
  std::filesystem::create_directory(dir / "folder.png");
  in.Images = {dir / "folder.png"};
  // The target is the page written first, so a failure after the file had been opened for writing
  // would show as a lost or cut page.
  EXPECT_THROW(WriteWebEffectPage(TWebEffect::ThumbnailAlbum, page, in), EInOutError);
  // Back to the first inputs, because the expected text is built from them again.
  in.Images = {dir / "a.png"};
  EXPECT_EQ(ReadAll(page), Page(WriteRandomImagesPage, in));
  EXPECT_THROW(WriteWebEffectPage(TWebEffect::SlideShow, dir / "no/such/folder.html", in), EInOutError);
  std::error_code ec;
  size_t files = 0;
  // With the error code a folder that cannot be listed does not throw: the loop then runs zero
  // times and the count below fails.
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path(), ec)) ++files;
  EXPECT_EQ(files, 2u);  // the page and the folder: no temporary file is left behind
}

// Every script block of every page is valid JavaScript, also with hostile names (checked by the
// JavaScript engine installed for the build tools).
TEST(WebPages, ScriptsParse) {
  const QString node = QStandardPaths::findExecutable("node");
  // Without the engine the test is skipped and not failed, so the suite still runs on machines
  // that lack it.
  if (node.isEmpty()) GTEST_SKIP() << "no JavaScript engine installed";
  TTempDir dir;
  TWebPageInputs in;
  in.FirstImage = "/d/a\"><script>x</script>.png";
  // The quote, the backslash and "%41" would each change or break a script string if they were
  // written as they stand.
  in.MouseOverImage = "/d/it's \\ %41.png";
  in.SlideoutImage = in.MouseOverImage;
  in.Images = {in.FirstImage, in.MouseOverImage, "/d/plain.png"};
  // Brings in the FixY code, which the page leaves out otherwise, so that it is parsed too.
  in.FixScroll = true;
  const TWriter writers[] = {WriteButtonRolloverPage, WriteRandomImagesPage, WriteSlideShowPage, WriteSlideoutMenuPage,
                             WriteSlideoutImagePage,  WriteWatermarkPage,    WriteZoomImagePage};
  int blocks = 0;
  for (const TWriter w : writers) {
    const std::string page = Page(w, in);
    // The tag is searched without its closing bracket because it carries attributes. "</script>"
    // does not match, since its "/" stands before the word.
    for (size_t at = page.find("<script"); at != std::string::npos; at = page.find("<script", at + 1)) {
      const size_t body = page.find(">", at) + 1, end = page.find("</script>", body);
      ASSERT_NE(end, std::string::npos);
      const std::string js = dir / ("s" + std::to_string(++blocks) + ".js");
      test::WriteFile(js, page.substr(body, end - body));
      QProcess check;
      // --check only parses the file and does not run it, so browser objects such as document and
      // Image need not exist.
      check.start(node, {"--check", QString::fromStdString(js)});
      ASSERT_TRUE(check.waitForFinished(20000));
      EXPECT_EQ(check.exitCode(), 0) << page.substr(body, end - body) << check.readAllStandardError().toStdString();
    }
  }
  // Without this count the test would also pass if no script block were found. The random images
  // page alone has two.
  EXPECT_EQ(blocks, 8);
}

// The edges of the characters that stand as they are: letters and digits from the first to the
// last, the characters just beside those ranges escaped; control characters in a script string
// up to 0x1F escaped, the blank kept.
TEST(WebPages, EscapingBoundaries) {
  // The neighbours are "/" and ":" around the digits, "[" after "Z", and "`" and "{" around the
  // small letters. "@", just before "A", is kept, as are "_" and ".".
  const std::pair<const char*, const char*> url[] = {
      {"AZaz09", "AZaz09"}, {"/:[`{", "%2F%3A%5B%60%7B"}, {"@Z_z.9", "@Z_z.9"}, {"\x7F", "%7F"}};
  for (const auto& [name, want] : url) EXPECT_EQ(WebUrl(name), want) << name;
  // The blank after \x1F is needed in the source too: a hex escape takes in every hex digit that
  // follows, so a "b" right behind it would become part of the number.
  EXPECT_EQ(WebJsString("a\x1F b\tc\x01"), "a\\x1F b\\x09c\\x01");
  // 0x7F stays as it is in a script string, whereas WebUrl escapes it.
  EXPECT_EQ(WebJsString("Zz ~\x7F"), "Zz ~\x7F");
}

}  // namespace
}  // namespace brm
