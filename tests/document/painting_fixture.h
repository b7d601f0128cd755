// A document driven through its mouse surface: host doubles, a picture whose pixels differ in
// every channel, a known brush tip, and helpers that send mouse events to PaintBox1.
#pragma once

#include <QCoreApplication>
#include <QMouseEvent>
#include <memory>
#include <vector>

#include "document/child_form.h"
#include "document/painting_host.h"
#include "document_host_double.h"
#include "painting_host_double.h"
#include "views/image32.h"

namespace brm::testing_tools {

inline std::vector<TColor32> Pixels(const TBitmap32& b) {
  return std::vector<TColor32>(b.Bits(), b.Bits() + size_t(b.Width()) * size_t(b.Height()));
}

struct PaintDoc {
  TDocumentHostDouble host;
  TPaintingHostDouble painting;
  std::unique_ptr<TChildForm> form;

  explicit PaintDoc(int32_t w = 40, int32_t h = 30, int32_t layers = 1) {
    host.S.UndoLevels = 100;
    form = std::make_unique<TChildForm>(&host);
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    form->Painting = &painting;
    for (int32_t i = 0; i < layers; ++i) {
      TBitmapLayer* layer = form->AddImageLayer();
      layer->Tag = i;
      TBitmap32* b = layer->Bitmap();
      b->SetSize(w, h);
      for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
          b->SetPixel(x, y,
                      0xFF000000u | uint32_t((x * 7 + i * 40) % 256) << 16 | uint32_t((y * 11 + 3) % 256) << 8 |
                          uint32_t((x + y * 3 + 17) % 256));
      form->ActiveLayer = layer;
    }
    form->ImgView321->SetBitmap(form->ActiveLayer->Bitmap());
    form->LeftColor = 0x00336699;   // red 0x99, green 0x66, blue 0x33
    form->RightColor = 0x00CC8844;  // red 0x44, green 0x88, blue 0xCC
    SetTip(1);
    Tool(tiDrawing, 0);
  }

  TPaintContext& Ctx() { return *form->PaintContext(); }
  TBitmap32& Draw() { return *form->ImgView321->Bitmap(); }
  TBitmap32& Layer() { return *form->ActiveLayer->Bitmap(); }

  // A square tip of n x n: black (no paint) except a white centre, as the tool box leaves it.
  void SetTip(int32_t n) {
    host.S.LineWidth = n;
    for (TBitmap32* b : {Ctx().Brush, Ctx().Stamp}) {
      b->SetSize(n, n);
      b->Clear(0xFF000000u);
    }
  }
  void Tool(int32_t id, int32_t tag) {
    host.Pressed.push_back(id);
    host.Tags[id] = tag;
  }
  int32_t UndoStates() const {
    int32_t n = 0;
    for (const TUndoNode* u = form->History.UndoList; u; u = u->Next) ++n;
    return n;
  }

  void Send(QEvent::Type type, int32_t x, int32_t y, Qt::MouseButton button, Qt::KeyboardModifiers mods) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, QPointF(x, y), QPointF(x, y), type == QEvent::MouseMove ? Qt::NoButton : button, held, mods);
    QCoreApplication::sendEvent(form->PaintBox1, &e);
  }
  void Down(int32_t x, int32_t y, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = Qt::NoModifier) {
    Send(QEvent::MouseButtonPress, x, y, b, m);
  }
  void Move(int32_t x, int32_t y, Qt::KeyboardModifiers m = Qt::NoModifier) {
    Send(QEvent::MouseMove, x, y, Qt::LeftButton, m);
  }
  void Up(int32_t x, int32_t y, Qt::MouseButton b = Qt::LeftButton, Qt::KeyboardModifiers m = Qt::NoModifier) {
    Send(QEvent::MouseButtonRelease, x, y, b, m);
  }
  // The topmost layer of the edit view.
  TBitmapLayer* TopObject() const {
    TLayerCollection* l = form->ImgView321->Layers();
    return dynamic_cast<TBitmapLayer*>(l->Items(l->Count() - 1));
  }
};

}  // namespace brm::testing_tools
