/*
 * Connects the tool box to the main window by answering the TToolBoxHost interface from the form's
 * state. Calls are forwarded to the form, its settings, its document host or its palettes, and the
 * adapter holds no state but the form reference, so answers reflect the moment of the call. The
 * document host, pen panel and layers palette are tested for null first; without them a call does
 * nothing or returns null or 0. CreateMainToolBox pairs one adapter with one tool box and ties
 * their lifetimes together.
 */
#include "mainwindow/toolbox_host.h"

#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QToolButton>

#include "document/child_form.h"
#include "mainwindow/main_documents.h"
#include "mainwindow/main_form.h"
#include "mainwindow/pen_panel.h"
#include "palettes/layers_form.h"
#include "palettes/tool_box.h"

namespace brm {

namespace {

class TMainToolBoxHost : public TToolBoxHost {
 public:
  explicit TMainToolBoxHost(TMainForm& form) : Form_(form) {}
  // The cast gives null both when no subwindow is active and when the active one is not a
  // document.
  TChildForm* ActiveDocument() override { return dynamic_cast<TChildForm*>(Form_.MDIClient->activeSubWindow()); }
  std::vector<TChildForm*> Documents() override {
    std::vector<TChildForm*> docs;
    const auto windows = Form_.MDIClient->subWindowList();
    // subWindowList defaults to creation order, so walking it backwards lists the newest document
    // first.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
      if (auto* d = dynamic_cast<TChildForm*>(*it)) docs.push_back(d);
    return docs;
  }
  int32_t AlignBarLeft() override { return Form_.TMainSettings::AlignBarLeft; }
  void SetAlignBarLeft(int32_t value) override { Form_.TMainSettings::AlignBarLeft = value; }
  TColor32 PaperColor() override { return TColor32(Form_.TMainSettings::PaperColor); }
  bool StatusIsHex() override { return Form_.TMainSettings::StatusIsHex; }
  void SetStatusText(const std::string& text) override { Form_.StatusBar1->showMessage(QString::fromStdString(text)); }
  std::array<int32_t, 8> RecentColors() override { return Form_.RecentColors; }
  // The main window's one colour setter: swatch, indicator, recent colours, the document's pen.
  void RequestSlideout() override { Form_.RequestSlideout(); }
  void SetDrawingColor(TDrawingColorSlot which, TColor color) override {
    if (TMainDocumentHost* documents = Form_.DocumentHost()) documents->SetDrawingColor(which, color);
  }
  std::string BrushFile() override { return Form_.BrushTempFile; }
  // The main window's variant menus.
  QMenu* VariantMenu(int32_t toolId) override {
    // The range test precedes the size_t cast, which would turn -1 into a huge index.
    return toolId >= 0 && toolId < ToolCount ? Form_.VariantPopupMenus[size_t(toolId)] : nullptr;
  }
  void SetPalette1Click() override { Form_.SetPalette1Click(); }
  bool RunClipArtLibrary(TChildForm* document) override { return Form_.RunClipArtLibrary(document); }
  // The layers palette's Internet panel: "Move/Resize objects" and "Split image horizontally".
  void PressMoveResizeObjects() override {
    if (Form_.LayersForm) Form_.LayersForm->SpeedButton9->setChecked(true);
  }
  void PressSplitHorizontally() override {
    if (Form_.LayersForm) Form_.LayersForm->HorzBtn->setChecked(true);
  }
  // The pen panel's handlers and controls.
  void LineWidthButtonClick() override {
    if (Form_.PenPanel) Form_.PenPanel->LineWidthButtonClick(false);
  }
  void ResetBrushLineStyle() override {
    if (Form_.PenPanel) Form_.PenPanel->SpeedButton3Click();
  }
  int32_t ChannelIndex() override { return Form_.PenPanel ? Form_.PenPanel->ComboBox3->currentIndex() : 0; }
  // The setting alone is not enough: the form must also report a tablet as present.
  bool TabletInUse() override { return Form_.TMainSettings::UseTablet && Form_.TabletPresent; }
  // The main window's one brush picture list, which the documents use too.
  TBitmap32* BrushImage(int32_t index) override {
    TMainDocumentHost* documents = Form_.DocumentHost();
    return documents ? documents->BrushImage(index) : nullptr;
  }

 private:
  // Held by reference, so the form must outlive this host.
  TMainForm& Form_;
};

}  // namespace

QWidget* CreateMainToolBox(TMainForm& form) {
  auto* host = new TMainToolBoxHost(form);
  // The destroyed signal is emitted from the QObject base destructor, after the box's own
  // destructor has run, so the host is still valid during the box's teardown.
  auto* box = new TDockableForm(host, &form);
  // The host lives as long as the tool box.
  QObject::connect(box, &QObject::destroyed, [host] { delete host; });
  return box;
}

}  // namespace brm
