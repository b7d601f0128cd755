#include "mainwindow/main_settings.h"

#include <algorithm>

#include "mainwindow/settings_section.h"
#include "shared/shared_routines.h"

namespace brm {

namespace {

// Makes the folder with its missing parents; false on failure (an empty name fails).
bool MakeFolder(const std::string& path, mode_t mode = 0777) {
  if (path.empty()) return false;
  int32_t error = 0;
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

std::array<int32_t, 4> ParseWindowText(const std::string& text, const std::array<int32_t, 4>& current) {
  std::array<int32_t, 4> bounds = current;
  for (int32_t i = 0; i < 4; ++i) {
    const std::string item = NthListItem(text, i + 1, "");
    if (!item.empty()) bounds[size_t(i)] = StrToIntNoBlanks(item);
  }
  return bounds;
}

void ReadSettings(TSettingsSection& r, const TSettingsEnvironment& env, TMainSettings& s) {
  const std::string& prog = env.ProgramDir;
  const std::string appData = JoinPath(JoinPath(env.DataDir, "Morrowvane"), "Brightmere");

  s.AlwaysCenter = r.ReadBool("AlwaysCenter", false);
  s.Window = r.ReadString("Window", "0,0,660,480");
  s.WindowBounds = ParseWindowText(s.Window, env.CurrentWindow);
  // The open dialogs start in the user's pictures; the program's folder holds none.
  s.ImageDir = r.ReadString("ImageDir", env.PicturesDir.empty() ? prog : env.PicturesDir);
  // Empty until a picture is saved: Save As then starts beside the document (the program's folder
  // is no place for pictures here).
  s.SaveImageDir = r.ReadString("SaveImageDir", "");
  s.SlideShowDir = r.ReadString("SlideShowDir", prog);
  s.PalDir = r.ReadString("PalDir", prog);
  s.ClipArtDir = r.ReadString("ClipArtDir", JoinPath(prog, "clipart"));
  s.HtmlEditor = r.ReadString("HtmlEditor", "");
  if (s.HtmlEditor.empty()) {
    const std::string first = JoinPath(prog, "Html.Exe");
    const std::string second = JoinPath(prog, "html/html.exe");
    s.HtmlEditor = FileExistsAny(first) ? first : FileExistsAny(second) ? second : "NotePad.Exe";
  }
  s.UseMVStyle = r.ReadBool("UseMVStyle", false);
  s.PalPrompt = r.ReadBool("PalPrompt", true);
  s.Overlay = r.ReadInteger("Overlay", 30);
  s.ShowGrid = r.ReadBool("ShowGrid", true);
  s.AutoCrop = r.ReadBool("AutoCrop", false);
  s.UndoOn = r.ReadBool("UndoOn", true);
  s.UseAltTwain = r.ReadInteger("UseAltTwain", 0);
  s.UseTablet = r.ReadBool("UseTablet", false);
  s.ShowTips = r.ReadBool("ShowTips", true);
  s.AntiAlias = r.ReadBool("AntiAlias", false);
  s.AntiAliasLine = r.ReadBool("AntiAliasLine", false);
  s.NewWidth = r.ReadInteger("NewWidth", 640);
  s.NewHeight = r.ReadInteger("NewHeight", 480);
  s.TifCompression = r.ReadInteger("TifCompression", 5);
  s.StartMagnify = r.ReadInteger("StartMagnify", 1);
  s.PenStyle = r.ReadInteger("PenStyle", 1);
  s.JPegQuality = r.ReadInteger("JPegQuality", 100);
  s.JPegSmoothing = r.ReadInteger("JPegSmoothing", 0);
  s.PaperColor = r.ReadInteger("PaperColor", -1);
  s.GridColor = r.ReadInteger("GridColor", 0);
  s.GridX = r.ReadInteger("GridX", 4);
  s.GridY = r.ReadInteger("GridY", 4);
  s.SnapToGrid = r.ReadBool("SnapToGrid", false);
  s.HexisRGB = r.ReadBool("HexisRGB", true);
  s.StatusIsHex = r.ReadBool("StatusIsHex", false);
  s.Loop = r.ReadInteger("Loop", 0);
  s.Interlace = r.ReadBool("Interlace", false);
  s.WinFileView = r.ReadInteger("WinFileView", 2);
  s.SavePrompt = r.ReadBool("SavePrompt", true);
  s.Previewx = r.ReadInteger("Previewx", 386);
  s.Previewy = r.ReadInteger("Previewy", 44);
  s.Previeww = r.ReadInteger("Previeww", 256);
  s.Previewh = std::max(r.ReadInteger("Previewh", 191), 191);
  s.previewRollUp = r.ReadBool("previewRollUp", false);
  s.bkColor = r.ReadInteger("bkColor", env.MemoColor);
  s.Layersx = r.ReadInteger("Layersx", 386);
  s.Layersy = r.ReadInteger("Layersy", 44);
  s.LayersW = r.ReadInteger("LayersW", 254);
  s.LayersH = std::max(r.ReadInteger("LayersH", 191), 191);
  s.LayersRollUp = r.ReadBool("LayersRollUp", false);
  s.UndoLevels = std::max(r.ReadInteger("UndoLevels", 8), 2);
  s.starttool = r.ReadInteger("starttool", 0);
  s.usebrushsize = r.ReadInteger("usebrushsize", 0);
  s.usebrushcolor = r.ReadBool("usebrushcolor", false);
  s.usebrushstyle = r.ReadInteger("usebrushstyle", 0);
  s.brushstylename = r.ReadString("brushstylename", "");
  const int32_t lineWidth = s.usebrushsize < 1 ? r.ReadInteger("LineWidth", 1) : s.usebrushsize - 1;
  s.LineWidth = std::min(lineWidth, TMainSettings::MaxLineWidth);
  s.DisplayToolList = r.ReadBool("DisplayToolList", true);
  s.ButtonBar = r.ReadInteger("ButtonBar", 1);
  s.FontName = r.ReadString("FontName", "Arial");
  s.FontSize = std::max(r.ReadInteger("FontSize", 10), 6);
  s.FontStyle = r.ReadInteger("FontStyle", fsRegularCode);
  s.ObjectDepth = r.ReadInteger("ObjectDepth", 50);
  s.brushedge = r.ReadInteger("brushedge", 255);
  s.newcolor = r.ReadInteger("newcolor", 4);
  s.Shadevalue = r.ReadInteger("Shadevalue", 80);
  s.Polycount = r.ReadInteger("Polycount", 6);
  s.RoundRect = r.ReadInteger("RoundRect", 50);
  s.ShadowPercent = r.ReadInteger("ShadowPercent", 96);
  s.newdpix = r.ReadInteger("newdpix", 96);
  s.newdpiy = r.ReadInteger("newdpiy", 96);
  s.Interfaceskin = r.ReadString("Interfaceskin", "");
  s.drawcursor = r.ReadString("drawcursor", "");
  s.Dithermethod = r.ReadInteger("Dithermethod", 1);
  s.AlignBarLeft = r.ReadInteger("AlignBarLeft", 1);
  s.ToolBarx = r.ReadInteger("ToolBarx", 0);
  s.ToolBary = r.ReadInteger("ToolBary", 0);
  s.ObjectSame = r.ReadBool("ObjectSame", true);
  s.SaveBackUp = r.ReadBool("SaveBackUp", true);
  s.MaxUndo = uint8_t(r.ReadInteger("MaxUndo", 12));
  // The glyph converter takes precisions of 1 to 100 only.
  const int32_t precision = r.ReadInteger("Precision", 2);
  if (precision >= 1 && precision <= 100) s.Precision = precision;
  s.MaxMru = r.ReadInteger("MaxMru", 5);
  s.DrawfromCenter = r.ReadBool("DrawfromCenter", false);
  s.AutoHide = r.ReadBool("AutoHide", false);
  const int32_t mruCount = r.ReadInteger("MRUCount", 0);
  s.MRU.clear();
  for (int32_t n = 1; n <= mruCount; ++n) s.MRU.push_back(r.ReadString("MRU" + std::to_string(n), ""));
  s.ShowPaintCan = r.ReadBool("ShowPaintCan", true);
  s.ShowLayers = r.ReadBool("ShowLayers", false);
  s.Interval = r.ReadInteger("Interval", 10000);
  s.Plain = r.ReadBool("Plain", false);
  s.OptPal = r.ReadBool("OptPal", false);
  s.NoCursor = r.ReadBool("NoCursor", false);
  s.NoMouse = r.ReadBool("NoMouse", true);
  s.ShowShadow = s.ShowShadowDefault = r.ReadBool("ShowShadow", false);
  s.ShowHints = r.ReadBool("ShowHints", true);
  s.MaxImage = r.ReadBool("MaxImage", false);
  s.MouseCam = r.ReadBool("MouseCam", false);
  s.UseOldPrint = r.ReadBool("UseOldPrint", false);
  s.Deffileext = r.ReadInteger("Deffileext", 0);
  s.TextureDir = ExistingFolder(r.ReadString("TextureDir", JoinPath(prog, "Patterns")), JoinPath(appData, "Patterns"));
  s.PluginDir = r.ReadString("PluginDir", JoinPath(prog, "Plugins"));
  // Work files go to a private folder: a temporary folder that cannot be made falls back to it.
  s.TempDir = r.ReadString("TempDir", env.WorkDir);
  if (!MakeFolder(s.TempDir, 0700)) s.TempDir = !env.WorkDir.empty() ? env.WorkDir : JoinPath(prog, "Temp");
  s.ViewersDir = JoinPath(appData, "Viewers");
  MakeFolder(s.ViewersDir);
  s.BrushDir = ExistingFolder(r.ReadString("BrushDir", JoinPath(prog, "Brushes")), JoinPath(appData, "Brushes"));
  s.ObjectDir = r.ReadString("ObjectDir", JoinPath(prog, "Objects"));
  const int32_t panel1Index = r.ReadInteger("Panel1Index", 1);
  for (size_t i = 0; i < 3; ++i)
    s.PanelWidth[i] = r.ReadInteger("Panel" + std::to_string(i + 1) + "Width", env.BandWidths[i]);
  for (size_t i = 0; i < 3; ++i) s.PanelLeft[i] = r.ReadInteger("Panel" + std::to_string(i + 1) + "Left", 0);
  for (size_t i = 0; i < 3; ++i) s.PanelBreak[i] = r.ReadBool("Panel" + std::to_string(i + 1) + "Break", true);
  if (panel1Index >= 1 && panel1Index <= 6) s.Panel1Index = panel1Index;
  const int32_t panel2Index = r.ReadInteger("Panel2Index", 1);
  const int32_t heightDefaults[3] = {env.BandHeights[0], 110, env.BandHeights[2]};
  for (size_t i = 0; i < 3; ++i)
    s.PanelHeight[i] = r.ReadInteger("Panel" + std::to_string(i + 1) + "height", heightDefaults[i]);
  for (size_t i = 0; i < 3; ++i) s.PanelTop[i] = r.ReadInteger("Panel" + std::to_string(i + 1) + "top", 0);
  const bool toolBreakDefaults[3] = {true, true, false};
  for (size_t i = 0; i < 3; ++i)
    s.ToolPanelBreak[i] = r.ReadBool("Panel" + std::to_string(i + 4) + "Break", toolBreakDefaults[i]);
  if (panel2Index >= 1 && panel2Index <= 6) s.Panel2Index = panel2Index;
  const std::string cursors = r.ReadString("InterfaceCursors", env.CursorLibrary);
  if (FileExistsAny(cursors)) {
    s.InterfaceCursors = cursors;
  } else if (FileExistsAny(JoinPath(prog, cursors))) {
    s.InterfaceCursors = JoinPath(prog, cursors);
  } else {
    s.InterfaceCursors = env.CursorLibrary;
  }
  for (size_t n = 0; n < 10; ++n) s.CursorIndex[n] = r.ReadInteger("Cursor" + std::to_string(n), int32_t(n));
}

bool WriteSettings(TSettingsSection& w, const TMainSettings& s) {
  const auto str = [&](const char* name, const std::string& v) { return w.WriteString(name, v); };
  const auto num = [&](const std::string& name, int32_t v) { return w.WriteInteger(name, v); };
  const auto flag = [&](const std::string& name, bool v) { return w.WriteBool(name, v); };

  std::string window;
  for (size_t i = 0; i < 4; ++i)
    window += (i ? "," : "") + std::to_string(int64_t(s.WindowBounds[i]) - s.WindowDelta[i]);
  bool ok = str("Window", window) && str("ImageDir", s.ImageDir) && str("SaveImageDir", s.SaveImageDir) &&
            str("SlideShowDir", s.SlideShowDir) && str("ClipArtDir", s.ClipArtDir) &&
            str("HtmlEditor", s.HtmlEditor) && str("PalDir", s.PalDir) && flag("HexisRGB", s.HexisRGB) &&
            flag("StatusIsHex", s.StatusIsHex) && flag("PalPrompt", s.PalPrompt) && str("TempDir", s.TempDir) &&
            str("BrushDir", s.BrushDir) && str("ObjectDir", s.ObjectDir) && str("TextureDir", s.TextureDir) &&
            str("PluginDir", s.PluginDir) && flag("ShowGrid", s.ShowGrid) && flag("AutoCrop", s.AutoCrop) &&
            num("UseAltTwain", s.UseAltTwain) && flag("UseTablet", s.UseTablet) && flag("UndoOn", s.UndoOn) &&
            flag("UseMVStyle", s.UseMVStyle) && flag("ShowTips", s.ShowTips) && flag("AntiAlias", s.AntiAlias) &&
            flag("AntiAliasLine", s.AntiAliasLine) && num("TifCompression", s.TifCompression) &&
            num("PenStyle", s.PenStyle) && num("brushedge", s.brushedge) && num("UndoLevels", s.UndoLevels) &&
            num("bkcolor", s.bkColor) && num("Previewx", s.Previewx) && num("Previewy", s.Previewy) &&
            num("Previeww", s.Previeww) && num("Previewh", s.Previewh) && flag("PreviewRollUp", s.previewRollUp) &&
            num("WinFileView", s.WinFileView) && num("Layersx", s.Layersx) && num("Layersy", s.Layersy) &&
            num("Layersw", s.LayersW) && num("Layersh", s.LayersH) && flag("LayersRollUp", s.LayersRollUp) &&
            num("MRUCount", int32_t(s.MRU.size()));
  for (size_t n = 0; ok && n < s.MRU.size(); ++n) ok = str(("MRU" + std::to_string(n + 1)).c_str(), s.MRU[n]);
  ok = ok && num("newcolor", s.newcolor) && num("newdpix", s.newdpix) && num("newdpiy", s.newdpiy) &&
       num("JPegQuality", s.JPegQuality) && num("JPegSmoothing", s.JPegSmoothing) && num("NewWidth", s.NewWidth) &&
       num("NewHeight", s.NewHeight) && num("PaperColor", s.PaperColor) && num("Gridcolor", s.GridColor) &&
       num("GridX", s.GridX) && num("GridY", s.GridY) && flag("SnapToGrid", s.SnapToGrid) &&
       num("LineWidth", s.LineWidth) && num("Language", s.Language) && flag("SaveBackUp", s.SaveBackUp) &&
       flag("AutoHide", s.AutoHide) && flag("ShowPaintCan", s.ShowPaintCan) && flag("ShowLayers", s.ShowLayers) &&
       flag("ShowHints", s.ShowHints) && flag("MaxImage", s.MaxImage) && num("Deffileext", s.Deffileext) &&
       flag("Plain", s.Plain) && flag("OptPal", s.OptPal) && flag("NoCursor", s.NoCursor) &&
       flag("NoMouse", s.NoMouse) && flag("ShowShadow", s.ShowShadow) && num("AlignBarLeft", s.AlignBarLeft) &&
       num("ToolBarx", s.ToolBarx) && num("ToolBary", s.ToolBary) && num("starttool", s.starttool) &&
       num("usebrushsize", s.usebrushsize) && flag("usebrushcolor", s.usebrushcolor) &&
       num("usebrushstyle", s.usebrushstyle) && str("brushstylename", s.brushstylename) &&
       str("FontName", s.FontName) && num("FontSize", s.FontSize);
  // A style number outside the four keeps whatever the store holds.
  if (ok && s.FontStyle >= fsRegularCode && s.FontStyle <= fsBoldItalicCode) ok = num("FontStyle", s.FontStyle);
  ok = ok && num("ObjectDepth", s.ObjectDepth) && str("interfaceskin", s.Interfaceskin) &&
       str("InterfaceCursors", s.InterfaceCursors) && num("Panel1Index", s.Panel1Index);
  for (size_t i = 0; ok && i < 3; ++i) ok = flag("Panel" + std::to_string(i + 1) + "Break", s.PanelBreak[i]);
  for (size_t i = 0; ok && i < 3; ++i) ok = num("Panel" + std::to_string(i + 1) + "Width", s.PanelWidth[i]);
  // The lefts are those of the panels sitting in bands 1, 2 and 3.
  const int32_t* mainOrder = Arrangements[std::clamp(s.Panel1Index, 1, 6) - 1];
  for (size_t i = 0; ok && i < 3; ++i)
    ok = num("Panel" + std::to_string(i + 1) + "Left", s.PanelLeft[size_t(mainOrder[i])]);
  ok = ok && num("Panel2Index", s.Panel2Index);
  for (size_t i = 0; ok && i < 3; ++i) ok = flag("Panel" + std::to_string(i + 4) + "Break", s.ToolPanelBreak[i]);
  for (size_t i = 0; ok && i < 3; ++i) ok = num("Panel" + std::to_string(i + 1) + "height", s.PanelHeight[i]);
  const int32_t* toolOrder = Arrangements[std::clamp(s.Panel2Index, 1, 6) - 1];
  for (size_t i = 0; ok && i < 3; ++i)
    ok = num("Panel" + std::to_string(i + 1) + "top", s.PanelTop[size_t(toolOrder[i])]);
  const int32_t dither = s.Dithermethod >= 0 && s.Dithermethod <= 4 ? s.Dithermethod : 0;
  ok = ok && num("Dithermethod", dither) && str("DrawCursor", s.drawcursor);
  for (size_t n = 0; ok && n < 10; ++n) ok = num("Cursor" + std::to_string(n), s.CursorIndex[n]);
  ok = ok && num("ButtonBar", s.ButtonBar == 1 ? 1 : 0) && flag("DisplayToolList", s.DisplayToolList) &&
       flag("ObjectSame", s.ObjectSame) && flag("MouseCam", s.MouseCam) && flag("InterLace", s.Interlace) &&
       flag("SavePrompt", s.SavePrompt) && num("Loop", s.Loop) && num("MaxUndo", s.MaxUndo) &&
       num("Precision", s.Precision) && num("maxmru", s.MaxMru);
  return ok;
}

}  // namespace brm
