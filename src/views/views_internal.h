// What the widget files of the engine share: the cursor table and small event and geometry helpers.
#pragma once

#include "views/image32.h"

#include <QCursor>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSizeGrip>
#include <QStyle>
#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "platform/exceptions.h"
#include "raster/update_scope.h"

namespace brm::views_detail {

// Being noreturn, it lets list methods use the index right after their range check.
[[noreturn]] inline void ListIndexError(int32_t index) {
  throw Exception("List index out of bounds (" + std::to_string(index) + ")");
}

// The table is built on first use, and the inline function gives all source files the same one. It
// is returned by reference, so callers change the shared table itself.
inline std::map<TCursor, QCursor>& CursorTable() {
  static std::map<TCursor, QCursor> table;
  return table;
}

// The fixed ids are matched first, so a registered cursor cannot replace one of them. Other
// positive ids are looked up in the table, and whatever is left gets the arrow.
inline QCursor ToQCursor(TCursor id) {
  switch (id) {
    case crNone: return QCursor(Qt::BlankCursor);
    case crCross: return QCursor(Qt::CrossCursor);
    case crIBeam: return QCursor(Qt::IBeamCursor);
    case crSizeNESW: return QCursor(Qt::SizeBDiagCursor);
    case crSizeNS: return QCursor(Qt::SizeVerCursor);
    case crSizeNWSE: return QCursor(Qt::SizeFDiagCursor);
    case crSizeWE: return QCursor(Qt::SizeHorCursor);
    case crUpArrow: return QCursor(Qt::UpArrowCursor);
    case crHourGlass: return QCursor(Qt::WaitCursor);
    case crDrag: return QCursor(Qt::DragMoveCursor);
    case crNoDrop:
    case crNo: return QCursor(Qt::ForbiddenCursor);
    case crHSplit: return QCursor(Qt::SplitHCursor);
    case crVSplit: return QCursor(Qt::SplitVCursor);
    case crAppStart: return QCursor(Qt::BusyCursor);
    case crHelp: return QCursor(Qt::WhatsThisCursor);
    case crHandPoint: return QCursor(Qt::PointingHandCursor);
    case crSizeAll: return QCursor(Qt::SizeAllCursor);
    default: break;
  }
  if (id > 0) {
    auto it = CursorTable().find(id);
    if (it != CursorTable().end()) return it->second;
  }
  return QCursor(Qt::ArrowCursor);
}

// a * b / c to the nearest integer, with a 64-bit intermediate.
inline int32_t MulDivNearest(int64_t a, int64_t b, int64_t c) { return Round(double(a * b) / double(c)); }

// The dotted focus frame: every other pixel of the rectangle's outline inverted.
inline void DrawFocusRect(TBitmap32* dest, const TRect& r) {
  // The exclusive-or keeps alpha and turns 0xFF102030 into 0xFFEFDFCF, so drawing the same frame
  // again removes it. Points outside the bitmap are skipped.
  if (IsRectEmpty(r)) return;
  auto invert = [dest](int32_t x, int32_t y) {
    if (x >= 0 && y >= 0 && x < dest->Width() && y < dest->Height())
      dest->SetPixel(x, y, dest->GetPixel(x, y) ^ 0x00FFFFFFu);
  };
  for (int32_t x = r.Left; x < r.Right; x += 2) {
    invert(x, r.Top);
    // A frame one pixel high has a single row; inverting it twice would erase it.
    if (r.Bottom - 1 > r.Top) invert(x, r.Bottom - 1);
  }
  // Starts below the corner and stops before the bottom row, as those pixels are already inverted.
  // A 5 by 4 frame at the origin gets only y = 2 here, on both sides.
  for (int32_t y = r.Top + 2; y < r.Bottom - 1; y += 2) {
    invert(r.Left, y);
    if (r.Right - 1 > r.Left) invert(r.Right - 1, y);
  }
}

inline TShiftState ShiftOf(const QMouseEvent* e) {
  TShiftState s = 0;
  const Qt::KeyboardModifiers m = e->modifiers();
  if (m & Qt::ShiftModifier) s |= ssShift;
  if (m & Qt::ControlModifier) s |= ssCtrl;
  if (m & Qt::AltModifier) s |= ssAlt;
  // These are the buttons held after the event, so on a release the released button is absent;
  // ButtonOf reports that one.
  const Qt::MouseButtons b = e->buttons();
  if (b & Qt::LeftButton) s |= ssLeft;
  if (b & Qt::RightButton) s |= ssRight;
  if (b & Qt::MiddleButton) s |= ssMiddle;
  return s;
}

inline bool ButtonOf(const QMouseEvent* e, TMouseButton& button) {
  switch (e->button()) {
    case Qt::LeftButton: button = mbLeft; return true;
    case Qt::RightButton: button = mbRight; return true;
    case Qt::MiddleButton: button = mbMiddle; return true;
    // Other buttons leave the output untouched, so callers must test the result first.
    default: return false;
  }
}

// Rounds down on both sides of zero: -0.5 gives -1, where a plain cast would give 0.
inline int32_t Coord(double v) { return int32_t(std::floor(v)); }

}  // namespace brm::views_detail
