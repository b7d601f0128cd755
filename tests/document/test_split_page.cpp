// The split-image page writer, byte for byte: the image maps, the nested tables, the slice
// names and parts it asks to be saved, and the escaping of links and names.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../common/split_page_sample.h"
#include "document/edit_target.h"
#include "document/split_page.h"
#include "raster/bitmap_layer.h"
#include "raster/layers.h"

namespace brm {
namespace {

// A 300 x 200 picture's root, as the Internet tab makes it.
std::unique_ptr<TSliceNode> PagePictureRoot() { return NewSliceRoot({0, 0, 299, 199}); }

// SplitSlice takes the node pointer by reference and can overwrite it, so a copy goes in and the
// caller's tree pointer stays usable. The x passed is 0 even for a slice that starts at x 120,
// because a cut across is placed by y alone. A failed ASSERT_TRUE leaves only this helper, and the
// calling test runs on.
void CutAcross(TSliceNode* node, int32_t y) {
  TSliceNode* c = node;
  ASSERT_TRUE(SplitSlice(c, false, 0, y));
}
// The counterpart for a vertical cut: only x places it, so y can stay 0 although that is the
// slice's top edge.
void CutDown(TSliceNode* node, int32_t x) {
  TSliceNode* c = node;
  ASSERT_TRUE(SplitSlice(c, true, x, 0));
}

// Kind 5 is the code the writer turns into SHAPE="rect". With an empty url the AREA is written
// without any href.
TMapArea Rect(int32_t l, int32_t t, int32_t r, int32_t b, std::string url = "") {
  TMapArea a;
  a.Kind = 5;
  a.Bounds = {l, t, r, b};
  a.Url = std::move(url);
  return a;
}

struct PageRun {
  std::string Text;
  // Name and part of each slice in the order the writer asked for them. The right and bottom of a
  // part lie one past its last pixel, unlike the inclusive bounds in the slice tree.
  std::vector<std::pair<std::string, TRect>> Saved;
};

// Runs one whole page into memory. The root may be null, and the areas are taken by value because
// the writer takes them over.
PageRun WritePageOf(const TSliceNode* root, std::vector<TMapArea> areas, const std::string& ext = ".JPG") {
  std::ostringstream out;
  PageRun run;
  TSplitPageWriter writer(out, "page", ext, std::move(areas));
  // The callback only records the request, so no picture files are made. It holds a reference to
  // run, which is declared before the writer and so outlives it.
  writer.SaveSlice = [&](const std::string& name, const TRect& part) { run.Saved.emplace_back(name, part); };
  writer.WritePage(root);
  run.Text = out.str();
  return run;
}

TEST(SplitPage, AnUncutPictureIsOneImageWithItsMap) {
  auto root = PagePictureRoot();
  const PageRun run = WritePageOf(root.get(), {Rect(10, 20, 60, 80, "a.html")});
  EXPECT_EQ(run.Text, testing_tools::kUncutPageWithOneArea);
  ASSERT_EQ(run.Saved.size(), 1u);
  EXPECT_EQ(run.Saved[0].first, "page1.JPG");
  // The root's inclusive 299 and 199 become 300 and 200, the full size of the picture.
  EXPECT_EQ(run.Saved[0].second, (TRect{0, 0, 300, 200}));
}

// The halves share the line y 100 in the tree, yet the written heights are 100 and 100: the upper
// part ends before row 100 and the lower starts on it. The area's y values lose the slice's top,
// 110 - 100 = 10 and 150 - 100 = 50. Only the second image gets a USEMAP, since the first holds no
// area.
TEST(SplitPage, ACutAcrossGivesATableOfTwoRowsWithTheAreaRelativeToItsSlice) {
  auto root = PagePictureRoot();
  CutAcross(root.get(), 100);
  const PageRun run = WritePageOf(root.get(), {Rect(10, 110, 60, 150)});
  EXPECT_EQ(
      run.Text,
      "<!-- Start of split image code -->\n"
      "\n"
      "<MAP NAME=\"Map1\">\n"
      "<AREA SHAPE=\"rect\" COORDS=\"10,10,60,50\">\n"
      "</MAP>\n"
      "\n"
      "<TABLE BORDER=\"0\" CELLPADDING=\"0\" CELLSPACING=\"0\" WIDTH=\"300\" HEIGHT=\"200\">\n"
      "<TR>\n"
      "<TD ROWSPAN=\"1\" COLSPAN=\"1\" WIDTH=\"300\" HEIGHT=\"100\">\n"
      "<IMG SRC=\"page1.JPG\" WIDTH=\"300\" HEIGHT=\"100\" BORDER=\"0\" ALT=\"page1.JPG\"></TD>\n"
      "</TR>\n"
      "<TR>\n"
      "<TD ROWSPAN=\"1\" COLSPAN=\"1\" WIDTH=\"300\" HEIGHT=\"100\">\n"
      "<IMG SRC=\"page2.JPG\" WIDTH=\"300\" HEIGHT=\"100\" BORDER=\"0\" ALT=\"page2.JPG\" USEMAP=\"#Map1\"></TD>\n"
      "</TR>\n"
      "</TABLE>\n"
      "\n"
      "<!-- End of split image code -->\n");
  const std::vector<std::pair<std::string, TRect>> parts = {{"page1.JPG", {0, 0, 300, 100}},
                                                            {"page2.JPG", {0, 100, 300, 200}}};
  EXPECT_EQ(run.Saved, parts);
}

// Leaves are numbered depth first, first child before second. A half that is cut again becomes a
// bare TD around a table of its own: 300 - 120 = 180 wide, with rows of 50 and 150.
TEST(SplitPage, NestedCutsNestTablesAndEveryRowHoldsACell) {
  // Down at x 120, then the right half across at y 50.
  auto root = PagePictureRoot();
  CutDown(root.get(), 120);
  CutAcross(root->SecondChild.get(), 50);
  const PageRun run = WritePageOf(root.get(), {}, ".PNG");
  EXPECT_EQ(run.Text,
            "<!-- Start of split image code -->\n"
            "\n"
            "\n"
            "<TABLE BORDER=\"0\" CELLPADDING=\"0\" CELLSPACING=\"0\" WIDTH=\"300\" HEIGHT=\"200\">\n"
            "<TR>\n"
            "<TD ROWSPAN=\"1\" COLSPAN=\"1\" WIDTH=\"120\" HEIGHT=\"200\">\n"
            "<IMG SRC=\"page1.PNG\" WIDTH=\"120\" HEIGHT=\"200\" BORDER=\"0\" ALT=\"page1.PNG\"></TD>\n"
            "<TD>\n"
            "<TABLE BORDER=\"0\" CELLPADDING=\"0\" CELLSPACING=\"0\" WIDTH=\"180\" HEIGHT=\"200\">\n"
            "<TR>\n"
            "<TD ROWSPAN=\"1\" COLSPAN=\"1\" WIDTH=\"180\" HEIGHT=\"50\">\n"
            "<IMG SRC=\"page2.PNG\" WIDTH=\"180\" HEIGHT=\"50\" BORDER=\"0\" ALT=\"page2.PNG\"></TD>\n"
            "</TR>\n"
            "<TR>\n"
            "<TD ROWSPAN=\"1\" COLSPAN=\"1\" WIDTH=\"180\" HEIGHT=\"150\">\n"
            "<IMG SRC=\"page3.PNG\" WIDTH=\"180\" HEIGHT=\"150\" BORDER=\"0\" ALT=\"page3.PNG\"></TD>\n"
            "</TR>\n"
            "</TABLE>\n"
            "</TD>\n"
            "</TR>\n"
            "</TABLE>\n"
            "\n"
            "<!-- End of split image code -->\n");
  // The lower half of a cut across, itself cut across: no row is left empty.
  auto across = PagePictureRoot();
  CutAcross(across.get(), 100);
  CutAcross(across->SecondChild.get(), 150);
  const std::string text = WritePageOf(across.get(), {}).Text;
  // A row opened for the nested half and closed without a cell would show up as this pair of tags.
  EXPECT_EQ(text.find("<TR>\n</TR>"), std::string::npos) << text;
  // The inner table has to close inside its own cell and row before the outer table ends.
  EXPECT_NE(text.find("</TABLE>\n</TD>\n</TR>\n</TABLE>\n"), std::string::npos) << text;
}

TEST(SplitPage, MapsFollowTheSlicesThatHoldAreasInTheSameOrder) {
  // Down at x 150: an area in each half and one across the cut, which belongs to both.
  auto root = PagePictureRoot();
  CutDown(root.get(), 150);
  TMapArea circle;
  circle.Kind = 1;
  // The radius comes from the shorter side, 21 / 2 = 10. In the right slice the centre's x becomes
  // 180 - 150 = 30.
  circle.Bounds = {160, 10, 201, 31};  // 41 x 21: centre 180, 20, radius 10
  TMapArea poly;
  poly.Kind = 14;
  poly.Bounds = {5, 5, 40, 40};
  poly.Points = {{5, 5}, {40, 5}, {20, 40}};
  poly.Url = "p.html";
  // The rectangle spans x 140 to 170 over the cut at 150, so it is written twice. It is shifted
  // but not clipped: in the right slice it runs from 140 - 150 = -10 to 20. Inside a map the areas
  // keep the order of this list.
  const PageRun run = WritePageOf(root.get(), {poly, circle, Rect(140, 100, 170, 120, "x")});
  EXPECT_NE(run.Text.find("<MAP NAME=\"Map1\">\n"
                          "<AREA SHAPE=\"poly\" COORDS=\"5,5,40,5,20,40\" href=\"p.html\">\n"
                          "<AREA SHAPE=\"rect\" COORDS=\"140,100,170,120\" href=\"x\">\n"
                          "</MAP>\n"
                          "<MAP NAME=\"Map2\">\n"
                          "<AREA SHAPE=\"circle\" COORDS=\"30,20,10\">\n"
                          "<AREA SHAPE=\"rect\" COORDS=\"-10,100,20,120\" href=\"x\">\n"
                          "</MAP>\n"),
            std::string::npos)
      << run.Text;
  // The text after each USEMAP shows that both cells stand in one row: another TD follows the
  // first image, and the row ends only after the second.
  EXPECT_NE(run.Text.find("ALT=\"page1.JPG\" USEMAP=\"#Map1\"></TD>\n<TD ROWSPAN"), std::string::npos) << run.Text;
  EXPECT_NE(run.Text.find("ALT=\"page2.JPG\" USEMAP=\"#Map2\"></TD>\n</TR>"), std::string::npos) << run.Text;
}

TEST(SplitPage, LinksAndNamesCannotBreakOutOfTheirAttributes) {
  struct Case {
    std::string url, written;
  };
  // Quotes, angle brackets and ampersands become entities, while the colon, slashes and hash of an
  // ordinary link pass unchanged.
  const Case cases[] = {
      {"x\"><script>", "x&quot;&gt;&lt;script&gt;"},
      {"http://example.org/a/b.html#top", "http://example.org/a/b.html#top"},
      {"a.html?x=1&y=2", "a.html?x=1&amp;y=2"},
  };
  for (const Case& c : cases) {
    auto root = PagePictureRoot();
    const std::string text = WritePageOf(root.get(), {Rect(1, 1, 5, 5, c.url)}).Text;
    EXPECT_NE(text.find(" href=\"" + c.written + "\">\n"), std::string::npos) << text;
    // Searches the whole page, so a raw tag outside the href would fail too.
    EXPECT_EQ(text.find("<script"), std::string::npos) << text;
  }
  // A page name with a quote stays inside SRC and ALT.
  auto root = PagePictureRoot();
  // WritePageOf fixes the page name, so the writer is built directly here. SaveSlice is left
  // unset, which means WritePage has to work without a callback from its caller.
  std::ostringstream out;
  TSplitPageWriter writer(out, "my\"page", ".GIF", {});
  writer.WritePage(root.get());
  EXPECT_NE(out.str().find("<IMG SRC=\"my&quot;page1.GIF\" WIDTH=\"300\" HEIGHT=\"200\" BORDER=\"0\" "
                           "ALT=\"my&quot;page1.GIF\">\n"),
            std::string::npos)
      << out.str();
}

TEST(SplitPage, SliceNamesFollowTheExtension) {
  struct Case {
    std::string ext, firstName;
    size_t saved;
  };
  // For .ICO the image name stays the bare page name, with neither number nor extension, and no
  // part is asked to be saved. The other extensions save one part for each of the two halves.
  const Case cases[] = {
      {".BMP", "page1.BMP", 2}, {".TGA", "page1.TGA", 2}, {".TIF", "page1.TIF", 2},
      {".PCX", "page1.PCX", 2}, {".GIF", "page1.GIF", 2}, {".ICO", "page", 0},
  };
  for (const Case& c : cases) {
    auto root = PagePictureRoot();
    CutAcross(root.get(), 60);
    const PageRun run = WritePageOf(root.get(), {}, c.ext);
    // The closing quote in the search keeps "page" from matching "page1".
    EXPECT_NE(run.Text.find("<IMG SRC=\"" + c.firstName + "\""), std::string::npos) << c.ext;
    EXPECT_EQ(run.Saved.size(), c.saved) << c.ext;
  }
}

TEST(SplitPage, WithoutATreeOnlyTheCommentsAndEmptyLinesAreWritten) {
  // An area is passed on purpose: without a slice to hold it, not even its map is written.
  EXPECT_EQ(WritePageOf(nullptr, {Rect(1, 1, 5, 5, "a")}).Text,
            "<!-- Start of split image code -->\n\n\n\n<!-- End of split image code -->\n");
}

// An area belongs to a slice it overlaps with some of its inside: one that starts on a slice's
// right edge is the next slice's alone, and an area without width or height belongs nowhere. Its
// points are made relative to the slice it is in.
TEST(SplitPage, AnAreaOnASliceEdgeOrWithoutSizeIsMappedOnlyWhereItsInsideIs) {
  auto root = PagePictureRoot();
  CutDown(root.get(), 150);
  TMapArea poly;
  poly.Kind = 14;
  poly.Bounds = {160, 110, 200, 150};
  poly.Points = {{160, 110}, {200, 120}, {170, 150}};
  // The first rectangle starts exactly on the cut, so its x values become 150 - 150 = 0 and 190 -
  // 150 = 40. The polygon's points lose the same 150, while their y values stay because the slice
  // starts at the top.
  const PageRun run = WritePageOf(root.get(), {Rect(150, 10, 190, 40, "r"), Rect(20, 20, 20, 60, "no width"),
                                               Rect(20, 20, 60, 20, "no height"), poly});
  EXPECT_NE(run.Text.find("\n\n<MAP NAME=\"Map1\">\n"
                          "<AREA SHAPE=\"rect\" COORDS=\"0,10,40,40\" href=\"r\">\n"
                          "<AREA SHAPE=\"poly\" COORDS=\"10,110,50,120,20,150\">\n"
                          "</MAP>\n\n<TABLE"),
            std::string::npos)
      << run.Text;
  EXPECT_NE(run.Text.find("ALT=\"page1.JPG\"></TD>"), std::string::npos) << run.Text;
  // Map numbers count the slices that hold areas, not the slices themselves, so the second image
  // uses Map1.
  EXPECT_NE(run.Text.find("ALT=\"page2.JPG\" USEMAP=\"#Map1\"></TD>"), std::string::npos) << run.Text;
  EXPECT_EQ(run.Text.find("Map2"), std::string::npos) << run.Text;
}

// The Internet tab's rectangles, ellipses and polygons are its areas; only a polygon brings its
// points, and objects of other tabs or kinds bring nothing.
TEST(SplitPage, TheInternetTabsObjectsAreTheAreas) {
  TLayerCollection layers;
  new TBitmapLayer(&layers);  // the picture's own layer is never an area
  // The layers built here share one location and one set of three points, so any difference in the
  // result comes from kind, tab or text.
  auto add = [&](int32_t kind, int32_t tab, const std::string& url) {
    auto* layer = new TBitmapLayer(&layers);
    layer->ObjectKind = kind;
    layer->OwnTab = tab;
    layer->Text = url;
    // The fractions show that bounds are cut down, not rounded: 10.7 gives 10 and 50.9 gives 50,
    // where rounding would give 11 and 51.
    layer->SetLocation({10.7f, 20.2f, 50.9f, 60.5f});
    layer->PointCount = 3;
    layer->Points[0] = {11, 21};
    layer->Points[1] = {50, 21};
    layer->Points[2] = {30, 60};
    return layer;
  };
  add(5, tabInternet, "rect.html");
  // Kind 13 also has points and is on the right tab, but it yields no area; only kind 14 is taken
  // as a polygon.
  add(13, tabInternet, "polyline.html");
  add(14, tabInternet, "poly.html");
  add(1, tabInternet, "");
  add(5, tabObjects, "objects.html");
  const std::vector<TMapArea> areas = MapAreasOf(layers);
  // Three of the five added layers remain, in layer order: the polyline and the Objects tab's
  // rectangle drop out.
  ASSERT_EQ(areas.size(), 3u);
  EXPECT_EQ(areas[0].Kind, 5);
  EXPECT_EQ(areas[0].Url, "rect.html");
  EXPECT_EQ(areas[0].Bounds, (TRect{10, 20, 50, 60}));
  EXPECT_TRUE(areas[0].Points.empty());
  EXPECT_EQ(areas[1].Kind, 14);
  EXPECT_EQ(areas[1].Url, "poly.html");
  EXPECT_EQ(areas[1].Points, (std::vector<TPoint>{{11, 21}, {50, 21}, {30, 60}}));
  EXPECT_EQ(areas[2].Kind, 1);
  // The ellipse's layer carries three points as well, but they are not copied, since its bounds
  // describe it fully.
  EXPECT_TRUE(areas[2].Points.empty());
}

}  // namespace
}  // namespace brm
