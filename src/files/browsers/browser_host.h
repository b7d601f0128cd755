// What the file browsers read of the main window, reached through this small interface: the main
// window installs itself at start-up; until then (and in tests) the defaults below answer.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "raster/bitmap32.h"

namespace brm {

class TEBackImage;

class TBrowserHost {
 public:
  virtual ~TBrowserHost() = default;
  // The program's own open and save selectors are used instead of the skinned dialogs.
  virtual bool UseMVStyle() const { return false; }
  // Dialogs open centred on the screen.
  virtual bool AlwaysCenter() const { return false; }
  // Left, top, width and height by which the stored window places differ from the real ones.
  virtual std::array<int32_t, 4> WindowDelta() const { return {0, 0, 0, 0}; }
  // The folder of numbered work files; empty: the private work folder.
  virtual std::string TempDir() const { return ""; }
  // The folder image choosers open first.
  virtual std::string ImageDir() const { return ""; }
  // The interface background colour (transparent thumbnail pixels), red in the low byte.
  virtual int32_t bkColor() const { return 0xFFFFFF; }
  // The skin's text-area colour (the main window's memo), red in the low byte.
  virtual int32_t MemoColor() const { return 0xFFFFFF; }
  // The document paper colour.
  virtual TColor32 PaperColor() const { return clWhite32; }
  // The current image of the active document window; nullptr when no document is open.
  virtual const TBitmap32* ActiveDocumentImage() const { return nullptr; }
  // The main window's background picture that dialogs show behind their panels.
  virtual TEBackImage* BackImage() const { return nullptr; }
  // The skin picture dialogs show beside their texts; nullptr when there is none.
  virtual const TBitmap32* SkinPicture() const { return nullptr; }
};

// The installed host (the defaults when none is installed).
TBrowserHost& BrowserHost();
// Installs the main window as host; nullptr restores the defaults. Not owned.
void SetBrowserHost(TBrowserHost* host);

}  // namespace brm
