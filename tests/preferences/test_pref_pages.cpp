// The preferences dialog's pages and its Help button: each page opens its own help topic.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <vector>

#include "preferences/pref_form.h"

namespace brm {
namespace {

struct PrefPageCase {
  const char* Caption;
  int32_t Topic;
};

// Brings page i to the front, laid out; the page.
QWidget* ShowPage(TPrefForm& form, int i) {
  form.PageControl1->setCurrentIndex(i);
  QWidget* page = form.PageControl1->widget(i);
  if (page->layout()) page->layout()->activate();
  QApplication::processEvents();
  return page;
}

TEST(PrefPages, HelpOpensTheTopicOfThePageOnShow) {
  const std::vector<PrefPageCase> pages = {{"Interface ", 1562},       {"Start-Up", 1569},   {"Saving", 1563},
                                           {"Palette", 1564},          {"3D Objects", 1566}, {"Misc", 1565},
                                           {"File Association", 1561}, {"Cursors", 1567}};
  std::vector<int32_t> topics;
  TPrefServices services;
  services.ShowHelp = [&](int32_t topic) { topics.push_back(topic); };
  TPrefForm form(nullptr, services);
  ASSERT_EQ(form.PageControl1->count(), int(pages.size()));
  EXPECT_EQ(form.PageControl1->currentIndex(), 0);  // the dialog opens on its first page
  for (size_t i = 0; i < pages.size(); ++i) {
    SCOPED_TRACE(pages[i].Caption);
    EXPECT_EQ(form.PageControl1->tabText(int(i)).toStdString(), pages[i].Caption);
    form.PageControl1->setCurrentIndex(int(i));
    topics.clear();
    form.BitBtn6->click();
    EXPECT_EQ(topics, std::vector<int32_t>{pages[i].Topic});
  }
}

// Laid out, no control of a page covers another, and each caption sits above what it names: the
// skin's label lies between the grid colour's row and the skin's edit.
TEST(PrefPages, NoControlOfAPageCoversAnother) {
  TPrefForm form(nullptr, TPrefServices{});
  form.show();
  for (int i = 0; i < form.PageControl1->count(); ++i) {
    SCOPED_TRACE(form.PageControl1->tabText(i).toStdString());
    QWidget* page = ShowPage(form, i);
    std::vector<QWidget*> shown;
    for (QWidget* w : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (w->isVisibleTo(page)) shown.push_back(w);
    for (size_t a = 0; a < shown.size(); ++a)
      for (size_t b = a + 1; b < shown.size(); ++b)
        EXPECT_FALSE(shown[a]->geometry().intersects(shown[b]->geometry()))
            << shown[a]->metaObject()->className() << " " << shown[a]->objectName().toStdString() << " and "
            << shown[b]->metaObject()->className() << " " << shown[b]->objectName().toStdString();
  }
  form.PageControl1->setCurrentIndex(0);
  QApplication::processEvents();
  const QLabel *grid = nullptr, *skin = nullptr;
  for (const QLabel* l : form.PageControl1->widget(0)->findChildren<QLabel*>()) {
    if (l->text() == ": Grid Color") grid = l;
    if (l->text() == "Skin to use for the Brightmere interface:") skin = l;
  }
  ASSERT_NE(grid, nullptr);
  ASSERT_NE(skin, nullptr);
  EXPECT_GE(skin->y(), grid->geometry().bottom());
  EXPECT_LE(skin->geometry().bottom(), form.Edit5->y());
}

TEST(PrefPages, HelpWithoutAHelpServiceDoesNothing) {
  TPrefForm form(nullptr, TPrefServices{});
  form.PageControl1->setCurrentIndex(3);
  EXPECT_NO_THROW(form.BitBtn6->click());
}

// The pages' explanations wrap within the dialog: each shows whole on as many lines as it needs,
// and the dialog keeps to the screen however long they are.
TEST(PrefPages, ExplanationsWrapWithinTheDialog) {
  TPrefForm form(nullptr, TPrefServices{});
  form.show();
  const QRect screen = form.screen()->availableGeometry();
  EXPECT_LE(form.frameGeometry().width(), screen.width());
  int wrapped = 0;
  for (int i = 0; i < form.PageControl1->count(); ++i) {
    SCOPED_TRACE(form.PageControl1->tabText(i).toStdString());
    QWidget* page = ShowPage(form, i);
    for (const QLabel* label : page->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
      if (label->text().size() < 80) continue;  // captions, not explanations
      const QFontMetrics metrics(label->font());
      EXPECT_LE(label->geometry().right(), page->width());
      // Whole: tall enough for the lines the text takes at the label's width.
      EXPECT_GE(label->height(), label->heightForWidth(label->width()));
      if (metrics.horizontalAdvance(label->text()) > label->width()) {
        EXPECT_GE(label->height(), 2 * metrics.lineSpacing());
        ++wrapped;
      }
    }
  }
  EXPECT_GT(wrapped, 0) << "no explanation is longer than a line";
}

}  // namespace
}  // namespace brm
