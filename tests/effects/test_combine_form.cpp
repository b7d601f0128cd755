// The "Combine Color Channels" dialog's layout: every control in its place, the fourth list
// shown only for CMYK.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QRect>

#include "effects/channels/combine_form.h"
#include "shared/dialogs/balloon.h"
#include "shared/dialogs/dialog_parts.h"
#include "shared/help_recorder.h"

namespace brm {
namespace {

TEST(CombineForm, EveryControlSitsInItsPlace) {
  TCombineForm form(nullptr);
  EXPECT_EQ(form.windowTitle().toStdString(), "Combine Color Channels");
  EXPECT_EQ(form.size(), QSize(554, 350));
  // The two panels share the client area: the page on the left, the buttons on the right.
  EXPECT_EQ(form.Panel1->geometry(), QRect(0, 0, 446, 350));
  EXPECT_EQ(form.Panel2->geometry(), QRect(446, 0, 108, 350));
  struct Placed {
    const char* name;
    QWidget* widget;
    QWidget* panel;
    QPoint at;
    int width;  // 0: not fixed
    int height;
  };
  const Placed placed[] = {
      {"Label1", form.Label1, form.Panel1, {28, 20}, 0, 0},
      {"ComboBox3", form.ComboBox3, form.Panel1, {28, 36}, 389, 0},
      {"Label2", form.Label2, form.Panel1, {28, 72}, 0, 0},
      {"ComboBox1", form.ComboBox1, form.Panel1, {28, 88}, 389, 0},
      {"Label3", form.Label3, form.Panel1, {28, 124}, 0, 0},
      {"ComboBox2", form.ComboBox2, form.Panel1, {28, 140}, 389, 0},
      {"Label4", form.Label4, form.Panel1, {28, 176}, 0, 0},
      {"ComboBox4", form.ComboBox4, form.Panel1, {28, 192}, 389, 0},
      {"Prompt", form.Prompt, form.Panel1, {104, 248}, 317, 65},
      {"Image2", form.Image2, form.Panel1, {20, 233}, 65, 85},
      {"QelBitBtn1", form.QelBitBtn1, form.Panel2, {7, 236}, 0, 0},
      {"QelBitBtn2", form.QelBitBtn2, form.Panel2, {7, 264}, 0, 0},
      {"QelBitBtn3", form.QelBitBtn3, form.Panel2, {7, 292}, 0, 0},
  };
  for (const Placed& p : placed) {
    SCOPED_TRACE(p.name);
    ASSERT_NE(p.widget, nullptr);
    EXPECT_EQ(p.widget->parentWidget(), p.panel);
    EXPECT_EQ(p.widget->pos(), p.at);
    if (p.width) {
      EXPECT_EQ(p.widget->width(), p.width);
    }
    if (p.height) {
      EXPECT_EQ(p.widget->height(), p.height);
    }
  }
  EXPECT_EQ(form.Prompt->Caption(), "All images used must be open and of the same size.");
  // The fourth list and its label belong to CMYK alone.
  EXPECT_TRUE(form.Label4->isHidden());
  EXPECT_TRUE(form.ComboBox4->isHidden());
  form.Prepare(TCombineMode::Cmyk, {"a", "b"});
  EXPECT_FALSE(form.Label4->isHidden());
  EXPECT_FALSE(form.ComboBox4->isHidden());
  EXPECT_EQ(form.Label4->pos(), QPoint(28, 176));
}

TEST(CombineForm, HelpOpensItsTopic) {
  test::THelpRecorder help;
  TCombineForm form(nullptr);
  form.QelBitBtn3->click();
  EXPECT_EQ(help.Topics, (std::vector<int32_t>{3200}));
}

}  // namespace
}  // namespace brm
