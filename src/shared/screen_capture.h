// Reading the screen: the whole desktop as a picture, and the rectangles of the windows on it
// (the foreground window with its frame, the innermost window under a point), asked of the X
// server. Where the display lets no program read it (Wayland, no display) nothing is delivered.
#pragma once

#include <QRect>
#include <cstdint>
#include <memory>

namespace brm {

class TBitmap32;

class TScreenGrabber {
 public:
  virtual ~TScreenGrabber() = default;
  // The whole desktop, opaque, its top left corner at `origin` (desktop coordinates); false when
  // the screen cannot be read.
  virtual bool GrabDesktop(TBitmap32& picture, QPoint& origin) = 0;
  // The foreground window with its frame, in desktop coordinates; false when there is none.
  virtual bool ActiveWindowRect(QRect& rect) = 0;
  // The innermost shown window under a desktop point, leaving out the window `ignore` (a native
  // window id, 0: none) and what lies inside it; false when the point lies on the bare desktop.
  virtual bool WindowRectAt(const QPoint& point, uintptr_t ignore, QRect& rect) = 0;
};

// The grabber of this display: the X server's, or one that delivers nothing elsewhere.
std::unique_ptr<TScreenGrabber> MakeScreenGrabber();

// The part of `desktop` (whose top left corner is at `origin`) that `rect` covers, clipped to it;
// an empty picture when they do not meet.
void CropDesktop(const TBitmap32& desktop, const QPoint& origin, const QRect& rect, TBitmap32& part);

}  // namespace brm
