// The "3d Scene" dialog's controls as built and as the handlers change the scene's objects and
// light (no OpenGL needed: nothing here reads a drawn picture).
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <vector>

#include "scene3d/object3d_form.h"

namespace brm {
namespace {

TEST(Object3dControls, TheTextDepthBoxRunsFromZeroToAHundredAndStartsAtSix) {
  TObject3dForm form;
  EXPECT_EQ(form.SpinEdit2->minimum(), 0);
  EXPECT_EQ(form.SpinEdit2->maximum(), 100);
  EXPECT_EQ(form.SpinEdit2->value(), 6);
}

// The dialog after its first show, without a scene window: it opens with a sphere selected.
struct TShownForm {
  TObject3dForm form;
  TShownForm() {
    form.SetPictureSize(40, 30);
    form.FormShow();
  }
};

TEST(Object3dControls, LightBarsMoveTheLightAndTheResetPutsItBack) {
  TShownForm s;
  Tlight& light = s.form.Light();
  // Each bar gives the light's position a twentieth of its value: x, y and z.
  s.form.GaugeBar6->setValue(40);
  s.form.GaugeBar7->setValue(-30);
  s.form.GaugeBar8->setValue(-100);
  EXPECT_FLOAT_EQ(light.Vertex.Point.X, 2.0f);
  EXPECT_FLOAT_EQ(light.Vertex.Point.Y, -1.5f);
  EXPECT_FLOAT_EQ(light.Vertex.Point.Z, -5.0f);
  light.SetDirection(1, 2, 3);
  s.form.SpeedButton13Click();
  EXPECT_EQ(s.form.GaugeBar6->value(), 0);
  EXPECT_EQ(s.form.GaugeBar7->value(), 0);
  EXPECT_EQ(s.form.GaugeBar8->value(), -4);
  EXPECT_FLOAT_EQ(light.Vertex.Point.X, 0.0f);
  EXPECT_FLOAT_EQ(light.Vertex.Point.Y, 0.0f);
  EXPECT_FLOAT_EQ(light.Vertex.Point.Z, 0.0f);
  EXPECT_FLOAT_EQ(light.Vertex.X, 0.0f);
  EXPECT_FLOAT_EQ(light.Vertex.Y, 0.0f);
  EXPECT_FLOAT_EQ(light.Vertex.Z, -4.0f);
}

TEST(Object3dControls, ObjectResetReturnsTheSphereAndTurnsItBack) {
  TShownForm s;
  Tentity* sphere = s.form.Selected();
  ASSERT_NE(sphere, nullptr);
  s.form.GaugeBar9->setValue(5);  // depth: z = 5 - 30
  EXPECT_FLOAT_EQ(sphere->Position[2], -25.0f);
  sphere->Position[0] = 3;
  sphere->Position[1] = -2;
  sphere->Rotation[0] = sphere->Rotation[1] = sphere->Rotation[2] = 45;
  s.form.SpeedButton1Click();
  EXPECT_FLOAT_EQ(sphere->Position[0], 0.0f);
  EXPECT_FLOAT_EQ(sphere->Position[1], 0.0f);
  EXPECT_FLOAT_EQ(sphere->Position[2], -10.0f);
  EXPECT_FLOAT_EQ(sphere->Rotation[0], 1.0f);
  EXPECT_FLOAT_EQ(sphere->Rotation[1], 1.0f);
  EXPECT_FLOAT_EQ(sphere->Rotation[2], 0.0f);
  EXPECT_EQ(s.form.GaugeBar9->value(), 20);
}

TEST(Object3dControls, OnlyTheFirstShowAddsTheOpeningObject) {
  TObject3dForm form;
  form.SetPictureSize(40, 30);
  for (int shown = 1; shown <= 3; ++shown) {
    form.show();
    form.hide();
    SCOPED_TRACE(shown);
    ASSERT_EQ(form.Objects().size(), 1u);
    ASSERT_EQ(form.ListBox1->count(), 1);
    EXPECT_EQ(form.ListBox1->item(0)->text(), "Sphere");
  }
}

TEST(Object3dControls, EachBarChangesOnlyItsOwnValueOfTheSelectedConeOrTheLight) {
  TShownForm s;
  s.form.SpeedButton8Click();  // adds a cone and selects it
  auto* cone = dynamic_cast<T3DCone*>(s.form.Selected());
  ASSERT_NE(cone, nullptr);
  const Tmypoint& light = s.form.Light().Vertex.Point;
  // Every value one of the bars sets, in one row.
  auto values = [&] {
    return std::vector<float>{cone->Scale[0],
                              cone->Scale[1],
                              cone->Scale[2],
                              cone->BottomRadius,
                              cone->Position[2],
                              cone->Rotation[0],
                              cone->Rotation[1],
                              cone->Rotation[2],
                              light.X,
                              light.Y,
                              light.Z};
  };
  struct Case {
    QScrollBar* bar;
    int position;
    size_t index;  // of the value in the row
    float value;
  } cases[] = {
      {s.form.GaugeBar4, 30, 3, 1.5f},   {s.form.GaugeBar1, 50, 0, 2.5f},     {s.form.GaugeBar2, 10, 1, 0.5f},
      {s.form.GaugeBar3, 70, 2, 3.5f},   {s.form.GaugeBar9, 5, 4, -25.0f},    {s.form.GaugeBar10, 90, 5, 90.0f},
      {s.form.GaugeBar11, 45, 6, 45.0f}, {s.form.GaugeBar12, 180, 7, 180.0f}, {s.form.GaugeBar6, 40, 8, 2.0f},
      {s.form.GaugeBar7, -30, 9, -1.5f}, {s.form.GaugeBar8, -100, 10, -5.0f}, {s.form.GaugeBar4, 0, 3, 0.0f},
  };
  for (const Case& c : cases) {
    std::vector<float> expected = values();
    expected[c.index] = c.value;
    c.bar->setValue(c.position);
    EXPECT_EQ(values(), expected) << c.bar->objectName().toStdString() << " at " << c.position;
  }
}

TEST(Object3dControls, AmbientLightSwitchesAndTheSidesBox) {
  TShownForm s;
  Tlight& light = s.form.Light();
  EXPECT_EQ(light.Kind, 1);  // a spot at creation
  s.form.SRCheckBox1->click();
  EXPECT_EQ(light.Kind, 2);
  s.form.SRCheckBox1->click();
  EXPECT_EQ(light.Kind, 1);
  s.form.pc1->trigger();  // the menu item toggles its check
  EXPECT_TRUE(s.form.pc1->isChecked());
  EXPECT_EQ(light.Kind, 2);
  s.form.pc1->trigger();
  EXPECT_EQ(light.Kind, 1);
  s.form.Label4Click();
  EXPECT_EQ(light.Kind, 2);
  // The sides of the selected sphere follow the box.
  s.form.SpinEdit1->setValue(30);
  EXPECT_EQ(s.form.Selected()->Sides, 30);
}

TEST(Object3dControls, TheChosenFillColourGoesToTheSwatchAndTheSelectedObject) {
  TShownForm s;
  Tentity* sphere = s.form.Selected();
  ASSERT_NE(sphere, nullptr);
  s.form.SetColor(0x0000FF);
  sphere->SetColor(0xFF, 0, 0);
  TColor offered = 0;
  s.form.ChooseColor = [&](TColor& c) {
    offered = c;
    return false;  // cancelled: nothing changes
  };
  s.form.FillPatternButtonClick();
  EXPECT_EQ(offered, TColor(0x0000FF));
  EXPECT_EQ(s.form.Color(), TColor(0x0000FF));
  EXPECT_EQ(sphere->Color[0], 0xFF);
  EXPECT_EQ(sphere->Color[1], 0);
  s.form.ChooseColor = [](TColor& c) {
    c = 0x336699;  // blue 0x33, green 0x66, red 0x99
    return true;
  };
  s.form.FillPatternButtonClick();
  EXPECT_EQ(s.form.Color(), TColor(0x336699));
  EXPECT_EQ(sphere->Color[0], 0x99);
  EXPECT_EQ(sphere->Color[1], 0x66);
  EXPECT_EQ(sphere->Color[2], 0x33);
}

// A mouse event on the scene's window at (x, y) with one button changing and the buttons held.
void SendMouse(QWidget* w, QEvent::Type type, int x, int y, Qt::MouseButton button, Qt::MouseButtons held) {
  const QPointF local(x, y);
  QMouseEvent event(type, local, w->mapToGlobal(local), button, held, Qt::NoModifier);
  QApplication::sendEvent(w, &event);
}

TEST(Object3dControls, ARightClickThatDidNotDragOpensTheSceneMenu) {
  TShownForm s;
  QWidget* panel = s.form.Panel2;
  QMenu* menu = s.form.PopupMenu1;
  // Pressed and released in place: the menu opens.
  SendMouse(panel, QEvent::MouseButtonPress, 10, 10, Qt::RightButton, Qt::RightButton);
  SendMouse(panel, QEvent::MouseButtonRelease, 10, 10, Qt::RightButton, Qt::NoButton);
  EXPECT_TRUE(menu->isVisible());
  menu->hide();
  // Dragged with the right button (moving the object): no menu on release.
  SendMouse(panel, QEvent::MouseButtonPress, 10, 10, Qt::RightButton, Qt::RightButton);
  SendMouse(panel, QEvent::MouseMove, 10, 20, Qt::NoButton, Qt::RightButton);
  SendMouse(panel, QEvent::MouseButtonRelease, 10, 20, Qt::RightButton, Qt::NoButton);
  EXPECT_FALSE(menu->isVisible());
  // A later right click in place opens it again: the press forgets the earlier drag.
  SendMouse(panel, QEvent::MouseButtonPress, 10, 10, Qt::RightButton, Qt::RightButton);
  SendMouse(panel, QEvent::MouseButtonRelease, 10, 10, Qt::RightButton, Qt::NoButton);
  EXPECT_TRUE(menu->isVisible());
  menu->hide();
  // A left click opens nothing.
  SendMouse(panel, QEvent::MouseButtonPress, 10, 10, Qt::LeftButton, Qt::LeftButton);
  SendMouse(panel, QEvent::MouseButtonRelease, 10, 10, Qt::LeftButton, Qt::NoButton);
  EXPECT_FALSE(menu->isVisible());
  // The keyboard's menu key opens it; the mouse's own menu event does not (the release did).
  QContextMenuEvent byMouse(QContextMenuEvent::Mouse, QPoint(5, 5), panel->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(panel, &byMouse);
  EXPECT_FALSE(menu->isVisible());
  QContextMenuEvent byKey(QContextMenuEvent::Keyboard, QPoint(5, 5), panel->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(panel, &byKey);
  EXPECT_TRUE(menu->isVisible());
  menu->hide();
}

TEST(Object3dControls, DraggingInTheSceneTurnsTheObjectUntilTheButtonIsReleased) {
  TShownForm s;
  Tentity* sphere = s.form.Selected();
  ASSERT_NE(sphere, nullptr);
  QWidget* panel = s.form.Panel2;
  T3dMouse& mouse = s.form.Mouse();
  SendMouse(panel, QEvent::MouseButtonPress, 10, 10, Qt::LeftButton, Qt::LeftButton);
  EXPECT_TRUE(s.form.Dragging());
  SendMouse(panel, QEvent::MouseMove, 10, 10, Qt::NoButton, Qt::LeftButton);  // anchors
  EXPECT_TRUE(mouse.LeftDrag);
  const float before = sphere->Rotation[2];
  SendMouse(panel, QEvent::MouseMove, 25, 10, Qt::NoButton, Qt::LeftButton);  // turns about z by x
  EXPECT_FLOAT_EQ(sphere->Rotation[2] - before, 15.0f);
  SendMouse(panel, QEvent::MouseButtonRelease, 25, 10, Qt::LeftButton, Qt::NoButton);
  EXPECT_FALSE(s.form.Dragging());
  EXPECT_FALSE(mouse.LeftDrag);  // the release ends the manipulator's drag too
  // Moves without a held button after the release turn nothing.
  const float released = sphere->Rotation[2];
  SendMouse(panel, QEvent::MouseMove, 60, 10, Qt::NoButton, Qt::LeftButton);
  EXPECT_FLOAT_EQ(sphere->Rotation[2], released);
  // A new press anchors afresh: the object does not jump to the pointer.
  SendMouse(panel, QEvent::MouseButtonPress, 60, 10, Qt::LeftButton, Qt::LeftButton);
  SendMouse(panel, QEvent::MouseMove, 60, 10, Qt::NoButton, Qt::LeftButton);
  SendMouse(panel, QEvent::MouseMove, 61, 10, Qt::NoButton, Qt::LeftButton);
  EXPECT_FLOAT_EQ(sphere->Rotation[2], released + 1.0f);
}

TEST(Object3dControls, TheResetPutsATextObjectUpAndLeftAndTheFontButtonsSetItsStyle) {
  TShownForm s;
  s.form.SpeedButton11Click();  // adds a text object and selects it
  auto* text = dynamic_cast<T3Dtext*>(s.form.Selected());
  ASSERT_NE(text, nullptr);
  text->Position[0] = text->Position[1] = 4;
  text->Position[2] = -30;
  s.form.SpeedButton1Click();
  EXPECT_FLOAT_EQ(text->Position[0], -1.0f);
  EXPECT_FLOAT_EQ(text->Position[1], 1.0f);
  EXPECT_FLOAT_EQ(text->Position[2], -10.0f);
  struct Case {
    QToolButton* button;
    bool italic;
    int32_t weight;
  } cases[] = {
      {s.form.spSkinSpeedButton2, false, 700},  // bold on
      {s.form.spSkinSpeedButton1, true, 700},   // italic on as well
      {s.form.spSkinSpeedButton2, true, 400},   // bold off
      {s.form.spSkinSpeedButton1, false, 400},  // italic off
  };
  for (const Case& c : cases) {
    c.button->click();
    EXPECT_EQ(text->Italic, c.italic) << c.button->objectName().toStdString();
    EXPECT_EQ(text->Weight, c.weight) << c.button->objectName().toStdString();
  }
}

// Clicking a row of the object list selects its object and shows that object's own colour on the
// swatch (each channel in its place) and its caption in the text box.
TEST(Object3dControls, ClickingARowOfTheListShowsThatObjectsColourAndCaption) {
  TShownForm s;
  s.form.show();  // the rows have places on the screen only when shown
  Tentity* sphere = s.form.Selected();
  ASSERT_NE(sphere, nullptr);
  s.form.SpeedButton8Click();  // adds a cone and selects it
  Tentity* cone = s.form.Selected();
  ASSERT_NE(cone, sphere);
  ASSERT_EQ(s.form.ListBox1->count(), 2);
  sphere->SetColor(0x12, 0xA4, 0x56);
  sphere->Caption = "ball";
  cone->SetColor(0xC8, 0x7F, 0x03);
  cone->Caption = "hat";
  struct {
    int row;
    Tentity* object;
    TColor colour;
    const char* caption;
  } cases[] = {{0, sphere, 0x56A412, "ball"}, {1, cone, 0x037FC8, "hat"}, {0, sphere, 0x56A412, "ball"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << c.row);
    QWidget* rows = s.form.ListBox1->viewport();
    const QPoint at = s.form.ListBox1->visualItemRect(s.form.ListBox1->item(c.row)).center();
    SendMouse(rows, QEvent::MouseButtonPress, at.x(), at.y(), Qt::LeftButton, Qt::LeftButton);
    SendMouse(rows, QEvent::MouseButtonRelease, at.x(), at.y(), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(s.form.Selected(), c.object);
    EXPECT_EQ(s.form.Color(), c.colour);
    EXPECT_EQ(s.form.Edit1->text().toStdString(), c.caption);
  }
}

TEST(Object3dControls, TheTimerAndAResizeGiveTheSelectedObjectTheSwatchColour) {
  TShownForm s;
  Tentity* sphere = s.form.Selected();
  ASSERT_NE(sphere, nullptr);
  s.form.SetColor(0x336699);  // blue 0x33, green 0x66, red 0x99
  sphere->SetColor(0, 0, 0);
  s.form.Timer1Timer();
  EXPECT_EQ(sphere->Color[0], 0x99);
  EXPECT_EQ(sphere->Color[1], 0x66);
  EXPECT_EQ(sphere->Color[2], 0x33);
  s.form.show();  // a hidden window gets its resize only when shown
  s.form.SetColor(0x102030);
  s.form.resize(s.form.width() + 10, s.form.height() + 10);
  EXPECT_EQ(sphere->Color[0], 0x30);
  EXPECT_EQ(sphere->Color[1], 0x20);
  EXPECT_EQ(sphere->Color[2], 0x10);
}

TEST(Object3dControls, WithoutAChooserTheFillButtonAsksTheColourDialog) {
  TShownForm s;
  Tentity* sphere = s.form.Selected();
  ASSERT_NE(sphere, nullptr);
  s.form.SetColor(0x0000FF);
  QColor offered;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
    if (!dialog) {
      ADD_FAILURE() << "no colour dialog";
      if (QWidget* other = QApplication::activeModalWidget()) other->close();
      return;
    }
    offered = dialog->currentColor();
    dialog->setCurrentColor(QColor(0x99, 0x66, 0x33));
    dialog->accept();
  });
  s.form.FillPatternButtonClick();
  EXPECT_EQ(offered, QColor(0xFF, 0, 0));  // the swatch's red
  EXPECT_EQ(s.form.Color(), TColor(0x336699));
  EXPECT_EQ(sphere->Color[0], 0x99);
  EXPECT_EQ(sphere->Color[1], 0x66);
  EXPECT_EQ(sphere->Color[2], 0x33);
}

TEST(Object3dControls, TheRightColumnLinesUpBesideTheScene) {
  // The labels, buttons and panels of the right column start on one line, 8 pixels right of the
  // scene's frame; the cone panel reaches as far right as the name box above it, and its bar to
  // the panel's own edge.
  TObject3dForm form;
  auto* scroll = qobject_cast<QScrollArea*>(form.Panel2->parentWidget()->parentWidget());
  ASSERT_NE(scroll, nullptr);
  const int left = scroll->geometry().right() + 1 + 8;
  EXPECT_EQ(left, 456);
  const QWidget* column[] = {form.SpeedButton1, form.Label9, form.Label13, form.Conepanel,
                             form.Label3,       form.Label5, form.Label1,  form.ListBox1};
  for (const QWidget* w : column) EXPECT_EQ(w->x(), left) << w->objectName().toStdString();
  EXPECT_EQ(form.Conepanel->geometry().right(), form.Edit1->geometry().right());
  EXPECT_EQ(form.GaugeBar4->geometry().right(), form.Conepanel->width() - 1);
}

}  // namespace
}  // namespace brm
