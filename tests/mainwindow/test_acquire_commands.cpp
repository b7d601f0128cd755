// File > "Select TWAIN device", "Acquire from TWAIN device", "Acquire from Digital Camera",
// "Acquire from Screen Capture" and "Print", and Help > "Assistants...", through the main window:
// scanners through a double of the scanner interface (and once through the scanner library's own
// test device), the screen through a double of the grabber.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "codecs/picture_io.h"
#include "commands/acquire_commands.h"
#include "document/child_form.h"
#include "document/layer_commands.h"
#include "files/browsers/skinned_dialogs.h"
#include "files/image_pack.h"
#include "files/scanner.h"
#include "mainwindow/main_form.h"
#include "mainwindow/mainwindow_test_env.h"
#include "palettes/assistant_player.h"
#include "palettes/color_palette.h"
#include "platform/alerts.h"
#include "publish/print/page_layout.h"
#include "raster/bitmap_layer.h"
#include "shared/controls/ruler.h"
#include "shared/screen_capture.h"
#include "views/image32.h"

namespace brm {
namespace {

using test::TMainWindowEnv;

// What the scanner double was asked.
struct TAcquireScanLog {
  // Counts every session begun, including those that find no scanner library.
  int32_t Starts = 0;
  std::vector<std::string> ScannedFrom;
  // The page limit of each scan as the program passed it; 0 means as many pages as the source has.
  std::vector<int32_t> MaxPages;
};

// A scanner whose devices, pages and resolution the test sets.
class TAcquireFakeScanner : public TScanner {
 public:
  bool Installed = true;
  std::vector<TScanDevice> List{{"fake:A", "Acme", "One", "flatbed scanner"}, {"fake:B", "Acme", "Two", "camera"}};
  // Given only when the chosen source is a feeder; any other source gives one page.
  int32_t FeederPages = 3;
  // Offered as the preselected resolution, and used for the pages when the settings carry none
  // above 0.
  int32_t Dpi = 60;
  bool Fails = false;  // the scan is cancelled at the device
  // Must be set before use. It points to a log outside the scanner because each session makes a
  // new scanner, and the log has to outlive them.
  TAcquireScanLog* Log = nullptr;

  bool Start() override {
    ++Log->Starts;
    return Installed;
  }
  std::vector<TScanDevice> Devices() override { return List; }
  bool Choices(const std::string&, TScanChoices& c) override {
    c.Resolutions = {60, 300};
    c.Resolution = Dpi;
    c.Modes = {"Color", "Gray"};
    c.Mode = "Color";
    c.Sources = {"Flatbed", "Automatic Document Feeder"};
    c.Source = "Flatbed";
    return true;
  }
  int32_t Scan(const std::string& device, const TScanSettings& s, int32_t maxPages,
               const std::function<bool(const TScannedPage&)>& onPage) override {
    Log->ScannedFrom.push_back(device);
    Log->MaxPages.push_back(maxPages);
    // The attempt is already in the log, so a test can tell a scan that failed from one that was
    // never asked for.
    if (Fails) return 0;
    const int32_t available = IsFeederSource(s.Source) ? FeederPages : 1;
    // With three sheets in the feeder, a limit of 0 gives 3 pages and a limit of 1 gives 1; a
    // flatbed gives 1 for either.
    const int32_t n = maxPages == 0 ? available : std::min(maxPages, available);
    for (int32_t i = 0; i < n; ++i) {
      // The page lives for one pass of the loop, so the receiver must copy the picture before its
      // callback returns.
      TBitmap32 page;
      page.SetSize(20 + i, 10);
      // Width and red both grow with the page number, so pages cannot be confused: 20, 21 and 22
      // wide, with red 40, 80 and 120. The third page is therefore 0xFF780000.
      page.Clear(0xFF000000u | uint32_t(40 * (i + 1)) << 16);
      TScannedPage p;
      p.Picture = &page;
      p.DpiX = p.DpiY = s.Resolution > 0 ? s.Resolution : Dpi;
      // The page that made the receiver stop is counted as delivered.
      if (!onPage(p)) return i + 1;
    }
    return n;
  }
};

// A desktop of 300 x 200 whose pixel (x, y) is 0xFF000000 | x << 8 | y, seen from 100, 50.
class TAcquireFakeGrabber : public TScreenGrabber {
 public:
  bool Readable = true;
  // Both window rectangles are in screen coordinates. The desktop picture starts at (100, 50), so
  // the active window at (130, 60) begins at picture pixel (30, 10).
  QRect Active{130, 60, 40, 30};
  QRect Under{200, 100, 25, 15};
  TMainForm* Form = nullptr;
  // When this is set, Form must be set too, since the grab reads the window's state through it.
  bool* MinimisedWhenGrabbed = nullptr;
  QPoint* AskedPoint = nullptr;

  bool GrabDesktop(TBitmap32& picture, QPoint& origin) override {
    // Noted before the readability check, so a grab that fails records the window's state as well.
    if (MinimisedWhenGrabbed) *MinimisedWhenGrabbed = Form->isMinimized();
    if (!Readable) return false;
    picture.SetSize(300, 200);
    // Columns from 256 on carry into the red byte (299 << 8 is 0x12B00) while y stays below 200 in
    // the low byte, so every pixel has a colour of its own and a crop can be located exactly.
    for (int32_t y = 0; y < 200; ++y)
      for (int32_t x = 0; x < 300; ++x) picture.ScanLine(y)[x] = 0xFF000000u | uint32_t(x) << 8 | uint32_t(y);
    origin = QPoint(100, 50);
    return true;
  }
  bool ActiveWindowRect(QRect& rect) override {
    rect = Active;
    return true;
  }
  // The window id passed by the caller is ignored; only the point is recorded, and the answer is
  // the same for any point.
  bool WindowRectAt(const QPoint& point, uintptr_t, QRect& rect) override {
    if (AskedPoint) *AskedPoint = point;
    rect = Under;
    return true;
  }
};

// Runs a real main form whose scanner and modal dialogs are answered by hooks. The hooks read the
// fixture's fields when they are called, so a test can change the answers between two commands
// without installing the hooks again.
struct AcquireCommands : ::testing::Test {
  // First member, so it is built before the form and destroyed after it: the form never sees the
  // user's own folders or settings.
  TMainWindowEnv env;
  TPromptRecorder prompts;
  std::unique_ptr<TMainForm> form;
  TAcquireScanLog log;
  // How the scanner double is set up for the next session.
  std::function<void(TAcquireFakeScanner&)> setUpScanner;
  // The answers of the device list (a device name to choose, or nothing for Cancel) and of the
  // scan dialog (a source to choose, or nothing for Cancel); the lists as shown.
  std::optional<std::string> pickDevice = std::string("fake:A");
  std::optional<std::string> pickSource = std::string("Flatbed");
  int32_t deviceLists = 0;
  int32_t emptyLists = 0;  // device lists shown without a device
  // The device each list had chosen when it opened, in the order of the lists, noted before the
  // hook picks one.
  std::vector<std::string> preselected;

  void SetUp() override {
    form = std::make_unique<TMainForm>(std::vector<std::string>{"brightmere"}, TMainFormParts{});
    form->CaptureDelay = 0;
    // Called anew for each session. The log pointer is set before setUpScanner runs, so the set-up
    // only has to change what the test is about.
    form->MakeScanner = [this] {
      auto scanner = std::make_unique<TAcquireFakeScanner>();
      scanner->Log = &log;
      if (setUpScanner) setUpScanner(*scanner);
      return scanner;
    };
    // Answers in place of showing the dialog: 1 accepts and 2 cancels. As the dialog is never on
    // screen, its parts are checked with isVisibleTo, which tells whether they would show along
    // with it; isVisible would be false for all of them.
    form->RunModal = [this](QDialog& d) {
      if (auto* list = dynamic_cast<TScanSourceForm*>(&d)) {
        ++deviceLists;
        preselected.push_back(list->Chosen());
        // An empty list says so and leaves only Cancel.
        EXPECT_EQ(list->NoDeviceLabel->isVisibleTo(list), list->ListBox1->count() == 0);
        EXPECT_EQ(list->OkButton->isEnabled(), list->ListBox1->count() > 0);
        if (list->ListBox1->count() == 0) {
          ++emptyLists;
          return 2;
        }
        if (!pickDevice) return 2;
        // The row is found by its whole text, which also checks how maker, model and kind are put
        // together. Any choice other than "fake:A" takes the second device's row.
        const QList<QListWidgetItem*> rows = list->ListBox1->findItems(
            *pickDevice == "fake:A" ? "Acme One (flatbed scanner)" : "Acme Two (camera)", Qt::MatchExactly);
        EXPECT_EQ(rows.size(), 1);
        if (!rows.isEmpty()) list->ListBox1->setCurrentItem(rows[0]);
        return 1;
      }
      if (auto* scan = dynamic_cast<TScanForm*>(&d)) {
        if (!pickSource) return 2;
        scan->SourceBox->setCurrentText(QString::fromStdString(*pickSource));
        return 1;
      }
      // A dialog nobody planned for fails the test and is cancelled, so it cannot block waiting
      // for a user.
      ADD_FAILURE() << "an unexpected dialog";
      return 2;
    };
  }
  // Sub-windows are listed in the order they were created, so the last document is the newest;
  // sub-windows that are not documents are left out.
  std::vector<TChildForm*> Documents() const {
    std::vector<TChildForm*> out;
    for (QMdiSubWindow* w : form->MDIClient->subWindowList())
      if (auto* doc = dynamic_cast<TChildForm*>(w)) out.push_back(doc);
    return out;
  }
  // A failed ASSERT in here leaves only this helper, not the calling test, which goes on with its
  // own checks.
  void ExpectAcquiredDocument(TChildForm* doc, const std::string& caption, int32_t width, int32_t height, int32_t dpi) {
    SCOPED_TRACE(caption);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->windowTitle().toStdString(), caption);
    EXPECT_TRUE(doc->Modified);
    EXPECT_EQ(doc->ColorLabel->text().toStdString(), "16M Colors");
    // A true-colour document: the depth code undo, the colour commands and saving read.
    EXPECT_EQ(doc->ColorLabelTag, 4);
    EXPECT_EQ(doc->SizeLabel->text().toStdString(), std::to_string(width) + " x " + std::to_string(height));
    // Asserted, not just expected, because the lines below reach into layer 0.
    ASSERT_EQ(doc->ImageLayerCount(), 1);
    EXPECT_EQ(LayerDisplayName(doc->ImageLayer(0)->Name), "Background");
    EXPECT_EQ(doc->ImageLayer(0)->Bitmap()->Width(), width);
    EXPECT_EQ(doc->ImageLayer(0)->Bitmap()->Height(), height);
    EXPECT_EQ(doc->ImgView321->Bitmap()->Width(), width);
    EXPECT_EQ(doc->RsRuler1->DPI(), dpi);
    EXPECT_EQ(doc->RsRuler2->DPI(), dpi);
  }
};

TEST_F(AcquireCommands, TheFileMenuHoldsTheAcquisitionItems) {
  ASSERT_NE(form->SelectScanner1, nullptr);
  EXPECT_EQ(form->SelectScanner1->text().toStdString(), "Select TWAIN device");
  EXPECT_EQ(form->Acquire1->text().toStdString(), "Acquire from TWAIN device");
  EXPECT_EQ(form->AcquirefromDigitalCamera1->text().toStdString(), "Acquire from Digital Camera");
  QMenu* capture = nullptr;
  for (QAction* a : form->File1->actions())
    if (a->menu() && a->text() == "Acquire from Screen Capture") capture = a->menu();
  ASSERT_NE(capture, nullptr);
  std::vector<std::string> items;
  for (QAction* a : capture->actions()) items.push_back(a->text().toStdString());
  EXPECT_EQ(items, (std::vector<std::string>{"Capture Entire Desktop", "Capture Active Window", "Capture Window Object",
                                             "Capture from Selection"}));
  // Selection is the last entry of the submenu, so the member and the menu's fourth text belong to
  // the same action.
  EXPECT_EQ(form->CaptureSelection1, capture->actions().last());
}

// Numbering starts at 4, so three sheets become UNTITLED4 to UNTITLED6 and the counter ends at 7,
// which the flatbed page then takes. The sheets are scanned at 60 dpi, yet their rulers stand at
// 75.
TEST_F(AcquireCommands, EveryPageOfAFeederBecomesANumberedDocument) {
  form->UntitledCount = 4;
  pickSource = "Automatic Document Feeder";
  form->AcquirefromDigitalCamera1->trigger();
  std::vector<TChildForm*> docs = Documents();
  ASSERT_EQ(docs.size(), 3u);
  for (int32_t i = 0; i < 3; ++i)
    ExpectAcquiredDocument(docs[size_t(i)], "UNTITLED" + std::to_string(4 + i), 20 + i, 10, 75);
  // Each page's own picture.
  EXPECT_EQ(docs[2]->ImageLayer(0)->Bitmap()->Bits()[0], 0xFF780000u);
  EXPECT_EQ(form->UntitledCount, 7);
  // This route sets no page limit, which is what lets the whole feeder through.
  EXPECT_EQ(log.MaxPages, std::vector<int32_t>{0});

  // The flatbed gives one page; a resolution above 75 sets the rulers; the device list again.
  pickSource = "Flatbed";
  setUpScanner = [](TAcquireFakeScanner& s) { s.Dpi = 300; };
  form->Acquire1->trigger();
  docs = Documents();
  ASSERT_EQ(docs.size(), 4u);
  ExpectAcquiredDocument(docs[3], "UNTITLED7", 20, 10, 300);
  EXPECT_EQ(deviceLists, 2);
  // One session for each of the two commands, however many pages it brought.
  EXPECT_EQ(log.Starts, 2);
  EXPECT_TRUE(prompts.Records.empty());
}

// Each case fires both acquire commands. Without a scanner library route 0 therefore gives the
// message twice, while the other routes give it once, from the camera command alone.
TEST_F(AcquireCommands, AnAcquisitionThatBringsNothingMakesNoDocument) {
  struct TCase {
    const char* Name;
    int32_t Route;
    bool Installed, Devices, ChooseDevice, Scan, Fails;
    bool Message;
  };
  const TCase cases[] = {
      {"no scanner library, route 0", 0, false, true, true, true, false, true},
      {"no scanner library, route 1", 1, false, true, true, true, false, false},
      {"no scanner library, route 2", 2, false, true, true, true, false, false},
      {"no scanner library, route 7", 7, false, true, true, true, false, false},
      {"no device, route 0", 0, true, false, true, true, false, false},
      {"no device, route 1", 1, true, false, true, true, false, false},
      {"device list cancelled", 0, true, true, false, true, false, false},
      {"scan dialog cancelled, route 0", 0, true, true, true, false, false, false},
      {"scan dialog cancelled, route 2", 2, true, true, true, false, false, false},
      {"scan cancelled at the device, route 0", 0, true, true, true, true, true, false},
      {"scan cancelled at the device, route 1", 1, true, true, true, true, true, false},
      {"scan cancelled at the device, route 7", 7, true, true, true, true, true, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The recorder keeps everything since the test began, so it is emptied for each case.
    prompts.Records.clear();
    form->UseAltTwain = c.Route;
    setUpScanner = [&c](TAcquireFakeScanner& s) {
      s.Installed = c.Installed;
      if (!c.Devices) s.List.clear();
      s.Fails = c.Fails;
    };
    pickDevice = c.ChooseDevice ? std::optional<std::string>("fake:A") : std::nullopt;
    pickSource = c.Scan ? std::optional<std::string>("Automatic Document Feeder") : std::nullopt;
    // Both counters run on through the cases, so each case is measured against its own starting
    // values.
    const int32_t count = form->UntitledCount, lists = emptyLists;
    form->Acquire1->trigger();
    form->AcquirefromDigitalCamera1->trigger();
    EXPECT_TRUE(Documents().empty());
    // Without a device each command still shows its (empty) device list.
    EXPECT_EQ(emptyLists - lists, c.Installed && !c.Devices ? 2 : 0);
    // An acquisition that brings nothing uses up no document number.
    EXPECT_EQ(form->UntitledCount, count);
    // Only the component route (here "Acquire from Digital Camera" always) names the missing library.
    const std::vector<std::string> expected =
        c.Installed ? std::vector<std::string>{}
                    : std::vector<std::string>(c.Route == 0 ? 2 : 1, "Twain is not installed.");
    EXPECT_EQ(prompts.Texts(TPromptKind::MessageBox), expected);
    EXPECT_TRUE(prompts.Texts(TPromptKind::Alert).empty());
  }
}

TEST_F(AcquireCommands, SelectChoosesTheDeviceOfTheOtherRoutesOnly) {
  // With route 0 the chosen device changes nothing of the component route.
  pickDevice = "fake:B";
  // Shows the first device list, so preselected[0] belongs to this command and preselected[1] to
  // the acquisition after it.
  form->SelectScanner1->trigger();
  EXPECT_EQ(form->ScanDevice, "fake:B");
  pickDevice = "fake:A";
  form->Acquire1->trigger();
  EXPECT_EQ(deviceLists, 2);
  EXPECT_EQ(preselected[1], "fake:A");  // the component's own list, not the device chosen
  EXPECT_EQ(log.ScannedFrom, std::vector<std::string>{"fake:A"});
  EXPECT_EQ(form->ScanDevice, "fake:B");

  // Routes 1 and 7 offer the chosen device first and scan one page from the device chosen,
  // also from a feeder; a cancelled list keeps the earlier choice.
  for (const int32_t route : {1, 7}) {
    SCOPED_TRACE(route);
    form->UseAltTwain = route;
    // The log is emptied in place; scanners made later still write to the same object.
    log = {};
    preselected.clear();
    // The list is cancelled here and the scan goes ahead all the same, with the device chosen
    // earlier.
    pickDevice = std::nullopt;
    pickSource = "Automatic Document Feeder";
    const size_t before = Documents().size();
    form->Acquire1->trigger();
    EXPECT_EQ(preselected, std::vector<std::string>{"fake:B"});
    EXPECT_EQ(log.ScannedFrom, std::vector<std::string>{"fake:B"});
    // The feeder holds three sheets, but the limit of 1 makes a single document.
    EXPECT_EQ(log.MaxPages, std::vector<int32_t>{1});
    ASSERT_EQ(Documents().size(), before + 1);
    // The counter already stands at the next free number, so the new document carries the one
    // before it.
    ExpectAcquiredDocument(Documents().back(), "UNTITLED" + std::to_string(form->UntitledCount - 1), 20, 10, 75);
  }
  // Route 1's list chooses anew.
  pickDevice = "fake:A";
  log = {};
  form->UseAltTwain = 1;
  form->Acquire1->trigger();
  EXPECT_EQ(log.ScannedFrom, std::vector<std::string>{"fake:A"});
  EXPECT_EQ(form->ScanDevice, "fake:A");
}

// The session ends before a device list is made, and unlike the component route it gives no
// message.
TEST_F(AcquireCommands, SelectWithoutAScannerLibraryDoesNothing) {
  form->UseAltTwain = 1;
  setUpScanner = [](TAcquireFakeScanner& s) { s.Installed = false; };
  form->SelectScanner1->trigger();
  EXPECT_EQ(deviceLists, 0);
  EXPECT_TRUE(form->ScanDevice.empty());
  EXPECT_TRUE(prompts.Records.empty());
}

// The scanner library's own test device, end to end: ten sheets of its feeder, ten documents.
TEST_F(AcquireCommands, TheScannerLibrarysTestDeviceFeedsTenDocuments) {
  // The library's dll.conf lists the backends to load. Naming only "test" keeps real scanners on
  // the machine out of the run.
  test::WriteFile(env / "dll.conf", "test\n");
  // One device keeps "test:0" the device to expect. The resolution here differs from the 100
  // chosen in the dialog, so rulers at 100 show that the dialog's choice was used.
  test::WriteFile(env / "test.conf", "number_of_devices 1\nresolution 50\n");
  const char* old = std::getenv("SANE_CONFIG_DIR");
  // Copied at once, since the setenv below may invalidate the pointer.
  const std::optional<std::string> previous = old ? std::optional<std::string>(old) : std::nullopt;
  setenv("SANE_CONFIG_DIR", env.Root().c_str(), 1);
  // With no hook the form makes its own scanner, which here talks to the real library.
  form->MakeScanner = nullptr;
  form->RunModal = [this](QDialog& d) {
    if (auto* list = dynamic_cast<TScanSourceForm*>(&d)) {
      ++deviceLists;
      return list->Chosen() == "test:0" ? 1 : 2;
    }
    if (auto* scan = dynamic_cast<TScanForm*>(&d)) {
      scan->SourceBox->setCurrentText("Automatic Document Feeder");
      // Chosen by the number stored with the entry, so the test does not depend on how the entry
      // is worded.
      scan->ResolutionBox->setCurrentIndex(scan->ResolutionBox->findData(100));
      // The source is read back: if the feeder was not offered, the scan is cancelled and the
      // document count below fails.
      return scan->SourceBox->currentText() == "Automatic Document Feeder" ? 1 : 2;
    }
    return 2;
  };
  form->AcquirefromDigitalCamera1->trigger();
  // Restored before the first assertion, so a failing one cannot leave the variable set for later
  // tests.
  if (previous)
    setenv("SANE_CONFIG_DIR", previous->c_str(), 1);
  else
    unsetenv("SANE_CONFIG_DIR");
  EXPECT_EQ(deviceLists, 1);
  const std::vector<TChildForm*> docs = Documents();
  ASSERT_EQ(docs.size(), 10u);
  for (TChildForm* doc : docs) {
    EXPECT_NEAR(doc->ImgView321->Bitmap()->Width(), 315, 1);
    EXPECT_EQ(doc->RsRuler1->DPI(), 100);
    EXPECT_EQ(doc->ImageLayerCount(), 1);
  }
  EXPECT_TRUE(prompts.Records.empty());
}

// The rectangle is given in screen coordinates and cut from a desktop picture that starts at (100,
// 50): (110, 70) becomes pixel (10, 20). The form has to be minimised during the grab and back
// afterwards, or it would cover part of what is captured.
TEST_F(AcquireCommands, CaptureFromSelectionMakesADocumentOfTheRectangle) {
  bool minimised = false;
  form->CaptureDelay = 500;
  form->MakeGrabber = [&] {
    auto g = std::make_unique<TAcquireFakeGrabber>();
    g->Form = form.get();
    g->MinimisedWhenGrabbed = &minimised;
    return g;
  };
  std::vector<bool> asked;
  QRect answer(110, 70, 50, 40);
  // Reads `answer` by reference, so assigning to it changes the next reply; an empty rectangle
  // stands for leaving with Esc.
  form->ChooseCaptureArea = [&](const TBitmap32& desktop, const QPoint& origin, bool pickPoint, QRect& chosen) {
    EXPECT_EQ(desktop.Width(), 300);
    EXPECT_EQ(origin, QPoint(100, 50));
    asked.push_back(pickPoint);
    if (answer.isEmpty()) return false;
    chosen = answer;
    return true;
  };
  form->UntitledCount = 9;
  form->CaptureSelection1->trigger();
  EXPECT_TRUE(minimised);
  EXPECT_FALSE(form->isMinimized());
  ASSERT_EQ(Documents().size(), 1u);
  TChildForm* doc = Documents()[0];
  ExpectAcquiredDocument(doc, "UNTITLED9", 50, 40, 90);
  // The rectangle's own pixels: desktop (10, 20) at its top left.
  const TBitmap32* layer = doc->ImageLayer(0)->Bitmap();
  EXPECT_EQ(layer->ScanLine(0)[0], 0xFF000000u | 10u << 8 | 20u);
  // The opposite corner: column 10 + 49 and row 20 + 39 are both 59, which shows that the size was
  // cut right as well as the origin.
  EXPECT_EQ(layer->ScanLine(39)[49], 0xFF000000u | 59u << 8 | 59u);
  EXPECT_FALSE(doc->isMaximized());

  // Esc in the capture window: nothing.
  form->CaptureDelay = 0;
  answer = QRect();
  form->CaptureSelection1->trigger();
  EXPECT_EQ(Documents().size(), 1u);
  // The first capture moved the counter from 9 to 10; the cancelled one left it there.
  EXPECT_EQ(form->UntitledCount, 10);

  // With MaxImage the new window comes maximized.
  form->MaxImage = true;
  // Exactly the whole desktop: its origin and its full 300 x 200.
  answer = QRect(100, 50, 300, 200);
  form->CaptureSelection1->trigger();
  ASSERT_EQ(Documents().size(), 2u);
  ExpectAcquiredDocument(Documents()[1], "UNTITLED10", 300, 200, 90);
  EXPECT_TRUE(Documents()[1]->isMaximized());
  // All three runs asked for a rectangle and not a point, the cancelled one included.
  EXPECT_EQ(asked, (std::vector<bool>{false, false, false}));
}

// One hook set serves all three items, but only the window object asks for a point. Its answer is
// a 1 x 1 rectangle whose corner is then passed on to find the window there.
TEST_F(AcquireCommands, TheOtherCaptureItemsTakeTheirPartOfTheDesktop) {
  QPoint asked;
  form->MakeGrabber = [&] {
    auto g = std::make_unique<TAcquireFakeGrabber>();
    g->Form = form.get();
    g->AskedPoint = &asked;
    return g;
  };
  form->ChooseCaptureArea = [](const TBitmap32&, const QPoint&, bool pickPoint, QRect& chosen) {
    EXPECT_TRUE(pickPoint);
    chosen = QRect(210, 105, 1, 1);
    return true;
  };
  // TopLeft is the window's corner less the desktop's origin (100, 50): (130, 60) gives column 30,
  // row 10, and (200, 100) gives column 100, row 50.
  struct TCase {
    QAction* Item;
    int32_t Width, Height;
    uint32_t TopLeft;
  };
  const TCase cases[] = {
      {form->CaptureDesktop1, 300, 200, 0xFF000000u},
      {form->CaptureActiveWindow1, 40, 30, 0xFF000000u | 30u << 8 | 10u},
      {form->CaptureActiveObject1, 25, 15, 0xFF000000u | 100u << 8 | 50u},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Item->text().toStdString());
    const size_t before = Documents().size();
    c.Item->trigger();
    ASSERT_EQ(Documents().size(), before + 1);
    TChildForm* doc = Documents().back();
    // The document's own title is passed in, so the caption is not tested here, only the rest.
    ExpectAcquiredDocument(doc, doc->windowTitle().toStdString(), c.Width, c.Height, 90);
    EXPECT_EQ(doc->ImageLayer(0)->Bitmap()->ScanLine(0)[0], c.TopLeft);
  }
  // Only the lookup of a window at a point writes this, so the desktop and active window items
  // cannot have set it.
  EXPECT_EQ(asked, QPoint(210, 105));
}

TEST_F(AcquireCommands, ADisplayThatCannotBeReadGivesNoDocument) {
  // The offscreen display of the tests lets nothing read the screen.
  form->CaptureDesktop1->trigger();
  form->CaptureActiveWindow1->trigger();
  EXPECT_TRUE(Documents().empty());
  // The same outcome through the double, whose grab fails by choice. No hook for choosing an area
  // is set, as the command must give up before it gets that far.
  form->MakeGrabber = [&] {
    auto g = std::make_unique<TAcquireFakeGrabber>();
    g->Form = form.get();
    g->Readable = false;
    return g;
  };
  form->CaptureSelection1->trigger();
  EXPECT_TRUE(Documents().empty());
  EXPECT_EQ(form->UntitledCount, 1);
  // The window must come back after a failed grab too, not only after a good one.
  EXPECT_FALSE(form->isMinimized());
}

// The first call goes straight to the handler, with no document open; the second goes through the
// menu action. The strings start as "unseen" so that an empty label proves the dialog was really
// looked at.
TEST_F(AcquireCommands, PrintNamesTheActiveDocumentOnly) {
  std::string label = "unseen", hint = "unseen";
  int32_t shown = 0;
  form->RunModal = [&](QDialog& d) {
    auto* f = dynamic_cast<TLayoutform*>(&d);
    EXPECT_NE(f, nullptr);
    if (!f) return 2;
    ++shown;
    label = f->Label13->text().toStdString();
    hint = f->Label13->toolTip().toStdString();
    return 2;
  };
  // No document: the dialog with its label as it was made.
  form->SelectPrinter1Click();
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(label, "");
  EXPECT_EQ(hint, "");

  const std::string path = env / "card.png";
  TRawImage raw;
  raw.Width = 3, raw.Height = 2;
  raw.Pixels.assign(6, 0xFF336699u);
  WriteImageFile(path, raw, TImagePackParams{});
  form->OpenImageFile(path);
  ASSERT_NE(form->NewDocument, nullptr);
  form->MDIClient->setActiveSubWindow(form->NewDocument);
  // Triggering a disabled action does nothing, so a disabled item would otherwise show up only as
  // a puzzling count below.
  ASSERT_TRUE(form->SelectPrinter1->isEnabled());
  form->SelectPrinter1->trigger();
  EXPECT_EQ(shown, 2);
  // The name without its folder, in the hint as well as in the label.
  EXPECT_EQ(label, "card.png");
  EXPECT_EQ(hint, "card.png");
}

// Every menu path the shipped assistants name ("Effects > Color > Brightness") is a path of the
// main window's menus.
TEST_F(AcquireCommands, ShippedAssistantsNameMenuItemsThatExist) {
  const std::filesystem::path folder = std::filesystem::path(BRM_SOURCE_ROOT) / "data" / "Assistants";
  // Matches bold text with at least one " &gt; " in it, so ordinary bold words are not taken for
  // menu paths.
  const QRegularExpression path(QStringLiteral("<b>([^<]+?(?: &gt; [^<]+?)+)</b>"));
  int named = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    QFile file(QString::fromStdString(entry.path().string()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Line breaks become single spaces, so a path wrapped in the file still matches.
    const QString html = QString::fromUtf8(file.readAll()).simplified();
    for (auto it = path.globalMatch(html); it.hasNext();) {
      const QStringList steps = it.next().captured(1).split(QStringLiteral(" &gt; "));
      // The walk starts at the menu bar and goes one menu deeper with each step.
      QList<QAction*> level = form->menuBar()->actions();
      QAction* found = nullptr;
      for (const QString& step : steps) {
        found = nullptr;
        for (QAction* a : level)
          if (a->text().remove('&').trimmed() == step) found = a;
        if (!found) break;
        // An item without a submenu leaves an empty level, so a path that goes on past it is
        // reported as not found.
        level = found->menu() ? found->menu()->actions() : QList<QAction*>{};
      }
      EXPECT_NE(found, nullptr) << entry.path().filename() << ": " << steps.join(" > ").toStdString();
      ++named;
    }
  }
  // Without this the test would pass if the pattern stopped matching or the folder held no paths.
  EXPECT_GT(named, 5);
}

// WzdPopupForm points to the newest palette, so the first one is kept in a variable to show that
// it stays open while others come and go.
TEST_F(AcquireCommands, AssistantsOpensANewPaletteEachTime) {
  const std::string file = env / "tour.ast";
  test::WriteFile(file, "<p><a name=\"Step1\"></a>One</p><p><a name=\"Step2\"></a>Two</p>");
  std::vector<TOpenRequest> requests;
  form->OpenFileDialog = [&](TOpenRequest& r) {
    requests.push_back(r);
    r.FileName = file;
    return true;
  };
  QAction* item = nullptr;
  for (QAction* a : form->Help1->actions())
    if (a->text() == "Assistants...") item = a;
  ASSERT_NE(item, nullptr);
  item->trigger();
  TWzdPopupForm* first = WzdPopupForm;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->parentWidget(), form.get());
  EXPECT_TRUE(first->isVisible());
  EXPECT_EQ(first->FileName, file);
  // The second step is known from the file's "Step2" anchor, which shows that the text was loaded
  // and not just its name kept.
  EXPECT_TRUE(first->HasStep(2));
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].Title, "Select an Assistant");
  EXPECT_EQ(requests[0].Filter, "Assistant File (AST)|*.AST|All files (*.*)|*.*");

  // The program's own selector hands the name with its separator, which goes.
  form->TMainSettings::UseMVStyle = true;
  std::string selectorFilter;
  form->OpenSelector = [&](TOpenRequest& r) {
    selectorFilter = r.Filter;
    r.FileName = file + "|";
    return true;
  };
  item->trigger();
  ASSERT_NE(WzdPopupForm, first);
  EXPECT_TRUE(first->isVisible());
  EXPECT_EQ(WzdPopupForm->FileName, file);
  // The selector gets its own filter text, not the one the picture dialog was given above.
  EXPECT_EQ(selectorFilter, "Brightmere Assistant File|*.ast;");

  // Cancel in the selector or in the picture dialog: the message and a Close button that closes
  // the window.
  form->OpenSelector = [](TOpenRequest&) { return false; };
  form->OpenFileDialog = [](TOpenRequest&) { return false; };
  // UseMVStyle decides which of the two choosers is asked, so one pass cancels the selector and
  // the other the dialog.
  for (bool selector : {true, false}) {
    SCOPED_TRACE(selector);
    form->TMainSettings::UseMVStyle = selector;
    item->trigger();
    TWzdPopupForm* cancelled = WzdPopupForm;
    ASSERT_NE(cancelled, first);
    EXPECT_TRUE(cancelled->FileName.empty());
    EXPECT_EQ(cancelled->Memo1->toPlainText().toStdString(), "No Assistant Selected");
    EXPECT_FALSE(cancelled->RichViewEdit1->isVisibleTo(cancelled));
    EXPECT_EQ(cancelled->QelBitBtn1->text().toStdString(), "Close");
    cancelled->QelBitBtn1->click();
    EXPECT_FALSE(cancelled->isVisible());
  }
  // Closing the cancelled palettes closed only those.
  EXPECT_TRUE(first->isVisible());
}

TEST_F(AcquireCommands, TheLayoutsGridColourIsPickedFromTheColourPopUpAndCancelKeepsIt) {
  struct Case {
    int key;  // how the pop-up is left: Enter takes the colour, Esc keeps the old one
    uint32_t expected;
  };
  for (const Case c : {Case{Qt::Key_Return, 0xFF123456u}, Case{Qt::Key_Escape, 0xFF102030u}}) {
    SCOPED_TRACE(c.key);
    uint32_t result = 0;
    bool popped = false;
    // The pop-up is opened from inside the hook because the layout form exists only while its
    // dialog is being run.
    form->RunModal = [&](QDialog& d) {
      auto* f = dynamic_cast<TLayoutform*>(&d);
      if (!f) return 2;
      f->GridColor = 0xFF102030u;
      // The colour is typed into the red, green and blue boxes of the pop-up.
      QTimer::singleShot(0, f, [&, f] {
        TColorPalette* palette = nullptr;
        for (QObject* child : f->children())
          if (auto* p = dynamic_cast<TColorPalette*>(child)) palette = p;
        if (!palette) return;
        // Noted while the pop-up is open; it stays false if no palette was found.
        popped = palette->isVisible();
        // 18, 52 and 86 are 0x12, 0x34 and 0x56, hence 0xFF123456 after Enter. Setting the text
        // from code does not count as an edit by the user, so each box's change handler is called
        // directly.
        palette->RedEdit->setText("18");
        palette->RedEditChange();
        palette->GreenEdit->setText("52");
        palette->GreenEditChange();
        palette->BlueEdit->setText("86");
        palette->BlueEditChange();
        QKeyEvent key(QEvent::KeyPress, c.key, Qt::NoModifier);
        // The key goes to the layout form, not to the palette, so the form has to pass it on or
        // act on it while the pop-up is open.
        QApplication::sendEvent(f, &key);
      });
      f->FillPatternButtonClick();
      result = f->GridColor;
      return 2;
    };
    form->SelectPrinter1Click();
    form->RunModal = nullptr;
    EXPECT_TRUE(popped);
    EXPECT_EQ(result, c.expected);
  }
}

// Without an answering hook the skinned open dialog itself is shown; leaving it with Cancel
// chooses no assistant, whatever name the window held before.
TEST_F(AcquireCommands, CancellingTheOpenDialogChoosesNoAssistant) {
  form->OpenFileDialog = nullptr;
  form->TMainSettings::UseMVStyle = false;
  QAction* item = nullptr;
  for (QAction* a : form->Help1->actions())
    if (a->text() == "Assistants...") item = a;
  ASSERT_NE(item, nullptr);
  QString shownTitle;
  // Set before the command because the dialog blocks inside trigger; the timer then fires in the
  // dialog's own event loop. If some other window is active, the title stays empty and the check
  // below fails.
  QTimer::singleShot(0, [&] {
    if (auto* dialog = dynamic_cast<TspOpenDlgForm*>(QApplication::activeModalWidget())) {
      shownTitle = dialog->windowTitle();
      dialog->reject();
    }
  });
  item->trigger();
  TWzdPopupForm* cancelled = WzdPopupForm;
  ASSERT_NE(cancelled, nullptr);
  EXPECT_EQ(shownTitle.toStdString(), "Select an Assistant");
  EXPECT_EQ(cancelled->FileName, "");
  EXPECT_EQ(cancelled->Memo1->toPlainText().toStdString(), "No Assistant Selected");
  EXPECT_FALSE(cancelled->RichViewEdit1->isVisibleTo(cancelled));
  EXPECT_EQ(cancelled->QelBitBtn1->text().toStdString(), "Close");
  cancelled->QelBitBtn1->click();
}

}  // namespace
}  // namespace brm
