#include "mainwindow/main_painting.h"

#include <QComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

#include "commands/object_file_commands.h"
#include "commands/rotation_bar.h"
#include "document/child_form.h"
#include "mainwindow/main_form.h"
#include "mainwindow/pen_panel.h"
#include "palettes/layers_form.h"
#include "palettes/tool_box.h"
#include "scene3d/object3d_form.h"
#include "tools/tool_handlers.h"
#include "views/image32.h"

namespace brm {

TMainPaintingHost::TMainPaintingHost(TMainForm& form) : QObject(&form), form_(form) {
  for (int i = 0; i < 2; ++i) {
    panels_[i] = new QLabel(form_.StatusBar1);
    panels_[i]->setObjectName(i == 0 ? "StatusPanel1" : "StatusPanel2");
    panels_[i]->setMinimumWidth(120);
    form_.StatusBar1->addWidget(panels_[i]);
  }
}

TMainPaintingHost::~TMainPaintingHost() = default;

TPaintingOptions& TMainPaintingHost::Options() {
  TPaintingOptions& o = options_;
  o.NoCursor = form_.TMainSettings::NoCursor;
  // A grid step of 0 would divide by zero in the snapping: it counts as 1.
  o.GridX = std::max(1, form_.TMainSettings::GridX);
  o.GridY = std::max(1, form_.TMainSettings::GridY);
  o.SnaptoGrid1 = form_.TMainSettings::SnapToGrid;
  o.DrawFromCenterTick = form_.TMainSettings::DrawfromCenter;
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
  // The pen panel's fade, ripple radius, colour similarity and fill choices, as they stand when a tool asks.
  if (const TPenPanel* pen = form_.PenPanel) {
    o.Fade = pen->GaugeBar2->value();
    o.RippleRadius = pen->SpinEdit11->value();
    o.ColorSimilarity = pen->TrackBar3->value();
    o.FillStyle = pen->ComboBox4->currentIndex();
    o.FillImage = pen->edit3->currentText().toStdString();
    o.FillBlendIndex = pen->ComboBox10->currentIndex();
  }
  return o;
}

void TMainPaintingHost::PopupSelectionMenu(bool floating, int32_t screenX, int32_t screenY) {
  form_.PopupSelectionMenu(floating, screenX, screenY);
}

int32_t TMainPaintingHost::StampCount() { return int32_t(form_.Bitmap32List2.size()); }
const TBitmap32* TMainPaintingHost::StampPicture(int32_t index) {
  return index >= 0 && index < StampCount() ? form_.Bitmap32List2[size_t(index)].get() : nullptr;
}
int32_t TMainPaintingHost::StampIndex() { return form_.StampIndex; }
void TMainPaintingHost::SetStampIndex(int32_t index) { form_.StampIndex = index; }

void TMainPaintingHost::SetStatusText(int32_t panel, const std::string& text) {
  if (panel >= 1 && panel <= 2) panels_[panel - 1]->setText(QString::fromStdString(text));
}

std::string TMainPaintingHost::StatusText(int32_t panel) const {
  return panel >= 1 && panel <= 2 ? panels_[panel - 1]->text().toStdString() : std::string();
}

// Auto-scroll is a job of the main window's timer, at 1 ms.
void TMainPaintingHost::SetAutoScrollTimer(bool enabled) {
  if (!form_.Timer1) return;
  if (enabled) {
    form_.Timer1->setInterval(1);
    form_.Timer1->start();
  } else {
    form_.Timer1->stop();
  }
}

bool TMainPaintingHost::AutoScrollTimerOn() const { return form_.Timer1 && form_.Timer1->isActive(); }

// The layers palette merges a tab's objects; without the palette none is found.
bool TMainPaintingHost::MergeObjectsIntoLayer(TChildForm* document, int32_t tab, bool deleteAfter) {
  return form_.LayersForm && form_.LayersForm->MergeObjectsIntoLayer(document, tab, deleteAfter);
}

// The "3d Scene" dialog: the fonts with Arial chosen, a text scene for the first flag, pictures of
// the view's size and the colour of new objects; on OK the mask and the lit scene.
bool TMainPaintingHost::RunSceneDialog(TChildForm*, const std::vector<std::string>& fonts, bool firstFlag,
                                       const TBitmap32& view, TColor color, TBitmap32& picture1, TBitmap32& picture2) {
  TObject3dForm dialog(&form_);
  for (const std::string& font : fonts) dialog.ComboBox3->addItem(QString::fromStdString(font));
  const int arial = dialog.ComboBox3->findText("Arial", Qt::MatchFixedString);
  if (arial >= 0) dialog.ComboBox3->setCurrentIndex(arial);
  dialog.StartWithText = firstFlag;
  dialog.SetPictureSize(view.Width(), view.Height());
  dialog.SetColor(color);
  if (form_.RunDialog(dialog) != 1) return false;
  picture1.Assign(&dialog.MaskBitmap());
  picture2.Assign(&dialog.ImageBitmap());
  return true;
}

// The 3D tool's body, by the main window's depth and line-width settings.
void TMainPaintingHost::Build3DObject(TEditTarget* document) {
  if (document && form_.Object3dCommands)
    form_.Object3dCommands->Build3DObject(
        *document, {form_.TMainSettings::ObjectSame, form_.TMainSettings::ObjectDepth, form_.TMainSettings::LineWidth});
}
void TMainPaintingHost::Render3DObject(TChildForm* document, TBitmapLayer* layer) {
  if (document && layer && form_.Object3dCommands) form_.Object3dCommands->RenderObjectLayer(*document, *layer);
}
// An object put down again takes the rotation bar's angle.
void TMainPaintingHost::TrackBar4Change(TChildForm* document) {
  if (document) brm::TrackBar4Change(*document, options_.RotationBar);
}
void TMainPaintingHost::OtherTool(TEditTarget*, int32_t, TToolPhase, TMouseButton, TShiftState, const TPoint&) {}

// The split direction is the layers palette's: its Internet panel's two buttons.
static QToolButton* SplitDirectionButton(const TMainForm& form, const std::string& name) {
  if (!form.LayersForm) return nullptr;
  if (name == "HorzBtn") return form.LayersForm->HorzBtn;
  if (name == "VertBtn") return form.LayersForm->VertBtn;
  return nullptr;
}

void TMainPaintingHost::SetButtonDown(const std::string& name, bool down) {
  if (QToolButton* b = SplitDirectionButton(form_, name)) {
    if (down) b->setChecked(true);
    return;
  }
  // The composite preview is the layers palette's own toggle.
  if (name == "SpeedButton24" && form_.LayersForm) {
    form_.LayersForm->SpeedButton24->setChecked(down);
    return;
  }
  buttons_[name] = down;
  if (down && name == "VertBtn") buttons_["HorzBtn"] = false;
  if (down && name == "HorzBtn") buttons_["VertBtn"] = false;
}

bool TMainPaintingHost::ButtonDown(const std::string& name) {
  if (const QToolButton* b = SplitDirectionButton(form_, name)) return b->isChecked();
  if (name == "SpeedButton24" && form_.LayersForm) return form_.LayersForm->SpeedButton24->isChecked();
  const auto it = buttons_.find(name);
  return it != buttons_.end() && it->second;
}

// Stamping is a job of the main window's timer, at the flow rate's interval.
void TMainPaintingHost::SetStampTimer(int32_t intervalMs, bool enabled) {
  if (!form_.Timer1) return;
  form_.Timer1->setInterval(std::max(1, intervalMs));
  if (enabled)
    form_.Timer1->start();
  else
    form_.Timer1->stop();
}

int32_t TMainPaintingHost::StampTimerInterval() const { return form_.Timer1 ? form_.Timer1->interval() : 0; }
bool TMainPaintingHost::StampTimerOn() const { return form_.Timer1 && form_.Timer1->isActive(); }

// The scissor's "Shape": the outline comes from an object file.
void TMainPaintingHost::SelectShape(TEditTarget* document) {
  if (document) ShapeFromObjectFile(form_, *document);
}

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
