/*
 * Crops, clears, inverts and inspects the active document, and builds the table that ties menu
 * rows to their handlers and enabling rules. The handlers that change pixels first pick what to
 * work on: a floating cut-out comes before the layers, except in Crop, where an outline with
 * points comes first. Crop passes CropLayer to ChangeAllLayers, the clearing commands share
 * ClearTarget, and Info and Preview flatten the layers before they read the draw bitmap. When the
 * mask or a single layer changes, its undo state is saved after the pixels are written, and the
 * views are repainted after that.
 */
#include "commands/picture_menu.h"

#include <QDateTime>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "codecs/format_table.h"
#include "commands/canvas_size.h"
#include "commands/outline_path.h"
#include "commands/perspective_command.h"
#include "commands/rotate_flip_commands.h"
#include "commands/skew_command.h"
#include "document/document_host.h"
#include "document/document_saving.h"
#include "document/edit_target.h"
#include "files/image_pack.h"
#include "platform/file_paths.h"
#include "raster/color32.h"
#include "raster/filters.h"
#include "shared/dialogs/info_dialog.h"
#include "shared/dialogs/preview_dialog.h"
#include "shared/shared_routines.h"
#include "views/image32.h"

namespace brm {

namespace {

TColor32 PaperColorOf(const TEditTarget& doc) { return doc.Host()->Settings().PaperColor; }
// Clearing the top byte makes the colour fully transparent but keeps its red, green and blue:
// 0xFFE0D0C0 becomes 0x00E0D0C0.
TColor32 TransparentPaper(const TEditTarget& doc) { return PaperColorOf(doc) & 0x00FFFFFFu; }

// Which pixels of a w x h crop an outline keeps: an ellipse inscribed in the box, or the
// freehand points (image pixels, moved by minus the box's corner) filled with the winding rule.
QImage OutlineInside(const TRubberbandLayer& outline, int32_t w, int32_t h, int32_t left, int32_t top) {
  // One byte per pixel lets CropLayer index a mask row directly by x. The image starts
  // uninitialised, so it is filled with 0 before the shape is drawn in white; without antialiasing
  // a pixel is either in or out.
  QImage inside(w, h, QImage::Format_Grayscale8);
  inside.fill(0);
  QPainter p(&inside);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  if (outline.ShapeCode == 3) {
    p.drawEllipse(QRectF(0, 0, w, h));
  } else {
    // The recorded count is held to the number of stored points, so the path never reads past the
    // vector.
    const int32_t n = std::clamp(outline.PointCount, 0, int32_t(outline.Points.size()));
    p.drawPath(WindingOutlinePath(outline.Points.data(), n, {left, top}));
  }
  return inside;
}

// The layer becomes w x h of transparent paper colour with the pixels of its former picture from
// (left, top) copied where `inside` is set (everywhere without it). Pixels are copied as they
// are: the layer's opacity is its own and stays out of its pixels.
void CropLayer(TBitmap32& layer, int32_t left, int32_t top, int32_t w, int32_t h, TColor32 paper, const QImage* inside,
               const TBitmap32* source = nullptr) {
  // The old pixels are copied first because the layer is resized and cleared next, and without
  // `source` it is also the picture being read.
  TBitmap32 former;
  former.Assign(source ? source : &layer);
  layer.SetSize(w, h);
  layer.Clear(paper);
  for (int32_t y = 0; y < h; ++y) {
    // Rows and columns outside the former picture are skipped and keep the paper colour. With top
    // = -10, rows 0 to 9 of the result stay paper and row 10 takes former row 0.
    const int32_t sy = y + top;
    if (sy < 0 || sy >= former.Height()) continue;
    const TColor32* src = former.ScanLine(sy);
    TColor32* dst = layer.ScanLine(y);
    const uchar* mask = inside ? inside->constScanLine(y) : nullptr;
    for (int32_t x = 0; x < w; ++x) {
      const int32_t sx = x + left;
      if (sx < 0 || sx >= former.Width()) continue;
      if (!mask || mask[x]) dst[x] = src[sx];
    }
  }
  layer.Changed();
}

// What a crop leaves behind in every case: the selector tool pressed, the canvas following layer 0.
void FinishCrop(TEditTarget& doc) {
  doc.Host()->PressToolButton(tiSelector);
  doc.RefreshCanvas();
}

// Clears the first target that applies: the cut-out, then the picture objects if `picturesAsWell`
// is set and their tab is shown, then the mask or the active layer. The first two return early, so
// `markModified` and the undo state concern only the last. Repainting the preview is left to the
// callers.
void ClearTarget(TEditTarget& doc, TColor32 color, bool picturesAsWell, bool markModified) {
  if (doc.FloatingLayer) {
    doc.FloatingLayer->Bitmap()->Clear(color);
    doc.FloatingLayer->Changed();
    return;
  }
  if (picturesAsWell && doc.TabIndex() == tabObjects) {
    for (TBitmapLayer* object : doc.PictureObjects()) {
      object->Bitmap()->Clear(color);
      object->Changed();
    }
    return;
  }
  // On the mask tab without a mask bitmap, the active layer is cleared instead.
  if (doc.TabIndex() == tabMask && doc.MaskBitmap) {
    doc.MaskBitmap->Clear(color);
  } else if (doc.ActiveLayer) {
    doc.ActiveLayer->Bitmap()->Clear(color);
  }
  doc.SaveUndo();
  if (markModified) {
    doc.Modified = true;
    doc.UpdateToolState();
  }
  doc.RepaintView();
}

}  // namespace

// ---------------------------------------------------------------- Crop

void Crop1Click(TCommandHost& host) {
  TEditTarget* doc = host.ActiveTarget();
  if (!doc || doc->TabIndex() == tabMask) return;
  TWaitCursor wait;
  const TColor32 paper = TransparentPaper(*doc);
  // An outline without points counts as none, which lets a floating cut-out decide the crop. An
  // outline with points takes precedence over the cut-out.
  TRubberbandLayer* outline = doc->RubberBand && doc->RubberBand->PointCount > 0 ? doc->RubberBand : nullptr;
  if (!outline && doc->FloatingLayer) {
    // The cut-out's location is used as image pixels, with no division by the zoom. The size is
    // truncated from the difference of the edges: Left 10.6 and Right 50.2 give left 10 and width
    // 39.
    const TFloatRect r = doc->FloatingLayer->Location();
    const int32_t left = int32_t(std::trunc(r.Left)), top = int32_t(std::trunc(r.Top));
    const int32_t w = int32_t(std::trunc(r.Right - r.Left)), h = int32_t(std::trunc(r.Bottom - r.Top));
    // A cut-out under a pixel wide or high leaves the picture as it is.
    if (w <= 0 || h <= 0) return;
    TBitmapLayer* active = doc->ActiveLayer;
    const TBitmap32* cutout = doc->FloatingLayer->Bitmap();
    // Every layer changes size, so every layer gets its undo state under one id.
    doc->ChangeAllLayers([&](TBitmapLayer& layer) {
      // The active layer takes the cut-out's picture, the others their pixels under it.
      if (&layer == active)
        CropLayer(*layer.Bitmap(), 0, 0, w, h, paper, nullptr, cutout);
      else
        CropLayer(*layer.Bitmap(), left, top, w, h, paper, nullptr);
    });
    // The cut-out can be deleted only now, because `cutout` points at its bitmap while the layers
    // are being cropped. The pointer is then cleared so that later commands see no floating layer.
    delete doc->FloatingLayer;
    doc->FloatingLayer = nullptr;
    FinishCrop(*doc);
    return;
  }
  if (!outline) return;
  const TFloatRect r = outline->Location();
  // The outline's location is in zoomed view pixels, so it is divided by the zoom; a zoom of zero
  // or less counts as 1.
  const float zoom = doc->Zoom > 0 ? doc->Zoom : 1.0f;
  // The edge is truncated both before and after the division: at zoom 2, an edge at 21.7 becomes
  // 21, then 10.5, then 10.
  auto image = [zoom](float v) { return int32_t(std::trunc(std::trunc(v) / zoom)); };
  const int32_t left = image(r.Left), top = image(r.Top), right = image(r.Right), bottom = image(r.Bottom);
  // The size comes from edges already truncated to whole pixels, so left + w is exactly the right
  // edge.
  const int32_t w = right - left, h = bottom - top;
  // A one-point outline has no area: nothing to crop to.
  if (w <= 0 || h <= 0) return;
  // Codes 3 and 6 need a mask, an ellipse for 3 and the joined points for 6; an outline of another
  // code keeps its whole box. One mask serves every layer because all are cropped to the same box.
  const bool shaped = outline->ShapeCode == 3 || outline->ShapeCode == 6;
  const QImage inside = shaped ? OutlineInside(*outline, w, h, left, top) : QImage();
  doc->ChangeAllLayers(
      [&](TBitmapLayer& layer) { CropLayer(*layer.Bitmap(), left, top, w, h, paper, shaped ? &inside : nullptr); });
  // The outline was placed on the canvas as it was before the crop, so it is removed before
  // FinishCrop refreshes the canvas.
  delete doc->RubberBand;
  doc->RubberBand = nullptr;
  FinishCrop(*doc);
}

// ---------------------------------------------------------------- Clear and Invert

void ToolButton9Click(TCommandHost& host) {
  TEditTarget* doc = host.ActiveTarget();
  if (!doc) return;
  const TColor32 paper = PaperColorOf(*doc);
  // These targets take the paper colour with its alpha as set; only a plain layer has its alpha
  // forced, by its position in the stack. ClearTarget then repeats the tests to find the target.
  if (doc->FloatingLayer || doc->TabIndex() == tabObjects || doc->TabIndex() == tabMask) {
    ClearTarget(*doc, paper, true, true);
  } else {
    // The background takes the paper colour opaque, an upper layer becomes transparent.
    ClearTarget(*doc, doc->ActiveIsBottomLayer() ? paper | 0xFF000000u : paper & 0x00FFFFFFu, true, true);
  }
  doc->RepaintPreview();
}

// Resolves the chosen colour and hands it to ClearTarget with `picturesAsWell` off, so on the
// objects tab the active layer is cleared rather than the picture objects.
void pc1Click(TCommandHost& host, TClearColor which) {
  TEditTarget* doc = host.ActiveTarget();
  if (!doc) return;
  // Black also stands for a value of `which` outside the enumeration, which matches no case.
  TColor32 color = 0xFF000000u;
  switch (which) {
    case TClearColor::Paper: color = TransparentPaper(*doc); break;
    case TClearColor::LeftButton: color = Color32(doc->LeftColor); break;
    case TClearColor::RightButton: color = Color32(doc->RightColor); break;
    case TClearColor::Black: color = 0xFF000000u; break;
    case TClearColor::White: color = 0xFFFFFFFFu; break;
  }
  // The cut-out path leaves the document's modified flag alone and returns without repainting the
  // preview.
  if (doc->FloatingLayer) {
    ClearTarget(*doc, color, false, false);
    return;
  }
  // The picture changed, so the document is modified: it asks before it closes.
  ClearTarget(*doc, color, false, true);
  doc->RepaintPreview();
}

// Only the first target that applies is inverted: the cut-out, the picture objects, the stamp
// while its tool is down, then the mask or active layer. Only that last branch marks the document
// modified and saves an undo state; the preview is repainted after each of them.
void ToolButton8Click(TCommandHost& host) {
  TEditTarget* doc = host.ActiveTarget();
  if (!doc) return;
  if (doc->FloatingLayer) {
    InvertColors(*doc->FloatingLayer->Bitmap());
    doc->FloatingLayer->Changed();
  } else if (doc->TabIndex() == tabObjects) {
    for (TBitmapLayer* object : doc->PictureObjects()) {
      InvertColors(*object->Bitmap());
      object->Changed();
    }
  } else if (doc->ToolDown(tiStamp) && doc->StampOverlay) {
    TBitmap32* stamp = doc->StampOverlay->Bitmap();
    InvertColors(*stamp);
    // The unturned picture a turned stamp is turned from inverts with it.
    if (doc->StampOverlay->BaseBitmap) InvertColors(*doc->StampOverlay->BaseBitmap);
    doc->StampOverlay->Changed();
    // The host is given the inverted stamp too, so that what it shows matches the overlay.
    doc->Host()->StampInverted(*stamp);
  } else {
    doc->Modified = true;
    doc->UpdateToolState();
    if (doc->TabIndex() == tabMask && doc->MaskBitmap) {
      // The mask is passed as both source and destination, so it is inverted in place.
      InvertPicture(*doc->MaskBitmap, *doc->MaskBitmap);
    } else if (doc->ActiveLayer) {
      InvertColors(*doc->ActiveLayer->Bitmap());
    }
    doc->SaveUndo();
    doc->RepaintView();
  }
  doc->RepaintPreview();
}

// ---------------------------------------------------------------- Info and Preview

int64_t Bitmap24FileSize(int32_t width, int32_t height) {
  // Each row is rounded up to a multiple of four bytes: width 5 needs 15 bytes and takes 16, so a
  // 5 x 10 picture comes to 14 + 40 + 160 = 214. The arithmetic is 64-bit so that large pictures
  // don't overflow.
  const int64_t stride = (int64_t(width) * 3 + 3) / 4 * 4;
  return 14 + 40 + stride * height;
}

std::string CompressionText(const std::string& fileName) {
  // The format is looked up from the name, and the file itself isn't opened here. A name that
  // matches no format gives "Unknown", as does a format without a case below.
  const TPictureFormat* format = FormatOfName(fileName);
  if (!format) return "Unknown";
  switch (format->Id) {
    case TFormatId::Bmp:
    case TFormatId::Tga:
    case TFormatId::Ppm:
    case TFormatId::Pgm:
    case TFormatId::Pbm: return "None";
    case TFormatId::Rle:
    case TFormatId::Pcx: return "RLE";
    case TFormatId::Png: return "Deflate";
    case TFormatId::Jpeg: return "JPEG";
    case TFormatId::Gif: return "LZW";
    case TFormatId::Tiff: return "TIFF";
    case TFormatId::Fax: return "CCITT";
    default: return "Unknown";
  }
}

std::string ShortenFromLeft(const std::string& text, int32_t width) {
  const QFontMetrics metrics{QFont()};
  // Working on a QString means that characters are dropped rather than single UTF-8 bytes.
  // Trimming on the left keeps the end of a path, where the file name is, and stops at an empty
  // text if nothing fits.
  QString shown = QString::fromStdString(text);
  while (!shown.isEmpty() && metrics.horizontalAdvance(shown) > width) shown.remove(0, 1);
  return shown.toStdString();
}

void FillPictureInfo(TEditTarget& doc, TInfoForm& form, const std::string& workFolder) {
  // Flattening comes before the draw bitmap is read, so that the size and picture shown are those
  // of the composed layers.
  doc.FlattenLayers(false);
  const TBitmap32* view = doc.DrawBitmap();
  const std::string fileName = doc.FileName();
  form.setWindowTitle("Icon Information");
  form.Label9->setText(QString::fromStdString(ShortenFromLeft(fileName, 280)));
  form.Label10->setText(QString::fromStdString(doc.SizeText()));
  form.Label13->setText(QString::fromStdString(doc.ColorText()));
  const QFileInfo file(QString::fromStdString(fileName));
  // A picture that was never saved, or whose file is gone, fails this test and is described from
  // the document instead.
  if (file.isFile()) {
    TImagePackParams params;
    ReadImageParams(fileName, params);
    form.Label11->setText(QString::number(params.BitsPerSample));
    form.Label12->setText(QString::number(params.SamplesPerPixel));
    form.Label16->setText(QString::fromStdString(CompressionText(fileName)));
    form.Label16->setFixedWidth(104);
    form.Label14->setText(QString("%1 bytes").arg(file.size()));
    form.Label15->setText(file.lastModified().toString("yyyy-MM-dd hh:mm"));
  } else {
    // Code 0 shows 1 bit per sample, code 1 shows 4 and the others 8. Only code 4 has three
    // samples, so it reads as 8 and 3, or 24 bits per pixel.
    const int32_t code = doc.ColorDepthCode();
    form.Label11->setText(code == 0 ? "1" : code == 1 ? "4" : "8");
    form.Label12->setText(code == 4 ? "3" : "1");
    form.Label16->setText("Unknown");
    // The computed size also stands if no work file can be created below. A 1200 x 1200 picture is
    // still computed: 54 + 3600 * 1200 = 4320054 bytes.
    int64_t size = Bitmap24FileSize(view->Width(), view->Height());
    if (view->Width() > 1200 || view->Height() > 1200) {
      // A large picture is measured as the file it makes, in the private work folder; the file
      // goes on every path.
      std::string work;
      if (CreateUniqueFile(workFolder, "bmp", work)) {
        // The destructor removes the work file even when writing or measuring it throws. It uses
        // the error_code form of remove because an exception leaving a destructor would end the
        // program.
        struct TRemove {
          std::string Path;
          ~TRemove() {
            std::error_code ec;
            std::filesystem::remove(Path, ec);
          }
        } remove{work};
        TImagePackParams params;
        params.Width = view->Width();
        params.Height = view->Height();
        params.BitsPerSample = 8;
        params.SamplesPerPixel = 3;
        WriteOpaqueImageFile(work, view->Bits(), view->Width(), view->Height(), params);
        // The size is read while `remove` is still in scope, since the file is deleted at the end
        // of this block. A failure here throws and reaches the caller.
        size = int64_t(std::filesystem::file_size(work));
      }
    }
    form.Label14->setText(QString("%1 bytes").arg(size));
    form.Label15->setText(QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm"));
  }
  form.Image321->Bitmap()->Assign(view);
  form.Image321->update();
}

void Info1Click(TCommandHost& host) {
  TEditTarget* doc = host.ActiveTarget();
  if (!doc) return;
  TInfoForm form(host.MainWindow());
  try {
    // The form is filled before it is run, so an error while reading leaves no half-filled dialog
    // on screen.
    FillPictureInfo(*doc, form, host.WorkFolder());
  } catch (const std::exception& e) {
    // A file that cannot be read ends the command with its report; the dialog is not shown.
    ShowExceptionMessage(e);
    return;
  }
  host.RunDialog(form);
}

void Preview1Click(TCommandHost& host) {
  // The form is created before the document is looked up, so without an active document the window
  // still opens, with no picture set.
  Tjpgform form(host.MainWindow());
  form.setWindowTitle("Preview");
  if (TEditTarget* doc = host.ActiveTarget()) {
    doc->FlattenLayers(false);
    const TBitmap32* view = doc->DrawBitmap();
    // This QImage only wraps the draw bitmap's memory. The copy passed to the form owns its
    // pixels, so it doesn't depend on that bitmap staying alive or unchanged.
    const QImage picture(reinterpret_cast<const uchar*>(view->Bits()), view->Width(), view->Height(),
                         QImage::Format_ARGB32);
    form.SetPicture(picture.copy());
  }
  host.RunDialog(form);
}

// ---------------------------------------------------------------- the menu's rows

namespace {

// A document is open and the active one shows its Image tab.
bool ImageTabShown(const TCommandState& state) {
  // With documents open but none active, the row stays enabled; the handler then has to cope with
  // a missing target itself.
  return state.Documents > 0 && (!state.Active || state.Active->TabIndex() == tabImage);
}

// A document is open and the active one is not an animation.
bool MagnifyEnabled(const TCommandState& state) {
  return state.Documents > 0 && (!state.Active || state.Active->IsAnimation == 0);
}

bool CropEnabled(const TCommandState& state) {
  // The host is reached through the active document, so both pointers are tested before the option
  // bar is asked. Crop is then enabled only while the cut panel is visible, whether or not an
  // outline exists.
  if (state.Documents <= 0 || !state.Active || !state.Active->Host()) return false;
  return state.Active->Host()->OptionBar().Get(osCutPanel).Visible;
}

// A palette is set for an active document of colour-depth codes other than 0 and 4.
bool PaletteCanBeSet(const TCommandState& state) {
  if (!state.Active) return false;
  const int32_t code = state.Active->ColorDepthCode();
  return code != 0 && code != 4;
}

}  // namespace

// Each row pairs a handler with its enabling rule. Lambdas without captures adapt calls that need
// a colour or a host method to the handler's single host parameter. The clear popup's rows have no
// enabling rule, so they rely on pc1Click returning when there is no document.
std::vector<TCommand> PictureMenuCommands() {
  constexpr auto menu = TCommandPlace::Picture;
  constexpr auto clear = TCommandPlace::ClearPopup;
  return {
      {"Crop1", menu, "Crop", nullptr, nullptr, Crop1Click, CropEnabled, nullptr, false, false},
      {"Duplicate1", menu, "Duplicate", nullptr, nullptr, [](TCommandHost& h) { h.Duplicate1Click(); }, AnyDocumentOpen,
       nullptr, false, false},
      {"EnlargeCanvas1", menu, "Enlarge Canvas", nullptr, nullptr, EnlargeCanvas1Click, ImageTabShown, nullptr, true,
       false},
      {"Resize1", menu, "Resize", nullptr, nullptr, Resize1Click, ImageTabShown, nullptr, false, false},
      {"Resample1", menu, "Resample", nullptr, nullptr, Resample1Click, ImageTabShown, nullptr, false, false},
      {"MagnifyCanvas1", menu, "Magnify Canvas", nullptr, nullptr, MagnifyCanvas1Click, MagnifyEnabled, nullptr, false,
       false},
      {"FlipHorizontal1", menu, "Flip &Horizontal", nullptr, nullptr, ToolButton10Click, AnyDocumentOpen, nullptr, true,
       false},
      {"FlipVertical1", menu, "Flip &Vertical", nullptr, nullptr, ToolButton11Click, AnyDocumentOpen, nullptr, false,
       false},
      {"Rotate1", menu, "&Rotate", nullptr, nullptr, ToolButton7Click, AnyDocumentOpen, nullptr, false, false},
      {"RotatebyDegree1", menu, "Rotate by Degree", nullptr, nullptr, RotatebyDegree1Click, ImageTabShown, nullptr,
       false, false},
      {"Skew1", menu, "Skew/Shear", nullptr, nullptr, Skew1Click, ImageTabShown, nullptr, false, false},
      {"Perspective1", menu, "Perspective", nullptr, nullptr, Perspective1Click, ImageTabShown, nullptr, false, false},
      {"Invert1", menu, "&Invert", nullptr, nullptr, ToolButton8Click, AnyDocumentOpen, nullptr, true, false},
      {"Clear1", menu, "&Clear", nullptr, nullptr, ToolButton9Click, AnyDocumentOpen, nullptr, false, false},
      {"Info1", menu, "Info", nullptr, nullptr, Info1Click, AnyDocumentOpen, nullptr, true, false},
      {"Preview1", menu, "Preview", "Ctrl+P", nullptr, Preview1Click, AnyDocumentOpen, nullptr, false, false},
      // The palette editor for the active document; the main window runs it and reduces the picture.
      {"SetPalette1", menu, "Set Palette...", nullptr, nullptr, [](TCommandHost& h) { h.SetPalette1Click(); },
       PaletteCanBeSet, nullptr, false, false},
      {"pc1", clear, "Clear Using Paper Color", nullptr, nullptr,
       [](TCommandHost& h) { pc1Click(h, TClearColor::Paper); }, nullptr, nullptr, false, false},
      {"lmbc1", clear, "Clear Using Left Mouse Button Color", nullptr, nullptr,
       [](TCommandHost& h) { pc1Click(h, TClearColor::LeftButton); }, nullptr, nullptr, false, false},
      {"rmbc1", clear, "Clear Using Right Mouse Button Color", nullptr, nullptr,
       [](TCommandHost& h) { pc1Click(h, TClearColor::RightButton); }, nullptr, nullptr, false, false},
      {"bc1", clear, "Clear Using Black", nullptr, nullptr, [](TCommandHost& h) { pc1Click(h, TClearColor::Black); },
       nullptr, nullptr, false, false},
      {"wc1", clear, "Clear Using White", nullptr, nullptr, [](TCommandHost& h) { pc1Click(h, TClearColor::White); },
       nullptr, nullptr, false, false},
  };
}

}  // namespace brm
