// A main window with the tool box and the layers palette, and documents made through File > New,
// each made active and given layers of distinct pixels.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QMdiArea>
#include <QMouseEvent>
#include <QSpinBox>
#include <memory>
#include <string>

#include "document/child_form.h"
#include "mainwindow/editor_window.h"
#include "mainwindow/main_form.h"
#include "mainwindow/mainwindow_test_env.h"
#include "mainwindow/new_image_form.h"
#include "mainwindow/toolbox_host.h"
#include "palettes/layers_form.h"
#include "palettes/tool_box.h"
#include "platform/alerts.h"
#include "raster/bitmap_layer.h"
#include "views/image32.h"

namespace brm::test {

// A square of half-size 0.2 facing the eye at z = -10 (model faces around the origin).
inline void SquareMesh(Mesh3D& mesh) {
  MeshFace f;
  const float corners[4][2] = {{-0.2f, -0.2f}, {0.2f, -0.2f}, {0.2f, 0.2f}, {-0.2f, 0.2f}};
  for (int i = 0; i < 4; ++i) {
    f.Vertices[i][0] = corners[i][0];
    f.Vertices[i][1] = corners[i][1];
    f.Vertices[i][2] = 0;
  }
  f.VertexCount = 4;
  mesh.ModelFaces[0] = f;
  mesh.FaceCount = 1;
  mesh.PenWidth = 1;
  mesh.Position[2] = -10;
}

struct LayeredDocuments : ::testing::Test {
  TMainWindowEnv env;
  TPromptRecorder prompts;
  std::unique_ptr<TMainForm> form;
  void SetUp() override { form = test::MainWindowWithToolBox(); }
  void TearDown() override { form.reset(); }
  TLayersForm& Palette() const { return *form->LayersForm; }

  // A new w x h document (an animation when `frames`), made active, with `layers` image layers:
  // the background opaque, every higher layer half transparent, each pixel different.
  TChildForm* NewDocument(int32_t w, int32_t h, int32_t layers, bool frames = false) {
    form->RunModal = [&](QDialog& d) {
      if (auto* f = dynamic_cast<TNewForm*>(&d)) {
        f->SpinEdit1->setValue(w);
        f->SpinEdit2->setValue(h);
        f->CheckBox1->setChecked(frames);
      }
      return 1;
    };
    form->New1->trigger();
    form->RunModal = nullptr;
    auto* doc = dynamic_cast<TChildForm*>(form->MDIClient->subWindowList().last());
    if (!doc) return nullptr;
    form->MDIClient->setActiveSubWindow(doc);
    for (int32_t i = 1; i < layers; ++i) Palette().AddLayer();
    // Painted as one edit of every layer, with its undo states.
    doc->ChangeAllLayers([doc](TBitmapLayer& layer) {
      for (int32_t i = 0; i < doc->ImageLayerCount(); ++i)
        if (doc->ImageLayer(i) == &layer) Paint(*layer.Bitmap(), i);
    });
    Palette().RefreshLayerList();
    return doc;
  }

  // A new document as NewDocument makes it, with the clip-art tool pressed in the tool box; nullptr
  // when the document, its stamp overlay or the tool box is missing.
  TChildForm* NewStampDocument(int32_t w, int32_t h, int32_t layers) {
    auto* box = dynamic_cast<TDockableForm*>(form->DockableForm);
    TChildForm* doc = NewDocument(w, h, layers);
    if (!box || !doc || !doc->StampOverlay) return nullptr;
    box->PressTool(tiStamp);
    return doc;
  }

  // A left button's press and release on the layer list at x, `dy` pixels into `row`, then
  // optionally a double-click there, as the mouse gives them.
  static void PressRow(TLayerListBox& list, int32_t row, int32_t x, int32_t dy, bool doubleClick = false) {
    const QRect r = list.visualItemRect(list.item(row));
    ASSERT_TRUE(r.isValid()) << "row " << row << " is not laid out";
    const QPointF at(x, r.top() + dy);
    const QPointF global = list.viewport()->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &release);
    if (!doubleClick) return;
    QMouseEvent twice(QEvent::MouseButtonDblClick, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &twice);
    QApplication::sendEvent(list.viewport(), &release);
  }

  static TColor32 Pixel(int32_t layer, int32_t x, int32_t y) {
    const uint32_t alpha = layer == 0 ? 255u : 128u + uint32_t(layer);
    return alpha << 24 | uint32_t((x * 7 + layer * 40) & 255) << 16 | uint32_t((y * 5 + layer) & 255) << 8 |
           uint32_t((x + y + 90 * layer) & 255);
  }
  static void Paint(TBitmap32& b, int32_t layer) {
    for (int32_t y = 0; y < b.Height(); ++y)
      for (int32_t x = 0; x < b.Width(); ++x) b.SetPixel(x, y, Pixel(layer, x, y));
  }
};

}  // namespace brm::test
