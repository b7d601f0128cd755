// The main window's side of the document's mouse surface, painting tools, objects and edit
// modes: the option values from the main window's settings, the two status panels, the
// auto-scroll timer, the work image and the tool box's buttons. The parts that belong to windows
// not made here (layers palette, 3D scene dialog and renderer, the other tool families) answer
// as when nothing was found or the dialog was cancelled.
#pragma once

#include <QObject>
#include <map>
#include <string>

#include "document/painting_host.h"

class QLabel;

namespace brm {

class TMainForm;
class TDockableForm;

class TMainPaintingHost : public QObject, public TPaintingHost {
 public:
  explicit TMainPaintingHost(TMainForm& form);
  ~TMainPaintingHost() override;

  // The option values are refreshed from the main window's settings on every call; the two
  // flags the surface writes (draw from centre, draw square) are kept.
  TPaintingOptions& Options() override;
  // Panel 1 and 2 of the status bar.
  void SetStatusText(int32_t panel, const std::string& text) override;
  std::string StatusText(int32_t panel) const;
  // Auto-scroll runs the main window's Timer1 at 1 ms.
  void SetAutoScrollTimer(bool enabled) override;
  bool AutoScrollTimerOn() const;
  TBitmap32& WorkImage() override { return work_; }
  bool MergeObjectsIntoLayer(TChildForm* document, int32_t tab, bool deleteAfter) override;
  bool RunSceneDialog(TChildForm* document, const std::vector<std::string>& fonts, bool firstFlag,
                      const TBitmap32& view, TColor color, TBitmap32& picture1, TBitmap32& picture2) override;
  void Build3DObject(TEditTarget* document) override;
  void Render3DObject(TChildForm* document, TBitmapLayer* layer) override;
  void TrackBar4Change(TChildForm* document) override;
  void SelectShape(TEditTarget* document) override;
  void PopupSelectionMenu(bool floating, int32_t screenX, int32_t screenY) override;
  // The main window's stamp list and its current entry.
  int32_t StampCount() override;
  const TBitmap32* StampPicture(int32_t index) override;
  int32_t StampIndex() override;
  void SetStampIndex(int32_t index) override;
  // A library stamp entry reloaded from its icon, and an entry given a (turned) picture.
  bool ReloadLibraryStamp(int32_t index) override;
  void SetStampPicture(int32_t index, const TBitmap32& picture) override;
  void OtherTool(TEditTarget* document, int32_t toolId, TToolPhase phase, TMouseButton button, TShiftState shift,
                 const TPoint& p) override;
  void SetToolEnabled(int32_t toolId, bool enabled) override;
  void SetToolGlyph(int32_t toolId, const std::string& menuItem) override;
  // The split buttons of the layers palette's Internet panel: "VertBtn" and "HorzBtn" are one
  // group, one of them down.
  void SetButtonDown(const std::string& name, bool down) override;
  bool ButtonDown(const std::string& name) override;
  TTTFToVectorConverter& GlyphConverter() override { return VectortoPoly; }
  // The stamp timer (Timer1's stamping job): each tick places or asks for a stamp on the active
  // document while its button is held.
  void SetStampTimer(int32_t intervalMs, bool enabled) override;
  int32_t StampTimerInterval() const;
  bool StampTimerOn() const;

 private:
  TDockableForm* ToolBox() const;

  TTTFToVectorConverter VectortoPoly;
  std::map<std::string, bool> buttons_;

  TMainForm& form_;
  TPaintingOptions options_;
  TBitmap32 work_;
  QLabel* panels_[2];
};

}  // namespace brm
