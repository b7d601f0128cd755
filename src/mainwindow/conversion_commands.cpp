// The File commands that open pictures in a converted form: a new animation from pictures, resized
// copies opened as documents, and one picture cut into frames.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QProgressBar>
#include <QSpinBox>
#include <QTabBar>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "codecs/avi_file.h"
#include "codecs/format_table.h"
#include "codecs/picture_io.h"
#include "commands/canvas_size.h"
#include "document/animation_frames.h"
#include "document/child_form.h"
#include "document/document_host.h"
#include "document/layer_commands.h"
#include "files/image_pack.h"
#include "mainwindow/conversion_commands.h"
#include "mainwindow/main_documents.h"
#include "mainwindow/main_form.h"
#include "platform/file_names.h"
#include "raster/bitmap_layer.h"
#include "raster/paint_context.h"
#include "raster/palette.h"
#include "shared/controls/ruler.h"
#include "shared/dialogs/alert.h"
#include "shared/dialogs/balloon.h"
#include "shared/dialogs/progress.h"
#include "shared/dialogs/size_dialogs.h"
#include "shared/shared_routines.h"
#include "views/image32.h"

namespace brm {

namespace {

// False for a folder as well as for a missing file.
bool IsExistingFile(const std::string& name) { return QFileInfo(QString::fromStdString(name)).isFile(); }

}  // namespace

// `params` works both ways: the backgrounds and page index are set here before the read, and
// callers use the resolution, palette and sample facts found in it afterwards. A failed read
// throws to the caller, before `picture` is resized.
void ReadPicture(const std::string& fileName, TBitmap32& picture, TImagePackParams& params, uint32_t paper,
                 int32_t index) {
  // GIF and PNG take the paper colour with full alpha, icons with the alpha bits cleared:
  // 0xFFC0C0C0 becomes 0x00C0C0C0 for an icon.
  params.GifFillColor = paper | 0xFF000000u;
  params.PngBackground = paper | 0xFF000000u;
  params.PngOverBackground = true;
  params.IconBackground = paper & 0x00FFFFFFu;
  params.ImageIndex = index;
  TRawImage raw;
  ReadImageFile(fileName, raw, params);
  picture.SetSize(raw.Width, raw.Height);
  // The copy relies on SetSize having made room for all of raw's pixels; an image without pixels
  // skips it.
  if (!raw.Pixels.empty()) std::copy(raw.Pixels.begin(), raw.Pixels.end(), picture.Bits());
}

namespace {

// Reads the size from the view, so it has to be called again after the view gets a picture of
// another size.
void SetLabels(TChildForm& doc, int32_t code, const std::string& label) {
  doc.ColorLabelTag = code;
  doc.ColorLabel->setText(QString::fromStdString(label));
  doc.ColorLabel->setFixedWidth(81);
  const TBitmap32* view = doc.ImgView321->Bitmap();
  doc.SizeLabel->setText(
      QString::fromStdString(std::to_string(view->Width()) + " x " + std::to_string(view->Height())));
  doc.SizeLabel->setFixedWidth(81);
}

}  // namespace

// Takes the extension in upper case, as UpperExtension gives it. True means that the format can
// hold pages, not that a given file has several; an unknown extension gives false.
bool HasPages(const std::string& upperExt) {
  const TPictureFormat* format = FormatOfExtension(upperExt);
  if (!format) return false;
  return format->Open == TOpenRoute::GifFrames || format->Open == TOpenRoute::TiffPages ||
         format->Open == TOpenRoute::AviFrames;
}

// `c` is the size of the palette; 0 means that the picture has none and is labelled as true
// colour.
void AnimationDepthOfColorCount(int32_t c, int32_t& code, std::string& label) {
  if (c == 0) {
    code = 4;
    label = "16M Colors";
    return;
  }
  // For example 2 colours give code 0, 16 give 1, 17 to 256 give 3 and 257 gives 4.
  code = c == 2 ? 0 : c > 256 ? 4 : c > 16 ? 3 : 1;
  label = std::to_string(c) + " colors";
}

void StripDepthOfSamples(int32_t bitsPerSample, int32_t samplesPerPixel, int32_t& code, std::string& label) {
  // The samples times two to the power of the bits: 1 sample of 8 bits gives 256, 3 samples of 8
  // bits give 768 and so "16M Colors". The clamp and the 64-bit type keep odd values from a file
  // within a valid shift.
  const int64_t n = int64_t(samplesPerPixel) << std::clamp(bitsPerSample, 0, 32);
  if (n > 256) {
    code = 4;
    label = "16M Colors";
    return;
  }
  // So 256 gives code 3, 16 gives 1 and 2 gives 0.
  code = n > 16 ? 3 : n > 2 ? 1 : 0;
  label = std::to_string(n) + " colors";
}

void TMainForm::Newanimationfromimage1Click() {
  std::vector<std::string> names;
  try {
    if (!ChoosePictures(true, FileFilter(TFileFilter::ConversionSelector), FileFilter(TFileFilter::NewAnimationDialog),
                        true, names))
      return;
  } catch (const std::exception& e) {
    // A failing chooser ends the command here, before a document is made or UntitledCount moves
    // on.
    ShowExceptionMessage(e);
    return;
  }
  if (!UseMVStyle) {
    // The folder of the first chosen file that exists becomes the picture folder; missing ones are
    // passed over.
    for (const std::string& n : names)
      if (IsExistingFile(n)) {
        ImageDir = ExtractDir(n);
        break;
      }
  }
  TChildForm* doc = MakeDocument();
  doc->setWindowTitle(QString::fromStdString("UNTITLED" + std::to_string(UntitledCount)));
  ++UntitledCount;
  doc->IsAnimation = 1;
  doc->AniPanel->show();
  doc->AniPanel->Label12->show();
  TBitmap32* view = doc->ImgView321->Bitmap();
  const uint32_t paper = OpaqueOfWinColor(PaperColor);
  // Every chosen picture that exists becomes a frame of its own, at the first picture's size.
  bool first = true;
  // `first` stays true past missing and unreadable files, so the first picture that loads sets the
  // size, resolution, labels and palette.
  for (const std::string& name : names) {
    if (!IsExistingFile(name)) continue;
    TBitmap32 picture;
    TImagePackParams params;
    try {
      ReadPicture(name, picture, params, paper);
    } catch (const std::exception& e) {
      // One unreadable file is reported and costs its own frame; the others are still added.
      ShowExceptionMessage(e);
      continue;
    }
    if (first) {
      doc->RsRuler1->SetDPI(std::max(75, params.DpiX));
      doc->RsRuler2->SetDPI(std::max(75, params.DpiY));
      int32_t code = 4;
      std::string label;
      // A picture without a palette has size 0 here and gets "16M Colors".
      AnimationDepthOfColorCount(int32_t(params.Palette.size()), code, label);
      SetLabels(*doc, code, label);
      SetPaletteColors(ProgramPalette, params.Palette);
      view->Assign(&picture);
    } else {
      // The whole picture is stretched onto the whole view without keeping its proportions: a 200
      // x 100 picture in a 100 x 100 view is squeezed to half its width. The view serves as the
      // canvas from which the frame's layer is filled below.
      picture.SetStretchFilter(sfNearest);
      view->DrawRects(TRect{0, 0, view->Width(), view->Height()}, TRect{0, 0, picture.Width(), picture.Height()},
                      &picture);
    }
    // Counted from the layers present, not from the place in the list, so skipped files leave no
    // gap in the numbers.
    const int32_t number = doc->ImageLayerCount() + 1;
    AddLayer(*doc, "Frame " + std::to_string(number));
    doc->ActiveLayer->Bitmap()->Assign(view);
    first = false;
  }
  if (first) AddLayer(*doc, "Frame 1");  // nothing readable: one frame of the view's picture
  // By now there is at least one layer, so index 0 exists. The view still shows the last frame
  // drawn and is put back to the first.
  doc->ActiveLayer = doc->ImageLayer(0);
  view->Assign(doc->ActiveLayer->Bitmap());
  doc->AniPanel->HomeBtnClick();
  // Keeps the code and text but reads the size again; when no file could be read, this is the
  // first time the size label is set.
  SetLabels(*doc, doc->ColorLabelTag, doc->ColorLabel->text().toStdString());
  if (TPaintContext* ctx = doc->PaintContext()) {
    if (!ctx->StrokeSource()) ctx->StrokeSource() = new TBitmap32;
    ctx->StrokeSource()->Assign(doc->ActiveLayer->Bitmap());
  }
  // Comes after the frames are complete, so that the saved state includes them.
  doc->History.SaveUndo();
  doc->Modified = true;
  UpdateToolbarButtons();
  if (DockableForm) DockableForm->show();
  ShowNewDocument(doc);
}

// Each file gets its own dialog, and its pages are resized, written to a temporary BMP file and
// opened from there. One try spans all files: an exception ends the whole command, while documents
// opened before it stay.
void TMainForm::OpenImageafterResizing1Click() {
  std::vector<std::string> names;
  const bool selector = UseMVStyle;
  int32_t opened = 0;
  try {
    if (!ChoosePictures(selector, FileFilter(TFileFilter::ConversionSelector), FileFilter(TFileFilter::ResizeDialog),
                        false, names))
      return;
    const uint32_t paper = OpaqueOfWinColor(PaperColor);
    for (const std::string& name : names) {
      if (!IsExistingFile(name)) {
        ShowAlert("Error", "Unable to open file " + name);
        continue;
      }
      ImageDir = ExtractDir(name);
      TBitmap32 picture;
      TImagePackParams params;
      // This read supplies the starting size and resolution for the dialog; the pages are read
      // again further down.
      ReadPicture(name, picture, params, paper);
      TEnlargeForm dialog(this);
      dialog.setWindowTitle("Resize Image");
      dialog.CheckBox2->show();
      dialog.CheckBox1->hide();
      dialog.SpinEdit1->setValue(picture.Width());
      dialog.SpinEdit2->setValue(picture.Height());
      dialog.ImageWidth = picture.Width();
      dialog.ImageHeight = picture.Height();
      // A file without a resolution is taken at 96 dots per inch, so lengths never give 0 pixels.
      dialog.DpiX = params.DpiX > 0 ? params.DpiX : 96;
      dialog.DpiY = params.DpiY > 0 ? params.DpiY : 96;
      // Cancel skips this file only; the next one gets its own dialog.
      if (RunDialog(dialog) != 1) continue;
      // The pages: GIF, TIFF and AVI files give theirs; other files one.
      const std::string E = UpperExtension(name);
      // HasPages is false for an unknown extension, so the format is not null where it is
      // dereferenced.
      const TOpenRoute route = HasPages(E) ? FormatOfExtension(E)->Open : TOpenRoute::Picture;
      int32_t pages = 0;
      std::unique_ptr<TAviFile> avi;
      if (route == TOpenRoute::GifFrames || route == TOpenRoute::TiffPages) {
        TImagePackParams facts;
        ReadImageParams(name, facts);
        pages = route == TOpenRoute::GifFrames ? facts.GifImageCount : facts.TiffPageCount;
      } else if (route == TOpenRoute::AviFrames) {
        avi = TAviFile::Open(name);
        // An AVI file that does not open counts 0 pages and is then read through ReadPicture like
        // a single picture.
        pages = avi ? avi->FrameCount() : 0;
      }
      const std::string base = StripExtension(FileNamePart(name));
      std::vector<std::string> pageNames;
      // In selector style a single picture "a" becomes "a 1.bmp", numbered by the copies opened so
      // far, and all pages of a paged file share "a_Resized.bmp". Sharing works because each file
      // is deleted before the next is written. In dialog style the pages are "a 1.bmp", "a 2.bmp"
      // and so on.
      if (selector) {
        if (pages < 1)
          pageNames.push_back(base + " " + std::to_string(opened + 1) + ".bmp");
        else
          pageNames.assign(size_t(pages), base + "_Resized" + ".bmp");
      } else {
        if (pages < 2)
          pageNames.push_back(base + " " + "1" + ".bmp");
        else
          for (int32_t k = 0; k < pages; ++k) pageNames.push_back(base + " " + std::to_string(k + 1) + ".bmp");
      }
      // The target size, the same for every page.
      const int32_t unit = dialog.ComboBox2->currentIndex();
      int32_t W = dialog.SpinEdit1->value(), H = dialog.SpinEdit2->value();
      // The index of the unit list has to match the order of TSizeUnit. For a unit not handled
      // here the spin boxes are taken as pixels.
      if (unit == suInches || unit == suCentimeters) {
        W = LengthToPixels(dialog.SpinFloatEdit1->value(), TSizeUnit(unit), dialog.DpiX);
        H = LengthToPixels(dialog.SpinFloatEdit2->value(), TSizeUnit(unit), dialog.DpiY);
      } else if (unit == suPercent) {
        // The first box alone gives the percentage for both directions: 801 x 600 at 50 gives 400
        // x 300, the fraction cut off. The upper limit is applied before the conversion, as a
        // larger double does not fit an int32_t.
        const double p = dialog.SpinEdit1->value();
        W = int32_t(std::min<double>(INT32_MAX, std::trunc(dialog.ImageWidth * (p / 100))));
        H = int32_t(std::min<double>(INT32_MAX, std::trunc(dialog.ImageHeight * (p / 100))));
      }
      // A size of no pixels gives no picture: at least one pixel each way.
      W = std::max(1, W), H = std::max(1, H);
      // A copy larger than a picture the editor opens, or than memory holds, is refused before
      // anything is drawn; the next file is still resized.
      if (int64_t(W) * H > MaxPicturePixels || !LayersFit(W, H, 1)) {
        ShowAlert("Error", TooLargeText("Open Image after Resizing"));
        continue;
      }
      for (size_t k = 0; k < pageNames.size(); ++k) {
        TBitmap32 page;
        if (avi) {
          TAviFrame frame;
          // A frame that cannot be fetched is skipped and the remaining ones are still opened.
          if (!avi->GetFrame(int32_t(k), frame)) continue;
          page.SetSize(frame.Width, frame.Height);
          std::copy(frame.Pixels.begin(), frame.Pixels.end(), page.Bits());
        } else {
          TImagePackParams pageParams;
          ReadPicture(name, page, pageParams, paper, pages >= 2 || selector ? int32_t(k) : 0);
        }
        TBitmap32 scratch;
        scratch.SetSize(W, H);
        page.SetStretchFilter(sfNearest);
        scratch.SetStretchFilter(sfNearest);
        scratch.DrawRects(TRect{0, 0, W, H}, TRect{0, 0, page.Width(), page.Height()}, &page);
        TRawImage raw;
        raw.Width = W, raw.Height = H;
        raw.Pixels.assign(scratch.Bits(), scratch.Bits() + int64_t(W) * H);
        // The file is written with three samples per pixel, so no transparency is to be carried
        // over.
        for (uint32_t& px : raw.Pixels) px |= 0xFF000000u;
        TImagePackParams out;
        out.BitsPerSample = 8;
        out.SamplesPerPixel = 3;
        const std::string work = JoinPath(TempDir, pageNames[k]);
        WriteImageFile(work, raw, out);
        // Opening the file gives the copy a document by the same route as any other picture. Only
        // then are its recent-files entry and the file itself removed, so that no entry leads to a
        // deleted file.
        OpenImageFile(work);
        ++opened;
        RemoveRecentFile(work);
        std::remove(work.c_str());
        // Lets the windows repaint between the pages of a longer file.
        if (pageNames.size() > 1) QCoreApplication::processEvents();
      }
    }
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
  }
}

// Cuts the picture into N upright strips of equal width, a frame for each. The checks and the
// dialog come before MakeDocument, so a Cancel there leaves no empty document.
void TMainForm::DivideImage1Click() {
  std::vector<std::string> names;
  TChildForm* doc = nullptr;
  try {
    if (!ChoosePictures(false, FileFilter(TFileFilter::DivideSelector), FileFilter(TFileFilter::DivideDialog), false,
                        names))
      return;
    const std::string name = names.front();
    if (!IsExistingFile(name)) return;
    const uint32_t paper = OpaqueOfWinColor(PaperColor);
    TBitmap32 picture;
    TImagePackParams params;
    ReadPicture(name, picture, params, paper);
    if (picture.Width() < 1 || picture.Height() < 1) return;

    TEnlargeForm dialog(this);
    // The enlarge dialog is reused with its size controls hidden; SpinEdit1 then holds the number
    // of frames.
    for (QWidget* w : {static_cast<QWidget*>(dialog.CheckBox1), static_cast<QWidget*>(dialog.CheckBox2),
                       static_cast<QWidget*>(dialog.SpinEdit2), static_cast<QWidget*>(dialog.ComboBox2),
                       static_cast<QWidget*>(dialog.Label5), static_cast<QWidget*>(dialog.ComboBox1)})
      w->hide();
    for (QLabel* l : {dialog.Label1, dialog.Label2}) {
      l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
      l->setFixedWidth(200);
    }
    dialog.Label1->setText(QString("Width of Image: %1").arg(picture.Width()));
    dialog.Label2->setText(QString("Height of Image: %1").arg(picture.Height()));
    dialog.Label3->setText("Num of Frames:");
    dialog.Label3->show();
    // A frame is at least one column wide: the count runs from 1 to the picture's width.
    dialog.SpinEdit1->setRange(1, picture.Width());
    // Starts at 2 frames, or at 1 for a picture one column wide.
    dialog.SpinEdit1->setValue(std::min(2, picture.Width()));
    dialog.SpinEdit1->move(dialog.ComboBox1->pos());
    dialog.setWindowTitle("Open Image as Animation");
    dialog.Prompt->SetCaption("Enter the number of frames to divide the image into");
    if (RunDialog(dialog) != 1) return;
    const int32_t N = dialog.SpinEdit1->value();
    // Keeps the division below from having a zero divisor and makes a strip at least one column
    // wide.
    if (N < 1 || N > picture.Width()) return;

    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Restores the cursor on every way out of the block, an exception included.
    struct TRestoreCursor {
      ~TRestoreCursor() { QApplication::restoreOverrideCursor(); }
    } restore;
    doc = MakeDocument();
    AddRecentFile(name);
    TBitmap32* view = doc->ImgView321->Bitmap();
    view->Assign(&picture);
    // Whole division: 100 columns in 3 frames give strips of 33, and the last column falls in no
    // frame.
    const int32_t K = picture.Width() / N, h = picture.Height();
    doc->IsAnimation = 1;
    doc->AniPanel->show();
    doc->AniPanel->Label12->show();
    if (doc->TabSet1->count() > tabInternet) doc->TabSet1->removeTab(tabInternet);
    std::unique_ptr<TProgressReport> progress;
    if (ShowProgressWindows) {
      progress = std::make_unique<TProgressReport>(this);
      progress->ProgressBar->setMaximum(N);
      progress->ProgressBar->setValue(1);
    }
    for (int32_t k = 1; k <= N; ++k) {
      if (progress) {
        progress->ProgressBar->setValue(k);
        progress->ShowProgress("Progress", "Loading frame " + std::to_string(k) + " of " + std::to_string(N));
        progress->ProcessMessages();
      }
      // A false from the hook, or a cancel in the progress window, stops before frame k is cut;
      // the frames made so far are kept.
      if (FrameProgress && !FrameProgress(k, N)) break;
      if (progress && progress->Cancelled) break;
      TBitmap32 strip;
      strip.SetSize(K, h);
      // Strip k begins at column K * (k - 1): with K = 33 the second covers columns 33 to 65. The
      // view must hold the whole picture until the loop ends, as all strips are cut from it.
      strip.DrawRects(TRect{0, 0, K, h}, TRect{K * (k - 1), 0, K * k, h}, view);
      // The strip goes through a 24-bit picture: every pixel opaque.
      for (int64_t p = 0; p < int64_t(K) * h; ++p) strip.Bits()[p] |= 0xFF000000u;
      AddLayer(*doc, "Frame " + std::to_string(k));
      doc->ActiveLayer->Bitmap()->Assign(&strip);
      doc->ActiveLayer->FrameDelay = 10;
      SetPaletteColors(ProgramPalette, params.Palette);
      SetPaletteColors(doc->Palette, params.Palette);
    }
    // A stop before the first frame leaves no layer, but the next lines need one at index 0.
    if (doc->ImageLayerCount() == 0) AddLayer(*doc, "Frame 1");
    doc->ActiveLayer = doc->ImageLayer(0);
    // Narrows the view from the whole picture to the first frame. The labels are set after this,
    // so 100 x 50 cut in 4 shows "25 x 50".
    view->Assign(doc->ActiveLayer->Bitmap());
    doc->AniPanel->HomeBtnClick();
    documentHost_->SetLayersPanel(true, "Frames");
    progress.reset();
    // The same 10 that the frames were given as their delay.
    doc->AniPanel->SpinEdit7.SetValue(10);
    int32_t code = 4;
    std::string label;
    StripDepthOfSamples(params.BitsPerSample, params.SamplesPerPixel, code, label);
    SetLabels(*doc, code, label);
    doc->RsRuler1->SetDPI(std::max(75, params.DpiX));
    doc->RsRuler2->SetDPI(std::max(75, params.DpiY));
    doc->setWindowTitle(QString::fromStdString(name));
    doc->History.SaveUndo();
    UpdateToolbarButtons();
    doc->LoadBrushImage(name);
    FitDocumentWindow(doc, K, h, 44, doc->AniPanel->height());
    documentHost_->UpdateColorButtons();
    ShowNewDocument(doc);
    // Cleared last, after the steps that build the document, so that it opens as unchanged.
    doc->Modified = false;
  } catch (const std::exception&) {
    // Every failure ends the command quietly; a document built so far stays open.
  }
}

}  // namespace brm
