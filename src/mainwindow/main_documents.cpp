#include "mainwindow/main_documents.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#ifdef BRM_HAVE_MULTIMEDIA
#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>
#endif

#include "codecs/format_table.h"
#include "commands/object_file_commands.h"
#include "document/animation_frames.h"
#include "document/child_form.h"
#include "document/document_saving.h"
#include "document/image_opener.h"
#include "files/browsers/file_request.h"
#include "files/browsers/selector_dialog.h"
#include "files/browsers/skinned_dialogs.h"
#include "mainwindow/brush_pictures.h"
#include "mainwindow/drawing_colors.h"
#include "mainwindow/main_form.h"
#include "mainwindow/main_painting.h"
#include "mainwindow/pen_panel.h"
#include "mainwindow/settings_section.h"
#include "palettes/tool_box.h"
#include "platform/registry_store.h"
#include "shared/controls/shape.h"
#include "shared/dialogs/alert.h"
#include "shared/dialogs/size_dialogs.h"
#include "shared/settings_section.h"
#include "shared/shared_routines.h"
#include "views/image32.h"

namespace brm {

TColor32 OpaqueOfWinColor(int32_t color) {
  if (color < 0) return 0xFFFFFFFFu;
  const uint32_t c = uint32_t(color);
  return 0xFF000000u | (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

void PushRecentColor(std::array<int32_t, 8>& recent, int32_t color) {
  // The colour's first place in the list, or the last place: the entries before it move one
  // place down and the colour comes first.
  size_t n = recent.size() - 1;
  for (size_t i = recent.size(); i-- > 0;)
    if (recent[i] == color) n = i;
  for (size_t i = n; i > 0; --i) recent[i] = recent[i - 1];
  recent[0] = color;
}

TMainDocumentHost::TMainDocumentHost(TMainForm& form) : form_(form), brushes_(MakeBrushPictures()) {
  stamp_.SetSize(32, 32);
  stamp_.Clear(0x00000000u);
  TakeSettings();
}

TMainDocumentHost::~TMainDocumentHost() = default;

void TMainDocumentHost::TakeSettings() {
  TDocumentSettings& s = settings_;
  // The start-up tool goes to the first document only: once a document has taken it (its
  // FormShow clears the flag), the main window's flag is cleared too.
  if (startupToolGiven_ && !s.ApplyStartupTool) form_.ApplyStartupTool = false;
  s.ApplyStartupTool = startupToolGiven_ = form_.ApplyStartupTool;
  // The polygon's sides are set in a document's option bar and kept by the main window.
  if (s.Polycount != polycountGiven_) form_.Polycount = s.Polycount;
  s.usebrushcolor = form_.usebrushcolor;
  s.starttool = form_.starttool;
  s.usebrushstyle = form_.usebrushstyle;
  s.brushstylename = form_.brushstylename;
  s.brushedge = form_.brushedge;
  s.PenStyle = form_.PenStyle;
  s.AntiAliasLine = form_.AntiAliasLine;
  s.LineWidth = form_.LineWidth;
  s.NoMouse = form_.NoMouse;
  s.MouseCam = form_.MouseCam;
  s.StartMagnify = form_.StartMagnify;
  s.UndoLevels = std::max(2, form_.UndoLevels);
  s.UndoOn = form_.UndoOn;
  s.ShowShadow = form_.ShowShadow;
  s.ShowShadowDefault = form_.ShowShadowDefault;
  s.PaperColor = OpaqueOfWinColor(form_.PaperColor);
  s.GridColor = OpaqueOfWinColor(form_.GridColor);
  s.Overlay = form_.Overlay;
  s.ShowGrid = form_.ShowGrid;
  s.ShowCan = form_.ShowPaintCan;
  s.AutoHideToolBar = form_.AutoHide;
  s.BrushTempFile = form_.BrushTempFile;
  s.Polycount = polycountGiven_ = form_.Polycount;
  // The option bar carries the Options menu's ticks that the tool state reads: automatic crop
  // and drawing from the centre.
  OptionBar()[osAutoCrop1].Checked = form_.AutoCrop;
  OptionBar()[osDrawfromCenter1].Checked = form_.TMainSettings::DrawfromCenter;
  s.Shadevalue = form_.Shadevalue;
  s.RoundRect = form_.RoundRect;
  std::copy(form_.PanelWidth.begin(), form_.PanelWidth.end(), s.PanelWidth);
  std::copy(form_.PanelHeight.begin(), form_.PanelHeight.end(), s.PanelHeight);
  // Without library stamps the stamp preview is the current clip-art picture.
  const int32_t stamp = form_.StampIndex;
  if (form_.Bitmap32List2.empty() && form_.listbox1 && stamp >= 0 && stamp < form_.listbox1->count() &&
      stamp != stampLoaded_) {
    if (LoadStampPreview(form_.listbox1->item(stamp)->text().toStdString(), stamp_)) stampLoaded_ = stamp;
  }
}

int32_t TMainDocumentHost::ReadSetting(const std::string& name, int32_t defaultValue) {
  TSettingsSection section(HKEY_CURRENT_USER, SettingsKeyPath, false);
  return section.ReadInteger(name, defaultValue);
}

void TMainDocumentHost::SetDrawingColor(TDrawingColorSlot which, TColor color) {
  // The swatch (its first colour the left one, its second the right one) and the tool box's
  // colour indicator show the colour.
  if (which == dcLeft || which == dcDocumentLeft)
    LeftColor = color;
  else
    RightColor = color;
  if (TPenPanel* pen = form_.PenPanel) {
    if (which == dcLeft || which == dcDocumentLeft)
      pen->Patterns->SetColor(color);
    else
      pen->Patterns->SetColor2(color);
    pen->RedrawStyleSwatch(form_.ActiveDocument());
  }
  if (TDockableForm* box = ToolBox()) box->ShowDrawingColor(which, color);
  // The tool box, the colour palette and the eyedropper (0 and 1) also set the active
  // document's drawing: the recent colours and the pen colour.
  if (which != dcLeft && which != dcRight) return;
  TChildForm* active = form_.ActiveDocument();
  if (!active) return;
  if (RecolourDocument(*active, *form_.PaintingHost(), which == dcLeft, color,
                       form_.PaintingHost()->Options().StampReplaceRightColor, &stamp_)) {
    // The tinted stamp is the current entry of the stamp list too, and the work image's picture.
    const int32_t index = form_.StampIndex;
    if (index >= 0 && size_t(index) < form_.Bitmap32List2.size() && form_.Bitmap32List2[size_t(index)])
      form_.Bitmap32List2[size_t(index)]->Assign(&stamp_);
    form_.PaintingHost()->WorkImage().Assign(&stamp_);
    if (form_.PenPanel) form_.PenPanel->PaintBox1->update();
  }
  PushRecentColor(form_.RecentColors, int32_t(color));
  if (TDockableForm* box = ToolBox()) box->RefreshRecentColors();
  // The image brush takes the colour again.
  if (ToolButtonDown(tiDrawing) && ToolButtonTag(tiDrawing) == 4) active->LoadBrushImage(settings_.BrushImageText);
  if (which == dcRight) active->ImgView321->Bitmap()->PenColor = Color32(color);
  RefreshGradientBrush(*active, settings_.LineWidth);
  if (settings_.ShowShadow) {
    // The pen tip of the brush variant: chalk, pencil and crayon have pictures of their own.
    int32_t tip = 0;
    switch (ToolButtonTag(tiDrawing)) {
      case 1: tip = 6; break;
      case 3: tip = 5; break;
      case 8: tip = 4; break;
      default: break;
    }
    ShowPenTip(*active, brushes_.empty() ? nullptr : BrushImage(tip), color);
  }
}

void TMainDocumentHost::UpdateColorButtons() {
  TChildForm* active = form_.ActiveDocument();
  TDockableForm* box = ToolBox();
  if (!active || !box) return;
  brm::UpdateColorButtons(*box, *active);
  // A two-colour document draws in black and white: the pen panel's swatch and the tool box's
  // indicator show the colours it draws in.
  if (active->ColorDepthCode() == 0) {
    SetDrawingColor(dcDocumentLeft, active->LeftColor);
    SetDrawingColor(dcDocumentRight, active->RightColor);
  }
}

void TMainDocumentHost::SetIntensity(int32_t value) {
  if (form_.PenPanel) form_.PenPanel->trackbar5->setValue(value);
}

void TMainDocumentHost::SetPaperColor(TColor32 argb) {
  form_.TMainSettings::PaperColor = int32_t(argb);
  settings_.PaperColor = argb;
}

void TMainDocumentHost::SetCloneMarker(TBitmapLayer* marker, const TBitmap32* cloneSource) {
  cloneMarker_ = marker;
  if (cloneSource) form_.PaintingHost()->WorkImage().Assign(cloneSource);
}

std::vector<TChildForm*> TMainDocumentHost::DocumentWindows() {
  std::vector<TChildForm*> documents;
  if (!form_.MDIClient) return documents;
  const QList<QMdiSubWindow*> windows = form_.MDIClient->subWindowList();
  for (auto it = windows.rbegin(); it != windows.rend(); ++it)
    if (auto* d = dynamic_cast<TChildForm*>(*it)) documents.push_back(d);
  return documents;
}

void TMainDocumentHost::SwatchColors(TColor& left, TColor& right) {
  left = LeftColor;
  right = RightColor;
}

TBitmap32* TMainDocumentHost::BrushImage(int32_t index) {
  return brushes_.at(size_t(std::clamp(index, 0, int32_t(brushes_.size()) - 1))).get();
}

void TMainDocumentHost::BandWidths(int32_t widths[3]) { std::copy(bands_, bands_ + 3, widths); }
void TMainDocumentHost::SetBandWidths(const int32_t widths[3]) { std::copy(widths, widths + 3, bands_); }
void TMainDocumentHost::ToolBoxPanelHeights(int32_t heights[3]) { std::fill(heights, heights + 3, 0); }

void TMainDocumentHost::SetToolBarButtonEnabled(int32_t number, bool enabled) {
  QAction* button = nullptr;
  switch (number) {
    case 3: button = form_.ToolButton3; break;
    case 4: button = form_.ToolButton4; break;
    case 5: button = form_.ToolButton5; break;
    case 6: button = form_.ToolButton6; break;
    case 7: button = form_.ToolButton7; break;
    case 8: button = form_.ToolButton8; break;
    case 9: button = form_.ToolButton9; break;
    case 10: button = form_.ToolButton10; break;
    case 11: button = form_.ToolButton11; break;
    case 12: button = form_.ToolButton12; break;
    default: break;
  }
  if (button) button->setEnabled(enabled);
}

int32_t TMainDocumentHost::DocumentCount() { return form_.DocumentCount(); }

TDockableForm* TMainDocumentHost::ToolBox() const { return dynamic_cast<TDockableForm*>(form_.DockableForm); }

// The pen, font and style band shows while there is a document to draw on, in its drawing modes.
void TMainDocumentHost::ShowDocumentBands(bool visible) {
  if (form_.PenBar) form_.PenBar->setVisible(visible);
}

void TMainDocumentHost::SetToolBoxBarVisible(bool visible) {
  if (TDockableForm* box = ToolBox()) box->GroupBox1->setVisible(visible);
}

void TMainDocumentHost::PressToolButton(int32_t toolId) {
  if (TDockableForm* box = ToolBox())
    box->PressTool(toolId);
  else
    pressed_ = toolId;
}

bool TMainDocumentHost::ToolButtonDown(int32_t toolId) {
  if (TDockableForm* box = ToolBox()) return box->ToolDown(toolId);
  return pressed_ == toolId;
}

int32_t TMainDocumentHost::ToolButtonTag(int32_t toolId) {
  if (toolId < 0 || toolId >= ToolCount) return 0;
  if (TDockableForm* box = ToolBox()) return box->Tools[size_t(toolId)]->Tag;
  return tags_[toolId];
}

void TMainDocumentHost::SetToolButtonTag(int32_t toolId, int32_t tag) {
  if (toolId < 0 || toolId >= ToolCount) return;
  if (TDockableForm* box = ToolBox())
    box->Tools[size_t(toolId)]->Tag = tag;
  else
    tags_[toolId] = tag;
}

// ------------------------------------------------------------------ the main window's side

namespace {

// The program's own open selector, owned by the main window and freed after it closes.
bool RunOpenSelector(QWidget* owner, TOpenRequest& request) {
  TOpenSelectorDialog dialog(owner);
  dialog.SetCaption(request.Title);
  dialog.InitialDir = request.InitialDir;
  dialog.MultiSelect = request.MultiSelect;
  dialog.Filter = request.Filter;
  if (dialog.ShowModal() != 1) return false;
  request.FileName = dialog.FileName;
  return true;
}

// The picture dialog set up for one question: its title, filter, folder, view style and size (0
// keeps the size it had), with the main window's background picture behind its buttons.
void PreparePictureDialog(TspSkinOpenPictureDialog& dialog, const std::string& title, const std::string& filter,
                          const std::string& folder, int32_t viewStyle, int32_t width, int32_t height) {
  dialog.SetTitle(title);
  dialog.Filter = filter;
  dialog.InitialDir = folder;
  dialog.ViewStyle = viewStyle;
  if (width > 0) {
    dialog.DialogWidth = width;
    dialog.DialogHeight = height;
  }
  dialog.Setbkg(SaveDialogBackground());
}

// The skinned picture dialog, the main window's one (it keeps its view, size, filter and preview
// from one use to the next), asked one open question.
bool RunPictureDialog(TspSkinOpenPictureDialog& dialog, TOpenRequest& request) {
  PreparePictureDialog(dialog, request.Title, request.Filter, request.InitialDir, request.ViewStyle,
                       request.DialogWidth, request.DialogHeight);
  dialog.FileName.clear();
  dialog.MultiSelection = request.MultiSelect;
  const bool ok = dialog.Execute();
  request.ViewStyle = dialog.ViewStyle;
  request.DialogWidth = dialog.DialogWidth;
  request.DialogHeight = dialog.DialogHeight;
  if (!ok) return false;
  request.Files = dialog.Files;
  request.FileName.clear();
  for (const std::string& f : request.Files) request.FileName += f + "|";
  return !request.Files.empty();
}

std::string FolderOf(const std::string& fileName) {
  const size_t slash = fileName.find_last_of('/');
  return slash == std::string::npos ? std::string() : fileName.substr(0, slash == 0 ? 1 : slash);
}

// Reads the picture dialog's "Window" value: left, top, width, height.
std::array<int32_t, 4> ReadDialogWindow(const QWidget& main) {
  TSettingsSection section(HKEY_CURRENT_USER, SettingsKeyPath + "\\Browser", false);
  const std::string text = section.ReadString("Window", "");
  const int32_t defaults[4] = {main.x(), main.y(), main.width(), main.height()};
  std::array<int32_t, 4> v{};
  for (int32_t i = 0; i < 4; ++i) {
    const std::string item = NthListItem(text, i + 1, "");
    try {
      v[size_t(i)] = item.empty() ? defaults[i] : std::stoi(item);
    } catch (const std::exception&) {
      v[size_t(i)] = defaults[i];
    }
  }
  return v;
}

}  // namespace

void TMainForm::BuildDocumentCommands() {
  BuildTimer1();
  BuildAnimationDialogs();
  documentHost_ = std::make_unique<TMainDocumentHost>(*this);
  paintingHost_ = new TMainPaintingHost(*this);
  ToolBar1 = addToolBar("Tools");
  ToolBar1->setObjectName("ToolBar1");
  ToolBar1->setIconSize(QSize(16, 16));
  connect(MDIClient, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* window) {
    // A document window made elsewhere than by the opener still paints through the main window.
    if (auto* doc = dynamic_cast<TChildForm*>(window); doc && !doc->Painting) doc->Painting = paintingHost_;
    UpdateToolbarButtons();
  });
  // The tool box, colours and palettes take the state of the document window that becomes active.
  TChildForm::ConnectActivation(MDIClient);
  BuildCommands();
  BuildFrame();
}

void TMainDocumentHost::SaveDocument(TChildForm* document) { form_.SaveOneDocument(document, smSave); }

void TMainDocumentHost::SaveAnimation(TChildForm* document) { form_.SaveOneDocument(document, smSave); }

bool TMainDocumentHost::ChangeDpi(int32_t& dpiHorz, int32_t& dpiVert) {
  TdpiForm dialog(&form_);
  dialog.SpinEdit1->setValue(dpiHorz);
  dialog.SpinEdit2->setValue(dpiVert);
  if (form_.RunDialog(dialog) != 1) return false;
  dpiHorz = dialog.SpinEdit1->value();
  dpiVert = dialog.SpinEdit2->value();
  return true;
}

int32_t TMainForm::DocumentCount() const {
  int32_t n = 0;
  for (QMdiSubWindow* w : MDIClient->subWindowList())
    if (dynamic_cast<TChildForm*>(w)) ++n;
  return n;
}

void TMainForm::AddRecentFile(const std::string& fileName) {
  RecentFiles.erase(std::remove(RecentFiles.begin(), RecentFiles.end(), fileName), RecentFiles.end());
  RecentFiles.insert(RecentFiles.begin(), fileName);
  if (RecentFiles.size() > RecentFileLimit()) RecentFiles.resize(RecentFileLimit());
  RebuildReopenMenu();
}

void TMainForm::RemoveRecentFile(const std::string& fileName) {
  RecentFiles.erase(std::remove(RecentFiles.begin(), RecentFiles.end(), fileName), RecentFiles.end());
  RebuildReopenMenu();
}

void TMainForm::OpenImageFile(const std::string& fileName) {
  NewDocument = nullptr;
  if (parts_.OpenImageFile) {
    parts_.OpenImageFile(fileName);
    return;
  }
  documentHost_->TakeSettings();
  TOpenerEnvironment env;
  env.Area = MDIClient;
  env.DocumentHost = documentHost_.get();
  env.Painting = paintingHost_;
  env.PaperColor = OpaqueOfWinColor(PaperColor);
  env.TempDir = TempDir;
  env.MaxImage = MaxImage;
  env.VectorPixels = std::max<int64_t>(VectorPixels, 256 * 256);
  env.AddRecentFile = [this](const std::string& f) { AddRecentFile(f); };
  env.RemoveRecentFile = [this](const std::string& f) { RemoveRecentFile(f); };
  env.UpdateToolbarButtons = [this] { UpdateToolbarButtons(); };
  env.SwatchColors = [this](TColor& l, TColor& r) { documentHost_->SwatchColors(l, r); };
  env.SetDrawingColor = [this](TDrawingColorSlot which, TColor c) { documentHost_->SetDrawingColor(which, c); };
  env.LoadObjectFile = [this](TChildForm* doc) {
    if (OpeningWithImage) LoadObjectFiles(*this, doc);
  };
  if (AdjustOpener) AdjustOpener(env);
  OpeningWithImage = true;
  try {
    NewDocument = brm::OpenImageFile(env, fileName);
  } catch (...) {
    OpeningWithImage = false;
    throw;
  }
  OpeningWithImage = false;
  if (NewDocument) AttachDocument(NewDocument);
}

void TMainForm::AttachDocument(TChildForm* doc) {
  TAnimationStrip* strip = doc->AniPanel;
  strip->IsActiveDocument = [this, doc] { return MDIClient->activeSubWindow() == doc; };
  // A window placed while the frame was still being laid out stays inside the area.
  QPointer<TChildForm> placed(doc);
  QTimer::singleShot(0, this, [placed] {
    if (placed && !placed->isMaximized() && (placed->x() < 0 || placed->y() < 0))
      placed->move(std::max(0, placed->x()), std::max(0, placed->y()));
  });
  // The tool-bar buttons follow the documents that are open, also when one closes.
  connect(doc, &QObject::destroyed, this, [this] { QTimer::singleShot(0, this, [this] { UpdateToolbarButtons(); }); });
#ifdef BRM_HAVE_MULTIMEDIA
  // The animation's sound plays on the main window's one media player.
  strip->PlayAudio = [this](const std::string& file) {
    if (!mediaPlayer_) {
      mediaPlayer_ = new QMediaPlayer(this);
      mediaPlayer_->setAudioOutput(new QAudioOutput(mediaPlayer_));
    }
    mediaPlayer_->setSource(QUrl::fromLocalFile(QString::fromStdString(file)));
    mediaPlayer_->play();
  };
  strip->StopAudio = [this] {
    if (mediaPlayer_ && mediaPlayer_->playbackState() == QMediaPlayer::PlayingState) {
      mediaPlayer_->stop();
      mediaPlayer_->setSource(QUrl());
    }
  };
#endif
}

bool TMainForm::ChoosePictures(bool multiSelect, const std::string& selectorFilter, const std::string& dialogFilter,
                               bool keepWindow, std::vector<std::string>& names, const std::string& title) {
  TOpenRequest request;
  request.Title = title;
  request.InitialDir = ImageDir;
  request.MultiSelect = multiSelect;
  return ChooseFiles(request, selectorFilter, dialogFilter, keepWindow, names);
}

bool TMainForm::ChooseFiles(TOpenRequest& request, const std::string& selectorFilter, const std::string& dialogFilter,
                            bool keepWindow, std::vector<std::string>& names) {
  names.clear();
  const bool multiSelect = request.MultiSelect;
  request.ViewStyle = WinFileView;
  if (UseMVStyle) {
    request.Filter = selectorFilter;
    if (!(OpenSelector ? OpenSelector(request) : RunOpenSelector(this, request))) return false;
    size_t start = 0;
    for (size_t bar = request.FileName.find('|'); bar != std::string::npos; bar = request.FileName.find('|', start)) {
      if (bar > start) names.push_back(request.FileName.substr(start, bar - start));
      start = bar + 1;
    }
    if (start < request.FileName.size() && names.empty()) names.push_back(request.FileName.substr(start));
  } else {
    request.Filter = dialogFilter;
    std::array<int32_t, 4> window{};
    if (keepWindow) {
      window = ReadDialogWindow(*this);
      request.DialogWidth = window[2];
      request.DialogHeight = window[3];
    }
    if (!(OpenPictureDialog ? OpenPictureDialog(request) : RunPictureDialog(PictureDialog(), request))) return false;
    if (keepWindow) {
      TSettingsSection section(HKEY_CURRENT_USER, SettingsKeyPath + "\\Browser", true);
      section.WriteString("Window", std::to_string(window[0]) + "," + std::to_string(window[1]) + "," +
                                        std::to_string(request.DialogWidth) + "," +
                                        std::to_string(request.DialogHeight));
    }
    WinFileView = request.ViewStyle;
    names = request.Files;
    if (!multiSelect && names.size() > 1) names.resize(1);
  }
  return !names.empty();
}

bool TMainForm::ChooseOpenFile(const std::string& title, const std::string& folder, const std::string& selectorFilter,
                               const std::string& dialogFilter, std::string& fileName) {
  TOpenRequest request;
  request.Title = title;
  request.InitialDir = folder;
  request.MultiSelect = false;
  if (UseMVStyle) {
    request.Filter = selectorFilter;
    if (!(OpenSelector ? OpenSelector(request) : RunOpenSelector(this, request))) return false;
  } else {
    request.Filter = dialogFilter;
    if (OpenFileDialog) {
      if (!OpenFileDialog(request)) return false;
    } else {
      TspSkinOpenDialog dialog(this);
      dialog.SetTitle(title);
      dialog.Filter = dialogFilter;
      dialog.InitialDir = folder;
      dialog.FileName.clear();
      dialog.Setbkg(SaveDialogBackground());
      if (!dialog.Execute()) return false;
      request.FileName = dialog.FileName;
    }
  }
  fileName = request.FileName;
  return !fileName.empty();
}

// The name to save under: the program's own save selector (with its options word and the
// browser's letter-case rule) or the picture dialog in its save form, as UseMVStyle says. The
// caller's filter is in the matching form.
bool TMainForm::ChooseSaveName(TSaveRequest& request) {
  if (SaveDialog) return SaveDialog(request);
  // A relative start is taken from the current folder, as the document's name is. With no folder
  // chosen yet both dialogs start in the current folder, where a bare name would be written anyway
  // (not in the program's folder, which may not be writable).
  const std::string folder = request.InitialDir.empty()
                                 ? QDir::currentPath().toStdString()
                                 : QDir(QString::fromStdString(request.InitialDir)).absolutePath().toStdString();
  if (TMainSettings::UseMVStyle) {
    TFileRequest selector;
    selector.Caption = request.Title;
    // The selector shows its start in the Location box and joins the typed name to it.
    selector.InitialDir = folder;
    selector.Filter = request.Filter;
    selector.Save = true;
    selector.MultiSelect = false;
    selector.ProposedName = request.FileName;
    if (!RunSelector(this, selector)) return false;
    request.FileName = selector.Files.front();
    request.Options = selector.SaveOptions;
    TSettingsSection section(HKEY_CURRENT_USER, SettingsKeyPath + "\\Browser", false);
    request.CaseRule = section.ReadInteger("FileNameCase", 3);
    return true;
  }
  TspSkinSavePictureDialog dialog(this);
  // Its size is the browser's remembered one, else the active document window's.
  const TChildForm* active = ActiveDocument();
  const std::array<int32_t, 4> window = ReadDialogWindow(active ? static_cast<const QWidget&>(*active) : *this);
  PreparePictureDialog(dialog, request.Title, request.Filter.empty() ? dialog.Filter : request.Filter, folder,
                       WinFileView, window[2], window[3]);
  dialog.FileName = request.FileName;
  if (!dialog.Execute() || dialog.FileName.empty()) return false;
  WinFileView = dialog.ViewStyle;
  request.FileName = dialog.FileName;
  request.Options = 0;
  request.CaseRule = 3;
  return true;
}

TspSkinOpenPictureDialog& TMainForm::PictureDialog() {
  if (!OpenPictureDialog1) OpenPictureDialog1 = std::make_unique<TspSkinOpenPictureDialog>(this);
  return *OpenPictureDialog1;
}

void TMainForm::ToolButton2Click() {
  try {
    TOpenRequest request;
    request.Title = "Select an Image";
    request.InitialDir = ImageDir;
    request.ViewStyle = WinFileView;
    request.MultiSelect = true;
    std::vector<std::string> names;
    if (UseMVStyle) {
      request.Filter = FileFilter(TFileFilter::EditorSelector);
      const bool ok = OpenSelector ? OpenSelector(request) : RunOpenSelector(this, request);
      if (!ok) return;
      // Every name ends with "|"; a text after the last "|" is no name.
      size_t start = 0;
      for (size_t bar = request.FileName.find('|'); bar != std::string::npos; bar = request.FileName.find('|', start)) {
        names.push_back(request.FileName.substr(start, bar - start));
        start = bar + 1;
      }
    } else {
      request.Filter = FileFilter(TFileFilter::EditorPictureDialog);
      const std::array<int32_t, 4> window = ReadDialogWindow(*this);
      request.DialogWidth = window[2];
      request.DialogHeight = window[3];
      const bool ok = OpenPictureDialog ? OpenPictureDialog(request) : RunPictureDialog(PictureDialog(), request);
      if (!ok) return;
      TSettingsSection section(HKEY_CURRENT_USER, SettingsKeyPath + "\\Browser", true);
      section.WriteString("Window", std::to_string(window[0]) + "," + std::to_string(window[1]) + "," +
                                        std::to_string(request.DialogWidth) + "," +
                                        std::to_string(request.DialogHeight));
      WinFileView = request.ViewStyle;
      names = request.Files;
    }
    for (const std::string& name : names) {
      if (QFileInfo(QString::fromStdString(name)).isFile()) {
        ImageDir = FolderOf(name);
        OpenImageFile(name);
      } else {
        ShowAlert("Error", "Unable to open file " + name);
      }
    }
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
  }
}

void TMainDocumentHost::SetLineWidthField(int32_t value) {
  if (value < 1) return;
  form_.LineWidth = std::min(value, TMainSettings::MaxLineWidth);
  settings_.LineWidth = form_.LineWidth;
  if (form_.PenPanel) form_.PenPanel->Edit7->setText(QString::number(form_.LineWidth));
}

void TMainDocumentHost::RunCommand(const std::string& name) { form_.RunCommand(name); }

void TMainDocumentHost::RepaintToolBox() { form_.UpdateCommandStatesSoon(); }

}  // namespace brm
