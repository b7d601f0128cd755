// The command table: every command of the main window's menus and of its tool bar, one row each
// with its caption (with its "&" accelerator), shortcut, handler and enabling rule. The main
// window builds its menus and tool-bar buttons from the table and brings every action's state in
// line from the rules whenever a document changes or becomes active and just before a shortcut
// fires. Commands act on the active document through the edit target and on the main window
// through TCommandHost, which the main window implements.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document/document_saving.h"
#include "platform/canvas.h"
#include "raster/bitmap32.h"
#include "raster/palette.h"

class QDialog;
class QWidget;

namespace brm {

class TBitmapLayer;
class TEditTarget;
class TMemoryStream;

// Where a command shows: a menu of the menu bar or the main tool bar.
// HiddenKeys: shortcuts only (an invisible menu); ClearPopup: the pop-up menu of the tool bar's
// "Clear" button.
enum class TCommandPlace : int32_t {
  File,
  Edit,
  Picture,
  Layer,
  Effects,
  View,
  Window,
  Help,
  Tools,
  ToolBar,
  HiddenKeys,
  ClearPopup
};

// What the commands reach of the main window.
class TCommandHost {
 public:
  virtual ~TCommandHost() = default;

  // The active document, nullptr when none; every open document, the last opened first.
  virtual TEditTarget* ActiveTarget() const = 0;
  virtual std::vector<TEditTarget*> Targets() const = 0;
  // The entries of the recent-files list.
  virtual int32_t RecentFileCount() const = 0;
  // Closes the main window; every document's close query runs first.
  virtual void CloseMainWindow() = 0;
  // The main window (the owner of the commands' dialogs), and a dialog shown modally over it:
  // 1 OK, 2 Cancel.
  virtual QWidget* MainWindow() = 0;
  virtual int RunDialog(QDialog& dialog) = 0;
  // The folder of the album programs built, and where the last installer was written.
  virtual std::string AlbumProgramsDir() const = 0;
  virtual void SetInstallerOutputDir(const std::string& folder) = 0;
  // A text of the editor's settings section; its default when there is none.
  virtual std::string ReadSettingText(const std::string& name, const std::string& defaultValue) const = 0;
  // The folder image choosers start in (set back by dialogs that browse for pictures).
  virtual void SetImageDir(const std::string& folder) = 0;
  // Whether long work shows its progress window; the folder downloads are kept in.
  virtual bool ShowsProgressWindows() const = 0;
  virtual std::string DownloadFolder() const = 0;
  // Opens a picture file into a new document window; the opener's errors pass on.
  virtual void OpenPicture(const std::string& fileName) = 0;

  // Saving: the main window's settings that saving reads (copied) and writes back, its
  // recent-files list, its save dialog (false on Cancel) and its enabled state.
  virtual TSaveSettings SavingSettings() const = 0;
  virtual void StoreSavingSettings(const TSaveSettings& settings) = 0;
  virtual void AddRecentFile(const std::string& fileName) = 0;
  virtual void RemoveRecentFile(const std::string& fileName) = 0;
  virtual bool ChooseSaveName(TSaveRequest& request) = 0;
  virtual void EnableMainWindow(bool enabled) = 0;

  // The main window's own commands, whose dialogs and windows belong to it.
  virtual void ToolButton1Click() = 0;              // File > New
  virtual void ToolButton2Click() = 0;              // File > Open
  virtual void Newanimationfromimage1Click() = 0;   // File > New animation from image
  virtual void OpenImageafterResizing1Click() = 0;  // File > Open Image after Resizing
  virtual void DivideImage1Click() = 0;             // File > Open Image as Animation
  virtual void SaveasPDFFile1Click() = 0;           // File > Save as PDF File
  virtual void SelectPrinter1Click() = 0;           // File > Print
  // File > "Select TWAIN device", "Acquire from TWAIN device", "Acquire from Digital Camera" and
  // the items of "Acquire from Screen Capture" (TCaptureItem: desktop, active window, window
  // object, selection).
  virtual void SelectScanner1Click() {}
  virtual void Acquire1Click() {}
  virtual void AcquirefromDigitalCamera1Click() {}
  virtual void AcquirefromScreenCapture1Click(int32_t item) { (void)item; }
  // Asks for one file to open, titled, starting in a folder: through the program's own selector
  // with `selectorFilter` when the UseMVStyle setting is on, else through the skinned open dialog
  // with `dialogFilter`, an empty name and the dialogs' background picture. The selector's name
  // keeps its trailing "|". False on Cancel.
  virtual bool ChooseOpenFile(const std::string& title, const std::string& folder, const std::string& selectorFilter,
                              const std::string& dialogFilter, std::string& fileName) {
    (void)title, (void)folder, (void)selectorFilter, (void)dialogFilter, (void)fileName;
    return false;
  }
  virtual void Restore1Click() = 0;    // Help > Repair Brightmere
  virtual void Duplicate1Click() = 0;  // Picture > Duplicate
  // The tool box's click on a tool button (ToolId): pending edits committed, the tool state
  // brought in line on the active document.
  virtual void DrawingToolClick(int32_t toolId) = 0;
  // The private work folder of numbered work files.
  virtual std::string WorkFolder() const = 0;
  virtual void SetPalette1Click() = 0;  // Picture > Set Palette...
  // Edit > Paste > Paste as new Image: a new untitled document holding the clipboard's picture.
  virtual void PasteasnewImage1Click() {}
  // Edit > Undo All: undoes until nothing is left to undo.
  virtual void UndoALl1Click() {}
  // Edit > Paste From... > Image - Standard and Image - Transparent: a picture file chosen and
  // pasted as a new floating selection.
  virtual void NormalClick() {}
  virtual void Transparent1Click() {}
  // "Use region as a Brush": the picture becomes the current entry of the stamp list, the stamp
  // preview's picture, and the brush list loses its selection.
  virtual void UseAsStamp(const TBitmap32& picture) { (void)picture; }
  // The layers palette's mask holder keeps a copy of a mask (one for the whole run).
  virtual void KeepMask(const TBitmap32& mask) { (void)mask; }
  // The main window's font dialog for text, starting from and returning `font` (false on
  // Cancel); the font chosen becomes the text font of the program.
  virtual bool ChooseTextFont(TCanvasFont& font) {
    (void)font;
    return false;
  }
  // The main window's anti-alias choice of turning pictures (kept with the settings).
  virtual bool RotateAntiAlias() const = 0;
  virtual void SetRotateAntiAlias(bool on) = 0;

  // Help and outside programs. A program is started directly, never through a shell (false when
  // it could not start); an address opens in the desktop's browser.
  virtual bool StartProgram(const std::string& program) = 0;
  virtual bool OpenWebAddress(const std::string& url) = 0;
  virtual std::string HtmlEditorProgram() const = 0;
  // Downloads an address as FetchUrlToStream does.
  virtual bool FetchUrl(std::string& errorText, const std::string& url, const std::string& userName,
                        const std::string& password, int32_t timeoutMs, TMemoryStream& stream) = 0;
  // The ShowTips setting; the first-activation flag the about box reads.
  virtual bool ShowTipsAtStart() const = 0;
  virtual void SetShowTipsAtStart(bool on) = 0;
  virtual bool IsFirstActivation() const = 0;
  virtual void ClearFirstActivation() = 0;

  // The dither choice of Picture > "Dithering Options" (the Dithermethod setting: 0 None,
  // 1 Burkes, 2 Bayer, 3 Floyd, 4 Median; another value checks none of the items). Choosing one
  // checks its item and unchecks the other four.
  virtual int32_t DitherMethod() const { return 1; }
  virtual void SetDitherMethod(int32_t method) { (void)method; }
  // The palette editor for a palette of the user's (16 or 256 entries; 0 keeps the size the
  // document's colour depth gives): true on OK with the edited palette.
  virtual bool ChooseUserPalette(int32_t size, TPaletteEntries& chosen) {
    (void)size, (void)chosen;
    return false;
  }
  // A new document window of the picture (copied, made 24-bit opaque) in one layer of that name,
  // captioned as given, with the colour-depth code and its label, 90 dots per inch, the program
  // palette as its own, made and shown as a duplicated document; modified as asked. nullptr
  // when the host makes no documents.
  virtual TEditTarget* NewPictureDocument(const TBitmap32& picture, const std::string& layerName,
                                          const std::string& caption, int32_t depthCode, bool modified) {
    (void)picture, (void)layerName, (void)caption, (void)depthCode, (void)modified;
    return nullptr;
  }
  // The effects dialog on the active document at the page of that number (99: "Brightness" on
  // the shadow of the active layer).
  virtual void DoEffect(int32_t page) = 0;
  // ---- the layers palette and the Layers menu's commands that need it ----
  // The palette's AddLayer on the active document (its row becomes the selected one); nullptr
  // without a document.
  virtual TBitmapLayer* AddPaletteLayer(const std::string& name) = 0;
  // The layers palette is shown.
  virtual void ShowLayersPalette() = 0;
  // Layers > Delete Selected Layer: the palette's delete button, with its questions.
  virtual void DeleteSelectedLayer1Click() = 0;
  // Layers > Import Layer and Edit > Paste From > Image - New Layer: chosen pictures float over
  // new layers of the active document.
  virtual void ImageNewLayer1Click() = 0;
  // ---- the object file ----
  // The folder the object dialogs start in ("ObjectDir").
  virtual std::string ObjectFolder() const { return {}; }
  virtual void SetObjectFolder(const std::string& folder) { (void)folder; }
  // The file choosers are the program's own selectors ("UseMVStyle").
  virtual bool UsesFileSelectors() const { return false; }
  // The object file goes with the image: set around opening an image and Save Image with Objects.
  virtual bool ObjectsWithImage() const { return false; }
  virtual void SetObjectsWithImage(bool on) { (void)on; }
  // Asks for files to open as ChooseOpenFile does, several when multiSelect; false on Cancel.
  virtual bool ChooseOpenFiles(const std::string& title, const std::string& folder, const std::string& selectorFilter,
                               const std::string& dialogFilter, bool multiSelect, std::vector<std::string>& names) {
    (void)title, (void)folder, (void)selectorFilter, (void)dialogFilter, (void)multiSelect, (void)names;
    return false;
  }
  // A 3D object's mesh drawn into its layer by the main window's renderer.
  virtual void RenderObjectMesh(TEditTarget& doc, TBitmapLayer& layer) { (void)doc, (void)layer; }
};

// What an enabling rule reads.
struct TCommandState {
  const TEditTarget* Active = nullptr;  // the active document
  int32_t Documents = 0;                // open documents
  int32_t RecentFiles = 0;              // entries of the recent-files list
  bool UndoButton = false;              // the tool bar's Undo and Redo buttons are enabled
  bool RedoButton = false;
};

struct TCommand {
  const char* Name;  // the action's name, as the main window's member is named ("Save1")
  TCommandPlace Place;
  const char* Caption;   // the menu's or the button's text, with its "&" accelerator
  const char* Shortcut;  // nullptr: none
  const char* Hint;      // the tool tip; nullptr: none
  void (*Handler)(TCommandHost& host);
  bool (*Enabled)(const TCommandState& state);  // nullptr: always enabled
  bool (*Visible)(const TCommandState& state);  // nullptr: always shown
  bool SeparatorBefore;                         // a menu separator goes before the command
  bool Submenu;  // the row is a sub-menu: the rows naming it as Parent (Paste) or the main window (Reopen) fill it
  const char* Parent = nullptr;  // the Name of the sub-menu row it sits in; nullptr: the place's menu
  bool Checkable = false;        // a check item (the host keeps its check mark)
  const char* Icon = nullptr;    // a tool-bar button's picture, by its icon-theme name
};

// Every command, place by place, each place's rows in their order on the screen.
const std::vector<TCommand>& CommandTable();
// The row of a name; nullptr when there is none.
const TCommand* FindCommand(const std::string& name);
// The rows of one menu file.
std::vector<TCommand> FileMenuCommands();
std::vector<TCommand> EditMenuCommands();
std::vector<TCommand> PictureMenuCommands();
std::vector<TCommand> EffectsMenuCommands();
std::vector<TCommand> ToolsMenuCommands();
std::vector<TCommand> LayerMenuCommands();
std::vector<TCommand> HelpMenuCommands();
std::vector<TCommand> ToolBarCommands();
std::vector<TCommand> HiddenKeyCommands();

// The rules the menus share.
bool AnyDocumentOpen(const TCommandState& state);
bool ActiveDocumentOpen(const TCommandState& state);

}  // namespace brm
