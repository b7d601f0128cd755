// The layers palette's mouse zones at their ends: where the marker, eye, gap, arrows and name of a
// row begin and end, and where the arrows' upper half meets the lower one.
#include <QApplication>
#include <QMouseEvent>

#include "mainwindow/layered_document_fixture.h"

namespace brm {
namespace {

using LayersPaletteZones = test::LayeredDocuments;

// A left press and release on the list at x, `dy` pixels below the top of row `row`.
void ClickLayerRowAt(TLayerListBox& list, int32_t row, int32_t x, int32_t dy) {
  const QRect r = list.visualItemRect(list.item(row));
  ASSERT_TRUE(r.isValid()) << "row " << row << " is not laid out";
  ASSERT_EQ(r.height(), TLayerListBox::RowHeight);
  const QPointF at(x, r.top() + dy);
  const QPointF global = list.viewport()->mapToGlobal(at);
  QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(list.viewport(), &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(list.viewport(), &release);
}

enum class TZoneEffect { Select, Eye, MoveUp, MoveDown, Nothing };

TEST_F(LayersPaletteZones, EachZoneActsUpToItsLastPixel) {
  struct ZoneCase {
    int32_t X, Dy, Row;
    TZoneEffect Effect;
  };
  // Four layers, the top one active; rows are 18 pixels high.
  const ZoneCase cases[] = {
      {17, 5, 2, TZoneEffect::Select},     // the marker's last column
      {18, 5, 2, TZoneEffect::Eye},        // the eye's first column
      {29, 5, 2, TZoneEffect::Eye},        // the eye's last column
      {30, 5, 2, TZoneEffect::Select},     // the gap
      {31, 3, 2, TZoneEffect::MoveUp},     // the arrows' first column
      {42, 3, 2, TZoneEffect::MoveUp},     // the arrows' last column
      {43, 3, 2, TZoneEffect::Select},     // the name
      {36, 9, 2, TZoneEffect::MoveUp},     // the upper arrow's last row
      {36, 10, 2, TZoneEffect::MoveDown},  // the lower arrow's first row
      {36, 10, 3, TZoneEffect::Nothing},   // the last row has no place below it
      {36, 9, 1, TZoneEffect::Nothing},    // the background stays at the bottom
      {36, 10, 1, TZoneEffect::MoveDown},
  };
  for (const ZoneCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "x " << c.X << ", dy " << c.Dy << ", row " << c.Row);
    TChildForm* doc = NewDocument(6, 4, 4);
    ASSERT_NE(doc, nullptr);
    Palette().show();
    std::vector<TBitmapLayer*> order;
    for (int32_t i = 0; i < doc->ImageLayerCount(); ++i) order.push_back(doc->ImageLayer(i));
    ASSERT_EQ(order.size(), 4u);
    ASSERT_EQ(doc->ActiveLayer, order[3]);
    const std::vector<std::string> rows = Palette().Rows();
    ClickLayerRowAt(*Palette().spSkinListBox1, c.Row, c.X, c.Dy);
    std::vector<TBitmapLayer*> now;
    for (int32_t i = 0; i < doc->ImageLayerCount(); ++i) now.push_back(doc->ImageLayer(i));
    std::vector<TBitmapLayer*> expected = order;
    if (c.Effect == TZoneEffect::MoveUp) std::swap(expected[size_t(c.Row)], expected[size_t(c.Row) - 1]);
    if (c.Effect == TZoneEffect::MoveDown) std::swap(expected[size_t(c.Row)], expected[size_t(c.Row) + 1]);
    EXPECT_EQ(now, expected);
    const std::vector<std::string> after = Palette().Rows();
    ASSERT_EQ(after.size(), rows.size());
    switch (c.Effect) {
      case TZoneEffect::Select:
        EXPECT_EQ(doc->ActiveLayer, order[size_t(c.Row)]);
        EXPECT_EQ(after[size_t(c.Row)].substr(0, 2), "++");
        break;
      case TZoneEffect::Eye:
        EXPECT_EQ(doc->ActiveLayer, order[3]);
        EXPECT_EQ(after[size_t(c.Row)][0], rows[size_t(c.Row)][0]);
        EXPECT_NE(after[size_t(c.Row)][1], rows[size_t(c.Row)][1]);
        break;
      case TZoneEffect::MoveUp:
      case TZoneEffect::MoveDown: EXPECT_EQ(doc->ActiveLayer, doc->ImageLayer(c.Row)); break;
      case TZoneEffect::Nothing:
        EXPECT_EQ(doc->ActiveLayer, order[3]);
        EXPECT_EQ(after, rows);
        break;
    }
    delete doc;
  }
}

}  // namespace
}  // namespace brm
