/*
 * Mirrors the windows of a QMdiArea as tabs. Events on the area's viewport and on its windows are
 * gathered into one delayed Sync, which rebuilds or relabels the tabs; tab clicks go the other
 * way, through TabChosen to the area. The syncing_ flag keeps the two directions from triggering
 * each other.
 */
#include "shared/controls/mdi_tabs_bar.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

namespace brm {

TMdiTabsBar::TMdiTabsBar(QMdiArea* area, QWidget* parent) : QTabBar(parent), area_(area) {
  setShape(QTabBar::RoundedSouth);
  setDocumentMode(true);
  setDrawBase(false);
  setExpanding(false);
  setUsesScrollButtons(true);
  setElideMode(Qt::ElideMiddle);
  setFocusPolicy(Qt::NoFocus);
  // Windows come and go as children of the area's viewport; titles and visibility change on the
  // windows themselves.
  area_->viewport()->installEventFilter(this);
  connect(area_, &QMdiArea::subWindowActivated, this, [this] { Sync(); });
  // A click on the tab that is already current does not emit currentChanged, yet must still
  // restore a minimised window, so clicks are handled too.
  connect(this, &QTabBar::tabBarClicked, this, [this](int index) { TabChosen(index); });
  connect(this, &QTabBar::currentChanged, this, [this](int index) {
    if (!syncing_) TabChosen(index);
  });
  Sync();
}

QMdiSubWindow* TMdiTabsBar::WindowAt(int index) const {
  // The QPointer turns null when its window is destroyed, so a stale tab yields nullptr until the
  // next Sync.
  return index >= 0 && size_t(index) < windows_.size() ? windows_[size_t(index)].data() : nullptr;
}

QString TMdiTabsBar::TabCaption(const QString& title) {
  // "a/b.txt" gives "b.txt". Without a slash lastIndexOf returns -1 and the whole title is taken;
  // a title ending in a slash falls back to the whole.
  QString caption = title.mid(title.lastIndexOf('/') + 1);
  if (caption.isEmpty()) caption = title;
  // A tab bar reads a single ampersand as a shortcut mark.
  return caption.replace('&', "&&");
}

bool TMdiTabsBar::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::ChildAdded:
    case QEvent::ChildRemoved:
      if (watched == area_->viewport()) ScheduleSync();
      break;
    case QEvent::WindowTitleChange:
    case QEvent::Show:
    case QEvent::Hide:
      if (watched != area_->viewport()) ScheduleSync();
      break;
    default: break;
  }
  return QTabBar::eventFilter(watched, event);
}

void TMdiTabsBar::ScheduleSync() {
  if (pending_) return;
  pending_ = true;
  // Runs from the event loop, because at ChildAdded the child may not be fully constructed; a
  // burst of events costs one Sync.
  QTimer::singleShot(0, this, [this] {
    pending_ = false;
    Sync();
  });
}

void TMdiTabsBar::Sync() {
  std::vector<QPointer<QMdiSubWindow>> shown;
  for (QMdiSubWindow* w : area_->subWindowList(QMdiArea::CreationOrder)) {
    w->removeEventFilter(this);
    w->installEventFilter(this);
    if (!w->isHidden()) shown.emplace_back(w);
  }
  syncing_ = true;
  // Tabs are rebuilt only when the set or order of visible windows changed; otherwise just their
  // texts are refreshed.
  if (shown != windows_) {
    while (count() > 0) removeTab(count() - 1);
    windows_ = shown;
    for (size_t i = 0; i < windows_.size(); ++i) addTab(QString());
  }
  QMdiSubWindow* active = area_->activeSubWindow();
  for (size_t i = 0; i < windows_.size(); ++i) {
    const QString title = windows_[i]->windowTitle();
    setTabText(int(i), TabCaption(title));
    setTabToolTip(int(i), title);
    if (windows_[i] == active) setCurrentIndex(int(i));
  }
  syncing_ = false;
  setVisible(!windows_.empty());
}

void TMdiTabsBar::TabChosen(int index) {
  QMdiSubWindow* w = WindowAt(index);
  if (!w) return;
  if (w->isMinimized()) w->showNormal();
  area_->setActiveSubWindow(w);
}

}  // namespace brm
