// File > "Select TWAIN device", "Acquire from TWAIN device", "Acquire from Digital Camera" and
// "Acquire from Screen Capture": the routes a scan takes by the UseAltTwain setting, the device
// list and the scan dialog every route shows, and the capture items.
#pragma once

#include <QDialog>
#include <cstdint>
#include <string>
#include <vector>

#include "files/scanner.h"

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace brm {

// The ways a scan goes, chosen by UseAltTwain: 0 the component route (a new session, the device
// list every time, every page of a feeder), 1 the image pack's, 2 the imaging library's, any
// other the plain one; the last three scan one page from the chosen device.
enum class TTwainRoute : int32_t { Component, ImagePack, ImagingLibrary, Plain };
TTwainRoute TwainRouteOf(int32_t useAltTwain);

// The four capture items, in the menu's order.
enum class TCaptureItem : int32_t { Desktop, ActiveWindow, WindowObject, Selection };

// The device list: one row per device; OK with a row chosen. Without devices the list says so
// and only Cancel is left.
class TScanSourceForm : public QDialog {
 public:
  TScanSourceForm(const std::vector<TScanDevice>& devices, const std::string& current, QWidget* parent = nullptr);
  QListWidget* ListBox1;
  QLabel* NoDeviceLabel;  // "No scanner was found.", shown only when the list is empty
  QPushButton* OkButton;
  QPushButton* CancelButton;
  // The chosen device's name; empty when none is chosen.
  std::string Chosen() const;

 private:
  std::vector<TScanDevice> devices_;
};

// The scan dialog: the device's resolution, mode and source; "Scan" (OK) or Cancel.
class TScanForm : public QDialog {
 public:
  TScanForm(const TScanDevice& device, const TScanChoices& choices, QWidget* parent = nullptr);
  QLabel* DeviceLabel;
  QComboBox* ResolutionBox;
  QComboBox* ModeBox;
  QComboBox* SourceBox;
  QPushButton* ScanButton;
  QPushButton* CancelButton;
  // What the controls say.
  TScanSettings Settings() const;
};

}  // namespace brm
