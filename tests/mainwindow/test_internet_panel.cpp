// The layers palette's Internet panel on the real main window: the split-image page and its slice
// pictures, deleting areas and cuts, the areas' URL and HTML file, and the HTML editor.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QLabel>
#include <QLineEdit>
#include <QThread>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/outside_tools.h"
#include "common/split_page_sample.h"
#include "document/tool_state.h"
#include "files/image_pack.h"
#include "layered_document_fixture.h"
#include "mainwindow/main_painting.h"
#include "platform/file_names.h"

namespace brm::test {
namespace {

namespace fs = std::filesystem;

// A page that was not written reads as an empty string instead of throwing, so a missing file
// shows up as a failed text comparison. Binary mode keeps the line ends exactly as the program
// wrote them.
std::string ReadWebText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Each test drives a real main window; the helpers put a document on the right tab, add link areas
// and stand in for the save dialog, so no modal window opens.
struct InternetPanel : LayeredDocuments {
  // A w x h document on its Internet tab.
  TChildForm* WebDocument(int32_t w, int32_t h) {
    TChildForm* doc = NewDocument(w, h, 1);
    // This click is what moves the new document to its Internet tab. A null document is passed
    // back as it is, for the caller's ASSERT_NE to report.
    if (doc) Palette().LineWidthButtonClick();
    return doc;
  }
  // A rectangle area of the Internet tab with its link.
  TBitmapLayer* AddArea(TChildForm& doc, const TRect& r, const std::string& url, bool selected = false) {
    TBitmapLayer* area = doc.CreateObjectLayer(5, r);
    if (!area) return nullptr;
    area->Text = url;
    // The selection is set straight on the layer, without the mouse path, so the palette's URL
    // controls do not appear because of it.
    area->SetSelected(selected);
    return area;
  }
  // The save dialog answers with this name; the names asked for are counted.
  void AnswerSave(const std::string& name) {
    // The name is captured by value because the handler runs long after AnswerSave has returned.
    // The request is stored before the name is filled in, so tests see what the program proposed.
    form->SaveDialog = [this, name](TSaveRequest& request) {
      ++saveAsked;
      lastRequest = request;
      request.FileName = name;
      return true;
    };
  }
  int saveAsked = 0;
  TSaveRequest lastRequest;
  std::vector<TBitmapLayer*> Areas(TChildForm& doc) {
    std::vector<TBitmapLayer*> out;
    TLayerCollection* layers = doc.ImgView321->Layers();
    // The walk starts at 1, so the view's first layer is never taken for an area. Layers of
    // another class or another tab are left out, and the result keeps the collection's order.
    for (int32_t i = 1; i < layers->Count(); ++i)
      if (auto* l = dynamic_cast<TBitmapLayer*>(layers->Items(i)); l && l->OwnTab == tabInternet) out.push_back(l);
    return out;
  }
};

TEST_F(InternetPanel, CreateHtmlCodeWritesThePageAndAPictureImageMagickReads) {
  TChildForm* doc = WebDocument(300, 200);
  ASSERT_NE(doc, nullptr);
  ASSERT_EQ(doc->TabIndex(), tabInternet);
  TBitmapLayer* area = AddArea(*doc, {10, 20, 60, 80}, "a.html");
  ASSERT_NE(area, nullptr);
  ASSERT_EQ(area->OwnTab, tabInternet);
  const std::string folder = env / "web";
  fs::create_directory(folder);
  // The chosen name supplies the stem and the picture format: page.jpg gives page.HTML and
  // page1.JPG, with both extensions in capitals.
  AnswerSave(folder + "/page.jpg");
  Palette().SpeedButton16->click();
  EXPECT_EQ(lastRequest.Title, "Save Image as web table");
  EXPECT_EQ(lastRequest.Filter, "Image files|*.BMP;*.PNG;*.JPG;*.GIF|All files (*.*)|*.*");
  // The whole page is compared, so a change to a single space or line end in the generated HTML
  // fails here.
  EXPECT_EQ(ReadWebText(folder + "/page.HTML"), testing_tools::kUncutPageWithOneArea);
  EXPECT_EQ(Palette().HtmlFile, folder + "/page.HTML");
  EXPECT_EQ(form->SaveImageDir, folder);
  ASSERT_TRUE(fs::exists(folder + "/page1.JPG"));
  // The skip comes after the checks that need no outside tool, so those still run on a machine
  // without ImageMagick.
  if (!testing_tools::HaveTool("identify")) GTEST_SKIP() << "identify is not installed";
  EXPECT_EQ(testing_tools::RunTool("identify -format '%w %h' '" + folder + "/page1.JPG'"), "300 200");
}

TEST_F(InternetPanel, SlicesAreCutFromTheActiveLayerInEveryFormat) {
  TChildForm* doc = WebDocument(300, 200);
  ASSERT_NE(doc, nullptr);
  TSliceNode* c = doc->SliceRoot.get();
  // A cut with false divides by height: at y 100 the 300 x 200 page becomes two pieces of 300 x
  // 100, which is why both pictures must have the same size.
  ASSERT_TRUE(SplitSlice(c, false, 0, 100));
  form->Interlace = true;  // PNG pages may interlace; GIF slices never do
  for (const char* ext : {"bmp", "png", "tga", "tif", "pcx", "gif"}) {
    // Each format writes into its own folder, so a picture left by an earlier round cannot satisfy
    // the check, and no existing page brings up the replace question.
    const std::string folder = env / ext;
    fs::create_directory(folder);
    AnswerSave(folder + "/cut." + ext);
    Palette().SpeedButton16Click();
    const std::string upper = UpperText("." + std::string(ext));
    for (int k : {1, 2}) {
      const std::string name = folder + "/cut" + std::to_string(k) + upper;
      ASSERT_TRUE(fs::exists(name)) << name;
      TBitmap32 read;
      TImagePackParams params;
      ReadImageBitmap(name, read, params);
      EXPECT_EQ(read.Width(), 300) << name;
      EXPECT_EQ(read.Height(), 100) << name;
      if (upper == ".GIF") {
        // Stops the test before GifFrames[0] is read from an empty list.
        ASSERT_FALSE(params.GifFrames.empty());
        EXPECT_FALSE(params.GifFrames[0].Interlaced);
        EXPECT_EQ(params.GifFrames[0].TransparentIndex, -1);
      }
      // Colours are compared for BMP alone; the other formats are checked by size. Alpha is forced
      // to 255 on both sides, so a difference there does not count.
      if (upper == ".BMP") {
        // The lower slice's first pixel is the layer's pixel at (0, 100).
        const TColor32 want = Pixel(0, 0, (k - 1) * 100) | 0xFF000000u;
        EXPECT_EQ(read.GetPixel(0, 0) | 0xFF000000u, want) << name;
      }
    }
  }
}

TEST_F(InternetPanel, ANameWithoutAPictureExtensionGivesBitmapSlices) {
  TChildForm* doc = WebDocument(64, 32);
  ASSERT_NE(doc, nullptr);
  TSliceNode* c = doc->SliceRoot.get();
  // The cut at y 12 of a 32 pixel high page leaves pieces of 12 and 32 - 12 = 20 rows, the two
  // heights expected in the HTML.
  ASSERT_TRUE(SplitSlice(c, false, 0, 12));
  // A person naming the page itself gets the same page and pictures as one naming no extension.
  for (const char* chosen : {"site", "site.html", "site.htm", "site.ico"}) {
    const std::string folder = env / (std::string("plain_") + chosen);
    fs::create_directory(folder);
    AnswerSave(folder + "/" + chosen);
    Palette().SpeedButton16Click();
    const std::string page = ReadWebText(folder + "/site.HTML");
    // All four names must lead to the stem "site" and to BMP pictures: .html, .htm and .ico are
    // dropped, not kept in the name or used as a format.
    EXPECT_NE(page.find("<IMG SRC=\"site1.BMP\" WIDTH=\"64\" HEIGHT=\"12\""), std::string::npos) << chosen;
    EXPECT_NE(page.find("<IMG SRC=\"site2.BMP\" WIDTH=\"64\" HEIGHT=\"20\""), std::string::npos) << chosen;
    EXPECT_TRUE(fs::exists(folder + "/site1.BMP")) << chosen;
    EXPECT_TRUE(fs::exists(folder + "/site2.BMP")) << chosen;
  }
}

TEST_F(InternetPanel, AnExistingPageIsReplacedOnlyAfterYesAndWholeOrNotAtAll) {
  TChildForm* doc = WebDocument(120, 80);
  ASSERT_NE(doc, nullptr);
  const std::string folder = env / "old";
  fs::create_directory(folder);
  WriteFile(folder + "/page.HTML", std::string("old page"));
  AnswerSave(folder + "/page.png");
  // The handler answers every question with No until this default is changed below.
  prompts.DefaultQuestionAnswer = mrNo;
  Palette().SpeedButton16Click();
  ASSERT_EQ(prompts.Records.size(), 1u);
  EXPECT_EQ(prompts.Records[0].Caption, "Save");
  EXPECT_EQ(prompts.Records[0].Text, "Save " + folder + "/page.HTML?");
  EXPECT_EQ(ReadWebText(folder + "/page.HTML"), "old page");
  // The refusal has to come before any picture is written, not just before the page.
  EXPECT_FALSE(fs::exists(folder + "/page1.PNG"));
  // Yes, but the slice picture cannot take its name: the old page stays and the error shows.
  prompts.DefaultQuestionAnswer = mrYes;
  // A directory already holding the picture's name makes it impossible to put a file there, which
  // forces the failure after the user has agreed.
  fs::create_directory(folder + "/page1.PNG");
  Palette().SpeedButton16Click();
  EXPECT_EQ(ReadWebText(folder + "/page.HTML"), "old page");
  EXPECT_EQ(prompts.Texts(TPromptKind::Alert).size(), 1u);
  // Nothing but the old page and the blocking directory may remain, so a work file or a
  // half-written page left behind by the failed save is caught.
  for (const auto& entry : fs::directory_iterator(folder))
    EXPECT_TRUE(entry.path().filename() == "page.HTML" || entry.path().filename() == "page1.PNG") << entry.path();
  // Once the name is free the page is replaced.
  fs::remove(folder + "/page1.PNG");
  // The default answer is still Yes from the step before, so this save replaces the page without
  // further setup.
  Palette().SpeedButton16Click();
  EXPECT_NE(ReadWebText(folder + "/page.HTML").find("<IMG SRC=\"page1.PNG\" WIDTH=\"120\" HEIGHT=\"80\""),
            std::string::npos);
  // Cancel writes nothing; the program's own save selector is asked with its own title and items.
  form->UseMVStyle = true;
  form->SaveDialog = [this](TSaveRequest& request) {
    lastRequest = request;
    return false;
  };
  // The page is removed first; otherwise the file from the previous save would hide whether a
  // cancelled one had written anything.
  fs::remove(folder + "/page.HTML");
  Palette().SpeedButton16Click();
  EXPECT_FALSE(fs::exists(folder + "/page.HTML"));
  EXPECT_EQ(lastRequest.Title, "Save Image");
  EXPECT_EQ(lastRequest.InitialDir, folder);
  // The first 71 characters are exactly the length of the expected text. What follows in the
  // filter is left open.
  EXPECT_EQ(lastRequest.Filter.substr(0, 71),
            "Image files|*.BMP *.PCX *.JPG *.PNG *.ICO *.CUR *.TIF *.TGA *.GIF|.ICO;");
  // A cancel that leaves the typed name behind writes nothing either.
  form->SaveDialog = [&folder](TSaveRequest& request) {
    request.FileName = folder + "/typed.png";
    return false;
  };
  Palette().SpeedButton16Click();
  EXPECT_FALSE(fs::exists(folder + "/typed.HTML"));
  EXPECT_FALSE(fs::exists(folder + "/typed1.PNG"));
  // HtmlFile still names the last page that was really saved; neither cancel may change it, even
  // though that file has since been removed.
  EXPECT_EQ(Palette().HtmlFile, folder + "/page.HTML");
}

TEST_F(InternetPanel, DeleteTakesTheSelectedAreasFirstThenThePickedCut) {
  TChildForm* doc = WebDocument(300, 200);
  ASSERT_NE(doc, nullptr);
  TSliceNode* root = doc->SliceRoot.get();
  TSliceNode* c = root;
  ASSERT_TRUE(SplitSlice(c, false, 0, 100));
  // Picking the upper piece marks the cut to delete, while two selected areas compete for the same
  // button.
  doc->CurrentSlice = root->FirstChild.get();
  TBitmapLayer* kept = AddArea(*doc, {200, 10, 250, 50}, "k.html");
  AddArea(*doc, {10, 10, 50, 50}, "a.html", true);
  AddArea(*doc, {10, 110, 50, 150}, "b.html", true);
  ASSERT_EQ(Areas(*doc).size(), 3u);
  // With areas selected the first click takes just those two. The cut, the picked slice and the
  // unselected area must survive it.
  Palette().SpeedButton19->click();
  ASSERT_EQ(Areas(*doc), std::vector<TBitmapLayer*>{kept});
  EXPECT_NE(root->FirstChild, nullptr);
  EXPECT_EQ(doc->CurrentSlice, root->FirstChild.get());
  // No area is selected now, so the same button falls through to the cut. The root becomes a leaf
  // again and CurrentSlice must be cleared, because the node it pointed to is gone.
  Palette().SpeedButton19->click();
  EXPECT_TRUE(root->IsLeaf());
  EXPECT_EQ(root->SecondChild, nullptr);
  EXPECT_EQ(doc->CurrentSlice, nullptr);
  EXPECT_EQ(Areas(*doc).size(), 1u);
  // Nothing picked: nothing more goes.
  Palette().SpeedButton19->click();
  EXPECT_EQ(Areas(*doc).size(), 1u);
}

TEST_F(InternetPanel, DeletingACutWhoseOtherPieceWasCutAgainFreesTheWholeSubtree) {
  TChildForm* doc = WebDocument(300, 200);
  ASSERT_NE(doc, nullptr);
  TSliceNode* root = doc->SliceRoot.get();
  TSliceNode* c = root;
  // The tree grows on its second side: a cut at y 100, then the lower piece at x 150, then the
  // lower right piece at y 150. The positions are page coordinates, since 150 lies within that
  // piece's rows 100 to 200.
  ASSERT_TRUE(SplitSlice(c, false, 0, 100));
  c = root->SecondChild.get();
  ASSERT_TRUE(SplitSlice(c, true, 150, 0));
  c = root->SecondChild->SecondChild.get();
  ASSERT_TRUE(SplitSlice(c, false, 0, 150));
  // The lower right piece's cut: only that piece becomes whole.
  doc->CurrentSlice = root->SecondChild->SecondChild->FirstChild.get();
  Palette().SpeedButton19Click();
  // Deleting removes the cut that made the picked slice, so the parent of the picked node becomes
  // whole and the cuts above it stay.
  EXPECT_TRUE(root->SecondChild->SecondChild->IsLeaf());
  EXPECT_FALSE(root->SecondChild->IsLeaf());
  // The top piece's cut, whose lower piece was cut again: the picture is one slice.
  doc->CurrentSlice = root->FirstChild.get();
  Palette().SpeedButton19Click();
  // Both children of the root go at once, including the x 150 cut still standing below the second
  // one.
  EXPECT_TRUE(root->IsLeaf());
  EXPECT_EQ(doc->CurrentSlice, nullptr);
  // The root itself is no cut.
  doc->CurrentSlice = root;
  // The root has no parent whose cut could be undone, so the click must leave the same node in
  // place.
  Palette().SpeedButton19Click();
  EXPECT_EQ(doc->SliceRoot.get(), root);
}

TEST_F(InternetPanel, TypedUrlsGoToTheSelectedAreasOnTheInternetTabOnly) {
  TChildForm* doc = WebDocument(200, 100);
  ASSERT_NE(doc, nullptr);
  TBitmapLayer* chosen = AddArea(*doc, {10, 10, 50, 50}, "old.html", true);
  TBitmapLayer* other = AddArea(*doc, {60, 10, 90, 50}, "other.html", false);
  // Setting the text from code sends the same change as typing, and the handler passes it on to
  // the selected areas.
  Palette().Edit4->setText("new.html");
  EXPECT_EQ(chosen->Text, "new.html");
  EXPECT_EQ(other->Text, "other.html");
  // In the Objects mode a typed URL changes nothing.
  Palette().spSkinSpeedButton8Click();
  ASSERT_EQ(doc->TabIndex(), tabObjects);
  // Selected again on purpose: if the mode change had let the area go, the unchanged text would
  // prove nothing about the tab.
  chosen->SetSelected(true);
  Palette().Edit4->setText("typed.html");
  EXPECT_EQ(chosen->Text, "new.html");
  EXPECT_EQ(other->Text, "other.html");
}

TEST_F(InternetPanel, TheHtmlFileChosenBecomesTheSelectedAreasLink) {
  TChildForm* doc = WebDocument(200, 100);
  ASSERT_NE(doc, nullptr);
  TBitmapLayer* area = AddArea(*doc, {10, 10, 50, 50}, "", true);
  form->ObjectDir = env / "objects";
  TOpenRequest asked;
  form->OpenFileDialog = [&](TOpenRequest& request) {
    // The copy is taken before the answer is filled in, so the title, folder and filter checked
    // below are the program's own.
    asked = request;
    request.FileName = "/srv/site/about.html";
    return true;
  };
  Palette().SpeedButton23Click();
  EXPECT_EQ(asked.Title, "Load html file...");
  EXPECT_EQ(asked.InitialDir, env / "objects");
  EXPECT_EQ(asked.Filter, "Html files|*.HTML;*.HTM|All files (*.*)|*.*");
  // The test creates no file under this path; the link comes from the chosen name alone. The edit
  // box, the area and ObjectDir must all follow it.
  EXPECT_EQ(Palette().Edit4->text().toStdString(), "/srv/site/about.html");
  EXPECT_EQ(area->Text, "/srv/site/about.html");
  EXPECT_EQ(form->ObjectDir, "/srv/site");
  EXPECT_FALSE(doc->InPopup);
  // Cancel changes neither.
  form->OpenFileDialog = [](TOpenRequest&) { return false; };
  Palette().SpeedButton23Click();
  EXPECT_EQ(area->Text, "/srv/site/about.html");
  EXPECT_EQ(form->ObjectDir, "/srv/site");
}

TEST_F(InternetPanel, SelectingAnAreaShowsItsLinkWithoutPassingItOn) {
  TChildForm* doc = WebDocument(200, 100);
  ASSERT_NE(doc, nullptr);
  TBitmapLayer* first = AddArea(*doc, {10, 10, 50, 50}, "first.html", true);
  // isVisibleTo asks whether the box would show if the palette were shown, so the check does not
  // depend on the palette being on screen.
  EXPECT_FALSE(Palette().Edit4->isVisibleTo(&Palette()));
  // The document fills the box through its host. Unlike typed text, this must not flow back into
  // the selected area, which keeps first.html.
  doc->Host()->SetLayersUrl("shown.html");
  doc->Host()->SetLayersUrlControlsVisible(true);
  EXPECT_TRUE(Palette().Edit4->isVisibleTo(&Palette()));
  EXPECT_TRUE(Palette().Label12->isVisibleTo(&Palette()));
  EXPECT_EQ(Palette().Edit4->text().toStdString(), "shown.html");
  EXPECT_EQ(first->Text, "first.html");
  // The split buttons let every area go and hide the link.
  Palette().VertBtn->click();
  EXPECT_FALSE(first->Selected());
  EXPECT_FALSE(Palette().Edit4->isVisibleTo(&Palette()));
  // So does the pointer released on no area.
  first->SetSelected(true);
  doc->Host()->SetLayersUrlControlsVisible(true);
  Palette().SpeedButton9->click();
  // The point (150, 80) lies outside the area's 10 to 50 square, so the release counts as a click
  // on empty page.
  doc->ImgView321MouseUp(mbLeft, 0, 150, 80, nullptr);
  EXPECT_FALSE(first->Selected());
  EXPECT_FALSE(Palette().Edit4->isVisibleTo(&Palette()));
}

TEST_F(InternetPanel, TheSplitButtonsChooseTheCutAndPressTheLineTool) {
  TChildForm* doc = WebDocument(200, 100);
  ASSERT_NE(doc, nullptr);
  TMainPaintingHost* painting = form->PaintingHost();
  ASSERT_NE(painting, nullptr);
  EXPECT_TRUE(Palette().HorzBtn->isChecked());
  Palette().SpeedButton9->click();
  // The pointer tool is pressed first, so that the line tool found after the VertBtn click can be
  // credited to that click.
  EXPECT_TRUE(doc->ToolDown(tiPointer));
  EXPECT_EQ(doc->CurrentTool, tiPointer);
  Palette().VertBtn->click();
  EXPECT_TRUE(doc->ToolDown(tiLine));
  EXPECT_TRUE(painting->ButtonDown("VertBtn"));
  EXPECT_FALSE(painting->ButtonDown("HorzBtn"));
  // The document's own change to its Internet tab puts the horizontal cut back.
  painting->SetButtonDown("HorzBtn", true);
  // Pressing HorzBtn by name is enough to release VertBtn: the two exclude each other.
  EXPECT_TRUE(Palette().HorzBtn->isChecked());
  EXPECT_FALSE(Palette().VertBtn->isChecked());
}

TEST_F(InternetPanel, TheHtmlEditorOpensTheLastPageOrTheMissingEditorIsNamed) {
  form->HtmlEditor = env / "missing/editor";
  Palette().SpeedButton17Click();
  ASSERT_EQ(prompts.Records.size(), 1u);
  EXPECT_EQ(prompts.Records[0].Caption, "Error in running");
  EXPECT_EQ(prompts.Records[0].Text, "Cannot locate " + env / "missing/editor");
  // A real editor gets the page as its one argument.
  const std::string editor = env / "editor.sh";
  const std::string seen = env / "seen.txt";
  // The script prints each argument followed by a bar, so a path broken at its space would give
  // two bars. It writes to a .part file and renames it, so the wait below never sees a
  // half-written result.
  WriteFile(editor, "#!/bin/sh\nprintf '%s|' \"$@\" > '" + seen + ".part'\nmv '" + seen + ".part' '" + seen + "'\n");
  chmod(editor.c_str(), 0755);
  form->HtmlEditor = editor;
  Palette().HtmlFile = env / "my page.HTML";
  Palette().SpeedButton17Click();
  EXPECT_EQ(prompts.Records.size(), 1u);
  // The editor runs as a separate process, so its result is polled for at most 500 x 10 ms, about
  // five seconds.
  for (int i = 0; i < 500 && !fs::exists(seen); ++i) QThread::msleep(10);
  EXPECT_EQ(ReadWebText(seen), env / "my page.HTML" + "|");
}

}  // namespace
}  // namespace brm::test
