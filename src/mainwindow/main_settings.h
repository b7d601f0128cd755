// The editor's settings: one member per stored value, named after the value, read once when the
// main window is made and written back once when it closes. Reading and writing here are pure
// (no window): the main window hands in what its windows hold and applies the result.
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "codecs/picture_io.h"

namespace brm {

class TSettingsSection;

// What the defaults depend on: the program's folders and the windows' current state.
struct TSettingsEnvironment {
  std::string ProgramDir;     // folder of the running program, no trailing "/"
  std::string PicturesDir;    // the user's pictures folder (default of ImageDir), never the program's
  std::string DataDir;        // the per-user application-data folder (getdatadir)
  std::string WorkDir;        // the private work folder (default of TempDir)
  std::string CursorLibrary;  // where "interface.cul" is found by default
  std::array<int32_t, 4> CurrentWindow{0, 0, 660, 480};  // left, top, width, height now
  int32_t MemoColor = 0xFFFFFF;                          // default of bkColor
  std::array<int32_t, 3> BandWidths{0, 0, 0};            // current widths of the main bar's bands
  std::array<int32_t, 3> BandHeights{0, 0, 0};           // current heights of the tool box's bands
};

// The font style numbers of the "FontStyle" value.
enum TFontStyleCode : int32_t { fsRegularCode = 1, fsItalicCode = 2, fsBoldCode = 3, fsBoldItalicCode = 4 };

struct TMainSettings {
  bool AlwaysCenter = false;
  std::string Window = "0,0,660,480";
  std::array<int32_t, 4> WindowBounds{0, 0, 660, 480};  // left, top, width, height as read
  std::string ImageDir, SaveImageDir, SlideShowDir, PalDir, ClipArtDir, HtmlEditor;
  bool UseMVStyle = false;
  bool PalPrompt = true;
  int32_t Overlay = 30;
  bool ShowGrid = true;   // tick of Options "&Show Magnification Grid"
  bool AutoCrop = false;  // tick of "Set Selection Tools to Auto Crop"
  bool UndoOn = true;     // tick of "&Undo On"
  int32_t UseAltTwain = 0;
  bool UseTablet = false;
  bool ShowTips = true;
  bool AntiAlias = false;
  bool AntiAliasLine = false;
  int32_t NewWidth = 640, NewHeight = 480;
  int32_t TifCompression = 5;
  int32_t StartMagnify = 1;
  int32_t PenStyle = 1;
  int32_t JPegQuality = 100, JPegSmoothing = 0;
  int32_t PaperColor = -1;
  int32_t GridColor = 0;
  int32_t GridX = 4, GridY = 4;
  bool SnapToGrid = false;  // tick of "Snap Cursor to Drawing Grid"
  bool HexisRGB = true;
  bool StatusIsHex = false;
  int32_t Loop = 0;
  bool Interlace = false;
  int32_t WinFileView = 2;
  bool SavePrompt = true;
  int32_t Previewx = 386, Previewy = 44, Previeww = 256, Previewh = 191;
  bool previewRollUp = false;
  int32_t bkColor = 0xFFFFFF;
  int32_t Layersx = 386, Layersy = 44, LayersW = 254, LayersH = 191;
  bool LayersRollUp = false;
  int32_t UndoLevels = 8;
  int32_t starttool = 0;
  int32_t usebrushsize = 0;
  bool usebrushcolor = false;
  int32_t usebrushstyle = 0;
  std::string brushstylename;
  int32_t LineWidth = 1;
  bool DisplayToolList = true;  // tick of "Display Tool Lists"
  int32_t ButtonBar = 1;        // 1: "&Large" ticked
  std::string FontName = "Arial";
  int32_t FontSize = 10;
  int32_t FontStyle = fsRegularCode;  // the number as read; other numbers mean regular
  int32_t ObjectDepth = 50;
  int32_t brushedge = 255;
  int32_t newcolor = 4;
  int32_t Shadevalue = 80, Polycount = 6, RoundRect = 50, ShadowPercent = 96;
  int32_t newdpix = 96, newdpiy = 96;
  std::string Interfaceskin;
  std::string drawcursor;
  int32_t Dithermethod = 1;  // 0 None, 1 Burkes, 2 Bayer, 3 Floyd, 4 Median; others tick none
  int32_t AlignBarLeft = 1;
  int32_t ToolBarx = 0, ToolBary = 0;
  bool ObjectSame = true;
  bool SaveBackUp = true;
  uint8_t MaxUndo = 12;
  int32_t Precision = 2;
  int32_t MaxMru = 5;
  bool DrawfromCenter = false;   // tick of "Draw from Center"
  bool AutoHide = false;         // tick of "Auto Hide Tool Bar"
  std::vector<std::string> MRU;  // the image lists' entries after "Use current image"
  bool ShowPaintCan = true;      // tick of "Show Preview Palette"
  bool ShowLayers = false;       // tick of "Show Layers Tool Palette"
  int32_t Interval = 10000;
  bool Plain = false;
  bool OptPal = false;
  bool NoCursor = false;
  bool NoMouse = true;
  bool ShowShadow = false;
  bool ShowShadowDefault = false;
  bool ShowHints = true;
  bool MaxImage = false;
  // The pixels a vector picture (EPS, EMF, WMF, WPG) is drawn within when opened; beyond, it is
  // scaled down. Values below 256 x 256 count as 256 x 256.
  int32_t VectorPixels = int32_t(DefaultVectorPixels);
  bool MouseCam = false;
  bool UseOldPrint = false;
  int32_t Deffileext = 0;
  std::string TextureDir, PluginDir, TempDir, BrushDir, ObjectDir;
  std::string ViewersDir;  // not stored: the album builder's player copies
  int32_t Panel1Index = 1;
  std::array<int32_t, 3> PanelWidth{0, 0, 0};        // "Panel1Width".."Panel3Width"
  std::array<int32_t, 3> PanelLeft{0, 0, 0};         // "Panel1Left".."Panel3Left"
  std::array<bool, 3> PanelBreak{true, true, true};  // "Panel1Break".."Panel3Break"
  int32_t Panel2Index = 1;
  std::array<int32_t, 3> PanelHeight{0, 110, 0};          // "Panel1height".."Panel3height"
  std::array<int32_t, 3> PanelTop{0, 0, 0};               // "Panel1top".."Panel3top"
  std::array<bool, 3> ToolPanelBreak{true, true, false};  // "Panel4Break".."Panel6Break"
  std::string InterfaceCursors;
  std::array<int32_t, 10> CursorIndex{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  int32_t Language = 0;  // written back, never read
  std::array<int32_t, 4> WindowDelta{0, 0, 0, 0};

  // The line width the setting gives when a brush size is used.
  static constexpr int32_t MaxLineWidth = 300;
};

// One stored value: the member it fills, its type (the member's), its default and its names.
using TSettingMember = std::variant<std::string TMainSettings::*, int32_t TMainSettings::*, bool TMainSettings::*,
                                    uint8_t TMainSettings::*>;
using TSettingValue = std::variant<std::string, int32_t, bool>;
struct TSettingRow {
  const char* Name;     // the name read; nullptr: written only
  const char* Written;  // the name written (its case as always written); nullptr: read only
  TSettingMember Member;
  TSettingValue Default;
  // A default that depends on the program's folders or windows; nullptr: Default.
  TSettingValue (*EnvDefault)(const TSettingsEnvironment& env) = nullptr;
  int32_t Min = INT32_MIN;  // a number read below it becomes it
};

// The settings table: every value that is one member, in the order read and written. The
// values that need more (the window's bounds, the recent lists, the band and cursor arrays, the
// font style, dithering and precision rules) are read and written after the table's rows.
const std::vector<TSettingRow>& SettingsTable();

// Where saved objects go unless the user chose another folder: the user's data folder, never
// beside the program.
std::string DefaultObjectDir();

// Reads every value in its order, with its default, limits and side rules (folders made,
// fallbacks taken). Values of another type take their defaults and the reading goes on.
void ReadSettings(TSettingsSection& section, const TSettingsEnvironment& env, TMainSettings& s);

// Writes the values in their order under their written names; values never written are left
// alone. Stops at the first value that cannot be written; false then.
bool WriteSettings(TSettingsSection& section, const TMainSettings& s);

// The "Window" text as read: items 1 to 4 (separated by commas or blanks) over the current bounds.
std::array<int32_t, 4> ParseWindowText(const std::string& text, const std::array<int32_t, 4>& current);

}  // namespace brm
