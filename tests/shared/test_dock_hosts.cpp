/*
 * Checks how dockable tool windows enter and leave two kinds of host, one with tabs and one that
 * lays them side by side. A window goes in through Dock and comes out through Undock, by being
 * floated, or by being docked in another host. A host left with a single window dissolves and sets
 * that window floating again at its recorded size. That happens through queued calls, so a test
 * has to run Settle before it looks at the result. QPointer variables turn null when their object
 * dies, which is how the tests tell who outlived whom.
 */
#include "shared/controls/dock_hosts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>

namespace brm {
namespace {

// Stand-in of the tool box's form: a dockable tool window with a caption and its own size.
TDockClient* ToolWindow(const char* caption, int w, int h, QWidget* home = nullptr) {
  // While docked, the window has the host as its parent; home is the parent it gets back
  // afterwards. With a null home, a window that outlives its host belongs to the test, which must
  // delete it.
  auto* form = new TDockClient(caption, home);
  form->resize(w, h);
  form->UndockWidth = w;
  form->UndockHeight = h;
  return form;
}

// Runs the queued calls, then the deferred deletions they asked for.
void Settle() {
  // Deferred deletions are sent by name because processEvents alone can leave them pending when no
  // event loop is running. Several rounds let calls queued by one deletion run as well.
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST(DockHosts, OnlyDockableToolWindowsAreTaken) {
  QWidget home;
  QWidget plain;
  QDockWidget otherDock("not a tool window");
  TTabDockHost tabs;
  TConjoinDockHost sides;
  for (QObject* control : {static_cast<QObject*>(&plain), static_cast<QObject*>(&otherDock)}) {
    // Starts as true, so the refusal has to come from the handler and not from the initial value.
    bool accept = true;
    tabs.PageControl1DockOver(control, accept);
    EXPECT_FALSE(accept);
    accept = true;
    sides.FormDockOver(control, accept);
    EXPECT_FALSE(accept);
    EXPECT_FALSE(tabs.PageControl1->AcceptsDrag(control));
    EXPECT_FALSE(sides.AcceptsDrag(control));
  }
  EXPECT_FALSE(tabs.PageControl1->Dock(&otherDock));
  EXPECT_FALSE(sides.Dock(&plain));
  EXPECT_EQ(tabs.PageControl1->DockClientCount(), 0);
  EXPECT_EQ(sides.DockClientCount(), 0);
  TDockClient* tool = ToolWindow("Tools", 120, 90, &home);
  EXPECT_TRUE(sides.AcceptsDrag(tool));
  EXPECT_TRUE(sides.Dock(tool));
  EXPECT_EQ(tool->parentWidget(), &sides);
  EXPECT_EQ(tabs.windowTitle(), "TabDockHost");
  EXPECT_EQ(tabs.size(), QSize(453, 249));
  EXPECT_EQ(sides.size(), QSize(598, 309));
}

TEST(DockHosts, SideBySideCaptionListsVisibleWindowsInDockingOrder) {
  QWidget home;  // where the windows go when the host goes
  TConjoinDockHost host;
  TDockClient* a = ToolWindow("A", 100, 80, &home);
  TDockClient* b = ToolWindow("B", 110, 70, &home);
  TDockClient* c = ToolWindow("Colours", 90, 60, &home);
  ASSERT_TRUE(host.Dock(a));
  EXPECT_EQ(host.windowTitle(), "A ");
  ASSERT_TRUE(host.Dock(b));
  EXPECT_EQ(host.windowTitle(), "A B ");
  c->hide();
  ASSERT_TRUE(host.Dock(c));
  // Hidden again after docking, so the caption is built with this window hidden whatever Dock did
  // to its visibility.
  c->hide();
  UpdateDockCaption(&host, nullptr);
  EXPECT_EQ(host.windowTitle(), "A B ");
  // The second argument is left out of the caption although it is still docked: "A B " becomes "B
  // ", while the client list below keeps all three.
  UpdateDockCaption(&host, a);
  EXPECT_EQ(host.windowTitle(), "B ");
  EXPECT_EQ(host.DockClients(), (std::vector<TDockClient*>{a, b, c}));
}

TEST(DockHosts, UndockingTheSecondToLastWindowDissolvesTheHost) {
  QWidget home;
  QPointer<TConjoinDockHost> host = new TConjoinDockHost;
  QPointer<TDockClient> a = ToolWindow("A", 130, 95, &home);
  QPointer<TDockClient> b = ToolWindow("B", 150, 85, &home);
  // Cleared first, so finding it true later proves that leaving the host set it.
  a->DockSite = false;
  b->DockSite = false;
  ASSERT_TRUE(host->Dock(a));
  ASSERT_TRUE(host->Dock(b));
  host->show();
  a->resize(300, 200);  // docked sizes do not change the floating size
  host->Undock(b);
  EXPECT_TRUE(b->DockSite);
  EXPECT_EQ(host->windowTitle(), "A ");
  EXPECT_EQ(host->DockClientCount(), 1);
  // Up to here the host still exists with one client; its end was only queued.
  Settle();
  ASSERT_TRUE(host.isNull());
  ASSERT_FALSE(a.isNull());
  ASSERT_FALSE(b.isNull());  // the window dragged out outlives the host
  EXPECT_TRUE(a->isFloating());
  EXPECT_TRUE(a->isVisible());
  // The size comes from UndockWidth and UndockHeight, 130 by 95, not from the 300 by 200 it was
  // given while docked.
  EXPECT_EQ(a->size(), QSize(130, 95));
  EXPECT_TRUE(a->DockSite);
  EXPECT_EQ(a->parentWidget(), &home);
  EXPECT_EQ(b->parentWidget(), &home);
}

TEST(DockHosts, AWindowFloatedOutOfATabHostDissolvesIt) {
  QPointer<TTabDockHost> host = new TTabDockHost;
  QPointer<TDockClient> a = ToolWindow("A", 140, 100);
  QPointer<TDockClient> b = ToolWindow("B", 160, 90);
  ASSERT_TRUE(host->PageControl1->Dock(a));
  ASSERT_TRUE(host->PageControl1->Dock(b));
  EXPECT_TRUE(host->PageControl1->tabifiedDockWidgets(a).contains(b.data()));
  host->show();
  // Floated as a drag out of the tabs would: the host sees it once the drag is over.
  b->setFloating(true);
  Settle();
  ASSERT_TRUE(host.isNull());
  ASSERT_FALSE(a.isNull());
  EXPECT_TRUE(a->isFloating());
  EXPECT_EQ(a->size(), QSize(140, 100));
  ASSERT_FALSE(b.isNull());
  EXPECT_TRUE(b->isFloating());
  delete a;
  delete b;
}

TEST(DockHosts, ClosingAHostOfThreeOnlyHidesIt) {
  for (const bool tabs : {true, false}) {
    QWidget home;
    QPointer<TTabDockHost> tabHost = tabs ? new TTabDockHost : nullptr;
    QPointer<TConjoinDockHost> sideHost = tabs ? nullptr : new TConjoinDockHost;
    // Only one host is made per pass. The tabbed form keeps its windows in PageControl1, whereas
    // the side-by-side form is itself the dock site.
    QWidget* form = tabs ? static_cast<QWidget*>(tabHost.data()) : sideHost.data();
    TDockSite* site = tabs ? tabHost->PageControl1 : sideHost.data();
    for (const char* caption : {"A", "B", "C"}) ASSERT_TRUE(site->Dock(ToolWindow(caption, 100, 100, &home)));
    form->show();
    form->close();
    Settle();
    ASSERT_FALSE(tabs ? tabHost.isNull() : sideHost.isNull()) << tabs;
    EXPECT_TRUE(form->isHidden());
    EXPECT_EQ(site->DockClientCount(), 3);
    delete form;
    EXPECT_EQ(home.findChildren<TDockClient*>().size(), 3);  // the windows outlive the host
  }
}

TEST(DockHosts, MovingAWindowToAnotherHostDissolvesTheFirst) {
  QWidget home;
  QPointer<TConjoinDockHost> first = new TConjoinDockHost;
  TConjoinDockHost second;
  QPointer<TDockClient> a = ToolWindow("A", 100, 60, &home);
  QPointer<TDockClient> b = ToolWindow("B", 100, 60, &home);
  QPointer<TDockClient> c = ToolWindow("C", 100, 60, &home);
  first->Dock(a);
  first->Dock(b);
  second.Dock(c);
  // No Undock is called on the first host: docking elsewhere takes the window out of it, leaving
  // one window there.
  ASSERT_TRUE(second.Dock(b));
  EXPECT_EQ(b->parentWidget(), &second);
  EXPECT_EQ(second.windowTitle(), "C B ");
  Settle();
  EXPECT_TRUE(first.isNull());
  ASSERT_FALSE(a.isNull());
  EXPECT_TRUE(a->isFloating());
  EXPECT_EQ(a->parentWidget(), &home);
  EXPECT_EQ(second.DockClientCount(), 2);
}

TEST(DockHosts, MovingWithinTheSameHostKeepsIt) {
  QWidget home;
  QPointer<TConjoinDockHost> host = new TConjoinDockHost;
  TDockClient* a = ToolWindow("A", 100, 60, &home);
  TDockClient* b = ToolWindow("B", 100, 60, &home);
  host->Dock(a);
  host->Dock(b);
  host->FormUnDock(b, host);  // rearranged inside the host: no close is asked for
  Settle();
  ASSERT_FALSE(host.isNull());
  EXPECT_EQ(host->DockClientCount(), 2);
  // Dragged out and dropped back before the drag ended.
  b->setFloating(true);
  // Both changes happen before any event runs, so the queued check finds the window docked again
  // and the host stays.
  b->setFloating(false);
  Settle();
  ASSERT_FALSE(host.isNull());
  EXPECT_EQ(host->DockClients(), (std::vector<TDockClient*>{a, b}));
  delete host;
}

TEST(DockHosts, AWindowWhoseParentIsGoneGoesWithTheHost) {
  auto* home = new QWidget;
  QPointer<TDockClient> a = ToolWindow("A", 100, 60, home);
  QPointer<TDockClient> b = ToolWindow("B", 100, 60);
  auto* host = new TConjoinDockHost;
  host->Dock(a);
  host->Dock(b);
  // The docked window is now a child of the host, so it survives this and dies with the host,
  // having no parent to return to.
  delete home;
  delete host;
  EXPECT_TRUE(a.isNull());
  ASSERT_FALSE(b.isNull());  // it had no parent: it floats on as a window of its own
  EXPECT_EQ(b->parentWidget(), nullptr);
  delete b;
}

}  // namespace
}  // namespace brm
