// TLayersForm: the layers palette, the one floating tool window that lists the image layers of the
// active document (its frames when the document is an animation). Each row is the layer's stored
// name, "<active><shown><number>|<display name>", drawn with a marker for the active layer, an eye
// for the shown flag and arrows that move the layer. A strip of four buttons switches the
// document's edit mode and shows the matching panel (Image, Objects, Mask, Internet; the Merge
// panel belongs to the Composite mode). Its routines AddLayer, DeleteCurrentLayer, ClearLayers,
// RefreshLayerList and FlattenLayers act on the active document and keep the rows in step; the
// rooms below reach them through the document's host.
#pragma once

#include <QImage>
#include <QListWidget>
#include <QStyle>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "document/document_saving.h"
#include "raster/bitmap32.h"

class QAction;
class QDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QObject;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace brm {

class TChildForm;
class TBitmapLayer;
class TLayersForm;
class TFourWaySpinner;

// What the palette needs of the main window.
class TLayersHost {
 public:
  virtual ~TLayersHost() = default;
  // The active document window; nullptr when the active child is none.
  virtual TChildForm* ActiveDocument() = 0;
  // The main window's "Save existing image" button.
  virtual void SetSaveButtonEnabled(bool enabled) { (void)enabled; }
  // Another layer became the active one (the eraser's channel copy follows it).
  virtual void ActiveLayerChosen(TChildForm& document) { (void)document; }
  // The palette's height, kept in the settings.
  virtual void StoreLayersHeight(int32_t height) { (void)height; }
  // The main window's Move Selected Layer and Copy Selected Layer (the pop-up menu's "Move
  // Layer" and "Copy Layer").
  virtual void MoveSelectedLayer() {}
  virtual void CopySelectedLayer() {}
  // Whether the main window offers the merge-animations dialog; without it Merge all is disabled
  // in frames mode.
  virtual bool CanMergeAnimations() const { return false; }
  // Merge all in frames mode: the merge-animations dialog, made for the animation of that size,
  // shown modally and freed. False when the main window offers no such dialog.
  virtual bool MergeAnimations(TChildForm& document, int32_t width, int32_t height) {
    (void)document;
    (void)width;
    (void)height;
    return false;
  }
  // The main window's object stack commands on the active document: send to back, delete, and
  // merge (deleting afterwards when the sender is the palette's merge-and-delete button).
  virtual void SendObjectsToBack() {}
  virtual void DeleteSelectedObjects() {}
  virtual void MergeSelectedObjects(const QObject* sender) { (void)sender; }
  // The main window's move spinner of the selection: one step toward the arrow (2 up, 3 down,
  // 4 left, 5 right).
  virtual void NudgeObjects(int32_t direction) { (void)direction; }
  // The selected point objects scaled and turned to the values.
  virtual void ScaleRotateSelectedObjects(TChildForm& document, double scale, double angle) {
    (void)document;
    (void)scale;
    (void)angle;
  }

  // ---- the Internet panel ----
  // Puts a button of the tool box down (the line tool, the pointer), with or without a document.
  virtual void PressToolButton(int32_t toolId) { (void)toolId; }
  // The main window's saving settings (folders, palette, JPEG, PNG and TIFF options), and the
  // page's folder kept as the folder of saved pictures.
  virtual TSaveSettings SavingSettings() { return {}; }
  virtual void StoreSaveImageDir(const std::string& folder) { (void)folder; }
  // The save dialog for the page's name; false on Cancel.
  virtual bool ChooseSaveName(TSaveRequest& request) {
    (void)request;
    return false;
  }
  // Whether the program's own browsers are used instead of the dialogs.
  virtual bool UseMVStyle() { return false; }
  // A file to open: the program's own selector or the dialog (each with its filter); false on
  // Cancel.
  virtual bool ChooseOpenFile(const std::string& title, const std::string& folder, const std::string& selectorFilter,
                              const std::string& dialogFilter, std::string& fileName) {
    (void)title, (void)folder, (void)selectorFilter, (void)dialogFilter, (void)fileName;
    return false;
  }
  // The folder object files and mapped areas' HTML files are chosen in.
  virtual std::string ObjectDir() { return {}; }
  virtual void SetObjectDir(const std::string& folder) { (void)folder; }
  // The program that edits HTML files.
  virtual std::string HtmlEditor() { return {}; }
  // Starts a program directly (never through a shell) with its arguments; false when it could
  // not be started.
  virtual bool StartProgram(const std::string& program, const std::vector<std::string>& arguments);
  // The Mask and Merge panels: one picture file asked for the main window's way (its own selector
  // or the picture dialog, titled "Select an Image", starting in the image folder); false on
  // Cancel.
  virtual bool ChooseImageFile(const std::string& selectorFilter, const std::string& dialogFilter,
                               std::string& fileName) {
    (void)selectorFilter;
    (void)dialogFilter;
    (void)fileName;
    return false;
  }
  virtual void SetImageDir(const std::string& folder) { (void)folder; }
  // The image-attributes dialog on the main window's settings.
  virtual void RunImageAttributes() {}
  // The main window's Save Mask to Image (the document's Save As of its mask).
  virtual void SaveMaskToImage() {}
  // Reads a picture file through the main window's image pack (pictures without a background of
  // their own over the paper colour); raises as the reader does.
  virtual void ReadPicture(const std::string& fileName, TBitmap32& picture) { picture.LoadFromFile(fileName); }
};

// The owner-drawn list of rows: its painting and mouse go to the palette.
class TLayerListBox : public QListWidget {
 public:
  TLayerListBox(TLayersForm* form, QWidget* parent);
  static constexpr int32_t RowHeight = 18;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  TLayersForm* Form_;
};

// The pictures of a row, 13 x 16 with pure green (0, 255, 0) as the see-through colour.
enum class TRowPicture { Marker, ShownEye, HiddenEye, Arrows };
QImage RowPicture(TRowPicture which);
// Draws a row picture into the target rectangle, pure green left out.
void DrawRowPicture(QPainter& painter, const QRect& target, const QImage& picture);

class TLayersForm : public QWidget {
 public:
  explicit TLayersForm(TLayersHost* host, QWidget* parent = nullptr);
  ~TLayersForm() override;

  // ---- routines on the active document (nothing without one) ----
  // A new top layer named as given (the part after a first "|"; empty: the default name),
  // made active; every earlier row turns to "--". Returns the layer.
  TBitmapLayer* AddLayer(const std::string& name = "");
  // Deletes the active layer (never the background outside frames mode, never the last one);
  // false when nothing was deleted.
  bool DeleteCurrentLayer();
  // Frees the document's layers and empties the rows (the document window is going).
  void ClearLayers(TChildForm* document);
  // The rows again from the layers' stored names; the active layer's row gets "++".
  void RefreshLayerList();
  void FlattenLayers(bool merge);

  // ---- handlers ----
  void FormCreate();
  void FormResize();
  void spSkinListBox1DrawItem(QPainter& painter, int32_t index, const QRect& rect);
  void spSkinListBox1ListBoxMouseDown(Qt::MouseButton button, int32_t X, int32_t Y);
  void spSkinListBox1ListBoxMouseUp(Qt::MouseButton button, int32_t X, int32_t Y);
  void spSkinListBox1ListBoxMouseMove(int32_t X, int32_t Y);
  void spSkinSpeedButton9Click();  // " Image"
  void spSkinSpeedButton8Click();  // " Objects"
  void spSkinSpeedButton6Click();  // "  Mask"
  void LineWidthButtonClick();     // " Internet"

  // ---- the Image panel's commands ----
  void SpeedButton3Click();              // "Add new layer" (a new frame in frames mode)
  void SpeedButton4Click();              // "Delete selected layer", with its questions
  void spSkinSpeedButton4Click();        // "Merge all layers with the background layer"
  void SpeedButton6Click();              // "Bring to front": selected objects first, else the layer
  void spSkinSpeedButton2Click();        // "Send to back": pending shapes first, else the layer
  void spSkinTrackEdit1Change();         // "Layer Intensity": the active layer's opacity
  void spSkinListBox1ListBoxDblClick();  // renames the selected row's layer
  // The list's pop-up menu.
  void Place1Click();             // "Add New Layer"
  void Replicate1Click();         // "Delete Layer", without a question
  void Crop2Click();              // "Move Layer"
  void MakeRegionaBrush1Click();  // "Copy Layer"
  void ShowAllLayers1Click();     // "Show All Layers"
  void HideAllLayers1Click();     // "Hide All Layers"
  // Shows the name box and the other modal dialogs of the palette: 1 OK, 2 Cancel. Tests answer
  // it instead; empty: the dialog's own ShowModal.
  std::function<int(QDialog&)> RunModal;

  // ---- the Objects panel (objects_panel.cpp) ----
  // Draws every object of the tab (0 the Image tab's pending shapes, 1 the Objects tab) into the
  // document's active image layer, bottom first, and deletes them with DeleteAfter; the document
  // is marked modified. False, with nothing changed, when the tab has no object or there is no
  // document; the first form acts on the active document.
  bool MergeObjectsIntoLayer(int32_t Tab, bool DeleteAfter);
  bool MergeObjectsIntoLayer(TChildForm* document, int32_t Tab, bool DeleteAfter);
  void SpeedButton12Click();  // the main window's send to back
  void SpeedButton22Click();  // the background toggle: the view repaints
  void SpeedButton41Click();  // the main window's merge
  void SpeedButton26Click();  // the main window's merge, then its delete
  void SpeedButton7Click();   // the main window's delete
  // The next object after the first selected one becomes the selection, its properties shown;
  // past the last object the first of the tab.
  void SpeedButton13Click();
  // One step toward the arrow (2 up, 3 down, 4 left, 5 right) of the selection or the selected
  // objects; the arrow keys of a document run it too.
  void OvcFourWaySpinner3Click(int32_t direction);
  // Up and down scale the selected point objects by 0.05, left and right turn them by a degree.
  void OvcFourWaySpinner4Click(int32_t direction);
  // The "Adjust object" spinner shows as the option bar of the active document says.
  void SyncObjectPanel();

  // The panel of an edit mode shows (0 Image, 1 Objects, 2 Mask, 3 Merge, 4 Internet).
  void ShowEditModePanel(int32_t tab);

  // The rows' texts, top first (what the list shows).
  std::vector<std::string> Rows() const;
  // Rolled up: only the caption strip shows.
  bool RolledUp() const { return RolledUp_; }
  void SetRolledUp(bool value);

  // ---- components ----
  QPushButton* spSkinSpeedButton9;  // " Image"
  QPushButton* spSkinSpeedButton8;  // " Objects"
  QPushButton* spSkinSpeedButton6;  // "  Mask"
  QPushButton* LineWidthButton;     // " Internet"
  QWidget* spSkinExPanel11;         // Image
  QWidget* EPanel2;
  QWidget* spSkinExPanel10;  // Objects
  QWidget* ObjectPanel;
  // The Objects panel's controls (objects_panel.cpp).
  QToolButton* SpeedButton12;           // "Send object to back"
  QToolButton* SpeedButton6;            // "Bring object to front"
  QToolButton* SpeedButton22;           // "Toggle background image on and off"
  QToolButton* SpeedButton41;           // "Merge the selected object with the image"
  QToolButton* SpeedButton26;           // the same, then the object deleted
  QToolButton* SpeedButton7;            // "Delete the selected object"
  QToolButton* SpeedButton13;           // "Step through all objects"
  TFourWaySpinner* OvcFourWaySpinner3;  // "Nudge object"
  TFourWaySpinner* OvcFourWaySpinner4;  // "Adjust object", for point objects only
  QLabel* Label1;
  QWidget* spSkinExPanel1;  // Mask
  QWidget* Maskpanel;
  QLabel* Label2;
  // ---- the Mask panel ----
  QToolButton* SpeedButton21;       // "Save Transparent Mask"
  QToolButton* spSkinSpeedButton5;  // "Restore Transparent Mask"
  QToolButton* SpeedButton32;       // "Preview the merging of the Image and Mask layers" (toggle)
  QToolButton* SpeedButton39;       // "Clear Mask"
  QFrame* Bevel12;
  QToolButton* SpeedButton37;  // "Save Mask to Image"
  QToolButton* SpeedButton36;  // "Load Mask from Image"
  QToolButton* SpeedButton35;  // "Specifies how to apply the image to the mask"
  QLineEdit* Edit5;            // hidden: the file of the document's second mask image
  QToolButton* SpeedButton34;  // hidden: "Select an image file to use in the mask"
  QToolButton* SpeedButton33;  // hidden: "Merge the Image and Mask layers together"
  void SpeedButton21Click();
  void spSkinSpeedButton5Click();
  void SpeedButton32Click();
  void SpeedButton39Click();
  void SpeedButton37Click();
  void SpeedButton36Click();
  // The image attributes (placement, start point, tint, emboss) of the next mask or merge image.
  void SpeedButton35Click();
  // Puts a picture into the document's mask by the image attributes (the steps of a load after
  // the file is read).
  void PlaceMaskPicture(TChildForm& doc, TBitmap32& picture);
  QWidget* spSkinExPanel12;  // Merge (the Composite mode)
  QWidget* MergePanel;
  // ---- the Merge panel (Composite mode) ----
  QToolButton* SpeedButton8;   // "Merge the Image and Objects layers together"
  QToolButton* SpeedButton24;  // "Preview the merging of the Image and Objects layers" (toggle)
  QLabel* Label10;             // "Transparent %"
  QSpinBox* SpinEdit4;         // 1 to 100
  QLineEdit* Command;          // the merge image file
  QToolButton* SpeedButton11;  // "Select another image file to use as the merge image"
  QToolButton* SpeedButton18;  // "Use to specify how to merge the image files together"
  void SpeedButton8Click();
  void SpeedButton24Click();
  void SpinEdit4Change();
  void SpeedButton11Click();
  // The master alpha the base and the merge image are blended back with: 256 - round(T x 2.56).
  static uint32_t MergeBlendWeight(int32_t transparentPercent);
  QWidget* spSkinExPanel9;  // Internet
  QWidget* WebPanel;
  // ---- the Internet panel (on WebPanel): split direction, pointer, page, editor, delete, URL ----
  QToolButton* HorzBtn;        // "Split image horizontally" (down at start)
  QToolButton* VertBtn;        // "Split image vertically"
  QToolButton* SpeedButton9;   // "Move/Resize objects"
  QToolButton* SpeedButton16;  // "Create Html Code"
  QToolButton* SpeedButton17;  // "Execute the HTML editor"
  QToolButton* SpeedButton19;  // "Delete the selected Split Line or mapped object"
  QLabel* Label12;             // "URL:"
  QLineEdit* Edit4;            // the selected areas' URL
  QToolButton* SpeedButton23;  // "Select html file for the mapped area"
  // The split-image page written last, which the HTML editor opens.
  std::string HtmlFile;
  void HorzBtnClick();
  void SpeedButton9Click();
  void SpeedButton16Click();
  void SpeedButton17Click();
  void SpeedButton19Click();
  void Edit4Change();
  void SpeedButton23Click();
  // The URL label, field and file button show while a mapped area is selected.
  void ShowUrlControls(bool visible);
  // The field shows an area's URL without passing it on to the selected areas.
  void ShowUrl(const std::string& url);
  TLayerListBox* spSkinListBox1;
  QSpinBox* spSkinTrackEdit1;       // "Layer Intensity", 0 to 100
  QToolButton* spSkinSpeedButton2;  // "Send to back"
  QToolButton* spSkinSpeedButton1;  // "Bring to front"
  QToolButton* spSkinSpeedButton4;  // "Merge all layers with the background layer"
  QToolButton* SpeedButton3;        // "Add new layer"
  QToolButton* SpeedButton4;        // "Delete selected layer"
  QMenu* PopupMenu2;                // the list's pop-up menu
  QAction* Place1;
  QAction* Replicate1;
  QAction* Crop2;
  QAction* MakeRegionaBrush1;
  QAction* N1;
  QAction* ShowAllLayers1;
  QAction* HideAllLayers1;
  // The mask kept by the Mask panel's Keep and put back by Restore.
  TBitmap32 Maskholder;

  // ---- the two flags of the last mouse-down on the list ----
  bool VisibilityToggled = false;
  bool MoveZone = false;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  // The layer list follows the Image panel's height, which the layout sets after the window's.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FitLayerList();
  TChildForm* Document() const;
  // A flat button of a panel at the place, with its hint and the style's glyph.
  static QToolButton* PanelButton(QWidget* parent, int x, int y, int w, int h, const char* hint,
                                  QStyle::StandardPixmap glyph);
  void BuildObjectPanel();
  void ShowPanel(QWidget* panel);
  void SelectRow(int32_t row);
  void SetRowText(int32_t row, const std::string& text);
  std::string RowText(int32_t row) const;
  void ShowFrameLabel(TChildForm& doc, int32_t number);
  void TakeBrushImage(TChildForm& doc);
  // The rows again from the stored names after a change of order, the active layer's selected.
  void RowsAfterReorder(TChildForm& doc);
  // Sets the intensity edit without running its change handler.
  void ShowIntensity(int32_t percent);
  void BuildWebPanel();
  // Writes the split-image page and its slice pictures for the document (none: the comments).
  void WriteSplitPage(TChildForm* doc, const std::string& htmlFile, const std::string& upperExtension);
  // The Mask and Merge panels' controls.
  void BuildMaskPanel();
  void BuildMergePanel();
  // The Objects tab drawn into the view bitmap; true when any object was drawn.
  bool DrawObjectsIntoView(TChildForm& doc);
  // The base blended back over the view, then the merge image; the brush image is reloaded.
  void BlendBaseAndMergeImage(TChildForm& doc);

  TLayersHost* Host_;
  bool RolledUp_ = false;
  int32_t UnrolledHeight_ = 188;
};

}  // namespace brm
