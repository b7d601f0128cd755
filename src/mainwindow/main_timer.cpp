// The main window's one timer (Timer1): a 1 ms timer that the document's play button, its layer
// mouse-downs, the rubber band and the stamp tool start and that their stops, the mouse-ups and
// the tool-state refresh stop. Each tick is off while it runs and does the first job that applies
// to the active document (playback, the floating text's status, auto-scroll, stamping); a
// slide-out colour picker asked for by the tool box is shown by the next tick.
#include <QMdiArea>
#include <QTimer>
#include <algorithm>

#include "document/animation_frames.h"
#include "document/child_form.h"
#include "document/painting_host.h"
#include "mainwindow/main_documents.h"
#include "mainwindow/main_form.h"
#include "mainwindow/main_painting.h"
#include "palettes/slideout_picker.h"
#include "palettes/tool_box.h"
#include "platform/arith.h"
#include "raster/bitmap_layer.h"
#include "tools/tool_handlers.h"

namespace brm {

void TMainForm::BuildTimer1() {
  if (Timer1) return;
  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(1);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
}

namespace {

// The status text of a floating text: its place and size, each rounded.
std::string FloatingTextStatus(const TFloatRect& l) {
  return "X:" + std::to_string(Round(l.Left)) + " Y:" + std::to_string(Round(l.Top)) +
         " W:" + std::to_string(Round(l.Right - l.Left)) + " H:" + std::to_string(Round(l.Bottom - l.Top));
}

// The auto-scroll step of a zoom: 31 - zoom, truncated.
int32_t AutoScrollStep(float zoom) { return int32_t(31.0f - zoom); }

}  // namespace

bool TMainForm::Timer1DocumentJob(TChildForm& doc) {
  // Playback: the frame strip advances and sets the interval from the new frame's delay.
  if (doc.IsAnimation > 0 && doc.AniPanel && doc.AniPanel->Playing()) {
    doc.AniPanel->Timer1Timer();
    return true;
  }
  if (doc.FloatingLayer && doc.TextLayerPending) {
    if (paintingHost_) paintingHost_->SetStatusText(1, FloatingTextStatus(doc.FloatingLayer->Location()));
    return true;
  }
  if (doc.RubberBand && doc.AutoScrollEdges > 0) {
    const int32_t step = AutoScrollStep(doc.Zoom);
    const int32_t edges = doc.AutoScrollEdges;
    TPoint p = doc.ScrollPosition();
    if (edges & 1)
      p.X += step;
    else if (edges & 2)
      p.X -= step;
    if (edges & 4)
      p.Y += step;
    else if (edges & 8)
      p.Y -= step;
    doc.SetScrollPosition(p);
    Timer1->setInterval(1);
    doc.SetRubberBandScroll(doc.ScrollPosition());
    return true;
  }
  return StampTimerStep(doc);
}

void TMainForm::Timer1Timer() {
  if (!Timer1) return;
  Timer1->stop();
  bool done = false;
  if (TChildForm* doc = ActiveDocument()) done = Timer1DocumentJob(*doc);
  if (!done && SlideoutDue) {
    // The picker was the only work left: the timer stays off afterwards.
    SlideoutDue = false;
    ShowSlideout();
    return;
  }
  Timer1->start();
}

void TMainForm::RequestSlideout() {
  SlideoutDue = true;
  if (Timer1 && !Timer1->isActive()) Timer1->start();
}

void TMainForm::ShowSlideout() {
  auto* box = dynamic_cast<TDockableForm*>(DockableForm);
  TPaletteSlideout slideout(this);
  if (TChildForm* doc = ActiveDocument()) {
    slideout.LeftColor = doc->LeftColor;
    slideout.RightColor = doc->RightColor;
  } else if (box) {
    slideout.LeftColor = box->ShownLeftColor;
    slideout.RightColor = box->ShownRightColor;
  }
  // Its right edge and top line up with the tool box's colour bar.
  QPoint at(0, 0);
  if (box && box->EPanel3) at = box->EPanel3->mapToGlobal(QPoint(box->EPanel3->width() - slideout.width(), 0));
  const int32_t result = RunSlideout ? RunSlideout(slideout) : slideout.Popup(at.x(), at.y());
  if (result != 1 || !documentHost_) return;
  // A left-button pick replaced the left colour; any other the right one.
  const bool left = slideout.PickedColor == slideout.LeftColor;
  if (TChildForm* doc = ActiveDocument()) (left ? doc->LeftColor : doc->RightColor) = slideout.PickedColor;
  documentHost_->SetDrawingColor(left ? dcLeft : dcRight, slideout.PickedColor);
}

QTimer* TMainDocumentHost::MainTimer() { return form_.Timer1; }

void TMainDocumentHost::StopPlayback() {
  if (form_.Timer1) form_.Timer1->stop();
  if (TChildForm* doc = form_.ActiveDocument(); doc && doc->AniPanel && doc->AniPanel->StopAudio)
    doc->AniPanel->StopAudio();
}

}  // namespace brm
