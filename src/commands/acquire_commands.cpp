/*
 * Maps a route setting to an enum value and builds two modal Qt dialogs, one to pick a scanner and
 * one to set up a scan. Each constructor fills its controls once from the data passed in and wires
 * the buttons, and a double click on a device, to accept or reject. After the dialog closes, the
 * caller reads the result through Chosen() or Settings(), which look at the live controls, so the
 * form must still exist then.
 */
#include "commands/acquire_commands.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace brm {

// The numbers are mapped case by case, not cast, so 3, -1 or 7 all give Plain.
TTwainRoute TwainRouteOf(int32_t useAltTwain) {
  switch (useAltTwain) {
    case 0: return TTwainRoute::Component;
    case 1: return TTwainRoute::ImagePack;
    case 2: return TTwainRoute::ImagingLibrary;
    default: return TTwainRoute::Plain;
  }
}

TScanSourceForm::TScanSourceForm(const std::vector<TScanDevice>& devices, const std::string& current, QWidget* parent)
    : QDialog(parent), devices_(devices) {
  setObjectName("ScanSourceForm");
  setWindowTitle("Select Source");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("Sources:", this));
  ListBox1 = new QListWidget(this);
  layout->addWidget(ListBox1);
  int32_t row = 0;
  // Rows are added in the order of devices_, so a row number is also an index into devices_;
  // Chosen() relies on this. If no name equals current, row stays 0, and if several do, the last
  // one is preselected.
  for (size_t i = 0; i < devices_.size(); ++i) {
    ListBox1->addItem(QString::fromStdString(devices_[i].Label()));
    if (devices_[i].Name == current) row = int32_t(i);
  }
  if (!devices_.empty()) ListBox1->setCurrentRow(row);
  NoDeviceLabel = new QLabel("No scanner was found.", this);
  NoDeviceLabel->setVisible(devices_.empty());
  layout->addWidget(NoDeviceLabel);
  auto* buttons = new QDialogButtonBox(this);
  OkButton = buttons->addButton("Select", QDialogButtonBox::AcceptRole);
  CancelButton = buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
  OkButton->setEnabled(!devices_.empty());
  (devices_.empty() ? CancelButton : OkButton)->setDefault(true);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(ListBox1, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
  resize(320, 240);
}

std::string TScanSourceForm::Chosen() const {
  const int32_t row = ListBox1->currentRow();
  // Qt gives row -1 when nothing is current, as with an empty list; the range test turns that into
  // an empty name.
  return row >= 0 && size_t(row) < devices_.size() ? devices_[size_t(row)].Name : std::string();
}

TScanForm::TScanForm(const TScanDevice& device, const TScanChoices& choices, QWidget* parent) : QDialog(parent) {
  setObjectName("ScanForm");
  setWindowTitle("Scan");
  auto* layout = new QVBoxLayout(this);
  DeviceLabel = new QLabel(QString::fromStdString(device.Label()), this);
  layout->addWidget(DeviceLabel);
  auto* form = new QFormLayout;
  ResolutionBox = new QComboBox(this);
  // The number travels as item data beside the text, so 300 shows as "300 dpi" and Settings()
  // reads 300 back without parsing.
  for (const int32_t r : choices.Resolutions) ResolutionBox->addItem(QString::number(r) + " dpi", r);
  // findData gives -1 for a resolution not in the list; the box then keeps its first item.
  if (const int i = ResolutionBox->findData(choices.Resolution); i >= 0) ResolutionBox->setCurrentIndex(i);
  ModeBox = new QComboBox(this);
  for (const std::string& m : choices.Modes) ModeBox->addItem(QString::fromStdString(m));
  ModeBox->setCurrentText(QString::fromStdString(choices.Mode));
  SourceBox = new QComboBox(this);
  for (const std::string& s : choices.Sources) SourceBox->addItem(QString::fromStdString(s));
  SourceBox->setCurrentText(QString::fromStdString(choices.Source));
  form->addRow("Resolution:", ResolutionBox);
  form->addRow("Mode:", ModeBox);
  form->addRow("Source:", SourceBox);
  // A choice the device does not offer stays disabled.
  ResolutionBox->setEnabled(ResolutionBox->count() > 0);
  ModeBox->setEnabled(ModeBox->count() > 0);
  SourceBox->setEnabled(SourceBox->count() > 0);
  layout->addLayout(form);
  auto* buttons = new QDialogButtonBox(this);
  ScanButton = buttons->addButton("Scan", QDialogButtonBox::AcceptRole);
  CancelButton = buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
  ScanButton->setDefault(true);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

TScanSettings TScanForm::Settings() const {
  TScanSettings s;
  // With no resolutions to choose from, s.Resolution keeps the value TScanSettings starts with. An
  // empty mode or source box gives an empty string.
  if (ResolutionBox->currentIndex() >= 0) s.Resolution = ResolutionBox->currentData().toInt();
  s.Mode = ModeBox->currentText().toStdString();
  s.Source = SourceBox->currentText().toStdString();
  return s;
}

}  // namespace brm
