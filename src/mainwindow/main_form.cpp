/*
 * Builds the main window, starts it up and takes it down. The constructor lays out the widgets,
 * registers the window with the program-wide services and ends in FormCreate, which loads cursors,
 * settings, palette and skin. The first show event places the palettes through FormShow and queues
 * FormActivate, which opens the files named on the command line. Closing first asks the documents
 * through FormCloseQuery and then saves the settings in FormClose. The destructor deletes the
 * document windows before FormDestroy frees the shared masks, because documents still reach the
 * window while they go.
 */
#include "mainwindow/main_form.h"

#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QInputDevice>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include "codecs/postscript_reader.h"
#include "codecs/skin_data.h"
#include "codecs/tif_lzw.h"
#include "document/child_form.h"
#include "files/browsers/selector_logic.h"
#include "files/browsers/skinned_dialogs.h"
#include "mainwindow/cursor_library.h"
#include "mainwindow/instance_handover.h"
#include "mainwindow/main_documents.h"
#include "mainwindow/object_panels.h"
#include "mainwindow/pen_panel.h"
#include "mainwindow/settings_section.h"
#include "mainwindow/tool_cursors.h"
#include "mainwindow/work_files.h"
#include "platform/registry_store.h"
#include "platform/user_paths.h"
#include "raster/bitmap32.h"
#include "raster/palette.h"
#include "shared/controls/mdi_tabs_bar.h"
#include "shared/dialogs/alert.h"
#include "shared/dialogs/ask.h"
#include "shared/shared_routines.h"
#include "tools/tool_handlers.h"
#include "views/image32.h"

namespace brm {

// Set by the constructor before FormCreate runs, and cleared by the destructor only if it still
// points at the window being destroyed.
TMainForm* MainForm = nullptr;

namespace {

// Only args[1] counts, so the switch has no effect further along the command line.
bool IsTraceSwitch(const std::vector<std::string>& args) {
  return args.size() > 1 && (args[1] == "/t" || args[1] == "/T");
}

// A dock site: a panel beside the document area whose width follows what is docked in it.
QWidget* MakeDockSite(QWidget* parent, const char* name) {
  auto* panel = new QWidget(parent);
  panel->setObjectName(name);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // An empty site takes no room; SizeDockPanel and FormShow widen it later.
  panel->setFixedWidth(0);
  return panel;
}

// Packs a colour with red in the low byte: red 255, green 128, blue 0 gives 0x0080FF.
int32_t WinColorOf(const QColor& c) {
  return int32_t(uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16);
}

// The read-only "ClipArt" folder: the user's data folder first, then the installed data, then
// beside the program.
std::string ClipArtFolder() { return FindProgramDataDir("ClipArt"); }

}  // namespace

TMainForm::TMainForm(std::vector<std::string> args, TMainFormParts parts, QWidget* parent)
    : QMainWindow(parent), args_(std::move(args)), parts_(std::move(parts)), skin_(std::make_unique<TSkinData>()) {
  setWindowTitle("Brightmere Verdant");
  // Has to be known before FormCreate, whose Trace calls stay silent without it.
  TracingStart = IsTraceSwitch(args_);
  // The document windows' mouse surfaces hand each step to the tool that is down.
  RegisterTools(ToolTable());

  auto* central = new QWidget(this);
  auto* row = new QHBoxLayout(central);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  Panel2 = MakeDockSite(central, "Panel2");
  MDIClient = new QMdiArea(central);
  spSkinPanel1 = MakeDockSite(central, "spSkinPanel1");
  row->addWidget(Panel2);
  // The stretch of 1 gives the document area all the width that the two fixed-width dock sites
  // leave.
  row->addWidget(MDIClient, 1);
  row->addWidget(spSkinPanel1);
  setCentralWidget(central);

  StatusBar1 = new QStatusBar(this);
  setStatusBar(StatusBar1);
  // The tabs take what the status panels leave; a passing message does not hide them.
  spSkinMDITabsBar1 = new TMdiTabsBar(MDIClient, StatusBar1);
  spSkinMDITabsBar1->setObjectName("spSkinMDITabsBar1");
  StatusBar1->addPermanentWidget(spSkinMDITabsBar1, 1);

  // Never meant to be seen: it holds the paths of the brush pictures that FillBrushList finds.
  listbox1 = new QListWidget(this);
  listbox1->setToolTip("Brush List");
  listbox1->hide();

  File1 = menuBar()->addMenu("&File");
  Edit1 = menuBar()->addMenu("&Edit");
  Picture1 = menuBar()->addMenu("&Picture");
  Layers1 = menuBar()->addMenu("&Layers");
  Effects1 = menuBar()->addMenu("Effec&ts");
  Tools1 = menuBar()->addMenu("&Tools");
  Help1 = menuBar()->addMenu("&Help");
  // Never shown: its items are there for their shortcuts.
  HiddenKeys1 = new QMenu("Hidden Keys", this);
  HiddenKeys1->setObjectName("HiddenKeys1");
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName("PopupMenu1");
  BuildLayersPalette();
  BuildPreviewPalette();
  BuildVariantMenus();
  BuildDocumentCommands();
  BuildRotatePanel();
  PenPanel = new TPenPanel(*this);
  ObjectPanels = new TObjectPanels(*this);
  PenBar = new QToolBar("Pen", this);
  PenBar->setObjectName("PenBar");
  // The panel scrolls sideways in a narrow window rather than widen it.
  auto* penScroller = new QScrollArea(PenBar);
  penScroller->setWidget(PenPanel);
  penScroller->setWidgetResizable(true);
  penScroller->setFrameShape(QFrame::NoFrame);
  penScroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The height leaves room for the horizontal scroll bar below the panel. As the vertical bar is
  // switched off, a bar that took its height from the panel would cut off the bottom controls with
  // no way to reach them.
  penScroller->setFixedHeight(PenPanel->sizeHint().height() + penScroller->horizontalScrollBar()->sizeHint().height());
  penScroller->setMinimumWidth(120);
  PenBar->addWidget(penScroller);
  // The pen panel is wide: it takes a row of its own under the main tool bar.
  addToolBarBreak(Qt::TopToolBarArea);
  addToolBar(Qt::TopToolBarArea, PenBar);
  // The option panels that tools show (shapes and shadows, 3D bodies, rotation, pasting) share a
  // row under the pen panel, so that they never squeeze the main tool bar off the screen.
  addToolBarBreak(Qt::TopToolBarArea);
  for (QToolBar* bar : findChildren<QToolBar*>(Qt::FindDirectChildrenOnly)) {
    if (bar == ToolBar1 || bar == PenBar || toolBarArea(bar) != Qt::TopToolBarArea) continue;
    // The hidden state is read before the bar moves to the new row and put back afterwards, so a
    // panel that waits for its tool does not appear just because it was moved.
    const bool hidden = bar->isHidden();
    addToolBar(Qt::TopToolBarArea, bar);
    bar->setHidden(hidden);
  }

  // The window is registered everywhere before FormCreate, so that code called during start-up,
  // such as the tool box factory, can already reach it. FormCreate comes last because it uses the
  // pen panel, the object panels and the menus built above.
  MainForm = this;
  SetMainServices(this);
  SetBrowserHost(&browserHost_);
  SetToleranceFillServices(&fillServices_);
  qApp->installEventFilter(this);
  FormCreate();
}

TMainForm::~TMainForm() {
  // Document windows reach the main window through its host: they go first, those closed but
  // still waiting for their deferred deletion (no longer in the area's list) included.
  for (QMdiSubWindow* w : MDIClient->subWindowList()) delete w;
  // Both loops walk a list made beforehand, so deleting a window does not disturb the iteration.
  for (TChildForm* w : MDIClient->findChildren<TChildForm*>()) delete w;
  FormDestroy();
  // Each registration is withdrawn only if it is still this window's own; one that has since been
  // replaced by another object stays in place.
  if (MainForm == this) MainForm = nullptr;
  if (&MainServices() == static_cast<TMainServices*>(this)) SetMainServices(nullptr);
  if (&BrowserHost() == &browserHost_) SetBrowserHost(nullptr);
  if (&ToleranceFillServices() == &fillServices_) SetToleranceFillServices(nullptr);
}

// The settings are read anew at each call, so a folder or colour changed while the program runs
// reaches the file browsers without any notice to them.
bool TMainFormBrowserHost::UseMVStyle() const { return form_.TMainSettings::UseMVStyle; }
bool TMainFormBrowserHost::AlwaysCenter() const { return form_.TMainSettings::AlwaysCenter; }
std::array<int32_t, 4> TMainFormBrowserHost::WindowDelta() const { return form_.TMainSettings::WindowDelta; }
std::string TMainFormBrowserHost::TempDir() const { return form_.TMainSettings::TempDir; }
std::string TMainFormBrowserHost::ImageDir() const { return form_.TMainSettings::ImageDir; }
int32_t TMainFormBrowserHost::bkColor() const { return form_.TMainSettings::bkColor; }
int32_t TMainFormBrowserHost::MemoColor() const { return form_.SkinMemoColor(); }
TColor32 TMainFormBrowserHost::PaperColor() const { return TColor32(uint32_t(form_.TMainSettings::PaperColor)); }
const TBitmap32* TMainFormBrowserHost::ActiveDocumentImage() const {
  // The view picture of the active document window, nullptr when none is open.
  const TChildForm* doc = form_.ActiveDocument();
  return doc ? doc->ImgView321->Bitmap() : nullptr;
}
TEBackImage* TMainFormBrowserHost::BackImage() const { return form_.TMainServices::BackImage(); }

void TMainForm::Trace(const std::string& text) {
  // With the trace switch each start-up step shows its text in a message box, so the last text
  // seen tells how far FormCreate got.
  if (TracingStart) PlainMessageBox(QGuiApplication::applicationDisplayName().toStdString(), text);
}

// A skin object without pictures counts as no skin, so callers such as ColorDockSites need a
// single null test.
const TSkinData* TMainForm::SkinData() const { return skin_->PictureCount() > 0 ? skin_.get() : nullptr; }

std::string TMainForm::getdatadir() const { return ExtractDir(UserDataDir()); }

TSettingsEnvironment TMainForm::Environment() const {
  TSettingsEnvironment env;
  env.ProgramDir = ProgramDir();
  // The XDG pictures folder when it exists, else the home folder.
  env.PicturesDir = UserPicturesFolder();
  if (!DirExists(env.PicturesDir)) env.PicturesDir = QDir::homePath().toStdString();
  env.DataDir = getdatadir();
  env.WorkDir = PrivateWorkDir();
  env.CursorLibrary = FindProgramDataFile("interface.cul");
  const QRect g = geometry();
  // Left, top, width, height: the same order as WindowBounds, which ApplySettings passes to
  // setGeometry.
  env.CurrentWindow = {g.left(), g.top(), g.width(), g.height()};
  env.MemoColor = WinColorOf(palette().color(QPalette::Base));
  return env;
}

// The getter may be an empty function when no such palette was supplied; callers get null and skip
// that palette.
TPaletteWindow* TMainForm::Palette(const std::function<TPaletteWindow*()>& get) const { return get ? get() : nullptr; }

// Runs the start-up steps in order of dependence. An exception in the guarded cursor and clip-art
// steps is only remembered at first: settings, recent files and the default palette are still
// loaded, then the message is shown and the brush work file, the clean-up of old files and the
// skin are skipped.
void TMainForm::FormCreate() {
  CreateGlobalMasks();
  if (parts_.CreateToolBox) {
    DockableForm = parts_.CreateToolBox(*this);
    if (DockableForm) {
      QWidget* host = DockableForm->parentWidget();
      // A dock site starts with width 0, so a tool box created inside one would have no room until
      // the site is sized.
      if ((host == Panel2 || host == spSkinPanel1) && (host->width() == 0 || host->height() == 0))
        SizeDockPanel(host, true, DockableForm);
    }
  }
  OpeningWithImage = false;
  skinFormPictureIndex_ = 21;
  SkinBarPictureIndex = 26;
  Trace("Creating Main Window");
  // One stylus, airbrush or puck among the input devices is enough; other device types leave
  // TabletPresent as it was.
  for (const QInputDevice* device : QInputDevice::devices()) {
    const auto type = device->type();
    if (type == QInputDevice::DeviceType::Stylus || type == QInputDevice::DeviceType::Airbrush ||
        type == QInputDevice::DeviceType::Puck)
      TabletPresent = true;
  }
  Trace("Checking for Tablet");
  RepairRequested = false;
  if (DisplayColors <= 256)
    ShowAlert("Warning",
              "Brightmere has detected that your system is set to use only\r"
              "256 (8 bit) colors. In order for Brightmere to operate correctly\r"
              "your system must be configured for at least 64k (15 bit) color.");

  std::string guardedError;
  try {
    Trace("Enable Gif Support");
    InstallLzwCodecs();
    Trace("loading Cursors");
    LoadToolCursors(drawcursor);
    const std::string clipArt = ClipArtFolder();
    Trace("loading ClipArt");
    FillBrushList(clipArt);
    ApplyStartupTool = true;
    FirstActivation = true;
    LineWidth = 1;
    StampIndex = 0;
    ClipArtIndex = 0;
    LoadLibraryStamps();
    Trace("loading Defaults");
  } catch (const std::exception& e) {
    guardedError = ExceptionMessageText(e);
  }

  LoadSettings();
  // The pen band waits for a document.
  PenBar->hide();
  // From here to the clip art the steps use values that LoadSettings has just read, such as MRU,
  // so they cannot move above it.
  ObjectPanels->TakeSettings();
  LoadRecentFiles();
  PenPanel->LoadImageLists(MRU);
  if (DirExists(ClipArtDir)) PenPanel->loadclipart();
  const std::string defaultPalette = FindProgramDataFile("Default.pal");
  if (FileExistsAny(defaultPalette)) {
    try {
      LoadPalette(defaultPalette);
      // The copy stops at the shorter of the two palettes: with 16 entries in ProgramPalette, the
      // first 16 defaults are replaced and the rest keep their colours.
      if (ProgramPalette)
        for (size_t i = 0; i < DefaultPalette256.size() && i < ProgramPalette->palPalEntry.size(); ++i)
          DefaultPalette256[i] = ProgramPalette->palPalEntry[i];
    } catch (const std::exception& e) {
      ShowExceptionMessage(e);
    }
  }
  if (!guardedError.empty()) {
    // What broke off the guarded steps is reported now; the later steps do not run.
    ShowAppAlert(guardedError);
    return;
  }

  try {
    if (CreateUniqueFileFrom(TempDir, "bmp", BrushTempFile, 99990)) {
      // Noted as this window's own before DeleteOldTempFiles runs below, which passes the set on
      // so that the clean-up can tell the new brush file from left-over ones.
      ownWorkFiles_.insert(BrushTempFile);
      // The brush work file carries the current brush picture from the start.
      if (TMainDocumentHost* documents = DocumentHost()) documents->BrushImage(0)->SaveToFile(BrushTempFile);
    }
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
    return;
  }
  DeleteOldTempFiles();

  // The same limit as the warning above: 256 colours force plain mode, 257 do not. In plain mode
  // no skin is loaded and bkColor is left alone.
  if (DisplayColors < 257 || Plain) {
    Plain = true;
  } else {
    if (!Interfaceskin.empty() && DirExists(Interfaceskin)) skin_->LoadFromFolder(Interfaceskin);
    bkColor = WinColorOf(palette().color(QPalette::Base));
  }
}

// Lists the full path of every .bmp file, hidden ones included, in whatever order the folder gives
// them. The extension test ignores case, so "Leaf.BMP" counts too. A missing folder leaves the
// list empty, since the old entries are cleared first.
void TMainForm::FillBrushList(const std::string& folder) {
  listbox1->clear();
  QDir dir(QString::fromStdString(folder));
  if (!dir.exists()) return;
  const QStringList all = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
  for (const QString& name : all)
    if (name.endsWith(".bmp", Qt::CaseInsensitive)) listbox1->addItem(dir.filePath(name));
}

void TMainForm::LoadSettings() {
  TSettingsSection tools(HKEY_CURRENT_USER, ToolsKeyPath, false);
  if (tools.IsOpen()) {
    for (const std::string& name : tools.ValueNames()) {
      auto* item = new QAction(QString::fromStdString(name), Tools1);
      connect(item, &QAction::triggered, this, [this, item] { ToolsMenuItemClick(item); });
      const QList<QAction*> items = Tools1->actions();
      // Each tool goes in at the second place, so the menu's first item stays on top and later
      // names land above earlier ones: with two items X and Y, the names A, B, C give X, C, B, A,
      // Y. With fewer than two items the tool is appended.
      Tools1->insertAction(items.size() > 1 ? items[1] : nullptr, item);
    }
  }

  TSettingsSection section(HKEY_CURRENT_USER, SettingsKeyPath, false);
  ReadSettings(section, Environment(), *this);
  ApplySettings();
  ApplyFrameSettings();
  SetDitherMethod(Dithermethod);
  try {
    // A cursor library that cannot be read is reported and start-up goes on, as the settings
    // themselves are already applied by now.
    if (FileExistsAny(InterfaceCursors)) LoadInterfaceCursors(CursorIndex);
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
  }
}

void TMainForm::ApplySettings() {
  const auto& b = WindowBounds;
  setGeometry(b[0], b[1], b[2], b[3]);
  if (TMainSettings::AlwaysCenter) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      // Centres on the part of the screen that task bars leave free. In an area of 1920 by 1040 at
      // the origin, a window of 1000 by 700 moves to 460, 170; its size does not change.
      QRect r = geometry();
      r.moveCenter(screen->availableGeometry().center());
      move(r.topLeft());
    }
  }
}

void TMainForm::SaveSettings() {
  // After Restore1Click has erased the stored settings, writing the values still in memory would
  // bring the old ones back.
  if (RepairRequested) return;
  SaveRecentFiles();
  MRU = PenPanel->ImageListEntries();
  const QRect g = geometry();
  WindowBounds = {g.left(), g.top(), g.width(), g.height()};
  // Positions are taken from the windows at the moment of saving. A palette that does not exist is
  // skipped, so the position read at start-up is written back unchanged.
  if (TPaletteWindow* drop = Palette(parts_.DropForm)) {
    const QRect r = drop->Window()->geometry();
    Previewx = r.left();
    Previewy = r.top();
    Previeww = r.width();
    Previewh = r.height();
    previewRollUp = drop->RolledUp();
  }
  if (TPaletteWindow* layers = Palette(parts_.LayersForm)) {
    Layersx = layers->Window()->x();
    Layersy = layers->Window()->y();
    LayersRollUp = layers->RolledUp();
  }
  if (DockableForm) {
    ToolBarx = DockableForm->x();
    ToolBary = DockableForm->y();
  }
  TSettingsSection section(HKEY_CURRENT_USER, SettingsKeyPath, true);
  WriteSettings(section, *this);
  TRegistryStore::Instance().Flush();
}

// RepairRequested keeps the answer for SaveSettings. On yes the stored section is erased at once,
// but the running window goes on with its current values until the restart; on no, nothing
// changes.
void TMainForm::Restore1Click() {
  RepairRequested = AskYesNo("Warning",
                             "Brightmere will now restore the default generic user settings.\r"
                             "You will, therefor, lose all of the user settings you may have\r"
                             "changed during the course of using Brightmere.\r"
                             "\r"
                             "Do you wish to continue?");
  if (!RepairRequested) return;
  EraseSettingsSection();
  ShowAlert("", "Note: Brightmere must be closed and restarted in order\rfor the changes to take effect.");
}

void TMainForm::ToolsMenuItemClick(QAction* item) {
  // The caption doubles as the name of the stored value that holds the program's path, so a
  // leading shortcut mark has to go first: "&Viewer" is looked up as "Viewer". The path is read at
  // the click, not when the menu is built.
  std::string caption = item->text().toStdString();
  if (!caption.empty() && caption[0] == '&') caption.erase(0, 1);
  TSettingsSection tools(HKEY_CURRENT_USER, ToolsKeyPath, false);
  const std::string program = tools.ReadString(caption, "");
  // The program is started directly, never through a shell, with no parameters.
  if (!StartProgram(program)) ShowAlert("Error", "Cannot Run Program " + program);
}

void TMainForm::DeleteOldTempFiles() {
  static const std::set<std::string> none;
  // While the window lives, its own work files are handed over as the ones to keep. FormDestroy
  // sets destroyed_ before its call, so the final clean-up gets an empty set and the window's own
  // files are no longer held back.
  DeleteOldWorkFiles(TempDir, ViewersDir, destroyed_ ? none : ownWorkFiles_);
  // The private folders of PostScript drawings that an ended editor left behind.
  RemoveLeftPostScriptFolders(PostScriptFolderParent());
}

// Opens or closes a dock panel. Side sites get a third of the central widget's width, other panels
// a third of its height; a width of 1000 gives 333, as the division drops the remainder. A null
// panel is ignored.
void TMainForm::SizeDockPanel(QWidget* panel, bool showing, QWidget* client) {
  if (!panel) return;
  const bool side = panel == Panel2 || panel == spSkinPanel1;
  if (!showing) {
    int visible = 0;
    for (QObject* child : panel->children())
      if (auto* w = qobject_cast<QWidget*>(child); w && w->isVisibleTo(panel)) ++visible;
    // With two or more visible children the panel stays open, because when one leaves another
    // still needs the room.
    if (visible > 1) return;
  }
  const QSize area = centralWidget()->size();
  if (side) {
    panel->setFixedWidth(showing ? area.width() / 3 : 0);
  } else {
    panel->setFixedHeight(showing ? area.height() / 3 : 0);
  }
  if (showing && client) client->show();
}

void TMainForm::ColorDockSites() {
  if (!SkinData()) return;
  const QImage main = skin_->Picture(0);
  // The sample pixel needs a picture at least 31 wide and 51 high; with a smaller or empty one the
  // sites keep their colours.
  if (!main.valid(30, 50)) return;
  for (QWidget* site : {Panel2, spSkinPanel1}) {
    QPalette p = site->palette();
    p.setColor(QPalette::Window, main.pixelColor(30, 50));
    site->setPalette(p);
    // A plain child widget lets its parent's background show through, so without this the new
    // palette colour would not be seen.
    site->setAutoFillBackground(true);
  }
}

void TMainForm::FormShow() {
  TPaletteWindow* drop = Palette(parts_.DropForm);
  TPaletteWindow* layers = Palette(parts_.LayersForm);
  if (drop && ShowPaintCan) drop->Window()->show();
  if (layers && ShowLayers) layers->Window()->show();
  ColorDockSites();
  // The full size is set before rolling up; done afterwards, it would give a rolled-up palette its
  // full height again.
  if (drop) drop->Window()->setGeometry(Previewx, Previewy, Previeww, Previewh);
  if (layers) layers->Window()->setGeometry(Layersx, Layersy, LayersW, LayersH);
  if (drop && previewRollUp) drop->SetRolledUp(true);
  if (layers && LayersRollUp) layers->SetRolledUp(true);
  if (DockableForm) {
    // 0 docks the tool box in Panel2 and 1 in spSkinPanel1; any other value lets it float at its
    // saved position. When it docks, the opposite site shrinks to a strip 6 pixels wide.
    QWidget* site = AlignBarLeft == 0 ? Panel2 : AlignBarLeft == 1 ? spSkinPanel1 : nullptr;
    if (site) {
      (site == Panel2 ? spSkinPanel1 : Panel2)->setFixedWidth(6);
      DockableForm->setParent(site);
      site->layout()->addWidget(DockableForm);
      // Changing the parent hides a widget, so the tool box has to be shown again: here
      // SizeDockPanel does it, in the floating case the show call.
      SizeDockPanel(site, true, DockableForm);
    } else {
      DockableForm->setParent(this, Qt::Tool);
      DockableForm->move(ToolBarx, ToolBary);
      DockableForm->show();
    }
  }
}

// Reached from both the activation event and the timer in showEvent; whichever comes first does
// the work. The flag is cleared before the files are opened, since a message box shown meanwhile
// can activate the window again and would start the whole list a second time.
void TMainForm::FormActivate() {
  if (!FirstActivation) return;
  FirstActivation = false;
  for (size_t i = 1; i < args_.size(); ++i) OpenImageFileReported(args_[i]);
  const QRect g = geometry();
  const std::array<int32_t, 4> actual{g.left(), g.top(), g.width(), g.height()};
  const std::array<int32_t, 4> stored = ParseWindowText(Window, actual);
  // How far the window system shifted the window from the stored place: a stored left of 100 and
  // an actual one of 108 give 8.
  for (size_t i = 0; i < 4; ++i) WindowDelta[i] = actual[i] - stored[i];
  if (OnFirstActivation) OnFirstActivation();
}

bool TMainForm::FormCloseQuery() {
  // Every document answers its own close query first ("... has been modified. Do you want to
  // save the changes?"); Cancel or a failed save keeps everything open. A document window is
  // the sub-window itself; another window in the area answers through its widget's close event.
  for (QMdiSubWindow* sub : MDIClient->subWindowList()) {
    if (auto* document = dynamic_cast<TChildForm*>(sub)) {
      bool canClose = true;
      document->FormCloseQuery(canClose);
      // The first refusal ends the round, so the documents after it are not asked at all.
      if (!canClose) return false;
      continue;
    }
    QWidget* widget = sub->widget() ? sub->widget() : sub;
    QCloseEvent query;
    QCoreApplication::sendEvent(widget, &query);
    // A close event starts out accepted, so a widget that does nothing with it agrees to close;
    // only an explicit ignore keeps the program open.
    if (!query.isAccepted()) return false;
  }
  return true;
}

void TMainForm::FormClose() {
  // The temporary image goes only when no document window is left in the area; otherwise the file
  // stays on disk.
  if (MDIClient->subWindowList().isEmpty() && !TempImageName.empty() && FileExistsAny(TempImageName))
    unlink(TempImageName.c_str());
  SaveSettings();
}

void TMainForm::FormDestroy() {
  if (destroyed_) return;
  destroyed_ = true;
  DeleteOldTempFiles();
  QGuiApplication::restoreOverrideCursor();
  FreeGlobalMasks();
}

// Turns a failure into a message, so that callers looping over several names go on to the next
// file after one that cannot be opened.
void TMainForm::OpenImageFileReported(const std::string& fileName) {
  try {
    OpenImageFile(fileName);
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
  }
}

void TMainForm::ReceiveHandOver(const std::string& senderFolder, const std::string& text) {
  // Relative names are resolved against the sender's folder, because they were given there and
  // this process may be working in another one.
  for (const std::string& piece : SplitHandOverText(text))
    OpenImageFileReported(ResolveHandedName(piece, senderFolder));
  // Only a minimized window is restored; calling showNormal on a maximized one would shrink it.
  if (isMinimized()) showNormal();
  raise();
  activateWindow();
}

void TMainForm::WWW_OpenURLExecuteMacro(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) OpenImageFileReported(line);
}

bool TMainForm::ExtractCursor(const std::string& fileName, int32_t index) {
  // NoMouse has to be true for a picture to be taken, and a negative index stands for no picture.
  // False tells LoadInterfaceCursors to leave that slot alone.
  if (!NoMouse || index < 0) return false;
  return ExtractCursorPicture(InterfaceCursors, fileName, index);
}

void TMainForm::LoadInterfaceCursors(const std::array<int32_t, 10>& indexes) {
  if (!FileExistsAny(InterfaceCursors)) return;
  if (!NoMouse) {
    // Without the tools' own cursors no picture is taken: the ten numbers show the default.
    for (int16_t number : InterfaceCursorSlots) UnregisterCursor(number);
    return;
  }
  std::string temporary;
  if (!CreateUniqueFile(TempDir, "$$$", temporary)) return;
  // One temporary file serves all slots in turn. The guard removes it on each way out of the
  // function, an exception while loading a cursor included.
  struct TRemove {
    std::string path;
    ~TRemove() { unlink(path.c_str()); }
  } remove{temporary};
  for (size_t n = 0; n < InterfaceCursorSlots.size(); ++n) {
    // A slot whose picture is not in the library keeps the cursor it has.
    if (!ExtractCursor(temporary, indexes[n])) continue;
    QCursor cursor;
    if (LoadCursorFromIconFile(temporary, cursor)) {
      RegisterCursor(InterfaceCursorSlots[n], cursor);
    } else {
      // The library did supply a picture here, but it could not be loaded as a cursor, so the slot
      // loses its registered cursor instead of keeping it.
      UnregisterCursor(InterfaceCursorSlots[n]);
    }
  }
}

void TMainForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Show events come again whenever the window was hidden; without this flag FormShow would move
  // the palettes back to their saved places each time.
  if (!shown_) {
    shown_ = true;
    FormShow();
    // Where the window system never activates the new window, the first activation's work
    // (the command line's files, the hand-over receiver) still runs once the window is up.
    QTimer::singleShot(0, this, [this] { FormActivate(); });
  }
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  WatchForCommandStates(watched, event);
  AppMessage(watched, event);
  // With hints switched off, tool tips are swallowed for widgets of this window only; those in
  // dialogs and floating windows still appear. The two calls above come first, so they see these
  // events as well.
  if (event->type() == QEvent::ToolTip && !ShowHints) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget && widget->window() == this) return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

bool TMainForm::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate) FormActivate();
  const bool handled = QMainWindow::event(event);
  // Runs after the base class has dealt with the layout request, so the limits are applied last.
  if (event->type() == QEvent::LayoutRequest) KeepSizeLimits();
  return handled;
}

// A refusal leaves everything as it was, with no settings saved. Otherwise Closed is emitted last,
// so its receivers find the settings already written.
void TMainForm::closeEvent(QCloseEvent* event) {
  if (!FormCloseQuery()) {
    event->ignore();
    return;
  }
  FormClose();
  event->accept();
  emit Closed();
}

}  // namespace brm
