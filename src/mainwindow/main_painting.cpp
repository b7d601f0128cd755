#include "mainwindow/main_painting.h"

#include <QLabel>
#include <QMdiArea>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>

#include "document/child_form.h"
#include "mainwindow/main_form.h"
#include "palettes/tool_box.h"
#include "tools/tool_handlers.h"
#include "views/image32.h"
#include "views/range_bar.h"

namespace brm {

TMainPaintingHost::TMainPaintingHost(TMainForm& form) : QObject(&form), form_(form) {
  for (int i = 0; i < 2; ++i) {
    panels_[i] = new QLabel(form_.StatusBar1);
    panels_[i]->setObjectName(i == 0 ? "StatusPanel1" : "StatusPanel2");
    panels_[i]->setMinimumWidth(120);
    form_.StatusBar1->addWidget(panels_[i]);
  }
  timer_ = new QTimer(this);
  timer_->setInterval(1);
  connect(timer_, &QTimer::timeout, this, [this] { AutoScrollTick(); });
  stampTimer_ = new QTimer(this);
  stampTimer_->setInterval(1);
  connect(stampTimer_, &QTimer::timeout, this, [this] { StampTick(); });
}

TMainPaintingHost::~TMainPaintingHost() = default;

TPaintingOptions& TMainPaintingHost::Options() {
  TPaintingOptions& o = options_;
  o.NoCursor = form_.TMainSettings::NoCursor;
  // A grid step of 0 would divide by zero in the snapping: it counts as 1.
  o.GridX = std::max(1, form_.TMainSettings::GridX);
  o.GridY = std::max(1, form_.TMainSettings::GridY);
  o.SnaptoGrid1 = form_.TMainSettings::SnapToGrid;
  o.StatusIsHex = form_.TMainSettings::StatusIsHex;
  o.ShadowPercent = form_.TMainSettings::ShadowPercent;
  o.Font.Name = form_.TMainSettings::FontName;
  o.Font.Size = form_.TMainSettings::FontSize;
  switch (form_.TMainSettings::FontStyle) {
    case fsItalicCode: o.Font.Style = fsItalic; break;
    case fsBoldCode: o.Font.Style = fsBold; break;
    case fsBoldItalicCode: o.Font.Style = fsBold | fsItalic; break;
    default: o.Font.Style = 0; break;
  }
  return o;
}

void TMainPaintingHost::PopupSelectionMenu(bool floating, int32_t screenX, int32_t screenY) {
  form_.PopupSelectionMenu(floating, screenX, screenY);
}

void TMainPaintingHost::SetStatusText(int32_t panel, const std::string& text) {
  if (panel >= 1 && panel <= 2) panels_[panel - 1]->setText(QString::fromStdString(text));
}

std::string TMainPaintingHost::StatusText(int32_t panel) const {
  return panel >= 1 && panel <= 2 ? panels_[panel - 1]->text().toStdString() : std::string();
}

void TMainPaintingHost::SetAutoScrollTimer(bool enabled) {
  if (enabled)
    timer_->start();
  else
    timer_->stop();
}

bool TMainPaintingHost::AutoScrollTimerOn() const { return timer_->isActive(); }

void TMainPaintingHost::AutoScrollTick() {
  timer_->stop();
  auto* doc = dynamic_cast<TChildForm*>(form_.MDIClient->activeSubWindow());
  if (!doc || doc->AutoScrollEdges == 0) return;
  const int32_t edges = doc->AutoScrollEdges;
  auto step = [](TCustomRangeBar* bar, int32_t direction) {
    if (bar) bar->SetPosition(bar->Position() + float(direction * bar->Increment()));
  };
  if (edges & 1) step(doc->ImgView321->HorzScroll(), 1);
  if (edges & 2) step(doc->ImgView321->HorzScroll(), -1);
  if (edges & 4) step(doc->ImgView321->VertScroll(), 1);
  if (edges & 8) step(doc->ImgView321->VertScroll(), -1);
  timer_->start();
}

// The layers palette is not made in this program yet: no objects are found to merge.
bool TMainPaintingHost::MergeObjectsIntoLayer(TChildForm*, int32_t, bool) { return false; }

// Without the 3D scene dialog the scene tool ends as after Cancel.
bool TMainPaintingHost::RunSceneDialog(TChildForm*, const std::vector<std::string>&, bool, const TBitmap32&, TColor,
                                       TBitmap32&, TBitmap32&) {
  return false;
}

// The 3D renderer, the rotation bar and the other tool families are not made yet: their steps
// change nothing.
void TMainPaintingHost::Build3DObject(TEditTarget*) {}
void TMainPaintingHost::Render3DObject(TChildForm*, TBitmapLayer*) {}
void TMainPaintingHost::TrackBar4Change(TChildForm*) {}
void TMainPaintingHost::OtherTool(TEditTarget*, int32_t, TToolPhase, TMouseButton, TShiftState, const TPoint&) {}

void TMainPaintingHost::SetButtonDown(const std::string& name, bool down) {
  buttons_[name] = down;
  if (down && name == "VertBtn") buttons_["HorzBtn"] = false;
  if (down && name == "HorzBtn") buttons_["VertBtn"] = false;
}

bool TMainPaintingHost::ButtonDown(const std::string& name) {
  const auto it = buttons_.find(name);
  return it != buttons_.end() && it->second;
}

void TMainPaintingHost::SetStampTimer(int32_t intervalMs, bool enabled) {
  stampTimer_->setInterval(std::max(1, intervalMs));
  if (enabled)
    stampTimer_->start();
  else
    stampTimer_->stop();
}

int32_t TMainPaintingHost::StampTimerInterval() const { return stampTimer_->interval(); }
bool TMainPaintingHost::StampTimerOn() const { return stampTimer_->isActive(); }

void TMainPaintingHost::StampTick() {
  if (auto* doc = form_.ActiveDocument()) StampTimerStep(*doc);
}
// Object files are not read by this program yet: the selection keeps the band that was drawn.
void TMainPaintingHost::SelectShape(TEditTarget*) {}

TDockableForm* TMainPaintingHost::ToolBox() const { return dynamic_cast<TDockableForm*>(form_.DockableForm); }

void TMainPaintingHost::SetToolEnabled(int32_t toolId, bool enabled) {
  TDockableForm* box = ToolBox();
  if (!box || toolId < 0 || toolId >= ToolCount) return;
  box->Tools[size_t(toolId)]->setEnabled(enabled);
  if (TToolBoxButton* list = box->Lists[size_t(toolId)]) list->setEnabled(enabled);
}

// The tool buttons show no variant pictures here (the variant menus with their pictures belong
// to the option bar, not made yet): the glyph stays.
void TMainPaintingHost::SetToolGlyph(int32_t, const std::string&) {}

}  // namespace brm
