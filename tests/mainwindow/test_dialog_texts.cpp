// Every dialog the main window's menus open shows its captions whole: no label, check box, radio
// button or push button is narrower than its text, or reaches past its parent or its window; no
// wrapped label is lower than its lines; no edit, list or button is lower than it needs; no label
// shows its accelerator's '&', and no button is blank.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "layered_document_fixture.h"

namespace brm::test {
namespace {

// The width a control needs to show its caption.
int NeededWidth(QWidget* w, const QString& text) {
  if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w) || qobject_cast<QLabel*>(w))
    return w->sizeHint().width();
  // Push and tool buttons: the caption's letters (the style may ask for more, which is no cut).
  QString shown = text;
  shown.remove('&');
  return QFontMetrics(w->font()).horizontalAdvance(shown) + 4;
}

// A push or tool button that shows neither a caption nor a picture (arrow buttons and colour
// swatches paint their own face).
bool IsBlankButton(const QAbstractButton* b) {
  if (qobject_cast<const QCheckBox*>(b) || qobject_cast<const QRadioButton*>(b)) return false;
  if (auto* t = qobject_cast<const QToolButton*>(b); t && t->arrowType() != Qt::NoArrow) return false;
  return b->text().trimmed().isEmpty() && b->icon().isNull() && b->styleSheet().isEmpty();
}

// The captions cut in a window, each as "window: class 'text'", and the buttons that show
// neither a caption nor a picture; every page of its tab widgets.
void FindCutCaptions(QWidget* top, std::set<std::string>& cut) {
  auto scan = [&] {
    for (QWidget* w : top->findChildren<QWidget*>()) {
      if (!w->isVisible()) continue;
      // Edits, lists and buttons squeezed well below the height they need show as lines (a few
      // pixels less is a designed height).
      if ((qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QLineEdit*>(w) ||
           qobject_cast<QAbstractButton*>(w)) &&
          !w->objectName().startsWith("qt_") && w->height() * 4 < w->minimumSizeHint().height() * 3)
        cut.insert(top->windowTitle().toStdString() + ": " + w->metaObject()->className() + " '" +
                   w->objectName().toStdString() + "' " + std::to_string(w->height()) + " pixels high < " +
                   std::to_string(w->minimumSizeHint().height()));
      QString text;
      if (auto* b = qobject_cast<QAbstractButton*>(w); b && IsBlankButton(b))
        cut.insert(top->windowTitle().toStdString() + ": " + b->metaObject()->className() + " '" +
                   b->objectName().toStdString() + "' " + b->toolTip().toStdString() + " is blank");
      if (auto* l = qobject_cast<QLabel*>(w)) {
        if (!l->pixmap().isNull()) continue;
        // A wrapped text needs the height of its lines at the label's width.
        if (l->wordWrap()) {
          if (!l->text().trimmed().isEmpty() && l->heightForWidth(l->width()) > l->height() + 1)
            cut.insert(top->windowTitle().toStdString() + ": QLabel '" + l->text().toStdString() + "' needs " +
                       std::to_string(l->heightForWidth(l->width())) + " pixels of height, has " +
                       std::to_string(l->height()));
          continue;
        }
        text = l->text();
      } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        if (auto* t = qobject_cast<QToolButton*>(b); t && t->toolButtonStyle() == Qt::ToolButtonIconOnly) continue;
        text = b->text();
      } else {
        continue;
      }
      if (text.trimmed().isEmpty() || text.contains('<')) continue;
      // A label shows its accelerator's '&' as a letter unless it names the control it focuses.
      if (auto* l = qobject_cast<QLabel*>(w); l && !l->buddy() && QString(text).remove("&&").contains('&'))
        cut.insert(top->windowTitle().toStdString() + ": QLabel '" + text.toStdString() + "' shows its '&'");
      const QRect inTop(w->mapTo(top, QPoint(0, 0)), w->size());
      const QWidget* parent = w->parentWidget();
      if (w->width() < NeededWidth(w, text) || inTop.right() >= top->width() + 1 ||
          (parent && w->geometry().right() > parent->width()))
        cut.insert(top->windowTitle().toStdString() + ": " + w->metaObject()->className() + " '" + text.toStdString() +
                   "' " + std::to_string(w->width()) + " < " + std::to_string(NeededWidth(w, text)));
    }
  };
  scan();
  for (QTabWidget* tabs : top->findChildren<QTabWidget*>())
    for (int i = 0; i < tabs->count(); ++i) {
      tabs->setCurrentIndex(i);
      QApplication::processEvents();
      scan();
    }
}

// The items of a menu and its submenus, each with the menus that hold it (outermost first).
void MenuItems(QMenu* menu, std::vector<std::pair<std::vector<QMenu*>, QAction*>>& out, std::vector<QMenu*> path = {}) {
  path.push_back(menu);
  for (QAction* a : menu->actions()) {
    if (a->menu())
      MenuItems(a->menu(), out, path);
    else if (!a->isSeparator())
      out.emplace_back(path, a);
  }
}

TEST_F(LayeredDocuments, EveryMenuDialogShowsItsCaptionsWhole) {
  form->show();
  ASSERT_NE(NewDocument(64, 48, 2), nullptr);
  std::vector<std::pair<std::vector<QMenu*>, QAction*>> items;
  for (QAction* a : form->menuBar()->actions())
    if (a->menu()) MenuItems(a->menu(), items);
  std::set<std::string> cut, windows;
  auto inspect = [&](QWidget* window) {
    // A window is looked at once per set of shown controls (the effects dialog shows a page per
    // effect under one title).
    std::string shown;
    for (QWidget* w : window->findChildren<QWidget*>())
      if (w->isVisible() && !w->objectName().isEmpty()) shown += w->objectName().toStdString() + ",";
    if (!windows.insert(window->metaObject()->className() + window->windowTitle().toStdString() + "|" + shown).second)
      return;
    FindCutCaptions(window, cut);
  };
  // Dialogs run through the main window's hook are shown for the look and cancelled; others are
  // caught as the active modal window and cancelled.
  form->RunModal = [&](QDialog& d) {
    d.show();
    QApplication::processEvents();
    inspect(&d);
    d.hide();
    return 2;
  };
  QTimer watcher;
  watcher.setInterval(50);
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    inspect(modal);
    if (auto* d = qobject_cast<QDialog*>(modal))
      d->reject();
    else
      modal->close();
  });
  watcher.start();
  // Items that end the program, print, reach devices or the network, or change the settings
  // store are left out.
  const std::vector<QString> skipped = {"xit", "Close", "Print", "TWAIN", "Camera", "Capture", "Repair", "Visit"};
  for (const auto& [menus, item] : items) {
    // Opening its menus enables the item as a person finds it.
    for (QMenu* menu : menus) emit menu->aboutToShow();
    // Captions are compared without their accelerator marks ("C&lose All").
    const QString text = QString(item->text()).remove('&');
    if (!item->isEnabled() ||
        std::any_of(skipped.begin(), skipped.end(), [&](const QString& s) { return text.contains(s); }))
      continue;
    item->trigger();
    QApplication::processEvents();
  }
  watcher.stop();
  // Every effect page, the size dialogs, the colour dialogs and the file dialogs: an item that
  // closed the documents early would leave most of them unseen.
  EXPECT_GE(windows.size(), 70u);
  EXPECT_TRUE(cut.empty()) << ::testing::PrintToString(cut);
}

}  // namespace
}  // namespace brm::test
