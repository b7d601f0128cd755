/*
 * Builds the toolbar of options for shapes, lines, shadows and text, and carries values between
 * its controls, the settings and the active document. BuildControls makes the hidden panels,
 * connects their change handlers and hands the starting values to the painting and document hosts.
 * A typical handler stores the new value in the hosts' options first and then, if a document is
 * active, applies it to the drawing style or the selected objects. Sync runs the other way: it
 * shows the panels the option bar asks for and copies the painting options back into controls,
 * with signals blocked so that showing a value does not apply it.
 */
#include "mainwindow/object_panels.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <filesystem>
#include <iterator>
#include <stdexcept>
#include <utility>

#include "commands/object3d_commands.h"
#include "commands/text_panel.h"
#include "document/child_form.h"
#include "document/painting_host.h"
#include "document/text_typing.h"
#include "mainwindow/main_documents.h"
#include "mainwindow/main_form.h"
#include "mainwindow/main_painting.h"
#include "mainwindow/main_settings.h"
#include "palettes/color_palette.h"
#include "palettes/fuzzy_form.h"
#include "palettes/picture_lists.h"
#include "platform/arith.h"
#include "raster/bitmap_layer.h"
#include "raster/color32.h"
#include "scene3d/body_meshes.h"
#include "scene3d/mesh_renderer.h"

namespace brm {

namespace {

// The objects' kinds whose "state" and light source are those of polygon text (stroke drawings).
constexpr int32_t kStrokeDrawingKind = 12;

// The panel starts hidden and Sync decides when it appears. The row layout made here is the one
// the other helpers reach through panel->layout(), so a panel must come from this function before
// controls are added to it.
QWidget* ObjectPanel(QWidget* parent, QHBoxLayout* bar, const char* name) {
  auto* panel = new QWidget(parent);
  panel->setObjectName(name);
  auto* row = new QHBoxLayout(panel);
  row->setContentsMargins(2, 0, 2, 0);
  row->setSpacing(3);
  bar->addWidget(panel);
  panel->hide();
  return panel;
}

// The range goes in before the value, because a new QSpinBox allows only 0 to 99 and would cut a
// start value outside that. Callers connect the handler afterwards, so the start value runs none.
QSpinBox* PanelSpin(QWidget* panel, const char* name, int32_t low, int32_t high, int32_t value) {
  auto* spin = new QSpinBox(panel);
  spin->setObjectName(name);
  spin->setRange(low, high);
  spin->setValue(value);
  panel->layout()->addWidget(spin);
  return spin;
}

// The label is returned for captions that are hidden or read later, such as Label3 and Label21;
// fixed captions ignore the result.
QLabel* PanelCaption(QWidget* panel, const char* text) {
  auto* label = new QLabel(text, panel);
  panel->layout()->addWidget(label);
  return label;
}

// The list starts at row 0. Its handlers are connected to activated, which Qt emits for a user's
// choice and not for setCurrentIndex, so code can move the row without applying it.
QComboBox* PanelList(QWidget* panel, const char* name, const QStringList& items) {
  auto* list = new QComboBox(panel);
  list->setObjectName(name);
  list->addItems(items);
  list->setCurrentIndex(0);
  panel->layout()->addWidget(list);
  return list;
}

QToolButton* PanelToolButton(QWidget* panel, const char* name, const char* text, const char* hint) {
  auto* b = new QToolButton(panel);
  b->setObjectName(name);
  b->setText(text);
  b->setToolTip(hint);
  panel->layout()->addWidget(b);
  return b;
}

// Each selected object of the document (none off the Objects tab when objectsTabOnly) takes the
// change and is drawn again.
template <typename Change>
void ChangeSelectedObjects(TChildForm& doc, bool objectsTabOnly, Change change) {
  // Off the Objects tab the selection is left untouched, but callers have already stored the value
  // in the options by then, so new objects can still use it.
  if (objectsTabOnly && doc.TabIndex() != tabObjects) return;
  for (TBitmapLayer* layer : doc.SelectedObjects()) {
    change(*layer);
    RepaintObject(*layer);
  }
}

// The drawing style of new shapes and each selected object's picture take the change.
template <typename Change>
void ChangeStyleAndSelected(TChildForm& doc, bool objectsTabOnly, Change change) {
  // The drawing style changes on whatever tab is shown; the tab test inside ChangeSelectedObjects
  // guards only the objects.
  change(*doc.DrawBitmap());
  ChangeSelectedObjects(doc, objectsTabOnly, [&](TBitmapLayer& layer) { change(*layer.Bitmap()); });
}

}  // namespace

// The form becomes the QObject parent and so deletes this object with itself. Edit6 belongs to the
// form and must exist before this constructor runs, otherwise its texture handler is never
// connected. textChanged also fires when code sets the text, so a file name filled in by code
// loads the texture as typing does.
TObjectPanels::TObjectPanels(TMainForm& form) : QObject(&form), form_(form) {
  setObjectName("ObjectPanels");
  BuildControls();
  if (form_.Edit6) connect(form_.Edit6, &QLineEdit::textChanged, this, [this] { Edit6Change(); });
}

TObjectPanels::~TObjectPanels() = default;

// Each control gets its range and start value before its signal is connected, so building runs no
// change handler. The hosts therefore learn the start values from the block at the end, or through
// BindOption for the check boxes.
void TObjectPanels::BuildControls() {
  EPanel9 = new QToolBar("EPanel9", &form_);
  EPanel9->setObjectName("EPanel9");
  // A widget added directly to a QToolBar is shown and hidden through its action. With one holder
  // as the toolbar's only widget, the panels inside can be shown and hidden by setVisible, and the
  // holder's layout closes the gaps.
  auto* holder = new QWidget(EPanel9);
  auto* bar = new QHBoxLayout(holder);
  bar->setContentsMargins(0, 0, 0, 0);
  bar->setSpacing(6);
  EPanel9->addWidget(holder);

  PolygonPanel = ObjectPanel(holder, bar, "PolygonPanel");
  PanelCaption(PolygonPanel, "# of Sides:");
  // TakeSettings clamps the saved side count to this same range of 3 to 100, so the two must
  // change together.
  SpinEdit2 = PanelSpin(PolygonPanel, "SpinEdit2", 3, 100, 10);
  Label3 = PanelCaption(PolygonPanel, "Radius %:");
  Label3->setObjectName("Label3");
  SpinEdit3 = PanelSpin(PolygonPanel, "SpinEdit3", 1, 100, 50);
  connect(SpinEdit2, &QSpinBox::valueChanged, this, [this] { SpinEdit2Change(); });
  connect(SpinEdit3, &QSpinBox::valueChanged, this, [this] { SpinEdit3Change(); });

  RRPanel = ObjectPanel(holder, bar, "RRPanel");
  PanelCaption(RRPanel, "Curve");
  spSkinScrollBar1 = new QScrollBar(Qt::Horizontal, RRPanel);
  spSkinScrollBar1->setObjectName("spSkinScrollBar1");
  // TakeSettings repeats these limits when it clamps the saved curve.
  spSkinScrollBar1->setRange(0, 200);
  spSkinScrollBar1->setValue(50);
  spSkinScrollBar1->setFixedWidth(100);
  RRPanel->layout()->addWidget(spSkinScrollBar1);
  connect(spSkinScrollBar1, &QScrollBar::valueChanged, this, [this] { spSkinScrollBar1Change(); });

  LinePanel = ObjectPanel(holder, bar, "LinePanel");
  PanelCaption(LinePanel, "Arrow Thickness Rate:");
  // The whole numbers stand for fractions: SpinEdit5 counts halves and SpinEdit8 tenths, so the
  // start values 4 and 20 both give 2.0. Despite the caption, SpinEdit5 feeds SetArrowLength and
  // SpinEdit8 feeds SetArrowWidth.
  SpinEdit5 = PanelSpin(LinePanel, "SpinEdit5", 1, 100, 4);
  SpinEdit8 = PanelSpin(LinePanel, "SpinEdit8", 1, 100, 20);
  SpinEdit8->setToolTip("Arrow Width Rate");
  ComboBox6 = PanelList(LinePanel, "ComboBox6", {"Left", "Right", "Both", "Auto"});
  // Row 1 is "Right". The rows 0 to 2 are passed on as the arrow ends value, so their order must
  // not change; row 3, "Auto", is handled separately in ComboBox6Change.
  ComboBox6->setCurrentIndex(1);
  SRCheckBox4 = new QCheckBox("Just Arrowhead", LinePanel);
  SRCheckBox4->setObjectName("SRCheckBox4");
  LinePanel->layout()->addWidget(SRCheckBox4);
  connect(SpinEdit5, &QSpinBox::valueChanged, this, [this] { SpinEdit5Change(); });
  connect(SpinEdit8, &QSpinBox::valueChanged, this, [this] { SpinEdit8Change(); });
  connect(ComboBox6, &QComboBox::activated, this, [this] { ComboBox6Change(); });
  connect(SRCheckBox4, &QCheckBox::clicked, this, [this] { SRCheckBox4Click(); });

  dirpanel = ObjectPanel(holder, bar, "dirpanel");
  PanelCaption(dirpanel, "Direction:");
  // The row order matters: ComboBox9Change stores the row plus one as the shape kind.
  ComboBox9 = PanelList(dirpanel, "ComboBox9",
                        {"Horizontal Top", "Horizontal Bottom", "Vertical left", "Vertical Right",
                         "Top-Left to Bottom-Right", "Top-Right to Bottom-Left"});
  connect(ComboBox9, &QComboBox::activated, this, [this] { ComboBox9Change(); });

  Panel3dstyle = ObjectPanel(holder, bar, "Panel3dstyle");
  SpeedButton10 = PanelToolButton(Panel3dstyle, "SpeedButton10", "3D Style", "Style of 3D Rectangle");
  ComboBox1 = PanelList(Panel3dstyle, "ComboBox1",
                        {"Single Border Only",
                         "Double Border Only",
                         "Frame Only",
                         "Bevel Only",
                         "Ellipse Button",
                         "Single Border Button",
                         "Double Border Button",
                         "Frame Button",
                         "Bevel Button",
                         "Plain Rectangle",
                         "Single Rectangle Bevel",
                         "Double Rectangle Bevel",
                         "Frame Rectangle Bevel",
                         "Chiseled Rectangle Bevel",
                         "Etched Rectangle Bevel",
                         "Raised Rectangle Bevel",
                         "Sunken Rectangle Bevel",
                         "Plain Ellipse",
                         "Ellipse Bevel",
                         "Sunken Ellipse Bevel",
                         "Plain Rounded",
                         "Rounded Bevel",
                         "Sunken Rounded Bevel",
                         "Plain Polygon",
                         "Polygon Bevel",
                         "Sunken Polygon Bevel",
                         "Plain Star",
                         "Star Bevel",
                         "Sunken Star Bevel"});
  // This list stays hidden and serves as the store of the current 3D style. SpeedButton10 shows a
  // pop-up list instead and writes the chosen row back here, where Prologue reads it.
  ComboBox1->hide();
  connect(SpeedButton10, &QToolButton::clicked, this, [this] { SpeedButton10Click(); });
  connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Change(); });

  RectPanel = ObjectPanel(holder, bar, "RectPanel");
  SpeedButton26 = PanelToolButton(RectPanel, "SpeedButton26", "Fade Style", "Fade Style");
  connect(SpeedButton26, &QToolButton::clicked, this, [this] { SpeedButton26Click(); });

  Shadowpanel = ObjectPanel(holder, bar, "Shadowpanel");
  SpeedButton43 = PanelToolButton(Shadowpanel, "SpeedButton43", "Shadow", "Style of Shadow");
  ComboBox7 = PanelList(
      Shadowpanel, "ComboBox7",
      {"No Shadow", "Left", "Right", "Top", "Bottom", "Lower Right", "Lower Left", "Upper Right", "Upper Left"});
  // The shadow direction is chosen through SpeedButton43's pop-up while this list stays hidden.
  // Row 0 means no shadow, and the row number itself is the stored direction.
  ComboBox7->hide();
  Label21 = PanelCaption(Shadowpanel, "Depth:");
  Label21->setObjectName("Label21");
  // The hidden slider holds the shadow depth and its handler does the work; the visible box next
  // to it only forwards to it. Both need the same range and start value, or the slider would cut a
  // depth the box accepts.
  GaugeBar1 = new QSlider(Qt::Horizontal, Shadowpanel);
  GaugeBar1->setObjectName("GaugeBar1");
  GaugeBar1->setRange(1, 30);
  GaugeBar1->setValue(8);
  GaugeBar1->hide();
  spSkinTrackEdit1 = PanelSpin(Shadowpanel, "spSkinTrackEdit1", 1, 30, 8);
  spSkinTrackEdit1->setToolTip("Depth of Shadow");
  SpeedButton1 = PanelToolButton(Shadowpanel, "SpeedButton1", "Shadow Color", "Shadow Color");
  connect(SpeedButton43, &QToolButton::clicked, this, [this] { SpeedButton43Click(); });
  connect(ComboBox7, &QComboBox::activated, this, [this] { ComboBox7Change(); });
  connect(GaugeBar1, &QSlider::valueChanged, this, [this] { GaugeBar1Change(); });
  connect(spSkinTrackEdit1, &QSpinBox::valueChanged, this, [this] { spSkinTrackEdit1Change(); });
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });

  PolyTextPanel = ObjectPanel(holder, bar, "PolyTextPanel");
  PanelCaption(PolyTextPanel, "Text Style:");
  ComboBox8 = PanelList(PolyTextPanel, "ComboBox8", {"Flat", "Contoured"});
  SpeedButton6 = PanelToolButton(PolyTextPanel, "SpeedButton6", "Light Source", "Light Source");
  // Hidden to match row 0, "Flat". ComboBox8Change shows it when "Contoured" is chosen.
  SpeedButton6->hide();
  connect(ComboBox8, &QComboBox::activated, this, [this] { ComboBox8Change(); });
  connect(SpeedButton6, &QToolButton::clicked, this, [this] { SpeedButton6Click(); });

  fontpanel = ObjectPanel(holder, bar, "fontpanel");
  FontStylePanel = PanelCaption(fontpanel, "ABC");
  FontStylePanel->setObjectName("FontStylePanel");
  FontStyleButton = PanelToolButton(fontpanel, "FontStyleButton", "Font", "Text Font");
  connect(FontStyleButton, &QToolButton::clicked, this, [this] {
    // The sample is refreshed after the form's handler returns, so it shows the FontName and
    // FontStyle that the handler left behind.
    form_.FontStyleButtonClick();
    ShowTextFont();
  });

  circletextpanel = ObjectPanel(holder, bar, "circletextpanel");
  PanelCaption(circletextpanel, "Radius:");
  SpinEdit9 = PanelSpin(circletextpanel, "SpinEdit9", 0, 360, 35);
  PanelCaption(circletextpanel, "Angle:");
  SpinEdit10 = PanelSpin(circletextpanel, "SpinEdit10", -360, 360, 0);
  // A value typed digit by digit applies once it is complete: each change hands the keyboard to
  // the document, which would otherwise take the digits after the first.
  for (QSpinBox* spin : {SpinEdit9, SpinEdit10}) {
    spin->setKeyboardTracking(false);
    // Either box sends both values, since the form takes radius and angle as a pair: with a radius
    // of 35, changing the angle to 90 calls SpinEdit9Change(35, 90).
    connect(spin, &QSpinBox::valueChanged, this,
            [this] { form_.SpinEdit9Change(SpinEdit9->value(), SpinEdit10->value()); });
  }

  OvcFourWaySpinner5 = ObjectPanel(holder, bar, "OvcFourWaySpinner5");
  OvcFourWaySpinner5->setToolTip("Extrude Text - Direction");
  // The order here is also the order of the buttons in ExtrudeArrows.
  const std::pair<Qt::ArrowType, TExtrudeArrow> arrows[] = {{Qt::UpArrow, TExtrudeArrow::Up},
                                                            {Qt::DownArrow, TExtrudeArrow::Down},
                                                            {Qt::LeftArrow, TExtrudeArrow::Left},
                                                            {Qt::RightArrow, TExtrudeArrow::Right}};
  for (size_t i = 0; i < std::size(arrows); ++i) {
    auto* b = new QToolButton(OvcFourWaySpinner5);
    b->setArrowType(arrows[i].first);
    b->setToolTip("Extrude Text - Direction");
    OvcFourWaySpinner5->layout()->addWidget(b);
    ExtrudeArrows[i] = b;
    // The direction is copied into the lambda, because the table is a local that is gone by the
    // time a button is clicked.
    connect(b, &QToolButton::clicked, this, [this, arrow = arrows[i].second] { form_.OvcFourWaySpinner5Click(arrow); });
  }
  ShowTextFont();

  HomePanel = ObjectPanel(holder, bar, "HomePanel");
  SRCheckBox3 = new QCheckBox("Use Home Position", HomePanel);
  SRCheckBox3->setObjectName("SRCheckBox3");
  HomePanel->layout()->addWidget(SRCheckBox3);
  BindOption(SRCheckBox3, &TPaintingOptions::UseHomePosition);

  clonepanel = ObjectPanel(holder, bar, "clonepanel");
  SRCheckBox1 = new QCheckBox("Fixed Point", clonepanel);
  SRCheckBox1->setObjectName("SRCheckBox1");
  // Checked before BindOption, which reads the button at once, so the fixed point option starts
  // switched on.
  SRCheckBox1->setChecked(true);
  clonepanel->layout()->addWidget(SRCheckBox1);
  SpeedButton44 = PanelToolButton(clonepanel, "SpeedButton44", "Update Every Operation",
                                  "Update drawing area after every operation");
  // BindOption listens to toggled, which a button emits only when it is checkable. This has to
  // come first.
  SpeedButton44->setCheckable(true);
  BindOption(SRCheckBox1, &TPaintingOptions::CloneFixedPoint);
  BindOption(SpeedButton44, &TPaintingOptions::UpdateAfterEveryOperation);

  form_.addToolBar(Qt::TopToolBarArea, EPanel9);
  EPanel9->hide();

  // The documents read the controls' starting values.
  if (TMainPaintingHost* painting = form_.PaintingHost()) {
    // The three constants match controls that were just built: an unchecked box and lists at row
    // 0. Sync later copies several of these options back into the controls, so a mismatch here
    // would change what the bar shows.
    TPaintingOptions& o = painting->Options();
    o.SidesSpin = SpinEdit2->value();
    o.RadiusSpin = SpinEdit3->value();
    o.ArrowLengthSpin = SpinEdit5->value();
    o.ArrowWidthSpin = SpinEdit8->value();
    o.ArrowEndsIndex = ComboBox6->currentIndex();
    o.JustArrowhead = false;
    o.Style3DIndex = 0;
    o.FadeStyleTag = 0;
  }
  // The option bar holds its own copies of the sides, the radius and the text style, apart from
  // the painting options. Handlers that change one of these values have to update the option bar
  // as well.
  if (TMainDocumentHost* host = form_.DocumentHost()) {
    host->OptionBar()[osSpinEdit2].Value = SpinEdit2->value();
    host->OptionBar()[osSpinEdit3].Value = SpinEdit3->value();
    host->OptionBar()[osComboBox8].ItemIndex = 0;
  }
}

// Ties a button to one flag of the painting options. The flag takes the button's state right away
// and again at each toggle, including toggles made by code. The host is looked up each time rather
// than captured, and without a host the toggle is ignored.
void TObjectPanels::BindOption(QAbstractButton* button, bool TPaintingOptions::*option) {
  const auto take = [this, option](bool on) {
    if (TMainPaintingHost* painting = form_.PaintingHost()) painting->Options().*option = on;
  };
  take(button->isChecked());
  connect(button, &QAbstractButton::toggled, this, take);
}

void TObjectPanels::ShowTextFont() {
  // The sample shows the text font's face and style at a size that fits the bar.
  QFont font(QString::fromStdString(form_.FontName));
  font.setPointSize(10);
  // The style is a single code, so bold and italic are each tested against their own code and the
  // combined one. Bold italic sets both.
  font.setBold(form_.FontStyle == fsBoldCode || form_.FontStyle == fsBoldItalicCode);
  font.setItalic(form_.FontStyle == fsItalicCode || form_.FontStyle == fsBoldItalicCode);
  // Sync calls this on every pass. Comparing first avoids setting an unchanged font, which would
  // make the label lay itself out again.
  if (FontStylePanel->font() != font) FontStylePanel->setFont(font);
}

// Shows the saved side count and curve in the controls. The clamps bring stored values into the
// controls' ranges, so a saved side count of 0 shows as 3. Signals are blocked so that loading
// settings does not run the change handlers and alter the selected objects.
void TObjectPanels::TakeSettings() {
  {
    const QSignalBlocker quiet(SpinEdit2);
    SpinEdit2->setValue(std::clamp(form_.TMainSettings::Polycount, 3, 100));
  }
  {
    const QSignalBlocker quiet(spSkinScrollBar1);
    spSkinScrollBar1->setValue(std::clamp(form_.TMainSettings::RoundRect, 0, 200));
  }
  // With the signal blocked, SpinEdit2Change did not run, so the hosts get the side count here.
  // Otherwise the next Sync would put the old number back into the box.
  if (TMainPaintingHost* painting = form_.PaintingHost()) painting->Options().SidesSpin = SpinEdit2->value();
  if (TMainDocumentHost* host = form_.DocumentHost()) host->OptionBar()[osSpinEdit2].Value = SpinEdit2->value();
}

// Callers test the result for null before touching a document.
TChildForm* TObjectPanels::Active() const { return form_.ActiveDocument(); }

// Runs a pop-up list and returns its result, which the handlers compare with 1 to recognise a
// choice. RunPopup, when set, takes the place of showing the form. Otherwise the pop-up opens with
// its top left corner at the button's bottom left, converted to screen coordinates.
int TObjectPanels::Popup(TPopupForm& popup, QToolButton* button) {
  if (RunPopup) return RunPopup(popup);
  const QPoint at = button->mapToGlobal(QPoint(0, button->height()));
  return popup.Popup(at.x(), at.y());
}

// Gives the drawing style the current 3D style before a line or direction option is applied. The
// style comes from the hidden ComboBox1, whose row of -1 for no selection becomes 0.
void TObjectPanels::Prologue(TChildForm& doc) {
  const int32_t style = std::max(0, ComboBox1->currentIndex());
  doc.DrawBitmap()->ShapeKind = style;
}

// Returns the keyboard to the document after a choice in the bar, so that the next keys go to it
// and not to the control just used.
void TObjectPanels::Focus(TChildForm* doc) {
  if (doc) doc->setFocus();
}

// ---------------------------------------------------------------- shapes and lines

void TObjectPanels::SpinEdit2Change() {
  // The count is stored in the saved settings, the painting options, the document host's settings
  // and the option bar before the document test, so it holds for later documents too. SidesSpin
  // matters most for the box itself, because Sync reads it back from there.
  const int32_t sides = SpinEdit2->value();
  form_.TMainSettings::Polycount = sides;
  form_.PaintingHost()->Options().SidesSpin = sides;
  TMainDocumentHost* host = form_.DocumentHost();
  host->Settings().Polycount = sides;
  host->OptionBar()[osSpinEdit2].Value = sides;
  TChildForm* doc = Active();
  if (!doc) return;
  ChangeSelectedObjects(*doc, true, [sides](TBitmapLayer& layer) { layer.Sides = sides; });
}

void TObjectPanels::SpinEdit3Change() {
  // Follows SpinEdit2Change, except that the radius is not written to the settings.
  const int32_t radius = SpinEdit3->value();
  form_.PaintingHost()->Options().RadiusSpin = radius;
  form_.DocumentHost()->OptionBar()[osSpinEdit3].Value = radius;
  TChildForm* doc = Active();
  if (!doc) return;
  ChangeSelectedObjects(*doc, true, [radius](TBitmapLayer& layer) { layer.RadiusPercent = radius; });
}

void TObjectPanels::spSkinScrollBar1Change() {
  // The curve changes no existing object; it goes into both settings copies. The bar has no number
  // of its own, so the value appears in the tool tip and the status text.
  const int32_t curve = spSkinScrollBar1->value();
  form_.TMainSettings::RoundRect = curve;
  form_.DocumentHost()->Settings().RoundRect = curve;
  spSkinScrollBar1->setToolTip(QString::number(curve));
  form_.PaintingHost()->SetStatusText(1, std::to_string(curve));
}

void TObjectPanels::SpinEdit5Change() {
  const int32_t value = SpinEdit5->value();
  form_.PaintingHost()->Options().ArrowLengthSpin = value;
  TChildForm* doc = Active();
  if (!doc) return;
  Prologue(*doc);
  // The cast comes before the division, so odd values keep their half: 5 gives 2.5, where integer
  // division would give 2.
  ChangeStyleAndSelected(*doc, true, [value](TBitmap32& b) { b.SetArrowLength(float(value) / 2); });
}

void TObjectPanels::SpinEdit8Change() {
  const int32_t value = SpinEdit8->value();
  form_.PaintingHost()->Options().ArrowWidthSpin = value;
  TChildForm* doc = Active();
  if (!doc) return;
  Prologue(*doc);
  // The box counts tenths, so 25 gives 2.5.
  ChangeStyleAndSelected(*doc, true, [value](TBitmap32& b) { b.SetArrowWidth(float(value) / 10); });
}

void TObjectPanels::ComboBox6Change() {
  const int32_t ends = ComboBox6->currentIndex();
  form_.PaintingHost()->Options().ArrowEndsIndex = ends;
  TChildForm* doc = Active();
  if (!doc) return;
  Prologue(*doc);
  const bool only = SRCheckBox4->isChecked();
  // Selected arrows take the ends and the arrowhead flag together, so an object that differed from
  // the check box is brought into line with it. The drawing style's own ends are not set here; new
  // arrows have ArrowEndsIndex in the options.
  ChangeSelectedObjects(*doc, true, [ends, only](TBitmapLayer& layer) {
    // "Auto" keeps each arrow's ends: the end a new arrow's drag finishes at decides.
    if (ends >= 0 && ends != 3) layer.Bitmap()->SetArrowEnds(uint8_t(ends));
    layer.Bitmap()->ArrowOnly = only;
  });
}

void TObjectPanels::SRCheckBox4Click() {
  const bool only = SRCheckBox4->isChecked();
  form_.PaintingHost()->Options().JustArrowhead = only;
  TChildForm* doc = Active();
  if (!doc) return;
  Prologue(*doc);
  ChangeSelectedObjects(*doc, true, [only](TBitmapLayer& layer) { layer.Bitmap()->ArrowOnly = only; });
}

void TObjectPanels::ComboBox9Change() {
  TChildForm* doc = Active();
  const int32_t direction = ComboBox9->currentIndex();
  if (!doc || direction < 0) return;
  Prologue(*doc);
  // Rows count from 0 and these shape kinds from 1: "Horizontal Top" is row 0 and becomes 1,
  // "Top-Right to Bottom-Left" is row 5 and becomes 6.
  ChangeSelectedObjects(*doc, true, [direction](TBitmapLayer& layer) { layer.Bitmap()->ShapeKind = direction + 1; });
}

void TObjectPanels::ComboBox1Change() {
  const int32_t style = std::max(0, ComboBox1->currentIndex());
  form_.PaintingHost()->Options().Style3DIndex = style;
  TChildForm* doc = Active();
  if (!doc) return;
  // Prologue is not needed here, as this change sets the same shape kind on the drawing style and
  // on the selected objects as well.
  ChangeStyleAndSelected(*doc, true, [style](TBitmap32& b) { b.ShapeKind = style; });
  Focus(doc);
}

void TObjectPanels::SpeedButton10Click() {
  TChildForm* doc = Active();
  if (!doc) return;
  TButtonForm list(&form_);
  // A result other than 1 or a list without a current row counts as no choice, and the style stays
  // as it was.
  if (Popup(list, SpeedButton10) != 1 || list.ListBox1->currentRow() < 0) return Focus(doc);
  const int32_t style = list.ListBox1->currentRow();
  SpeedButton10Tag = style;
  // The pop-up sets the style for new shapes only; unlike ComboBox1Change, it leaves the selected
  // objects as they are.
  doc->DrawBitmap()->ShapeKind = style;
  form_.PaintingHost()->Options().Style3DIndex = style;
  // The hidden list keeps the style too, so that the next line option keeps it.
  if (style < ComboBox1->count()) {
    const QSignalBlocker quiet(ComboBox1);
    ComboBox1->setCurrentIndex(style);
  }
  Focus(doc);
}

void TObjectPanels::SpeedButton26Click() {
  TChildForm* doc = Active();
  if (!doc) return;
  // The fade style goes to the painting options alone, so neither the drawing style nor a selected
  // object changes here.
  TfzyForm list(&form_);
  if (Popup(list, SpeedButton26) == 1 && list.ItemIndex() >= 0)
    form_.PaintingHost()->Options().FadeStyleTag = list.ItemIndex();
  Focus(doc);
}

// ---------------------------------------------------------------- shadow

void TObjectPanels::ComboBox7Change() {
  TChildForm* doc = Active();
  const int32_t direction = ComboBox7->currentIndex();
  if (!doc || direction < 0) return;
  ChangeStyleAndSelected(*doc, true, [direction](TBitmap32& b) { b.ShadowDirection = direction; });
  Focus(doc);
}

void TObjectPanels::GaugeBar1Change() {
  const int32_t depth = GaugeBar1->value();
  GaugeBar1->setToolTip(QString::number(depth));
  // The status text joins the caption and the number, for example " Depth: 8".
  form_.PaintingHost()->SetStatusText(1, " " + Label21->text().toStdString() + " " + std::to_string(depth));
  TChildForm* doc = Active();
  if (!doc) return;
  // The depth applies to the selected objects on any tab. The active layer is set separately
  // below, because it need not be among them.
  ChangeStyleAndSelected(*doc, false, [depth](TBitmap32& b) { b.ShadowDistance = depth; });
  if (doc->ActiveLayer) doc->ActiveLayer->Bitmap()->ShadowDistance = depth;
}

void TObjectPanels::spSkinTrackEdit1Change() {
  // Setting the slider to the value it already has emits no signal, so in that case the handler is
  // called directly. Otherwise setValue triggers it: with the slider at 8 and the box at 12, the
  // slider moves to 12 and GaugeBar1Change runs once.
  if (GaugeBar1->value() == spSkinTrackEdit1->value())
    GaugeBar1Change();
  else
    GaugeBar1->setValue(spSkinTrackEdit1->value());
}

void TObjectPanels::SpeedButton43Click() {
  TChildForm* doc = Active();
  if (!doc) return;
  TShadwForm list(&form_);
  if (Popup(list, SpeedButton43) != 1 || list.ListBox1->currentRow() < 0) return;
  const int32_t direction = list.ListBox1->currentRow();
  // The slider is read rather than the box, since the box forwards its value there.
  const int32_t depth = GaugeBar1->value();
  // The tab test is made here against tabComposite, so ChangeSelectedObjects is told to skip its
  // own, narrower test for the Objects tab.
  if (doc->TabIndex() < tabComposite) {
    ChangeSelectedObjects(*doc, false, [direction, depth](TBitmapLayer& layer) {
      layer.Bitmap()->ShadowDirection = direction;
      layer.Bitmap()->ShadowDistance = depth;
    });
  }
  SpeedButton43Tag = direction;
  if (doc->ActiveLayer) doc->ActiveLayer->Bitmap()->ShadowDirection = direction;
  if (doc->FloatingLayer && doc->TextLayerPending) {
    TBitmap32& text = *doc->FloatingLayer->Bitmap();
    text.ShadowDirection = direction;
    // Text still waiting to be placed takes its shadow distance scaled by the whole part of the
    // zoom: at a zoom of 2.5, a depth of 8 gives 2 * 8 = 16.
    text.ShadowDistance = Trunc(doc->Zoom) * depth;
  }
}

void TObjectPanels::SpeedButton1Click() {
  TChildForm* doc = Active();
  if (!doc) return;
  TBitmap32& style = *doc->DrawBitmap();
  const int32_t code = doc->ColorDepthCode();
  TColorPalette palette(&form_);
  // Depth codes above 1 get a palette of 256 entries and the others 16.
  palette.ImagePaletteSize = code > 1 ? 256 : 16;
  palette.SpeedButton8->setVisible(code == 1 || code == 3);
  const TColor shadow = WinColor(style.ShadowColor);
  // The palette opens on the present shadow colour and opacity, so confirming without a change
  // hands the same values back.
  palette.QelBtn1.Color = palette.LeftColor = palette.CurrentColor = shadow;
  palette.ShowIntensity(std::clamp(style.ShadowAlpha, 0, 255));
  palette.SetColorCount(doc->TabIndex() == tabMask ? 256 : 257);
  // Set again after SetColorCount, so the current colour is the shadow colour whatever that call
  // did to it.
  palette.CurrentColor = shadow;
  int result = 0;
  // The flag spans the time the palette is open. It is cleared straight after, ahead of the early
  // returns below, so that no result leaves the document marked as being in a pop-up.
  doc->InPopup = true;
  if (RunColorPalette) {
    result = RunColorPalette(palette);
  } else {
    const QPoint at = SpeedButton1->mapToGlobal(QPoint(0, SpeedButton1->height()));
    result = palette.Popup(at.x(), at.y());
  }
  doc->InPopup = false;
  // Result 5 leads to the form's palette command instead of a colour choice; the shadow keeps its
  // colour and opacity.
  if (result == 5) {
    form_.SetPalette1Click();
    return;
  }
  // A pop-up closed without a choice changes nothing.
  if (result != 1) return;
  const TColor32 colour = Color32(palette.QelBtn1.Color);
  const int32_t opacity = palette.IntensityBar->value();
  // Colour and opacity are taken together by one function, so the drawing style, the selected
  // objects, the active layer and pending text cannot end up with different pairs.
  auto take = [&](TBitmap32& b) {
    b.ShadowColor = colour;
    b.ShadowAlpha = opacity;
  };
  ChangeStyleAndSelected(*doc, false, take);
  if (doc->ActiveLayer) take(*doc->ActiveLayer->Bitmap());
  // Text still waiting to be placed is handled by itself, because ChangeStyleAndSelected repaints
  // only the selected objects.
  if (doc->FloatingLayer && doc->TextLayerPending) {
    take(*doc->FloatingLayer->Bitmap());
    RepaintObject(*doc->FloatingLayer);
  }
  // The opacity bar's value is saved as it is, without conversion to a percentage, whatever the
  // setting's name suggests.
  form_.TMainSettings::ShadowPercent = opacity;
}

// ---------------------------------------------------------------- polygon text

void TObjectPanels::ComboBox8Change() {
  const bool contoured = ComboBox8->currentIndex() == 1;
  // The light source only matters for contoured text, so its button follows the list even when no
  // document is open.
  SpeedButton6->setVisible(contoured);
  form_.DocumentHost()->OptionBar()[osComboBox8].ItemIndex = std::max(0, ComboBox8->currentIndex());
  TChildForm* doc = Active();
  if (!doc) return;
  for (TBitmapLayer* layer : doc->SelectedObjects()) {
    // Only stroke drawings have these two shape codes, 8 for contoured and 7 for flat. Other
    // selected objects are passed over, as the code would mean something else for them.
    if (layer->ObjectKind != kStrokeDrawingKind) continue;
    layer->ShapeCode = contoured ? 8 : 7;
    RepaintObject(*layer);
  }
  Focus(doc);
}

void TObjectPanels::SpeedButton6Click() {
  TChildForm* doc = Active();
  if (!doc) return;
  TShadwForm list(&form_);
  if (Popup(list, SpeedButton6) != 1 || list.ListBox1->currentRow() < 0) return;
  // The row of the same kind of list that picks shadow directions is stored here as the emboss
  // direction, and only in stroke drawings.
  const int32_t light = list.ListBox1->currentRow();
  SpeedButton6Tag = light;
  for (TBitmapLayer* layer : doc->SelectedObjects()) {
    if (layer->ObjectKind != kStrokeDrawingKind) continue;
    layer->EmbossDirection = light;
    RepaintObject(*layer);
  }
}

// ---------------------------------------------------------------- 3D object texture

void TObjectPanels::Edit6Change() {
  TChildForm* doc = Active();
  if (!doc || !form_.Edit6 || !form_.GMP1) return;
  const std::string name = form_.Edit6->text().toStdString();
  // On the Objects tab the texture goes to the 3D object selected last; on other tabs it goes to
  // the 3D object still being made. Without either, the text change has no effect.
  TBitmapLayer* target = doc->TabIndex() == tabObjects ? LastSelected3DObject(*doc) : doc->Object3DLayer;
  if (!target) return;
  // An override cursor stays until its matching restore, so the steps up to the end of this
  // function must not return early. Picture errors are caught below for that reason.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  TGMP& gmp = *form_.GMP1;
  target->MeshName = name;
  std::error_code ec;
  // While a name is being typed, most of its intermediate forms are no file at all. The error_code
  // overload reports those as false instead of throwing, and an empty name is ruled out first.
  bool exists = !name.empty() && std::filesystem::is_regular_file(name, ec);
  if (exists) {
    try {
      TBitmap32 picture;
      form_.DocumentHost()->ReadPicture(name, picture);
      // An empty picture is sent down the same path as an unreadable one, so exists ends up false
      // for both and SetTexture is not reached.
      if (picture.Empty()) throw std::runtime_error("empty picture");
      // Enlarged to the renderer's texture size at least, then resampled to it, as a new body's.
      QImage source;
      picture.AssignTo(source);
      gmp.SetTexture(TextureFromPicture(source));
    } catch (const std::exception&) {
      exists = false;  // a file that is no picture leaves the texture as it was
    }
  }
  const bool pending = target == doc->Object3DLayer;
  // An object still being made takes wireframe or solid from the form's radio button. A finished
  // one shows it by its fill: a FillAlpha of 0 means hollow.
  const bool hollow = pending ? form_.RadioButton2 && form_.RadioButton2->isChecked() : target->FillAlpha == 0;
  // Must follow the loading above, since the solid mode depends on whether a texture was really
  // read and on whether the document has a light layer.
  gmp.RenderMode = hollow ? rmWireframe : SolidRenderMode(doc->LightLayer != nullptr, exists);
  // A finished object is rendered at its own surface size, provided both sides are above 0. An
  // object still being made keeps the renderer's present size.
  if (!pending && target->SurfaceWidth > 0 && target->SurfaceHeight > 0)
    gmp.SetSize(target->SurfaceWidth, target->SurfaceHeight);
  gmp.ClearFrame();
  gmp.RenderObject(target->Mesh);
  gmp.Flip();
  QApplication::restoreOverrideCursor();
}

// ---------------------------------------------------------------- showing the panels

void TObjectPanels::Sync() {
  TMainDocumentHost* host = form_.DocumentHost();
  TMainPaintingHost* painting = form_.PaintingHost();
  // Does nothing until the toolbar and both hosts exist.
  if (!EPanel9 || !host || !painting) return;
  const TOptionBar& bar = host->OptionBar();
  const bool active = Active() != nullptr;
  bool any = false;
  auto show = [&](QWidget* control, bool visible) {
    // Acts only when the state differs. isHidden reads the control's own flag, whereas isVisible
    // would be false for every panel while the toolbar itself is hidden.
    if (control->isHidden() == visible) control->setVisible(visible);
  };
  const std::pair<QWidget*, TOptionSlot> panels[] = {{PolygonPanel, osPolygonPanel},
                                                     {RRPanel, osRRPanel},
                                                     {LinePanel, osLinePanel},
                                                     {dirpanel, osdirpanel},
                                                     {Panel3dstyle, osPanel3dstyle},
                                                     {RectPanel, osRectPanel},
                                                     {Shadowpanel, osShadowpanel},
                                                     {PolyTextPanel, osPolyTextPanel},
                                                     {fontpanel, osfontpanel},
                                                     {circletextpanel, oscircletextpanel},
                                                     {OvcFourWaySpinner5, osOvcFourWaySpinner5},
                                                     {HomePanel, osSRCheckBox3},
                                                     {clonepanel, osclonepanel}};
  for (const auto& [panel, slot] : panels) {
    // Without an active document every panel is hidden, whatever the option bar says, and the
    // toolbar goes with them.
    const bool visible = active && bar.Visible(slot);
    show(panel, visible);
    any = any || visible;
  }
  if (!PolygonPanel->isHidden()) {
    // Stars and rounded polygons have a radius; plain polygons have sides only.
    const bool radius = bar.Visible(osLabel3);
    show(Label3, radius);
    show(SpinEdit3, radius);
  }
  show(EPanel9, any);
  // The controls show what the document took from the object last selected.
  const TPaintingOptions& o = painting->Options();
  // A box keeps what is being typed into it until the value is complete.
  auto setSpin = [](QSpinBox* spin, int32_t value) {
    if (spin->value() == value || spin->hasFocus()) return;
    // Without the blocker, showing a value would run its change handler and write that value into
    // the selected objects.
    const QSignalBlocker quiet(spin);
    spin->setValue(value);
  };
  setSpin(SpinEdit2, o.SidesSpin);
  setSpin(SpinEdit3, o.RadiusSpin);
  setSpin(SpinEdit5, o.ArrowLengthSpin);
  setSpin(SpinEdit8, o.ArrowWidthSpin);
  setSpin(SpinEdit9, o.TextRadius);
  setSpin(SpinEdit10, o.TextAngle);
  ShowTextFont();
  {
    const QSignalBlocker quiet(ComboBox6);
    // The clamp keeps a stored index within the four rows, since setCurrentIndex with a row that
    // does not exist would leave the list without a selection.
    ComboBox6->setCurrentIndex(std::clamp(o.ArrowEndsIndex, 0, 3));
  }
  {
    const QSignalBlocker quiet(SRCheckBox4);
    SRCheckBox4->setChecked(o.JustArrowhead);
  }
  {
    const QSignalBlocker quiet(ComboBox1);
    // With 29 styles the index is held to 0 to 28. The hidden list must follow the option, because
    // Prologue takes the style of the next line option from it.
    ComboBox1->setCurrentIndex(std::clamp(o.Style3DIndex, 0, ComboBox1->count() - 1));
  }
}

}  // namespace brm
