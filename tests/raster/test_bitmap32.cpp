// TBitmap32 core: change notification, sizing, assignment, pixel access, fills, text measuring,
// the "Data" stream, the drawing-style defaults, the light table and the paint-context chain.
#include "raster/bitmap32.h"

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/exceptions.h"
#include "platform/stream.h"
#include "raster/blend.h"

using namespace brm;

namespace {

// Turns the stream's bytes into two-digit upper-case hex separated by blanks, so a whole stream
// can be compared with one string literal. The bytes 2 and 255 give "02 FF".
std::string Bytes(const TMemoryStream& s) {
  std::string out;
  // Room for two digits, the blank and the terminating zero.
  char buf[4];
  // The loop variable is unsigned because a negative char would be widened with its sign, and 0xFF
  // would then print as more than two digits.
  for (unsigned char c : s.Bytes()) {
    std::snprintf(buf, sizeof buf, "%02X ", c);
    out += buf;
  }
  // Drops the blank after the last byte. The test for empty is needed because pop_back on an empty
  // string is undefined.
  if (!out.empty()) out.pop_back();
  return out;
}

}  // namespace

// The update count runs 0, 1, 2, 1, 0 here. Both calls to Changed made while it is above 0 stay
// silent, including the one at count 1, so an inner EndUpdate does not reopen notification.
TEST(ThreadPersistent, ChangedFiresOnlyOutsideUpdates) {
  TBitmap32 b;
  int fired = 0;
  b.OnChange = [&](TThreadPersistent* s) {
    EXPECT_EQ(s, &b);
    ++fired;
  };
  b.Changed();
  EXPECT_EQ(fired, 1);
  b.BeginUpdate();
  b.BeginUpdate();
  b.Changed();
  b.EndUpdate();
  b.Changed();
  b.EndUpdate();  // EndUpdate itself fires nothing
  EXPECT_EQ(fired, 1);
  // Fired goes from 1 to 2, not to 4: the two changes swallowed during the update are dropped, not
  // saved up for later.
  b.Changed();
  EXPECT_EQ(fired, 2);
}

// EndUpdate without BeginUpdate must raise and leave the count at 0. A count of -1 would upset the
// pairing of later calls, so the test both reads the count and checks that Changed still fires.
TEST(ThreadPersistent, UnpairedEndUpdateFailsAndKeepsCount) {
  TBitmap32 b;
  try {
    b.EndUpdate();
    // Reached only when EndUpdate returns normally. FAIL leaves the test function by return rather
    // than by an exception, so the handler below does not see it.
    FAIL() << "no assertion";
  } catch (const EAssertionFailed& e) {
    EXPECT_STREQ(e.what(), "Unpaired TThreadPersistent.EndUpdate");
  }
  EXPECT_EQ(b.UpdateCount(), 0);
  int fired = 0;
  b.OnChange = [&](TThreadPersistent*) { ++fired; };
  b.Changed();
  EXPECT_EQ(fired, 1);  // the failed call did not leave the object in an update
}

TEST(ThreadPersistent, LockCountsNestedLocks) {
  TBitmap32 b;
  b.Lock();
  b.Lock();  // re-entrant like the platform's critical section
  EXPECT_EQ(b.LockCount(), 2);
  b.Unlock();
  b.Unlock();
  EXPECT_EQ(b.LockCount(), 0);
}

// Each negative dimension becomes 0 on its own, and one zero dimension makes the bitmap empty
// while the other is kept: 0 x 5 still reports height 5. Code that needs to know whether there are
// pixels must therefore ask Empty, not look at one dimension.
TEST(Bitmap32Size, EdgeCases) {
  struct Case {
    int32_t w, h, expectW, expectH;
    bool empty;
  } cases[] = {
      {0, 5, 0, 5, true}, {-3, -3, 0, 0, true}, {5, 0, 5, 0, true}, {3, 2, 3, 2, false}, {1, 1, 1, 1, false},
  };
  for (const Case& c : cases) {
    TBitmap32 b;
    b.SetSize(c.w, c.h);
    EXPECT_EQ(b.Width(), c.expectW) << c.w << "x" << c.h;
    EXPECT_EQ(b.Height(), c.expectH) << c.w << "x" << c.h;
    EXPECT_EQ(b.Empty(), c.empty) << c.w << "x" << c.h;
    // Memory and canvas exist exactly when both dimensions are above 0, so callers may get null
    // from either on an empty bitmap.
    EXPECT_EQ(b.Bits() != nullptr, !c.empty);
    EXPECT_EQ(b.Canvas() != nullptr, !c.empty);
  }
}

// A real resize reports the new handle first, then the change, then the resize. The log string
// records the order as well as the number of events.
TEST(Bitmap32Size, EventsInOrderAndNoneForSameSize) {
  TBitmap32 b;
  std::string log;
  b.OnHandleChanged = [&](TThreadPersistent*) { log += "H"; };
  b.OnChange = [&](TThreadPersistent*) { log += "C"; };
  b.OnResize = [&](TThreadPersistent*) { log += "R"; };
  EXPECT_TRUE(b.SetSize(4, 3));
  EXPECT_EQ(log, "HCR");
  log.clear();
  // The result tells whether the size changed. Asking for the present size returns false, keeps
  // the memory and fires none of the three events.
  EXPECT_FALSE(b.SetSize(4, 3));
  EXPECT_FALSE(b.SetSize(4, 3));
  EXPECT_EQ(log, "");
  // Changes the width alone. The height stays 3, and the events are the same three as for SetSize.
  b.SetWidth(7);
  EXPECT_EQ(b.Width(), 7);
  EXPECT_EQ(b.Height(), 3);
  EXPECT_EQ(log, "HCR");
  b.Delete();
  EXPECT_TRUE(b.Empty());
  EXPECT_EQ(b.Height(), 0);
}

// A failed allocation must not leave the old size beside missing memory. The 3 x 3 pixels are
// given up, the size becomes 0 x 0, and the three events still run in their usual order, so
// listeners learn that the old memory is gone even though the call raises.
TEST(Bitmap32Size, RefusedAllocationLeavesEmptyBitmapAndStillNotifies) {
  TBitmap32 b;
  b.SetSize(3, 3);
  std::string log;
  b.OnHandleChanged = [&](TThreadPersistent*) { log += "H"; };
  b.OnChange = [&](TThreadPersistent*) { log += "C"; };
  b.OnResize = [&](TThreadPersistent*) { log += "R"; };
  try {
    // 200000 x 200000 is 40,000,000,000 pixels, or 160,000,000,000 bytes at four bytes each. Even
    // the pixel count does not fit in 32 bits.
    b.SetSize(200000, 200000);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Can't allocate the DIB handle");
  }
  EXPECT_EQ(log, "HCR");
  EXPECT_TRUE(b.Empty());
  EXPECT_EQ(b.Width(), 0);
  EXPECT_EQ(b.Height(), 0);
  EXPECT_EQ(b.Bits(), nullptr);
}

// The S variants check the coordinates: reads outside give the outer colour and writes outside do
// nothing. The outer colour differs from the fill, so a read that strayed into real pixels would
// show.
TEST(Bitmap32Pixels, BoundsTestedAccess) {
  TBitmap32 b;
  b.SetSize(3, 2);
  b.Clear(0xFF102030);
  b.SetOuterColor(0x12345678);
  EXPECT_EQ(b.GetPixelS(-1, 0), 0x12345678u);
  EXPECT_EQ(b.GetPixelS(3, 0), 0x12345678u);
  EXPECT_EQ(b.GetPixelS(0, 2), 0x12345678u);
  EXPECT_EQ(b.GetPixelS(2, 1), 0xFF102030u);
  // Without a check, (3, 0) would land on (0, 1), because row 1 starts right after the three
  // pixels of row 0. That is why the loop below looks at the whole bitmap and not just at the
  // edges.
  for (auto [x, y] : {std::pair{-1, 0}, {3, 0}, {0, -1}, {0, 2}}) b.SetPixelS(x, y, 0);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(b.GetPixel(x, y), 0xFF102030u);
  b.SetPixelS(1, 1, 0xAABBCCDD);
  EXPECT_EQ(*b.GetPixelPtr(1, 1), 0xAABBCCDDu);
  EXPECT_EQ(b.GetScanLine(1)[1], 0xAABBCCDDu);
  // Index 4 is row 1 times width 3 plus column 1, with no padding between rows.
  EXPECT_EQ(b.Bits()[4], 0xAABBCCDDu);  // top-down, row after row
}

// The expected value comes from BlendMem itself, so the test ties SetPixelT to that function and
// does not depend on how it rounds.
TEST(Bitmap32Pixels, BlendedWritesUseBlendMem) {
  TBitmap32 b;
  b.SetSize(2, 1);
  b.Clear(0xFF0000FF);
  b.SetPixelT(0, 0, 0x80FF0000);
  TColor32 expected = 0xFF0000FF;
  BlendMem(0x80FF0000, expected);
  EXPECT_EQ(b.GetPixel(0, 0), expected);
  b.SetPixelTS(5, 0, 0xFFFFFFFF);  // outside: nothing
  b.SetPixelTS(1, 0, 0x00FFFFFF);  // alpha 0 leaves the pixel
  EXPECT_EQ(b.GetPixel(1, 0), 0xFF0000FFu);
}

// At whole coordinates both fractions are 0, so the three other corners get no weight and must
// stay as they were. The top left one gets 253 rather than 255 because of the shift by 16, so even
// opaque white does not fully replace the black below it.
TEST(Bitmap32Pixels, SetPixelXSAtWholeCoordinatesWeighsTopLeftOnly) {
  TBitmap32 b;
  b.SetSize(4, 4);
  b.Clear(0xFF000000);
  b.SetPixelXS(FixedFromInt(1), FixedFromInt(2), 0xFFFFFFFF);
  TColor32 expected = 0xFF000000;
  CombineMem(0xFFFFFFFF, expected, 253);  // 255 x 255 x 255 shr 16
  EXPECT_EQ(b.GetPixel(1, 2), expected);
  // Shows that the combine changes the colour at all. Otherwise the comparison above would also
  // hold if nothing had been written.
  EXPECT_NE(expected, 0xFF000000u);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      if (!(x == 1 && y == 2)) {
        EXPECT_EQ(b.GetPixel(x, y), 0xFF000000u) << x << "," << y;
      }
}

TEST(Bitmap32Pixels, AntiAliasedWriteSpreadsGammaWeightsOverFourPixels) {
  // (1.25, 1.75): fx = 64, fy = 192. Each corner takes CombineMem with its own product of the
  // gamma-corrected fractions and the colour's alpha, so a swapped corner shows.
  const uint8_t* g = GammaTable;
  // An alpha below 255 makes the colour's own alpha count in each weight, so leaving it out of the
  // product would be noticed.
  const TColor32 colour = 0xC0FFFFFFu;  // alpha 192
  const uint32_t a = 192, fx = 64, fy = 192;
  struct Corner {
    int x, y;
    uint32_t weight;
  } corners[] = {
      {1, 1, (g[255 - fx] * a * g[255 - fy]) >> 16},
      {2, 1, (g[fx] * a * g[255 - fy]) >> 16},
      {2, 2, (g[fx] * a * g[fy]) >> 16},
      {1, 2, (g[255 - fx] * a * g[fy]) >> 16},
  };
  // the four weights differ, so each corner is told apart
  EXPECT_NE(corners[0].weight, corners[2].weight);
  // Corners (2, 1) and (1, 2) are the ones that trade places when x and y are mixed up. Their
  // products are g[64] x g[63] and g[191] x g[192], so this inequality makes sure such a mix-up
  // changes the picture.
  EXPECT_NE(corners[1].weight, corners[3].weight);
  // Away from the edges the clipped and the unclipped write must give the same four pixels, so
  // both are held to one set of weights.
  for (bool clipped : {false, true}) {
    TBitmap32 b;
    b.SetSize(4, 4);
    b.Clear(0xFF000000);
    if (clipped)
      b.SetPixelAAS(256 + 64, 256 + 192, colour);
    else
      b.SetPixelAA(256 + 64, 256 + 192, colour);
    EMMS();
    // Each corner is worked out afresh from the black background, since the four writes go to
    // different pixels and do not build on one another.
    for (const Corner& c : corners) {
      TColor32 want = 0xFF000000u;
      CombineMem(colour, want, c.weight);
      EXPECT_EQ(b.GetPixel(c.x, c.y), want) << c.x << "," << c.y << (clipped ? " clipped" : "");
    }
    EXPECT_EQ(b.GetPixel(0, 0), 0xFF000000u);
    EXPECT_EQ(b.GetPixel(3, 3), 0xFF000000u);
  }
}

TEST(Bitmap32Pixels, AntiAliasedWritesStayInsideAtTheEdges) {
  // Half-pixel positions around every corner: each of the four target pixels that exist is
  // written, none outside (the sanitizer catches any stray write).
  TBitmap32 b;
  // In a 3 x 3 bitmap the valid columns and rows are 0 to 2. The position -128 is -0.5 and must
  // round down to -1, so it covers columns -1 and 0. Rounding toward zero would wrongly cover 0
  // and 1. At -300, about -1.17, the columns are -2 and -1, so nothing is written.
  b.SetSize(3, 3);
  const int32_t half = 128;
  struct Case {
    int32_t x, y;  // 24.8
    std::vector<std::pair<int, int>> touched;
  } cases[] = {
      {-half, -half, {{0, 0}}},
      {2 * 256 + half, -half, {{2, 0}}},
      {-half, 2 * 256 + half, {{0, 2}}},
      {2 * 256 + half, 2 * 256 + half, {{2, 2}}},
      {half, half, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
      {-300, 0, {}},
      {3 * 256, 0, {}},
  };
  for (const Case& c : cases) {
    b.Clear(0xFF000000);
    b.SetPixelAAS(c.x, c.y, 0xFFFFFFFF);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 3; ++x) {
        bool expectTouched = false;
        // Gathers the result with or, so one match in the list is enough and an empty list means
        // that the pixel must stay black.
        for (auto [tx, ty] : c.touched) expectTouched |= tx == x && ty == y;
        EXPECT_EQ(b.GetPixel(x, y) != 0xFF000000u, expectTouched) << c.x << "," << c.y << " at " << x << "," << y;
      }
  }
}

// The fills do nothing on an empty bitmap and also stay silent, since there is no change to
// report.
TEST(Bitmap32Fill, ClearOnEmptyFiresNothing) {
  TBitmap32 b;
  int fired = 0;
  b.OnChange = [&](TThreadPersistent*) { ++fired; };
  b.Clear(0xFFFFFFFF);
  b.ClearBlack();
  b.FillRectS(0, 0, 10, 10, 0xFF000000);
  EXPECT_EQ(fired, 0);
  b.SetSize(2, 2);
  // SetSize has just fired a change of its own, so the counter starts again to measure ClearBlack
  // alone.
  fired = 0;
  b.ClearBlack();
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(b.GetPixel(1, 1), 0xFF000000u);
}

// Right and bottom are exclusive, so {5, 0, 9, 4} starts just past the last column and {0, -4, 5,
// 0} ends just above row 0. Neither fills anything.
TEST(Bitmap32Fill, FillRectSClipsToTheBitmap) {
  struct Case {
    TRect r;
    TRect expected;  // what is filled; empty when nothing
  } cases[] = {
      {{-2, -2, 2, 3}, {0, 0, 2, 3}},
      {{3, 1, 10, 2}, {3, 1, 5, 2}},
      {{1, 1, 1, 4}, {}},
      {{5, 0, 9, 4}, {}},
      {{0, -4, 5, 0}, {}},
      {{-1, -1, 9, 9}, {0, 0, 5, 4}},
  };
  for (const Case& c : cases) {
    TBitmap32 b;
    b.SetSize(5, 4);
    b.Clear(0);
    int fired = 0;
    b.OnChange = [&](TThreadPersistent*) { ++fired; };
    b.FillRectS(c.r.Left, c.r.Top, c.r.Right, c.r.Bottom, 0xFFABCDEF);
    // The notification follows the clipped rectangle, not the one asked for: when nothing is left
    // after clipping, Changed is not called.
    EXPECT_EQ(fired, IsRectEmpty(c.expected) ? 0 : 1);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 5; ++x)
        EXPECT_EQ(b.GetPixel(x, y), PtInRect(c.expected, {x, y}) ? 0xFFABCDEFu : 0u)
            << c.r.Left << "," << c.r.Top << "," << c.r.Right << "," << c.r.Bottom << " at " << x << "," << y;
  }
}

TEST(Bitmap32Fill, FillRectRawFillsItsColumnsAndRowsOnly) {
  TBitmap32 b;
  b.SetSize(5, 4);
  b.Clear(0);
  int fired = 0;
  b.OnChange = [&](TThreadPersistent*) { ++fired; };
  b.FillRectRaw(1, 1, 4, 3, 0xFF445566);
  EXPECT_EQ(fired, 1);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x)
      EXPECT_EQ(b.GetPixel(x, y), (x >= 1 && x < 4 && y >= 1 && y < 3) ? 0xFF445566u : 0u) << x << "," << y;
  // Columns X1..X2-1 and rows Y1..Y2-1 are empty when the corners are the wrong way round.
  b.FillRectRaw(4, 0, 1, 4, 0xFFFFFFFF);
  b.FillRectRaw(0, 3, 5, 1, 0xFFFFFFFF);
  // The two pixels tell whether reversed corners were swapped instead of being taken as empty.
  // Swapping in the first call would whiten both (2, 0) and (2, 2), and in the second call (2, 2).
  EXPECT_EQ(b.GetPixel(2, 0), 0u);
  EXPECT_EQ(b.GetPixel(2, 2), 0xFF445566u);
}

// Only the top byte is replaced. The colour bytes are not rescaled by the old alpha, so 0x7F654321
// becomes 0xFF654321.
TEST(Bitmap32Fill, ResetAlphaKeepsColour) {
  TBitmap32 b;
  b.SetSize(2, 1);
  b.SetPixel(0, 0, 0x00123456);
  b.SetPixel(1, 0, 0x7F654321);
  b.ResetAlpha();
  EXPECT_EQ(b.GetPixel(0, 0), 0xFF123456u);
  EXPECT_EQ(b.GetPixel(1, 0), 0xFF654321u);
}

TEST(Bitmap32Data, WritesTheDocumentedBytesAndReadsThemBack) {
  TBitmap32 b;
  b.SetSize(2, 1);
  b.SetPixel(0, 0, 0xFF0000FF);
  b.SetPixel(1, 0, 0x80FFFFFF);
  TMemoryStream out;
  b.WriteData(out);
  // Width and height come first as 32-bit numbers, low byte first, then the pixels in the same
  // byte order: 0x80FFFFFF is stored as FF FF FF 80. Saved data depends on this layout, so a
  // change here makes existing streams unreadable.
  EXPECT_EQ(Bytes(out), "02 00 00 00 01 00 00 00 FF 00 00 FF FF FF FF 80");

  TBitmap32 c;
  int fired = 0;
  c.OnChange = [&](TThreadPersistent*) { ++fired; };
  // Writing leaves the position at the end, so the stream must be rewound before it is read.
  out.SetPosition(0);
  c.ReadData(out);
  EXPECT_GE(fired, 1);
  ASSERT_EQ(c.Width(), 2);
  ASSERT_EQ(c.Height(), 1);
  EXPECT_EQ(c.GetPixel(0, 0), 0xFF0000FFu);
  EXPECT_EQ(c.GetPixel(1, 0), 0x80FFFFFFu);
  EXPECT_FALSE(c.DataDiffers(&b));
}

// A 0 x 5 bitmap has no pixels, so the eight header bytes are the whole record. Reading it back
// clears the 3 x 3 pixels but still restores the height of 5.
TEST(Bitmap32Data, EmptyBitmapWritesOnlyItsSize) {
  TBitmap32 b;
  b.SetSize(0, 5);
  TMemoryStream out;
  b.WriteData(out);
  EXPECT_EQ(Bytes(out), "00 00 00 00 05 00 00 00");
  TBitmap32 c;
  c.SetSize(3, 3);
  out.SetPosition(0);
  c.ReadData(out);
  EXPECT_TRUE(c.Empty());
  EXPECT_EQ(c.Height(), 5);
}

// A stream with too little data must raise before the target is altered, so the old 1 x 1 pixel
// survives. Negative sizes are not errors: they give an empty bitmap, as they do in SetSize.
TEST(Bitmap32Data, BadStreamsRaiseWithoutTouchingOrOverreading) {
  // Builds the eight header bytes from the two numbers as they lie in memory, which matches the
  // stream's order on a little-endian machine.
  auto header = [](int32_t w, int32_t h) {
    std::string s(8, '\0');
    std::memcpy(s.data(), &w, 4);
    std::memcpy(s.data() + 4, &h, 4);
    return s;
  };
  struct Case {
    const char* name;
    std::string data;
    bool fails;
  } cases[] = {
      {"short header", std::string("\x02\x00\x00", 3), true},
      {"missing pixels", header(2, 2) + std::string(12, '\x11'), true},
      {"huge size", header(0x40000000, 0x40000000) + std::string(16, '\0'), true},
      {"negative size", header(-3, -3), false},
      {"negative width with pixels", header(-2, 4) + std::string(32, '\0'), false},
  };
  // "Missing pixels" announces 2 x 2, which needs 16 bytes, and supplies 12. "Huge size" announces
  // 2^60 pixels, or 2^62 bytes. In 32-bit arithmetic that product wraps to 0, so the length must
  // be worked out in a wider type before it is compared with what the stream holds.
  for (const Case& c : cases) {
    TBitmap32 b;
    b.SetSize(1, 1);
    b.SetPixel(0, 0, 0xFFAABBCC);
    int fired = 0;
    b.OnChange = [&](TThreadPersistent*) { ++fired; };
    TMemoryStream in(std::vector<uint8_t>(c.data.begin(), c.data.end()));
    if (c.fails) {
      EXPECT_THROW(b.ReadData(in), EReadError) << c.name;
      EXPECT_GE(fired, 1) << c.name;  // Changed runs also when reading fails
      // Stops the test if the size is wrong, because GetPixel in the next line needs pixel (0, 0)
      // to exist.
      ASSERT_EQ(b.Width(), 1) << c.name;
      EXPECT_EQ(b.GetPixel(0, 0), 0xFFAABBCCu) << c.name;
    } else {
      EXPECT_NO_THROW(b.ReadData(in)) << c.name;
      EXPECT_TRUE(b.Empty()) << c.name;
    }
  }
}

// Null stands for "nothing to compare with": an empty bitmap does not differ from it, a filled one
// does. Between two bitmaps a single changed bit, here the lowest of blue, is enough.
TEST(Bitmap32Data, DataIsStoredOnlyWhenItDiffers) {
  TBitmap32 empty, a, b;
  a.SetSize(2, 2);
  a.Clear(0xFF000000);
  b.Assign(&a);
  EXPECT_FALSE(empty.DataDiffers(nullptr));
  EXPECT_TRUE(a.DataDiffers(nullptr));
  EXPECT_FALSE(a.DataDiffers(&b));
  b.SetPixel(1, 1, 0xFF000001);
  EXPECT_TRUE(a.DataDiffers(&b));
  EXPECT_TRUE(a.DataDiffers(&empty));
  EXPECT_FALSE(empty.DataDiffers(&empty));
}

// TakePixels is Assign without the copy: the source's memory becomes the target's where the
// sizes differ (the same pixels at the same place), and the source is left empty either way.
TEST(Bitmap32Assign, TakePixelsMovesTheMemoryAndEmptiesTheSource) {
  for (bool sameSize : {false, true}) {
    SCOPED_TRACE(sameSize ? "same size" : "other size");
    TBitmap32 src, dst;
    src.SetSize(5, 3);
    // Gives every pixel its own value, from 0x01020304 up to 0x0F1E2D3C, so pixels that are
    // shifted or in the wrong row are found.
    for (int32_t i = 0; i < 15; ++i) src.Bits()[i] = 0x01020304u * uint32_t(i + 1);
    src.SetDrawMode(dmBlend);
    src.SetMasterAlpha(77);
    src.SetOuterColor(0x55555555);
    src.SetStretchFilter(sfSpline);
    dst.SetSize(sameSize ? 5 : 2, sameSize ? 3 : 2);
    // Both addresses must be noted before the call, because afterwards the source has no memory
    // and the target may have another block.
    const TColor32* memory = src.Bits();
    const TColor32* own = dst.Bits();
    int fired = 0;
    dst.OnChange = [&](TThreadPersistent*) { ++fired; };
    dst.TakePixels(src);
    EXPECT_GE(fired, 1);
    ASSERT_EQ(dst.Width(), 5);
    ASSERT_EQ(dst.Height(), 3);
    // With equal sizes the target keeps its own block and receives the pixels in it. With
    // different sizes it takes over the source's block. A pointer to the target's pixels held
    // across the call is therefore good only in the first case.
    EXPECT_EQ(dst.Bits(), sameSize ? own : memory);
    for (int32_t i = 0; i < 15; ++i) EXPECT_EQ(dst.Bits()[i], 0x01020304u * uint32_t(i + 1));
    EXPECT_EQ(dst.DrawMode(), dmBlend);
    EXPECT_EQ(dst.MasterAlpha(), 77u);
    EXPECT_EQ(dst.OuterColor(), 0x55555555u);
    EXPECT_EQ(dst.StretchFilter(), sfSpline);
    EXPECT_TRUE(src.Empty());
    EXPECT_EQ(src.Bits(), nullptr);
    EXPECT_EQ(src.Canvas(), nullptr);
    ASSERT_NE(dst.Canvas(), nullptr);
    // Writes through the target after the source has let go, which shows that the pixels are still
    // usable memory and that the source did not release them.
    dst.FillRectS(0, 0, 1, 1, 0xFF00FF00u);
    EXPECT_EQ(dst.GetPixel(0, 0), 0xFF00FF00u);
  }
}

TEST(Bitmap32Assign, CopiesPixelsAndTransferSettingsButNoStyle) {
  TBitmap32 src;
  src.SetSize(3, 2);
  src.Clear(0x80112233);
  src.SetPixel(2, 1, 0x01020304);
  src.SetDrawMode(dmBlend);
  src.SetMasterAlpha(77);
  src.SetOuterColor(0x55555555);
  src.SetStretchFilter(sfSpline);
  // From here to the font size, the source gets values that differ from a new bitmap's, so a
  // setting copied by mistake would show in the target.
  src.Setlinewidth(9);
  src.ShadowDirection = 5;
  src.ShadowAlpha = 3;
  src.GradientCenter = {1, 2};
  src.FrameStyle = 7;
  src.PatternFile = "x.bmp";
  src.Font().SetSize(30);

  TBitmap32 dst;
  int fired = 0;
  dst.OnChange = [&](TThreadPersistent*) { ++fired; };
  dst.Assign(&src);
  EXPECT_EQ(fired, 1);  // one notification for the whole assignment
  ASSERT_EQ(dst.Width(), 3);
  ASSERT_EQ(dst.Height(), 2);
  EXPECT_EQ(dst.GetPixel(0, 0), 0x80112233u);
  EXPECT_EQ(dst.GetPixel(2, 1), 0x01020304u);
  EXPECT_EQ(dst.DrawMode(), dmBlend);
  EXPECT_EQ(dst.MasterAlpha(), 77u);
  EXPECT_EQ(dst.OuterColor(), 0x55555555u);
  EXPECT_EQ(dst.StretchFilter(), sfSpline);
  // the drawing style, the font and the events stay the target's own
  EXPECT_EQ(dst.linewidth(), 1);
  EXPECT_EQ(dst.ShadowDirection, 0);
  EXPECT_EQ(dst.ShadowAlpha, 96);
  EXPECT_EQ(dst.GradientCenter, (TPoint{55, 50}));
  EXPECT_EQ(dst.FrameStyle, 2);
  EXPECT_EQ(dst.PatternFile, "");
  EXPECT_NE(dst.Font().Size(), 30);
  EXPECT_TRUE(static_cast<bool>(dst.OnChange));

  // Assigning null empties the bitmap instead of raising.
  dst.Assign(nullptr);
  EXPECT_TRUE(dst.Empty());
  EXPECT_EQ(dst.Width(), 0);
}

TEST(Bitmap32Assign, FromPicturesOfEveryDepth) {
  QImage rgb(2, 1, QImage::Format_RGB888);
  rgb.setPixel(0, 0, qRgb(10, 20, 30));
  rgb.setPixel(1, 0, qRgb(200, 100, 0));
  QImage argb(2, 1, QImage::Format_ARGB32);
  argb.setPixel(0, 0, qRgba(10, 20, 30, 40));
  // Alpha 0 with a colour behind it: the colour must come through as 0x00010203 and not be cleared
  // to 0.
  argb.setPixel(1, 0, qRgba(1, 2, 3, 0));
  QImage indexed = rgb.convertToFormat(QImage::Format_Indexed8);
  // Deep premultiplied pictures with little alpha: opaque, in the pictures' own colours.
  QImage faint(2, 1, QImage::Format_ARGB32);
  faint.setPixel(0, 0, qRgba(200, 100, 50, 16));
  // Alpha 3 is the hard case. Premultiplied in 8 bits, the red of 7 would become 7 x 3 / 255,
  // which rounds to 0 and is lost. In 16 bits it is stored as about 21 of 771 and divides back to
  // 7, so the conversion must undo the premultiplying before it cuts down to 8 bits.
  faint.setPixel(1, 0, qRgba(7, 250, 128, 3));
  const QImage deep = faint.convertToFormat(QImage::Format_RGBA64_Premultiplied);
  const QImage floats = faint.convertToFormat(QImage::Format_RGBA16FPx4_Premultiplied);
  struct Case {
    const char* name;
    const QImage* img;
    TColor32 p0, p1;
  } cases[] = {
      {"24-bit", &rgb, 0xFF0A141Eu, 0xFFC86400u},
      {"32-bit with alpha", &argb, 0x280A141Eu, 0x00010203u},
      {"paletted", &indexed, 0xFF0A141Eu, 0xFFC86400u},
      {"16 bits a channel, premultiplied", &deep, 0xFFC86432u, 0xFF07FA80u},
      {"half floats, premultiplied", &floats, 0xFFC86432u, 0xFF07FA80u},
  };
  for (const Case& c : cases) {
    TBitmap32 b;
    b.Assign(*c.img);
    ASSERT_EQ(b.Width(), 2) << c.name;
    ASSERT_EQ(b.Height(), 1) << c.name;
    EXPECT_EQ(b.GetPixel(0, 0), c.p0) << c.name;
    EXPECT_EQ(b.GetPixel(1, 0), c.p1) << c.name;
  }
  TBitmap32 b;
  b.Assign(QImage());
  EXPECT_TRUE(b.Empty());
}

TEST(Bitmap32Assign, ToPictureKeepsAlpha) {
  TBitmap32 b;
  b.SetSize(2, 2);
  b.Clear(0x80FF0000);
  b.SetPixel(1, 1, 0x00000000);
  QImage img;
  b.AssignTo(img);
  // The format matters as much as the pixels: plain ARGB32 is not premultiplied, so 0x80FF0000
  // keeps its full red and the way back loses nothing.
  ASSERT_EQ(img.format(), QImage::Format_ARGB32);
  ASSERT_EQ(img.width(), 2);
  EXPECT_EQ(img.pixel(0, 0), 0x80FF0000u);
  EXPECT_EQ(img.pixel(1, 1), 0x00000000u);
  TBitmap32 back;
  back.Assign(img);
  EXPECT_FALSE(back.DataDiffers(&b));
  TBitmap32 empty;
  // The image still holds the 2 x 2 picture here, so an empty bitmap must actively reset it.
  empty.AssignTo(img);
  EXPECT_TRUE(img.isNull());
}

TEST(Bitmap32Text, MeasuresWithoutEverBeingSized) {
  TBitmap32 b;
  EXPECT_GT(b.TextWidth("Brightmere"), 0);
  EXPECT_GT(b.TextHeight("Brightmere"), 0);
  EXPECT_GT(b.TextWidth("Brightmere"), b.TextWidth("B"));
  TSize none = b.TextExtent("");
  EXPECT_EQ(none.cx, 0);
  EXPECT_EQ(none.cy, 0);
  // a sized bitmap measures on its own canvas with the same font
  TBitmap32 sized;
  sized.SetSize(40, 20);
  EXPECT_EQ(sized.TextWidth("Brightmere"), b.TextWidth("Brightmere"));
}

// Assign does not copy the drawing style, so these starting values also decide how a target draws
// after an assignment. The copy test above compares its target with several of them.
TEST(Bitmap32Style, NewBitmapDefaults) {
  TBitmap32 b;
  EXPECT_EQ(b.linewidth(), 1);
  EXPECT_EQ(b.textdir(), mvLeft);
  EXPECT_EQ(b.DrawMode(), dmOpaque);
  EXPECT_EQ(b.MasterAlpha(), 255u);
  EXPECT_EQ(b.OuterColor(), 0u);
  EXPECT_EQ(b.StretchFilter(), sfNearest);
  EXPECT_EQ(b.PenColor, 0xFFFFFFFFu);
  EXPECT_FLOAT_EQ(b.StippleStep, 1.0f);
  EXPECT_FLOAT_EQ(b.ArrowLength, 2.0f);
  EXPECT_FLOAT_EQ(b.ArrowWidth, 2.0f);
  EXPECT_EQ(b.ArrowEnds, 0);
  EXPECT_EQ(b.ArrowClass, 1);
  EXPECT_EQ(b.ShadowDistance, 8);
  EXPECT_EQ(b.ShadowAlpha, 96);
  EXPECT_EQ(b.ShadowDirection, 0);
  EXPECT_EQ(b.ShadowColor, 0xFF000000u);
  EXPECT_EQ(b.BevelDark, 0xFF808080u);
  EXPECT_EQ(b.BevelLight, 0xFFCFCFCFu);
  EXPECT_EQ(b.GradientCenter, (TPoint{55, 50}));
  EXPECT_EQ(b.GradientParam, 90);
  EXPECT_EQ(b.GradientStyle, 0);
  EXPECT_EQ(b.ShapeSides, 6);
  EXPECT_EQ(b.ShapeRadius, 50);
  EXPECT_EQ(b.BevelDepth, 80);
  EXPECT_EQ(b.StrokeOption, 170);
  EXPECT_EQ(b.FrameStyle, 2);
  EXPECT_EQ(b.FrameBands, 3);
  EXPECT_EQ(b.FrameScale, 100);
  EXPECT_EQ(b.Param416, 100);
  EXPECT_TRUE(b.FrameFlag2);
  EXPECT_EQ(b.TextExtrudeDir, (TPoint{1, -1}));
  EXPECT_EQ(b.TextExtrudeDepth, 20);
  EXPECT_EQ(b.TextExtrudeOffset[0], 20);
  EXPECT_EQ(b.TextExtrudeOffset[1], 20);
  EXPECT_TRUE(b.PatternTile);
  EXPECT_EQ(b.FadeStep, 1.0L);
  EXPECT_EQ(b.FadeLevel, 0.0L);
  EXPECT_EQ(b.FillColor, 0u);
  EXPECT_EQ(b.PaintContext, nullptr);
  EXPECT_EQ(b.BrushStamp, nullptr);
  EXPECT_EQ(b.PatternBitmap, nullptr);
  EXPECT_FALSE(b.UsePattern);
  EXPECT_FALSE(b.Hollow);
  EXPECT_EQ(b.PatternFile, "");
  EXPECT_EQ(b.ButtonImageFile, "");
}

// The setters for the text direction and draw mode compare first and notify only for a new value.
// The line width and arrow setters notify in no case shown here, so a caller that needs a repaint
// after them must ask for it.
TEST(Bitmap32Style, PropertySettersNotifyOnlyOnChange) {
  TBitmap32 b;
  int fired = 0;
  b.OnChange = [&](TThreadPersistent*) { ++fired; };
  b.Settextdir(mvLeft);
  b.SetDrawMode(dmOpaque);
  EXPECT_EQ(fired, 0);
  b.Settextdir(mvRight);
  b.SetDrawMode(dmBlend);
  EXPECT_EQ(fired, 2);
  b.Setlinewidth(12);  // stores only
  EXPECT_EQ(fired, 2);
  EXPECT_EQ(b.linewidth(), 12);
  // Zero and negative factors are ignored, and the earlier value of 2 stays.
  b.SetArrowLength(0);
  b.SetArrowWidth(-1);
  EXPECT_FLOAT_EQ(b.ArrowLength, 2.0f);
  EXPECT_FLOAT_EQ(b.ArrowWidth, 2.0f);
  b.SetArrowLength(3.5f);
  EXPECT_FLOAT_EQ(b.ArrowLength, 3.5f);
}

TEST(Bitmap32Style, LightTableFallsOffFromTheCentre) {
  TBitmap32 b;
  ASSERT_NE(b.LightTable, nullptr);
  // Rows and columns run from 0 to 255 with the centre at (128, 128). The result is widened to int
  // so that a failure prints a number and not a character.
  auto at = [&](int r, int c) { return int(b.LightTable[r * 256 + c]); };
  EXPECT_EQ(at(128, 0), 0);  // radius exactly 1
  // One step from the centre: 256 x (1 - 1/128) = 254.
  EXPECT_EQ(at(128, 127), 254);
  EXPECT_EQ(at(128, 128), 0);  // 256 wraps to 0 in a byte
  // The corner lies about 1.41 from the centre, so the formula would go below 0 and is held at 0.
  EXPECT_EQ(at(0, 0), 0);
  EXPECT_EQ(at(127, 128), 254);
  EXPECT_EQ(at(128, 192), 128);  // radius 0.5
  // Column 100 is 28 steps out and gives 200, column 60 is 68 steps out and gives 120.
  EXPECT_GT(at(128, 100), at(128, 60));
}

// The table made without floating point must hold, entry for entry, 256 (1 - d) truncated to a
// byte as the lighting effects define it (d the distance from the centre in units of 128 steps).
TEST(Bitmap32Style, LightTableMatchesTheFallOffFormulaEverywhere) {
  const uint8_t* table = SharedLightTable();
  // Bitmaps point at one shared table, which must outlive them: the temporary made here is gone by
  // the end of the statement while the table is still read below.
  ASSERT_EQ(TBitmap32().LightTable, table);
  int wrong = 0;
  for (int r = 0; r < 256; ++r)
    for (int c = 0; c < 256; ++c) {
      const double x = (r - 128) / 128.0, y = (c - 128) / 128.0;
      const double v = std::max(0.0, 1.0 - std::sqrt(x * x + y * y));
      // Goes through a 32-bit integer before the mask because converting 256.0 straight to a byte
      // is undefined in C++. This way the centre's 256 becomes 0.
      const uint8_t want = uint8_t(uint32_t(std::trunc(v * 256.0)) & 0xFF);
      // The counter goes up only on a mismatch, as the right side of && is skipped otherwise. The
      // first five are listed and the rest are just counted.
      if (table[r * 256 + c] != want && ++wrong <= 5)
        ADD_FAILURE() << r << ", " << c << ": " << int(table[r * 256 + c]);
    }
  EXPECT_EQ(wrong, 0);
}

namespace {
// Kept outside the objects because it has to be read after they are gone.
int g_destroyed = 0;
struct CountedBitmap : TBitmap32 {
  ~CountedBitmap() override { ++g_destroyed; }
};
}  // namespace

// The bitmap owns its chain of paint contexts, the bitmaps hanging from each, and the pattern:
// three in the first context, two in the second and the pattern make 6. A lower count means a
// leak, for instance when only the head of the chain is freed.
TEST(Bitmap32Style, DestructorFreesThePaintContextChainAndPattern) {
  g_destroyed = 0;
  {
    TBitmap32 b;
    auto* first = new TPaintContext;
    first->Brush = new CountedBitmap;
    first->Stamp = new CountedBitmap;
    first->Work1 = new CountedBitmap;
    auto* second = new TPaintContext;
    second->Work2 = new CountedBitmap;
    second->Work3 = new CountedBitmap;
    first->Next = second;
    b.PaintContext = first;
    b.PatternBitmap = std::make_unique<CountedBitmap>();
    // Locals are destroyed in reverse order, so this context is already gone when the bitmap's
    // destructor runs. The destructor must therefore neither delete BrushStamp nor read through
    // it.
    TPaintContext lent;  // BrushStamp is not owned
    b.BrushStamp = &lent;
  }
  EXPECT_EQ(g_destroyed, 6);
}

TEST(Bitmap32Style, PaintContextDefaults) {
  TPaintContext c;
  EXPECT_EQ(c.Alpha, 255);
  EXPECT_EQ(c.Color, 0xFF0000FFu);
  EXPECT_EQ(c.PaintMode, 0);
  EXPECT_EQ(c.Next, nullptr);
  EXPECT_EQ(c.Brush, nullptr);
}

// The pointer is passed by reference, so the handler answers by overwriting it and the caller sees
// the new value in its own variable.
TEST(Bitmap32Style, StampEventHandsBackAContext) {
  TBitmap32 b;
  TPaintContext ctx;
  b.OnStampEvent = [&](BrushPtr& stamp) { stamp = &ctx; };
  BrushPtr got = nullptr;
  b.OnStampEvent(got);
  EXPECT_EQ(got, &ctx);
}

TEST(Bitmap32Text, DrawsThroughTheCanvasLikeADeviceContext) {
  TBitmap32 b;
  b.SetSize(80, 30);
  b.Clear(0xFFFFFFFF);
  b.Font().SetColor(0x0000FF);  // red, as the class library's colour
  b.Font().SetSize(12);
  int fired = 0;
  b.OnChange = [&](TThreadPersistent*) { ++fired; };
  b.Textout(2, 2, "Hi");
  EXPECT_EQ(fired, 1);
  int drawn = 0, reddish = 0;
  for (int i = 0; i < 80 * 30; ++i) {
    const TColor32 p = b.Bits()[i];
    if (p != 0xFFFFFFFFu) {
      ++drawn;
      EXPECT_EQ(p >> 24, 0u);  // touched pixels lose their alpha
      // Glyph edges may be mixed with the white ground, so only strongly red pixels are counted.
      // That is enough to show that red and blue were not swapped.
      if (RedComponent(p) > 200 && GreenComponent(p) < 60) ++reddish;
    }
  }
  EXPECT_GT(drawn, 10);
  EXPECT_GT(reddish, 5);
  // nothing right of the measured text
  const int w = b.TextWidth("Hi");
  // The text starts at column 2 and is w wide. Two further columns are allowed for edges that
  // reach past the measured width.
  for (int y = 0; y < 30; ++y)
    for (int x = 2 + w + 2; x < 80; ++x) ASSERT_EQ(b.GetPixel(x, y), 0xFFFFFFFFu) << x << "," << y;
}

TEST(Bitmap32Text, FontChangesReachTheMeasurement) {
  TBitmap32 b;
  b.SetSize(10, 10);
  b.Font().SetSize(8);
  const int small = b.TextWidth("Brightmere");
  b.Font().SetSize(24);  // the change event deselects the old font
  const int large = b.TextWidth("Brightmere");
  // The size grows threefold, but the test asks for just over twice the width, since glyph widths
  // do not scale exactly.
  EXPECT_GT(large, small * 2);
  TBitmap32 other;
  TCanvasFont f;
  f.Size = 24;
  other.SetFont(f);
  EXPECT_EQ(other.TextWidth("Brightmere"), large);  // same font, measured without a canvas
}

TEST(Bitmap32Text, TextoutRectWrapsInsideTheRectangle) {
  TBitmap32 b;
  b.SetSize(60, 60);
  b.Clear(0xFFFFFFFF);
  b.TextoutRect({10, 10, 50, 50}, DT_WORDBREAK, "aa bb cc dd ee ff");
  int inside = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x)
      if (b.GetPixel(x, y) != 0xFFFFFFFFu) {
        EXPECT_TRUE(x >= 10 && x < 50 && y >= 10 && y < 50) << x << "," << y;
        // Counted so that a call which draws nothing cannot pass on the position check alone.
        ++inside;
      }
  EXPECT_GT(inside, 10);
}

TEST(Bitmap32Fill, RegionFillAndCanvasLine) {
  TBitmap32 b;
  b.SetSize(20, 20);
  b.Clear(0xFF000000);
  int fired = 0;
  b.OnChange = [&](TThreadPersistent*) { ++fired; };
  // The region limits the fill: of the 20 x 20 rectangle only the region's 5 x 3 pixels change.
  // They are expected with alpha 0, so ResetAlpha is needed afterwards if the result has to be
  // opaque.
  b.FillRectRegion({0, 0, 20, 20}, TRegion::FromRect({5, 5, 10, 8}), 0xFF00FF00);
  EXPECT_EQ(fired, 1);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x)
      EXPECT_EQ(b.GetPixel(x, y), (x >= 5 && x < 10 && y >= 5 && y < 8) ? 0x0000FF00u : 0xFF000000u) << x << "," << y;
  // The rectangle serves as two end points, (0, 15) and (19, 15), not as an area.
  b.CanvasLine({0, 15, 19, 15}, 0xFF0000, 1);  // blue, as the class library's colour
  EXPECT_EQ(fired, 1);                         // no notification
  EXPECT_EQ(b.GetPixel(10, 15), 0x000000FFu);
  EXPECT_EQ(b.GetPixel(10, 14), 0xFF000000u);
  TBitmap32 empty;
  empty.FillRectRegion({0, 0, 5, 5}, TRegion::FromRect({0, 0, 5, 5}), 0xFFFFFFFF);  // nothing, no crash
}
