// What the shared dialogs need of the main window, reached through this small interface: the
// main window installs its own services at start-up; until then (and in the players and tests)
// the defaults below answer.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace brm {

class TEBackImage;
class TSkinData;

// The fixed texts of the main window's message table that the shared dialogs use.
enum TMainMessage { mmYes, mmNo, mmCancel, mmVertical, mmHorizontal };

class TMainServices {
 public:
  virtual ~TMainServices() = default;
  // The interface-language number (1-based position in the Language menu); 0 = built-in texts.
  virtual int32_t Language() const { return 0; }
  // The caption of item `index` (from 0) of the Language menu.
  virtual std::string LanguageItemCaption(int32_t index) const { return ""; }
  // The loaded skin and the index of the picture that dialogs show.
  virtual const TSkinData* SkinData() const { return nullptr; }
  virtual int32_t SkinFormPictureIndex() const { return 0; }
  // The shared back picture every back-image panel of the dialogs tiles.
  virtual TEBackImage* BackImage() const { return nullptr; }
  virtual bool AlwaysCenter() const { return false; }
  // Left, top, width and height by which the window frames of this desktop differ from the
  // stored placements; the dialogs that store their bounds subtract it.
  virtual std::array<int32_t, 4> MainWindowDelta() const { return {0, 0, 0, 0}; }
  virtual std::string MainMessage(TMainMessage id) const;
  // The skin's memo colour (the colour of the main window's Memo1), red in the low byte.
  virtual int32_t SkinMemoColor() const { return 0xFFFFFF; }
  // How long the start-up picture stays, in milliseconds (setting "Interval").
  virtual int32_t SplashInterval() const { return 10000; }
  // The folder numbered work files go to (the setting "TempDir"); empty: the private work folder.
  virtual std::string WorkFolder() const { return ""; }
  // True in the player programs: their builds of the message dialog (no language file, a beep
  // each time) and of the folder chooser (always centred, its place never stored).
  virtual bool PlayerBuild() const { return false; }
  // The message dialog of a player sounds the warning beep each time it is shown; the screen
  // saver's does not.
  virtual bool AlertBeeps() const { return PlayerBuild(); }
  // The message dialog shows the skin's dialog picture; false keeps the picture it was given.
  virtual bool AlertShowsSkinPicture() const { return true; }
};

// The installed services (the defaults when none are installed).
TMainServices& MainServices();
// Installs the main window's services; nullptr restores the defaults. Not owned.
void SetMainServices(TMainServices* services);

// The language file the main window's language setting names ("<caption of its Language menu
// item>.lng" among the program's data), or the empty text when the setting is 0 or 1 or the file
// does not exist.
std::string CurrentLanguageFile();

}  // namespace brm
