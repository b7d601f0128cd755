/*
 * Checks that documents survive writing and reading as layered files, and that files which break
 * the format raise the read error. Doc and AddObject build a document in memory, EncodeLayeredFile
 * turns it into bytes, and DecodeLayeredFile loads those into a second Doc for comparison.
 * TFileBuilder composes files by hand where the encoder is not wanted, and further files come from
 * tests/data. The byte order behind the offsets is an 8-byte header, then the layer records, then
 * the object records. The reader's order matters too: structure is checked before the window
 * changes, blocks are inflated layer by layer, and the bottom layer is made opaque only after
 * that.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <QTabBar>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>

#include "../common/sandbox.h"
#include "document/child_form.h"
#include "document/document_host_double.h"
#include "document/layer_commands.h"
#include "document/layered_file.h"
#include "platform/exceptions.h"
#include "raster/bitmap_layer.h"
#include "views/image32.h"

namespace brm {
namespace layered_file_test {

using testing_tools::TDocumentHostDouble;

// A pixel whose four channels all differ and change with x and y.
uint32_t Pixel(int32_t x, int32_t y, uint32_t alpha) {
  // The multipliers 37 and 53 are odd, so neighbouring pixels differ, and a swapped channel, row
  // or column shows up in a comparison. Pixel(1, 0, 0x80) is 0x80300701: red 48, green 7, blue 1.
  return alpha << 24 | uint32_t((x * 37 + 11) % 256) << 16 | uint32_t((y * 53 + 7) % 256) << 8 |
         uint32_t((x + 3 * y) % 256);
}

struct Doc {
  // The form is given a pointer to host, so host is declared first: members are destroyed in
  // reverse order and the form goes before it.
  TDocumentHostDouble host;
  std::unique_ptr<TChildForm> form;
  Doc() {
    form = std::make_unique<TChildForm>(&host);
    // The unique_ptr owns the form. If Qt also deleted it on close, it would be freed twice.
    form->setAttribute(Qt::WA_DeleteOnClose, false);
  }
  // Adds an image layer of w x h whose pixels have the given alpha.
  TBitmapLayer* Layer(int32_t w, int32_t h, uint32_t alpha) {
    // AddLayer is given no size, so the view's bitmap has to have the wanted size before the call.
    form->ImgView321->Bitmap()->SetSize(w, h);
    TBitmapLayer* l = AddLayer(*form);
    // The column is shifted by alpha, so layers of different alpha differ in colour as well, and a
    // mix-up between layers is noticed. Expected values elsewhere must repeat the shift, as in
    // Pixel(x + 0x90, y, 0x90).
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) l->Bitmap()->SetPixel(x, y, Pixel(x + alpha, y, alpha));
    return l;
  }
};

// Little-endian: bytes 05 00 give 5. Nothing checks the range, so at + 1 must lie inside the
// vector.
uint16_t U16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }
int32_t I32(const std::vector<uint8_t>& b, size_t at) {
  // Each byte is widened to uint32_t before its shift, so a top byte of 0x80 or more does not run
  // into the sign bit of an int.
  return int32_t(uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24);
}

std::vector<uint8_t> ReadBack(const std::vector<uint8_t>& file, Doc& into) {
  // The result of interest is the changed document in into; the returned vector is just a copy of
  // the input. An error raised by the decoder passes through to the test.
  DecodeLayeredFile(*into.form, file.data(), file.size());
  return file;
}

TEST(LayeredFile, OneLayerWithoutObjectsHasTheFixedLayout) {
  Doc d;
  TBitmapLayer* l = d.Layer(5, 3, 0x80);
  l->SetOpacity(200);
  const std::vector<uint8_t> f = EncodeLayeredFile(*d.form);
  // 138 is the fixed part of a layer record: 128 name bytes, 4 for opacity, 4 for the block size
  // and 2 for the kept flag. The check also keeps the indexing below inside the vector.
  ASSERT_GE(f.size(), 8u + 138u);
  EXPECT_EQ(U16(f, 0), 1);
  EXPECT_EQ(U16(f, 2), 5);
  EXPECT_EQ(U16(f, 4), 3);
  EXPECT_EQ(U16(f, 6), 0);
  // The name field starts with a length byte, so 14 characters of text take bytes 9 to 22 and the
  // rest up to 135 must be zero.
  EXPECT_EQ(f[8], 14);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&f[9]), 14), "++0|Background");
  for (size_t i = 9 + 14; i < 8 + 128; ++i) EXPECT_EQ(f[i], 0) << "unused name byte " << i;
  EXPECT_EQ(I32(f, 136), 200);
  const int32_t n = I32(f, 140);
  // The block size n is the one variable part here, so the file must end right after the kept flag
  // at 144 + n.
  ASSERT_EQ(f.size(), size_t(8 + 138 + n));
  // The block is raw deflate: rows from the top, each pixel little-endian 0xAARRGGBB.
  std::vector<uint8_t> raw(5 * 3 * 4);
  z_stream z{};
  // Negative window bits tell zlib that the stream has no zlib header or checksum. With 15 instead
  // of -15 the block would be rejected.
  ASSERT_EQ(inflateInit2(&z, -15), Z_OK);
  z.next_in = const_cast<Bytef*>(&f[144]);
  z.avail_in = uInt(n);
  z.next_out = raw.data();
  z.avail_out = uInt(raw.size());
  // The buffer holds exactly 5 x 3 x 4 = 60 bytes. Reaching the end of the stream with no output
  // space left proves that the block inflates to that size, neither more nor less.
  EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
  EXPECT_EQ(z.avail_out, 0u);
  inflateEnd(&z);
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 5; ++x) {
      uint32_t v;
      // memcpy reads the four bytes without any alignment demand. The value matches GetPixel on a
      // little-endian machine.
      std::memcpy(&v, &raw[size_t(y * 5 + x) * 4], 4);
      EXPECT_EQ(v, l->Bitmap()->GetPixel(x, y)) << x << "," << y;
    }
  EXPECT_EQ(U16(f, 144 + size_t(n)), 0) << "kept flag";
}

TEST(LayeredFile, LayersComeBackWithNamesOpacityKeptCopyAndLayerZeroOpaque) {
  Doc d;
  d.Layer(7, 4, 0x40);
  TBitmapLayer* second = d.Layer(7, 4, 0x90);
  second->SetOpacity(77);
  // Only the middle layer gets a kept copy, filled with one colour found nowhere else, so the
  // reader must follow the flag of each layer and cannot take the copy for the layer's own pixels.
  second->BaseBitmap = std::make_unique<TBitmap32>();
  second->BaseBitmap->SetSize(7, 4);
  second->BaseBitmap->Clear(0x12345678u);
  TBitmapLayer* third = d.Layer(7, 4, 0x00);
  third->SetName("++2|Layer 3");
  const std::vector<uint8_t> f = EncodeLayeredFile(*d.form);

  Doc r;
  ReadBack(f, r);
  ASSERT_EQ(r.form->ImageLayerCount(), 3);
  EXPECT_EQ(LayerDisplayName(r.form->ImageLayer(2)->Name), "Layer 3");
  EXPECT_EQ(r.form->ImageLayer(1)->Opacity(), 77);
  EXPECT_EQ(r.form->ImageLayer(0)->Name.substr(0, 2), "++");
  EXPECT_EQ(r.form->ImageLayer(1)->Name.substr(0, 2), "-+");
  EXPECT_EQ(r.form->ActiveLayer, r.form->ImageLayer(0));
  ASSERT_TRUE(r.form->ImageLayer(1)->BaseBitmap);
  EXPECT_EQ(r.form->ImageLayer(1)->BaseBitmap->GetPixel(6, 3), 0x12345678u);
  EXPECT_FALSE(r.form->ImageLayer(2)->BaseBitmap);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 7; ++x) {
      // Layer 0 keeps its colours but its alpha becomes 255: a stored 0x40 in the top byte reads
      // back as 0xFF. The layers above keep their alpha, and fully transparent pixels keep their
      // colour channels.
      EXPECT_EQ(r.form->ImageLayer(0)->Bitmap()->GetPixel(x, y), Pixel(x + 0x40, y, 0x40) | 0xFF000000u);
      EXPECT_EQ(r.form->ImageLayer(1)->Bitmap()->GetPixel(x, y), Pixel(x + 0x90, y, 0x90));
      EXPECT_EQ(r.form->ImageLayer(2)->Bitmap()->GetPixel(x, y), Pixel(x, y, 0));
    }
  // The view's own bitmap must show the same opaque pixels as layer 0.
  EXPECT_EQ(r.form->ImgView321->Bitmap()->GetPixel(3, 2), Pixel(3 + 0x40, 2, 0x40) | 0xFF000000u);
}

TEST(LayeredFile, SizesUpTo65535Survive) {
  // Sizes are 16-bit fields and have to be read as unsigned: 32768 is the first value that would
  // turn negative in a signed field, and 65535 is the largest that fits.
  for (auto [w, h] : {std::pair{40000, 2}, std::pair{2, 65535}, std::pair{32768, 1}}) {
    Doc d;
    d.Layer(w, h, 0xFF);
    Doc r;
    ReadBack(EncodeLayeredFile(*d.form), r);
    ASSERT_EQ(r.form->ImageLayerCount(), 1);
    EXPECT_EQ(r.form->ImageLayer(0)->Bitmap()->Width(), w);
    EXPECT_EQ(r.form->ImageLayer(0)->Bitmap()->Height(), h);
    // The last pixel is checked because a wrong row length or a block cut short would show there
    // first.
    EXPECT_EQ(r.form->ImageLayer(0)->Bitmap()->GetPixel(w - 1, h - 1), Pixel(w - 1 + 0xFF, h - 1, 0xFF));
  }
}

// Objects

TBitmapLayer* AddObject(Doc& d, int32_t kind) {
  // The object is created while the Objects tab is current, then the Image tab is restored so that
  // a following Layer call works there. The fractional, partly negative corners let the tests see
  // how the file rounds them.
  d.form->TabSet1->setCurrentIndex(tabObjects);
  TBitmapLayer* o = CreateObjectLayer(*d.form, kind, -3.75f, 2.5f, 40.9f, 30.2f);
  d.form->TabSet1->setCurrentIndex(tabImage);
  return o;
}

TEST(LayeredFile, ObjectsKeepGeometryStyleAndTexts) {
  Doc d;
  d.Layer(6, 6, 0xFF);
  const int32_t before = ObjectLayerCount(*d.form);
  TBitmapLayer* star = AddObject(d, 3);
  star->PointCount = 5;
  // A star stores two points for each counted one, so PointCount 5 fills 10 entries. They run from
  // (-20, 0) to (43, -27), which makes sure that negative coordinates survive.
  for (int32_t i = 0; i < 10; ++i) star->Points[size_t(i)] = {i * 7 - 20, -i * 3};
  star->TextAngle = -270;
  star->Color1 = 0x80FF2010u;
  star->Color2 = 0x01020304u;
  star->FillAlpha = 0;
  star->SetOpacity(99);
  star->Text = std::string(300, 'a');
  // Letters cycle with their position, so the comparison shows which part of the 300 characters
  // was kept: the first 254, ending in 't' (253 mod 26 is 19).
  for (size_t i = 0; i < 300; ++i) star->Text[i] = char('a' + i % 26);
  star->Bitmap()->Font().SetName("Liberation Sans");
  star->Bitmap()->Font().SetSize(14);
  star->Bitmap()->Hollow = true;
  star->Bitmap()->UseGradient = true;
  star->Bitmap()->GradientCenter = {33, 66};
  TBitmapLayer* poly = AddObject(d, 13);
  poly->PointCount = 40;
  for (int32_t i = 0; i < 40; ++i) poly->Points[size_t(i)] = {i, 100 - i};
  TBitmapLayer* path = AddObject(d, 12);
  path->PointCount = 9;
  path->StrokeCount = 2;
  // The stroke lengths share out the path's points: 4 + 5 = 9. The reader refuses lengths that add
  // up to more than the point count.
  path->StrokeLengths[0] = 4;
  path->StrokeLengths[1] = 5;
  TBitmapLayer* picture = AddObject(d, 0);
  picture->Bitmap()->SetSize(3, 2);
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 3; ++x) picture->Bitmap()->SetPixel(x, y, Pixel(x, y, 0x33));
  const std::vector<uint8_t> f = EncodeLayeredFile(*d.form);
  EXPECT_EQ(U16(f, 6), before + 4);

  Doc r;
  ReadBack(f, r);
  ASSERT_EQ(ObjectLayerCount(*r.form), before + 4);
  auto obj = [&](int32_t k) {
    // Objects start at index 2 + before in the view's layer list. The same offset serves the file
    // with two image layers further down, so it does not grow with their number.
    return dynamic_cast<TBitmapLayer*>(r.form->ImgView321->Layers()->Items(2 + before + k));
  };
  TBitmapLayer* s = obj(0);
  EXPECT_EQ(s->ObjectKind, 3);
  EXPECT_EQ(s->PointCount, 5);
  for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(s->Points[size_t(i)], (TPoint{i * 7 - 20, -i * 3})) << i;
  EXPECT_EQ(s->TextAngle, -270);
  // Corners are stored as whole numbers cut towards zero: -3.75 becomes -3, not -4, and 40.9
  // becomes 40.
  EXPECT_EQ(s->Location().Left, -3.0f);
  EXPECT_EQ(s->Location().Right, 40.0f);
  EXPECT_EQ(s->Color1, 0x80FF2010u);
  EXPECT_EQ(s->Color2, 0x01020304u);
  EXPECT_EQ(s->FillAlpha, 0);
  EXPECT_EQ(s->Opacity(), 99);
  EXPECT_EQ(s->Text, star->Text.substr(0, 254));
  EXPECT_EQ(s->Bitmap()->Font().Name(), "Liberation Sans");
  EXPECT_EQ(s->Bitmap()->Font().Size(), 14);
  EXPECT_TRUE(s->Bitmap()->Hollow);
  EXPECT_TRUE(s->Bitmap()->UseGradient);
  EXPECT_FALSE(s->Bitmap()->UsePattern);
  EXPECT_EQ(s->Bitmap()->GradientCenter, (TPoint{33, 66}));
  // Reading leaves the window on the Image tab, where this object is not shown.
  EXPECT_FALSE(s->Visible());
  EXPECT_EQ(obj(1)->PointCount, 40);
  EXPECT_EQ(obj(1)->Points[39], (TPoint{39, 61}));
  EXPECT_EQ(obj(2)->StrokeCount, 2u);
  EXPECT_EQ(obj(2)->StrokeLengths[1], 5);
  ASSERT_EQ(obj(3)->Bitmap()->Width(), 3);
  ASSERT_EQ(obj(3)->Bitmap()->Height(), 2);
  EXPECT_EQ(obj(3)->Bitmap()->GetPixel(2, 1), Pixel(2, 1, 0x33));
}

TEST(LayeredFile, MeshValuesPerFaceFollowTheFaceCountAndKeepTheirFractions) {
  struct Case {
    int32_t faces;
    int32_t values;
  };
  // The number of values stored per face depends on the face count: 30 faces get 9 values, three
  // vertices of three coordinates, while 6 and 31 faces get 12, which is four vertices.
  for (const Case c : {Case{30, 9}, Case{6, 12}, Case{31, 12}}) {
    Doc d;
    d.Layer(4, 4, 0xFF);
    TBitmapLayer* o = AddObject(d, 25);
    o->Mesh.FaceCount = c.faces;
    for (int32_t i = 0; i < c.faces; ++i) {
      MeshFace& face = o->Mesh.ModelFaces[size_t(i)];
      // Counts alternate between 3 and 4. Face 1 must come back with a count of 4 even in the
      // 30-face case, where the values of just three vertices are stored.
      face.VertexCount = i % 2 ? 4 : 3;
      for (int32_t v = 0; v < 12; ++v) face.Vertices[v / 3][v % 3] = -1.5f + 0.0123f * float(v + i);
    }
    o->MeshName = "marble.bmp";
    const std::vector<uint8_t> f = EncodeLayeredFile(*d.form);
    // Encoding also sets MeshValueCount on the form being written, so saving has this effect on
    // the document.
    EXPECT_EQ(d.form->MeshValueCount, c.values);
    const size_t n = size_t(I32(f, 140));
    const size_t object = 8 + 138 + n;              // the first object record
    // An object record opens with 20 bytes: kind 2, four corners of 4 each, point count 2. Then
    // come 4 bytes per point and a style part of 557 bytes.
    const size_t tail = object + 20 + 4 * 4 + 557;  // kind 25 with the default 4 points
    EXPECT_EQ(U16(f, tail), c.faces);
    // After the 2-byte face count, each face takes a 2-byte vertex count and 2 bytes per value,
    // and a 128-byte texture name closes the record. With 6 faces of 12 values the tail is 2 + 6 x
    // 26 + 128 = 286 bytes.
    EXPECT_EQ(f.size(), tail + 2 + size_t(c.faces) * (2 + 2 * size_t(c.values)) + 128);

    Doc r;
    // Cleared so that the count checked below can only come from the reader.
    r.form->MeshValueCount = 0;
    ReadBack(f, r);
    auto* back =
        dynamic_cast<TBitmapLayer*>(r.form->ImgView321->Layers()->Items(r.form->ImgView321->Layers()->Count() - 1));
    EXPECT_EQ(r.form->MeshValueCount, c.values);
    EXPECT_EQ(back->Mesh.FaceCount, c.faces);
    EXPECT_EQ(back->MeshName, "marble.bmp");
    const MeshFace& face = back->Mesh.ModelFaces[1];
    EXPECT_EQ(face.VertexCount, 4);
    for (int32_t v = 0; v < c.values; ++v)
      EXPECT_NEAR(face.Vertices[v / 3][v % 3], -1.5f + 0.0123f * float(v + 1), 0.00006f) << v;
  }
}

TEST(LayeredFile, MeshFieldsRoundAndClamp) {
  // A field is the value times 10000, rounded and then limited to a signed 16-bit number: 12345.6
  // gives 12346, 32768 is held at 32767, and -90000 at -32768.
  EXPECT_EQ(MeshValueToField(1.23456f), 12346);
  EXPECT_EQ(MeshValueToField(-1.5f), -15000);
  EXPECT_EQ(MeshValueToField(3.2767f), 32767);
  EXPECT_EQ(MeshValueToField(3.2768f), 32767);
  EXPECT_EQ(MeshValueToField(-3.2768f), -32768);
  EXPECT_EQ(MeshValueToField(-9.0f), -32768);
  EXPECT_FLOAT_EQ(MeshFieldToValue(-15000), -1.5f);
}

// Damaged files

// A layered file written field by field, for files no writer makes.
struct TFileBuilder {
  std::vector<uint8_t> b;
  TFileBuilder& U16(uint32_t v) {
    // The low byte goes first, and anything above 16 bits is dropped. Returning the builder lets
    // the fields be chained in file order.
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
    return *this;
  }
  TFileBuilder& I32(uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
  TFileBuilder& Zero(size_t n) {
    b.insert(b.end(), n, 0);
    return *this;
  }
  TFileBuilder& Block(const std::vector<uint8_t>& raw) {
    // The size written in front is that of the compressed data. The raw size is not stored; the
    // reader must derive it from the picture's width and height.
    const std::vector<uint8_t> z = DeflateRaw(raw.data(), raw.size());
    I32(uint32_t(z.size()));
    b.insert(b.end(), z.begin(), z.end());
    return *this;
  }
  // A 2 x 1 layer without kept copy.
  TFileBuilder& Layer() { return Zero(128).I32(255).Block(std::vector<uint8_t>(8, 0x7F)).U16(0); }
  // An object of a kind with p stored points, then the style part with s strokes.
  TFileBuilder& Object(uint32_t kind, uint32_t p, uint32_t stored, uint32_t strokes) {
    // The declared point count p and the number of stored 4-byte points are separate, because a
    // star declares half of what it stores, and a damaged file may declare anything.
    U16(kind).I32(0).I32(0).I32(10).I32(10).U16(p).Zero(4 * size_t(stored));
    // The stroke count is the first field of the 557-byte style part. What a kind needs after that
    // part, such as stroke lengths, faces or a picture, is appended by the caller.
    return U16(strokes).Zero(557 - 2);
  }
};

// A file of one 2 x 1 layer up to its pixel block: the damaged files below differ from there on.
TFileBuilder OneLayerHead() { return TFileBuilder().U16(1).U16(2).U16(1).U16(0).Zero(128).I32(255); }

TEST(LayeredFile, DamagedFilesRaiseTheReadErrorAndAllocateNothingHuge) {
  struct Case {
    const char* what;
    std::function<std::vector<uint8_t>()> make;
  };
  // A 2 x 1 layer needs 8 raw bytes, so blocks of 7 and 9 are wrong by one either way. The count
  // cases sit just past their limits: 1003 points, a star of 502 that stores 1004, 32 strokes, 102
  // faces. In the stroke case 3 + 3 = 6 exceeds the 5 points.
  const Case cases[] = {
      {"block past the end", [] { return OneLayerHead().I32(50).Zero(10).b; }},
      {"block inflating short", [] { return OneLayerHead().Block(std::vector<uint8_t>(7, 1)).U16(0).b; }},
      {"block inflating long", [] { return OneLayerHead().Block(std::vector<uint8_t>(9, 1)).U16(0).b; }},
      {"block not deflate", [] { return OneLayerHead().I32(4).I32(0xFFFFFFFF).U16(0).b; }},
      {"header larger than the file can hold",
       [] { return TFileBuilder().U16(1).U16(65535).U16(65535).U16(0).Zero(200).b; }},
      {"1003 points", [] { return TFileBuilder().U16(1).U16(2).U16(1).U16(1).Layer().Object(13, 1003, 1003, 0).b; }},
      {"star of 502 points",
       [] { return TFileBuilder().U16(1).U16(2).U16(1).U16(1).Layer().Object(3, 502, 1004, 0).b; }},
      {"32 strokes",
       [] { return TFileBuilder().U16(1).U16(2).U16(1).U16(1).Layer().Object(12, 40, 40, 32).Zero(64).b; }},
      {"strokes past the points",
       [] { return TFileBuilder().U16(1).U16(2).U16(1).U16(1).Layer().Object(12, 5, 5, 2).U16(3).U16(3).b; }},
      {"102 faces",
       [] {
         // The bytes for all 102 faces and the name are really there (26 per face), so the file
         // can be refused for its count alone and not for being short.
         return TFileBuilder().U16(1).U16(2).U16(1).U16(1).Layer().Object(25, 0, 0, 0).U16(102).Zero(102 * 26 + 128).b;
       }},
      {"five vertices",
       [] {
         return TFileBuilder().U16(1).U16(2).U16(1).U16(1).Layer().Object(25, 0, 0, 0).U16(1).U16(5).Zero(24 + 128).b;
       }},
      {"picture past the end",
       [] {
         // The picture claims 60000 x 60000 pixels of 4 bytes but only 16 bytes follow, so the
         // size must be compared with the remaining bytes before memory is taken.
         return TFileBuilder().U16(1).U16(2).U16(1).U16(1).Layer().Object(0, 0, 0, 0).U16(60000).U16(60000).Zero(16).b;
       }},
      {"object cut short",
       [] {
         auto f = TFileBuilder().U16(1).U16(2).U16(1).U16(1).Layer().Object(1, 4, 4, 0).b;
         f.pop_back();
         return f;
       }},
  };
  for (const Case& c : cases) {
    Doc r;
    const std::vector<uint8_t> f = c.make();
    try {
      DecodeLayeredFile(*r.form, f.data(), f.size());
      ADD_FAILURE() << c.what << ": read";
    } catch (const EInOutError& e) {
      // Code 100 is expected for each kind of damage. An exception of another type is not caught
      // here and fails the test.
      EXPECT_EQ(e.ErrorCode, 100) << c.what;
    }
  }
  // The limits themselves still read: 1002 points, 31 strokes, 101 faces.
  TFileBuilder strokes = TFileBuilder().U16(1).U16(2).U16(1).U16(1).Layer().Object(12, 31, 31, 31);
  // 31 strokes of one point each use up exactly the 31 points, so the sum of the lengths is tested
  // at its limit as well.
  for (int i = 0; i < 31; ++i) strokes.U16(1);
  TFileBuilder faces = TFileBuilder().U16(1).U16(2).U16(1).U16(1).Layer().Object(25, 0, 0, 0).U16(101);
  for (int i = 0; i < 101; ++i) faces.U16(4).Zero(24);
  faces.Zero(128);
  const std::vector<uint8_t> atLimit[] = {
      TFileBuilder().U16(1).U16(2).U16(1).U16(1).Layer().Object(13, 1002, 1002, 0).b,
      TFileBuilder().U16(1).U16(2).U16(1).U16(1).Layer().Object(3, 501, 1002, 0).b,
      strokes.b,
      faces.b,
  };
  for (const std::vector<uint8_t>& f : atLimit) {
    Doc r;
    EXPECT_NO_THROW(DecodeLayeredFile(*r.form, f.data(), f.size())) << f.size();
    EXPECT_EQ(ObjectLayerCount(*r.form), 1);
  }
}

}  // namespace layered_file_test
}  // namespace brm

namespace brm {
namespace layered_file_test {

// A file written field by field by another program (tests/data/seeds/layered/objects.brml): two
// layers, the second with a kept copy, then a star, a stroke drawing, a picture and a 3D object.
TEST(LayeredFile, AFileFromAnotherWriterReadsFieldForField) {
  std::ifstream in(std::string(BRM_SOURCE_ROOT) + "/tests/data/seeds/layered/objects.brml", std::ios::binary);
  const std::vector<uint8_t> f((std::istreambuf_iterator<char>(in)), {});
  // A file that cannot be opened gives an empty vector, so the test stops here with a clear cause.
  ASSERT_FALSE(f.empty());
  Doc r;
  const int32_t before = ObjectLayerCount(*r.form);
  DecodeLayeredFile(*r.form, f.data(), f.size());
  ASSERT_EQ(r.form->ImageLayerCount(), 2);
  EXPECT_EQ(r.form->ImageLayer(1)->Opacity(), 200);
  ASSERT_TRUE(r.form->ImageLayer(1)->BaseBitmap);
  // Byte i of each layer is (i x 37 + 11) mod 256: pixel 1 is bytes 4 to 7, 0x9F C4 E9 0E.
  EXPECT_EQ(r.form->ImageLayer(1)->Bitmap()->GetPixel(1, 0), 0x0EE9C49Fu);
  EXPECT_EQ(r.form->ImageLayer(0)->Bitmap()->GetPixel(1, 0), 0xFFE9C49Fu);
  ASSERT_EQ(ObjectLayerCount(*r.form), before + 4);
  auto obj = [&](int32_t k) {
    return dynamic_cast<TBitmapLayer*>(r.form->ImgView321->Layers()->Items(2 + before + k));
  };
  EXPECT_EQ(obj(0)->ObjectKind, 3);
  EXPECT_EQ(obj(0)->PointCount, 5);
  // Entry 9 is the last of the ten points that a star with PointCount 5 stores.
  EXPECT_EQ(obj(0)->Points[9], (TPoint{22, 18}));
  EXPECT_EQ(obj(0)->Points[0], (TPoint{-5, 0}));
  EXPECT_EQ(obj(0)->TextAngle, -90);
  EXPECT_EQ(obj(0)->Location().Left, -2.0f);
  EXPECT_EQ(obj(0)->ShapeCode, 6);
  EXPECT_EQ(obj(0)->Color2, 0x80405060u);
  EXPECT_EQ(obj(0)->Text, "hello");
  EXPECT_EQ(obj(0)->Bitmap()->linewidth(), 3);
  EXPECT_EQ(obj(0)->Bitmap()->GradientAngle, 45);
  EXPECT_EQ(obj(0)->Sides, 5);
  EXPECT_EQ(obj(0)->RadiusPercent, 40);
  EXPECT_TRUE(obj(0)->Bitmap()->UseGradient);
  EXPECT_FALSE(obj(0)->Bitmap()->UsePattern);
  EXPECT_EQ(obj(1)->StrokeCount, 2u);
  EXPECT_EQ(obj(1)->StrokeLengths[1], 3);
  EXPECT_EQ(obj(2)->Bitmap()->GetPixel(1, 1), 4u);
  EXPECT_EQ(obj(3)->Mesh.FaceCount, 2);
  EXPECT_EQ(obj(3)->Mesh.ModelFaces[1].VertexCount, 4);
  EXPECT_FLOAT_EQ(obj(3)->Mesh.ModelFaces[0].Vertices[0][0], -0.0006f);
  // A stored 11 reads as 0.0011. This is the twelfth value of the face, present because a mesh of
  // 2 faces stores 12 values for each.
  EXPECT_FLOAT_EQ(obj(3)->Mesh.ModelFaces[1].Vertices[3][2], 0.0011f);
  EXPECT_EQ(obj(3)->MeshName, "tex.bmp");
  EXPECT_EQ(r.form->MeshValueCount, 12);
}

}  // namespace layered_file_test
}  // namespace brm

namespace brm {
namespace layered_file_test {

std::vector<uint8_t> ReadDataFile(const std::string& name) {
  std::ifstream in(std::string(BRM_SOURCE_ROOT) + "/tests/data/" + name, std::ios::binary);
  // A missing file yields an empty vector and no error, so callers check the size or emptiness
  // before decoding.
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

// The editor's writer saves documents without image layers; such a file holds no pixels, so
// what it declares costs the reader nothing: the view keeps the new window's bitmap.
TEST(LayeredFile, AFileWithoutLayersTakesNoPaperOfItsDeclaredSize) {
  const std::vector<uint8_t> f = ReadDataFile("layered/no-layers-16383-square.brml");
  // Eight bytes are the header alone. The declared 16383 x 16383 lies just under the limit of 2^28
  // pixels, so the file is accepted and the test can look at what the reader allocates.
  ASSERT_EQ(f.size(), 8u);
  Doc r;
  const TBitmap32* view = r.form->ImgView321->Bitmap();
  const int32_t w = view->Width(), h = view->Height();
  DecodeLayeredFile(*r.form, f.data(), f.size());
  EXPECT_EQ(r.form->ImageLayerCount(), 0);
  EXPECT_EQ(view->Width(), w);
  EXPECT_EQ(view->Height(), h);
  EXPECT_LT(int64_t(view->Width()) * view->Height(), int64_t(16383) * 16383);

  // Its objects are still read.
  const std::vector<uint8_t> withObject = TFileBuilder().U16(0).U16(16383).U16(16383).U16(1).Object(1, 4, 4, 0).b;
  Doc o;
  const int32_t before = ObjectLayerCount(*o.form);
  DecodeLayeredFile(*o.form, withObject.data(), withObject.size());
  EXPECT_EQ(ObjectLayerCount(*o.form), before + 1);
  EXPECT_LT(int64_t(o.form->ImgView321->Bitmap()->Width()) * o.form->ImgView321->Bitmap()->Height(),
            int64_t(16383) * 16383);
}

// A declared size of exactly the largest picture (2^28 pixels) reads; one row or column more is
// refused with the read error, even in a file without layers that would allocate nothing.
TEST(LayeredFile, TheDeclaredSizeMayReachThePixelLimitButNotPassIt) {
  struct Case {
    uint32_t w, h;
    bool reads;
  };
  // 16384 x 16384 is exactly 2^28, and 65535 x 4096 is 4096 pixels less. The last two pass the
  // limit by 16384 pixels, one in each direction.
  const Case cases[] = {{16384, 16384, true}, {65535, 4096, true}, {16384, 16385, false}, {16385, 16384, false}};
  for (const Case& c : cases) {
    const std::vector<uint8_t> f = TFileBuilder().U16(0).U16(c.w).U16(c.h).U16(0).b;
    Doc r;
    try {
      DecodeLayeredFile(*r.form, f.data(), f.size());
      EXPECT_TRUE(c.reads) << c.w << " x " << c.h << ": read";
    } catch (const EInOutError& e) {
      EXPECT_FALSE(c.reads) << c.w << " x " << c.h << ": refused";
      EXPECT_EQ(e.ErrorCode, 100);
    }
  }
}

// A picture object is sized once from its stored width and height: its location rectangle may be
// tall, and the stored width by that height is more than any bitmap may hold.
TEST(LayeredFile, APictureObjectIsSizedFromItsStoredSizeAlone) {
  struct Case {
    uint32_t placeHeight, width, height;
  };
  // The first two places are 60000 tall, and 65535 x 60000 is about 3.9 billion pixels, far above
  // 2^28. A picture of height 0 must still keep its width of 60000.
  for (const Case c : {Case{60000, 60000, 0}, Case{60000, 65535, 1}, Case{1, 3, 2}}) {
    TFileBuilder b = TFileBuilder().U16(1).U16(2).U16(1).U16(1).Layer();
    b.U16(0).I32(0).I32(0).I32(1).I32(c.placeHeight).U16(0).U16(0).Zero(557 - 2).U16(c.width).U16(c.height);
    // Each pixel gets its own value from its index, row by row. The sum wraps at 32 bits for the
    // wide picture, and the expected last pixel below wraps in the same way.
    for (uint32_t i = 0; i < c.width * c.height; ++i) b.I32(0x11223344u + i * 0x01030507u);
    Doc r;
    const int32_t before = ObjectLayerCount(*r.form);
    ASSERT_NO_THROW(DecodeLayeredFile(*r.form, b.b.data(), b.b.size())) << c.width << " x " << c.height;
    ASSERT_EQ(ObjectLayerCount(*r.form), before + 1);
    auto* o = dynamic_cast<TBitmapLayer*>(r.form->ImgView321->Layers()->Items(2 + before));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->Bitmap()->Width(), int32_t(c.width));
    EXPECT_EQ(o->Bitmap()->Height(), int32_t(c.height));
    // The 60000 x 0 picture has no pixel to compare.
    if (c.width * c.height > 0) {
      EXPECT_EQ(o->Bitmap()->GetPixel(0, 0), 0x11223344u);
      EXPECT_EQ(o->Bitmap()->GetPixel(int32_t(c.width) - 1, int32_t(c.height) - 1),
                0x11223344u + (c.width * c.height - 1) * 0x01030507u);
    }
  }
  // A file found by fuzzing: many objects, the first a picture of that shape; it ends early.
  const std::vector<uint8_t> f = ReadDataFile("layered/picture-object-wider-than-its-place.brml");
  ASSERT_FALSE(f.empty());
  Doc r;
  try {
    DecodeLayeredFile(*r.form, f.data(), f.size());
    ADD_FAILURE() << "read a file that ends early";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.ErrorCode, 100);
  }
}

// A pixel block is inflated before its layer is added: a damaged block adds no layer, and the
// layers before it keep their pixels.
TEST(LayeredFile, ADamagedBlockAddsNoLayer) {
  std::vector<uint8_t> first(8), second(8);
  for (size_t i = 0; i < 8; ++i) first[i] = uint8_t(0x15 + 29 * i), second[i] = uint8_t(0xA3 + 41 * i);
  // The header announces two layers but only the first is appended here; each file below adds its
  // own second one.
  const TFileBuilder good = TFileBuilder().U16(2).U16(2).U16(1).U16(0).Zero(128).I32(255).Block(first).U16(0);
  const std::vector<uint8_t> cases[] = {
      TFileBuilder(good).Zero(128).I32(90).I32(4).I32(0xFFFFFFFFu).U16(0).b,
      TFileBuilder(good).Zero(128).I32(90).Block(std::vector<uint8_t>(7, 1)).U16(0).b,
  };
  for (const std::vector<uint8_t>& f : cases) {
    Doc r;
    EXPECT_THROW(DecodeLayeredFile(*r.form, f.data(), f.size()), EInOutError);
    ASSERT_EQ(r.form->ImageLayerCount(), 1);
    // The pixel still has its stored alpha, 0xE0 in 0xE0C3A689, where a complete read would have
    // made it 0xFF. The opaque step therefore runs after all layers are in, and an error in a
    // later block leaves it undone.
    EXPECT_EQ(r.form->ImageLayer(0)->Bitmap()->GetPixel(1, 0),
              uint32_t(first[4] | first[5] << 8 | first[6] << 16 | first[7] << 24));
  }
  Doc r;
  const std::vector<uint8_t> f = TFileBuilder(good).Zero(128).I32(90).Block(second).U16(0).b;
  DecodeLayeredFile(*r.form, f.data(), f.size());
  ASSERT_EQ(r.form->ImageLayerCount(), 2);
  EXPECT_EQ(r.form->ImageLayer(1)->Bitmap()->GetPixel(0, 0),
            uint32_t(second[0] | second[1] << 8 | second[2] << 16 | second[3] << 24));
  EXPECT_EQ(r.form->ImageLayer(1)->Bitmap()->GetPixel(1, 0),
            uint32_t(second[4] | second[5] << 8 | second[6] << 16 | second[7] << 24));
  EXPECT_EQ(r.form->ImageLayer(1)->Opacity(), 90);
  // This time the read is complete, so bytes 15 32 4F of layer 0 give 0xFF4F3215, and the view
  // shows the same pixel.
  EXPECT_EQ(r.form->ImageLayer(0)->Bitmap()->GetPixel(0, 0),
            uint32_t(first[0] | first[1] << 8 | first[2] << 16) | 0xFF000000u);
  EXPECT_EQ(r.form->ImgView321->Bitmap()->GetPixel(0, 0),
            uint32_t(first[0] | first[1] << 8 | first[2] << 16) | 0xFF000000u);
}

}  // namespace layered_file_test
}  // namespace brm

namespace brm {
namespace layered_file_test {

// A file cut short anywhere, or holding a count it cannot have, is refused before any layer or
// object is made and before the view is resized.
TEST(LayeredFile, AFileCutShortIsRefusedBeforeTheWindowChanges) {
  Doc d;
  d.Layer(9, 5, 0x60);
  d.Layer(9, 5, 0xA0)->BaseBitmap = std::make_unique<TBitmap32>();
  d.form->ImageLayer(1)->BaseBitmap->SetSize(9, 5);
  d.form->ImageLayer(1)->BaseBitmap->Clear(0x7F3A2B1Cu);
  AddObject(d, 3)->PointCount = 5;
  TBitmapLayer* picture = AddObject(d, 0);
  picture->Bitmap()->SetSize(4, 3);
  picture->Bitmap()->Clear(0x81422314u);
  TBitmapLayer* path = AddObject(d, 12);
  path->PointCount = 7;
  path->StrokeCount = 2;
  path->StrokeLengths[0] = 3;
  path->StrokeLengths[1] = 4;
  // The mesh is added last so that its faces and name end the file, which lets the offsets below
  // be counted back from the end.
  TBitmapLayer* mesh = AddObject(d, 25);
  mesh->Mesh.FaceCount = 2;
  mesh->Mesh.ModelFaces[0].VertexCount = 3;
  mesh->Mesh.ModelFaces[1].VertexCount = 4;
  const std::vector<uint8_t> f = EncodeLayeredFile(*d.form);
  {
    Doc whole;
    // The uncut file must read first; otherwise the refusals below could have another cause than
    // the cut.
    ASSERT_NO_THROW(DecodeLayeredFile(*whole.form, f.data(), f.size()));
  }
  const size_t firstBlock = 8 + 128 + 4 + 4;
  // The cuts fall in the first layer's name, in the last byte of its block size, inside its block,
  // at the middle of the file, in the last face value just before the mesh name, and in that name.
  for (const size_t cut : {size_t(9), firstBlock - 1, firstBlock + 3, f.size() / 2, f.size() - 129, f.size() - 1}) {
    Doc r;
    const int32_t objects = ObjectLayerCount(*r.form);
    const int32_t w = r.form->ImgView321->Bitmap()->Width(), h = r.form->ImgView321->Bitmap()->Height();
    try {
      DecodeLayeredFile(*r.form, f.data(), cut);
      ADD_FAILURE() << "read " << cut << " of " << f.size() << " bytes";
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.ErrorCode, 100);
    }
    EXPECT_EQ(r.form->ImageLayerCount(), 0) << cut;
    EXPECT_EQ(ObjectLayerCount(*r.form), objects) << cut;
    EXPECT_EQ(r.form->ImgView321->Bitmap()->Width(), w) << cut;
    EXPECT_EQ(r.form->ImgView321->Bitmap()->Height(), h) << cut;
    // A refused file must not leave an undo step behind either.
    EXPECT_EQ(r.form->History.UndoList, nullptr) << cut;
  }
  // A count the file cannot have, in the last object of an otherwise whole file: a face of 5
  // vertices.
  std::vector<uint8_t> bad = f;
  // Counted back from the end: 128 name bytes, two faces of 2 + 24 bytes, and the 2-byte face
  // count, 182 bytes in all.
  const size_t faces = f.size() - 128 - 2 * (2 + 12 * 2) - 2;
  ASSERT_EQ(bad[faces], 2);
  // This is the low byte of the first face's vertex count, changed from 3 to 5. The file's length
  // stays right, so only a check of the count itself can refuse it.
  bad[faces + 2] = 5;
  Doc r;
  const int32_t objects = ObjectLayerCount(*r.form);
  EXPECT_THROW(DecodeLayeredFile(*r.form, bad.data(), bad.size()), EInOutError);
  EXPECT_EQ(r.form->ImageLayerCount(), 0);
  EXPECT_EQ(ObjectLayerCount(*r.form), objects);
}

}  // namespace layered_file_test
}  // namespace brm

namespace brm {
namespace layered_file_test {

// Objects are made on the Objects tab, and the window ends on the Image tab whatever tab it was
// on, with or without objects.
TEST(LayeredFile, ReadingEndsOnTheImageTabWithObjectsOfTheObjectsTab) {
  for (const uint32_t objects : {0u, 2u}) {
    TFileBuilder b = TFileBuilder().U16(1).U16(2).U16(1).U16(objects).Layer();
    for (uint32_t k = 0; k < objects; ++k) b.Object(5 + k, 4, 4, 0);
    Doc r;
    // Starting on a third tab shows that the reader switches by itself, both to the Objects tab
    // for its objects and to the Image tab at the end.
    r.form->TabSet1->setCurrentIndex(tabMask);
    const int32_t before = ObjectLayerCount(*r.form);
    DecodeLayeredFile(*r.form, b.b.data(), b.b.size());
    EXPECT_EQ(r.form->TabIndex(), tabImage) << objects;
    ASSERT_EQ(ObjectLayerCount(*r.form), before + int32_t(objects));
    for (uint32_t k = 0; k < objects; ++k) {
      auto* o = dynamic_cast<TBitmapLayer*>(r.form->ImgView321->Layers()->Items(2 + before + int32_t(k)));
      ASSERT_NE(o, nullptr);
      EXPECT_EQ(o->ObjectKind, int32_t(5 + k));
      EXPECT_EQ(o->OwnTab, tabObjects);
    }
  }
}

}  // namespace layered_file_test
}  // namespace brm

namespace brm {
namespace layered_file_test {

// A texture that cannot be loaded (a folder of that name, a file that is no picture) leaves its
// object without the texture, keeping the name; the document is still read.
TEST(LayeredFile, ATextureThatCannotBeLoadedLeavesTheDocumentReadable) {
  const std::string notAPicture = testing_tools::SandboxDir() + "/notes.txt";
  // The temporary stream is closed at the end of the statement, so the text is on disk before the
  // decoder opens the file.
  std::ofstream(notAPicture) << "not a picture\n";
  for (const std::string& texture : {std::string("."), std::string("/"), notAPicture}) {
    TFileBuilder b = TFileBuilder().U16(1).U16(2).U16(1).U16(2).Layer();
    // The texture name sits 423 bytes into the style part as a length byte and 127 bytes of text.
    // With the last 6 bytes that makes 423 + 128 + 6 = 557. A path longer than 127 characters
    // would make the padding count below wrap around.
    b.U16(5).I32(0).I32(0).I32(10).I32(10).U16(0).U16(0).Zero(423 - 2);
    b.b.push_back(uint8_t(texture.size()));
    b.b.insert(b.b.end(), texture.begin(), texture.end());
    b.Zero(127 - texture.size()).Zero(6);
    // The second object shows that reading goes on at the right byte after the texture has failed
    // to load.
    b.Object(1, 4, 4, 0);
    Doc r;
    const int32_t before = ObjectLayerCount(*r.form);
    ASSERT_NO_THROW(DecodeLayeredFile(*r.form, b.b.data(), b.b.size())) << texture;
    ASSERT_EQ(ObjectLayerCount(*r.form), before + 2);
    auto* o = dynamic_cast<TBitmapLayer*>(r.form->ImgView321->Layers()->Items(2 + before));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->Bitmap()->PatternFile, texture);
    EXPECT_EQ(dynamic_cast<TBitmapLayer*>(r.form->ImgView321->Layers()->Items(3 + before))->ObjectKind, 1);
  }
  // The file found by fuzzing that names "." as a texture: read, or refused with the read error.
  const std::vector<uint8_t> f = ReadDataFile("layered/texture-named-like-a-folder.brml");
  ASSERT_FALSE(f.empty());
  Doc r;
  // Both outcomes are accepted, so nothing is reported after a successful read. An exception of
  // any other type still fails the test.
  try {
    DecodeLayeredFile(*r.form, f.data(), f.size());
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.ErrorCode, 100) << e.what();
  }
}

}  // namespace layered_file_test
}  // namespace brm
