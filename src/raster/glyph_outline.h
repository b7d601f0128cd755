// Turns one character of a TrueType font into straight line segments, grouped by contour, so
// that typed text can become polygon objects. The font's own outline (closed contours of straight
// lines and quadratic splines) is read with FreeType and the splines are flattened into
// `Precision` steps each.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/canvas.h"

namespace brm {

// One straight segment of an outline contour.
struct TStrokeRecord {
  int32_t contour = 0;  // from 0, in the order of the outline
  int32_t x1 = 0, y1 = 0;
  int32_t x2 = 0, y2 = 0;
  friend bool operator==(const TStrokeRecord&, const TStrokeRecord&) = default;
};

struct TOutlineBounds {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// The segments of one character: records of one contour are consecutive, follow each other head
// to tail, and the last one returns to the contour's start.
class TStrokeCollection {
 public:
  int32_t Count() const { return int32_t(strokes_.size()); }
  void Add(const TStrokeRecord& record) { strokes_.push_back(record); }
  const std::vector<TStrokeRecord>& Strokes() const { return strokes_; }

  // 0 when empty, else the last record's contour + 1.
  int32_t ContourCount() const;
  // -1 when n is not a contour number; else the index of its first record (Count when none).
  int32_t FirstStrokeOfContour(int32_t n) const;
  // -1 when n is not a contour number; else the number of its records.
  int32_t ContourStrokeCount(int32_t n) const;
  // Copies the record at `index`; leaves `record` unchanged when the index is not valid.
  void GetStroke(int32_t index, TStrokeRecord& record) const;
  // The smallest and largest x and y of all points; (0, 0, 0, 0) when empty. Top is the
  // smallest y, Bottom the largest.
  void GetBounds(TOutlineBounds& bounds) const;
  void FreeStrokes() { strokes_.clear(); }

 private:
  std::vector<TStrokeRecord> strokes_;
};

class TTTFToVectorConverter {
 public:
  TTTFToVectorConverter();
  virtual ~TTTFToVectorConverter() = default;

  const TCanvasFont& Font() const { return font_; }
  // Copies the given font.
  virtual void SetFont(const TCanvasFont& font);
  int32_t Precision() const { return precision_; }
  // Stores `value` when 1 <= value <= 100; other values are ignored.
  void SetPrecision(int32_t value);
  bool UNICODE() const { return unicode_; }
  void SetUNICODE(bool value) { unicode_ = value; }

  // The outline of `code` (an ANSI code, Windows-1252, or with UNICODE a 16-bit character) at
  // 1024 points on a 96-dot-per-inch surface, y upwards from the baseline, co-ordinates rounded
  // half to even; the font keeps that size afterwards. None when the font cannot be found, the
  // character has no outline (a blank) or the outline is not made of lines and quadratic splines.
  virtual std::unique_ptr<TStrokeCollection> CharacterOutline(uint32_t code);

 private:
  TCanvasFont font_;
  int32_t precision_ = 8;
  bool unicode_ = false;
};

}  // namespace brm
