/*
 * Loads the program's settings from a settings section into TMainSettings and writes them back.
 * Most values are rows of one static table that ties a read key, a written key, a member, a
 * default and sometimes a minimum together; ReadSettings and WriteSettings walk it with one helper
 * each. Values that depend on others, need a range check or use numbered keys are handled by hand
 * after the table. Reading also touches the disk, since it creates the texture, brush, viewer and
 * temporary folders. Writing stops at the first failure and reports it.
 */
#include "mainwindow/main_settings.h"

#include <algorithm>
#include <type_traits>
#include <variant>

#include <QStandardPaths>
#include <QString>

#include "mainwindow/settings_section.h"
#include "platform/file_paths.h"
#include "platform/user_paths.h"
#include "shared/shared_routines.h"

namespace brm {

namespace {

// Makes the folder with its missing parents; false on failure (an empty name fails).
bool MakeFolder(const std::string& path, mode_t mode = 0777) {
  if (path.empty()) return false;
  int32_t error = 0;
  // Success needs both a zero error and a folder that is really there afterwards.
  MakeDirectoryPath(path, error, mode);
  return error == 0 && DirExists(path);
}

// A folder setting that must exist: the text read when it is a folder, else the fallback below
// the application-data folder; either is then made, errors ignored.
std::string ExistingFolder(const std::string& read, const std::string& fallback) {
  std::string folder = DirExists(read) ? read : fallback;
  MakeFolder(folder);
  return folder;
}

// Number of the arrangement whose bands 1 and 2 hold the panels p1 and p2 (panels 0, 1, 2 stand
// for the first, second and third panel of the bar in its own order).
const int32_t Arrangements[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 1, 0}, {2, 0, 1}};

}  // namespace

// Items are asked for by number from 1, and a missing one keeps its value from current. For
// example "10,20" with current {0, 0, 660, 480} gives {10, 20, 660, 480}.
std::array<int32_t, 4> ParseWindowText(const std::string& text, const std::array<int32_t, 4>& current) {
  std::array<int32_t, 4> bounds = current;
  for (int32_t i = 0; i < 4; ++i) {
    const std::string item = NthListItem(text, i + 1, "");
    if (!item.empty()) bounds[size_t(i)] = StrToIntNoBlanks(item);
  }
  return bounds;
}

namespace {

using S = TMainSettings;

std::string ProgramSub(const TSettingsEnvironment& env, const char* sub) { return JoinPath(env.ProgramDir, sub); }

// The table's rows in the order they are read and written. A row with no read name is only
// written, one with no written name only read; the written name keeps the case it has always
// been written in.
const std::vector<TSettingRow>& MakeSettingsTable() {
  using E = const TSettingsEnvironment&;
  // Built once, on the first call. The fields are read key, written key, member, fixed default,
  // default computed from the environment, and minimum. The default must have the member's kind
  // (string, bool or int32_t), since ReadSettingRow fetches it with std::get, which throws on a
  // mismatch. A new setting needs only a row here unless it depends on other values.
  static const std::vector<TSettingRow> rows = {
      {"AlwaysCenter", nullptr, &S::AlwaysCenter, false},
      {"ImageDir", "ImageDir", &S::ImageDir, std::string(),
       // The open dialogs start in the user's pictures; the program's folder holds none.
       [](E env) { return TSettingValue(env.PicturesDir.empty() ? env.ProgramDir : env.PicturesDir); }},
      // Empty until a picture is saved: Save As then starts beside the document.
      {"SaveImageDir", "SaveImageDir", &S::SaveImageDir, std::string()},
      {"SlideShowDir", "SlideShowDir", &S::SlideShowDir, std::string(),
       [](E env) { return TSettingValue(env.ProgramDir); }},
      {"PalDir", "PalDir", &S::PalDir, std::string(), [](E env) { return TSettingValue(env.ProgramDir); }},
      {"ClipArtDir", "ClipArtDir", &S::ClipArtDir, std::string(),
       [](E env) {
         // The user's own clip-art folder when there is one, else the program's.
         for (const char* sub : {"clipart", "ClipArt"})
           if (const std::string own = JoinPath(UserDataDir(), sub); DirExists(own)) return TSettingValue(own);
         // Reached when neither spelling of the folder exists in the user's data folder.
         return TSettingValue(ProgramSub(env, "clipart"));
       }},
      {"HtmlEditor", "HtmlEditor", &S::HtmlEditor, std::string()},
      {"UseMVStyle", "UseMVStyle", &S::UseMVStyle, false},
      {"PalPrompt", "PalPrompt", &S::PalPrompt, true},
      {"Overlay", nullptr, &S::Overlay, 30},
      {"ShowGrid", "ShowGrid", &S::ShowGrid, true},
      {"AutoCrop", "AutoCrop", &S::AutoCrop, false},
      {"UndoOn", "UndoOn", &S::UndoOn, true},
      {"UseAltTwain", "UseAltTwain", &S::UseAltTwain, 0},
      {"UseTablet", "UseTablet", &S::UseTablet, false},
      {"ShowTips", "ShowTips", &S::ShowTips, true},
      {"AntiAlias", "AntiAlias", &S::AntiAlias, false},
      {"AntiAliasLine", "AntiAliasLine", &S::AntiAliasLine, false},
      {"NewWidth", "NewWidth", &S::NewWidth, 640},
      {"NewHeight", "NewHeight", &S::NewHeight, 480},
      {"TifCompression", "TifCompression", &S::TifCompression, 5},
      {"StartMagnify", nullptr, &S::StartMagnify, 1},
      {"PenStyle", "PenStyle", &S::PenStyle, 1},
      {"JPegQuality", "JPegQuality", &S::JPegQuality, 100},
      {"JPegSmoothing", "JPegSmoothing", &S::JPegSmoothing, 0},
      {"PaperColor", "PaperColor", &S::PaperColor, -1},
      {"GridColor", "Gridcolor", &S::GridColor, 0},
      {"GridX", "GridX", &S::GridX, 4},
      {"GridY", "GridY", &S::GridY, 4},
      {"SnapToGrid", "SnapToGrid", &S::SnapToGrid, false},
      {"HexisRGB", "HexisRGB", &S::HexisRGB, true},
      {"StatusIsHex", "StatusIsHex", &S::StatusIsHex, false},
      {"Loop", "Loop", &S::Loop, 0},
      {"Interlace", "InterLace", &S::Interlace, false},
      {"WinFileView", "WinFileView", &S::WinFileView, 2},
      {"SavePrompt", "SavePrompt", &S::SavePrompt, true},
      {"Previewx", "Previewx", &S::Previewx, 386},
      {"Previewy", "Previewy", &S::Previewy, 44},
      {"Previeww", "Previeww", &S::Previeww, 256},
      {"Previewh", "Previewh", &S::Previewh, 191, nullptr, 191},
      {"previewRollUp", "PreviewRollUp", &S::previewRollUp, false},
      {"bkColor", "bkcolor", &S::bkColor, 0, [](E env) { return TSettingValue(env.MemoColor); }},
      {"Layersx", "Layersx", &S::Layersx, 386},
      {"Layersy", "Layersy", &S::Layersy, 44},
      {"LayersW", "Layersw", &S::LayersW, 254},
      {"LayersH", "Layersh", &S::LayersH, 191, nullptr, 191},
      {"LayersRollUp", "LayersRollUp", &S::LayersRollUp, false},
      {"UndoLevels", "UndoLevels", &S::UndoLevels, 8, nullptr, 2},
      {"starttool", "starttool", &S::starttool, 0},
      {"usebrushsize", "usebrushsize", &S::usebrushsize, 0},
      {"usebrushcolor", "usebrushcolor", &S::usebrushcolor, false},
      {"usebrushstyle", "usebrushstyle", &S::usebrushstyle, 0},
      {"brushstylename", "brushstylename", &S::brushstylename, std::string()},
      {"LineWidth", "LineWidth", &S::LineWidth, 1},
      {"DisplayToolList", "DisplayToolList", &S::DisplayToolList, true},
      {"FontName", "FontName", &S::FontName, std::string("Arial")},
      {"FontSize", "FontSize", &S::FontSize, 10, nullptr, 6},
      {"ObjectDepth", "ObjectDepth", &S::ObjectDepth, 50},
      {"brushedge", "brushedge", &S::brushedge, 255},
      {"newcolor", "newcolor", &S::newcolor, 4},
      {"Shadevalue", nullptr, &S::Shadevalue, 80},
      {"Polycount", nullptr, &S::Polycount, 6},
      {"RoundRect", nullptr, &S::RoundRect, 50},
      {"ShadowPercent", nullptr, &S::ShadowPercent, 96},
      {"newdpix", "newdpix", &S::newdpix, 96},
      {"newdpiy", "newdpiy", &S::newdpiy, 96},
      {"Interfaceskin", "interfaceskin", &S::Interfaceskin, std::string()},
      {"drawcursor", "DrawCursor", &S::drawcursor, std::string()},
      {"AlignBarLeft", "AlignBarLeft", &S::AlignBarLeft, 1},
      {"ToolBarx", "ToolBarx", &S::ToolBarx, 0},
      {"ToolBary", "ToolBary", &S::ToolBary, 0},
      {"ObjectSame", "ObjectSame", &S::ObjectSame, true},
      {"SaveBackUp", "SaveBackUp", &S::SaveBackUp, true},
      {"MaxUndo", "MaxUndo", &S::MaxUndo, 12},
      {"MaxMru", "maxmru", &S::MaxMru, 5},
      {"DrawfromCenter", nullptr, &S::DrawfromCenter, false},
      {"AutoHide", "AutoHide", &S::AutoHide, false},
      {"ShowPaintCan", "ShowPaintCan", &S::ShowPaintCan, true},
      {"ShowLayers", "ShowLayers", &S::ShowLayers, false},
      {"Interval", nullptr, &S::Interval, 10000},
      {"Plain", "Plain", &S::Plain, false},
      {"OptPal", "OptPal", &S::OptPal, false},
      {"NoCursor", "NoCursor", &S::NoCursor, false},
      {"NoMouse", "NoMouse", &S::NoMouse, true},
      {"ShowShadow", "ShowShadow", &S::ShowShadow, false},
      {"ShowHints", "ShowHints", &S::ShowHints, true},
      {"MaxImage", "MaxImage", &S::MaxImage, false},
      {"VectorPixels", "VectorPixels", &S::VectorPixels, int32_t(DefaultVectorPixels)},
      {"MouseCam", "MouseCam", &S::MouseCam, false},
      {"UseOldPrint", nullptr, &S::UseOldPrint, false},
      {"Deffileext", "Deffileext", &S::Deffileext, 0},
      {"TextureDir", "TextureDir", &S::TextureDir, std::string(),
       [](E env) { return TSettingValue(ProgramSub(env, "Patterns")); }},
      {"PluginDir", "PluginDir", &S::PluginDir, std::string(),
       [](E env) { return TSettingValue(ProgramSub(env, "Plugins")); }},
      // Work files go to a private folder.
      {"TempDir", "TempDir", &S::TempDir, std::string(), [](E env) { return TSettingValue(env.WorkDir); }},
      {"BrushDir", "BrushDir", &S::BrushDir, std::string(),
       [](E env) { return TSettingValue(ProgramSub(env, "Brushes")); }},
      {"ObjectDir", "ObjectDir", &S::ObjectDir, std::string(), [](E) { return TSettingValue(DefaultObjectDir()); }},
      {nullptr, "Language", &S::Language, 0},
  };
  return rows;
}

// The row must have a read name; ReadSettings skips those without one.
void ReadSettingRow(TSettingsSection& r, const TSettingsEnvironment& env, const TSettingRow& row, TMainSettings& s) {
  // A computed default takes precedence over the fixed one, so the empty string in the PluginDir
  // row is never used: a missing key gives the Plugins folder below the program's.
  const TSettingValue fallback = row.EnvDefault ? row.EnvDefault(env) : row.Default;
  // The visit hands over the pointer to member with its real type, and that type picks the read
  // call. Every branch must compile for its own member type only, hence if constexpr.
  std::visit(
      [&](auto member) {
        using T = std::remove_cvref_t<decltype(s.*member)>;
        if constexpr (std::is_same_v<T, std::string>) {
          s.*member = r.ReadString(row.Name, std::get<std::string>(fallback));
        } else if constexpr (std::is_same_v<T, bool>) {
          s.*member = r.ReadBool(row.Name, std::get<bool>(fallback));
        } else {
          // Row.Min is a lower bound only: a stored FontSize of 3 is read as 6, while a large
          // value passes unchanged. The cast fits members that are not plain int32_t.
          s.*member = T(std::max(r.ReadInteger(row.Name, std::get<int32_t>(fallback)), row.Min));
        }
      },
      row.Member);
}

// Mirrors ReadSettingRow but uses the written name, which must not be null; WriteSettings checks
// that. Minimums are not applied here.
bool WriteSettingRow(TSettingsSection& w, const TSettingRow& row, const TMainSettings& s) {
  return std::visit(
      [&](auto member) {
        using T = std::remove_cvref_t<decltype(s.*member)>;
        if constexpr (std::is_same_v<T, std::string>) {
          return w.WriteString(row.Written, s.*member);
        } else if constexpr (std::is_same_v<T, bool>) {
          return w.WriteBool(row.Written, s.*member);
        } else {
          return w.WriteInteger(row.Written, int32_t(s.*member));
        }
      },
      row.Member);
}

// Where no editor for web pages ships beside the program: the first text editor of the desktop
// found on the search path, else the desktop's opener, which hands the page to the user's choice.
std::string DesktopTextEditor() {
  // The order is the preference: the first name that findExecutable locates wins, and an empty
  // result means it is not on the search path.
  for (const char* name :
       {"gnome-text-editor", "gedit", "kate", "kwrite", "mousepad", "xed", "pluma", "featherpad", "leafpad"}) {
    const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
    if (!found.isEmpty()) return found.toStdString();
  }
  return kDesktopOpener;
}

}  // namespace

// Serves both as the ObjectDir row's default and as the value TMainForm::ObjectFolder compares
// with before creating the folder, so both must keep using this function.
std::string DefaultObjectDir() { return JoinPath(UserDataDir(), "Objects"); }

// Gives code outside this file access to the table, which is built in the unnamed namespace.
const std::vector<TSettingRow>& SettingsTable() { return MakeSettingsTable(); }

// Overwrites s in place. A value that is rejected here, such as an out-of-range Precision or panel
// index, keeps what s held before the call, and so does Language, whose row has no read name.
void ReadSettings(TSettingsSection& r, const TSettingsEnvironment& env, TMainSettings& s) {
  const std::string& prog = env.ProgramDir;
  // Parent of the fallback folders for textures and brushes and of the viewers folder.
  const std::string appData = JoinPath(JoinPath(env.DataDir, "Morrowvane"), "Brightmere");
  // The table goes first, because the steps below correct or build on what it read: HtmlEditor,
  // LineWidth, ShowShadow and the folders.
  for (const TSettingRow& row : SettingsTable())
    if (row.Name) ReadSettingRow(r, env, row, s);

  // What a single value does not say by itself.
  s.Window = r.ReadString("Window", "0,0,660,480");
  // Parts missing from the text are taken from the window as it currently stands.
  s.WindowBounds = ParseWindowText(s.Window, env.CurrentWindow);
  if (s.HtmlEditor.empty()) {
    const std::string first = JoinPath(prog, "Html.Exe");
    const std::string second = JoinPath(prog, "html/html.exe");
    // The candidates are tried in turn: two places below the program folder, then the desktop's
    // editors. The result becomes the setting itself, so WriteSettings stores it and a later read
    // that finds it skips this search.
    s.HtmlEditor = FileExistsAny(first) ? first : FileExistsAny(second) ? second : DesktopTextEditor();
  }
  // A brush size decides the line width.
  if (s.usebrushsize >= 1) s.LineWidth = s.usebrushsize - 1;
  // The cap comes after the brush size so that it covers both sources. With usebrushsize 5 the
  // line width becomes 4, whatever LineWidth was stored, unless MaxLineWidth is lower.
  s.LineWidth = std::min(s.LineWidth, TMainSettings::MaxLineWidth);
  // This value and the next two are taken as stored; WriteSettings is where values outside their
  // range are filtered.
  s.FontStyle = r.ReadInteger("FontStyle", fsRegularCode);
  s.ButtonBar = r.ReadInteger("ButtonBar", 1);
  s.Dithermethod = r.ReadInteger("Dithermethod", 1);
  // The glyph converter takes precisions of 1 to 100 only.
  const int32_t precision = r.ReadInteger("Precision", 2);
  // 0 or 101 is ignored and the earlier precision stays.
  if (precision >= 1 && precision <= 100) s.Precision = precision;
  const int32_t mruCount = r.ReadInteger("MRUCount", 0);
  // Cleared first so that reading twice does not append the list to itself. The keys count from
  // MRU1, and a missing one still adds an empty entry, which keeps the later ones in their
  // positions.
  s.MRU.clear();
  for (int32_t n = 1; n <= mruCount; ++n) s.MRU.push_back(r.ReadString("MRU" + std::to_string(n), ""));
  // Copies the value just read, so it must stay after the table loop.
  s.ShowShadowDefault = s.ShowShadow;
  // This fallback lies below the application-data folder, unlike the table's default below the
  // program folder. It applies when the folder read, stored or default, does not exist.
  s.TextureDir = ExistingFolder(s.TextureDir, JoinPath(appData, "Patterns"));
  // A temporary folder that cannot be made falls back to the private work folder.
  if (!MakeFolder(s.TempDir, 0700)) s.TempDir = !env.WorkDir.empty() ? env.WorkDir : JoinPath(prog, "Temp");
  // Not a stored setting: it is derived anew on each read and WriteSettings does not save it.
  s.ViewersDir = JoinPath(appData, "Viewers");
  MakeFolder(s.ViewersDir);
  s.BrushDir = ExistingFolder(s.BrushDir, JoinPath(appData, "Brushes"));
  const int32_t panel1Index = r.ReadInteger("Panel1Index", 1);
  for (size_t i = 0; i < 3; ++i)
    s.PanelWidth[i] = r.ReadInteger("Panel" + std::to_string(i + 1) + "Width", env.BandWidths[i]);
  for (size_t i = 0; i < 3; ++i) s.PanelLeft[i] = r.ReadInteger("Panel" + std::to_string(i + 1) + "Left", 0);
  for (size_t i = 0; i < 3; ++i) s.PanelBreak[i] = r.ReadBool("Panel" + std::to_string(i + 1) + "Break", true);
  // The index counts from 1 and selects one of the six rows of Arrangements when writing, so
  // anything outside 1 to 6 is dropped.
  if (panel1Index >= 1 && panel1Index <= 6) s.Panel1Index = panel1Index;
  const int32_t panel2Index = r.ReadInteger("Panel2Index", 1);
  // The middle default is the fixed 110; the other two come from the environment's band heights.
  const int32_t heightDefaults[3] = {env.BandHeights[0], 110, env.BandHeights[2]};
  for (size_t i = 0; i < 3; ++i)
    s.PanelHeight[i] = r.ReadInteger("Panel" + std::to_string(i + 1) + "height", heightDefaults[i]);
  for (size_t i = 0; i < 3; ++i) s.PanelTop[i] = r.ReadInteger("Panel" + std::to_string(i + 1) + "top", 0);
  // The tool panels use the keys Panel4Break to Panel6Break, because 1 to 3 belong to PanelBreak.
  // The third one defaults to no break.
  const bool toolBreakDefaults[3] = {true, true, false};
  for (size_t i = 0; i < 3; ++i)
    s.ToolPanelBreak[i] = r.ReadBool("Panel" + std::to_string(i + 4) + "Break", toolBreakDefaults[i]);
  if (panel2Index >= 1 && panel2Index <= 6) s.Panel2Index = panel2Index;
  // The name is tried as it stands, then relative to the program folder; if neither file exists,
  // the environment's library is used.
  const std::string cursors = r.ReadString("InterfaceCursors", env.CursorLibrary);
  if (FileExistsAny(cursors)) {
    s.InterfaceCursors = cursors;
  } else if (FileExistsAny(JoinPath(prog, cursors))) {
    s.InterfaceCursors = JoinPath(prog, cursors);
  } else {
    s.InterfaceCursors = env.CursorLibrary;
  }
  // Each missing key defaults to its own number, so Cursor3 falls back to 3.
  for (size_t n = 0; n < 10; ++n) s.CursorIndex[n] = r.ReadInteger("Cursor" + std::to_string(n), int32_t(n));
}

// ok carries the result through the whole function: once a write fails, every later step is
// skipped and false is returned. Values written before the failure are not undone here.
bool WriteSettings(TSettingsSection& w, const TMainSettings& s) {
  const auto num = [&](const std::string& name, int32_t v) { return w.WriteInteger(name, v); };
  const auto flag = [&](const std::string& name, bool v) { return w.WriteBool(name, v); };

  std::string window;
  // Builds the comma-separated form that ParseWindowText reads, from WindowBounds and not from the
  // Window text. The deltas are taken off first: a bound of 100 with a delta of 8 is written as
  // 92. The subtraction is done in 64 bits so that it cannot overflow.
  for (size_t i = 0; i < 4; ++i)
    window += (i ? "," : "") + std::to_string(int64_t(s.WindowBounds[i]) - s.WindowDelta[i]);
  bool ok = w.WriteString("Window", window);
  // Rows without a written name, such as Overlay, are read but never stored.
  for (const TSettingRow& row : SettingsTable())
    if (ok && row.Written) ok = WriteSettingRow(w, row, s);
  // ReadSettings reads as many entries as this count says, so keys left over from a longer list
  // are ignored.
  ok = ok && num("MRUCount", int32_t(s.MRU.size()));
  for (size_t n = 0; ok && n < s.MRU.size(); ++n) ok = w.WriteString("MRU" + std::to_string(n + 1), s.MRU[n]);
  // A style number outside the four keeps whatever the store holds.
  if (ok && s.FontStyle >= fsRegularCode && s.FontStyle <= fsBoldItalicCode) ok = num("FontStyle", s.FontStyle);
  // The panel index is written unchanged, even when it lies outside 1 to 6; the clamp below only
  // guards the array access.
  ok = ok && w.WriteString("InterfaceCursors", s.InterfaceCursors) && num("Panel1Index", s.Panel1Index);
  for (size_t i = 0; ok && i < 3; ++i) ok = flag("Panel" + std::to_string(i + 1) + "Break", s.PanelBreak[i]);
  for (size_t i = 0; ok && i < 3; ++i) ok = num("Panel" + std::to_string(i + 1) + "Width", s.PanelWidth[i]);
  // The lefts are those of the panels sitting in bands 1, 2 and 3.
  const int32_t* mainOrder = Arrangements[std::clamp(s.Panel1Index, 1, 6) - 1];
  for (size_t i = 0; ok && i < 3; ++i)
    ok = num("Panel" + std::to_string(i + 1) + "Left", s.PanelLeft[size_t(mainOrder[i])]);
  ok = ok && num("Panel2Index", s.Panel2Index);
  // The offset of 4 matches the read side and keeps these keys apart from Panel1Break to
  // Panel3Break above.
  for (size_t i = 0; ok && i < 3; ++i) ok = flag("Panel" + std::to_string(i + 4) + "Break", s.ToolPanelBreak[i]);
  for (size_t i = 0; ok && i < 3; ++i) ok = num("Panel" + std::to_string(i + 1) + "height", s.PanelHeight[i]);
  // Works like the lefts: with Panel2Index 2 the row is {0, 2, 1}, so Panel2top gets PanelTop[2].
  const int32_t* toolOrder = Arrangements[std::clamp(s.Panel2Index, 1, 6) - 1];
  for (size_t i = 0; ok && i < 3; ++i)
    ok = num("Panel" + std::to_string(i + 1) + "top", s.PanelTop[size_t(toolOrder[i])]);
  // Methods 0 to 4 are stored as they are and anything else as 0, so 7 is written as 0. The member
  // itself is not changed.
  const int32_t dither = s.Dithermethod >= 0 && s.Dithermethod <= 4 ? s.Dithermethod : 0;
  ok = ok && num("Dithermethod", dither);
  for (size_t n = 0; ok && n < 10; ++n) ok = num("Cursor" + std::to_string(n), s.CursorIndex[n]);
  // ButtonBar is reduced to 1 or 0 in the store: any value but 1 is written as 0.
  ok = ok && num("ButtonBar", s.ButtonBar == 1 ? 1 : 0) && num("Precision", s.Precision);
  return ok;
}

}  // namespace brm
