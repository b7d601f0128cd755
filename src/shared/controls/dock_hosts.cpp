/*
 * Docks TDockClient windows into sites built on QMainWindow, as tabs or side by side, and gives
 * them back to their earlier parent when they leave or the site goes. A site keeps two records:
 * homes_ holds the adopted clients with their former parents, docked_ those in the site now, in
 * docking order. A client dragged out leaves docked_ but stays in homes_, so the site notices its
 * return. The two hosts hook the site's events and close themselves once a single client is left,
 * floating that one first.
 */
#include "shared/controls/dock_hosts.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace brm {

namespace {

// Gives null for null and for objects that are not dock clients, so callers test the result.
TDockClient* AsClient(QObject* control) { return qobject_cast<TDockClient*>(control); }

// Asks the host to close once the event under way is finished.
void PostClose(QWidget* host) { QMetaObject::invokeMethod(host, &QWidget::close, Qt::QueuedConnection); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// TDockClient

TDockClient::TDockClient(const QString& caption, QWidget* parent) : QDockWidget(caption, parent) {
  // Starting values, so that a client that has never floated still has a size to float with.
  UndockWidth = width();
  UndockHeight = height();
}

void TDockClient::resizeEvent(QResizeEvent* event) {
  QDockWidget::resizeEvent(event);
  // Only sizes taken as a window are kept; a size imposed by the dock layout must not replace
  // them.
  if (isWindow()) {
    UndockWidth = width();
    UndockHeight = height();
  }
}

// ---------------------------------------------------------------------------------------------
// TDockSite

TDockSite::TDockSite(TLayout layout, QWidget* parent, Qt::WindowFlags flags)
    : QMainWindow(parent, flags), layout_(layout) {
  // Nesting lets a dock area split in both directions, which the side-by-side layout needs for its
  // horizontal split in the left area.
  setDockNestingEnabled(true);
  setDockOptions(dockOptions() | QMainWindow::AllowTabbedDocks);
  if (layout_ == Tabs) setTabPosition(Qt::AllDockWidgetAreas, QTabWidget::North);
}

TDockSite::~TDockSite() {
  // Gathered into a list first because ReturnHome erases from homes_, which would upset the loop
  // over it. A client qualifies if its former parent still exists or it never had one.
  std::vector<TDockClient*> members;
  for (const auto& [client, home] : homes_)
    if (home.parent || !home.hadParent) members.push_back(client);
  for (TDockClient* client : members) ReturnHome(client);
  // The rest die with the site's children; they must not call back into it.
  for (const auto& entry : homes_) disconnect(entry.first, nullptr, this, nullptr);
  homes_.clear();
  docked_.clear();
}

// The handler can refuse a client but cannot let in anything that is not a TDockClient, since the
// result is combined with the cast. AcceptsDrag keeps the same rule.
bool TDockSite::CanDock(QObject* control) {
  TDockClient* client = AsClient(control);
  bool canDock = client != nullptr;
  if (client && OnGetSiteInfo) OnGetSiteInfo(client, canDock);
  return canDock && client;
}

bool TDockSite::AcceptsDrag(QObject* control) {
  bool accept = AsClient(control) != nullptr;
  if (OnDockOver) OnDockOver(control, accept);
  return accept && AsClient(control);
}

QWidget* TDockSite::HomeOf(TDockClient* client) const {
  const auto it = homes_.find(client);
  return it == homes_.end() ? nullptr : it->second.parent.data();
}

bool TDockSite::Dock(QWidget* control) {
  TDockClient* client = AsClient(control);
  if (!client || !CanDock(client)) return false;
  if (std::find(docked_.begin(), docked_.end(), client) != docked_.end()) return true;
  QWidget* home = client->parentWidget();
  if (TDockSite* from = qobject_cast<TDockSite*>(home); from && from != this) {
    // Must be read before Undock, which drops the old site's record. A client of form F that moves
    // from site A to site B thus keeps F as its home, not A.
    home = from->HomeOf(client);
    from->Undock(client, this);
  }
  if (client->isWindow()) {
    client->UndockWidth = client->width();
    client->UndockHeight = client->height();
  }
  // A client that floated out of this site still has its entry. Adopting it again would connect
  // the signals twice and record the site itself as its home.
  if (homes_.find(client) == homes_.end()) Adopt(client, home);
  addDockWidget(Qt::LeftDockWidgetArea, client);
  // Tabs join the first client's group; otherwise the new client goes to the right of the last
  // one.
  if (!docked_.empty()) {
    if (layout_ == Tabs)
      tabifyDockWidget(docked_.front(), client);
    else
      splitDockWidget(docked_.back(), client, Qt::Horizontal);
  }
  client->show();
  docked_.push_back(client);
  if (OnDockDrop) OnDockDrop(client);
  return true;
}

void TDockSite::Adopt(TDockClient* client, QWidget* home) {
  homes_[client] = THome{home, home != nullptr};
  connect(client, &QDockWidget::topLevelChanged, this,
          [this, client](bool floating) { TopLevelChanged(client, floating); });
  // By the time destroyed is emitted the TDockClient part is already gone, so the pointer serves
  // only as a key here and must not be dereferenced.
  connect(client, &QObject::destroyed, this, [this, client] {
    homes_.erase(client);
    docked_.erase(std::remove(docked_.begin(), docked_.end(), client), docked_.end());
  });
}

void TDockSite::Forget(TDockClient* client) {
  disconnect(client, nullptr, this, nullptr);
  homes_.erase(client);
}

// OnUnDock fires while the client is still counted, so a handler that sees 2 knows that one will
// remain. Only a move to another site drops the home record and the connections; with a null
// target they stay, so that TopLevelChanged can see the window come back.
void TDockSite::Undock(TDockClient* client, TDockSite* newTarget) {
  const auto it = std::find(docked_.begin(), docked_.end(), client);
  if (it == docked_.end()) return;
  if (OnUnDock) OnUnDock(client, newTarget);
  // Searched again because the handler may have changed docked_ and made the first iterator
  // invalid.
  docked_.erase(std::find(docked_.begin(), docked_.end(), client));
  if (newTarget && newTarget != this) {
    removeDockWidget(client);
    Forget(client);
  }
}

void TDockSite::ReturnHome(TDockClient* client) {
  // The home is looked up before Forget erases it. Forget then cuts the signals, so the moves
  // below do not come back through TopLevelChanged.
  QWidget* home = HomeOf(client);
  Forget(client);
  if (std::find(docked_.begin(), docked_.end(), client) != docked_.end()) {
    docked_.erase(std::find(docked_.begin(), docked_.end(), client));
    removeDockWidget(client);
  }
  // Read before setParent, which hides the widget and resets its window flags. A client just taken
  // out by removeDockWidget is hidden, so it stays hidden unless the caller shows it.
  const bool floating = client->isFloating() || client->isWindow();
  const bool shown = !client->isHidden();
  const QRect geometry = client->geometry();
  client->setParent(home);
  if (floating) {
    client->setFloating(true);
    client->setGeometry(geometry);
  }
  if (shown && floating) client->show();
}

void TDockSite::FloatClient(TDockClient* client) {
  if (std::find(docked_.begin(), docked_.end(), client) == docked_.end()) return;
  // Taken while the client is still docked: the position is where it now shows on screen, the size
  // the last one it had as a window.
  const QRect rect(client->mapToGlobal(QPoint(0, 0)), QSize(client->UndockWidth, client->UndockHeight));
  Undock(client, nullptr);
  removeDockWidget(client);
  ReturnHome(client);
  client->setFloating(true);
  client->setGeometry(rect);
  client->show();
}

void TDockSite::TopLevelChanged(TDockClient* client, bool floating) {
  const bool docked = std::find(docked_.begin(), docked_.end(), client) != docked_.end();
  if (floating && docked) {
    // Dragged out, or about to be placed elsewhere in this site: decided once the drag is over.
    QTimer::singleShot(0, this, [this, guard = QPointer<TDockClient>(client)] { CheckLeft(guard); });
  } else if (!floating && !docked && homes_.count(client)) {
    // A window that floated out of this site was dragged back in.
    docked_.push_back(client);
    if (OnDockDrop) OnDockDrop(client);
  }
}

// Looks again every 50 ms while a mouse button is down, so the drag can finish first. A client
// dropped back into this site no longer floats and keeps its place in docked_; one left floating
// is undocked. The QPointer covers a client destroyed in the meantime.
void TDockSite::CheckLeft(QPointer<TDockClient> client) {
  if (!client || !client->isFloating()) return;
  if (std::find(docked_.begin(), docked_.end(), client.data()) == docked_.end()) return;
  if (QGuiApplication::mouseButtons() != Qt::NoButton) {
    QTimer::singleShot(50, this, [this, client] { CheckLeft(client); });
    return;
  }
  Undock(client, nullptr);
}

// Joins the titles of the clients not hidden, each followed by a space: "A" and "B" give "A B ".
// exclude leaves out a client that is on its way out but still listed.
void UpdateDockCaption(TDockSite* host, QWidget* exclude) {
  QString caption;
  for (TDockClient* client : host->DockClients())
    if (!client->isHidden() && client != exclude) caption += client->windowTitle() + " ";
  host->setWindowTitle(caption);
}

// ---------------------------------------------------------------------------------------------
// TTabDockHost

TTabDockHost::TTabDockHost(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint),
      PageControl1(new TDockSite(TDockSite::Tabs, this, Qt::Widget)) {
  setWindowTitle("TabDockHost");
  resize(453, 249);
  PageControl1->setObjectName("PageControl1");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(PageControl1);
  PageControl1->OnUnDock = [this](TDockClient* client, TDockSite* target) { PageControl1UnDock(client, target); };
  PageControl1->OnGetSiteInfo = [this](TDockClient* client, bool& canDock) {
    PageControl1GetSiteInfo(client, canDock);
  };
  PageControl1->OnDockOver = [this](QObject* source, bool& accept) { PageControl1DockOver(source, accept); };
}

// The last client is floated before the host is freed, so it is not destroyed with it. With any
// other count the host only hides and its clients stay docked.
void TTabDockHost::FormClose(TCloseAction& action) {
  if (PageControl1->DockClientCount() == 1) {
    PageControl1->FloatClient(PageControl1->DockClients().front());
    action = caFree;
  } else {
    action = caHide;
  }
}

void TTabDockHost::PageControl1UnDock(TDockClient*, TDockSite* newTarget) {
  // The leaving client is still counted, so 2 means one will remain. The close is queued and runs
  // after Undock has finished, when the count is 1 and FormClose takes its floating branch.
  // FloatClient then fires this handler with a count of 1, which posts no second close.
  if (PageControl1->DockClientCount() == 2 && newTarget != PageControl1) PostClose(this);
}

void TTabDockHost::PageControl1GetSiteInfo(TDockClient* client, bool& canDock) { canDock = client != nullptr; }

void TTabDockHost::PageControl1DockOver(QObject* source, bool& accept) { accept = AsClient(source) != nullptr; }

void TTabDockHost::closeEvent(QCloseEvent* event) {
  TCloseAction action = caHide;
  FormClose(action);
  event->accept();
  // Deferred, because the host is still handling its own close event.
  if (action == caFree) deleteLater();
}

// ---------------------------------------------------------------------------------------------
// TConjoinDockHost

TConjoinDockHost::TConjoinDockHost(QWidget* owner) : TDockSite(SideBySide, owner, Qt::Tool | Qt::FramelessWindowHint) {
  setWindowTitle("ConjoinDockHost");
  resize(598, 309);
  OnUnDock = [this](TDockClient* client, TDockSite* target) { FormUnDock(client, target); };
  OnDockDrop = [this](TDockClient* client) { FormDockDrop(client); };
  OnGetSiteInfo = [this](TDockClient* client, bool& canDock) { FormGetSiteInfo(client, canDock); };
  OnDockOver = [this](QObject* source, bool& accept) { FormDockOver(source, accept); };
}

void TConjoinDockHost::FormClose(TCloseAction& action) {
  if (DockClientCount() == 1) {
    FloatClient(DockClients().front());
    action = caFree;
  } else {
    action = caHide;
  }
}

void TConjoinDockHost::FormDockDrop(TDockClient*) {
  UpdateDockCaption(this, nullptr);
  // The zones share the width evenly again.
  QList<QDockWidget*> docks(DockClients().begin(), DockClients().end());
  QList<int> sizes;
  // Three clients in a width of 598 get 199 each; the lower bound keeps a very narrow host from
  // asking for 0.
  for (int i = 0; i < docks.size(); ++i) sizes << std::max(1, width() / int(docks.size()));
  if (!docks.isEmpty()) resizeDocks(docks, sizes, Qt::Horizontal);
}

void TConjoinDockHost::FormUnDock(TDockClient* client, TDockSite* newTarget) {
  client->DockSite = true;
  if (DockClientCount() == 2 && newTarget != this) PostClose(this);
  // The client is still in the list at this point, so it is passed as the one to leave out.
  UpdateDockCaption(this, client);
}

void TConjoinDockHost::FormDockOver(QObject* source, bool& accept) { accept = AsClient(source) != nullptr; }

void TConjoinDockHost::FormGetSiteInfo(TDockClient* client, bool& canDock) { canDock = client != nullptr; }

void TConjoinDockHost::closeEvent(QCloseEvent* event) {
  TCloseAction action = caHide;
  FormClose(action);
  event->accept();
  if (action == caFree) deleteLater();
}

void TConjoinDockHost::mousePressEvent(QMouseEvent* event) {
  dragging_ = event->button() == Qt::LeftButton;
  // The window has no frame to drag by, so it is moved by its own surface. Pressing at (310, 120)
  // with the window at (300, 100) stores (10, 20); moving to (350, 150) then puts the window at
  // (340, 130).
  if (dragging_) dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
  TDockSite::mousePressEvent(event);
}

void TConjoinDockHost::mouseMoveEvent(QMouseEvent* event) {
  // Testing buttons() ends the move once the left button is up, even while dragging_ is still set.
  if (dragging_ && (event->buttons() & Qt::LeftButton)) move(event->globalPosition().toPoint() - dragOffset_);
  TDockSite::mouseMoveEvent(event);
}

}  // namespace brm
