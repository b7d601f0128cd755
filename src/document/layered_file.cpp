#include "document/layered_file.h"

#include <zlib.h>

#include <QTabBar>
#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "codecs/picture_io.h"
#include "document/animation_frames.h"
#include "document/child_form.h"
#include "document/image_opener.h"
#include "document/layer_commands.h"
#include "platform/exceptions.h"
#include "platform/file_write.h"
#include "raster/bitmap_layer.h"
#include "shared/shared_routines.h"
#include "views/image32.h"

namespace brm {

namespace {

constexpr int32_t kReadError = 100;  // "Disk read error! File may be damaged."
constexpr size_t kObjectTextField = 255;
constexpr size_t kNameField = 128;

[[noreturn]] void ReadFailure() { throw EInOutError(IOErrorText(kReadError), kReadError); }

// ---- writing ----
class TOut {
 public:
  std::vector<uint8_t> Bytes;
  void U16(uint32_t v) {
    Bytes.push_back(uint8_t(v));
    Bytes.push_back(uint8_t(v >> 8));
  }
  void I32(int32_t v) {
    const uint32_t u = uint32_t(v);
    for (int s = 0; s < 32; s += 8) Bytes.push_back(uint8_t(u >> s));
  }
  void U32(uint32_t v) { I32(int32_t(v)); }
  // A length-prefixed text in exactly `field` bytes; what follows the text is zero.
  void Text(const std::string& text, size_t field) {
    const size_t n = std::min(text.size(), field - 1);
    Bytes.push_back(uint8_t(n));
    Bytes.insert(Bytes.end(), text.begin(), text.begin() + ptrdiff_t(n));
    Bytes.insert(Bytes.end(), field - 1 - n, 0);
  }
  void Raw(const uint8_t* p, size_t n) { Bytes.insert(Bytes.end(), p, p + n); }
};

// ---- reading ----
class TIn {
 public:
  TIn(const uint8_t* data, size_t size) : p_(data), size_(size) {}
  size_t Remaining() const { return size_ - pos_; }
  const uint8_t* Take(size_t n) {
    if (n > Remaining()) ReadFailure();
    const uint8_t* at = p_ + pos_;
    pos_ += n;
    return at;
  }
  uint16_t U16() {
    const uint8_t* b = Take(2);
    return uint16_t(b[0] | b[1] << 8);
  }
  int16_t S16() { return int16_t(U16()); }
  int32_t I32() {
    const uint8_t* b = Take(4);
    return int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
  }
  uint32_t U32() { return uint32_t(I32()); }
  std::string Text(size_t field) {
    const uint8_t* b = Take(field);
    const size_t n = std::min<size_t>(b[0], field - 1);
    return std::string(reinterpret_cast<const char*>(b + 1), n);
  }

 private:
  const uint8_t* p_;
  size_t size_;
  size_t pos_ = 0;
};

// Pixels are stored as little-endian 0xAARRGGBB words, which is TColor32 in memory on this host.
static_assert(std::endian::native == std::endian::little, "pixels are copied as little-endian words");

void PutPixels(TOut& out, const TBitmap32& bitmap, int32_t w, int32_t h) {
  std::vector<uint8_t> packed;
  if (bitmap.Width() == w && bitmap.Height() == h) {
    packed = DeflateRaw(reinterpret_cast<const uint8_t*>(bitmap.Bits()), size_t(w) * size_t(h) * 4);
  } else {
    // A layer of another size than the document's gives its own rows, cut or padded with zeros.
    std::vector<TColor32> rows(size_t(w) * size_t(h), 0);
    const int32_t cw = std::min(w, bitmap.Width()), ch = std::min(h, bitmap.Height());
    for (int32_t y = 0; y < ch; ++y) std::copy_n(bitmap.ScanLine(y), cw, rows.data() + size_t(y) * size_t(w));
    packed = DeflateRaw(reinterpret_cast<const uint8_t*>(rows.data()), rows.size() * 4);
  }
  if (packed.size() > uint64_t(INT32_MAX)) throw EOutOfMemory("Out of memory");
  out.I32(int32_t(packed.size()));
  out.Raw(packed.data(), packed.size());
}

// Takes a pixel block's length and bytes: a block must be in the file and able to inflate to
// w x h pixels.
const uint8_t* TakePixelBlock(TIn& in, int32_t w, int32_t h, uint32_t& n) {
  n = in.U32();
  const uint64_t expected = uint64_t(w) * uint64_t(h) * 4;
  if (n > in.Remaining() || MaxRawInflatedSize(n) < expected) ReadFailure();
  return in.Take(n);
}

// Reads a pixel block of w x h pixels into a bitmap already of that size.
void InflatePixels(TIn& in, TBitmap32& bitmap, int32_t w, int32_t h) {
  uint32_t n = 0;
  const uint8_t* block = TakePixelBlock(in, w, h, n);
  const uint64_t expected = uint64_t(w) * uint64_t(h) * 4;
  if (expected == 0) return;
  InflateRawExact(block, n, reinterpret_cast<uint8_t*>(bitmap.Bits()), static_cast<size_t>(expected));
}

void GetPixels(TIn& in, TBitmap32& bitmap, int32_t w, int32_t h) {
  bitmap.SetSize(w, h);
  InflatePixels(in, bitmap, w, h);
}

int32_t StoredPointCount(int32_t kind, int32_t p) { return kind == 3 ? 2 * p : p; }

constexpr size_t kStyleFields = 557;  // the style part of an object record, stroke count first

// Walks the records after the header without touching a document, with every check the reading
// makes except that the pixel blocks are not inflated: a file cut short or holding a count it
// cannot have is refused before any layer or object is made for it.
// Gives the pixels of every image layer and source copy together.
int64_t CheckRecords(TIn in, int32_t layers, int32_t w, int32_t h, int32_t objects) {
  uint32_t n = 0;
  int64_t blocks = 0;
  for (int32_t i = 0; i < layers; ++i) {
    in.Take(kNameField + 4);
    TakePixelBlock(in, w, h, n);
    ++blocks;
    if (in.U16() == 1) TakePixelBlock(in, w, h, n), ++blocks;
  }
  for (int32_t k = 1; k <= objects; ++k) {
    const int32_t kind = in.U16();
    in.Take(16);
    const int32_t p = in.U16();
    const int32_t stored = StoredPointCount(kind, p);
    if (stored > kObjectPointSlots) ReadFailure();
    in.Take(4 * size_t(stored));
    const uint32_t strokes = in.U16() & 0xFF;
    if (strokes > uint32_t(kMaxStrokes)) ReadFailure();
    in.Take(kStyleFields - 2);
    if (kind == 0) {
      const uint64_t bw = in.U16(), bh = in.U16();
      if (bw * bh * 4 > in.Remaining()) ReadFailure();
      in.Take(size_t(bw * bh * 4));
    } else if (kind == 12) {
      int64_t total = 0;
      for (uint32_t s = 0; s < strokes; ++s) total += in.U16();
      if (total > p) ReadFailure();
    } else if (kind == 25) {
      const int32_t f = in.U16();
      if (f > kMeshMaxFaces) ReadFailure();
      const size_t values = f == 30 ? 9 : 12;
      for (int32_t i = 0; i < f; ++i) {
        const uint16_t vertices = in.U16();
        if (vertices != 3 && vertices != 4) ReadFailure();
        in.Take(2 * values);
      }
      in.Take(kNameField);
    }
  }
  return blocks * w * h;
}

}  // namespace

void InflateRawExact(const uint8_t* data, size_t size, uint8_t* out, size_t expected) {
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) ReadFailure();
  z.next_in = const_cast<Bytef*>(data);
  z.avail_in = uInt(size);
  z.next_out = out;
  z.avail_out = uInt(expected);
  int rc = inflate(&z, Z_FINISH);
  const bool filled = z.avail_out == 0;
  // A stream that has more to give than expected fails the size check too.
  if (rc != Z_STREAM_END && filled) {
    uint8_t spare;
    z.next_out = &spare;
    z.avail_out = 1;
    rc = inflate(&z, Z_FINISH);
    inflateEnd(&z);
    if (rc == Z_STREAM_END && z.avail_out == 1) return;
    ReadFailure();
  }
  inflateEnd(&z);
  if (rc != Z_STREAM_END || !filled) ReadFailure();
}

std::vector<uint8_t> InflateRawOrReadError(const uint8_t* data, size_t size, size_t limit) {
  try {
    return InflateRaw(data, size, limit);
  } catch (const Exception&) {
    ReadFailure();
  }
}

int16_t MeshValueToField(float value) {
  const double scaled = std::nearbyint(double(value) * 10000.0);
  if (!(scaled == scaled)) return 0;  // NaN
  return int16_t(std::clamp(scaled, -32768.0, 32767.0));
}

float MeshFieldToValue(int16_t field) { return float(field) / 10000.0f; }

int32_t ObjectLayerCount(const TChildForm& doc) { return std::max(0, doc.ImgView321->Layers()->Count() - 2); }

TBitmapLayer* CreateObjectLayer(TChildForm& doc, int32_t kind, float left, float top, float right, float bottom) {
  auto* layer = new TBitmapLayer(doc.ImgView321->Layers());
  layer->ObjectKind = kind;
  layer->SetScaled(true);
  layer->SetLocation(TFloatRect{left, top, right, bottom});
  layer->OwnTab = doc.TabIndex();
  layer->CurrentTab = doc.TabIndex();
  const int32_t w = int32_t(std::max(1.0f, std::min(right - left, 65535.0f)));
  const int32_t h = int32_t(std::max(1.0f, std::min(bottom - top, 65535.0f)));
  // A picture object (kind 0) takes the size of its picture, which its reader gives it next.
  if (kind != 0 && int64_t(w) * h <= MaxPicturePixels) layer->Bitmap()->SetSize(w, h);
  return layer;
}

std::vector<uint8_t> EncodeLayeredFile(TChildForm& doc) {
  TOut out;
  const TBitmap32* active = doc.ActiveLayer ? doc.ActiveLayer->Bitmap() : doc.ImgView321->Bitmap();
  const int32_t w = active->Width(), h = active->Height();
  const int32_t layers = doc.ImageLayerCount();
  const int32_t objects = ObjectLayerCount(doc);
  out.U16(uint32_t(layers));
  out.U16(uint32_t(w));
  out.U16(uint32_t(h));
  out.U16(uint32_t(objects));
  for (int32_t i = 0; i < layers; ++i) {
    TBitmapLayer* layer = doc.ImageLayer(i);
    out.Text(layer->Name, kNameField);
    out.I32(layer->Opacity());
    PutPixels(out, *layer->Bitmap(), w, h);
    out.U16(layer->BaseBitmap ? 1 : 0);
    if (layer->BaseBitmap) PutPixels(out, *layer->BaseBitmap, w, h);
  }
  TLayerCollection* view = doc.ImgView321->Layers();
  for (int32_t k = 2; k < view->Count(); ++k) {
    auto* o = dynamic_cast<TBitmapLayer*>(view->Items(k));
    if (!o) throw EInOutError(IOErrorText(kReadError), kReadError);
    const TBitmap32& b = *o->Bitmap();
    out.U16(uint32_t(o->ObjectKind));
    const TFloatRect& r = o->Location();
    out.I32(int32_t(std::trunc(r.Left)));
    out.I32(int32_t(std::trunc(r.Top)));
    out.I32(int32_t(std::trunc(r.Right)));
    out.I32(int32_t(std::trunc(r.Bottom)));
    const int32_t p = std::clamp(o->PointCount, 0, o->ObjectKind == 3 ? kObjectPointSlots / 2 : kObjectPointSlots);
    out.U16(uint32_t(p));
    for (int32_t i = 0; i < StoredPointCount(o->ObjectKind, p); ++i) {
      out.U16(uint32_t(o->Points[size_t(i)].X));
      out.U16(uint32_t(o->Points[size_t(i)].Y));
    }
    const uint32_t strokes = std::min<uint32_t>(o->StrokeCount & 0xFF, kMaxStrokes);
    out.U16(strokes);
    out.U16(uint32_t(o->ShapeCode));
    out.U32(o->Color1);
    out.U32(o->Color2);
    out.U16(b.linewidth());
    out.U16(uint32_t(o->FillAlpha));
    out.U16(uint32_t(b.ShapeKind));
    out.U16(uint32_t(b.GradientStyle));
    out.U16(uint32_t(b.GradientAngle));
    out.U16(uint32_t(b.ShadowDirection));
    out.U16(uint32_t(b.ShadowDistance));
    out.U16(b.UsePattern ? 1 : 0);
    out.U16(b.UseGradient ? 1 : 0);
    out.U16(b.Hollow ? 1 : 0);
    out.U16(uint32_t(b.GradientCenter.X));
    out.U16(uint32_t(b.GradientCenter.Y));
    out.U16(uint32_t(o->Opacity()));
    out.Text(o->Text, kObjectTextField);
    out.Text(b.Font().Name(), kNameField);
    out.U16(uint32_t(b.Font().Size()));
    out.Text(b.PatternFile, kNameField);
    out.U16(uint32_t(o->Sides));
    out.U16(uint32_t(o->RadiusPercent));
    out.U16(uint32_t(o->TextAngle));
    if (o->ObjectKind == 0) {
      const int32_t bw = std::min(b.Width(), 65535), bh = std::min(b.Height(), 65535);
      out.U16(uint32_t(bw));
      out.U16(uint32_t(bh));
      for (int32_t y = 0; y < bh; ++y)
        for (int32_t x = 0; x < bw; ++x) out.U32(b.GetPixel(x, y));
    } else if (o->ObjectKind == 12) {
      for (uint32_t s = 0; s < strokes; ++s) out.U16(uint32_t(o->StrokeLengths[s]));
    } else if (o->ObjectKind == 25) {
      const int32_t f = std::clamp(o->Mesh.FaceCount, 0, kMeshMaxFaces);
      doc.MeshValueCount = f == 30 ? 9 : 12;
      out.U16(uint32_t(f));
      for (int32_t i = 0; i < f; ++i) {
        const MeshFace& face = o->Mesh.ModelFaces[size_t(i)];
        out.U16(uint32_t(face.VertexCount));
        for (int32_t v = 0; v < doc.MeshValueCount; ++v)
          out.U16(uint16_t(MeshValueToField(face.Vertices[v / 3][v % 3])));
      }
      out.Text(o->MeshName, kNameField);
    }
  }
  return std::move(out.Bytes);
}

void WriteLayeredFile(TChildForm& doc, const std::string& fileName) {
  const std::vector<uint8_t> bytes = EncodeLayeredFile(doc);
  int error = 0;
  if (!ReplaceFileContents(fileName, bytes.data(), bytes.size(), 0644, &error)) {
    const int32_t code = IOErrorCodeFromErrno(error);
    throw EInOutError(IOErrorText(code), code);
  }
}

void DecodeLayeredFile(TChildForm& doc, const uint8_t* data, size_t size, const TLayerProgress& progress) {
  TIn in(data, size);
  const uint16_t layers = in.U16();
  const int32_t w = in.U16(), h = in.U16();
  const uint16_t objects = in.U16();
  const uint64_t layerBytes = uint64_t(w) * uint64_t(h) * 4;
  // Every layer needs at least its 138 fixed bytes and a block that can inflate to its pixels.
  if (layers > 0 && MaxRawInflatedSize(size) < layerBytes) ReadFailure();
  if (uint64_t(layers) * 138 > size) ReadFailure();
  if (int64_t(w) * h > MaxPicturePixels) ReadFailure();
  if (!DocumentFitsFile(CheckRecords(in, layers, w, h, objects), size)) ReadFailure();
  TBitmap32* view = doc.ImgView321->Bitmap();
  // A file without image layers holds no pixels, so its declared size has nothing to hold: the
  // view keeps the size the new window gave it rather than taking paper the file cannot fill.
  if (layers > 0) view->SetSize(w, h);
  TUndoNode* newest = nullptr;
  bool stopped = false;
  for (int32_t i = 0; i < layers; ++i) {
    if (progress && !progress(i, layers)) {
      stopped = true;
      break;
    }
    const std::string name = in.Text(kNameField);
    const int32_t opacity = in.I32();
    // The block is inflated before the layer is added, into the view's bitmap, which the layer
    // is made from and which takes layer 0 once every layer is read; a damaged block adds no
    // layer.
    InflatePixels(in, *view, w, h);
    TBitmapLayer* layer = AppendOpenedLayer(doc, name);
    if (i > 0) layer->Bitmap()->Assign(view);
    layer->SetOpacity(opacity);
    doc.History.SaveBaseState(newest);
    if (in.U16() == 1) {
      if (!layer->BaseBitmap) layer->BaseBitmap = std::make_unique<TBitmap32>();
      GetPixels(in, *layer->BaseBitmap, w, h);
    }
  }
  // Objects are made on the Objects tab; without objects the window goes straight to the Image
  // tab below (the tab bar lays itself out at every switch). The switches run the tab change, so
  // that every object learns the tab the window is on.
  if (objects > 0 && !stopped) doc.SetTabIndex(tabObjects);
  for (int32_t k = 1; k <= objects && !stopped; ++k) {
    const int32_t kind = in.U16();
    const int32_t l = in.I32(), t = in.I32(), r = in.I32(), b = in.I32();
    TBitmapLayer* o = CreateObjectLayer(doc, kind, float(l), float(t), float(r), float(b));
    const int32_t p = in.U16();
    const int32_t stored = StoredPointCount(kind, p);
    if (stored > kObjectPointSlots) ReadFailure();
    o->PointCount = p;
    for (int32_t i = 0; i < stored; ++i) {
      o->Points[size_t(i)].X = in.S16();
      o->Points[size_t(i)].Y = in.S16();
      o->BasePoints[size_t(i)] = o->Points[size_t(i)];
    }
    o->SetLayerOptions(LOB_MOUSE_EVENTS | LOB_GDI_OVERLAY);
    TBitmap32& bm = *o->Bitmap();
    o->StrokeCount = in.U16() & 0xFF;
    if (o->StrokeCount > uint32_t(kMaxStrokes)) ReadFailure();
    o->ShapeCode = in.U16();
    o->Color1 = in.U32();
    o->Color2 = in.U32();
    bm.Setlinewidth(in.U16());
    o->FillAlpha = in.U16();
    bm.ShapeKind = in.U16();
    bm.GradientStyle = in.U16();
    bm.GradientAngle = in.U16();
    bm.ShadowDirection = in.U16();
    bm.ShadowDistance = in.U16();
    bm.UsePattern = in.U16() == 1;
    bm.UseGradient = in.U16() == 1;
    bm.Hollow = in.U16() == 1;
    bm.GradientCenter.X = in.U16();
    bm.GradientCenter.Y = in.U16();
    o->SetOpacity(in.U16());
    o->Text = in.Text(kObjectTextField);
    bm.Font().SetName(in.Text(kNameField));
    bm.Font().SetSize(in.U16());
    // The texture is loaded when its file exists; one that cannot be loaded (a folder of that
    // name, a damaged or foreign file) leaves the object without its texture, keeping the name,
    // rather than making the whole document unreadable.
    try {
      bm.SetPatternFile(in.Text(kNameField));
    } catch (const Exception&) {
    }
    o->Sides = in.U16();
    o->RadiusPercent = in.U16();
    o->TextAngle = in.S16();
    if (kind == 0) {
      const int32_t bw = in.U16(), bh = in.U16();
      if (uint64_t(bw) * uint64_t(bh) * 4 > in.Remaining()) ReadFailure();
      // Sized in one step from the stored size: width first and then height would, on a bitmap
      // that has a height, allocate the stored width by that height, which the file never pays for.
      bm.SetSize(bw, bh);
      for (int32_t y = 0; y < bh; ++y)
        for (int32_t x = 0; x < bw; ++x) bm.SetPixel(x, y, in.U32());
    } else if (kind == 12) {
      int64_t total = 0;
      for (uint32_t s = 0; s < o->StrokeCount; ++s) {
        o->StrokeLengths[s] = in.U16();
        total += o->StrokeLengths[s];
      }
      if (total > p) ReadFailure();
    } else if (kind == 25) {
      const int32_t f = in.U16();
      if (f > kMeshMaxFaces) ReadFailure();
      doc.MeshValueCount = f == 30 ? 9 : 12;
      o->Mesh.FaceCount = f;
      for (int32_t i = 0; i < f; ++i) {
        MeshFace& face = o->Mesh.ModelFaces[size_t(i)];
        face.VertexCount = in.U16();
        if (face.VertexCount != 3 && face.VertexCount != 4) ReadFailure();
        for (int32_t v = 0; v < doc.MeshValueCount; ++v) face.Vertices[v / 3][v % 3] = MeshFieldToValue(in.S16());
      }
      o->MeshName = in.Text(kNameField);
    }
  }
  doc.SetTabIndex(tabImage);
  if (doc.ImageLayerCount() == 0) return;
  TBitmapLayer* first = doc.ImageLayer(0);
  TBitmap32* b0 = first->Bitmap();
  for (int64_t i = 0; i < int64_t(b0->Width()) * b0->Height(); ++i) b0->Bits()[i] |= 0xFF000000u;
  doc.ActiveLayer = first;
  TPaintContext* ctx = doc.PaintContext();
  if (ctx && ctx->Work3) ctx->Work3->Assign(b0);
  view->Assign(b0);
  for (int32_t i = 0; i < doc.ImageLayerCount(); ++i) {
    TBitmapLayer* layer = doc.ImageLayer(i);
    SetLayerStateChars(*layer, i == 0 ? '+' : '-', '+');
    layer->SetSelected(true);
  }
  if (doc.AniPanel) doc.AniPanel->TrackEdit = int32_t(std::nearbyint(first->Opacity() * 100.0 / 255.0));
  doc.Host()->RefreshLayerList();
  doc.ImgView321->update();
  if (ctx && ctx->Work3) ctx->Work3->Assign(b0);
}

void ReadLayeredFile(TChildForm& doc, const std::string& fileName, const TLayerProgress& progress) {
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(fileName.c_str(), "rb"), &std::fclose);
  if (!f) {
    const int32_t code = IOErrorCodeFromErrno(errno);
    throw EInOutError(IOErrorText(code), code);
  }
  if (std::fseek(f.get(), 0, SEEK_END) != 0) ReadFailure();
  const long size = std::ftell(f.get());
  if (size < 0 || std::fseek(f.get(), 0, SEEK_SET) != 0) ReadFailure();
  std::unique_ptr<uint8_t[]> data(new uint8_t[size_t(size) + 1]);
  if (std::fread(data.get(), 1, size_t(size), f.get()) != size_t(size)) ReadFailure();
  DecodeLayeredFile(doc, data.get(), size_t(size), progress);
}

}  // namespace brm
