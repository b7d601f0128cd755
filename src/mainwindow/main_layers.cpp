// The main window's side of the layers palette, the tool variant menus and the Picture menu's
// Duplicate: the palette is made with the main window and reaches its documents through it; the
// thirteen variant menus belong to the main window and the tool box pops them up.
#include <QAction>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>

#include <QFileInfo>

#include "codecs/format_table.h"
#include "codecs/picture_params.h"
#include "commands/edit_menu.h"
#include "commands/picture_menu.h"
#include "commands/selection_transform.h"
#include "document/child_form.h"
#include "document/document_saving.h"
#include "document/layer_commands.h"
#include "document/painting_host.h"
#include "document/tool_table.h"
#include "mainwindow/conversion_commands.h"
#include "mainwindow/main_documents.h"
#include "mainwindow/main_form.h"
#include "mainwindow/object_panels.h"
#include "mainwindow/pen_panel.h"
#include "palettes/layers_form.h"
#include "palettes/preview_navigator.h"
#include "palettes/tool_box.h"
#include "platform/arith.h"
#include "platform/file_paths.h"
#include "raster/bitmap_layer.h"
#include "shared/controls/ruler.h"
#include "shared/dialogs/alert.h"
#include "shared/shared_routines.h"
#include "views/image32.h"

namespace brm {

namespace {

// Gives the layers palette its only way to the main window: each call is passed to Form_ when it
// is made and nothing is cached, so the palette sees the current document and settings. The form
// is held by reference and must be alive whenever the palette calls.
class TMainLayersHost : public TLayersHost {
 public:
  explicit TMainLayersHost(TMainForm& form) : Form_(form) {}
  TChildForm* ActiveDocument() override { return Form_.ActiveDocument(); }
  void SetSaveButtonEnabled(bool enabled) override {
    // Without a document host the request is dropped silently; PressToolButton below does the
    // same.
    if (TMainDocumentHost* documents = Form_.DocumentHost()) documents->SetToolBarButtonEnabled(3, enabled);
  }
  void StoreLayersHeight(int32_t height) override { Form_.LayersH = height; }
  // With the channel eraser down, its stroke source follows the layer now active.
  void ActiveLayerChosen(TChildForm& document) override {
    // DockableForm is null or another type when no tool box is there; the cast then gives null and
    // the test below stops before it touches Tools.
    auto* box = dynamic_cast<TDockableForm*>(Form_.DockableForm);
    if (box && box->ToolDown(tiErase) && box->Tools[tiErase]->Tag == 2) box->ChannelErase(document);
  }
  // Commands are found by their text name, so a rename or a typing error here is not caught when
  // compiling.
  void MoveSelectedLayer() override { Form_.RunCommand("MoveSelectedLayer1"); }
  void CopySelectedLayer() override { Form_.RunCommand("CopySelectedLayer1"); }
  // The merge dialog is a callback that may be unset. MergeAnimations tests it again and returns
  // false, so calling it without asking here first does no harm.
  bool CanMergeAnimations() const override { return bool(Form_.MergeAnimationsDialog); }
  bool MergeAnimations(TChildForm& document, int32_t width, int32_t height) override {
    if (!Form_.MergeAnimationsDialog) return false;
    Form_.MergeAnimationsDialog(document, width, height);
    return true;
  }
  void SendObjectsToBack() override { Form_.SpeedButton12Click(); }
  void DeleteSelectedObjects() override { Form_.SpeedButton7Click(); }
  void MergeSelectedObjects(const QObject* sender) override { Form_.SpeedButton41Click(sender); }
  void NudgeObjects(int32_t direction) override { Form_.OvcFourWaySpinner1Click(direction); }
  void ScaleRotateSelectedObjects(TChildForm& document, double scale, double angle) override {
    // The brm:: is required: this method has the same name and parameters, so an unqualified call
    // would find the method itself and recurse without end.
    brm::ScaleRotateSelectedObjects(document, scale, angle);
  }
  // The Internet panel.
  void PressToolButton(int32_t toolId) override {
    if (TMainDocumentHost* documents = Form_.DocumentHost()) documents->PressToolButton(toolId);
  }
  TSaveSettings SavingSettings() override { return Form_.SavingSettings(); }
  void StoreSaveImageDir(const std::string& folder) override { Form_.SaveImageDir = folder; }
  bool ChooseSaveName(TSaveRequest& request) override { return Form_.ChooseSaveName(request); }
  bool UseMVStyle() override { return Form_.TMainSettings::UseMVStyle; }
  bool ChooseOpenFile(const std::string& title, const std::string& folder, const std::string& selectorFilter,
                      const std::string& dialogFilter, std::string& fileName) override {
    return Form_.ChooseOpenFile(title, folder, selectorFilter, dialogFilter, fileName);
  }
  // Reading goes through ObjectFolder() while SetObjectDir writes the ObjectDir field directly, so
  // do not count on getting back exactly the text that was last set.
  std::string ObjectDir() override { return Form_.ObjectFolder(); }
  void SetObjectDir(const std::string& folder) override { Form_.ObjectDir = folder; }
  std::string HtmlEditor() override { return Form_.HtmlEditor; }
  bool ChooseImageFile(const std::string& selectorFilter, const std::string& dialogFilter,
                       std::string& fileName) override {
    return Form_.ChooseLayersImage(selectorFilter, dialogFilter, fileName);
  }
  void SetImageDir(const std::string& folder) override { Form_.SetImageDir(folder); }
  // The same dialog and settings as the image to paint and fill with.
  void RunImageAttributes() override {
    if (Form_.PenPanel) Form_.PenPanel->SpeedButton28Click();
  }
  void SaveMaskToImage() override { Form_.SpeedButton37Click(); }
  void ReadPicture(const std::string& fileName, TBitmap32& picture) override {
    TImagePackParams params;
    // Qualified because the two-argument method hides the namespace function of the same name. The
    // pack parameters are filled for the call and then discarded; the palette gets only the
    // picture.
    brm::ReadPicture(fileName, picture, params, OpaqueOfWinColor(Form_.TMainSettings::PaperColor));
  }

 private:
  TMainForm& Form_;
};

// A floating palette (the layers or the preview palette) as the main window places it.
template <class TForm>
class TFloatingPaletteWindow : public TPaletteWindow {
 public:
  explicit TFloatingPaletteWindow(TForm* form) : Form_(form) {}
  QWidget* Window() override { return Form_; }
  bool RolledUp() const override { return Form_->RolledUp(); }
  void SetRolledUp(bool value) override { Form_->SetRolledUp(value); }

 private:
  TForm* Form_;
};

}  // namespace

// ---------------------------------------------------------------- the layers palette

void TMainForm::BuildLayersPalette() {
  auto* host = new TMainLayersHost(*this);
  LayersForm = new TLayersForm(host, this);
  // The host is freed from the destroyed signal, which Qt emits after the palette's own destructor
  // has run, so the palette can still call its host while it is being torn down.
  QObject::connect(LayersForm, &QObject::destroyed, [host] { delete host; });
  // An accessor that is already set is kept. Otherwise the lambda owns the adapter through the
  // shared pointer, so the raw pointer it returns stays valid as long as parts_ keeps that lambda.
  if (!parts_.LayersForm) {
    auto window = std::make_shared<TFloatingPaletteWindow<TLayersForm>>(LayersForm);
    parts_.LayersForm = [window] { return window.get(); };
  }
  WatchPaletteShows(LayersForm);
}

// ---------------------------------------------------------------- the preview palette

void TMainForm::BuildPreviewPalette() {
  DropForm = new TDropForm(this);
  // The preview palette asks for its target through this function instead of storing a document,
  // so closing or switching documents leaves no stale pointer here. Null means no document is
  // active.
  DropForm->ActiveDocument = [this]() -> TNavigatorTarget* {
    TChildForm* doc = ActiveDocument();
    return doc ? &doc->NavigatorTarget : nullptr;
  };
  if (!parts_.DropForm) {
    auto window = std::make_shared<TFloatingPaletteWindow<TDropForm>>(DropForm);
    parts_.DropForm = [window] { return window.get(); };
  }
  WatchPaletteShows(DropForm);
}

void TMainDocumentHost::NavigatorShow(const TBitmap32* picture) {
  // Documents may report before the palette has been built; this and the calls below that go to a
  // palette then do nothing.
  if (form_.DropForm) form_.DropForm->ShowPicture(picture);
}

void TMainDocumentHost::NavigatorEmpty() {
  if (form_.DropForm) form_.DropForm->Empty();
}

void TMainDocumentHost::RefreshLayerList() {
  if (form_.LayersForm) form_.LayersForm->RefreshLayerList();
}

void TMainDocumentHost::ClearLayers(TChildForm* document) {
  if (form_.LayersForm) form_.LayersForm->ClearLayers(document);
}

void TMainDocumentHost::SetLayerIntensityVisible(bool visible) {
  if (form_.LayersForm) form_.LayersForm->spSkinTrackEdit1->setVisible(visible);
}

void TMainDocumentHost::RepaintTrackEdits() {
  if (form_.ObjectPanels && form_.ObjectPanels->spSkinTrackEdit1) form_.ObjectPanels->spSkinTrackEdit1->update();
  if (form_.LayersForm) form_.LayersForm->spSkinTrackEdit1->update();
}

void TMainDocumentHost::SetEditTabPanels(int32_t tab) {
  if (form_.LayersForm) form_.LayersForm->ShowEditModePanel(tab);
}

void TMainDocumentHost::SetLayersUrlControlsVisible(bool visible) {
  if (form_.LayersForm) form_.LayersForm->ShowUrlControls(visible);
}

void TMainDocumentHost::SetLayersUrl(const std::string& url) {
  if (form_.LayersForm) form_.LayersForm->ShowUrl(url);
}
// Without a layers palette the answer is false.
bool TMainDocumentHost::MergePreviewDown() { return form_.LayersForm && form_.LayersForm->SpeedButton32->isChecked(); }

void TMainDocumentHost::Crop(TChildForm* document) {
  // The crop brings the tool state in line itself, which must not crop again.
  static bool cropping = false;
  // Crop1Click receives only the form and not the document, so a request for a document that is
  // not the active one is turned away here.
  if (cropping || !document || document != form_.ActiveDocument()) return;
  cropping = true;
  try {
    Crop1Click(form_);
  } catch (...) {
    // Without this reset a crop that throws would leave the flag set and block every later crop
    // until the program ends.
    cropping = false;
    throw;
  }
  cropping = false;
}

// Only the title is applied; the visible argument has no effect, and an empty caption leaves the
// present title standing.
void TMainDocumentHost::SetLayersPanel(bool visible, const std::string& caption) {
  (void)visible;
  if (form_.LayersForm && !caption.empty()) form_.LayersForm->setWindowTitle(QString::fromStdString(caption));
}

// ---------------------------------------------------------------- the Layers menu

namespace {

// A floating text still waiting with the Text tool down is laid onto the active layer (blended at
// the brush intensity) and freed, so that a picture can float instead of it.
void PlaceWaitingText(TChildForm& doc) {
  TBitmapLayer* text = doc.FloatingLayer;
  if (!text || !doc.ActiveLayer || !doc.ToolDown(tiText)) return;
  const TFloatRect& l = text->Location();
  // The float edges are rounded to whole pixels. In the default rounding mode halves go to the
  // even number: 10.5 becomes 10 and 11.5 becomes 12.
  const TRect at{int32_t(std::nearbyint(l.Left)), int32_t(std::nearbyint(l.Top)), int32_t(std::nearbyint(l.Right)),
                 int32_t(std::nearbyint(l.Bottom))};
  TBitmap32* f = text->Bitmap();
  f->SetDrawMode(dmBlend);
  // The clamp comes before the unsigned cast: 300 becomes 255 and -5 becomes 0, where a bare cast
  // would turn -5 into a huge value.
  f->SetMasterAlpha(uint32_t(std::clamp(doc.Host()->Settings().Intensity, 0, 255)));
  f->DrawToRects(doc.ActiveLayer->Bitmap(), at, f->BoundsRect());
  // On the image tab the text is also drawn into the view's bitmap, which is separate from the
  // active layer's, so both hold it.
  if (doc.TabIndex() == tabImage) f->DrawToRects(doc.ImgView321->Bitmap(), at, f->BoundsRect());
  doc.ActiveLayer->Changed();
  // The document's pointer must be cleared together with the delete, and the undo step is saved
  // last, when the text is already part of the layer.
  delete text;
  doc.FloatingLayer = nullptr;
  doc.TextLayerPending = false;
  doc.Modified = true;
  doc.History.SaveUndo();
}

}  // namespace

TBitmapLayer* TMainForm::AddPaletteLayer(const std::string& name) {
  return LayersForm ? LayersForm->AddLayer(name) : nullptr;
}

void TMainForm::ShowLayersPalette() {
  if (LayersForm) LayersForm->show();
}

void TMainForm::DeleteSelectedLayer1Click() {
  if (LayersForm) LayersForm->SpeedButton4Click();
}

// Adds the chosen pictures one after another. UseMVStyle changes the order: with it, ImageDir is
// set only after the file is found and the palette layer is added after the picture floats;
// without it, both happen earlier. An exception ends the whole loop, so the remaining files are
// skipped while pictures already added stay.
void TMainForm::ImageNewLayer1Click() {
  try {
    const bool selector = UseMVStyle;
    std::vector<std::string> names;
    if (!ChoosePictures(false, FileFilter(TFileFilter::ImportLayerSelector), FileFilter(TFileFilter::ImportLayerDialog),
                        true, names))
      return;
    const uint32_t paper = OpaqueOfWinColor(PaperColor);
    for (const std::string& name : names) {
      if (!selector) ImageDir = ExtractDir(name);
      // A missing file or a folder name gets an alert and the loop goes on with the next name.
      if (!QFileInfo(QString::fromStdString(name)).isFile()) {
        ShowAlert("Error", "Unable to open file " + name);
        continue;
      }
      if (selector) ImageDir = ExtractDir(name);
      // Looked up again for each file, because the work done for the previous one may have changed
      // which document is active.
      TChildForm* doc = ActiveDocument();
      if (!doc) continue;
      TBitmap32 picture;
      TImagePackParams params;
      ReadPicture(name, picture, params, paper);
      if (!selector) {
        AddPaletteLayer("");
        ShowLayersPalette();
      }
      // Must come before a new floating layer is made: the assignment to FloatingLayer below
      // overwrites the pointer without freeing what it held.
      PlaceWaitingText(*doc);
      doc->CommitPendingEdits();
      // Work3 gets the picture as read; the paper pixels are made transparent only in the floating
      // layer's copy.
      if (TPaintContext* ctx = doc->PaintContext(); ctx && ctx->Work3) ctx->Work3->Assign(&picture);
      if (doc->ViewLayers()) {
        TBitmapLayer* layer = NewFloatingSelection(*doc);
        TBitmap32* f = layer->Bitmap();
        f->Assign(&picture);
        // The paper around the picture shows through.
        for (int32_t y = 0; y < f->Height(); ++y) {
          // Only an exact match counts, alpha included. With white paper, 0xFFFFFFFF becomes
          // 0x00FFFFFF: the alpha is cleared and the colour kept. A pixel one shade off stays
          // opaque, and paper-coloured pixels inside the picture turn transparent as well.
          TColor32* row = f->ScanLine(y);
          for (int32_t x = 0; x < f->Width(); ++x)
            if (row[x] == paper) row[x] &= 0x00FFFFFFu;
        }
        const TPoint scroll = doc->ScrollPosition();
        // The scroll offset is in zoomed pixels, so it is divided by the zoom to find the picture
        // position at the visible corner: scroll 150 at zoom 2 gives 75. A zoom of zero or less
        // counts as 1, which avoids dividing by zero.
        const double z = doc->Zoom > 0 ? doc->Zoom : 1.0;
        const int32_t X = Trunc(scroll.X / z), Y = Trunc(scroll.Y / z);
        // The layer keeps the picture's own size: a picture 40 wide placed at X 75 spans 75 to
        // 115.
        layer->SetLocation({float(X), float(Y), float(X + f->Width()), float(Y + f->Height())});
        doc->FloatingLayer = layer;
        doc->CurrentTool = tiPointer;
        documentHost_->PressToolButton(tiPointer);
        // On the objects tab the picture ends as an object, not as a floating layer. The layer is
        // freed only after the object is made, and the pointer is cleared so that UpdateToolState
        // below does not meet a deleted layer.
        if (doc->TabIndex() == tabObjects) {
          doc->CreateObjectLayer(21, TRect{0, 0, picture.Width(), picture.Height()});
          delete layer;
          doc->FloatingLayer = nullptr;
        }
      }
      doc->UpdateToolState();
      if (selector) {
        AddPaletteLayer("");
        ShowLayersPalette();
      }
      doc->RepaintView();
    }
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
  }
}

// ---------------------------------------------------------------- tool variants

void TMainForm::BuildVariantMenus() {
  // The click handlers keep a reference to each item, so the table behind VariantMenus() must live
  // as long as the menus; building it as a temporary would leave those references dangling.
  for (const TVariantMenu& variants : VariantMenus()) {
    auto* menu = new QMenu(this);
    menu->setObjectName(variants.Name);
    for (const TVariantItem& item : variants.Items) {
      QAction* action = menu->addAction(VariantGlyph(variants.ToolId, item.Tag), item.Caption);
      action->setObjectName(item.Name);
      action->setVisible(item.Visible);
      const int32_t toolId = variants.ToolId;
      connect(action, &QAction::triggered, this, [this, toolId, &item] { VariantItemClick(toolId, item); });
    }
    // The tool id is used directly as the index, so every id in the table must fit the array, and
    // a second menu for the same tool would replace the first entry.
    VariantPopupMenus[size_t(variants.ToolId)] = menu;
  }
}

void TMainForm::VariantItemClick(int32_t toolId, const TVariantItem& item) {
  auto* box = dynamic_cast<TDockableForm*>(DockableForm);
  if (box) box->Tools[size_t(toolId)]->setIcon(VariantGlyph(toolId, item.Tag));
  // The new tag is stored before the documents are updated, so a document that reads it in
  // UpdateToolState finds the new variant. All open documents are told, not just the active one;
  // MDI windows of another type are skipped by the cast.
  documentHost_->SetToolButtonTag(toolId, item.Tag);
  const QList<QMdiSubWindow*> windows = MDIClient->subWindowList();
  for (auto it = windows.rbegin(); it != windows.rend(); ++it)
    if (auto* doc = dynamic_cast<TChildForm*>(*it)) doc->UpdateToolState();
  if (box) box->Tools[size_t(toolId)]->update();
}

void TMainForm::DrawingToolClick(int32_t toolId) {
  if (auto* box = dynamic_cast<TDockableForm*>(DockableForm)) box->DrawingToolClick(toolId);
}

// ---------------------------------------------------------------- Picture menu

void TMainForm::Picture1Click() { UpdateCommandStates(); }

// Builds a new untitled document from the image layers of the active one. The source's colour
// label and title are copied first; the title serves only for LoadBrushImage at the end, as the
// duplicate gets its own name.
void TMainForm::Duplicate1Click() {
  TChildForm* source = ActiveDocument();
  if (!source) return;
  TWaitCursor wait;
  const QString colorText = source->ColorLabel->text();
  const int32_t colorTag = source->ColorLabelTag;
  const std::string caption = source->windowTitle().toStdString();

  TChildForm* doc = MakeDocument();
  // The number is used before it is raised: a count of 3 gives UNTITLED3 and leaves 4 for the next
  // document.
  doc->setWindowTitle(QString::fromStdString("UNTITLED" + std::to_string(UntitledCount)));
  ++UntitledCount;
  TBitmap32* view = doc->ImgView321->Bitmap();
  // This blank sheet remains only if the source has no image layers, and the size label then reads
  // 100 x 100; otherwise the background below replaces it.
  view->SetSize(100, 100);
  view->Clear(OpaqueOfWinColor(PaperColor));
  for (int32_t i = 0; i < source->ImageLayerCount(); ++i) {
    const std::string& stored = source->ImageLayer(i)->Name;
    // The first three characters of the stored name are dropped: "abcSky" becomes "Sky". Names of
    // three characters or fewer give an empty name, and the length test also keeps substr from
    // throwing on shorter ones.
    TBitmapLayer* layer = AddLayer(*doc, stored.size() > 3 ? stored.substr(3) : std::string());
    layer->Bitmap()->Assign(source->ImageLayer(i)->Bitmap());
  }
  // Layer 0 serves as the background: it sets the size and content of the view and is copied to
  // Work3 as well.
  const TBitmap32* background = source->ImageLayerCount() > 0 ? source->ImageLayer(0)->Bitmap() : nullptr;
  if (background) {
    view->Assign(background);
    if (TPaintContext* ctx = doc->PaintContext(); ctx && ctx->Work3) ctx->Work3->Assign(background);
  }
  doc->RsRuler1->SetDPI(90);
  doc->RsRuler2->SetDPI(90);
  doc->ColorLabelTag = colorTag;
  doc->ColorLabel->setText(colorText);
  doc->ColorLabel->setFixedWidth(81);
  doc->SizeLabel->setText(QString("%1 x %2").arg(view->Width()).arg(view->Height()));
  doc->SizeLabel->setFixedWidth(81);
  // Saved after the layers and the view are filled, so the first undo step holds the duplicated
  // picture and not the blank sheet.
  doc->History.SaveUndo();
  UpdateToolbarButtons();
  if (DockableForm && !AutoHide) DockableForm->show();
  // Needs the final view size, so it must follow the background copy.
  FitDocumentWindow(doc, view->Width(), view->Height(), 44, 0);
  documentHost_->UpdateColorButtons();
  // The duplicate counts as changed from the start, although nothing has been painted on it.
  doc->Modified = true;
  doc->UpdateToolState();
  doc->LoadBrushImage(caption);
  ApplyMaximizeRule(doc);
}

void TMainForm::KeepMask(const TBitmap32& mask) {
  // The palette keeps the mask in its Maskholder; with no palette the mask is not kept.
  if (LayersForm) LayersForm->Maskholder.Assign(&mask);
}

// Takes only the first chosen name. When the user cancels or nothing comes back, it returns false
// and leaves fileName as it was; the empty test also guards front().
bool TMainForm::ChooseLayersImage(const std::string& selectorFilter, const std::string& dialogFilter,
                                  std::string& fileName) {
  std::vector<std::string> names;
  if (!ChoosePictures(false, selectorFilter, dialogFilter, false, names) || names.empty()) return false;
  fileName = names.front();
  return true;
}

}  // namespace brm
