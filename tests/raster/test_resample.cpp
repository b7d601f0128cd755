#include "raster/resample.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <random>
#include <vector>

#include "platform/exceptions.h"
#include "platform/worker_pool.h"
#include "raster/bitmap32.h"

namespace brm {
namespace {

struct TPicture {
  int32_t Width = 0, Height = 0;
  std::vector<TColor32> Pixels;
  TPicture(int32_t w, int32_t h, TColor32 fill = 0) : Width(w), Height(h), Pixels(size_t(w) * size_t(h), fill) {}
  TColor32& At(int32_t x, int32_t y) { return Pixels[size_t(y) * size_t(Width) + size_t(x)]; }
  TPixelView View() { return {Pixels.data(), Width, Height, Width}; }
  TConstPixelView ConstView() const { return {Pixels.data(), Width, Height, Width}; }
};

TPicture Random(int32_t w, int32_t h, uint32_t seed) {
  TPicture p(w, h);
  std::mt19937 rng(seed);
  for (TColor32& c : p.Pixels) c = rng();
  return p;
}

TPicture Stretch(const TPicture& src, int32_t w, int32_t h, const TResampleFilter& f, uint8_t alpha = 0) {
  TPicture dst(w, h);
  StretchPixels(dst.View(), w, h, src.ConstView(), src.Width, src.Height, f.Filter, f.Support, alpha);
  return dst;
}

// The resampling written plainly, column by column and row by row, as a reference.
struct TRefContrib {
  std::vector<std::vector<std::pair<int32_t, float>>> List;
};

TRefContrib RefContributors(int32_t dst, int32_t src, TFilterProc filter, float support) {
  TRefContrib c;
  float scale = src == 1 ? float(dst) / float(src) : float(dst - 1) / float(src - 1);
  for (int32_t i = 0; i < dst; ++i) {
    std::vector<std::pair<int32_t, float>> list;
    float center = float(i) / scale;
    bool shrink = scale < 1.0f;
    float width = shrink ? support / scale : support;
    float fscale = shrink ? 1.0f / scale : 1.0f;
    for (int32_t j = int32_t(std::floor(center - width)); j <= int32_t(std::ceil(center + width)); ++j) {
      float w = shrink ? filter((center - float(j)) / fscale) / fscale : filter(center - float(j));
      if (w == 0.0f) continue;
      // Mirrored at the edges; a window wider than a tiny source is mirrored again until it fits.
      int32_t n = j;
      while (n < 0 || n >= src) n = n < 0 ? -n : 2 * src - n - 1;
      list.push_back({n, w});
    }
    // The weights of one destination pixel sum to 1.
    double sum = 0;
    for (const auto& entry : list) sum += entry.second;
    if (sum != 0.0 && sum != 1.0)
      for (auto& entry : list) entry.second = float(double(entry.second) / sum);
    c.List.push_back(list);
  }
  return c;
}

uint32_t RefChannel(float sum) {
  if (sum > 255.0f) return 255;
  if (sum < 0.0f) return 0;
  return uint32_t(std::nearbyint(sum));
}

TPicture Reference(const TPicture& src, int32_t dw, int32_t dh, const TResampleFilter& f) {
  TPicture work(dw, src.Height), dst(dw, dh);
  TRefContrib across = RefContributors(dw, src.Width, f.Filter, f.Support);
  for (int32_t y = 0; y < src.Height; ++y)
    for (int32_t i = 0; i < dw; ++i) {
      float sum[3] = {0, 0, 0};
      for (auto [n, w] : across.List[size_t(i)])
        for (int ch = 0; ch < 3; ++ch) sum[ch] += w * float((src.Pixels[size_t(y * src.Width + n)] >> (8 * ch)) & 0xFF);
      work.At(i, y) = RefChannel(sum[0]) | RefChannel(sum[1]) << 8 | RefChannel(sum[2]) << 16;
    }
  TRefContrib down = RefContributors(dh, src.Height, f.Filter, f.Support);
  for (int32_t x = 0; x < dw; ++x)
    for (int32_t i = 0; i < dh; ++i) {
      float sum[3] = {0, 0, 0};
      for (auto [n, w] : down.List[size_t(i)])
        for (int ch = 0; ch < 3; ++ch) sum[ch] += w * float((work.At(x, n) >> (8 * ch)) & 0xFF);
      dst.At(x, i) = RefChannel(sum[0]) | RefChannel(sum[1]) << 8 | RefChannel(sum[2]) << 16;
    }
  return dst;
}

const TResampleFilter& FilterNamed(const char* name) {
  for (const TResampleFilter& f : ResampleFilters)
    if (std::string(f.Name) == name) return f;
  throw std::runtime_error("no filter");
}

TEST(Resample, FilterTable) {
  const char* names[] = {"Box", "Triangle", "Hermite", "Bell", "B-Spline", "Lanczos3", "Mitchell"};
  const float supports[] = {0.5f, 1.0f, 1.0f, 1.5f, 2.0f, 3.0f, 2.0f};
  for (int i = 0; i < 7; ++i) {
    EXPECT_STREQ(ResampleFilters[i].Name, names[i]);
    EXPECT_EQ(ResampleFilters[i].Support, supports[i]);
    EXPECT_EQ(ResampleFilters[i].Filter(supports[i] + 0.01f), 0.0f) << names[i];
  }
  EXPECT_EQ(FilterBox(0.5f), 1.0f);
  EXPECT_EQ(FilterBox(-0.5f), 0.0f);
  EXPECT_FLOAT_EQ(FilterBell(1.0f), 0.125f);
  EXPECT_FLOAT_EQ(FilterBell(-0.25f), 0.6875f);  // the inner parabola
  EXPECT_FLOAT_EQ(FilterBell(1.25f), 0.03125f);
  EXPECT_FLOAT_EQ(FilterBSpline(0.0f), 2.0f / 3.0f);
  EXPECT_FLOAT_EQ(FilterMitchell(0.0f), 16.0f / 18.0f);
  EXPECT_NEAR(FilterMitchell(1.0f), 1.0f / 18.0f, 1e-6f);
  EXPECT_EQ(NormalizedSinc(0.0f), 1.0f);
  EXPECT_NEAR(FilterLanczos3(1.0f), 0.0f, 1e-6f);
  EXPECT_LT(FilterLanczos3(1.5f), 0.0f);  // a negative lobe
}

TEST(Resample, SameSizeIsExactForInterpolatingFilters) {
  TPicture src = Random(100, 100, 1);
  for (const char* name : {"Box", "Triangle", "Hermite", "Lanczos3"}) {
    TPicture out = Stretch(src, 100, 100, FilterNamed(name));
    for (size_t i = 0; i < out.Pixels.size(); ++i)
      ASSERT_EQ(out.Pixels[i], src.Pixels[i] & 0x00FFFFFF) << name << " pixel " << i;
  }
  for (const char* name : {"Bell", "B-Spline", "Mitchell"}) {
    TPicture out = Stretch(src, 100, 100, FilterNamed(name));
    size_t changed = 0;
    for (size_t i = 0; i < out.Pixels.size(); ++i) changed += out.Pixels[i] != (src.Pixels[i] & 0x00FFFFFF);
    EXPECT_GT(changed, out.Pixels.size() / 2) << name << " should soften";
  }
}

TEST(Resample, FlatPicturesStayFlatAtEverySizeAndFilter) {
  // The sampled filter's weights do not sum to 1 by themselves: a Box shrink by 4 catches a fifth
  // source column on every 333rd destination column (a bright stripe), Lanczos3 sums to 0.997.
  struct TSize {
    int32_t sw, sh, dw, dh;
  } sizes[] = {{4000, 12, 1000, 3}, {1000, 5, 250, 5}, {97, 31, 13, 7}, {13, 7, 97, 31}, {300, 4, 299, 4}};
  for (const TSize& s : sizes)
    for (const TResampleFilter& f : ResampleFilters) {
      TPicture src(s.sw, s.sh, 0xFF8C5A21);  // 140, 90, 33: every channel different
      TPicture out = Stretch(src, s.dw, s.dh, f);
      for (size_t i = 0; i < out.Pixels.size(); ++i)
        ASSERT_EQ(out.Pixels[i], 0x008C5A21u)
            << f.Name << " " << s.sw << "x" << s.sh << " -> " << s.dw << "x" << s.dh << " pixel " << i;
    }
}

// Runs `check` with each set of row routines (the widest this processor has, at most AVX2, SSE2)
// and leaves the default chosen again.
template <typename Check>
void ForEachRowSet(Check&& check) {
  for (auto [rows, name] : {std::pair{TResampleRows::Widest, "widest rows"},
                            std::pair{TResampleRows::AVX2, "AVX2 rows"}, std::pair{TResampleRows::SSE2, "SSE2 rows"}}) {
    SetResampleRows(rows);
    check(name);
  }
  SetResampleRows(TResampleRows::Widest);
}

TEST(Resample, EqualsThePlainReference) {
  struct Size {
    int32_t sw, sh, dw, dh;
  };
  for (const Size& s :
       {Size{37, 23, 91, 57}, Size{64, 48, 13, 9}, Size{9, 30, 20, 7}, Size{1, 5, 7, 11}, Size{5, 1, 3, 6},
        Size{2, 2, 17, 3}, Size{203, 17, 50, 6}, Size{50, 6, 203, 17}, Size{7, 7, 7, 7}, Size{400, 3, 9, 2}})
    for (const TResampleFilter& f : ResampleFilters) {
      TPicture src = Random(s.sw, s.sh, uint32_t(s.sw * 31 + s.dh));
      TPicture plain = Reference(src, s.dw, s.dh, f);
      ForEachRowSet([&](const char* rows) {
        ASSERT_EQ(Stretch(src, s.dw, s.dh, f).Pixels, plain.Pixels)
            << rows << " " << f.Name << " " << s.sw << "x" << s.sh << " -> " << s.dw << "x" << s.dh;
      });
    }
}

TEST(Resample, LargeShrinksEqualTheReferenceOnEveryWorkerCount) {
  // Shrinks by 10 and more: every destination pixel weighs tens of source pixels on both axes,
  // so the filter lists are made in many chunks (on the worker pool when there are several
  // workers) and joined; the odd sizes end the chunks and the rows' bands at uneven places.
  struct Size {
    int32_t sw, sh, dw, dh;
  };
  for (const Size& s : {Size{1201, 901, 97, 73}, Size{613, 1499, 41, 101}})
    for (const char* name : {"Lanczos3", "Mitchell"}) {
      const TResampleFilter& f = FilterNamed(name);
      const TPicture src = Random(s.sw, s.sh, uint32_t(s.sw ^ s.dh));
      const TPicture plain = Reference(src, s.dw, s.dh, f);
      for (int32_t count : {1, 3, 8}) {
        const TWorkerCountScope workers(count);
        ASSERT_EQ(Stretch(src, s.dw, s.dh, f).Pixels, plain.Pixels)
            << name << " " << s.sw << "x" << s.sh << " -> " << s.dw << "x" << s.dh << ", " << count << " workers";
      }
    }
}

TEST(Resample, WideShrinkOfATallSourceGivesTheSameSums) {
  // Two rows from two hundred across 12000 columns: every row of the first pass is needed at once,
  // far more than fit the cache, so the rows are kept for a few columns at a time.
  TPicture src = Random(3, 200, 77);
  for (const char* name : {"Lanczos3", "Bell"}) {
    const TResampleFilter& f = FilterNamed(name);
    TPicture plain = Reference(src, 12000, 2, f);
    ForEachRowSet(
        [&](const char* rows) { ASSERT_EQ(Stretch(src, 12000, 2, f).Pixels, plain.Pixels) << rows << " " << name; });
  }
}

TEST(Resample, ColumnTilesGiveTheSameSums) {
  // A tall source shrunk to a few rows: each destination row reads hundreds of source rows, so the
  // columns are worked in narrow tiles; the widths leave every remainder of the last tile and of
  // the groups of columns, and the odd heights leave a last source row without a partner.
  struct Size {
    int32_t sw, sh, dw, dh;
  };
  for (const Size& s : {Size{90, 2001, 61, 5}, Size{90, 2001, 62, 3}, Size{23, 1501, 97, 4}, Size{130, 999, 33, 2},
                        Size{17, 1200, 18, 2}})
    for (const char* name : {"Lanczos3", "Mitchell", "Box"}) {
      const TResampleFilter& f = FilterNamed(name);
      TPicture src = Random(s.sw, s.sh, uint32_t(s.sh + s.dw));
      TPicture plain = Reference(src, s.dw, s.dh, f);
      ForEachRowSet([&](const char* rows) {
        ASSERT_EQ(Stretch(src, s.dw, s.dh, f).Pixels, plain.Pixels)
            << rows << " " << name << " " << s.sw << "x" << s.sh << " -> " << s.dw << "x" << s.dh;
      });
    }
  // A destination narrower than asked over several tiles: the columns that fit are those of the
  // whole picture, and nothing is written past the view.
  TPicture src = Random(40, 1800, 12);
  TPicture whole = Stretch(src, 70, 3, FilterNamed("Lanczos3"));
  TPicture part(50, 3, 0x5A5A5A5Au);
  StretchPixels({part.Pixels.data(), 45, 3, 50}, 70, 3, src.ConstView(), 40, 1800, FilterLanczos3, 3.0f, 0);
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 50; ++x) ASSERT_EQ(part.At(x, y), x < 45 ? whole.At(x, y) : 0x5A5A5A5Au) << x << "," << y;
}

TEST(Resample, ALargeDestinationKeepsWhatLiesOutsideTheRowsWritten) {
  // A destination of several 2 MB blocks, which the workers make resident before they write into
  // it: within the view the pixels are those of the whole picture, and the columns past the view
  // and the rows below it keep what they held, on every worker count.
  const TPicture src = Random(1600, 1200, 31);
  const TResampleFilter& f = FilterNamed("Lanczos3");
  TPicture whole(1000, 700);
  {
    const TWorkerCountScope workers(1);
    whole = Stretch(src, 1000, 700, f, 255);
  }
  for (int32_t count : {1, 3, 8}) {
    const TWorkerCountScope workers(count);
    TPicture part(1100, 800, 0x5A5A5A5Au);
    StretchPixels({part.Pixels.data(), 1000, 700, 1100}, 1000, 700, src.ConstView(), 1600, 1200, f.Filter, f.Support,
                  255);
    for (int32_t y = 0; y < 800; ++y)
      for (int32_t x = 0; x < 1100; ++x)
        ASSERT_EQ(part.At(x, y), x < 1000 && y < 700 ? whole.At(x, y) : 0x5A5A5A5Au)
            << x << "," << y << ", " << count << " workers";
  }
}

TEST(Resample, EveryWorkerCountGivesTheSameBytes) {
  // Sizes whose destination rows are cut into several bands, each making again the source rows
  // it shares with the band above; with a pump the bands go in waves with the pump between them.
  struct Size {
    int32_t sw, sh, dw, dh;
  };
  for (const Size& s : {Size{300, 200, 1101, 903}, Size{1500, 1301, 401, 347}})
    for (const char* name : {"Lanczos3", "Box", "Mitchell"}) {
      const TResampleFilter& f = FilterNamed(name);
      const TPicture src = Random(s.sw, s.sh, uint32_t(s.sw + s.dh));
      TPicture one(s.dw, s.dh);
      {
        const TWorkerCountScope workers(1);
        one = Stretch(src, s.dw, s.dh, f, 200);
      }
      for (int32_t count : {2, 3, 8}) {
        const TWorkerCountScope workers(count);
        EXPECT_TRUE(Stretch(src, s.dw, s.dh, f, 200).Pixels == one.Pixels) << name << ", " << count << " workers";
        TPicture pumped(s.dw, s.dh);
        int32_t pumps = 0;
        StretchPixels(pumped.View(), s.dw, s.dh, src.ConstView(), s.sw, s.sh, f.Filter, f.Support, 200,
                      [&] { ++pumps; });
        EXPECT_TRUE(pumped.Pixels == one.Pixels) << name << ", " << count << " workers with a pump";
        EXPECT_GE(pumps, 1);
      }
    }
}

TEST(Resample, RowsInRunsOverColumnTilesGiveTheBytesOfOneWorker) {
  // Tall sources shrunk by 15 to 20 down and enlarged across: each destination row reads some 100
  // source rows, so the columns go in several tiles, and each tile's rows are shared out in runs
  // that the workers walk in pieces, taking over the back halves of each other's runs; a thread's
  // ring goes on from one piece to its next only within a tile and a call. With a pump the rows
  // go in waves, every tile's in each.
  struct Size {
    int32_t sw, sh, dw, dh;
  };
  for (const Size& s : {Size{150, 3001, 1203, 157}, Size{97, 2400, 517, 121}})
    for (const char* name : {"Lanczos3", "Bell"}) {
      const TResampleFilter& f = FilterNamed(name);
      const TPicture src = Random(s.sw, s.sh, uint32_t(s.sh - s.dw));
      TPicture one(s.dw, s.dh);
      {
        const TWorkerCountScope workers(1);
        one = Stretch(src, s.dw, s.dh, f);
      }
      // One worker with a pump goes from tile to tile within each wave, and back to the first tile
      // with the next wave's rows.
      for (int32_t count : {1, 2, 5, 8}) {
        const TWorkerCountScope workers(count);
        EXPECT_TRUE(Stretch(src, s.dw, s.dh, f).Pixels == one.Pixels) << name << ", " << count << " workers";
        // A call on another source in between leaves its rows in the threads' rings: the next
        // call must make its own.
        const TPicture other = Stretch(Random(s.sw, s.sh, 5), s.dw, s.dh, f);
        ASSERT_EQ(other.Pixels.size(), one.Pixels.size());
        TPicture pumped(s.dw, s.dh);
        StretchPixels(pumped.View(), s.dw, s.dh, src.ConstView(), s.sw, s.sh, f.Filter, f.Support, 0, [] {});
        EXPECT_TRUE(pumped.Pixels == one.Pixels) << name << ", " << count << " workers with a pump";
      }
    }
}

TEST(Resample, OnePixelWideSourceEnlarges) {
  TPicture src(1, 4);
  for (int y = 0; y < 4; ++y) src.At(0, y) = 0xFF000000u | uint32_t(y * 60) << 16 | 0x2040;
  TPicture out = Stretch(src, 9, 4, FilterNamed("Triangle"), 255);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 9; ++x) EXPECT_EQ(out.At(x, y), src.At(0, y)) << x << "," << y;
}

TEST(Resample, BrightEdgesStayInRange) {
  TPicture src(20, 4, 0xFF000000u);
  for (int y = 0; y < 4; ++y)
    for (int x = 10; x < 20; ++x) src.At(x, y) = 0xFFFFFFFFu;
  for (const char* name : {"Lanczos3", "Mitchell"}) {
    TPicture out = Stretch(src, 77, 4, FilterNamed(name));
    for (int x = 0; x < 77; ++x) {
      uint32_t red = (out.At(x, 1) >> 16) & 0xFF;
      if (x < 30) {
        EXPECT_LT(red, 40u) << name << " x " << x;  // no wrap to bright at the undershoot
      }
      if (x > 46) {
        EXPECT_GT(red, 215u) << name << " x " << x;  // no wrap to dark at the overshoot
      }
    }
    EXPECT_EQ((out.At(76, 1) >> 16) & 0xFF, 255u);
  }
}

TEST(Resample, OnePixelDestinationTakesTheWholeSource) {
  TPicture flat(40, 30, 0xFF336699u);
  for (const TResampleFilter& f : ResampleFilters) {
    TPicture one = Stretch(flat, 1, 1, f, 255);
    uint32_t c = one.At(0, 0);
    for (int ch = 0; ch < 3; ++ch)
      EXPECT_NEAR(int((c >> (8 * ch)) & 0xFF), int((0x336699u >> (8 * ch)) & 0xFF), 2) << f.Name;
  }
  // Half black, half white: the single pixel lies between them, the same for a mirrored source.
  TPicture halves(40, 1, 0);
  for (int x = 20; x < 40; ++x) halves.At(x, 0) = 0x00FFFFFF;
  TPicture mirrored(40, 1, 0);
  for (int x = 0; x < 20; ++x) mirrored.At(x, 0) = 0x00FFFFFF;
  TPicture a = Stretch(halves, 1, 1, FilterNamed("Box"));
  TPicture b = Stretch(mirrored, 1, 1, FilterNamed("Box"));
  int ga = int(a.At(0, 0) & 0xFF), gb = int(b.At(0, 0) & 0xFF);
  EXPECT_GT(ga, 60);
  EXPECT_LT(ga, 195);
  EXPECT_NEAR(ga + gb, 255, 2);
  // A column of one pixel from a tall source.
  TPicture column = Stretch(Random(3, 50, 5), 3, 1, FilterNamed("Lanczos3"));
  EXPECT_EQ(column.Pixels.size(), 3u);
}

TEST(Resample, SizesAndAlpha) {
  TPicture src = Random(10, 10, 9);
  TPicture empty(0, 0);
  for (auto [w, h] : {std::pair{0, 10}, std::pair{10, 0}, std::pair{-1, 5}}) {
    TPicture dst(5, 5);
    try {
      StretchPixels(dst.View(), 5, 5, src.ConstView(), w, h, FilterBox, 0.5f, 0);
      ADD_FAILURE() << "no exception for " << w << "x" << h;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "Source bitmap too small");
    }
  }
  TPicture dst(5, 5);
  EXPECT_THROW(StretchPixels(dst.View(), 5, 5, src.ConstView(), 11, 10, FilterBox, 0.5f, 0), Exception);
  EXPECT_THROW(StretchPixels(dst.View(), 5, 5, empty.ConstView(), 1, 1, FilterBox, 0.5f, 0), Exception);

  // The source's alpha is not read; the written pixels carry the alpha asked for.
  TPicture opaque = src;
  for (TColor32& c : opaque.Pixels) c |= 0xFF000000u;
  TPicture a = Stretch(src, 7, 13, FilterNamed("Mitchell"), 0x80);
  TPicture b = Stretch(opaque, 7, 13, FilterNamed("Mitchell"), 0x80);
  EXPECT_EQ(a.Pixels, b.Pixels);
  for (TColor32 c : a.Pixels) EXPECT_EQ(c >> 24, 0x80u);

  // A destination smaller than asked takes what fits and nothing past it.
  TPicture small(4, 3, 0x12345678u);
  StretchPixels(small.View(), 8, 6, src.ConstView(), 10, 10, FilterTriangle, 1.0f, 0);
  TPicture whole = Stretch(src, 8, 6, FilterNamed("Triangle"));
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(small.At(x, y), whole.At(x, y));
}

TEST(Resample, ADestinationWithNoRoomIsLeftAlone) {
  // A view of the destination with no column or no row to write (its pixels still there) takes
  // nothing, whatever size is asked for; neither does a request for no pixels.
  const TPicture src = Random(10, 10, 3);
  struct Case {
    int32_t viewW, viewH, askW, askH;
  } const cases[] = {{0, 4, 6, 6}, {4, 0, 6, 6}, {0, 0, 6, 6}, {-3, 4, 6, 6}, {4, 4, 0, 6}, {4, 4, 6, -1}};
  for (const Case& c : cases) {
    TPicture buffer(4, 4, 0x12345678u);
    const TPixelView view{buffer.Pixels.data(), c.viewW, c.viewH, 4};
    for (TResampleFilter f : {FilterNamed("Box"), FilterNamed("Lanczos3")}) {
      StretchPixels(view, c.askW, c.askH, src.ConstView(), 10, 10, f.Filter, f.Support, 0);
      EXPECT_EQ(buffer.Pixels, std::vector<TColor32>(16, 0x12345678u)) << c.viewW << "x" << c.viewH;
    }
  }
}

TEST(Resample, ClassLibraryBitmaps) {
  QImage src(16, 8, QImage::Format_RGB888);
  src.fill(QColor(10, 200, 30));
  QImage dst(5, 4, QImage::Format_RGB32);
  dst.fill(Qt::black);
  StretchBitmap(dst, 5, 4, src, 16, 8, FilterLanczos3, 3.0f);
  // Shrinking weighs with the kernel as it falls on the source pixels, without normalising the
  // weights, so a flat colour may move by a step or two.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) {
      QRgb c = dst.pixel(x, y);
      EXPECT_EQ(qAlpha(c), 255);
      EXPECT_NEAR(qRed(c), 10, 3);
      EXPECT_NEAR(qGreen(c), 200, 3);
      EXPECT_NEAR(qBlue(c), 30, 3);
    }
  EXPECT_THROW(StretchBitmap(dst, 5, 4, QImage(), 0, 0, FilterBox, 0.5f), Exception);
}

TEST(Resample, EditorBitmaps) {
  TBitmap32 src, dst;
  src.SetSize(30, 20);
  TPicture pattern = Random(30, 20, 3);
  std::copy(pattern.Pixels.begin(), pattern.Pixels.end(), src.Bits());
  dst.SetSize(45, 11);
  dst.Clear(0xFFFFFFFFu);
  StretchBitmap32(dst, 45, 11, src, 30, 20, FilterBSpline, 2.0f);
  TPicture expected = Reference(pattern, 45, 11, FilterNamed("B-Spline"));
  // Colour as the plain resampling gives it; alpha 0 as a device context leaves it.
  EXPECT_TRUE(std::equal(expected.Pixels.begin(), expected.Pixels.end(), dst.Bits()));

  TBitmap32 empty;
  try {
    StretchBitmap32(dst, 45, 11, empty, 0, 0, FilterBox, 0.5f);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), "Source bitmap too small");
  }
  // A bitmap smaller than the size asked of it is not read past its end.
  EXPECT_THROW(StretchBitmap32(dst, 45, 11, src, 31, 20, FilterBox, 0.5f), Exception);
}

}  // namespace
}  // namespace brm
