// Every dialog the main window's menus open shows its captions whole: no label, check box, radio
// button or push button is narrower than its text, or reaches past its parent or its window; no
// wrapped label is lower than its lines; no label shows its accelerator's '&', and no button is
// blank.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <set>
#include <string>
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

void MenuItems(QMenu* menu, std::vector<QAction*>& out) {
  for (QAction* a : menu->actions()) {
    if (a->menu())
      MenuItems(a->menu(), out);
    else if (!a->isSeparator())
      out.push_back(a);
  }
}

TEST_F(LayeredDocuments, EveryMenuDialogShowsItsCaptionsWhole) {
  form->show();
  ASSERT_NE(NewDocument(64, 48, 2), nullptr);
  std::vector<QAction*> items;
  for (QAction* a : form->menuBar()->actions())
    if (a->menu()) MenuItems(a->menu(), items);
  std::set<std::string> cut, windows;
  auto inspect = [&](QWidget* window) {
    if (!windows.insert(window->metaObject()->className() + window->windowTitle().toStdString()).second) return;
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
  for (QAction* item : items) {
    const QString text = item->text();
    if (!item->isEnabled() ||
        std::any_of(skipped.begin(), skipped.end(), [&](const QString& s) { return text.contains(s); }))
      continue;
    item->trigger();
    QApplication::processEvents();
  }
  watcher.stop();
  EXPECT_GE(windows.size(), 12u);
  EXPECT_TRUE(cut.empty()) << ::testing::PrintToString(cut);
}

}  // namespace
}  // namespace brm::test
