// The main window's side of acquisition: the scanner routes of the UseAltTwain setting, the
// screen captures, and the new untitled document each acquired picture becomes.
#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QMdiArea>
#include <QPointer>
#include <QTimer>
#include <algorithm>

#include "commands/acquire_commands.h"
#include "document/child_form.h"
#include "document/layer_commands.h"
#include "files/scanner.h"
#include "mainwindow/main_documents.h"
#include "mainwindow/main_form.h"
#include "raster/bitmap_layer.h"
#include "raster/paint_context.h"
#include "shared/controls/ruler.h"
#include "shared/dialogs/alert.h"
#include "shared/dialogs/capture_window.h"
#include "shared/screen_capture.h"
#include "shared/shared_routines.h"
#include "views/image32.h"

namespace brm {

namespace {

// Sets the wait cursor for as long as the object lives, so an exception on the way out still
// restores it. Qt keeps override cursors on a stack and one set needs one restore; copying is
// forbidden because a copy would restore a second time.
struct TAcquireWaitCursor {
  TAcquireWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TAcquireWaitCursor() { QApplication::restoreOverrideCursor(); }
  TAcquireWaitCursor(const TAcquireWaitCursor&) = delete;
  TAcquireWaitCursor& operator=(const TAcquireWaitCursor&) = delete;
};

}  // namespace

// Fills the view first, since the size label and the window fit read the picture's size from it,
// then the rulers, labels and colours, and adds the layer last. `by` selects the resolution rule,
// the order of the layer and tool steps, and whether the main window is shown again.
TChildForm* TMainForm::NewAcquiredDocument(const TBitmap32& picture, int32_t dpiX, int32_t dpiY, TAcquiredBy by) {
  TChildForm* doc = MakeDocument();
  doc->setWindowTitle(QString::fromStdString("UNTITLED" + std::to_string(UntitledCount)));
  ++UntitledCount;
  TAcquireWaitCursor wait;
  TBitmap32* view = doc->ImgView321->Bitmap();
  view->Assign(&picture);
  if (by == TAcquiredBy::Capture) {
    // A capture takes 90 here whatever `dpiX` and `dpiY` say.
    doc->RsRuler1->SetDPI(90);
    doc->RsRuler2->SetDPI(90);
  } else {
    // A page that reports 0 gets 75, one scanned at 300 keeps 300; the two axes are treated apart.
    doc->RsRuler1->SetDPI(std::max(75, dpiX));
    doc->RsRuler2->SetDPI(std::max(75, dpiY));
  }
  doc->ColorLabelTag = 4;
  doc->ColorLabel->setText("16M Colors");
  doc->ColorLabel->setFixedWidth(81);
  doc->SizeLabel->setText(QString("%1 x %2").arg(view->Width()).arg(view->Height()));
  doc->SizeLabel->setFixedWidth(81);
  // Black and white stand unless SwatchColors writes other colours.
  TColor first = 0, second = 0xFFFFFF;
  documentHost_->SwatchColors(first, second);
  doc->LeftColor = first;
  doc->RightColor = second;
  UpdateToolbarButtons();
  doc->SaveUndo();
  const auto showToolBox = [this] {
    documentHost_->SetToolBoxBarVisible(!AutoHide);
    if (DockableForm) DockableForm->show();
  };
  showToolBox();
  FitDocumentWindow(doc, view->Width(), view->Height(), 44, 0);
  documentHost_->UpdateColorButtons();
  doc->Modified = true;
  // One of the two UpdateToolState calls below runs: after AddLayer for Component and Capture,
  // before it for the other routes.
  const bool layerFirst = by == TAcquiredBy::Component || by == TAcquiredBy::Capture;
  if (!layerFirst) doc->UpdateToolState();
  AddLayer(*doc);
  if (layerFirst) doc->UpdateToolState();
  // Must follow AddLayer, because the stroke source is filled from the active layer's bitmap. The
  // bitmap is made on first need and reused afterwards.
  if (TPaintContext* ctx = doc->PaintContext()) {
    if (!ctx->StrokeSource()) ctx->StrokeSource() = new TBitmap32;
    ctx->StrokeSource()->Assign(doc->ActiveLayer->Bitmap());
  }
  if (by == TAcquiredBy::Component) showToolBox();
  ApplyMaximizeRule(doc);
  // The ImagePack and ImagingLibrary routes leave the main window's visibility as it is.
  if (by == TAcquiredBy::Component || by == TAcquiredBy::Plain || by == TAcquiredBy::Capture) setVisible(true);
  UpdateToolbarButtons();
  return doc;
}

// ------------------------------------------------------------------ scanners

std::unique_ptr<TScanner> TMainForm::StartScanner() {
  // A MakeScanner that is set takes precedence over the system's scanner. Null stands both for no
  // scanner object and for one that would not start, so callers need a single test.
  std::unique_ptr<TScanner> scanner = MakeScanner ? MakeScanner() : MakeSystemScanner();
  if (!scanner || !scanner->Start()) return nullptr;
  return scanner;
}

// `device` goes in as the name handed to the form and comes out changed only when the dialog is
// accepted with a non-empty choice; on false it is as it was.
bool TMainForm::ChooseScanDevice(TScanner& scanner, std::string& device) {
  // Shown also without devices, so that the user learns that none was found.
  const std::vector<TScanDevice> devices = scanner.Devices();
  TScanSourceForm form(devices, device, this);
  if (RunDialog(form) != 1) return false;
  const std::string chosen = form.Chosen();
  if (chosen.empty()) return false;
  device = chosen;
  return true;
}

// Works on a copy of ScanDevice and stores it back only after a choice. The session ends with the
// method, so a scan that follows starts its own.
void TMainForm::SelectScanner1Click() {
  std::unique_ptr<TScanner> scanner = StartScanner();
  if (!scanner) return;
  std::string device = ScanDevice;
  if (ChooseScanDevice(*scanner, device)) ScanDevice = device;
}

// The Component route has its own device list and settings form, so it leaves before the shared
// steps. For the others SelectScanner1Click reports nothing back, and the scan goes on after a
// Cancel too.
void TMainForm::Acquire1Click() {
  const TTwainRoute route = TwainRouteOf(UseAltTwain);
  if (route == TTwainRoute::Component) {
    AcquirefromDigitalCamera1Click();
    return;
  }
  // The route's own device list first; Cancel keeps the device chosen before.
  SelectScanner1Click();
  switch (route) {
    case TTwainRoute::ImagePack: ImageEnTwain(); break;
    case TTwainRoute::ImagingLibrary: ImageMantwain(); break;
    default: PlainTwain(); break;
  }
}

void TMainForm::ImageEnTwain() { ScanOnePage(TAcquiredBy::ImagePack); }
void TMainForm::ImageMantwain() { ScanOnePage(TAcquiredBy::ImagingLibrary); }
void TMainForm::PlainTwain() { ScanOnePage(TAcquiredBy::Plain); }

// The common body of the three single-page routes; `by` has no effect on the scan and is passed on
// to NewAcquiredDocument.
void TMainForm::ScanOnePage(TAcquiredBy by) {
  try {
    std::unique_ptr<TScanner> scanner = StartScanner();
    if (!scanner) return;
    const std::vector<TScanDevice> devices = scanner->Devices();
    // The device chosen, or the first one while none is (or the chosen one is gone).
    auto device =
        std::find_if(devices.begin(), devices.end(), [this](const TScanDevice& d) { return d.Name == ScanDevice; });
    // In an empty list begin equals end, so the second test catches it before the iterator is
    // dereferenced.
    if (device == devices.end()) device = devices.begin();
    if (device == devices.end()) return;
    TScanChoices choices;
    if (!scanner->Choices(device->Name, choices)) return;
    TScanForm form(*device, choices, this);
    if (RunDialog(form) != 1) return;
    TBitmap32 picture;
    // The picture is taken inside the callback, and false ends the scan after that page. The
    // document is made once Scan has returned; if no page came, `picture` is still empty.
    scanner->Scan(device->Name, form.Settings(), 1, [&](const TScannedPage& page) {
      picture.Assign(page.Picture);
      ScanDpiX = page.DpiX;
      ScanDpiY = page.DpiY;
      return false;
    });
    // A cancelled or failed scan makes no document.
    if (picture.Empty()) return;
    NewAcquiredDocument(picture, ScanDpiX, ScanDpiY, by);
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
  }
}

void TMainForm::AcquirefromDigitalCamera1Click() {
  try {
    // A new session every time, so that devices plugged in since are found.
    std::unique_ptr<TScanner> scanner = StartScanner();
    if (!scanner) {
      PlainMessageBox(AppTitle, "Twain is not installed.");
      return;
    }
    // The choice starts empty and stays local: ScanDevice, which the single-page routes use, is
    // not changed here.
    std::string device;
    if (!ChooseScanDevice(*scanner, device)) return;
    // The chooser gives back a name, but the settings form needs the whole device record, so the
    // list is read again. A device gone in the meantime ends the command.
    const std::vector<TScanDevice> devices = scanner->Devices();
    const auto found =
        std::find_if(devices.begin(), devices.end(), [&](const TScanDevice& d) { return d.Name == device; });
    if (found == devices.end()) return;
    TScanChoices choices;
    if (!scanner->Choices(device, choices)) return;
    TScanForm form(*found, choices, this);
    if (RunDialog(form) != 1) return;
    const TScanSettings settings = form.Settings();
    // A sheet feeder delivers every page it holds; anything else one page.
    int32_t index = 0;
    // Pages become documents while the scan is still running. The resolution members are set
    // before TwainAcquire, which reads them instead of taking them as arguments.
    scanner->Scan(device, settings, IsFeederSource(settings.Source) ? 0 : 1, [&](const TScannedPage& page) {
      ScanDpiX = page.DpiX;
      ScanDpiY = page.DpiY;
      bool cancel = false;
      TwainAcquire(nullptr, index++, *page.Picture, cancel);
      return !cancel;
    });
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
  }
}

// An empty page is passed over without cancelling, so the scan goes on to the next one.
void TMainForm::TwainAcquire(QObject*, int32_t, const TBitmap32& image, bool& cancel) {
  cancel = false;
  if (image.Empty()) return;
  NewAcquiredDocument(image, ScanDpiX, ScanDpiY, TAcquiredBy::Component);
}

// ------------------------------------------------------------------ screen capture

void TMainForm::AcquirefromScreenCapture1Click(int32_t item) {
  // `item` must be the number of a TCaptureItem; another value matches no case below, leaves
  // `picture` empty and makes no document.
  const auto what = TCaptureItem(item);
  std::unique_ptr<TScreenGrabber> grabber = MakeGrabber ? MakeGrabber() : MakeScreenGrabber();
  if (!grabber) return;
  // The main window steps aside while the screen is read, and comes back afterwards.
  const Qt::WindowStates before = windowState();
  // Turns null if the form is destroyed while events run during the delay or the area choice. It
  // is tested after those waits, before members are touched again.
  QPointer<TMainForm> self(this);
  showMinimized();
  if (CaptureDelay > 0) {
    // A local event loop instead of a sleep, so that the minimizing and other events are handled
    // during the delay. CaptureDelay is in milliseconds.
    QEventLoop wait;
    QTimer::singleShot(CaptureDelay, &wait, &QEventLoop::quit);
    wait.exec();
  }
  if (!self) return;
  TBitmap32 desktop, picture;
  QPoint origin;
  try {
    if (grabber->GrabDesktop(desktop, origin)) {
      QRect area;
      switch (what) {
        case TCaptureItem::Desktop: picture.Assign(&desktop); break;
        case TCaptureItem::ActiveWindow:
          if (grabber->ActiveWindowRect(area)) CropDesktop(desktop, origin, area, picture);
          break;
        case TCaptureItem::WindowObject:
        case TCaptureItem::Selection: {
          const bool pickPoint = what == TCaptureItem::WindowObject;
          bool chosen = false;
          // The capture window's own id, passed to WindowRectAt with the picked point; it stays 0
          // when ChooseCaptureArea makes the choice.
          uintptr_t own = 0;
          if (ChooseCaptureArea) {
            chosen = ChooseCaptureArea(desktop, origin, pickPoint, area);
          } else {
            TCaptureWindow window(desktop, origin, pickPoint);
            own = uintptr_t(window.winId());
            chosen = window.Choose(area);
          }
          if (!self || !chosen) break;
          // For a window pick, `area` so far matters only for its top left corner, the picked
          // point; WindowRectAt replaces it with the window's rectangle. A selection is cropped as
          // drawn.
          if (pickPoint && !grabber->WindowRectAt(area.topLeft(), own, area)) break;
          CropDesktop(desktop, origin, area, picture);
          break;
        }
      }
    }
  } catch (const std::exception& e) {
    if (self) ShowExceptionMessage(e);
  }
  if (!self) return;
  // Brings back a maximized or full-screen state, but drops the minimized flag so that the window
  // reappears even if it was minimized before.
  setWindowState(before & ~Qt::WindowMinimized);
  show();
  // A capture that gave nothing (a cancel, a display that cannot be read) makes no document.
  if (picture.Empty()) return;
  try {
    NewAcquiredDocument(picture, 90, 90, TAcquiredBy::Capture);
    if (DockableForm) DockableForm->show();
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
  }
}

}  // namespace brm
