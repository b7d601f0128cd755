/*
 * Runs the dialog that names a new user filter, first as a plain widget and then through
 * AddUserFilter, which shows it modally. The modal call returns only when the dialog has closed,
 * so WhenUp must queue the answer before AddUserFilter is called. Both modal runs share one list,
 * so the second shows that Cancel leaves the first entry alone.
 */
#include "effects/add_filter_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include "effects/user_filters.h"
#include "platform/alerts.h"
#include "shared/dialogs/dialog_parts.h"
#include "shared/help_recorder.h"
#include "shared/help_routing.h"

namespace brm {
namespace {

TEST(AddFilterForm, OkEnabledWhileTheNameIsNotEmptyAndCommasBecomeBlanks) {
  TAddFilterForm form;
  EXPECT_EQ(form.windowTitle(), "New Filter");
  EXPECT_EQ(form.size(), QSize(315, 131));
  EXPECT_EQ(form.Label1->text(), "Filter Name:");
  EXPECT_EQ(form.Edit1->width(), 260);
  EXPECT_EQ(form.helpbutton->text(), "&Help");
  EXPECT_TRUE(form.BitBtn1->isDefault());
  struct TCase {
    const char* typed;
    const char* kept;
    bool ok;
  };
  // A blank made from a comma counts as a name: "," is kept as " " and OK stays enabled.
  for (const TCase c :
       {TCase{"", "", false}, TCase{"Sharpen", "Sharpen", true}, TCase{"a,b", "a b", true}, TCase{",", " ", true}}) {
    form.Edit1->setText(QString::fromUtf8(c.typed));
    EXPECT_EQ(form.Edit1->text().toStdString(), c.kept);
    EXPECT_EQ(form.BitBtn1->isEnabled(), c.ok) << c.typed;
  }
}

TEST(AddFilterForm, F1OpensItsHelpTopic) {
  test::THelpRecorder help;
  TAddFilterForm form;
  QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
  // sendEvent delivers the key before it returns, so the recorder can be read on the next line.
  QApplication::sendEvent(&form, &f1);
  EXPECT_EQ(help.Topics, std::vector<int32_t>{205});
}

// Answers the modal dialog once it is up.
void WhenUp(const std::function<void(TAddFilterForm&)>& act) {
  // The timer fires once an event loop runs, which here is the modal dialog's own. The lambda
  // copies the action because WhenUp has returned by then.
  QTimer::singleShot(0, [act] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* form = qobject_cast<TAddFilterForm*>(w); form && form->isVisible()) act(*form);
  });
}

TEST(AddFilterForm, TheAddButtonAppendsTheNamedFilter) {
  QWidget owner;
  TUserFilterList list;
  std::string shownName, caption;
  WhenUp([&](TAddFilterForm& form) {
    shownName = form.Edit1->text().toStdString();
    caption = form.BitBtn2->text().toStdString();
    form.Edit1->setText("Sharpen More");
    form.BitBtn1->click();
  });
  EXPECT_TRUE(AddUserFilter(list, &owner, "Ja", "Abbrechen", "Hilfe"));
  EXPECT_EQ(shownName, "Filter");
  EXPECT_EQ(caption, "Abbrechen");
  ASSERT_EQ(list.Lines().size(), 1u);
  EXPECT_EQ(list.Lines()[0], std::string("Sharpen More") + kNewFilterFields);
  EXPECT_EQ(list.ItemIndex(), 0);

  WhenUp([](TAddFilterForm& form) { form.BitBtn2->click(); });
  EXPECT_FALSE(AddUserFilter(list, &owner));
  EXPECT_EQ(list.Lines().size(), 1u);
}

}  // namespace
}  // namespace brm
