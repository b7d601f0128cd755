/*
 * Changes the size of a document's image layers through four menu commands that share one path.
 * Each takes the active document, fills the size dialog, runs it, works out the target size and
 * has SizeAccepted check it before a layer is touched. The change is then a callback given to
 * ChangeAllLayers: it copies the layer's bitmap, sets the new size on the original and draws the
 * copy back, by DrawNearest or, for Resample, by a filter kernel. RefreshCanvas comes last, once
 * the layers have their new size.
 */
#include "commands/canvas_size.h"

#include <unistd.h>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QSpinBox>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>

#include "commands/command_table.h"
#include "document/document_host.h"
#include "document/document_saving.h"
#include "document/edit_target.h"
#include "raster/effects.h"
#include "raster/filters.h"
#include "shared/controls/shape.h"
#include "shared/dialogs/alert.h"
#include "shared/dialogs/balloon.h"
#include "shared/dialogs/progress.h"
#include "shared/dialogs/size_dialogs.h"

namespace brm {

namespace {

// The most pixels one bitmap holds.
constexpr int64_t kBitmapPixelLimit = int64_t(1) << 30;

// The mask clears the alpha byte, so areas filled with paper are fully transparent but keep the
// paper's colour.
TColor32 SizePaper(const TEditTarget& doc) { return doc.Host()->Settings().PaperColor & 0x00FFFFFFu; }

// The canvas: the edit view's bitmap.
TSize CanvasSize(const TEditTarget& doc) { return {doc.DrawBitmap()->Width(), doc.DrawBitmap()->Height()}; }

// The dialog filled for one command: the canvas size in the boxes and the rulers' resolution.
void FillDialog(TEnlargeForm& dialog, const TEditTarget& doc) {
  // Must run before the dialog is shown: DialogTargetSize later computes percentages from
  // ImageWidth and ImageHeight and lengths from DpiX and DpiY. A resolution of zero or less is
  // replaced by 96.
  const TSize canvas = CanvasSize(doc);
  const TPoint dpi = doc.RulerDpi();
  dialog.ImageWidth = canvas.cx;
  dialog.ImageHeight = canvas.cy;
  dialog.DpiX = dpi.X > 0 ? dpi.X : 96;
  dialog.DpiY = dpi.Y > 0 ? dpi.Y : 96;
  dialog.SpinEdit1->setValue(canvas.cx);
  dialog.SpinEdit2->setValue(canvas.cy);
}

// The source rectangle of `source` drawn nearest-neighbour into the destination rectangle of
// `layer` (clipped to the layer), pixels copied as they are (alpha kept); where the rectangle
// reaches past `source` the layer takes `paper`.
void DrawNearest(TBitmap32& layer, const TRect& dst, const TBitmap32& source, const TRect& src, TColor32 paper) {
  const int64_t dw = dst.Right - dst.Left, dh = dst.Bottom - dst.Top;
  const int64_t sw = src.Right - src.Left, sh = src.Bottom - src.Top;
  // Besides skipping empty rectangles, this keeps dw and dh from being zero in the divisions
  // below.
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
  // Only the loop bounds are clipped. Source positions are still measured from the unclipped dst,
  // so a destination starting at -19 shows the source from column 19 on.
  const int32_t y0 = std::max(0, dst.Top), y1 = std::min(layer.Height(), dst.Bottom);
  const int32_t x0 = std::max(0, dst.Left), x1 = std::min(layer.Width(), dst.Right);
  for (int32_t y = y0; y < y1; ++y) {
    // Integer division rounds down: 2 source pixels drawn over 5 take source positions 0, 0, 0, 1,
    // 1. The 64-bit operands keep the product from overflowing.
    const int64_t sy = src.Top + (y - dst.Top) * sh / dh;
    TColor32* row = layer.ScanLine(y);
    const bool rowInside = sy >= 0 && sy < source.Height();
    const TColor32* from = rowInside ? source.ScanLine(int32_t(sy)) : nullptr;
    for (int32_t x = x0; x < x1; ++x) {
      const int64_t sx = src.Left + (x - dst.Left) * sw / dw;
      row[x] = from && sx >= 0 && sx < source.Width() ? from[sx] : paper;
    }
  }
  // The pixels were written straight through row pointers, so the bitmap is notified once, after
  // the last row.
  layer.Changed();
}

// What every size command does before a layer changes: a size of no pixels leaves the document as
// it is; a size that does not fit is reported and leaves it as it is.
bool SizeAccepted(const TEditTarget& doc, int64_t width, int64_t height, const std::string& command) {
  // This test has to come before LayersFit, which answers true for a size without pixels.
  if (width < 1 || height < 1) return false;
  if (LayersFit(width, height, doc.ImageLayerCount())) return true;
  ShowAlert("Error", TooLargeText(command));
  return false;
}

// The stored name of a layer as the palette shows it: after the first "|".
std::string DisplayName(const TBitmapLayer& layer) {
  // "3|Sky" gives "Sky"; only the first bar is cut at, and a name without one is returned whole.
  const size_t bar = layer.Name.find('|');
  return bar == std::string::npos ? layer.Name : layer.Name.substr(bar + 1);
}

// Stops at the first pixel whose alpha is below 255; a bitmap without pixels counts as opaque.
bool HasTransparency(const TBitmap32& b) {
  const TColor32* p = b.Bits();
  for (int64_t i = 0, n = int64_t(b.Width()) * b.Height(); i < n; ++i)
    if ((p[i] >> 24) != 255u) return true;
  return false;
}

}  // namespace

// Both outputs are written even when the result is false, so callers must test the result before
// using them.
bool DialogTargetSize(const TEnlargeForm& dialog, int32_t& width, int32_t& height) {
  const auto unit = TSizeUnit(dialog.ComboBox2->currentIndex());
  switch (unit) {
    case suInches:
    case suCentimeters:
      width = LengthToPixels(dialog.SpinFloatEdit1->value(), unit, dialog.DpiX);
      height = LengthToPixels(dialog.SpinFloatEdit2->value(), unit, dialog.DpiY);
      break;
    case suPercent: {
      const int64_t percent = dialog.SpinEdit1->value();
      // The product is formed in 64 bits and clamped before narrowing. The division truncates: 50
      // pixels at 1 percent give 0, which the final test rejects.
      width = int32_t(std::clamp<int64_t>(int64_t(dialog.ImageWidth) * percent / 100, INT32_MIN, INT32_MAX));
      height = int32_t(std::clamp<int64_t>(int64_t(dialog.ImageHeight) * percent / 100, INT32_MIN, INT32_MAX));
      break;
    }
    default:
      width = dialog.SpinEdit1->value();
      height = dialog.SpinEdit2->value();
      break;
  }
  return width >= 1 && height >= 1;
}

TResampleFilter ResampleKernelOfItem(int32_t item) {
  // ResampleFilters: Box, Triangle, Hermite, Bell, B-Spline, Lanczos3, Mitchell. Each item runs
  // the kernel its caption names.
  static constexpr int32_t kOfItem[7] = {4, 2, 0, 1, 3, 5, 6};
  // The table turns the box's order into the order of ResampleFilters: item 0, "Spline", gives
  // index 4, B-Spline. Clamping makes -1, a box without a selection, count as item 0.
  return ResampleFilters[kOfItem[std::clamp(item, 0, 6)]];
}

int64_t AvailableMemoryBytes() {
  std::ifstream info("/proc/meminfo");
  std::string key;
  int64_t kib = 0;
  std::string rest;
  // Each pass reads a name and a number, and getline drops the rest of the line, such as the unit,
  // so the next read starts at a name. The loop ends at the first line that does not fit this
  // pattern.
  while (info >> key >> kib) {
    std::getline(info, rest);
    if (key == "MemAvailable:") return kib * 1024;
  }
  // Reached when the file cannot be read or has no such entry. If the system gives no figures
  // either, the result is 0, and LayersFit then refuses every size that has pixels.
  const long pages = sysconf(_SC_AVPHYS_PAGES), pageSize = sysconf(_SC_PAGESIZE);
  return pages > 0 && pageSize > 0 ? int64_t(pages) * pageSize : 0;
}

bool LayersFit(int64_t width, int64_t height, int32_t layers) {
  if (width < 1 || height < 1) return true;
  // Dividing the limit by the height avoids multiplying unchecked numbers. 32768 x 32768 is
  // exactly the limit and passes; 32769 x 32768 does not.
  if (width > INT32_MAX || height > INT32_MAX || width > kBitmapPixelLimit / height) return false;
  // Each layer, its undo state and the working copy.
  const int64_t bytes = width * height * 4 * (2 * int64_t(std::max(layers, 1)) + 1);
  // For example, two layers of 4000 x 3000 need 4000 * 3000 * 4 * 5 = 240,000,000 bytes.
  return bytes <= AvailableMemoryBytes();
}

std::string TooLargeText(const std::string& command) {
  return "The resulting size of the image is currently too large to fit in available memory.\r"
         "Try making the image smaller before using the \"" +
         command + "\" option.";
}

// ---------------------------------------------------------------- Enlarge Canvas

void EnlargeCanvas1Click(TCommandHost& host) {
  TEditTarget* doc = host.ActiveTarget();
  if (!doc) return;
  TEnlargeForm dialog(host.MainWindow());
  FillDialog(dialog, *doc);
  dialog.CheckBox1->show();
  if (host.RunDialog(dialog) != 1) return;
  int32_t W = 0, H = 0;
  if (!DialogTargetSize(dialog, W, H) || !SizeAccepted(*doc, W, H, "Enlarge Canvas")) return;
  const bool centre = dialog.CheckBox1->isChecked();
  const TColor32 paper = SizePaper(*doc);
  doc->ChangeAllLayers([&](TBitmapLayer& layer) {
    TBitmap32 copy;
    copy.Assign(layer.Bitmap());
    const int32_t w = copy.Width(), h = copy.Height();
    // The offset comes from each layer's own size and is negative when the canvas shrinks: a width
    // of 100 centred in 61 gives -19, so columns 19 to 79 remain. Without centring the picture
    // stays at the top left.
    const int32_t x = centre ? (W - w) / 2 : 0, y = centre ? (H - h) / 2 : 0;
    TBitmap32& b = *layer.Bitmap();
    b.SetSize(W, H);
    b.Clear(paper);
    DrawNearest(b, TRect{x, y, x + w, y + h}, copy, copy.BoundsRect(), paper);
  });
  doc->RefreshCanvas();
}

// ---------------------------------------------------------------- Resize

void Resize1Click(TCommandHost& host) {
  TEditTarget* doc = host.ActiveTarget();
  if (!doc) return;
  TEnlargeForm dialog(host.MainWindow());
  dialog.setWindowTitle("Resize Image");
  dialog.CheckBox2->show();
  dialog.CheckBox1->hide();
  FillDialog(dialog, *doc);
  if (host.RunDialog(dialog) != 1) return;
  int32_t W = 0, H = 0;
  if (!DialogTargetSize(dialog, W, H) || !SizeAccepted(*doc, W, H, "Resize")) return;
  // Read before any layer changes, so every layer is scaled from the same old canvas size.
  const TSize canvas = CanvasSize(*doc);
  const TColor32 paper = SizePaper(*doc);
  doc->ChangeAllLayers([&](TBitmapLayer& layer) {
    TBitmap32 copy;
    copy.Assign(layer.Bitmap());
    TBitmap32& b = *layer.Bitmap();
    b.SetSize(W, H);
    // The canvas is stretched over the new size: a layer smaller than the canvas brings
    // transparent paper where it has no pixels.
    DrawNearest(b, TRect{0, 0, W, H}, copy, TRect{0, 0, canvas.cx, canvas.cy}, paper);
  });
  doc->RefreshCanvas();
}

// ---------------------------------------------------------------- Resample

void Resample1Click(TCommandHost& host) {
  TEditTarget* doc = host.ActiveTarget();
  if (!doc) return;
  TEnlargeForm dialog(host.MainWindow());
  dialog.setWindowTitle("Resample Image");
  dialog.CheckBox2->show();
  dialog.CheckBox1->hide();
  dialog.spSkinCheckRadioBox1->show();
  dialog.ComboBox1->show();
  dialog.ComboBox1->setCurrentIndex(0);
  dialog.Label3->show();
  FillDialog(dialog, *doc);
  if (host.RunDialog(dialog) != 1) return;
  int32_t W = 0, H = 0;
  if (!DialogTargetSize(dialog, W, H) || !SizeAccepted(*doc, W, H, "Resample")) return;
  const TResampleFilter kernel = ResampleKernelOfItem(dialog.ComboBox1->currentIndex());
  // Taken before the layers change, as the callback needs the old canvas size for each of them.
  const TSize canvas = CanvasSize(*doc);
  // Layers over a background carry their alpha through a grey picture; a single picture or
  // animation frames only where they have transparent pixels (else they stay opaque).
  const bool layered = doc->IsAnimation == 0 && doc->ImageLayerCount() > 1;
  TWaitCursor wait;
  std::unique_ptr<TProgressReport> progress;
  // Stays null when the host shows no progress windows; report and pump then do nothing.
  if (host.ShowsProgressWindows()) progress = std::make_unique<TProgressReport>(host.MainWindow());
  auto report = [&](const std::string& message) {
    if (progress) progress->ShowProgress("Progress", message);
  };
  const std::function<void()> pump = [&] {
    if (progress) progress->ProcessMessages();
  };
  int32_t number = 0;
  doc->ChangeAllLayers([&](TBitmapLayer& layer) {
    ++number;
    report("Please Wait - Resampling " + DisplayName(layer));
    TBitmap32 copy;
    copy.Assign(layer.Bitmap());
    TBitmap32& b = *layer.Bitmap();
    // Limits the source area to pixels the copy really has, since a layer can be smaller than the
    // canvas.
    const int32_t w = std::min(canvas.cx, copy.Width()), h = std::min(canvas.cy, copy.Height());
    b.SetSize(W, H);
    if (w < 1 || h < 1) {
      b.Clear(SizePaper(*doc));
      return;
    }
    StretchBitmap32(b, W, H, copy, w, h, kernel.Filter, kernel.Support, pump);
    // Colour and alpha are resampled in separate passes with the same kernel and area, so they
    // stay aligned. The alpha goes through as a grey picture, whose intensity then becomes the
    // alpha of b.
    if (layered || HasTransparency(copy)) {
      TBitmap32 alpha, grey;
      AlphaToGrayscale(alpha, copy);
      grey.SetSize(W, H);
      if (layered) report("Please Wait - Resampling Transparent Layer " + std::to_string(number));
      StretchBitmap32(grey, W, H, alpha, w, h, kernel.Filter, kernel.Support, pump);
      IntensityToAlpha(b, grey);
    } else {
      b.ResetAlpha();
    }
  });
  if (dialog.spSkinCheckRadioBox1->isChecked() && doc->ImageLayerCount() > 0) {
    // The weights add up to 16 - 4 * 2 - 4 * 1 = 4, the same number passed to Convolve below.
    static constexpr int32_t kSharpen[25] = {0,  0, 0, 0,  0,  0,  -1, -2, -1, 0, 0, -2, 16,
                                             -2, 0, 0, -1, -2, -1, 0,  0,  0,  0, 0, 0};
    TBitmap32& bottom = *doc->ImageLayer(0)->Bitmap();
    TBitmap32 source;
    // Convolve needs the unsharpened neighbours of each pixel, so it reads from a copy while it
    // writes to the layer.
    source.Assign(&bottom);
    Convolve(bottom, source, kSharpen, 4, 0);
  }
  progress.reset();
  doc->RefreshCanvas();
}

// ---------------------------------------------------------------- Magnify Canvas

void MagnifyCanvas1Click(TCommandHost& host) {
  TEditTarget* doc = host.ActiveTarget();
  if (!doc) return;
  TEnlargeForm dialog(host.MainWindow());
  dialog.setWindowTitle("Magnify Canvas");
  dialog.Panel3->show();
  for (QWidget* w : {static_cast<QWidget*>(dialog.CheckBox1), static_cast<QWidget*>(dialog.SpinEdit1),
                     static_cast<QWidget*>(dialog.SpinEdit2), static_cast<QWidget*>(dialog.ComboBox2)})
    w->hide();
  dialog.Prompt->SetCaption("Enter the magnification factor you wish to apply to the image");
  FillDialog(dialog, *doc);
  if (host.RunDialog(dialog) != 1) return;
  const int64_t k = dialog.SpinEdit3->value();
  const TSize canvas = CanvasSize(*doc);
  // The extra pixel makes room for the closing grid line: 100 x 50 at factor 4 becomes 401 x 201,
  // with lines at 0, 4, and so on up to 400 across.
  const int64_t W = canvas.cx * k + 1, H = canvas.cy * k + 1;
  // A factor of 0 would give a size of 1 x 1, which SizeAccepted lets through, so k is tested
  // separately.
  if (k < 1 || !SizeAccepted(*doc, W, H, "Magnify Canvas")) return;
  const bool grid = dialog.CheckBox3->isChecked();
  const TColor32 line = Color32(dialog.Patterns->Color()) | 0xFF000000u;
  const TColor32 paper = SizePaper(*doc);
  const int32_t wk = int32_t(W - 1), hk = int32_t(H - 1), step = int32_t(k);
  TWaitCursor wait;
  doc->ChangeAllLayers([&](TBitmapLayer& layer) {
    TBitmap32 copy;
    copy.Assign(layer.Bitmap());
    TBitmap32& b = *layer.Bitmap();
    b.SetSize(int32_t(W), int32_t(H));
    b.Clear(paper);
    // With a grid the picture covers exactly k pixels for each old one, so the lines fall on pixel
    // borders. Without it the picture is stretched over the extra row and column too.
    const TRect target = grid ? TRect{0, 0, wk, hk} : TRect{0, 0, int32_t(W), int32_t(H)};
    DrawNearest(b, target, copy, TRect{0, 0, canvas.cx, canvas.cy}, paper);
    if (!grid) return;
    // Lines between the magnified pixels and round the picture.
    for (int32_t x = 0; x <= wk; x += step)
      for (int32_t y = 0; y <= hk; ++y) b.SetPixel(x, y, line);
    // Filling wk pixels is enough: the last column, wk, is a multiple of step and was already
    // drawn by the vertical lines.
    for (int32_t y = 0; y <= hk; y += step) std::fill_n(b.ScanLine(y), wk, line);
  });
  doc->RefreshCanvas();
}

}  // namespace brm
