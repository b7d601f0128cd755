// The "Set Grid" dialog: the drawing grid's horizontal and vertical steps in pixels and the
// snap switch. A step below 4 pixels is raised to 4 on OK.
#pragma once

#include <QDialog>
#include <cstdint>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace brm {

class TMVShape;

class TSetGridForm : public QDialog {
  Q_OBJECT
 public:
  explicit TSetGridForm(QWidget* parent = nullptr);

  QSpinBox* SpinEdit1;  // "&Horizontal (Pixels):"
  QSpinBox* SpinEdit2;  // "&Vertical (Pixels):"
  QCheckBox* snapgrid;  // "Snap to Grid"
  QLabel* GridColorLabel;
  TMVShape* GridColorShape;  // the grid colour (hidden)
  QPushButton* BitBtn1;      // OK
  QPushButton* BitBtn2;      // Cancel
  QPushButton* BitBtn3;      // Help

  static constexpr int32_t kMinimumStep = 4;
  static constexpr int32_t kHelpContext = 1500;     // the Help button
  static constexpr int32_t kFormHelpContext = 770;  // the dialog's own (F1)

  void FormCreate();
  void FormPaint();
  void FormResize();
  // Steps below 4 become 4, then the dialog closes with OK.
  void BitBtn1Click();
  void BitBtn3Click();
  // 1 OK, 2 Cancel.
  int ShowModal();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};

// Options > "Set Drawing Grid": the dialog filled with the steps and the switch, shown through
// `run` (1 OK); on OK the steps (whole pixels, at least 4) and the switch are set back.
bool RunSetGridForm(QWidget* owner, const std::function<int(QDialog&)>& run, double& x, double& y, bool& snap);

}  // namespace brm
