#include "players/screensaver/screen_saver.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <cctype>
#include <cerrno>
#include <cstdlib>

#ifdef BRM_HAVE_XCB
#include <qguiapplication_platform.h>
#include <xcb/xcb.h>
#include <QGuiApplication>
#endif

namespace brm::saver {

namespace {

// The size of the host window, asked of the X server; an empty size when the id names no window
// or the program does not run on X (a foreign window of Qt's knows no size of its own).
QSize HostWindowSize(uint64_t id) {
#ifdef BRM_HAVE_XCB
  if (id == 0 || id > 0xFFFFFFFFu) return {};
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (!connection) return {};
  xcb_generic_error_t* error = nullptr;
  xcb_get_geometry_reply_t* reply =
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, xcb_drawable_t(id)), &error);
  std::free(error);
  if (!reply) return {};
  const QSize size(reply->width, reply->height);
  std::free(reply);
  return size;
#else
  (void)id;
  return {};
#endif
}

}  // namespace

uint64_t ParseWindowId(const std::string& text) {
  if (text.empty()) return 0;
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  const char* digits = text.c_str() + (hex ? 2 : 0);
  if (!std::isxdigit(uint8_t(*digits))) return 0;
  char* end = nullptr;
  errno = 0;
  const unsigned long long value = std::strtoull(digits, &end, hex ? 16 : 10);
  if (errno != 0 || *end != '\0') return 0;
  return uint64_t(value);
}

TScreenSaver::TScreenSaver() = default;

TScreenSaver::~TScreenSaver() = default;

void TScreenSaver::ParseCommandLine(const std::vector<std::string>& args, const char* hostWindowVariable) {
  mode_ = ' ';
  host_ = 0;
  fillsHost_ = false;
  // XScreenSaver's conventions first: their switches are no Windows-style mode letters.
  for (size_t i = 0; i < args.size(); ++i)
    if (args[i] == "-window-id" || args[i] == "--window-id") {
      mode_ = 'P';
      host_ = i + 1 < args.size() ? ParseWindowId(args[i + 1]) : 0;
      fillsHost_ = true;
      return;
    }
  if (!args.empty() && (args[0] == "-root" || args[0] == "--root")) {
    mode_ = 'S';
    if (hostWindowVariable) host_ = ParseWindowId(hostWindowVariable);
    fillsHost_ = true;
    return;
  }
  if (args.empty() || args[0].size() < 2) return;
  mode_ = char(std::toupper(uint8_t(args[0][1])));
  if (mode_ == 'P') {
    // "/p 1234", or the id after a colon ("/p:1234").
    const size_t colon = args[0].find(':');
    if (colon != std::string::npos)
      host_ = ParseWindowId(args[0].substr(colon + 1));
    else if (args.size() > 1)
      host_ = ParseWindowId(args[1]);
  }
}

bool TScreenSaver::EmbedInto(QWidget& form, QSize size) {
  // Ids that name no window, and platforms without foreign windows, give no usable host.
  const QSize hostSize = HostWindowSize(host_);
  if (hostSize.isEmpty()) return false;
  QWindow* foreign = QWindow::fromWinId(WId(host_));
  if (!foreign) return false;
  if (!size.isValid()) size = hostSize;
  hostedSize_ = size;
  form.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  form.winId();  // the form's own native window, to be put inside the host's
  form.windowHandle()->setParent(foreign);
  foreign_ = foreign;
  form.setGeometry(0, 0, size.width(), size.height());
  form.show();
  embedded_ = true;
  return true;
}

void TScreenSaver::Apply(QWidget& form, QWidget& panel) {
  QScreen* screen = QGuiApplication::primaryScreen();
  const QRect screenRect = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
  switch (mode_) {
    case 'S':
      // Full screen, borderless, on top, with the pointer hidden.
      form.setCursor(Qt::BlankCursor);
      pointerHidden_ = true;
      if (host_ && EmbedInto(form, QSize())) return;
      hostedSize_ = screenRect.size();
      form.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
      form.setGeometry(screenRect);
      form.showFullScreen();
      form.raise();
      form.activateWindow();
      return;
    case 'P':
      if (host_ && EmbedInto(form, fillsHost_ ? QSize() : QSize(kPreviewWidth, kPreviewHeight))) return;
      hostedSize_ = QSize(kPreviewWidth, kPreviewHeight);
      form.setWindowFlags(Qt::Window);
      form.resize(hostedSize_);
      form.show();
      return;
    case 'A':
      // The password change ends the program before any window is shown.
      return;
    default: {
      // The configuration panel alone, in a dialog window of its size, centred on the screen.
      configWindow_ = std::make_unique<QDialog>();
      configWindow_->setWindowTitle(QGuiApplication::applicationDisplayName());
      configWindow_->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                    Qt::WindowCloseButtonHint);
      panel.setParent(configWindow_.get());
      panel.move(0, 0);
      panel.show();
      configWindow_->setFixedSize(panel.size());
      configWindow_->move(screenRect.center() - configWindow_->rect().center());
      configWindow_->show();
      return;
    }
  }
}

void TScreenSaver::Restore(QWidget& form) {
  if (pointerHidden_) {
    form.unsetCursor();
    pointerHidden_ = false;
  }
  if (foreign_) {
    // The host window goes on living; the form's window leaves it before the host's stand-in is
    // freed, since a window frees the windows inside it.
    form.hide();
    if (QWindow* own = form.windowHandle()) own->setParent(nullptr);
    delete foreign_;
    foreign_ = nullptr;
  }
}

}  // namespace brm::saver
