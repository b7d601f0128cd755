// Hosts that hold several dockable tool windows at once: the tab host shows them as pages of a
// tab control, the side-by-side host next to each other. The dock logic of the tool windows
// creates a host when one tool window is dropped onto another that floats, and docks both into
// it. A host accepts only dockable tool windows, and dissolves itself when fewer than two
// windows remain: the last one floats at its own size and the host is freed.
//
// Docking is Qt's: a dock site is a main-window layout whose dock widgets are the tool windows.
#pragma once

#include <QDockWidget>
#include <QMainWindow>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace brm {

class TDockSite;

// What closing a form does: nothing, hide it, free it, minimise it.
enum TCloseAction { caNone, caHide, caFree, caMinimize };

// What the hosts need of the tool box's dockable form, whose class derives from this one: its
// caption, whether it takes drops itself, and the size it floats at.
class TDockClient : public QDockWidget {
  Q_OBJECT
 public:
  explicit TDockClient(const QString& caption = QString(), QWidget* parent = nullptr);

  // Other tool windows may be dropped onto this one (read by the tool box's dock logic; a host
  // sets it again for a window that leaves it).
  bool DockSite = true;
  // The size the window floats at when it leaves a host: its size when it last floated.
  int32_t UndockWidth = 0, UndockHeight = 0;

 protected:
  void resizeEvent(QResizeEvent* event) override;
};

// A place tool windows dock into, as pages (tabs) or side by side, keeping them in docking order.
class TDockSite : public QMainWindow {
  Q_OBJECT
 public:
  enum TLayout { Tabs, SideBySide };
  explicit TDockSite(TLayout layout, QWidget* parent = nullptr, Qt::WindowFlags flags = {});
  // Windows still in the site go back to where they came from rather than die with it.
  ~TDockSite() override;

  // Whether a control may dock here: asks OnGetSiteInfo; without one, any dockable tool window.
  bool CanDock(QObject* control);
  // Whether a control dragged over the site is accepted: asks OnDockOver, like CanDock.
  bool AcceptsDrag(QObject* control);
  // Docks a window, taking it out of any other site first. False (and nothing done) when the
  // control is refused.
  bool Dock(QWidget* control);
  // The window leaves the site for `newTarget` (or to float where it is, for none).
  void Undock(TDockClient* client, TDockSite* newTarget = nullptr);
  // The window leaves the site and floats over the rectangle from its client origin to
  // (UndockWidth, UndockHeight), in screen coordinates.
  void FloatClient(TDockClient* client);

  const std::vector<TDockClient*>& DockClients() const { return docked_; }
  int32_t DockClientCount() const { return int32_t(docked_.size()); }

  // The site's events, named as the forms name their handlers' events.
  std::function<void(TDockClient* client, bool& canDock)> OnGetSiteInfo;
  std::function<void(QObject* source, bool& accept)> OnDockOver;
  // Before a window leaves: the site still counts it.
  std::function<void(TDockClient* client, TDockSite* newTarget)> OnUnDock;
  // After a window was docked.
  std::function<void(TDockClient* client)> OnDockDrop;

 private:
  void Adopt(TDockClient* client, QWidget* home);
  void Forget(TDockClient* client);
  void ReturnHome(TDockClient* client);
  void TopLevelChanged(TDockClient* client, bool floating);
  void CheckLeft(QPointer<TDockClient> client);
  QWidget* HomeOf(TDockClient* client) const;

  TLayout layout_;
  std::vector<TDockClient*> docked_;  // in docking order
  // Every window the site holds or held and still parents (a window dragged out floats on as
  // the site's child), with the parent it goes back to; a window whose parent is gone meanwhile
  // goes with the site.
  struct THome {
    QPointer<QWidget> parent;
    bool hadParent = false;
  };
  std::map<TDockClient*, THome> homes_;
};

// Sets the host's caption to the captions of its visible docked windows, each followed by " ",
// leaving out `exclude`.
void UpdateDockCaption(TDockSite* host, QWidget* exclude);

// The tab host: a borderless form whose whole client area is a tab control of docked windows.
class TTabDockHost : public QWidget {
  Q_OBJECT
 public:
  explicit TTabDockHost(QWidget* owner = nullptr);

  TDockSite* PageControl1;

  void FormClose(TCloseAction& action);
  void PageControl1UnDock(TDockClient* client, TDockSite* newTarget);
  void PageControl1GetSiteInfo(TDockClient* client, bool& canDock);
  void PageControl1DockOver(QObject* source, bool& accept);

 protected:
  void closeEvent(QCloseEvent* event) override;
};

// The side-by-side host: a borderless form that is itself a dock site, captioned with the
// windows it holds, moved by dragging its free area.
class TConjoinDockHost : public TDockSite {
  Q_OBJECT
 public:
  explicit TConjoinDockHost(QWidget* owner = nullptr);

  void FormClose(TCloseAction& action);
  void FormDockDrop(TDockClient* source);
  void FormUnDock(TDockClient* client, TDockSite* newTarget);
  void FormDockOver(QObject* source, bool& accept);
  void FormGetSiteInfo(TDockClient* client, bool& canDock);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  QPoint dragOffset_;
  bool dragging_ = false;
};

}  // namespace brm
