/*
 * Takes pictures of the desktop through Qt and finds window rectangles through XCB, both behind
 * the TScreenGrabber interface. MakeScreenGrabber picks the X11 grabber when Qt runs on xcb with a
 * usable connection, else one that refuses every request. GrabDesktop delivers a picture together
 * with its origin, the desktop coordinates of its top left pixel, and CropDesktop needs that
 * origin to cut a rectangle out. Window queries walk the X window tree by blocking round trips,
 * and a request that fails ends the search or skips that window.
 */
#include "shared/screen_capture.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "raster/bitmap32.h"

#ifdef BRM_HAVE_XCB
#include <xcb/xcb.h>

#include <QtGui/qguiapplication_platform.h>
#endif

namespace brm {

// `rect` is in desktop coordinates and is clipped to the picture, so `part` can be smaller than
// asked for, or 0 by 0 when nothing overlaps.
void CropDesktop(const TBitmap32& desktop, const QPoint& origin, const QRect& rect, TBitmap32& part) {
  const QRect inside = rect.intersected(QRect(origin, QSize(desktop.Width(), desktop.Height())));
  if (inside.isEmpty()) {
    part.SetSize(0, 0);
    return;
  }
  part.SetSize(inside.width(), inside.height());
  // The origin can be negative when a screen lies left of or above the primary one: with origin x
  // -1920, a rectangle at x -1900 starts at column 20.
  const int32_t left = inside.x() - origin.x(), top = inside.y() - origin.y();
  for (int32_t y = 0; y < inside.height(); ++y)
    std::memcpy(part.ScanLine(y), desktop.ScanLine(top + y) + left, size_t(inside.width()) * 4);
}

namespace {

// The desktop through the screen the display offers: every pixel made opaque.
bool GrabVirtualDesktop(TBitmap32& picture, QPoint& origin) {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return false;
  const QRect all = screen->virtualGeometry(), own = screen->geometry();
  // grabWindow counts from the screen's own corner, so the desktop's corner is made relative to
  // it: a primary screen at x 1920 in a desktop starting at 0 gives -1920.
  const QPixmap shot = screen->grabWindow(0, all.x() - own.x(), all.y() - own.y(), all.width(), all.height());
  if (shot.isNull()) return false;
  QImage image = shot.toImage();
  // The loop below reads whole 32-bit pixels, so other formats are converted first.
  if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
    image = image.convertToFormat(QImage::Format_RGB32);
  const int32_t w = image.width(), h = image.height();
  if (w <= 0 || h <= 0 || !picture.SetSize(w, h)) return false;
  for (int32_t y = 0; y < h; ++y) {
    const auto* in = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
    TColor32* out = picture.ScanLine(y);
    for (int32_t x = 0; x < w; ++x) out[x] = in[x] | 0xFF000000u;
  }
  // Set only on success; a failed grab leaves the caller's origin as it was.
  origin = all.topLeft();
  return true;
}

#ifdef BRM_HAVE_XCB

// Owns one reply, which XCB allocates with malloc and leaves to the caller to free. It is null
// when the request failed, so test it before using the arrow.
template <typename T>
struct TXcbReply {
  T* Reply = nullptr;
  explicit TXcbReply(T* reply) : Reply(reply) {}
  ~TXcbReply() { std::free(Reply); }
  // A copy would free the same reply twice.
  TXcbReply(const TXcbReply&) = delete;
  TXcbReply& operator=(const TXcbReply&) = delete;
  T* operator->() const { return Reply; }
  explicit operator bool() const { return Reply != nullptr; }
};

// The X server's view of the desktop, through the display connection the program already has.
class TXcbGrabber : public TScreenGrabber {
 public:
  TXcbGrabber(xcb_connection_t* c, xcb_window_t root) : c_(c), root_(root) {}

  bool GrabDesktop(TBitmap32& picture, QPoint& origin) override { return GrabVirtualDesktop(picture, origin); }

  bool ActiveWindowRect(QRect& rect) override {
    xcb_window_t active = ActiveWindow();
    // The root window as the active one means that no window is active.
    if (active == XCB_NONE || active == root_) return false;
    // The frame: the ancestor that is a child of the root window.
    for (;;) {
      TXcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c_, xcb_query_tree(c_, active), nullptr));
      // The window may close during the walk; its query then fails and there is no rectangle.
      if (!tree) return false;
      // A window manager usually puts a program's window inside a frame of its own. For root >
      // frame > client the walk starts at the client, moves up once and stops at the frame, whose
      // parent is the root.
      if (tree->parent == root_ || tree->parent == XCB_NONE) break;
      active = tree->parent;
    }
    return RectOf(active, rect);
  }

  // Descends from the root to the innermost window under the point. `ignore` is passed over at
  // each level, and everything inside it with it.
  bool WindowRectAt(const QPoint& point, uintptr_t ignore, QRect& rect) override {
    xcb_window_t found = XCB_NONE, parent = root_;
    for (;;) {
      const xcb_window_t child = ChildAt(parent, point, xcb_window_t(ignore));
      if (child == XCB_NONE) break;
      found = parent = child;
    }
    // `found` stays XCB_NONE when no child of the root was hit, so the bare desktop gives false
    // and not the root's rectangle.
    return found != XCB_NONE && RectOf(found, rect);
  }

 private:
  xcb_window_t ActiveWindow() const {
    static const char kName[] = "_NET_ACTIVE_WINDOW";
    // The length leaves out the closing NUL, and the 1 asks for the atom only if it already
    // exists, so that asking does not create it.
    TXcbReply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 1, sizeof kName - 1, kName), nullptr));
    if (atom && atom->atom != XCB_NONE) {
      // Offset 0 and length 1 count in 32-bit units: exactly one window id is asked for.
      TXcbReply<xcb_get_property_reply_t> prop(
          xcb_get_property_reply(c_, xcb_get_property(c_, 0, root_, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr));
      // A missing property, or one of another type, yields length 0 and falls through to the
      // keyboard focus.
      if (prop && xcb_get_property_value_length(prop.Reply) >= 4) {
        xcb_window_t w = XCB_NONE;
        std::memcpy(&w, xcb_get_property_value(prop.Reply), 4);
        if (w != XCB_NONE) return w;
      }
    }
    // Without a window manager that names it, the window holding the keyboard focus.
    TXcbReply<xcb_get_input_focus_reply_t> focus(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
    // The focus can also be "none", which has the same value as XCB_NONE and is returned as such
    // below.
    if (!focus || focus->focus == XCB_INPUT_FOCUS_POINTER_ROOT) return XCB_NONE;
    return focus->focus;
  }

  // The topmost viewable child of `parent` under the desktop point, `ignore` left out.
  xcb_window_t ChildAt(xcb_window_t parent, const QPoint& point, xcb_window_t ignore) const {
    TXcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c_, xcb_query_tree(c_, parent), nullptr));
    if (!tree) return XCB_NONE;
    // This points into the reply's memory, so `tree` must live as long as the loop.
    const xcb_window_t* children = xcb_query_tree_children(tree.Reply);
    const int n = xcb_query_tree_children_length(tree.Reply);
    // The children come bottom to top.
    for (int i = n - 1; i >= 0; --i) {
      const xcb_window_t w = children[i];
      if (w == ignore) continue;
      TXcbReply<xcb_get_window_attributes_reply_t> attributes(
          xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr));
      // Viewable means mapped along with all its ancestors. Input-only windows show nothing, so
      // they must not hide the window the user sees beneath them.
      if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE ||
          attributes->_class == XCB_WINDOW_CLASS_INPUT_ONLY)
        continue;
      QRect r;
      // A window that closed since the list was made has no rectangle, and the search goes on with
      // the next one below.
      if (RectOf(w, r) && r.contains(point)) return w;
    }
    return XCB_NONE;
  }

  // The window's outer rectangle (its border included) in root coordinates.
  bool RectOf(xcb_window_t w, QRect& rect) const {
    TXcbReply<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c_, xcb_get_geometry(c_, w), nullptr));
    if (!g) return false;
    // The geometry's own position is relative to the parent, so the root position is asked for
    // separately.
    TXcbReply<xcb_translate_coordinates_reply_t> at(
        xcb_translate_coordinates_reply(c_, xcb_translate_coordinates(c_, w, root_, 0, 0), nullptr));
    if (!at) return false;
    // The translated point is the corner inside the border, and width and height leave the border
    // out. A 300 by 200 window at (100, 50) with border 2 gives (98, 48) and 304 by 204.
    const int b = g->border_width;
    rect = QRect(at->dst_x - b, at->dst_y - b, g->width + 2 * b, g->height + 2 * b);
    return true;
  }

  // Borrowed from Qt's application object; the grabber does not disconnect it.
  xcb_connection_t* c_;
  xcb_window_t root_;
};

#endif

// A display that lets no program read it.
class TNoGrabber : public TScreenGrabber {
 public:
  bool GrabDesktop(TBitmap32&, QPoint&) override { return false; }
  bool ActiveWindowRect(QRect&) override { return false; }
  bool WindowRectAt(const QPoint&, uintptr_t, QRect&) override { return false; }
};

}  // namespace

// The result is never null: where X11 is not available, callers get a grabber whose methods return
// false.
std::unique_ptr<TScreenGrabber> MakeScreenGrabber() {
#ifdef BRM_HAVE_XCB
  if (QGuiApplication::platformName() == "xcb") {
    if (auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr) {
      xcb_connection_t* c = x11->connection();
      const xcb_setup_t* setup = c ? xcb_get_setup(c) : nullptr;
      // Without a setup the empty iterator has `rem` 0, which fails the test below.
      const xcb_screen_iterator_t screens = setup ? xcb_setup_roots_iterator(setup) : xcb_screen_iterator_t{};
      if (c && screens.rem > 0) return std::make_unique<TXcbGrabber>(c, screens.data->root);
    }
  }
#endif
  return std::make_unique<TNoGrabber>();
}

}  // namespace brm
