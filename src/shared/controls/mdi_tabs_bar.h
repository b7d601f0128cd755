#pragma once
// A tab bar of the windows of a multiple-document area: one tab per window in the order they were
// opened, captioned with the window's title (its last path part; the whole title as the tab's
// hint). Clicking a tab brings its window to the front, even one that is maximised over the
// others, and the current tab follows whichever window becomes active.
#include <QPointer>
#include <QTabBar>
#include <vector>

class QMdiArea;
class QMdiSubWindow;

namespace brm {

class TMdiTabsBar : public QTabBar {
 public:
  explicit TMdiTabsBar(QMdiArea* area, QWidget* parent = nullptr);

  // The window of tab `index`, nullptr outside the tabs.
  QMdiSubWindow* WindowAt(int index) const;
  // The tab's caption for a window title: the part after the last '/', ampersands kept literal.
  static QString TabCaption(const QString& title);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ScheduleSync();
  void Sync();
  void TabChosen(int index);

  QMdiArea* area_;
  std::vector<QPointer<QMdiSubWindow>> windows_;
  bool syncing_ = false;
  bool pending_ = false;
};

}  // namespace brm
