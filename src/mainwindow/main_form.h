// The editor's main window: the multiple-document frame with two dock sites for the tool box and
// a status bar; its life cycle (creation, first show, first activation, close, destruction), its
// settings, the Tools and Help > Repair commands, the interface cursors and the sweep of old
// work files. The other windows (tool box, preview and layers palettes, the opener) join
// through TMainFormParts, which the program's start fills.
#pragma once

#include <QMainWindow>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "commands/command_table.h"
#include "commands/internet_command.h"
#include "commands/object3d_commands.h"
#include "document/document_saving.h"
#include "files/browsers/browser_host.h"
#include "mainwindow/main_fill_services.h"
#include "mainwindow/main_settings.h"
#include "shared/main_services.h"

class QAction;
class QDialog;
class QListWidget;
class QMdiArea;
class QMenu;
class QStatusBar;
class QSlider;
class QToolBar;
class QMediaPlayer;
class QRadioButton;
class QLineEdit;
class QToolButton;
class QTimer;

namespace brm {

class TSkinData;
class TScanner;
class TScreenGrabber;
class TEffectsForm;
struct TEffectPage;
class TChildForm;
enum class TExtrudeArrow : uint8_t;
class TMemoryStream;
class TLayersForm;
class TDropForm;
struct TSliceNode;
struct TVariantItem;
class TspSkinOpenPictureDialog;
class TMainDocumentHost;
class TMainPaintingHost;
class TMdiTabsBar;
struct TOpenerEnvironment;
struct TPaletteEditorStart;
struct TStampList;

// What the Open command asks of a file chooser: set before, read after a true answer.
struct TOpenRequest {
  std::string Title;
  std::string InitialDir;
  std::string Filter;  // the chooser's own filter text
  bool MultiSelect = true;
  int32_t ViewStyle = 2;
  int32_t DialogWidth = 0, DialogHeight = 0;
  // The selector: every chosen file followed by "|"; the picture dialog: the chosen files.
  std::string FileName;
  std::vector<std::string> Files;
};

// A palette window the main window shows, places and reads back.
class TPaletteWindow {
 public:
  virtual ~TPaletteWindow() = default;
  virtual QWidget* Window() = 0;
  virtual bool RolledUp() const = 0;
  virtual void SetRolledUp(bool value) = 0;
};

// What the other windows bring to the main window; each may be missing.
struct TMainFormParts {
  // Opens one file into a new document window (the image opener).
  std::function<void(const std::string& fileName)> OpenImageFile;
  // Makes the tool box, parented to the main window; it is docked by the settings.
  std::function<QWidget*(class TMainForm& form)> CreateToolBox;
  // The preview ("DropForm") and layers ("LayersForm") palettes, once they exist.
  std::function<TPaletteWindow*()> DropForm;
  std::function<TPaletteWindow*()> LayersForm;
  // Starts an outside program; false when it could not be started. Default: QProcess, detached.
  std::function<bool(const std::string& program)> StartProgram;
};

class TMainForm;

// What the file browsers read of the main window, answered from its settings.
class TMainFormBrowserHost : public TBrowserHost {
 public:
  explicit TMainFormBrowserHost(const TMainForm& form) : form_(form) {}
  bool UseMVStyle() const override;
  bool AlwaysCenter() const override;
  std::array<int32_t, 4> WindowDelta() const override;
  std::string TempDir() const override;
  std::string ImageDir() const override;
  int32_t bkColor() const override;
  int32_t MemoColor() const override;
  TColor32 PaperColor() const override;
  const TBitmap32* ActiveDocumentImage() const override;
  TEBackImage* BackImage() const override;

 private:
  const TMainForm& form_;
};

class TMainForm : public QMainWindow, public TMainServices, public TMainSettings, public TCommandHost {
  Q_OBJECT
 public:
  // Makes the window and runs its creation (FormCreate). `args` is the command line, args[0]
  // the program; a first argument "/t" or "/T" shows the start-up trace messages.
  TMainForm(std::vector<std::string> args, TMainFormParts parts, QWidget* parent = nullptr);
  ~TMainForm() override;

  // Controls.
  QMdiArea* MDIClient;
  QWidget* Panel2;        // dock site on the left
  QWidget* spSkinPanel1;  // dock site on the right
  QStatusBar* StatusBar1;
  TMdiTabsBar* spSkinMDITabsBar1;  // the open documents' tabs, in the status bar
  QListWidget* listbox1;           // the brush list (hidden)
  QMenu* File1;
  QAction* Exit1;
  QAction* SetPalette1 = nullptr;  // "Set Palette..."
  // Picture > Set Palette... (also the colour palettes' "Change Image Palette"): the palette
  // editor for the active document of 2 to 256 colours; on OK its picture is reduced to the
  // edited palette, which becomes the document's.
  void SetPalette1Click() override;
  bool ChooseUserPalette(int32_t size, TPaletteEntries& chosen) override;
  // What the palette editor reads of the main window and the active document.
  TPaletteEditorStart PaletteEditorStart() const;
  // Picture > "Dithering Options": the five check items ("Median" hidden); the checked one is the
  // Dithermethod setting.
  QAction *None1 = nullptr, *Burkes1 = nullptr, *Bayer1 = nullptr, *Floyd1 = nullptr, *Median1 = nullptr;
  int32_t DitherMethod() const override { return Dithermethod; }
  void SetDitherMethod(int32_t method) override;
  // A channel or combined document: see TCommandHost.
  TEditTarget* NewPictureDocument(const TBitmap32& picture, const std::string& layerName, const std::string& caption,
                                  int32_t depthCode, bool modified) override;
  // Edit > Paste as new Image: a new 100 x 100 untitled document of paper colour, holding the
  // clipboard's picture when there is one.
  void PasteasnewImage1Click() override;
  QMenu* Tools1;
  QAction* HtmlEditor1;
  QAction* EMailImages1 = nullptr;              // "E-Mail Images"
  QAction* ConvertaGroupofImage1 = nullptr;     // "Convert a Group of Images"
  QAction* CreateExecutableLibrary1 = nullptr;  // "Create Album or Slide Show"
  // The folder of the album program last built; the installer is reported there.
  std::string InstallerOutputDir;
  // Tools > Create Album or Slide Show: the builder, then the installer when it is asked for.
  void CreateExecutableLibrary1Click();
  // Tools > E-Mail Images: the e-mail dialog, shown modally.
  void EMailImages1Click();
  // Compiles the installer script in fileName (its folder is the source folder) and reports the
  // installer written; the compiler's errors pass on to the caller.
  void CompileInstallerScript(const std::string& fileName);
  QMenu* Help1;
  QAction* Restore1;
  QWidget* DockableForm = nullptr;  // the tool box, when one is made

  // Life-cycle members.
  bool FirstActivation = true;
  bool ApplyStartupTool = false;
  bool OpeningWithImage = false;
  bool RepairRequested = false;
  bool SkinMenuOpen = false;
  bool TracingStart = false;
  std::string BrushTempFile;
  std::string TempImageName;
  int32_t StampIndex = 0;
  // The stamp pictures (Bitmap32List2); StampIndex chooses the current one.
  std::vector<std::unique_ptr<TBitmap32>> Bitmap32List2;
  // The clip-art library icon each stamp entry came from, beside Bitmap32List2 (-1: a picture
  // from elsewhere). StampLibraryIndex answers -1 whenever the two lists disagree in length;
  // ForgetStampLibraryIndex marks an entry given a picture from elsewhere.
  std::vector<int32_t> StampLibraryIndexes;
  int32_t StampLibraryIndex(int32_t index) const;
  void ForgetStampLibraryIndex(int32_t index);
  // The current stamp entry takes the picture (a new entry when the list is too short for
  // StampIndex); it is no library icon.
  void PutCurrentStamp(const TBitmap32& picture);
  void UseAsStamp(const TBitmap32& picture) override;
  void KeepMask(const TBitmap32& mask) override;
  // One picture file for the layers palette's Mask and Merge panels, asked as the conversion
  // commands ask; false on Cancel.
  bool ChooseLayersImage(const std::string& selectorFilter, const std::string& dialogFilter, std::string& fileName);
  // The stamp list takes copies of the chosen pictures, the first current and in the preview.
  void TakeStamps(const TStampList& stamps);
  // Start-up: the clip-art library's first icon becomes the stamp, when there is a library.
  void LoadLibraryStamps();
  // The clip-art tool's library window, with the painting options behind its Advanced button;
  // on OK the stamp list holds the chosen icons and the document's stamp overlay shows the first.
  bool RunClipArtLibrary(TChildForm* document);
  // The folder of the icon files last added to the library.
  std::string LastIconDir;
  int32_t ClipArtIndex = 0;
  std::array<int32_t, 8> RecentColors{0, 0xFFFFFF, -1, -1, -1, -1, -1, -1};
  // The pen panel: drawing colour and style swatches, brush, line and fill options, the images to
  // paint with and the clip-art list.
  class TPenPanel* PenPanel = nullptr;
  // The object property panels of the option bar (sides, curve, arrows, direction, 3D and fade
  // style, shadow, polygon text).
  class TObjectPanels* ObjectPanels = nullptr;
  QToolBar* PenBar = nullptr;
  int32_t SkinBarPictureIndex = 26;
  bool TabletPresent = false;

  // The life cycle, in order.
  void FormCreate();
  void FormShow();
  void FormActivate();
  bool FormCloseQuery();
  void FormClose();
  void FormDestroy();

  void LoadSettings();
  void SaveSettings();
  void Restore1Click() override;
  void Exit1Click();
  void ToolsMenuItemClick(QAction* item);
  void DeleteOldTempFiles();
  // The per-user application-data folder (the user's XDG data folder), no trailing "/".
  std::string getdatadir() const;
  void SizeDockPanel(QWidget* panel, bool showing, QWidget* client);
  // A palette that comes up over the docked tool box would hide its tools: it moves beside the
  // main window where the screen has room, else beside the tool box, and under the other palette
  // where the two would meet. Runs whenever a palette is shown.
  void KeepPaletteOffToolBox(QWidget* palette);
  void WatchPaletteShows(QWidget* palette);

  // Opens a file into a new document window (NewDocument afterwards); the opener's errors leave
  // to the caller.
  void OpenImageFile(const std::string& fileName);
  // The same for the command line and the hand-over: an error is reported, not raised.
  void OpenImageFileReported(const std::string& fileName);
  // The document window the opener made last (nullptr when none was made).
  TChildForm* NewDocument = nullptr;
  // The recent-files list, newest first, at most RecentFileLimit() names.
  std::vector<std::string> RecentFiles;
  // The list's length limit: the MaxMru setting within 0 to 30.
  size_t RecentFileLimit() const;
  // File > Open and the Open button: asks for files and opens each.
  void ToolButton2Click() override;
  // Enables Rotate, Invert, Clear, Flip Horz, Flip Vert, Effects and Export exactly when a
  // document window is open (with every other command's state).
  void UpdateToolbarButtons();
  // Runs the command table's row of that name, then brings every action's state in line.
  void RunCommand(const std::string& name);
  // Every action's enabled and shown state from the command table's rules, for the documents as
  // they are now. Runs when a document opens, closes, becomes active or may have changed (after
  // a mouse button or a key is released in the window), when a menu opens, and just before a
  // shortcut fires.
  void UpdateCommandStates();
  // The document windows open now.
  int32_t DocumentCount() const;
  // The file choosers of the Open command: the program's own selector (UseMVStyle on) and the
  // picture dialog; each returns false on Cancel. Tests replace them.
  std::function<bool(TOpenRequest&)> OpenSelector;
  std::function<bool(TOpenRequest&)> OpenPictureDialog;
  // The skinned picture dialog the Open command uses without the selector (made when first used).
  TspSkinOpenPictureDialog& PictureDialog();
  // Whether the opener shows progress windows and how it asks for a sub-range (tests).
  std::function<void(TOpenerEnvironment&)> AdjustOpener;
  TMainDocumentHost* DocumentHost() const { return documentHost_.get(); }
  // What every document window's mouse surface and tools reach the main window through.
  TMainPaintingHost* PaintingHost() const { return paintingHost_; }
  QToolBar* ToolBar1 = nullptr;
  QAction* Open1 = nullptr;         // File > Open
  QAction* ToolButton2 = nullptr;   // "Open"
  QAction* ToolButton3 = nullptr;   // "Save"
  QAction* ToolButton4 = nullptr;   // "Export"
  QAction* ToolButton5 = nullptr;   // "Undo"
  QAction* ToolButton6 = nullptr;   // "Redo"
  QAction* ToolButton7 = nullptr;   // "Rotate"
  QAction* ToolButton8 = nullptr;   // "Invert"
  QAction* ToolButton9 = nullptr;   // "Clear"
  QAction* ToolButton10 = nullptr;  // "Flip Horz"
  QAction* ToolButton11 = nullptr;  // "Flip Vert"
  QAction* ToolButton12 = nullptr;  // "Effects"

  // ---- the frame: button sizes, the tool box's place and lists, Options and Window menus ----
  QMenu* Options1 = nullptr;       // "&Options"
  QMenu* Window1 = nullptr;        // "&Window"
  QMenu* ButtonBar1 = nullptr;     // Options > "&Button Bar"
  QMenu* ToolBar2 = nullptr;       // Options > "ToolBar": where the tool box stands
  QMenu* FileSelector1 = nullptr;  // File > "File Selector"
  QAction *Small1 = nullptr, *Large1 = nullptr;
  QAction *Left1 = nullptr, *Right1 = nullptr, *Floating1 = nullptr;
  QAction *WindowsStyle1 = nullptr, *EnhancedStyle1 = nullptr;
  QAction *DisplayToolLists1 = nullptr, *AutoHideToolBar1 = nullptr, *ShowPreviewPalette1 = nullptr;
  QAction *ShowLayersToolPalette1 = nullptr, *SnapCursortoDrawingGrid1 = nullptr, *SetGrid1 = nullptr;
  QAction *ShowMagnificationGrid1 = nullptr, *UndoOn1 = nullptr, *SetSelectionToolstoAutoCrop1 = nullptr;
  QAction *AntiAliasimageRotation1 = nullptr, *AntiAliasLine1 = nullptr, *DrawfromCenter1 = nullptr;
  QAction *Tile1 = nullptr, *TileVertical1 = nullptr, *Cascade1 = nullptr, *ArrangeIcons1 = nullptr;
  // 0 small buttons without captions, 1 large ones with captions; another value changes nothing
  // and leaves both items unticked.
  void SetButtonBar(int32_t size);
  // The tool box's layout for the tick "Display Tool Lists".
  void ArrangeToolLists();
  void Left1Click();
  void Right1Click();
  void Floating1Click();
  void ToolBar2Click();
  void Options1Click();
  void Window1Click();
  void FileSelector1Click();
  void Tile1Click();
  void TileVertical1Click();
  void Cascade1Click();
  void ArrangeIcons1Click();
  // What follows the flip of an Options tick.
  void OptionToggled(QAction* item);
  // Options > "Set Drawing Grid": the grid dialog fills from and sets back the spacing and the
  // snap tick (false on Cancel). The item is hidden while no dialog is installed.
  std::function<bool(double& x, double& y, bool& snap)> RunGridDialog;
  void SetGrid1Click();
  // A top-level menu opens: the frame's items' states (the commands' own rules run too).
  void MenuBarMainMenuItemClick();
  // The application's message hook: a mouse move outside the tool box hides its bar while
  // "Auto Hide Tool Bar" is ticked and a document is open. Never handles the message.
  bool AppMessage(QObject* target, QEvent* event);
  // Replace opening a web address and downloading (tests); empty: the desktop and the network.
  std::function<bool(const std::string& url)> OpenUrl;
  std::function<bool(std::string& errorText, const std::string& url, TMemoryStream& stream)> DownloadUrl;
  bool StartProgram(const std::string& program) override;
  bool OpenWebAddress(const std::string& url) override;
  std::string HtmlEditorProgram() const override { return HtmlEditor; }
  bool FetchUrl(std::string& errorText, const std::string& url, const std::string& userName,
                const std::string& password, int32_t timeoutMs, TMemoryStream& stream) override;
  bool ShowTipsAtStart() const override { return ShowTips; }
  void SetShowTipsAtStart(bool on) override { ShowTips = on; }
  bool IsFirstActivation() const override { return FirstActivation; }
  void ClearFirstActivation() override { FirstActivation = false; }

  // ---- the layers palette, the tool variants and the Picture menu ----
  // The one layers palette of the run ("LayersForm"), a tool window of the main window.
  TLayersForm* LayersForm = nullptr;
  // The one preview palette of the run ("DropForm"), a tool window of the main window: the
  // active document's layer, and a click that scrolls the document there.
  TDropForm* DropForm = nullptr;
  // The thirteen variant menus by ToolId (nullptr for a tool without variants); the tool box
  // pops them up under its buttons.
  std::array<QMenu*, 18> VariantPopupMenus{};
  QMenu* Edit1 = nullptr;          // "&Edit"
  QMenu* Picture1 = nullptr;       // "&Picture"
  QMenu* Layers1 = nullptr;        // "&Layers"
  QMenu* Effects1 = nullptr;       // "Effec&ts"
  QAction* WebEffects1 = nullptr;  // "Web Effects"
  QMenu* PopupMenu1 = nullptr;     // the "Clear" button's pop-up menu: the "Clear Using" items
  // ---- the Edit menu: undo and redo, the menu's states, Paste From, moving and sizing ----
  QAction* UndoALl1 = nullptr;  // Edit > "Undo All"
  // The Edit menu opens (after MenuBarMainMenuItemClick): its items' states from the clipboard,
  // the active document's edit mode, the pointer tool and the Undo and Redo buttons. Every Edit
  // shortcut is checked the same way before it acts.
  void Edit1Click();
  // Mouse-up on the tool bar's Undo (Redo) button: the left button one step, the right button
  // the list of states under the button; a chosen state is undone (redone) to.
  void ToolButton5MouseUp(Qt::MouseButton button);
  void ToolButton6MouseUp(Qt::MouseButton button);
  // Edit > Undo All: undoes while the Undo button is enabled, at most once per state held.
  void UndoALl1Click() override;
  // The open list of undo or redo states, nullptr when none.
  class TUndoListForm* UndoListForm = nullptr;
  // Edit > Paste From... > "Image - Standard" and "Image - Transparent".
  void NormalClick() override;
  void Transparent1Click() override;
  // The selection panel and its move and resize spinners (shown while the option bar shows it).
  QToolBar* CutPanel = nullptr;
  // Its command buttons: "Extract/Place selected area", "Replicate selected area", "Use region as
  // a Brush" and "Crop selected area".
  QToolButton *SpeedButton5 = nullptr, *SpeedButton38 = nullptr, *SpeedButton15 = nullptr, *SpeedButton54 = nullptr;
  class TFourWaySpinner* OvcFourWaySpinner1 = nullptr;
  class TFourWaySpinner* OvcFourWaySpinner2 = nullptr;
  void OvcFourWaySpinner1Click(int32_t state);
  void OvcFourWaySpinner2Click(int32_t state);
  // The resize spinner's mouse-up changes nothing.
  void OvcFourWaySpinner2MouseUp() {}
  // A click on the main status panel: the selection size dialog.
  void spSkinStatusPanel1Click();
  // The selection panel shows while the active document's option bar shows it.
  void SyncCutPanel();
  // The rotate panel and its "Rotate" bar (0 to 359 degrees), shown while the active document's
  // option bar shows it. A change turns what the active document works on to that angle (status
  // panel 1 and the bar's hint show it); pressing the bar puts every object into quick drawing,
  // releasing it takes them out.
  QWidget* RotatePanel = nullptr;
  QSlider* Trackbar4 = nullptr;
  void TrackBar4Change(int32_t position);
  void Trackbar4MouseDown();
  void Trackbar4MouseUp();
  void SyncRotatePanel();
  // What the command table's rules read, as it is now.
  TCommandState CurrentCommandState() const;
  // The pop-up menus of a right click on the floating selection ("Place Region", "Replicate
  // Region", "Make Region a Brush", "Crop Region") and on a rubber band ("Cut", "Copy",
  // "Delete", "Select All", "Resize"), shown at a screen point.
  QMenu* PopupMenu2 = nullptr;
  QMenu* PopupMenu3 = nullptr;
  void PopupSelectionMenu(bool floating, int32_t screenX, int32_t screenY);
  // ---- the object stack commands (object_commands.cpp): the layers palette's Objects panel and
  // the document's object menu run them on the active document ----
  void SpeedButton12Click();  // send the selected objects to the back
  void SpeedButton7Click();   // delete the selected objects
  // Draws the selected objects into the active layer; deletes them afterwards when Sender is the
  // layers palette's merge-and-delete button.
  void SpeedButton41Click(const QObject* Sender);
  // Frees a slice node of the Internet tab with both of its sub-trees; an absent node does nothing.
  void DeleteAllImageObjects(std::unique_ptr<TSliceNode>& node);
  // The effect items of the Effects menu's sub-menus; each item's Tag (its "Tag" property) is
  // the page the effects dialog opens on.
  std::vector<QAction*> EffectItems;
  // Opening the Effects menu: the sub-menus, "User Defined" and "Plugins" follow the open
  // documents.
  void Effects1Click();
  // The effects dialog on the active document at a page (99: the active layer's shadow). The
  // folder settings take what the dialog chose; OK writes the result into the document.
  void DoEffect(int32_t page) override;
  // Shows the effects dialog modally (1 OK, 2 Cancel); tests drive the dialog instead.
  std::function<int(TEffectsForm&)> RunEffectsDialog;
  // Where the effects dialog finds its pages (empty: the catalogue); tests add their own.
  std::function<const TEffectPage*(const std::string&)> EffectPages;
  QMenu* HiddenKeys1 = nullptr;  // "Hidden Keys": never shown, its items' shortcuts work
  // A variant item chosen: the tool button takes the variant's glyph and Tag, every document
  // brings its tool state in line, the button repaints.
  void VariantItemClick(int32_t toolId, const TVariantItem& item);
  // The Picture menu opens: its items' states.
  void Picture1Click();
  void Duplicate1Click() override;
  // The Layers menu's commands that need the palette and the main window's choosers.
  TBitmapLayer* AddPaletteLayer(const std::string& name) override;
  void ShowLayersPalette() override;
  void DeleteSelectedLayer1Click() override;
  void ImageNewLayer1Click() override;
  // The merge-animations dialog that the layers palette's Merge all opens in frames mode, for an
  // animation of that size; empty while none is installed.
  std::function<void(TChildForm& document, int32_t width, int32_t height)> MergeAnimationsDialog;
  void DrawingToolClick(int32_t toolId) override;
  std::string WorkFolder() const override { return TMainSettings::TempDir; }
  // The text font: the font dialog (QFontDialog; tests replace it) answers the text commands
  // and the text panel's font button, and the font chosen is kept in the settings.
  std::function<bool(TCanvasFont& font)> FontDialog;
  bool ChooseTextFont(TCanvasFont& font) override;
  // The text panel's font button: the active document's texts take the font chosen.
  void FontStyleButtonClick();
  // The text panel's "Radius:" and "Angle:" boxes and its extrusion direction spinner, on the
  // active document (nothing without one).
  void SpinEdit9Change(int32_t radius, int32_t angle);
  void OvcFourWaySpinner5Click(TExtrudeArrow arrow);
  bool RotateAntiAlias() const override { return AntiAlias; }
  void SetRotateAntiAlias(bool on) override { AntiAlias = on; }

  // ---- 3D objects: the hidden renderer, its commands, the solid/hollow choice and the pads ----
  // The one quad-mesh renderer of the run (hidden) and the commands that render through it.
  std::unique_ptr<TGMP> GMP1;
  std::unique_ptr<TObject3dCommands> Object3dCommands;
  // "Object is Solid" (checked at start) and "Object is Hollow", shown while the option bar
  // shows them; the rotation panel with the arrow pads (x, y, z) and the texture file.
  QWidget* EPanel6 = nullptr;
  QRadioButton* RadioButton1 = nullptr;
  QRadioButton* RadioButton2 = nullptr;
  QWidget* Rotate3dPanel = nullptr;
  class TFourWaySpinner* MVStar2 = nullptr;
  class TFourWaySpinner* MVStar3 = nullptr;
  class TFourWaySpinner* MVStar4 = nullptr;
  QLineEdit* Edit6 = nullptr;  // "Select Texture Here"
  QToolButton* TextureButton = nullptr;
  void RadioButton1Click();
  void RadioButton2Click();
  void MVStar2MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift);
  void MVStar3MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift);
  void MVStar4MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift);
  void MVStar4MouseUp();
  bool Rotating3D() const { return Object3dCommands && Object3dCommands->Rotating3D(); }
  // The texture button: a picture file chosen (tests replace the chooser) becomes the texture.
  std::function<bool(std::string& fileName)> ChooseTextureFile;
  void TextureButtonClick();
  // The two panels show while the active document's option bar shows them.
  void SyncRotate3dPanel();

  // ---- File menu: saving, closing and the menu's states ----
  QAction* Save1 = nullptr;           // "&Save", Ctrl+S
  QAction* SaveAs1 = nullptr;         // "Save &As", Ctrl+Alt+S
  QAction* SaveFrameAs1 = nullptr;    // "Save Selected Frame As"
  QAction* SaveasPDFFile1 = nullptr;  // "Save as PDF File"
  QAction* SelectPrinter1 = nullptr;  // "Print"
  QAction* Close2 = nullptr;          // "&Close", Ctrl+E
  QAction* CloseAll1 = nullptr;       // "C&lose All"
  // The File menu's handlers dispatch to the command table's rows.
  void Save1Click();
  void ToolButton4Click();
  void SaveFrameAs1Click();
  void SpeedButton37Click();
  void Close2Click();
  void CloseAll1Click();
  void File1Click();
  // Saves a document under its name, or through Save As in that mode (smSaveAs also for animations).
  void SaveOneDocument(TChildForm* doc, TSaveMode mode);
  // The file operation; false on every failure.
  bool FileOp(const std::string& from, const std::string& to, bool flag, TFileOpKind kind);
  // The active document window, nullptr when none.
  TChildForm* ActiveDocument() const;

  // TCommandHost.
  TEditTarget* ActiveTarget() const override;
  std::vector<TEditTarget*> Targets() const override;
  int32_t RecentFileCount() const override;
  void CloseMainWindow() override;
  QWidget* MainWindow() override { return this; }
  std::string AlbumProgramsDir() const override { return TMainSettings::ViewersDir; }
  void SetInstallerOutputDir(const std::string& folder) override { InstallerOutputDir = folder; }
  std::string ReadSettingText(const std::string& name, const std::string& defaultValue) const override;
  void SetImageDir(const std::string& folder) override { TMainSettings::ImageDir = folder; }
  bool ShowsProgressWindows() const override { return ShowProgressWindows; }
  std::string DownloadFolder() const override { return TMainSettings::TempDir; }
  void OpenPicture(const std::string& fileName) override { OpenImageFile(fileName); }
  TSaveSettings SavingSettings() const override;
  void StoreSavingSettings(const TSaveSettings& settings) override;
  void AddRecentFile(const std::string& fileName) override;
  void RemoveRecentFile(const std::string& fileName) override;
  bool ChooseSaveName(TSaveRequest& request) override;
  void EnableMainWindow(bool enabled) override;
  // The save dialog; false on Cancel. Tests replace it; empty: the platform's file dialog.
  std::function<bool(struct TSaveRequest&)> SaveDialog;

  // ---- File menu: new documents, conversions, recent files, internet, PDF ----
  // The running number of untitled documents.
  int32_t UntitledCount = 1;
  QAction* New1 = nullptr;                     // "&New", Ctrl+N
  QAction* ToolButton1 = nullptr;              // "New"
  QAction* Newanimationfromimage1 = nullptr;   // "New animation from image"
  QAction* OpenImageafterResizing1 = nullptr;  // "Open Image after Resizing"
  QAction* OpenImageasAnimation1 = nullptr;    // "Open Image as Animation"
  QAction* OpenImagefromInternet1 = nullptr;   // "Open Image from Internet"
  QMenu* Reopen1 = nullptr;                    // "Reopen": the recent files
  // File > New: asks for the size and colours and makes an untitled document.
  void ToolButton1Click() override;
  // One animation frame per chosen picture.
  void Newanimationfromimage1Click() override;
  // Resized copies of the chosen pictures, each opened as a document.
  void OpenImageafterResizing1Click() override;
  // One picture cut into equal vertical strips, each a frame.
  void DivideImage1Click() override;
  void OpenImagefromInternet1Click();
  void SaveasPDFFile1Click() override;
  void SelectPrinter1Click() override;
  // The page layout over the open documents, with the main window's settings and save dialog.
  std::unique_ptr<class TLayoutform> MakeLayoutForm();
  // A recent file chosen in "Reopen": opened when it still exists.
  void MRUFileList1MRUItemClick(const std::string& fileName);
  // The recent files from and to their registry key.
  void LoadRecentFiles();
  void SaveRecentFiles() const;
  // ---- File menu: acquisition from scanners, cameras and the screen ----
  QAction* SelectScanner1 = nullptr;             // "Select TWAIN device"
  QAction* Acquire1 = nullptr;                   // "Acquire from TWAIN device"
  QAction* AcquirefromDigitalCamera1 = nullptr;  // "Acquire from Digital Camera"
  QAction* CaptureDesktop1 = nullptr;            // "Capture Entire Desktop"
  QAction* CaptureActiveWindow1 = nullptr;       // "Capture Active Window"
  QAction* CaptureActiveObject1 = nullptr;       // "Capture Window Object"
  QAction* CaptureSelection1 = nullptr;          // "Capture from Selection"
  // "Select TWAIN device": the device list; the device chosen is the one the routes other than
  // the component's scan from (UseAltTwain 0 changes nothing else).
  void SelectScanner1Click() override;
  // "Acquire from TWAIN device" by UseAltTwain: 0 the component route; else the device list,
  // then that route's scan of one page.
  void Acquire1Click() override;
  // The component route: a new scanner session, the device list every time, the scan dialog, and
  // one document per page delivered (TwainAcquire). "Twain is not installed." when no scanner
  // library starts; Cancel and an empty device list end it silently.
  void AcquirefromDigitalCamera1Click() override;
  // The capture items (TCaptureItem): the main window is minimised, and after CaptureDelay ms the
  // desktop, the foreground window, the window under a chosen point or a dragged rectangle
  // becomes a new document; a capture that gives nothing makes none.
  void AcquirefromScreenCapture1Click(int32_t item) override;
  // The routes of UseAltTwain 1, 2 and any other: one page from the device chosen (the first
  // device while none is), each silent on every failure.
  void ImageEnTwain();
  void ImageMantwain();
  void PlainTwain();
  // The component route's event: one new document of each delivered picture; Cancel stays false
  // so that a feeder goes on delivering.
  void TwainAcquire(QObject* sender, int32_t index, const TBitmap32& image, bool& cancel);
  // The device the routes other than the component's scan from; the resolution of the last scan.
  std::string ScanDevice;
  int32_t ScanDpiX = 0, ScanDpiY = 0;
  // Where scanners and the screen are reached (tests put doubles here); empty: the system's.
  std::function<std::unique_ptr<TScanner>()> MakeScanner;
  std::function<std::unique_ptr<TScreenGrabber>()> MakeGrabber;
  // The capture window over the desktop picture: a point (pickPoint) or a dragged rectangle in
  // desktop coordinates; false on Esc. Empty: the program's own full-screen window.
  std::function<bool(const TBitmap32& desktop, const QPoint& origin, bool pickPoint, QRect& chosen)> ChooseCaptureArea;
  // The wait between minimising the main window and reading the screen.
  int32_t CaptureDelay = 500;
  // TCommandHost: one file to open through the selector or the skinned open dialog; tests answer
  // the dialog through OpenFileDialog (the selector through OpenSelector).
  bool ChooseOpenFile(const std::string& title, const std::string& folder, const std::string& selectorFilter,
                      const std::string& dialogFilter, std::string& fileName) override;
  std::function<bool(TOpenRequest&)> OpenFileDialog;
  // Shows a dialog of the File commands modally: 1 OK, 2 Cancel. Tests answer it instead.
  std::function<int(QDialog&)> RunModal;
  // Whether Open Image as Animation shows its progress window; each frame k of n asks
  // FrameProgress first when set (false stops making frames, as Stop does).
  bool ShowProgressWindows = true;
  std::function<bool(int32_t k, int32_t n)> FrameProgress;
  int RunDialog(QDialog& dialog) override;

  // A handed-over text: every piece before a "|", in the sender's folder.
  void ReceiveHandOver(const std::string& senderFolder, const std::string& text);
  // Each line of a macro is opened as it stands.
  void WWW_OpenURLExecuteMacro(const std::vector<std::string>& lines);

  // Picture `index` of the cursor library to FileName; false when nothing was written
  // (`NoMouse` off, index below 0 or past the library).
  bool ExtractCursor(const std::string& fileName, int32_t index);
  // Takes the ten interface cursors from the cursor library with the given picture numbers.
  void LoadInterfaceCursors(const std::array<int32_t, 10>& indexes);

  // Options > "Set Preferences...": the preferences dialog filled from the settings; OK copies
  // its controls back and applies them at once.
  QAction* SetPreferences1 = nullptr;
  void SetPreferences1Click();
  // Adjusts what the preferences dialog is given (its choosers) before it opens (tests).
  std::function<void(struct TPrefServices&)> AdjustPreferences;
  // Shows a skin folder, or the built-in look for an empty name, and colours the dock sites.
  void LoadInterfaceSkin(const std::string& folder);

  // Holds back the hints (tool tips) of the main window's own controls while ShowHints is off.
  bool eventFilter(QObject* watched, QEvent* event) override;

  // TMainServices.
  int32_t Language() const override { return TMainSettings::Language; }
  bool AlwaysCenter() const override { return TMainSettings::AlwaysCenter; }
  std::array<int32_t, 4> MainWindowDelta() const override { return TMainSettings::WindowDelta; }
  const TSkinData* SkinData() const override;
  int32_t SkinFormPictureIndex() const override { return skinFormPictureIndex_; }

  // The files this run made that the sweep at start leaves alone.
  const std::set<std::string>& OwnWorkFiles() const { return ownWorkFiles_; }
  const std::vector<std::string>& CommandLine() const { return args_; }

  // Runs once, right after the first activation opened the command line's files.
  std::function<void()> OnFirstActivation;

  // ---- the main window's timer ----
  // Timer1, 1 ms, off at start: each tick does the first job that applies to the active document
  // (the playing animation's next frame, the floating text's place in the status bar, auto-scroll
  // of a rubber band past the view's edge, a stamp while the button is held); with none of them
  // it shows the slide-out colour picker when the tool box asked for it. Off while a tick runs.
  QTimer* Timer1 = nullptr;
  void Timer1Timer();
  // The tool box asks for the slide-out colour picker.
  void RequestSlideout();
  bool SlideoutDue = false;
  // Shows the slide-out picker modally (1 OK, 2 Cancel); empty: its own pop-up loop. Tests answer.
  std::function<int(class TPaletteSlideout&)> RunSlideout;

  // ---- the object file (main_objects.cpp) ----
  // Edit > "Save Object", "Open Object" and "Save Image with Objects"; the scissor's "Shape"
  // outline read from an object file.
  void SaveObject1Click();
  void LoadObject1Click();
  void SaveImageandObjects1Click();
  void button1Click();
  // The folder the object dialogs start in; the user's own objects folder is made on first use.
  std::string ObjectFolder() const override;
  void SetObjectFolder(const std::string& folder) override { ObjectDir = folder; }
  bool UsesFileSelectors() const override { return UseMVStyle; }
  bool ObjectsWithImage() const override { return OpeningWithImage; }
  void SetObjectsWithImage(bool on) override { OpeningWithImage = on; }
  bool ChooseOpenFiles(const std::string& title, const std::string& folder, const std::string& selectorFilter,
                       const std::string& dialogFilter, bool multiSelect, std::vector<std::string>& names) override;
  void RenderObjectMesh(TEditTarget& doc, TBitmapLayer& layer) override;

  // ---- the animation dialogs ----
  // The merge-animations dialog on a document (Merge all of the layers palette in frames mode).
  void RunMergeAnimations(TChildForm& document);
  // The add-sound dialog with the document's sound file; true on OK with the file named.
  bool RunAddSound(std::string& fileName);
  // The animation-effects dialog made and prepared for a document as its frame strip opens it:
  // the current frame, the texture folder, the paper colour, the font dialog's font and the work
  // image its wipe preview plays. The caller shows it (RunDialog) and reads it on OK.
  std::unique_ptr<class TAniEffectForm> AnimationEffectsDialog(TChildForm& document);
  // The frame strip's Effects button: the dialog, then on OK the chosen effect over the frames.
  void RunAnimationEffects(TChildForm& document);
  // The main window's media player (the animations' sound, the sound test); silent without
  // sound output.
  class TMediaPlayerPort& MediaPlayer1();

 signals:
  // The window was closed for good (the close was allowed).
  void Closed();

 protected:
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  friend class TMainFormBrowserHost;
  // Timer1 and its jobs.
  void BuildTimer1();
  // The merge-animations dialog installed for the layers palette.
  void BuildAnimationDialogs();
  bool Timer1DocumentJob(TChildForm& doc);
  void ShowSlideout();
  friend class TPenPanel;
  friend class TMainDocumentHost;
  // The menus' and the tool bar's actions from the command table.
  void BuildCommands();
  QMenu* CommandMenu(TCommandPlace place) const;
  void UpdateCommandStatesSoon();
  void WatchForCommandStates(QObject* watched, QEvent* event);
  void RebuildReopenMenu();
  // The effect items into the Effects menu's sub-menus.
  void BuildEffectsMenu();
  // Asks for pictures as the conversion commands do; false on Cancel.
  bool ChoosePictures(bool multiSelect, const std::string& selectorFilter, const std::string& dialogFilter,
                      bool keepWindow, std::vector<std::string>& names, const std::string& title = "Select an Image");
  // The same with the title, folder and selection of the request given.
  bool ChooseFiles(TOpenRequest& request, const std::string& selectorFilter, const std::string& dialogFilter,
                   bool keepWindow, std::vector<std::string>& names);
  // A new document window for a conversion or New, made the main window's way.
  TChildForm* MakeDocument();
  // Hooks a new document window to the main window (strip, sound, tool-bar states).
  void AttachDocument(TChildForm* doc);
  void ApplyMaximizeRule(TChildForm* doc);
  // Sizes a new document window to its picture within the client area.
  void FitDocumentWindow(TChildForm* doc, int32_t width, int32_t height, int32_t bottomMargin, int32_t extraHeight);
  // Brings the tool state in line and shows the window by the maximize rule.
  void ShowNewDocument(TChildForm* doc);
  // The dock sites take the colour of the skin's main picture at (30, 50).
  void ColorDockSites();
  // How a new document of an acquired picture is made: which route brought it.
  enum class TAcquiredBy { ImagePack, ImagingLibrary, Plain, Component, Capture };
  // A new untitled, modified document of the picture in one layer "Background", its rulers at
  // the larger of 75 and the resolution given (90 for a capture).
  TChildForm* NewAcquiredDocument(const TBitmap32& picture, int32_t dpiX, int32_t dpiY, TAcquiredBy by);
  // A scanner session of the system's (or the tests'); the device list and the scan dialog.
  std::unique_ptr<TScanner> StartScanner();
  bool ChooseScanDevice(TScanner& scanner, std::string& device);
  // One page of the chosen device through the route's differences.
  void ScanOnePage(TAcquiredBy by);
  TMainFormBrowserHost browserHost_{*this};
  TMainFillServices fillServices_{*this};
  void Trace(const std::string& text);
  void ApplySettings();
  void FillBrushList(const std::string& folder);
  TSettingsEnvironment Environment() const;
  TPaletteWindow* Palette(const std::function<TPaletteWindow*()>& get) const;

  void BuildDocumentCommands();
  // The Edit menu's and the Undo and Redo buttons' wiring, the selection panel.
  void BuildEditCommands();
  void BuildRotatePanel();
  // Pastes a picture file into the active document (Paste From).
  void PasteFromFile(bool transparent);
  void BuildLayersPalette();
  void BuildPreviewPalette();
  // The renderer, the 3D commands and their two panels.
  void BuildObject3dPanel();
  void BuildVariantMenus();
  void BuildFrame();
  // The frame's ticks, button size and tool lists from the settings read.
  void ApplyFrameSettings();
  // The window's least size: 640 x 480, or what its layout needs when that is more.
  void KeepSizeLimits();
  // The setting an Options tick stands for takes the tick.
  void ApplyOption(QAction* item, bool on);

  std::vector<std::string> args_;
  TMainFormParts parts_;
  std::unique_ptr<TMainDocumentHost> documentHost_;
  TMainPaintingHost* paintingHost_ = nullptr;  // a child object of the window
  QMediaPlayer* mediaPlayer_ = nullptr;        // the sound of animations, made when first needed
  std::shared_ptr<class TMediaPlayerPort> mediaPort_;
  std::set<std::string> ownWorkFiles_;
  std::unique_ptr<TSkinData> skin_;
  std::unique_ptr<TspSkinOpenPictureDialog> OpenPictureDialog1;
  int32_t skinFormPictureIndex_ = 21;
  // The action of each row of the command table (nullptr for a place the window has not).
  std::vector<QAction*> commandActions_;
  bool commandStatesPending_ = false;
  bool shown_ = false;
  bool destroyed_ = false;
};

// The one main window of the run; nullptr before it is made and after it is gone.
extern TMainForm* MainForm;

}  // namespace brm
