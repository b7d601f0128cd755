/*
 * Finds a font file through fontconfig, loads one glyph unhinted with FreeType and flattens its
 * contours into line segments. WalkOutline sorts the points of each contour into lines and spline
 * runs, TOutlineWalker turns these into numbered segments, and the stroke collection receives them
 * in contour order, which its contour queries rely on. A failure at any stage yields a null result
 * rather than part of an outline.
 */
#include "raster/glyph_outline.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <string>

#include "platform/ansi_text.h"
#include "platform/arith.h"

namespace brm {

// ---------------------------------------------------------------- stroke collection

int32_t TStrokeCollection::ContourCount() const { return strokes_.empty() ? 0 : strokes_.back().contour + 1; }

int32_t TStrokeCollection::FirstStrokeOfContour(int32_t n) const {
  if (n < 0 || n >= ContourCount()) return -1;
  for (size_t i = 0; i < strokes_.size(); ++i)
    if (strokes_[i].contour == n) return int32_t(i);
  // Reached when a contour left no segments, for example one whose points all coincide, while a
  // later contour did.
  return Count();
}

int32_t TStrokeCollection::ContourStrokeCount(int32_t n) const {
  const int32_t first = FirstStrokeOfContour(n);
  if (first < 0) return -1;
  // Records of a contour lie together, so the distance between two first records is the count:
  // contours 0 and 1 starting at 0 and 12 give 12.
  if (n + 1 < ContourCount()) return FirstStrokeOfContour(n + 1) - first;
  return Count() - first;
}

void TStrokeCollection::GetStroke(int32_t index, TStrokeRecord& record) const {
  if (index >= 0 && index < Count()) record = strokes_[size_t(index)];
}

void TStrokeCollection::GetBounds(TOutlineBounds& bounds) const {
  bounds = {};
  if (strokes_.empty()) return;
  // Starts from a real point, not from zero; otherwise a glyph lying wholly right of the origin
  // would report Left as 0.
  bounds = {strokes_[0].x1, strokes_[0].y1, strokes_[0].x1, strokes_[0].y1};
  for (const TStrokeRecord& s : strokes_) {
    for (int32_t x : {s.x1, s.x2}) {
      if (x < bounds.Left) bounds.Left = x;
      if (x > bounds.Right) bounds.Right = x;
    }
    for (int32_t y : {s.y1, s.y2}) {
      if (y < bounds.Top) bounds.Top = y;
      if (y > bounds.Bottom) bounds.Bottom = y;
    }
  }
}

// ---------------------------------------------------------------- converter

namespace {

// The font file fontconfig chooses for the font's name and style; false when there is none.
bool FindFontFile(const TCanvasFont& font, std::string& file, int& index) {
  if (font.Name.empty()) return false;
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return false;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(font.Name.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, (font.Style & fsBold) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, (font.Style & fsItalic) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
  // Both substitutions have to run before the match: they apply the configured aliases and fill in
  // the properties the pattern leaves open.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  // The match is the nearest font, not necessarily the named one, so an unknown family usually
  // ends in a substitute.
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return false;
  FcChar8* path = nullptr;
  bool ok = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path;
  if (ok) {
    // The path belongs to the match, so it is copied before the match is destroyed.
    file = reinterpret_cast<const char*>(path);
    // The index selects a face within a font collection file; without one the first face is taken.
    if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
  }
  FcPatternDestroy(match);
  return ok;
}

struct TPointF {
  double X = 0, Y = 0;
  bool operator==(const TPointF&) const = default;
};

// Collects the segments of one contour after another, as the outline's polygons are walked.
class TOutlineWalker {
 public:
  // The precision is used as a divisor and must be at least 1, which SetPrecision guarantees.
  TOutlineWalker(TStrokeCollection& out, int32_t precision) : out_(out), precision_(precision) {}

  void StartContour(TPointF start) { current_ = start_ = start; }
  void LineTo(TPointF p) {
    // Points are compared before rounding, so only truly zero-length lines are dropped; a very
    // short one can still have equal rounded ends.
    if (!(p == current_)) Add(current_, p);
    current_ = p;
  }
  // A quadratic spline through the off-curve points pts[0..n-2] ending at pts[n-1]; the implied
  // on-curve points are the midpoints of successive off-curve points.
  void SplineTo(const std::vector<TPointF>& pts) {
    const size_t n = pts.size();
    TPointF a = current_;
    for (size_t i = 0; i + 1 < n; ++i) {
      const TPointF b = pts[i];
      // Only the last piece ends at the given on-curve point; the earlier ones end at implied
      // midpoints.
      const TPointF c = i + 2 == n ? pts[n - 1] : TPointF{(pts[i].X + pts[i + 1].X) / 2, (pts[i].Y + pts[i + 1].Y) / 2};
      const double step = 1.0 / precision_;
      TPointF prev = a;
      for (int32_t k = 1;; ++k) {
        double t = k * step;
        if (t > 1) break;
        // k * step can land just below 1, so the last step is snapped to exactly 1. The point then
        // equals c exactly, and the next piece starts where this one stopped. A precision of 8
        // gives t = 0.125, 0.25 and so on up to 1.
        if (t > 1 - step / 2) t = 1;
        const double u = 1 - t;
        const TPointF p{u * u * a.X + 2 * t * u * b.X + t * t * c.X, u * u * a.Y + 2 * t * u * b.Y + t * t * c.Y};
        if (!(p == prev)) Add(prev, p);
        prev = p;
        if (t == 1) break;
      }
      a = c;
    }
    current_ = a;
  }
  void CloseContour() {
    // An outline need not repeat its first point, so the closing segment is added when the walk
    // ended elsewhere. The number advances even if the contour gave no segments.
    if (!(current_ == start_)) Add(current_, start_);
    ++contour_;
  }

 private:
  // Rounding happens only here. Neighbouring segments share the same unrounded point, so their
  // ends round alike and stay joined.
  void Add(TPointF p, TPointF q) { out_.Add({contour_, Round(p.X), Round(p.Y), Round(q.X), Round(q.Y)}); }

  TStrokeCollection& out_;
  int32_t precision_;
  int32_t contour_ = 0;
  TPointF start_, current_;
};

// The transformation the outline is asked for: 1 + 1/65536 on the diagonal and 1/65536 off it.
TPointF Transform(const FT_Vector& v) {
  constexpr double d = 1.0 + 1.0 / 65536, o = 1.0 / 65536;
  // FreeType gives co-ordinates in 1/64 pixel. The small extra terms can decide a tie: (10.5, 0)
  // becomes about 10.50016 and rounds to 11 instead of the even 10.
  const double x = v.x / 64.0, y = v.y / 64.0;
  return {d * x + o * y, o * x + d * y};
}

// Walks the outline's contours as polygons of lines and quadratic splines; false when the outline
// holds a cubic curve (not a TrueType outline).
bool WalkOutline(const FT_Outline& outline, TOutlineWalker& walker) {
  int first = 0;
  for (int c = 0; c < outline.n_contours; ++c) {
    // FreeType stores the index of each contour's last point, so the next contour begins one after
    // it.
    const int last = outline.contours[c];
    const int count = last - first + 1;
    if (count <= 0) {
      first = last + 1;
      continue;
    }
    // The index wraps, so a walk may start at any point and run past the last one back to its
    // start.
    auto tag = [&](int i) { return FT_CURVE_TAG(outline.tags[first + (i % count)]); };
    auto point = [&](int i) { return Transform(outline.points[first + (i % count)]); };
    // Earlier contours may already have been added when this fails, so the caller has to discard
    // the collection.
    for (int i = 0; i < count; ++i)
      if (tag(i) == FT_CURVE_TAG_CUBIC) return false;
    // The first stored point may be off the curve, so the walk starts at the first one on it.
    int on = -1;
    for (int i = 0; i < count && on < 0; ++i)
      if (tag(i) == FT_CURVE_TAG_ON) on = i;
    std::vector<TPointF> run;
    if (on >= 0) {
      const TPointF start = point(on);
      walker.StartContour(start);
      // k runs up to count itself in order to visit the start again, which ends a spline still
      // open there. With four points and on = 1 the order is 2, 3, 0, 1.
      for (int k = 1; k <= count; ++k) {
        const int i = on + k;
        if (tag(i) == FT_CURVE_TAG_ON) {
          if (run.empty()) {
            walker.LineTo(point(i));
          } else {
            run.push_back(point(i));
            walker.SplineTo(run);
            run.clear();
          }
        } else {
          run.push_back(point(i));
        }
      }
    } else {
      // Only off-curve points: the contour starts at the midpoint of the first two.
      const TPointF p0 = point(0), p1 = point(1 % count);
      const TPointF start{(p0.X + p1.X) / 2, (p0.Y + p1.Y) / 2};
      walker.StartContour(start);
      // Three points give the run p1, p2, p0 and then the start, so the last piece bends around p0
      // back to where the contour began.
      for (int k = 1; k <= count; ++k) run.push_back(point(k));
      run.push_back(start);
      walker.SplineTo(run);
    }
    walker.CloseContour();
    first = last + 1;
  }
  return true;
}

}  // namespace

TTTFToVectorConverter::TTTFToVectorConverter() {
  font_.Name = "Arial";
  font_.Size = 28;
  font_.Height = 0;
}

void TTTFToVectorConverter::SetFont(const TCanvasFont& font) { font_ = font; }

void TTTFToVectorConverter::SetPrecision(int32_t value) {
  if (value >= 1 && value <= 100) precision_ = value;
}

std::unique_ptr<TStrokeCollection> TTTFToVectorConverter::CharacterOutline(uint32_t code) {
  std::string file;
  int index = 0;
  if (!FindFontFile(font_, file, index)) return nullptr;
  // The converter keeps the size it asks the outline at.
  font_.Size = 1024;
  font_.Height = 0;
  // 1024 * 96 / 72 is 1365.33, cut to whole pixels.
  constexpr FT_UInt emPixels = 1365;  // 1024 points at 96 dots per inch

  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return nullptr;
  std::unique_ptr<TStrokeCollection> result;
  FT_Face face = nullptr;
  if (FT_New_Face(library, file.c_str(), index, &face) == 0) {
    // Only the low 16 bits count with UNICODE and only the low byte without it, so 0x141 is then
    // read as 0x41.
    const uint32_t unicode = unicode_ ? (code & 0xFFFF) : AnsiToUnicode(uint8_t(code));
    // A character the font lacks gives glyph 0, the font's missing-character shape, so its outline
    // is returned instead of null.
    const FT_UInt glyph = FT_Get_Char_Index(face, unicode);
    if (FT_IS_SCALABLE(face) && FT_Set_Pixel_Sizes(face, 0, emPixels) == 0 &&
        FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0 &&
        face->glyph->format == FT_GLYPH_FORMAT_OUTLINE && face->glyph->outline.n_points > 0) {
      auto strokes = std::make_unique<TStrokeCollection>();
      TOutlineWalker walker(*strokes, precision_);
      // The strokes are handed over only after a complete walk; a cubic contour found late drops
      // everything gathered before it.
      if (WalkOutline(face->glyph->outline, walker)) result = std::move(strokes);
    }
    // The face is released before the library that owns it; the strokes are copies and outlive
    // both.
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return result;
}

}  // namespace brm
