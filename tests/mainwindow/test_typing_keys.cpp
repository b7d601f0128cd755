// Keys typed into a document of the real main window: Enter takes the selection outline out as
// a floating selection and Esc deletes it while no text is being typed; with text pending "+"
// doubles the main window's line width.
#include <QKeyEvent>

#include "mainwindow/layered_document_fixture.h"
#include "raster/rubberband_layer.h"

namespace brm {
namespace {

struct TypingKeys : test::LayeredDocuments {
  static void Press(TChildForm& doc, Qt::Key key, const QString& text) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(&doc, &e);
  }
};

TEST_F(TypingKeys, EnterAndEscActOnTheSelectionWhileNoTextIsTyped) {
  TChildForm* doc = NewDocument(80, 60, 1);
  ASSERT_NE(doc, nullptr);
  auto* band = new TRubberbandLayer(doc->ImgView321->Layers());
  band->PointCount = 4;
  band->SetLocation(TFloatRect{10, 10, 40, 30});
  doc->RubberBand = band;
  // The selector keeps a floating selection floating.
  doc->Host()->PressToolButton(tiPointer);
  doc->FormKeyPress(13);
  ASSERT_NE(doc->FloatingLayer, nullptr);
  EXPECT_GT(doc->FloatingLayer->Bitmap()->Width(), 0);
  doc->FormKeyPress(27);
  EXPECT_EQ(doc->FloatingLayer, nullptr);
}

TEST_F(TypingKeys, PlusDoublesTheMainWindowsLineWidthWhileTextIsPending) {
  TChildForm* doc = NewDocument(80, 60, 1);
  ASSERT_NE(doc, nullptr);
  form->LineWidth = 5;
  doc->Host()->Settings().LineWidth = 5;
  Press(*doc, Qt::Key_Plus, "+");
  EXPECT_EQ(form->LineWidth, 5);  // nothing is being typed
  doc->TextLayerPending = true;
  Press(*doc, Qt::Key_Plus, "+");
  EXPECT_EQ(form->LineWidth, 10);
  EXPECT_EQ(doc->DrawBitmap()->linewidth(), 10);
  EXPECT_EQ(doc->TypedText, "+");
}

}  // namespace
}  // namespace brm
