// The main window's 3D object panels: "Object is Solid" / "Object is Hollow", and the rotation
// panel with its three arrow pads and the texture file. The commands themselves live in
// commands/object3d_commands.
#include <QButtonGroup>
#include <QEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>

#include "codecs/format_table.h"
#include "document/child_form.h"
#include "mainwindow/main_documents.h"
#include "mainwindow/main_form.h"
#include "shared/controls/four_way_spinner.h"

namespace brm {

namespace {

// Reports a pad's own mouse-down and mouse-up (anywhere: the pad holds the mouse while pressed).
class TPadWatcher : public QObject {
 public:
  // Runs as an event filter on one pad. Both callbacks are called without a null check, so both
  // must be set.
  TPadWatcher(QObject* parent, std::function<void(Qt::MouseButton, Qt::KeyboardModifiers)> down,
              std::function<void()> up)
      : QObject(parent), down_(std::move(down)), up_(std::move(up)) {}
  // The base filter's result (false) is returned after the callbacks have run, so the pad still
  // receives the same press or release and handles it itself.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress) {
      auto* e = static_cast<QMouseEvent*>(event);
      down_(e->button(), e->modifiers());
    } else if (event->type() == QEvent::MouseButtonRelease) {
      up_();
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void(Qt::MouseButton, Qt::KeyboardModifiers)> down_;
  std::function<void()> up_;
};

}  // namespace

// Creates the renderer, the commands and both tool bars, all hidden at first; SyncRotate3dPanel
// shows them later. The other methods here test their pointers for null because they may run
// before this one.
void TMainForm::BuildObject3dPanel() {
  GMP1 = std::make_unique<TGMP>();
  GMP1->LightStrength = 0.01f;
  GMP1->SetBackColor(6);
  GMP1->SetEnableForegroundBitmap(true);
  GMP1->RenderMode = rmWireframe;
  // GMP1 has to exist by now, because the commands are constructed with a reference to it.
  Object3dCommands = std::make_unique<TObject3dCommands>(*this, *GMP1);

  auto* options = new QToolBar("EPanel6", this);
  options->setObjectName("EPanel6");
  EPanel6 = options;
  RadioButton1 = new QRadioButton("Object is Solid", options);
  RadioButton1->setObjectName("RadioButton1");
  RadioButton2 = new QRadioButton("Object is Hollow", options);
  RadioButton2->setObjectName("RadioButton2");
  // The group is exclusive by default, so checking one button clears the other.
  auto* group = new QButtonGroup(options);
  group->addButton(RadioButton1);
  group->addButton(RadioButton2);
  // setChecked does not emit clicked, so choosing the initial button runs no command.
  RadioButton1->setChecked(true);
  options->addWidget(RadioButton1);
  options->addWidget(RadioButton2);
  connect(RadioButton1, &QRadioButton::clicked, this, [this] { RadioButton1Click(); });
  connect(RadioButton2, &QRadioButton::clicked, this, [this] { RadioButton2Click(); });
  addToolBar(Qt::TopToolBarArea, options);
  options->hide();

  auto* panel = new QToolBar("Rotate3dPanel", this);
  panel->setObjectName("Rotate3dPanel");
  Rotate3dPanel = panel;
  // Each entry holds the address of a member pointer, so the loop below can store the new pad
  // straight into MVStar2, MVStar3 or MVStar4. The hints are matched by index, so both arrays must
  // keep the order X, Y, Z.
  const std::pair<TFourWaySpinner**, const char*> pads[] = {
      {&MVStar2, "MVStar2"}, {&MVStar3, "MVStar3"}, {&MVStar4, "MVStar4"}};
  const char* hints[] = {"Rotate about the X axis", "Rotate about the Y axis", "Rotate about the Z axis"};
  for (size_t i = 0; i < 3; ++i) {
    auto* pad = new TFourWaySpinner(panel);
    pad->setObjectName(pads[i].second);
    pad->setToolTip(hints[i]);
    pad->setFixedSize(32, 32);
    panel->addWidget(pad);
    *pads[i].first = pad;
  }
  // installEventFilter takes no ownership; the pad is the watcher's parent and deletes it. The
  // press handlers differ by axis, but all three pads share MVStar4MouseUp, which needs no axis.
  MVStar2->installEventFilter(new TPadWatcher(
      MVStar2, [this](Qt::MouseButton b, Qt::KeyboardModifiers s) { MVStar2MouseDown(b, s); },
      [this] { MVStar4MouseUp(); }));
  MVStar3->installEventFilter(new TPadWatcher(
      MVStar3, [this](Qt::MouseButton b, Qt::KeyboardModifiers s) { MVStar3MouseDown(b, s); },
      [this] { MVStar4MouseUp(); }));
  MVStar4->installEventFilter(new TPadWatcher(
      MVStar4, [this](Qt::MouseButton b, Qt::KeyboardModifiers s) { MVStar4MouseDown(b, s); },
      [this] { MVStar4MouseUp(); }));
  Edit6 = new QLineEdit("Select Texture Here", panel);
  Edit6->setObjectName("Edit6");
  Edit6->setReadOnly(true);
  Edit6->setMaximumWidth(160);
  panel->addWidget(Edit6);
  TextureButton = new QToolButton(panel);
  TextureButton->setObjectName("TextureButton");
  TextureButton->setText("...");
  TextureButton->setToolTip("Select Texture");
  panel->addWidget(TextureButton);
  connect(TextureButton, &QToolButton::clicked, this, [this] { TextureButtonClick(); });
  addToolBar(Qt::TopToolBarArea, panel);
  panel->hide();
}

void TMainForm::RadioButton1Click() {
  // Does nothing after a real click, when the button is already checked. It matters when the
  // method is called directly: the panel then follows the command, and setChecked cannot call back
  // into here.
  if (RadioButton1 && !RadioButton1->isChecked()) RadioButton1->setChecked(true);
  if (Object3dCommands) Object3dCommands->RadioButton1Click();
}

void TMainForm::RadioButton2Click() {
  if (RadioButton2 && !RadioButton2->isChecked()) RadioButton2->setChecked(true);
  if (Object3dCommands) Object3dCommands->RadioButton2Click();
}

void TMainForm::MVStar2MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift) {
  if (Object3dCommands) Object3dCommands->MVStarMouseDown(TPadAxis::X, button, shift);
}
void TMainForm::MVStar3MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift) {
  if (Object3dCommands) Object3dCommands->MVStarMouseDown(TPadAxis::Y, button, shift);
}
void TMainForm::MVStar4MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift) {
  if (Object3dCommands) Object3dCommands->MVStarMouseDown(TPadAxis::Z, button, shift);
}
void TMainForm::MVStar4MouseUp() {
  if (Object3dCommands) Object3dCommands->MVStar4MouseUp();
}

// Asks for a file, loads it and only then changes the renderer, the edit and the option bar, so
// each early return leaves all three untouched.
void TMainForm::TextureButtonClick() {
  std::string fileName;
  bool chosen = false;
  // When set, this hook replaces the file dialog, and its return value says whether a name was
  // chosen.
  if (ChooseTextureFile) {
    chosen = ChooseTextureFile(fileName);
  } else {
    const QString name = QFileDialog::getOpenFileName(
        this, "Select Texture", QString(), QString::fromStdString(FileFilter(TFileFilter::PictureDialogDefault)));
    chosen = !name.isEmpty();
    fileName = name.toStdString();
  }
  if (!chosen || fileName.empty()) return;
  TBitmap32 picture;
  try {
    picture.LoadFromFile(fileName);
  } catch (const std::exception&) {
    return;  // not a picture: the texture and the edit stay as they were
  }
  if (picture.Empty()) return;
  // The QImage wraps the pixels of picture without copying them, so it is valid only while picture
  // is in scope.
  const QImage image(reinterpret_cast<const uchar*>(picture.Bits()), picture.Width(), picture.Height(),
                     QImage::Format_ARGB32);
  GMP1->SetTexture(image);
  Edit6->setText(QString::fromStdString(fileName));
  // The path also goes into the document host's option bar, so the stored text matches the edit.
  if (documentHost_) documentHost_->OptionBar()[osEdit6].Text = fileName;
}

void TMainForm::SyncRotate3dPanel() {
  // BuildObject3dPanel creates EPanel6 before Rotate3dPanel, so this one test covers both bars.
  if (!Rotate3dPanel || !documentHost_) return;
  const TOptionBar& bar = documentHost_->OptionBar();
  const bool active = ActiveDocument() != nullptr;
  const bool rotate = active && bar.Get(osRotate3dPanel).Visible;
  // Either radio button being marked visible shows the whole bar. Without an active document both
  // bars are hidden.
  const bool choice = active && (bar.Get(osRadioButton1).Visible || bar.Get(osRadioButton2).Visible);
  // Equal values mean the bar is in the wrong state: hidden (true) while wanted (true), or shown
  // (false) while unwanted (false). isHidden reports the bar's own flag, whereas isVisible would
  // also be false while the main window is not shown.
  if (Rotate3dPanel->isHidden() == rotate) Rotate3dPanel->setVisible(rotate);
  if (EPanel6->isHidden() == choice) EPanel6->setVisible(choice);
}

}  // namespace brm
