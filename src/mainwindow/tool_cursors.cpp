/*
 * Paints the tool cursors in code and registers them by number. The ToolCursors table pairs each
 * number with the name that selects its drawing: openhand and Zoom have pictures of their own,
 * while the others share a centre cross, with a small sign beside it where Sign knows the name.
 * LoadToolCursors registers the whole table and then lets a cursor file replace number 772;
 * CursorLibraryPictures reuses the same drawings and appends three more. A name must therefore be
 * spelled alike in the table, in Sign and in the library list.
 */
#include "mainwindow/tool_cursors.h"

#include <QCursor>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cstring>
#include <functional>

#include "mainwindow/cursor_library.h"
#include "shared/shared_routines.h"
#include "views/image32.h"

namespace brm {

const TToolCursorInfo ToolCursors[15] = {
    {771, "openhand"},   {772, "HoleCros"},  {783, "Clone"},      {785, "Zoom"},    {774, "Syringe"},
    {782, "ScissorCur"}, {775, "CircleCur"}, {776, "RectCur"},    {777, "fillcur"}, {787, "3dcur"},
    {781, "erasecur"},   {780, "textcur"},   {778, "specialcur"}, {779, "Linecur"}, {786, "Effectcur"},
};

namespace {

// Draws a stroke twice, wide in white and narrow in black, so it shows on any background.
void Outlined(QPainter& p, const std::function<void()>& draw) {
  p.setBrush(Qt::NoBrush);
  // The three-pixel white pass must come first: the one-pixel black pass then covers its middle
  // and leaves a white edge on both sides.
  p.setPen(QPen(Qt::white, 3));
  draw();
  p.setPen(QPen(Qt::black, 1));
  draw();
}

// The small cross every drawing cursor has at its hot spot (16, 16).
void Cross(QPainter& p) {
  // Each arm ends three pixels from the centre, at 13 or 19, leaving the spot being aimed at
  // uncovered.
  Outlined(p, [&] {
    p.drawLine(16, 9, 16, 13);
    p.drawLine(16, 19, 16, 23);
    p.drawLine(9, 16, 13, 16);
    p.drawLine(19, 16, 23, 16);
  });
}

// The tool's sign in the lower right corner.
void Sign(QPainter& p, const std::string& name) {
  QFont font("DejaVu Sans");
  // A size in pixels keeps "fx" at the scale of its 12 x 12 box whatever the display's resolution.
  font.setPixelSize(9);
  font.setBold(true);
  p.setFont(font);
  Outlined(p, [&] {
    // HoleCros has no branch here, so its cursor is the bare cross.
    if (name == "CircleCur") {
      p.drawEllipse(21, 21, 9, 9);
    } else if (name == "RectCur") {
      p.drawRect(21, 21, 9, 8);
    } else if (name == "Linecur") {
      p.drawLine(21, 30, 30, 21);
    } else if (name == "fillcur") {
      p.drawRect(22, 23, 6, 7);
      p.drawLine(28, 23, 30, 27);
    } else if (name == "erasecur") {
      p.drawRect(20, 23, 10, 5);
    } else if (name == "textcur") {
      p.drawLine(21, 21, 29, 21);
      p.drawLine(25, 21, 25, 30);
    } else if (name == "ScissorCur") {
      p.drawEllipse(20, 25, 4, 4);
      p.drawEllipse(26, 25, 4, 4);
      p.drawLine(23, 25, 29, 19);
      p.drawLine(27, 25, 21, 19);
    } else if (name == "Syringe") {
      p.drawLine(20, 30, 30, 20);
      p.drawRect(24, 22, 4, 4);
    } else if (name == "Clone") {
      p.drawEllipse(20, 20, 6, 6);
      p.drawEllipse(24, 24, 6, 6);
    } else if (name == "3dcur") {
      p.drawRect(20, 23, 7, 7);
      p.drawLine(20, 23, 23, 20);
      p.drawLine(27, 23, 30, 20);
      p.drawLine(23, 20, 30, 20);
      p.drawLine(30, 20, 30, 27);
      p.drawLine(27, 30, 30, 27);
    } else if (name == "specialcur") {
      p.drawLine(25, 19, 25, 31);
      p.drawLine(19, 25, 31, 25);
      p.drawLine(21, 21, 29, 29);
      p.drawLine(21, 29, 29, 21);
    } else if (name == "Effectcur") {
      p.drawText(QRect(19, 19, 12, 12), Qt::AlignCenter, "fx");
    }
  });
}

}  // namespace

QImage ToolCursorPicture(const std::string& name) {
  bool known = false;
  for (const auto& c : ToolCursors) known = known || name == c.Name;
  // Without this check an unknown name would fall through to the last branch and come back as a
  // bare cross.
  if (!known) return {};
  QImage image(32, 32, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  if (name == "openhand") {
    Outlined(p, [&] {
      p.drawRoundedRect(9, 14, 14, 12, 4, 4);
      // Four fingers at x = 11, 14, 17 and 20, each rising from the palm's top edge at y = 14 to y
      // = 7.
      for (int k = 0; k < 4; ++k) p.drawLine(11 + 3 * k, 14, 11 + 3 * k, 7);
      p.drawLine(9, 20, 5, 15);
    });
  } else if (name == "Zoom") {
    Outlined(p, [&] {
      p.drawEllipse(6, 6, 16, 16);
      p.drawLine(20, 20, 29, 29);
      p.drawLine(10, 14, 18, 14);
      p.drawLine(14, 10, 14, 18);
    });
  } else {
    Cross(p);
    Sign(p, name);
  }
  return image;
}

namespace {

// Pictures of the library that the tools do not draw themselves: a long crosshair, a ring round
// the hot spot and a small target.
QImage LibraryOnlyPicture(const std::string& name) {
  QImage image(32, 32, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  Outlined(p, [&] {
    if (name == "Crosshair") {
      p.drawLine(16, 2, 16, 13);
      p.drawLine(16, 19, 16, 30);
      p.drawLine(2, 16, 13, 16);
      p.drawLine(19, 16, 30, 16);
    } else if (name == "Ring") {
      p.drawEllipse(8, 8, 16, 16);
      p.drawPoint(16, 16);
    } else if (name == "Target") {
      p.drawEllipse(12, 12, 8, 8);
      p.drawLine(16, 6, 16, 10);
      p.drawLine(16, 22, 16, 26);
      p.drawLine(6, 16, 10, 16);
      p.drawLine(22, 16, 26, 16);
    }
  });
  return image;
}

}  // namespace

std::vector<TCursorLibraryPicture> CursorLibraryPictures() {
  std::vector<TCursorLibraryPicture> list;
  // The slots' own pictures first, so that the default choice (picture n for slot n) shows each
  // tool's usual cursor; the circle slot takes the circle tool's picture.
  for (const char* name : {"HoleCros", "Syringe", "CircleCur", "Linecur", "RectCur", "ScissorCur", "specialcur",
                           "textcur", "erasecur", "fillcur", "Clone", "3dcur", "Effectcur"})
    list.push_back({name, ToolCursorPicture(name)});
  // These take positions 13 to 15, after the thirteen names above; inserting one earlier would
  // shift the picture numbers that slots choose by.
  for (const char* name : {"Crosshair", "Ring", "Target"}) list.push_back({name, LibraryOnlyPicture(name)});
  return list;
}

void LoadToolCursors(const std::string& drawCursorFile) {
  for (const auto& c : ToolCursors) {
    const QImage picture = ToolCursorPicture(c.Name);
    // One value serves for both x and y: 14 is the centre of Zoom's lens, drawn from 6 to 22, and
    // 16 is the centre of the shared cross.
    const int hot = std::strcmp(c.Name, "Zoom") == 0 ? 14 : std::strcmp(c.Name, "openhand") == 0 ? 15 : 16;
    RegisterCursor(c.Number, QCursor(QPixmap::fromImage(picture), hot, hot));
  }
  // Done after the loop, so the drawn HoleCros stays as 772 when the path is empty, the file is
  // absent or it fails to load.
  QCursor own;
  if (!drawCursorFile.empty() && FileExistsAny(drawCursorFile) && LoadCursorFromIconFile(drawCursorFile, own))
    RegisterCursor(772, own);
}

}  // namespace brm
