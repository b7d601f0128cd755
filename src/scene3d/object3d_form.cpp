/*
 * Runs the 3D scene dialog: it builds the controls in code, keeps the objects and the light, and
 * turns control signals into changes of the scene followed by a redraw. objects_ owns the objects,
 * while the scene, the mouse manipulator and the list refer to the same ones, so adding and
 * deleting must keep them in step, with list row i standing for objects_[i]. NewOfKind makes an
 * object, AddObject hands it over and selects it, and handlers reach it through Selected.
 * RedrawScene renders into picture_, which the panel's paint event copies to the screen.
 */
#include "scene3d/object3d_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cmath>

#include "shared/controls/four_way_spinner.h"
#include "shared/controls/shape.h"
#include "shared/help_routing.h"

namespace brm {

namespace {

constexpr int32_t kHelpContext = 2560;

// An hourglass while the glyphs of a text object are built.
class TWaitCursor {
 public:
  // Override cursors stack up, so each set needs one restore; the destructor gives it even when
  // building the glyphs throws.
  TWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};

// The range must be set before the value: a new bar runs from 0 to 99 and would pull -80 up to 0.
// No handler is connected yet when this runs, so setting the value changes nothing in the scene.
QScrollBar* Bar(QWidget* parent, const char* name, Qt::Orientation o, int lo, int hi, int value, const char* hint) {
  auto* bar = new QScrollBar(o, parent);
  bar->setObjectName(name);
  bar->setRange(lo, hi);
  bar->setValue(value);
  if (hint) bar->setToolTip(hint);
  return bar;
}

QToolButton* Button(QWidget* parent, const char* name, const char* text, const char* hint) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setText(text);
  if (hint) b->setToolTip(hint);
  return b;
}

QLabel* Caption(QWidget* parent, const char* name, const char* text) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(name);
  return l;
}

bool IsRound(TEntityKind k) {
  return k == TEntityKind::Sphere || k == TEntityKind::Cylinder || k == TEntityKind::Disk || k == TEntityKind::Cone;
}

// Clicks of a label.
class TLabelClick : public QObject {
 public:
  // QLabel has no click signal, so this filter watches its events. The parent deletes the filter,
  // so passing the label itself as parent lets both live equally long.
  TLabelClick(QObject* parent, std::function<void()> click) : QObject(parent), click_(std::move(click)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Any mouse button counts. The event still goes on to the label, since the base filter returns
    // false.
    if (event->type() == QEvent::MouseButtonRelease) click_();
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> click_;
};

}  // namespace

const char* EntityRowText(TEntityKind kind) {
  switch (kind) {
    case TEntityKind::Cube: return "Cube";
    case TEntityKind::Pyramid: return "Pyramid";
    case TEntityKind::Cone: return "Cone";
    case TEntityKind::Sphere: return "Sphere";
    case TEntityKind::Text: return "Text";
    case TEntityKind::Cylinder: return "Cylinder";
    case TEntityKind::Disk: return "Disk";
  }
  return "";
}

// ---- the scene's window ----

TScenePanel::TScenePanel(TObject3dForm& form, QWidget* parent) : QWidget(parent), form_(form) {
  setObjectName("Panel2");
  // Without tracking, moves arrive only while a button is held down.
  setMouseTracking(false);
}

// Only copies the picture kept from the last RedrawScene; nothing is rendered here, so a repaint
// changes no state. Until a first picture exists the panel is black.
void TScenePanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QImage picture = form_.Picture();
  if (picture.isNull())
    p.fillRect(rect(), Qt::black);
  else
    p.drawImage(0, 0, picture);
}

void TScenePanel::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) rightMoved_ = false;
  form_.Panel2MouseDown();
}
void TScenePanel::mouseMoveEvent(QMouseEvent* event) {
  // Even a move of one pixel with the right button held counts as a drag and keeps the menu from
  // opening.
  if (event->buttons() & Qt::RightButton) rightMoved_ = true;
  form_.Panel2MouseMove(event->buttons(), int32_t(event->position().x()), int32_t(event->position().y()));
}
void TScenePanel::mouseReleaseEvent(QMouseEvent* event) {
  form_.Panel2MouseUp();
  // A right click that did not drag the object opens the pop-up menu.
  if (event->button() == Qt::RightButton && !rightMoved_) form_.PopupMenu1->popup(event->globalPosition().toPoint());
}
void TScenePanel::contextMenuEvent(QContextMenuEvent* event) {
  // The keyboard's menu key; the mouse's right click is handled on release.
  if (event->reason() == QContextMenuEvent::Keyboard) form_.PopupMenu1->popup(event->globalPos());
}

// ---- the dialog ----

TObject3dForm::TObject3dForm(QWidget* parent) : QDialog(parent) {
  setObjectName("Object3dForm");
  setWindowTitle("3d Scene");
  QFont font = this->font();
  font.setFamily("Arial");
  setFont(font);
  resize(746, 439);
  setMinimumSize(746, 439);

  auto* scroll = new QScrollArea(this);
  scroll->setObjectName("ScrollBox1");
  scroll->setGeometry(8, 8, 440, 423);
  // No parent is needed: setWidget below makes the scroll area the owner.
  Panel2 = new TScenePanel(*this, nullptr);
  Panel2->resize(436, 419);
  scroll->setWidget(Panel2);

  // The object buttons.
  int x = 456;
  const std::tuple<QToolButton**, const char*, const char*, const char*> makers[] = {
      {&SpeedButton4, "SpeedButton4", "Cube", "Create 3d Rectangle"},
      {&SpeedButton5, "SpeedButton5", "Pyramid", "Create 3d Pyramid"},
      {&SpeedButton8, "SpeedButton8", "Cone", "Create 3d Cone"},
      {&SpeedButton10, "SpeedButton10", "Sphere", "Create Sphere"},
      {&SpeedButton11, "SpeedButton11", "Text", "Create 3d Text"},
      {&SpeedButton15, "SpeedButton15", "Cylinder", "Create Cylinder"},
      {&SpeedButton14, "SpeedButton14", "Plane", "Create Plane"},
      {&SpeedButton16, "SpeedButton16", "Delete", "Delete Object"}};
  for (const auto& [member, name, text, hint] : makers) {
    *member = Button(this, name, text, hint);
    (*member)->setGeometry(x, 8, 34, 26);
    x += 35;
  }
  SpeedButton1 = Button(this, "SpeedButton1", "Reset", "Return object to original screen position");
  SpeedButton1->setGeometry(456, 40, 60, 24);
  SpeedButton13 = Button(this, "SpeedButton13", "Light", "Return light source to original position");
  SpeedButton13->setGeometry(520, 40, 60, 24);

  Label9 = Caption(this, "Label9", "3D Text:");
  Label9->setGeometry(456, 70, 60, 20);
  Edit1 = new QLineEdit(this);
  Edit1->setObjectName("Edit1");
  Edit1->setGeometry(520, 70, 218, 22);
  Label13 = Caption(this, "Label13", "Font:");
  Label13->setGeometry(456, 96, 60, 20);
  ComboBox3 = new QComboBox(this);
  ComboBox3->setObjectName("ComboBox3");
  ComboBox3->setGeometry(520, 96, 160, 22);
  spSkinSpeedButton1 = Button(this, "spSkinSpeedButton1", "I", "Italic");
  spSkinSpeedButton1->setCheckable(true);
  spSkinSpeedButton1->setGeometry(684, 96, 24, 22);
  spSkinSpeedButton2 = Button(this, "spSkinSpeedButton2", "B", "Bold");
  spSkinSpeedButton2->setCheckable(true);
  spSkinSpeedButton2->setGeometry(712, 96, 24, 22);

  Conepanel = new QWidget(this);
  Conepanel->setObjectName("Conepanel");
  Conepanel->setGeometry(456, 122, 282, 28);
  Label4 = Caption(Conepanel, "Label4", "Num of Sides:");
  Label4->setGeometry(0, 4, 80, 20);
  Label4->installEventFilter(new TLabelClick(Label4, [this] { Label4Click(); }));
  SpinEdit1 = new QSpinBox(Conepanel);
  SpinEdit1->setObjectName("SpinEdit1");
  SpinEdit1->setRange(3, 100);
  SpinEdit1->setValue(12);
  SpinEdit1->setGeometry(82, 2, 50, 22);
  Label12 = Caption(Conepanel, "Label12", "Cone Apex:");
  Label12->setGeometry(140, 4, 64, 20);
  GaugeBar4 = Bar(Conepanel, "GaugeBar4", Qt::Horizontal, 0, 100, 0, nullptr);
  GaugeBar4->setGeometry(206, 4, 76, 18);

  Label3 = Caption(this, "Label3", "Light :");
  Label3->setGeometry(456, 156, 60, 20);
  GaugeBar8 = Bar(this, "GaugeBar8", Qt::Horizontal, -200, 200, -80, "Move light source - front to back");
  GaugeBar8->setGeometry(520, 156, 216, 16);
  GaugeBar6 = Bar(this, "GaugeBar6", Qt::Horizontal, -200, 200, 0, "Move light source - left to right");
  GaugeBar6->setGeometry(520, 174, 216, 16);
  GaugeBar7 = Bar(this, "GaugeBar7", Qt::Horizontal, -200, 200, 0, "Move light source - top to bottom");
  GaugeBar7->setGeometry(520, 192, 216, 16);

  Label5 = Caption(this, "Label5", "Position:");
  Label5->setGeometry(456, 216, 60, 20);
  OvcFourWaySpinner1 = new TFourWaySpinner(this);
  OvcFourWaySpinner1->setObjectName("OvcFourWaySpinner1");
  OvcFourWaySpinner1->setToolTip("Move Object");
  OvcFourWaySpinner1->setGeometry(520, 214, 40, 40);
  // Position 20 stands for z = 20 - 30 = -10, the depth at which NewOfKind places objects; keep
  // the two equal.
  GaugeBar9 = Bar(this, "GaugeBar9", Qt::Vertical, -10, 30, 20, "Slide down to move object closer");
  GaugeBar9->setGeometry(566, 214, 16, 56);

  Label8 = Caption(this, "Label8", "X:");
  Label8->setGeometry(590, 216, 16, 18);
  GaugeBar10 = Bar(this, "GaugeBar10", Qt::Horizontal, 0, 360, 0, nullptr);
  GaugeBar10->setGeometry(608, 216, 128, 16);
  Label10 = Caption(this, "Label10", "Y:");
  Label10->setGeometry(590, 234, 16, 18);
  GaugeBar11 = Bar(this, "GaugeBar11", Qt::Horizontal, 0, 360, 0, nullptr);
  GaugeBar11->setGeometry(608, 234, 128, 16);
  Label11 = Caption(this, "Label11", "Z:");
  Label11->setGeometry(590, 252, 16, 18);
  GaugeBar12 = Bar(this, "GaugeBar12", Qt::Horizontal, 0, 360, 0, nullptr);
  GaugeBar12->setGeometry(608, 252, 128, 16);

  Label1 = Caption(this, "Label1", "Objects:");
  Label1->setGeometry(456, 276, 60, 18);
  ListBox1 = new QListWidget(this);
  ListBox1->setObjectName("ListBox1");
  ListBox1->setGeometry(456, 294, 120, 92);
  DupBtn = Button(this, "DupBtn", "Duplicate", "Duplicate the selected object");
  DupBtn->setGeometry(580, 294, 70, 22);
  CheckBox1 = new QCheckBox("Wireframe", this);
  CheckBox1->setObjectName("CheckBox1");
  CheckBox1->setGeometry(580, 318, 90, 20);
  FillPatternButton = Button(this, "FillPatternButton", "Color", "Colour of the object");
  FillPatternButton->setGeometry(580, 342, 50, 22);
  ColorBtn = new TMVShape(this);
  ColorBtn->setObjectName("ColorBtn");
  ColorBtn->setGeometry(634, 342, 22, 22);
  SetColor(0x0000FF);

  EPanel5 = new QWidget(this);
  EPanel5->setObjectName("EPanel5");
  EPanel5->setGeometry(660, 276, 82, 110);
  // GaugeBarChange divides these values by 20, so the ranges allow scales of 0 to 5 for x and y
  // and 0 to 10 for z.
  const std::tuple<QScrollBar**, const char*, const char*, int, int> dims[] = {
      {&GaugeBar1, "GaugeBar1", "X Dimension:", 100, 0},
      {&GaugeBar2, "GaugeBar2", "Y Dimension:", 100, 0},
      {&GaugeBar3, "GaugeBar3", "Z Dimension:", 200, 80}};
  int y = 0;
  for (const auto& [member, name, text, hi, value] : dims) {
    Caption(EPanel5, "", text)->setGeometry(0, y, 82, 16);
    *member = Bar(EPanel5, name, Qt::Horizontal, 0, hi, value, nullptr);
    (*member)->setGeometry(0, y + 16, 80, 16);
    y += 36;
  }
  EPanel4 = new QWidget(this);
  EPanel4->setObjectName("EPanel4");
  // Takes the same place as EPanel5; ShowSideControls shows one of them at a time.
  EPanel4->setGeometry(660, 276, 82, 110);
  Label14 = Caption(EPanel4, "Label14", "Depth:");
  Label14->setGeometry(0, 0, 40, 18);
  SpinEdit2 = new QSpinBox(EPanel4);
  SpinEdit2->setObjectName("SpinEdit2");
  SpinEdit2->setRange(0, 100);
  SpinEdit2->setValue(6);
  SpinEdit2->setGeometry(40, 0, 42, 22);
  SpeedButton2 = Button(EPanel4, "SpeedButton2", "Extrude", "Preview text extrusion");
  SpeedButton2->setGeometry(0, 26, 80, 22);
  SRCheckBox1 = new QCheckBox("Ambient Light", EPanel4);
  SRCheckBox1->setObjectName("SRCheckBox1");
  SRCheckBox1->setGeometry(0, 52, 82, 20);
  EPanel4->hide();

  QelBitBtn1 = new QPushButton("OK", this);
  QelBitBtn1->setObjectName("QelBitBtn1");
  QelBitBtn1->setDefault(true);
  QelBitBtn1->setGeometry(480, 400, 76, 28);
  QelBitBtn2 = new QPushButton("Cancel", this);
  QelBitBtn2->setObjectName("QelBitBtn2");
  QelBitBtn2->setGeometry(570, 400, 76, 28);
  QelBitBtn3 = new QPushButton("&Help", this);
  QelBitBtn3->setObjectName("QelBitBtn3");
  QelBitBtn3->setGeometry(660, 400, 76, 28);
  resize(746, QelBitBtn3->geometry().bottom() + 1 + 40 > 439 ? 439 : 439);

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName("PopupMenu1");
  pc1 = PopupMenu1->addAction("Use Ambient Light");
  pc1->setObjectName("pc1");
  pc1->setCheckable(true);
  PopupMenu1->addSeparator();
  rmbc1 = PopupMenu1->addAction("Set Background Color");
  rmbc1->setObjectName("rmbc1");  // has no action

  // Started when the dialog becomes the active window, so that the redraw follows the activation
  // instead of running inside it.
  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(10);
  Timer1->setSingleShot(true);

  // FormCreate: the scene with its window context, the spot light and no objects.
  scene_ = std::make_unique<TsceneGL>();
  scene_->InitRC(Panel2->width(), Panel2->height());
  light_ = std::make_unique<Tlight>(1);
  light_->Kind = 1;
  light_->SetAmbient(1, 1, 1, 1);
  light_->SetDiffuse(1, 1, 1, 1);
  light_->SetSpecular(1, 1, 1, 1);
  light_->SetDirection(0, 0, -4);
  light_->Vertex.SetPosition(0, 0, 0);
  // The scene gets a plain pointer while light_ stays the owner, so the destructor empties this
  // list before freeing the light.
  scene_->Lights.push_back(light_.get());
  mouse_ = std::make_unique<T3dMouse>(nullptr);
  scene_->MaskBitmap = &image1_;
  scene_->ImageBitmap = &image2_;

  // Handlers are connected only after the scene, light and manipulator exist, because handlers
  // such as GaugeBarChange use them at once. Values set while the controls were built therefore
  // reach no handler.
  connect(SpeedButton4, &QToolButton::clicked, this, [this] { SpeedButton4Click(); });
  connect(SpeedButton5, &QToolButton::clicked, this, [this] { SpeedButton5Click(); });
  connect(SpeedButton8, &QToolButton::clicked, this, [this] { SpeedButton8Click(); });
  connect(SpeedButton10, &QToolButton::clicked, this, [this] { SpeedButton10Click(); });
  connect(SpeedButton11, &QToolButton::clicked, this, [this] { SpeedButton11Click(); });
  connect(SpeedButton15, &QToolButton::clicked, this, [this] { SpeedButton15Click(); });
  connect(SpeedButton14, &QToolButton::clicked, this, [this] { SpeedButton14Click(); });
  connect(SpeedButton16, &QToolButton::clicked, this, [this] { SpeedButton16Click(); });
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
  connect(SpeedButton13, &QToolButton::clicked, this, [this] { SpeedButton13Click(); });
  connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
  connect(DupBtn, &QToolButton::clicked, this, [this] { DupBtnClick(); });
  connect(FillPatternButton, &QToolButton::clicked, this, [this] { FillPatternButtonClick(); });
  connect(ListBox1, &QListWidget::itemClicked, this, [this] { ListBox1ListBoxClick(); });
  // clicked, unlike toggled, is not sent by setChecked, so ListBox1ListBoxClick can set the box
  // without running the handler.
  connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
  connect(SRCheckBox1, &QCheckBox::clicked, this, [this] { SRCheckBox1Click(); });
  connect(Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
  // activated is sent for the user's choice alone, also when the same font is chosen again, so
  // changing the current entry from code builds no font.
  connect(ComboBox3, &QComboBox::activated, this, [this] { ComboBox3Change(); });
  connect(spSkinSpeedButton1, &QToolButton::clicked, this, [this] { spSkinSpeedButton1Click(); });
  connect(spSkinSpeedButton2, &QToolButton::clicked, this, [this] { spSkinSpeedButton1Click(); });
  connect(SpinEdit1, &QSpinBox::valueChanged, this, [this] { SpinEdit1Change(); });
  for (QScrollBar* bar : {GaugeBar1, GaugeBar2, GaugeBar3, GaugeBar4, GaugeBar6, GaugeBar7, GaugeBar8, GaugeBar9,
                          GaugeBar10, GaugeBar11, GaugeBar12})
    connect(bar, &QScrollBar::valueChanged, this, [this, bar] { GaugeBarChange(bar); });
  OvcFourWaySpinner1->OnClick = [this](TFourWayState state, double, int32_t) { OvcFourWaySpinner1Click(state); };
  connect(pc1, &QAction::triggered, this, [this] { pc1Click(); });
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
  // OK renders the bitmaps first and then closes with 1; Cancel closes with 2 and renders nothing.
  connect(QelBitBtn1, &QPushButton::clicked, this, [this] {
    QelBitBtn1Click();
    done(1);
  });
  connect(QelBitBtn2, &QPushButton::clicked, this, [this] { done(2); });
  connect(QelBitBtn3, &QPushButton::clicked, this, [this] { QelBitBtn3Click(); });
  UpdateControls();
}

// Plain pointers are dropped before the objects behind them are freed. The scene goes last because
// text objects were given a pointer to it when they were made.
TObject3dForm::~TObject3dForm() {
  // FormDestroy: the objects from the last to the first, then the light, manipulator and scene.
  scene_->Entities.clear();
  while (!objects_.empty()) objects_.pop_back();
  scene_->Lights.clear();
  light_.reset();
  mouse_.reset();
  scene_.reset();
}

// Sizes below 1 become 1, so the panel and the bitmaps get at least one pixel. The scene itself
// learns the new size from UpdateArea in FormActivate or SpeedButton1Click, so call this before
// the dialog is shown.
void TObject3dForm::SetPictureSize(int32_t width, int32_t height) {
  width = std::max(1, width);
  height = std::max(1, height);
  Panel2->resize(width, height);
  image1_.SetSize(width, height);
  image2_.SetSize(width, height);
}

// The swatch holds the current colour: new objects take it, and FormResize and Timer1Timer copy it
// to the selected object.
TColor TObject3dForm::Color() const { return ColorBtn->Brush().Color; }

void TObject3dForm::SetColor(TColor color) {
  TCanvasBrush brush = ColorBtn->Brush();
  brush.Color = color;
  ColorBtn->SetBrush(brush);
  ColorBtn->SetColor(color);
}

// Returns 1 for OK and 2 for Cancel; closing with Escape or the window's close button gives 0,
// QDialog's Rejected.
int TObject3dForm::ShowModal() { return exec(); }

// Null when no row is selected or there are no objects; callers must test for it.
Tentity* TObject3dForm::Selected() const {
  return selected_ >= 0 && selected_ < int32_t(objects_.size()) ? objects_[size_t(selected_)].get() : nullptr;
}

void TObject3dForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
  FormActivate();
}

void TObject3dForm::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  FormResize();
}

void TObject3dForm::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // Starting a running timer begins its delay again, so several activations in quick succession
  // give one redraw.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) Timer1->start();
}

// Adds the opening object once only; showing the dialog again keeps the objects it had.
void TObject3dForm::FormShow() {
  if (!firstShow_) return;
  firstShow_ = false;
  if (StartWithText)
    AddObject(NewOfKind(TEntityKind::Text), "Text");
  else
    AddObject(NewOfKind(TEntityKind::Sphere), "Sphere");
  mouse_->SetScale(0.1f, -0.1f, 0.1f, 1, 1, 1);
}

void TObject3dForm::FormActivate() {
  scene_->MaskBitmap = &image1_;
  scene_->ImageBitmap = &image2_;
  scene_->UpdateArea(Panel2->width(), Panel2->height());
  RedrawScene();
}

void TObject3dForm::FormResize() {
  if (!firstShow_ && Selected()) {
    const TColor c = Color();
    Selected()->SetColor(uint8_t(c & 0xFF), uint8_t((c >> 8) & 0xFF), uint8_t((c >> 16) & 0xFF));
    RedrawScene();
  }
  GaugeBar9->setFixedHeight(56);
}

void TObject3dForm::Timer1Timer() {
  Timer1->stop();
  // Qt does not support exceptions that leave a slot, so they must end here.
  try {
    if (Tentity* e = Selected()) {
      const TColor c = Color();
      e->SetColor(uint8_t(c & 0xFF), uint8_t((c >> 8) & 0xFF), uint8_t((c >> 16) & 0xFF));
    }
    RedrawScene();
  } catch (...) {
    // A failed redraw waits for the next one.
  }
}

// Handlers that change the scene end here. When DrawWindow returns false the former picture stays.
// update only asks for a paint event, so the panel changes once control is back in the event loop.
// UpdateControls runs last, so the controls follow the number of objects after each add or delete.
void TObject3dForm::RedrawScene() {
  const TFPUState fpu = MaskFPUExceptions();
  if (scene_->DrawWindow()) picture_ = scene_->WindowPicture();
  RestoreFPUControl(fpu);
  Panel2->update();
  UpdateControls();
}

// With no objects these controls are switched off, while the buttons that create objects are not
// listed and stay usable, so an emptied scene can be filled again.
void TObject3dForm::UpdateControls() {
  const bool any = !objects_.empty();
  for (QWidget* w : std::initializer_list<QWidget*>{
           GaugeBar1,   GaugeBar2,  GaugeBar3,         GaugeBar4,    GaugeBar6,          GaugeBar7,     GaugeBar8,
           GaugeBar9,   GaugeBar10, GaugeBar11,        GaugeBar12,   OvcFourWaySpinner1, SpinEdit1,     SpinEdit2,
           ComboBox3,   DupBtn,     FillPatternButton, SpeedButton1, SpeedButton2,       SpeedButton13, SpeedButton16,
           SRCheckBox1, CheckBox1,  ListBox1,          Edit1})
    w->setEnabled(any);
}

// Makes an object with the current colour, a start position and the drawing style. The caller owns
// it, and it takes no part in the scene until AddObject gets it.
std::unique_ptr<Tentity> TObject3dForm::NewOfKind(TEntityKind kind) {
  std::unique_ptr<Tentity> e;
  switch (kind) {
    case TEntityKind::Cube: e = std::make_unique<T3DCube>(); break;
    case TEntityKind::Pyramid: e = std::make_unique<T3Dpyramid>(); break;
    case TEntityKind::Cone: e = std::make_unique<T3DCone>(); break;
    case TEntityKind::Sphere: e = std::make_unique<T3DSphere>(); break;
    case TEntityKind::Cylinder: e = std::make_unique<T3DCylinder>(); break;
    case TEntityKind::Disk: e = std::make_unique<T3DDisk>(); break;
    case TEntityKind::Text: {
      TWaitCursor wait;
      e = std::make_unique<T3Dtext>(scene_.get(), 500);
      break;
    }
  }
  const TColor c = Color();
  // A TColor has red in its low byte, so 0x0000FF unpacks to (255, 0, 0).
  e->SetColor(uint8_t(c & 0xFF), uint8_t((c >> 8) & 0xFF), uint8_t((c >> 16) & 0xFF));
  if (kind == TEntityKind::Text) {
    // The same start positions stand in SpeedButton1Click; change both together.
    e->SetPosition(-1, 1, -10);
    e->Caption = "Morrowvane";
  } else {
    e->SetPosition(0, 0, -10);
  }
  e->Style = CheckBox1->isChecked() ? 1 : 2;
  return e;
}

// Puts the object in the store, the scene and the list in one go. The order matters:
// ListBox1ListBoxClick looks the row up in objects_, so the object must be there before the row is
// selected. The plain pointer e stays good after the move, since only ownership moves, not the
// object.
void TObject3dForm::AddObject(std::unique_ptr<Tentity> object, const char* row) {
  Tentity* e = object.get();
  objects_.push_back(std::move(object));
  scene_->Entities.push_back(e);
  ListBox1->addItem(row);
  ListBox1->setCurrentRow(ListBox1->count() - 1);
  ListBox1ListBoxClick();
  mouse_->Entity = e;
  e->Style = CheckBox1->isChecked() ? 1 : 2;
  RedrawScene();
}

void TObject3dForm::SpeedButton4Click() { AddObject(NewOfKind(TEntityKind::Cube), "Cube"); }
void TObject3dForm::SpeedButton5Click() { AddObject(NewOfKind(TEntityKind::Pyramid), "Pyramid"); }
void TObject3dForm::SpeedButton8Click() { AddObject(NewOfKind(TEntityKind::Cone), "Cone"); }
void TObject3dForm::SpeedButton10Click() { AddObject(NewOfKind(TEntityKind::Sphere), "Sphere"); }
void TObject3dForm::SpeedButton11Click() { AddObject(NewOfKind(TEntityKind::Text), "Text"); }
void TObject3dForm::SpeedButton15Click() { AddObject(NewOfKind(TEntityKind::Cylinder), "Cylinder"); }
void TObject3dForm::SpeedButton14Click() { AddObject(NewOfKind(TEntityKind::Disk), "Disk"); }

// Shows the controls that fit the selected kind: sides for round bodies, the apex bar for a cone
// alone, and for text its own controls in place of the three dimension bars. With nothing selected
// the former layout stays.
void TObject3dForm::ShowSideControls() {
  const Tentity* e = Selected();
  if (!e) return;
  const TEntityKind k = e->Kind();
  const bool text = k == TEntityKind::Text;
  Conepanel->setVisible(IsRound(k));
  SpinEdit1->setVisible(IsRound(k));
  Label4->setVisible(IsRound(k));
  GaugeBar4->setVisible(k == TEntityKind::Cone);
  Label12->setVisible(k == TEntityKind::Cone);
  for (QWidget* w : std::initializer_list<QWidget*>{Label9, Edit1, Label13, ComboBox3, spSkinSpeedButton1,
                                                    spSkinSpeedButton2, EPanel4})
    w->setVisible(text);
  EPanel5->setVisible(!text);
}

// Makes the list's current row the selected object and loads its settings into the controls. With
// no current row selected_ becomes -1 while the manipulator takes the first object. AddObject and
// SpeedButton16Click call it themselves, because setCurrentRow sends no itemClicked.
void TObject3dForm::ListBox1ListBoxClick() {
  if (objects_.empty()) return;
  int32_t row = ListBox1->currentRow();
  mouse_->Entity = objects_[size_t(row >= 0 && row < int32_t(objects_.size()) ? row : 0)].get();
  selected_ = row;
  if (row < 0) return;
  Tentity* e = objects_[size_t(row)].get();
  ShowSideControls();
  // The swatch must follow at once: Timer1Timer and FormResize write its colour into the selected
  // object, which would otherwise take on the colour of the one selected before.
  SetColor(TColor(e->Color[0] | e->Color[1] << 8 | e->Color[2] << 16));
  {
    // Without the block, setText would run Edit1Change, which sets the text again and redraws.
    const QSignalBlocker block(Edit1);
    Edit1->setText(QString::fromStdString(e->Caption));
  }
  // The list shows an object; its sides stay as they are (the spin edit shows them).
  {
    // Unblocked, SpinEdit1Change would write the clamped value back: a round object with 150 sides
    // would drop to the 100 shown here.
    const QSignalBlocker block(SpinEdit1);
    SpinEdit1->setValue(std::clamp(e->Sides, 3, 100));
  }
  CheckBox1->setChecked(e->Style == 1);
}

void TObject3dForm::SpeedButton16Click() {
  if (selected_ < 0 || selected_ >= int32_t(objects_.size())) return;
  Tentity* e = objects_[size_t(selected_)].get();
  // The glyph lists stay for the other text objects, which share them.
  if (auto* text = dynamic_cast<T3Dtext*>(e))
    text->KeepLists = std::any_of(objects_.begin(), objects_.end(),
                                  [&](const auto& o) { return o.get() != e && o->Kind() == TEntityKind::Text; });
  // The scene and the manipulator hold plain pointers, so both let go before erase frees the
  // object. Row and object are removed at the same index to keep list and store in step; takeItem
  // hands the row over to the caller, hence the delete.
  std::erase(scene_->Entities, e);
  if (mouse_->Entity == e) mouse_->Entity = nullptr;
  delete ListBox1->takeItem(selected_);
  objects_.erase(objects_.begin() + selected_);
  if (!objects_.empty()) {
    ListBox1->setCurrentRow(0);
    ListBox1ListBoxClick();
    mouse_->Entity = objects_.front().get();
  } else {
    selected_ = -1;
  }
  RedrawScene();
}

// The position is set directly because GaugeBar9->setValue sends no signal when the bar already
// stands at 20. If the bar does move, GaugeBarChange sets z to 20 - 30 = -10, the same depth.
void TObject3dForm::SpeedButton1Click() {
  if (Tentity* e = Selected()) {
    if (e->Kind() == TEntityKind::Text)
      e->SetPosition(-1, 1, -10);
    else
      e->SetPosition(0, 0, -10);
  }
  if (Tentity* m = mouse_->Entity) m->Rotation[0] = 1, m->Rotation[1] = 1, m->Rotation[2] = 0;
  scene_->UpdateArea(Panel2->width(), Panel2->height());
  GaugeBar9->setValue(20);
  RedrawScene();
}

void TObject3dForm::SpeedButton13Click() {
  {
    const QSignalBlocker b7(GaugeBar7), b6(GaugeBar6), b8(GaugeBar8);
    GaugeBar7->setValue(0);
    GaugeBar6->setValue(0);
    GaugeBar8->setValue(-4);
  }
  light_->SetDirection(0, 0, -4);
  light_->Vertex.SetPosition(0, 0, 0);
  RedrawScene();
}

// The depth spin edit has no handler of its own, so a new depth counts only from here: 6 gives an
// extrusion of 6 / 5 = 1.2, set before BuildFont is called.
void TObject3dForm::SpeedButton2Click() {
  auto* text = dynamic_cast<T3Dtext*>(Selected());
  if (!text) return;
  TWaitCursor wait;
  text->Extrusion = float(std::trunc(double(SpinEdit2->value())) / 5.0);
  text->BuildFont();
  RedrawScene();
}

// Builds a fresh object of the same kind and copies settings into it one by one, so a further
// setting that copies should share needs its own line here.
void TObject3dForm::DupBtnClick() {
  Tentity* from = Selected();
  if (!from) return;
  std::unique_ptr<Tentity> e = NewOfKind(from->Kind());
  const TColor c = Color();
  e->SetColor(uint8_t(c & 0xFF), uint8_t((c >> 8) & 0xFF), uint8_t((c >> 16) & 0xFF));
  for (int i = 0; i < 3; ++i) e->Rotation[i] = from->Rotation[i], e->Scale[i] = from->Scale[i];
  e->Position[0] = from->Position[0];
  e->Position[1] = from->Position[1];
  e->Position[2] = float(GaugeBar9->value() - 30);
  // The static_cast holds because NewOfKind was given the kind of from: if the new object is a
  // cone, so is from.
  if (auto* cone = dynamic_cast<T3DCone*>(e.get())) cone->BottomRadius = static_cast<T3DCone*>(from)->BottomRadius;
  e->Caption = from->Kind() == TEntityKind::Text ? from->Caption : std::string();
  AddObject(std::move(e), EntityRowText(from->Kind()));
  ShowSideControls();
}

void TObject3dForm::CheckBox1Click() {
  if (Tentity* e = Selected()) e->Style = CheckBox1->isChecked() ? 1 : 2;
  RedrawScene();
}

// Runs for each change of the text. Caption takes what Text returns, so that selecting the object
// again puts the text it really holds into the edit.
void TObject3dForm::Edit1Change() {
  if (auto* text = dynamic_cast<T3Dtext*>(Selected())) {
    text->SetText(Edit1->text().toStdString());
    text->Caption = text->Text();
  }
  RedrawScene();
}

void TObject3dForm::ComboBox3Change() {
  if (auto* text = dynamic_cast<T3Dtext*>(Selected())) {
    TWaitCursor wait;
    text->Font.Name = ComboBox3->currentText().toStdString();
    text->BuildFont();
  }
  RedrawScene();
}

// Serves both style buttons, so italic and weight are read together; 700 is the usual weight of
// bold and 400 of normal type. The settings are in place before the one BuildFont call.
void TObject3dForm::spSkinSpeedButton1Click() {
  if (auto* text = dynamic_cast<T3Dtext*>(Selected())) {
    TWaitCursor wait;
    text->Italic = spSkinSpeedButton1->isChecked();
    text->Weight = spSkinSpeedButton2->isChecked() ? 700 : 400;
    text->Font.Name = ComboBox3->currentText().toStdString();
    text->BuildFont();
  }
  RedrawScene();
}

void TObject3dForm::SpinEdit1Change() {
  if (Tentity* e = Selected(); e && IsRound(e->Kind())) e->Sides = SpinEdit1->value();
  RedrawScene();
}

// Writes the bar's value as an absolute setting, not a step. The three light bars work whatever is
// selected; the others need an object. Light positions, scales and the cone's radius are
// twentieths: GaugeBar8 at -80 puts the light at z = -4, and GaugeBar1 at 100 gives scale 5.
// GaugeBar9 runs from -10 to 30, so z goes from -40 to 0, and the rotation bars pass on their 0 to
// 360 unchanged.
void TObject3dForm::GaugeBarChange(QScrollBar* bar) {
  Tentity* e = Selected();
  const float v = float(bar->value());
  if (bar == GaugeBar6 || bar == GaugeBar7 || bar == GaugeBar8) {
    Tmypoint& p = light_->Vertex.Point;
    (bar == GaugeBar6 ? p.X : bar == GaugeBar7 ? p.Y : p.Z) = v / 20;
  } else if (e) {
    if (bar == GaugeBar1) e->Scale[0] = v / 20;
    if (bar == GaugeBar2) e->Scale[1] = v / 20;
    if (bar == GaugeBar3) e->Scale[2] = v / 20;
    if (bar == GaugeBar4)
      if (auto* cone = dynamic_cast<T3DCone*>(e)) cone->BottomRadius = v / 20;
    if (bar == GaugeBar9) e->Position[2] = v - 30;
    if (bar == GaugeBar10) e->Rotation[0] = v;
    if (bar == GaugeBar11) e->Rotation[1] = v;
    if (bar == GaugeBar12) e->Rotation[2] = v;
  }
  RedrawScene();
}

// Each click moves the object by 0.1. The new place is based on the manipulator's entity, which
// AddObject and the list keep equal to the selected object. Other states leave without a redraw.
void TObject3dForm::OvcFourWaySpinner1Click(int32_t state) {
  Tentity* e = Selected();
  const Tentity* m = mouse_->Entity;
  if (!e || !m) return;
  switch (state) {
    case fwUp: e->Position[1] = m->Position[1] + 0.1f; break;
    case fwDown: e->Position[1] = m->Position[1] - 0.1f; break;
    case fwRight: e->Position[0] = m->Position[0] + 0.1f; break;
    case fwLeft: e->Position[0] = m->Position[0] - 0.1f; break;
    default: return;
  }
  RedrawScene();
}

void TObject3dForm::FillPatternButtonClick() {
  TColor c = Color();
  bool chosen = false;
  // A ChooseColor function, if set, takes the place of the colour dialog; its result says whether
  // a colour was chosen.
  if (ChooseColor) {
    chosen = ChooseColor(c);
  } else {
    const QColor q = QColorDialog::getColor(QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF), this);
    // A cancelled dialog returns an invalid colour, and then neither the swatch nor the object
    // changes.
    chosen = q.isValid();
    if (chosen) c = TColor(q.red() | q.green() << 8 | q.blue() << 16);
  }
  if (!chosen) return;
  SetColor(c);
  if (Tentity* e = Selected()) e->SetColor(uint8_t(c & 0xFF), uint8_t((c >> 8) & 0xFF), uint8_t((c >> 16) & 0xFF));
  RedrawScene();
}

// This box and the menu's pc1 both write light_->Kind, so the one used last decides.
void TObject3dForm::SRCheckBox1Click() {
  light_->Kind = SRCheckBox1->isChecked() ? 2 : 1;
  RedrawScene();
}

void TObject3dForm::pc1Click() {
  light_->Kind = pc1->isChecked() ? 2 : 1;
  RedrawScene();
}

void TObject3dForm::Label4Click() { light_->Kind = 2; }

void TObject3dForm::Panel2MouseDown() { drag_ = true; }
void TObject3dForm::Panel2MouseUp() {
  drag_ = false;
  mouse_->Move(false, false, 0, 0, 0);
}
void TObject3dForm::Panel2MouseMove(Qt::MouseButtons buttons, int32_t x, int32_t y) {
  if (!drag_) return;
  // x is passed twice, so a sideways drag also drives the third coordinate.
  mouse_->Move(buttons & Qt::LeftButton, buttons & Qt::RightButton, float(x), float(y), float(x));
  RedrawScene();
}

// Runs from the OK button before the dialog closes, so the bitmaps show the scene as it stands
// when it is accepted.
void TObject3dForm::QelBitBtn1Click() {
  TWaitCursor wait;
  scene_->RenderToBitmaps();
}

void TObject3dForm::QelBitBtn3Click() { ApplicationHelpContext(kHelpContext); }

}  // namespace brm
