// The Edit menu: the clipboard commands (Copy, Cut, the two Paste as new Selection variants,
// Paste as new Image, Show Clipboard) and the selection commands (Place Region, Replicate,
// Delete, Select All, Select All with Copy). A selection lives in a document as a rubber band (an
// outline, nothing cut out yet) or as a floating selection (a layer of the edit view holding the
// selected pixels). On the clipboard it travels as an opaque picture and the mask descriptor text
// that says which of its pixels belong to it.
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "commands/command_table.h"
#include "commands/edit_menu.h"
#include "commands/object_file_commands.h"
#include "commands/outline_path.h"
#include "document/document_host.h"
#include "document/edit_target.h"
#include "document/mask_descriptor.h"
#include "document/painting_host.h"
#include "platform/arith.h"
#include "platform/canvas.h"
#include "raster/color32.h"
#include "raster/update_scope.h"
#include "shared/dialogs/alert.h"
#include "shared/dialogs/preview_dialog.h"

namespace brm {

namespace {

// "Use paper color as transparent color": a hidden item whose command toggles its check mark.
bool usePaperColorAsKey = false;

TColor32 PaperOf(const TEditTarget& doc) { return doc.Host()->Settings().PaperColor; }

TRect RoundedRect(const TFloatRect& l) {
  return {int32_t(std::nearbyint(l.Left)), int32_t(std::nearbyint(l.Top)), int32_t(std::nearbyint(l.Right)),
          int32_t(std::nearbyint(l.Bottom))};
}

// Which pixels of a w x h box an outline keeps: the ellipse inscribed in the box, or the polygon
// of the points moved by minus origin, filled with the winding rule. The mask is drawn a band of
// rows at a time into one small picture used again and again, so that a large selection needs no
// mask of its own size; rows asked for in order draw each band once. Null: no outline (all).
class TOutlineRows {
 public:
  TOutlineRows(int32_t shape, int32_t w, int32_t h, const TPoint* points, int32_t n, TPoint origin) : w_(w), h_(h) {
    if (w <= 0 || h <= 0) return;
    if (shape == shapeEllipse) {
      ellipse_ = has_ = true;
    } else if (shape == shapeRegion || shape == shapeMaskPicture) {
      path_ = WindingOutlinePath(points, n, origin);
      has_ = true;
    }
  }
  bool Null() const { return !has_; }
  int32_t Width() const { return has_ ? w_ : 0; }
  int32_t Height() const { return has_ ? h_ : 0; }
  // Row y (0 <= y < Height()): non-zero where the pixel is inside. Valid until a row of another
  // band is asked for.
  const uint32_t* Row(int32_t y) {
    if (y < top_ || y >= top_ + band_.height()) Draw(y - y % kBand);
    return reinterpret_cast<const uint32_t*>(band_.constScanLine(y - top_));
  }

 private:
  static constexpr int32_t kBand = 64;
  void Draw(int32_t top) {
    if (band_.isNull()) band_ = QImage(w_, std::min(kBand, h_), QImage::Format_ARGB32_Premultiplied);
    top_ = top;
    band_.fill(0);
    QPainter p(&band_);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // Whole-pixel steps move the shape without changing which pixels it covers.
    p.translate(0, -top);
    if (ellipse_)
      p.drawEllipse(QRectF(0, 0, w_, h_));
    else
      p.drawPath(path_);
  }

  int32_t w_, h_;
  bool has_ = false, ellipse_ = false;
  QPainterPath path_;
  QImage band_;
  int32_t top_ = 0;
};

// One row of the clipboard's picture of a selection: every pixel opaque with red, green and blue
// as they are; a mask picture twice as wide with the alpha as grey on the right.
void ClipboardPictureRow(const TColor32* selection, int32_t w, bool maskPicture, TColor32* out) {
  if (maskPicture) {
    BuildMaskPictureRow(selection, w, out, true);
    return;
  }
  for (int32_t x = 0; x < w; ++x) out[x] = selection[x] | 0xFF000000u;
}

QImage ClipboardPictureOf(const TBitmap32& selection, bool maskPicture) {
  const int32_t w = selection.Width(), h = selection.Height();
  QImage image(maskPicture ? 2 * w : w, h, QImage::Format_RGB32);
  for (int32_t y = 0; y < h; ++y)
    ClipboardPictureRow(selection.ScanLine(y), w, maskPicture, reinterpret_cast<TColor32*>(image.scanLine(y)));
  return image;
}

// A new floating selection on the edit view: visible, over the view, taking the mouse, following
// the zoom.
TBitmapLayer* NewFloatingLayer(TEditTarget& doc) {
  auto* layer = new TBitmapLayer(doc.ViewLayers());
  layer->SetLayerOptions(LOB_VISIBLE | LOB_GDI_OVERLAY | LOB_MOUSE_EVENTS);
  doc.AttachFloatingEvents(*layer);
  layer->Zoom = doc.Zoom;
  layer->SetScaled(true);
  return layer;
}

// The selection's pixels of one row: inside the outline (mask not 0) as they are, with `opaque`
// added; outside it their colour without alpha.
void TakeRow(const TColor32* __restrict from, const uint32_t* __restrict mask, int32_t n, TColor32 opaque,
             TColor32* __restrict to) {
  for (int32_t x = 0; x < n; ++x) {
    const uint32_t in = 0u - uint32_t(mask[x] != 0);
    to[x] = (from[x] & (0x00FFFFFFu | in)) | (opaque & in);
  }
}

// The hole a cut leaves in one row: the pixels inside the outline become `hole`.
void ClearRow(TColor32* __restrict row, const uint32_t* __restrict mask, int32_t n, TColor32 hole) {
  for (int32_t x = 0; x < n; ++x) {
    const uint32_t in = 0u - uint32_t(mask[x] != 0);
    row[x] = (row[x] & ~in) | (hole & in);
  }
}

// The shared selection buffer filled row by row beside a floating selection's bitmap, each row
// while it is in the cache, ending as Assign would leave it: the bitmap's size, pixels and
// drawing properties, one change notification. Null: nothing is filled.
class TSelectionBufferRows {
 public:
  TSelectionBufferRows(TBitmap32* buffer, int32_t w, int32_t h) : buffer_(buffer) {
    if (!buffer_) return;
    update_.emplace(*buffer_, TUpdateScope<TBitmap32>::ThenChanged);
    buffer_->SetSize(w, h);
  }
  void Row(int32_t y, const TColor32* row) {
    if (buffer_) std::memcpy(buffer_->ScanLine(y), row, size_t(buffer_->Width()) * sizeof(TColor32));
  }
  // The rows are all written; the buffer takes the drawing properties of `from`.
  void Finish(const TBitmap32& from) {
    if (!buffer_) return;
    buffer_->SetDrawMode(from.DrawMode());
    buffer_->SetMasterAlpha(from.MasterAlpha());
    buffer_->SetOuterColor(from.OuterColor());
    buffer_->SetStretchFilter(from.StretchFilter());
    update_.reset();
  }

 private:
  TBitmap32* buffer_;
  std::optional<TUpdateScope<TBitmap32>> update_;
};

// How a floating selection is made from the rubber band.
enum class TTake { Copy, Cut, Extract, Replicate };

// Makes the floating selection from the document's rubber band and frees the band. A region's
// location is in image pixels; every other band's in view pixels at the zoom. Cut and Extract
// clear the selected area of the active layer to transparent paper and record an undo state.
// With `picture` the clipboard's picture of the selection (a mask picture when asked) is made in
// the same pass: each row of the layer is read once for all of them.
TBitmapLayer* FloatFromRubberBand(TEditTarget& doc, TTake take, QImage* picture = nullptr, bool maskPicture = false) {
  TRubberbandLayer* band = doc.RubberBand;
  TBitmapLayer* active = doc.ActiveLayer;
  if (!band || !active || !doc.ViewLayers()) return nullptr;
  const int32_t code = band->ShapeCode;
  TRect r = RoundedRect(band->Location());
  if (code != shapeRegion) {
    const double z = doc.Zoom > 0 ? doc.Zoom : 1.0;
    r = {int32_t(std::nearbyint(r.Left / z)), int32_t(std::nearbyint(r.Top / z)), int32_t(std::nearbyint(r.Right / z)),
         int32_t(std::nearbyint(r.Bottom / z))};
  }
  const int32_t w = r.Right - r.Left, h = r.Bottom - r.Top;
  if (w <= 0 || h <= 0) return nullptr;
  // Copy makes no outline for a mask picture band; the others use its points.
  const int32_t outlineCode = (take == TTake::Cut && code == shapeMaskPicture) ? 0 : code;
  const int32_t n = std::clamp(band->PointCount, 0, kObjectPointSlots);
  TBitmapLayer* layer = NewFloatingLayer(doc);
  layer->ShapeCode = code;
  TBitmap32* f = layer->Bitmap();
  f->SetSize(w, h);
  TOutlineRows inside(outlineCode, w, h, band->Points.data(), n, {r.Left, r.Top});
  if (code == shapeRegion || code == shapeMaskPicture) {
    layer->PointCount = n;
    std::copy_n(band->Points.begin(), n, layer->Points.begin());
  }
  const bool background = doc.ActiveIsBottomLayer();
  TBitmap32* src = active->Bitmap();
  if (take != TTake::Cut && !background) src->SetDrawMode(dmOpaque);
  // Pixels past the layer's edges are transparent black.
  const int32_t xFrom = std::clamp(-r.Left, 0, w), xTo = std::clamp(src->Width() - r.Left, xFrom, w);
  const TColor32 opaque = take != TTake::Cut && background ? 0xFF000000u : 0;
  const bool clears = take == TTake::Cut || take == TTake::Extract;
  const TColor32 hole = PaperOf(doc) & 0x00FFFFFFu;
  if (picture) *picture = QImage(maskPicture ? 2 * w : w, h, QImage::Format_RGB32);
  // Cut fills the shared selection buffer with the cut-out in the same pass.
  TSelectionBufferRows buffer(take == TTake::Cut && doc.Painting ? &doc.Painting->WorkImage() : nullptr, w, h);
  // Without an outline every pixel is inside.
  const std::vector<uint32_t> everywhere(inside.Null() ? size_t(w) : 0, ~0u);
  for (int32_t y = 0; y < h; ++y) {
    TColor32* dst = f->ScanLine(y);
    const int32_t sy = r.Top + y;
    TColor32* row = sy >= 0 && sy < src->Height() ? src->ScanLine(sy) + r.Left : nullptr;
    const uint32_t* mask = inside.Null() ? everywhere.data() : inside.Row(y);
    // in: all ones inside the outline, 0 outside; outside keeps the colour without alpha.
    auto edge = [&](int32_t from, int32_t to) {
      for (int32_t x = from; x < to; ++x) dst[x] = opaque & (0u - uint32_t(mask[x] != 0));
    };
    if (!row) {
      edge(0, w);
    } else {
      edge(0, xFrom);
      TakeRow(row + xFrom, mask + xFrom, xTo - xFrom, opaque, dst + xFrom);
      if (clears) ClearRow(row + xFrom, mask + xFrom, xTo - xFrom, hole);
      edge(xTo, w);
    }
    if (picture) ClipboardPictureRow(dst, w, maskPicture, reinterpret_cast<TColor32*>(picture->scanLine(y)));
    buffer.Row(y, dst);
  }
  buffer.Finish(*f);
  if (clears) {
    active->Changed();
    doc.SaveUndo();
  }
  if (take == TTake::Extract || take == TTake::Replicate) {
    layer->SnapToGrid = band->SnapToGrid;
    layer->GridX = band->GridX;
    layer->GridY = band->GridY;
  }
  if (take == TTake::Extract) {
    layer->ScrollX = band->ScrollX;
    layer->ScrollY = band->ScrollY;
    if (const int32_t tz = Trunc(doc.Zoom); tz > 0) {
      layer->SubPixelX = band->ScrollX % tz;
      layer->SubPixelY = band->ScrollY % tz;
    }
  }
  layer->SetLocation({float(r.Left), float(r.Top), float(r.Right), float(r.Bottom)});
  delete band;
  doc.RubberBand = nullptr;
  doc.FloatingLayer = layer;
  doc.RepaintView();
  return layer;
}

void PutOnClipboard(const std::string& descriptor, const QImage& picture) {
  auto* data = new QMimeData;
  data->setText(QString::fromStdString(descriptor));
  data->setImageData(picture);
  QGuiApplication::clipboard()->setMimeData(data);
}

// Puts a floating selection on the clipboard as Copy does: a region becomes a mask picture, which
// travels twice as wide with its alpha as grey on the right. `picture` is the clipboard's picture
// when it is made already.
void CopyFloating(TEditTarget& doc, TBitmapLayer& layer, QImage picture) {
  if (layer.ShapeCode == shapeRegion) layer.ShapeCode = shapeMaskPicture;
  const TBitmap32* f = layer.Bitmap();
  if (picture.isNull()) picture = ClipboardPictureOf(*f, layer.ShapeCode == shapeMaskPicture);
  PutOnClipboard(WriteMaskDescriptor(layer.ShapeCode, picture.width(), picture.height()), picture);
  if (doc.Painting) doc.Painting->WorkImage().Assign(f);
}

void Copy1Click(TCommandHost& host) {
  TEditTarget* doc = host.ActiveTarget();
  if (!doc) return;
  QImage picture;
  if (doc->RubberBand && !doc->FloatingLayer) {
    const int32_t code = doc->RubberBand->ShapeCode;
    FloatFromRubberBand(*doc, TTake::Copy, &picture, code == shapeRegion || code == shapeMaskPicture);
  }
  if (doc->FloatingLayer) CopyFloating(*doc, *doc->FloatingLayer, std::move(picture));
}

void Cut1Click(TCommandHost& host) {
  TEditTarget* doc = host.ActiveTarget();
  if (!doc) return;
  QImage picture;
  if (doc->RubberBand && !doc->FloatingLayer)
    FloatFromRubberBand(*doc, TTake::Cut, &picture, doc->RubberBand->ShapeCode == shapeMaskPicture);
  TBitmapLayer* layer = doc->FloatingLayer;
  if (!layer) return;
  const TBitmap32* f = layer->Bitmap();
  if (picture.isNull()) picture = ClipboardPictureOf(*f, layer->ShapeCode == shapeMaskPicture);
  if (layer->ShapeCode == shapeMaskPicture) {
    PutOnClipboard(WriteMaskDescriptor(shapeMaskPicture, picture.width(), picture.height()), picture);
  } else {
    std::vector<TPoint> points;
    if (layer->ShapeCode == shapeRegion)
      points.assign(layer->Points.begin(), layer->Points.begin() + std::clamp(layer->PointCount, 0, kObjectPointSlots));
    const TFloatRect& l = layer->Location();
    PutOnClipboard(
        WriteMaskDescriptor(layer->ShapeCode, f->Width(), f->Height(), points, {Trunc(l.Left), Trunc(l.Top)}), picture);
  }
}

std::string ClipboardText() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (!data || !data->hasText()) return {};
  return data->text().left(int(kMaxMaskDescriptorLength)).toStdString();
}

// The clipboard's picture with 32 bits a pixel, shared with the clipboard (not copied where it
// has that format already); null when the clipboard holds none.
QImage ClipboardImage() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (!data || !data->hasImage()) return {};
  return qvariant_cast<QImage>(data->imageData()).convertToFormat(QImage::Format_RGB32);
}

// A pasted picture (32 bits a pixel) becomes the layer's bitmap with its alpha from the
// descriptor, in one pass: a mask picture's left half with the right half's grey as alpha, else
// the pixels opaque inside the outline (all of them without one) and transparent outside it; an
// ellipse has the descriptor's size, and the picture outside its box counts as outside. Red,
// green and blue stay as they are. With `buffer` the shared selection buffer becomes a copy of
// the result in the same pass.
void TakePastedPicture(TBitmapLayer& layer, const QImage& image, const TMaskDescriptor& d,
                       TBitmap32* buffer = nullptr) {
  TBitmap32* f = layer.Bitmap();
  const int32_t W = image.width(), H = image.height();
  auto source = [&image](int32_t y) { return reinterpret_cast<const TColor32*>(image.constScanLine(y)); };
  if (d.Shape == shapeMaskPicture && W >= 2) {
    f->SetSize(W / 2, H);
    TSelectionBufferRows copy(buffer, W / 2, H);
    for (int32_t y = 0; y < H; ++y) {
      SplitMaskPictureRow(source(y), W / 2, f->ScanLine(y));
      copy.Row(y, f->ScanLine(y));
    }
    copy.Finish(*f);
    return;
  }
  const bool ellipse = d.Shape == shapeEllipse;
  TOutlineRows inside(d.HasOutline() ? d.Shape : 0, ellipse ? d.Width : W, ellipse ? d.Height : H, d.Points.data(),
                      int32_t(d.Points.size()), {0, 0});
  if (d.HasOutline() && d.Shape == shapeRegion) {
    layer.PointCount = int32_t(d.Points.size());
    std::copy(d.Points.begin(), d.Points.end(), layer.Points.begin());
  }
  f->SetSize(W, H);
  TSelectionBufferRows copy(buffer, W, H);
  const int32_t maskW = std::min(W, inside.Width());
  for (int32_t y = 0; y < H; ++y) {
    const TColor32* in = source(y);
    TColor32* row = f->ScanLine(y);
    if (inside.Null()) {
      for (int32_t x = 0; x < W; ++x) row[x] = in[x] | 0xFF000000u;
    } else {
      const uint32_t* mask = y < inside.Height() ? inside.Row(y) : nullptr;
      const int32_t inW = mask ? maskW : 0;
      for (int32_t x = 0; x < inW; ++x) row[x] = mask[x] ? (in[x] | 0xFF000000u) : (in[x] & 0x00FFFFFFu);
      for (int32_t x = inW; x < W; ++x) row[x] = in[x] & 0x00FFFFFFu;
    }
    copy.Row(y, row);
  }
  copy.Finish(*f);
}

// Every pixel of the key colour becomes transparent black.
void ClearKeyColour(TBitmap32& f, TColor32 key) {
  for (int32_t y = 0; y < f.Height(); ++y) {
    TColor32* row = f.ScanLine(y);
    for (int32_t x = 0; x < f.Width(); ++x)
      if (row[x] == key) row[x] = 0;
  }
}

// A new floating selection holding a pasted picture, snapping to the drawing grid as the main
// window's check mark says; nullptr without an edit view.
TBitmapLayer* NewPastedLayer(TEditTarget& doc) {
  if (!doc.ViewLayers()) return nullptr;
  TBitmapLayer* layer = NewFloatingLayer(doc);
  if (doc.Painting) {
    const TPaintingOptions& o = doc.Painting->Options();
    layer->SnapToGrid = o.SnaptoGrid1;
    layer->GridX = o.GridX;
    layer->GridY = o.GridY;
  }
  return layer;
}

// The pasted floating selection goes to the top-left corner of the visible part of the image
// and becomes the shared selection buffer; on the Objects tab it becomes a picture object
// instead, there or (objectAtOrigin) at the image's top-left corner. The pointer tool is pressed.
void PlacePastedLayer(TEditTarget& doc, TBitmapLayer* layer, bool objectAtOrigin, bool bufferFilled = false) {
  TBitmap32* f = layer->Bitmap();
  if (doc.Painting && !bufferFilled) doc.Painting->WorkImage().Assign(f);
  const TPoint scroll = doc.ScrollPosition();
  const double z = doc.Zoom > 0 ? doc.Zoom : 1.0;
  const int32_t X = Trunc(scroll.X / z), Y = Trunc(scroll.Y / z);
  const TRect at{X, Y, X + f->Width(), Y + f->Height()};
  layer->SetLocation({float(at.Left), float(at.Top), float(at.Right), float(at.Bottom)});
  doc.FloatingLayer = layer;
  doc.Host()->PressToolButton(tiPointer);
  doc.CurrentTool = tiPointer;
  if (doc.Painting)
    doc.Painting->SetStatusText(1, "X:" + std::to_string(at.Left) + " Y:" + std::to_string(at.Top) +
                                       " W:" + std::to_string(at.Width()) + " H:" + std::to_string(at.Height()));
  if (doc.TabIndex() == tabObjects) {
    doc.CreateObjectLayer(21, objectAtOrigin ? TRect{0, 0, f->Width(), f->Height()} : at);
    delete layer;
    doc.FloatingLayer = nullptr;
  }
  doc.UpdateToolState();
  doc.RepaintView();
}

void PasteAsNewSelection(TCommandHost& host, bool transparent) {
  TEditTarget* doc = host.ActiveTarget();
  if (!doc) return;
  delete doc->RubberBand;
  doc->RubberBand = nullptr;
  doc->CommitPendingEdits();
  const std::string text = ClipboardText();
  const QImage image = ClipboardImage();
  if (image.isNull()) return;
  TBitmapLayer* layer = NewPastedLayer(*doc);
  if (!layer) return;
  // The standard paste fills the shared selection buffer in the same pass; the transparent one
  // changes the picture afterwards.
  TBitmap32* buffer = !transparent && doc->Painting ? &doc->Painting->WorkImage() : nullptr;
  TakePastedPicture(*layer, image, ReadMaskDescriptor(text, kObjectPointSlots), buffer);
  TBitmap32* f = layer->Bitmap();
  if (transparent && f->Width() > 0 && f->Height() > 0)
    ClearKeyColour(*f, usePaperColorAsKey ? PaperOf(*doc) : f->GetPixel(0, 0));
  PlacePastedLayer(*doc, layer, false, buffer != nullptr);
}

void ShowClipboard1Click(TCommandHost& host) {
  std::string program = host.ReadSettingText("Clipboard", "");
  if (program.empty()) program = "CLIPBRD.EXE";
  // Started directly, never through a shell.
  if (QProcess::startDetached(QString::fromStdString(program), {})) return;
  if (const QImage picture = ClipboardImage(); !picture.isNull()) {
    Tjpgform form(host.MainWindow());
    form.setWindowTitle("Preview");
    form.SetPicture(picture.convertToFormat(QImage::Format_RGB888));
    host.RunDialog(form);
    return;
  }
  ShowAlert("Cannot Run Program",
            "Unable to activate the clipboard viewer!\rThe Windows file CLIPBRD.EXE may be missing\ror corrupted.");
}

// ---------------------------------------------------------------- selection commands

// Draws the selected objects of the edit view from index `first` into the active layer (a
// bitmap object also into the view's bitmap); returns the highest index drawn, or -1.
int32_t StampSelectedObjects(TEditTarget& doc, int32_t first) {
  TLayerCollection* layers = doc.ViewLayers();
  TBitmapLayer* active = doc.ActiveLayer;
  if (!layers || !active) return -1;
  TBitmap32* target = active->Bitmap();
  int32_t last = -1;
  for (int32_t i = first; i < layers->Count(); ++i) {
    auto* l = dynamic_cast<TBitmapLayer*>(layers->Items(i));
    if (!l || !l->Selected() || l == doc.FloatingLayer) continue;
    if (l->ObjectKind == 0) {
      const TRect R = RoundedRect(l->Location());
      l->Bitmap()->DrawToRects(target, R, l->Bitmap()->BoundsRect());
      if (TBitmap32* view = doc.DrawBitmap()) l->Bitmap()->DrawToRects(view, R, l->Bitmap()->BoundsRect());
    } else if (l->ObjectKind == 13) {
      // An open polyline with the object's first colour and its bitmap's line width.
      const int32_t n = std::clamp(l->PointCount, 0, kObjectPointSlots);
      std::vector<TCanvasPoint> line;
      for (int32_t k = 0; k < n; ++k) line.push_back({l->Points[size_t(k)].X, l->Points[size_t(k)].Y});
      TCanvas canvas(target->Bits(), target->Width(), target->Height());
      canvas.Pen.Color = TCanvasColor(WinColor(l->Color1));
      canvas.Pen.Width = l->LineWidth;
      canvas.Polyline(line);
    } else if (l->ObjectKind == 12) {
      l->RenderObject(target, target->ShadowDirection, target->ShadowDistance, target->ShadowAlpha,
                      target->ShadowColor);
    } else {
      continue;
    }
    last = i;
  }
  if (last >= 0) active->Changed();
  return last;
}

// What Place Region and Replicate end with.
void SelectionCommandEnding(TEditTarget& doc) {
  if (TPaintContext* ctx = doc.PaintContext(); ctx && ctx->BrushTip()) {
    if (const TBitmap32* brush = doc.Host()->BrushImage(0)) ctx->BrushTip()->Assign(brush);
    doc.SetBrushBitmap(ctx->BrushTip());
  }
  doc.UpdateToolState();
  doc.Modified = true;
  if (doc.FloatingLayer && doc.Painting) doc.Painting->WorkImage().Assign(doc.FloatingLayer->Bitmap());
  doc.RepaintView();
}

void SpeedButton5Click(TCommandHost& host) {
  TEditTarget* doc = host.ActiveTarget();
  if (!doc) return;
  if (doc->FloatingLayer) {
    doc->CommitPendingEdits();
  } else if (doc->RubberBand) {
    FloatFromRubberBand(*doc, TTake::Extract);
  } else {
    const int32_t last = StampSelectedObjects(*doc, 2);
    if (last >= 0) doc->ViewLayers()->Delete(last);
  }
  SelectionCommandEnding(*doc);
}

// Floating text is stamped onto the active layer and stays floating. On the bottom (or only)
// layer it is blended at the Intensity; on a higher layer each text pixel is laid over the
// layer's pixel so that transparent places take the text as it is and opaque ones stay opaque.
void ReplicateText(TEditTarget& doc) {
  TBitmapLayer* active = doc.ActiveLayer;
  if (!active) return;
  TBitmap32* text = doc.FloatingLayer->Bitmap();
  TBitmap32* dst = active->Bitmap();
  const TRect R = RoundedRect(doc.FloatingLayer->Location());
  text->ShadowDistance = dst->ShadowDistance;
  if (doc.ActiveIsBottomLayer() || doc.ImageLayerCount() == 1) {
    text->SetDrawMode(dmBlend);
    text->SetMasterAlpha(uint32_t(std::clamp(doc.Host()->Settings().Intensity, 0, 255)));
    text->DrawToRects(dst, R, text->BoundsRect());
    text->ShadowDistance = dst->ShadowDistance * Trunc(doc.Zoom);
  } else {
    for (int32_t y = 0; y < text->Height(); ++y) {
      const int32_t dy = R.Top + y;
      if (dy < 0 || dy >= dst->Height()) continue;
      const TColor32* srow = text->ScanLine(y);
      TColor32* drow = dst->ScanLine(dy);
      for (int32_t x = 0; x < text->Width(); ++x) {
        const int32_t dx = R.Left + x;
        if (dx < 0 || dx >= dst->Width()) continue;
        const TColor32 sp = srow[x], dp = drow[dx];
        const uint32_t as = sp >> 24, ad = dp >> 24;
        if (ad == 0) {
          drow[dx] = sp;
        } else if (as > 0) {
          const double k = 1.0 - as / 255.0;
          auto mix = [&](int shift) {
            const double cd = double((dp >> shift) & 255), cs = double((sp >> shift) & 255);
            return uint32_t(Trunc(cd * k + cs * (1.0 - k))) << shift;
          };
          const uint32_t alpha = uint32_t(std::min(255, Trunc(as + ad * k)));
          drow[dx] = alpha << 24 | mix(16) | mix(8) | mix(0);
        }
      }
    }
  }
  active->Changed();
  doc.SaveUndo();
}

void SpeedButton38Click(TCommandHost& host) {
  TEditTarget* doc = host.ActiveTarget();
  if (!doc) return;
  if (doc->FloatingLayer && doc->TextLayerPending) {
    ReplicateText(*doc);
  } else if (doc->FloatingLayer) {
    doc->MergePendingEdits();
  } else if (doc->RubberBand) {
    FloatFromRubberBand(*doc, TTake::Replicate);
  }
  StampSelectedObjects(*doc, 1);
  SelectionCommandEnding(*doc);
  // The copy may be turned at once.
  TOptionControl& rotate = doc->Host()->OptionBar()[osRotatePanel];
  rotate.Visible = true;
  rotate.Align = oaLeft;
}

// The floating selection becomes the stamp tool's picture and the first brush picture; it is
// not placed.
void SpeedButton15Click(TCommandHost& host) {
  TEditTarget* doc = host.ActiveTarget();
  if (!doc || !doc->FloatingLayer) return;
  TBitmapLayer* floating = doc->FloatingLayer;
  const TRect R = RoundedRect(floating->Location());
  TBitmap32 picture;
  picture.Assign(floating->Bitmap());
  floating->Bitmap()->SetDrawMode(dmBlend);
  floating->Bitmap()->SetMasterAlpha(uint32_t(std::clamp(doc->Host()->Settings().Intensity, 0, 255)));
  doc->SaveUndo();
  // Nothing is left to move or size.
  doc->Host()->OptionBar()[osCutPanel].Visible = false;
  // Only the shared selection buffer keeps the picture stretched to the selection's place.
  if (doc->Painting && R.Width() > 0 && R.Height() > 0) {
    TBitmap32& buffer = doc->Painting->WorkImage();
    buffer.SetSize(R.Width(), R.Height());
    buffer.Clear(0);
    picture.DrawToRects(&buffer, buffer.BoundsRect(), picture.BoundsRect());
  }
  delete floating;
  doc->FloatingLayer = nullptr;
  doc->Host()->PressToolButton(tiStamp);
  doc->CurrentTool = tiStamp;
  doc->ToolVariant = 0;
  doc->StampChosen = true;
  if (doc->StampOverlay) {
    doc->StampOverlay->Bitmap()->Assign(&picture);
    doc->StampOverlay->Bitmap()->SetDrawMode(dmBlend);
    doc->StampOverlay->Bitmap()->SetMasterAlpha(255);
    // The region is the stamp's unturned picture.
    doc->StampOverlay->BaseBitmap.reset();
    doc->StampOverlay->Angle = 0;
  }
  host.UseAsStamp(picture);
  if (TBitmap32* brush = doc->Host()->BrushImage(0)) brush->Assign(&picture);
  if (TPaintContext* ctx = doc->PaintContext()) {
    if (ctx->StampImage()) ctx->StampImage()->Assign(&picture);
    if (ctx->BrushTip()) {
      ctx->BrushTip()->Assign(&picture);
      doc->SetBrushBitmap(ctx->BrushTip());
    }
  }
  host.DrawingToolClick(tiStamp);
  doc->RepaintView();
}

void Delete1Click(TCommandHost& host) {
  TEditTarget* doc = host.ActiveTarget();
  if (!doc) return;
  const int32_t tab = doc->TabIndex();
  if (tab != tabObjects) {
    for (TBitmapLayer** piece : {&doc->FloatingLayer, &doc->Object3DLayer, &doc->LightLayer}) {
      delete *piece;
      *piece = nullptr;
    }
    delete doc->RubberBand;
    doc->RubberBand = nullptr;
    doc->Modified = true;
    doc->UpdateToolState();
  }
  if (TLayerCollection* layers = doc->ViewLayers()) {
    for (int32_t i = 0; i < layers->Count(); ++i) {
      TCustomLayer* item = layers->Items(i);
      auto* object = dynamic_cast<TBitmapLayer*>(item);
      const bool selectedHere = object && object->Selected() && object->OwnTab == tab && object != doc->BrushOverlay &&
                                object != doc->StampOverlay;
      const bool band = tab != tabObjects && dynamic_cast<TRubberbandLayer*>(item);
      if (selectedHere || band) {
        if (item == doc->FloatingLayer) doc->FloatingLayer = nullptr;
        if (item == doc->RubberBand) doc->RubberBand = nullptr;
        layers->Delete(i);
        break;
      }
    }
  }
  doc->RepaintView();
}

void SelectAll1Click(TCommandHost& host) {
  TEditTarget* doc = host.ActiveTarget();
  if (!doc) return;
  doc->Host()->PressToolButton(tiPointer);
  doc->ShowArrowCursor();
  if (doc->TabIndex() == tabObjects || !doc->ViewLayers() || !doc->DrawBitmap()) return;
  const int32_t W = doc->DrawBitmap()->Width(), H = doc->DrawBitmap()->Height();
  const double z = doc->Zoom;
  TRubberbandLayer* band = doc->RubberBand;
  if (!band) {
    band = new TRubberbandLayer(doc->ViewLayers());
    band->SetLayerOptions(LOB_GDI_OVERLAY | LOB_MOUSE_EVENTS);
    doc->AttachBandEvents(*band);
    doc->RubberBand = band;
  }
  band->Zoom = band->OldZoom = doc->Zoom;
  band->SetSelected(true);
  band->ShapeCode = shapeRectangle;
  const TPoint scroll = doc->ScrollPosition();
  band->ScrollX = scroll.X;
  band->ScrollY = scroll.Y;
  band->SetScaled(false);
  band->SetLocation({0.0f, 0.0f, float(std::nearbyint(W * z)), float(std::nearbyint(H * z))});
  band->Points[0] = {0, 0};
  band->Points[1] = {W, 0};
  band->Points[2] = {W, H};
  band->Points[3] = {0, H};
  band->PointCount = 4;
  for (size_t i = 0; i < 4; ++i) band->PointsF[i] = {double(band->Points[i].X), double(band->Points[i].Y)};
  band->SetLayerOptions(LOB_VISIBLE | LOB_GDI_OVERLAY | LOB_MOUSE_EVENTS);
  doc->UpdateToolState();
  doc->RepaintView();
}

void SelectAllwithCopy1Click(TCommandHost& host) {
  SelectAll1Click(host);
  Copy1Click(host);
  for (TEditTarget* doc : host.Targets()) doc->UpdateToolState();
}

bool HasFloating(const TCommandState& s) { return s.Active && s.Active->FloatingLayer; }

// ---------------------------------------------------------------- the menu's states
// The Edit menu's items are enabled from the clipboard, the active document's edit mode, the
// pointer tool and the Undo and Redo buttons; the main window brings them in line when the menu
// opens and before any of their shortcuts acts.

bool ClipboardHasBitmap() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data && data->hasImage();
}

int32_t TabOf(const TCommandState& s) { return s.Active ? s.Active->TabIndex() : -1; }
bool ImageOrMask(const TCommandState& s) { return TabOf(s) == tabImage || TabOf(s) == tabMask; }
bool UndoOnChecked(const TCommandState& s) { return s.Active && s.Active->Host()->Settings().UndoOn; }

bool UndoAllowed(const TCommandState& s) { return UndoOnChecked(s) && s.UndoButton && ImageOrMask(s); }
bool RedoAllowed(const TCommandState& s) { return UndoOnChecked(s) && s.RedoButton && ImageOrMask(s); }
// Cut and Copy: the pointer tool pressed on the Image tab.
bool CutCopyAllowed(const TCommandState& s) {
  return TabOf(s) == tabImage && s.Active->Host()->ToolButtonDown(tiPointer);
}
// "&Paste" and its hidden shortcut: a bitmap on the clipboard, and no document or one below
// the Composite tab.
bool PasteMenuAllowed(const TCommandState& s) { return ClipboardHasBitmap() && (!s.Active || TabOf(s) < tabComposite); }
bool PasteIntoDocumentAllowed(const TCommandState& s) { return s.Active && ClipboardHasBitmap(); }
bool AnyBitmap(const TCommandState&) { return ClipboardHasBitmap(); }
bool PasteFromAllowed(const TCommandState& s) { return s.Active && TabOf(s) <= tabMask; }
bool Never(const TCommandState&) { return false; }
// The document's Enter and Esc keys: on the Image or Mask tab while no text is being typed.
bool SelectionKeysAllowed(const TCommandState& s) {
  return ImageOrMask(s) && !s.Active->TextLayerPending && !s.Active->TextObjectPending;
}

}  // namespace

bool UndoAllAllowed(const TCommandState& state) { return UndoAllowed(state); }

bool UsePaperColorAsKey() { return usePaperColorAsKey; }

void ToolButton5Click(TCommandHost& host) {
  TEditTarget* doc = host.ActiveTarget();
  if (!doc) return;
  doc->Undo();
  RefreshAfterUndo(*doc);
}

void ToolButton6Click(TCommandHost& host) {
  TEditTarget* doc = host.ActiveTarget();
  if (!doc) return;
  doc->Redo();
  RefreshAfterUndo(*doc);
}

void RefreshAfterUndo(TEditTarget& doc) {
  doc.Host()->UpdateColorButtons();
  doc.RepaintView();
  doc.RepaintPreview();
}

void PastePictureFile(TEditTarget& doc, TBitmap32& picture, bool transparent, const TColor32* fileKey) {
  doc.CommitPendingEdits();
  if (TPaintContext* ctx = doc.PaintContext()) {
    if (!ctx->BrushSource()) ctx->BrushSource() = new TBitmap32;
    ctx->BrushSource()->Assign(&picture);
  }
  TBitmapLayer* layer = NewPastedLayer(doc);
  if (!layer) return;
  // Only the standard paste snaps to the drawing grid.
  if (transparent) layer->SnapToGrid = false;
  TBitmap32* f = layer->Bitmap();
  f->TakePixels(picture);
  if (transparent && f->Width() > 0 && f->Height() > 0) {
    TColor32 key = f->GetPixel(0, 0);
    if (usePaperColorAsKey) key = fileKey ? (*fileKey | 0xFF000000u) : PaperOf(doc);
    ClearKeyColour(*f, key);
  }
  PlacePastedLayer(doc, layer, true);
}

bool ClipboardPicture(TBitmap32& picture) {
  const QImage image = ClipboardImage();
  if (image.isNull()) return false;
  picture.SetSize(image.width(), image.height());
  for (int32_t y = 0; y < image.height(); ++y)
    std::copy_n(reinterpret_cast<const TColor32*>(image.constScanLine(y)), image.width(), picture.ScanLine(y));
  return true;
}

void FloatPastedPicture(TEditTarget& doc, TBitmapLayer* layer) { PlacePastedLayer(doc, layer, false); }

TBitmapLayer* NewFloatingSelection(TEditTarget& doc) { return NewFloatingLayer(doc); }

bool TakeClipboardPicture(TBitmapLayer& layer) {
  const std::string text = ClipboardText();
  const QImage image = ClipboardImage();
  if (image.isNull()) return false;
  TakePastedPicture(layer, image, ReadMaskDescriptor(text, kObjectPointSlots));
  return true;
}

std::vector<TCommand> EditMenuCommands() {
  const auto menu = TCommandPlace::Edit;
  const auto keys = TCommandPlace::HiddenKeys;
  return {
      {"Undo2", menu, "&Undo", "Ctrl+Z", nullptr, ToolButton5Click, UndoAllowed, nullptr, false, false},
      // Its state is the menu bar's (the main window sets it when a menu opens).
      {"UndoALl1", menu, "Undo All", nullptr, nullptr, [](TCommandHost& h) { h.UndoALl1Click(); }, nullptr, nullptr,
       false, false},
      {"Redo1", menu, "&Redo", nullptr, nullptr, ToolButton6Click, RedoAllowed, nullptr, false, false},
      {"Usepapercolor", menu, "Use paper color as transparent color", nullptr, nullptr,
       [](TCommandHost&) { usePaperColorAsKey = !usePaperColorAsKey; }, nullptr, Never, true, false, nullptr, true},
      {"Cut1", menu, "Cut", "Ctrl+X", nullptr, Cut1Click, CutCopyAllowed, nullptr, false, false},
      {"Copy1", menu, "&Copy", "Ctrl+C", nullptr, Copy1Click, CutCopyAllowed, nullptr, false, false},
      {"Paste1", menu, "&Paste", nullptr, nullptr, nullptr, PasteMenuAllowed, nullptr, false, true},
      {"PasteasnewImage1", menu, "Paste as new Image", "Ctrl+I", nullptr,
       [](TCommandHost& h) { h.PasteasnewImage1Click(); }, AnyBitmap, nullptr, false, false, "Paste1"},
      {"Pasteasnewselection1", menu, "Paste as new Selection (Standard)", "Ctrl+V", nullptr,
       [](TCommandHost& h) { PasteAsNewSelection(h, false); }, PasteIntoDocumentAllowed, nullptr, false, false,
       "Paste1"},
      {"Pastetrans", menu, "Paste as new Selection (Transparent)", "Ctrl+T", nullptr,
       [](TCommandHost& h) { PasteAsNewSelection(h, true); }, PasteIntoDocumentAllowed, nullptr, false, false,
       "Paste1"},
      // Hidden and without a command.
      {"PasteasnewObject1", menu, "Paste as new Object", nullptr, nullptr, nullptr, Never, Never, false, false,
       "Paste1"},
      {"PasteFrom1", menu, "Paste From...", nullptr, nullptr, nullptr, PasteFromAllowed, nullptr, false, true},
      {"Normal", menu, "Image - Standard", nullptr, nullptr, [](TCommandHost& h) { h.NormalClick(); }, nullptr, nullptr,
       false, false, "PasteFrom1"},
      {"Transparent1", menu, "Image - Transparent", nullptr, nullptr, [](TCommandHost& h) { h.Transparent1Click(); },
       nullptr, nullptr, false, false, "PasteFrom1"},
      {"Delete1", menu, "Delete", "Del", nullptr, Delete1Click, nullptr, nullptr, false, false},
      {"SelectAllwithCopy1", menu, "Select All with Copy", "Ctrl+Alt+A", nullptr, SelectAllwithCopy1Click, ImageOrMask,
       nullptr, false, false},
      {"SelectAll1", menu, "Select &All", "Ctrl+A", nullptr, SelectAll1Click, ImageOrMask, nullptr, false, false},
      {"SaveObject1", menu, "Save Object", nullptr, nullptr, SaveObject1Click, SaveObjectAllowed, nullptr, true, false},
      {"LoadObject1", menu, "Open Object", "Ctrl+Alt+O", nullptr, LoadObject1Click, OpenObjectAllowed, nullptr, false,
       false},
      {"SaveImageandObjects1", menu, "Save Image with Objects", nullptr, nullptr, SaveImageandObjects1Click,
       SaveImageWithObjectsAllowed, nullptr, false, false},
      {"ShowClipboard1", menu, "&Show Clipboard", nullptr, nullptr, ShowClipboard1Click, nullptr, nullptr, true, false},
      // The second shortcuts of Cut, Copy and Paste, and one of Undo that is never enabled.
      {"undohide1", keys, "UndoHide", "Alt+Backspace", nullptr, nullptr, Never, nullptr, false, false},
      {"CutHide1", keys, "CutHide", "Shift+Del", nullptr, Cut1Click, CutCopyAllowed, nullptr, false, false},
      {"CopyHide1", keys, "CopyHide", "Ctrl+Ins", nullptr, Copy1Click, CutCopyAllowed, nullptr, false, false},
      {"PasteHide1", keys, "PasteHide", "Shift+Ins", nullptr, [](TCommandHost& h) { PasteAsNewSelection(h, false); },
       PasteMenuAllowed, nullptr, false, false},
      // In a document window: Enter places (or extracts) the selection, Esc deletes it.
      {"PlaceRegionKey1", keys, "Place Region", "Return", nullptr, SpeedButton5Click, SelectionKeysAllowed, nullptr,
       false, false},
      {"PlaceRegionKey2", keys, "Place Region", "Enter", nullptr, SpeedButton5Click, SelectionKeysAllowed, nullptr,
       false, false},
      {"DeleteKey1", keys, "Delete", "Esc", nullptr, Delete1Click, SelectionKeysAllowed, nullptr, false, false},
      {"SpeedButton5", keys, "Place Region", nullptr, "Extract/Place selected area", SpeedButton5Click,
       ActiveDocumentOpen, nullptr, false, false},
      {"SpeedButton15", keys, "Make Region a Brush", nullptr, "Use region as a Brush", SpeedButton15Click, HasFloating,
       nullptr, false, false},
      {"SpeedButton38", keys, "Replicate Region", nullptr, "Replicate selected area", SpeedButton38Click, HasFloating,
       nullptr, false, false},
  };
}

}  // namespace brm
