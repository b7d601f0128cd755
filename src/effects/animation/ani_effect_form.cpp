/*
 * Builds the dialog that collects the settings of one animation effect, one page per effect, and
 * hands them over as a plain value record. The constructor creates the widgets, connects them and
 * lets FormCreate fill the filter list; Prepare then binds a document and a work image and sets
 * the frame ranges. From there the handlers keep thumbnails, texture list and wipe preview in step
 * with the controls. Values reads the controls in one go and applies nothing itself. The document
 * and the work image are held as plain pointers that must stay valid while the dialog uses them.
 */
#include "effects/animation/ani_effect_form.h"

#include "document/frame_effects.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "codecs/user_filter_file.h"
#include "document/edit_target.h"
#include "effects/frame/effects_form.h"
#include "platform/exceptions.h"
#include "shared/controls/effect_icons.h"
#include "shared/controls/picture_show.h"
#include "shared/controls/shape.h"
#include "shared/controls/transition_styles.h"
#include "shared/dialogs/form_layout.h"
#include "shared/help_routing.h"

namespace brm {

// The order is part of the contract: ListBox1Click uses a name's row as the page index, so the
// constructor must call AddPage in this same order. Row 3, for instance, is "Dissolve" and must
// open the fourth page. The page names are also compared as text in ListBox1Click, so a renamed
// entry has to change there and in its AddPage call too.
const std::vector<std::string>& AniEffectNames() {
  static const std::vector<std::string> names{"Blur",    "Brightness",  "Curl Edges",  "Dissolve",  "Filters",
                                              "Flash",   "Frame Range", "Motion",      "Pixelize",  "Reverse",
                                              "Ripple",  "Rotate",      "Scroll Text", "Spotlight", "Spray",
                                              "Texture", "Tint",        "Wave",        "Whirlpool", "Wipe"};
  return names;
}

namespace {

// The QImage is a view onto the bitmap's own memory, not a copy, so the bitmap must outlive it and
// keep its size meanwhile. The callers draw it at once and drop it. A row takes Width * 4 bytes,
// without padding.
QImage AniQImage(const TBitmap32& b) {
  return QImage(reinterpret_cast<const uchar*>(b.Bits()), b.Width(), b.Height(), b.Width() * 4, QImage::Format_ARGB32);
}

QSlider* AniBar(int32_t low, int32_t high, int32_t value) {
  auto* bar = new QSlider(Qt::Horizontal);
  bar->setRange(low, high);
  bar->setValue(value);
  return bar;
}

QSpinBox* AniSpin(int32_t low, int32_t high, int32_t value) {
  auto* spin = new QSpinBox;
  spin->setRange(low, high);
  spin->setValue(value);
  return spin;
}

// A spin edit without a range of its own.
QSpinBox* AniFreeSpin(int32_t value) { return AniSpin(-2147483647, 2147483647, value); }

// The "Texture" list: a 32 x 32 stretched thumbnail and the file's name without folder and
// extension. An item whose file is gone or cannot be read as a picture draws nothing.
class TTextureItemDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Reads the picture from disk on each paint, using the absolute path that Edit4Change stored
  // under Qt::UserRole; nothing is cached between paints.
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QString path = index.data(Qt::UserRole).toString();
    if (!QFileInfo::exists(path)) return;
    TBitmap32 picture;
    // Qt calls paint from its event handling, where an exception must not escape, so a file that
    // fails to load just ends the drawing of this item.
    try {
      picture.LoadFromFile(path.toStdString());
    } catch (const std::exception&) {
      return;
    }
    if (picture.Empty()) return;
    // The highlight comes after the checks above, so an item without a readable picture shows no
    // selection colour either.
    if (option.state & QStyle::State_Selected) p->fillRect(option.rect, option.palette.highlight());
    const QPoint at = option.rect.topLeft();
    p->drawImage(QRect(at + QPoint(2, 2), QSize(32, 32)), AniQImage(picture));
    p->drawText(at + QPoint(40, 10 + p->fontMetrics().ascent()), QFileInfo(path).completeBaseName());
  }
  // 36 is the 32-pixel thumbnail plus the 2-pixel offset above it and the same below.
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {160, 36}; }
};

}  // namespace

// ---- small controls ----

TAniRadioGroup::TAniRadioGroup(QWidget* parent, const std::string& caption, const std::vector<std::string>& items,
                               int32_t itemIndex)
    : QWidget(parent), group_(new QButtonGroup(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  if (!caption.empty()) layout->addWidget(new QLabel(QString::fromStdString(caption), this));
  for (size_t i = 0; i < items.size(); ++i) {
    auto* b = new QRadioButton(QString::fromStdString(items[i]), this);
    // The button's id is its position in the list, which lets ItemIndex return checkedId directly.
    // The ids must stay equal to the indexes of Buttons, which SetItemIndex uses.
    group_->addButton(b, int(i));
    layout->addWidget(b);
    Buttons.push_back(b);
  }
  SetItemIndex(itemIndex);
}

// Gives -1 while no button is checked, as QButtonGroup::checkedId does.
int32_t TAniRadioGroup::ItemIndex() const { return group_->checkedId(); }

void TAniRadioGroup::SetItemIndex(int32_t index) {
  // An index outside the list is ignored and leaves the present choice, so a group can start with
  // nothing checked but cannot be cleared through here.
  if (index >= 0 && size_t(index) < Buttons.size()) Buttons[size_t(index)]->setChecked(true);
}

TAniFrameThumb::TAniFrameThumb(QWidget* parent) : QWidget(parent) { setFixedSize(60, 48); }

void TAniFrameThumb::SetPicture(const TBitmap32* picture) {
  // A null picture empties the thumbnail, after which paintEvent draws the bare frame.
  if (picture)
    picture_.Assign(picture);
  else
    picture_.SetSize(0, 0);
  update();
}

void TAniFrameThumb::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // drawRect with a one-pixel pen reaches one pixel past the rectangle's width and height, hence
  // the -1 that keeps the right and bottom lines inside the widget.
  p.drawRect(rect().adjusted(0, 0, -1, -1));
  if (picture_.Empty()) return;
  // The picture is stretched over the whole 60 x 48 area without keeping its proportions, and it
  // covers the frame drawn before it where it is opaque.
  p.drawImage(rect(), AniQImage(picture_));
}

// ---- the dialog ----

TAniEffectForm::TAniEffectForm(QWidget* owner, const std::string& filterFile) : QDialog(owner) {
  setWindowTitle("Animation Effects");
  setModal(true);
  auto* outer = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  outer->addLayout(top, 1);
  ListBox1 = new QListWidget(this);
  ListBox1->setFixedWidth(120);
  for (const std::string& name : AniEffectNames()) ListBox1->addItem(QString::fromStdString(name));
  top->addWidget(ListBox1);
  Notebook1 = new QStackedWidget(this);
  top->addWidget(Notebook1, 1);

  // The helpers below append to page->layout(), so a page's controls appear from top to bottom in
  // the order of the calls.
  auto pageText = [](QWidget* page, const char* text) {
    auto* label = new QLabel(text, page);
    label->setWordWrap(true);
    page->layout()->addWidget(label);
  };
  // The label stays blank for now; FormCreate walks PagePictures and gives each label the shared
  // picture.
  auto picture = [this](QWidget* page) {
    auto* label = new QLabel(page);
    label->setObjectName("PagePicture");
    page->layout()->addWidget(label);
    PagePictures.push_back(label);
  };
  // The caption and many of the controls are made without a parent; adding the line to the page's
  // layout makes them children of the page, which then deletes them. The cast holds because
  // AddPage gives each page a QVBoxLayout.
  auto row = [](QWidget* page, const char* caption, QWidget* control, QWidget* mirror = nullptr) {
    auto* line = new QHBoxLayout;
    line->addWidget(new QLabel(caption));
    line->addWidget(control, 1);
    if (mirror) line->addWidget(mirror);
    static_cast<QVBoxLayout*>(page->layout())->addLayout(line);
  };
  auto swatch = [this](QWidget* page, const char* name, TColor color) {
    auto* s = new TEffectSwatch(page, name, nullptr, &RunColorPalette);
    s->Shape->SetColor(color);
    s->DrawRamp();
    page->layout()->addWidget(s);
    return s;
  };
  // Copies the bar's value once and then follows valueChanged, so the bar needs its start value
  // before this call. The edit is the context object of the connection, which therefore ends when
  // the edit is destroyed.
  auto mirrorEdit = [](QSlider* bar) {
    auto* edit = new QLineEdit(QString::number(bar->value()));
    edit->setReadOnly(true);
    edit->setFixedWidth(48);
    QObject::connect(bar, &QSlider::valueChanged, edit, [edit](int v) { edit->setText(QString::number(v)); });
    return edit;
  };

  // "Blur"
  QWidget* page = AddPage("Blur");
  pageText(page,
           "This option will blur the specified frame. Increase the Generate Frames value to increase the blur "
           "factor.");
  picture(page);
  // "Brightness"
  page = AddPage("Brightness");
  brightbar = AniBar(-255, 255, 10);
  Edit2 = mirrorEdit(brightbar);
  row(page, "", brightbar, Edit2);
  RadioGroup5 =
      new TAniRadioGroup(page, "",
                         {"Brighten/Darken All color channels", "Brighten/Darken only Red color channel",
                          "Brighten/Darken only Green color channel", "Brighten/Darken only Blue color channel"});
  page->layout()->addWidget(RadioGroup5);
  // "Curl Edges"
  page = AddPage("Curl Edges");
  ComboBox4 = new QComboBox(page);
  ComboBox4->addItems({"Curl Left ", "Curl Right ", "Curl Top ", "Curl Bottom "});
  page->layout()->addWidget(ComboBox4);
  Curlbar = AniBar(6, 250, 100);
  row(page, "Curl Size:", Curlbar);
  GaugeBar6 = AniBar(0, 255, 255);
  row(page, "Transparancy:", GaugeBar6);
  MVShape4 = swatch(page, "MVShape4", 0x000000);
  CheckBox13 = new QCheckBox("Keep Image", page);
  CheckBox14 = new QCheckBox("Shade", page);
  CheckBox14->setChecked(true);
  page->layout()->addWidget(CheckBox13);
  page->layout()->addWidget(CheckBox14);
  // "Dissolve"
  page = AddPage("Dissolve");
  pageText(page,
           "If the From and To frames are the same then the image will dissolve to the paper color. If the From and "
           "To frames are different then the image will dissolve from one to the other.");
  picture(page);
  // "Filters"
  page = AddPage("Filters");
  ComboBox3 = new QComboBox(page);
  page->layout()->addWidget(ComboBox3);
  picture(page);
  // "Flash"
  page = AddPage("Flash");
  pageText(page,
           "This option will invert the colors of the selected frame. This gives the effect of flashing the image.");
  picture(page);
  // "Frame Range"
  page = AddPage("Frame Range");
  // Item 1, adding blank frames, is preselected. The position of the last item matters as well:
  // spSkinSpinEdit1Change selects it by the index 3.
  RadioGroup7 =
      new TAniRadioGroup(page, "",
                         {"Delete all frames within frame range", "Add blank frames across frame range",
                          "Duplicate selected frame across frame range", "Set frame range to the Delay value of:"},
                         1);
  page->layout()->addWidget(RadioGroup7);
  spSkinSpinEdit1 = AniSpin(1, 500, 10);
  page->layout()->addWidget(spSkinSpinEdit1);
  // "Motion"
  page = AddPage("Motion");
  MotionBar = AniBar(2, 50, 2);
  MotionEdit = mirrorEdit(MotionBar);
  row(page, "Amount:", MotionBar, MotionEdit);
  anglebar = AniBar(0, 360, 45);
  AngleEdit = mirrorEdit(anglebar);
  row(page, "Angle:", anglebar, AngleEdit);
  Linear = new QRadioButton("Linear (moves image along a straight path)", page);
  Radial = new QRadioButton("Radial (rotates image around center)", page);
  Zoom = new QRadioButton("Zoom (shrinks image)", page);
  Zoom->setChecked(true);
  // Radio buttons with the same parent exclude each other, so these three need no button group.
  // Values reports Zoom and Radial; Linear is the case where both are false.
  for (QRadioButton* b : {Linear, Radial, Zoom}) page->layout()->addWidget(b);
  // "Pixelize"
  page = AddPage("Pixelize");
  RadioGroup2 = new TAniRadioGroup(page, "",
                                   {"Use squares to represent pixelization", "Use circles to represent pixelization",
                                    "Use stars to represent pixelization"});
  page->layout()->addWidget(RadioGroup2);
  // "Reverse"
  page = AddPage("Reverse");
  pageText(page,
           "This option will reverse the order of all frames within the frame range.  For example, frames numbered "
           "1 2 3 4 5 would be reversed to be 5 4 3 2 1.");
  picture(page);
  // "Ripple"
  page = AddPage("Ripple");
  ampbar = AniBar(1, 100, 6);
  row(page, "Amplitude:", ampbar);
  Wavelenbar = AniBar(1, 200, 6);
  row(page, "Wave Length:", Wavelenbar);
  phasebar = AniBar(0, 360, 2);
  row(page, "Wave Phases:", phasebar);
  CheckBox6 = new QCheckBox("Reflect", page);
  page->layout()->addWidget(CheckBox6);
  // "Rotate"
  page = AddPage("Rotate");
  RadioGroup4 =
      new TAniRadioGroup(page, "", {"Flip Left to Right", "Flip Top to Bottom", "Rotate Counter Clockwise by degree"});
  page->layout()->addWidget(RadioGroup4);
  SpinEdit5 = AniSpin(1, 360, 45);
  page->layout()->addWidget(SpinEdit5);
  // "Scroll Text"
  page = AddPage("Scroll Text");
  RadioGroup3 = new TAniRadioGroup(page, "Scrolling Direction",
                                   {"Left to Right", "Right to Left", "Top to Bottom", "Bottom to Top"});
  page->layout()->addWidget(RadioGroup3);
  Edit1 = new QLineEdit("Place Your Text Here", page);
  page->layout()->addWidget(Edit1);
  SpinEdit6 = AniSpin(0, 9999, 0);
  row(page, "Starting at position:", SpinEdit6);
  page->layout()->addWidget(new QLabel("Text Color:", page));
  Patterns = swatch(page, "Patterns", 0x000000);
  page->layout()->addWidget(new QLabel("Background:", page));
  MVShape1 = swatch(page, "MVShape1", 0xFFFFFF);
  CheckBox5 = new QCheckBox("Make background of text transparent", page);
  page->layout()->addWidget(CheckBox5);
  FontStylePanel = new QLabel("ABC", page);
  FontButton = new QToolButton(page);
  FontButton->setText("...");
  row(page, "Font:", FontStylePanel, FontButton);
  // "Spotlight"
  page = AddPage("Spotlight");
  MVShape6 = swatch(page, "MVShape6", 0xC0C0C0);
  // The spotlight's size and position have no limits of their own here, so Values can pass on
  // zero, negative or very large numbers.
  SpinEdit35 = AniFreeSpin(10);
  row(page, "Width:", SpinEdit35);
  SpinEdit36 = AniFreeSpin(10);
  row(page, "Height:", SpinEdit36);
  SpinEdit37 = AniFreeSpin(0);
  row(page, "Middle X:", SpinEdit37);
  SpinEdit38 = AniFreeSpin(0);
  row(page, "Middle Y:", SpinEdit38);
  RadioButton5 = new QRadioButton("Diffuse", page);
  RadioButton6 = new QRadioButton("Glare", page);
  RadioButton5->setChecked(true);
  page->layout()->addWidget(RadioButton5);
  page->layout()->addWidget(RadioButton6);
  // "Spray"
  page = AddPage("Spray");
  TrackBar4 = AniBar(2, 100, 6);
  page->layout()->addWidget(TrackBar4);
  // "Texture"
  page = AddPage("Texture");
  Edit4 = new QLineEdit(page);
  FolderButton = new QToolButton(page);
  FolderButton->setText("...");
  FolderButton->setToolTip("Select an image to paint with");
  row(page, "Folder:", Edit4, FolderButton);
  page->layout()->addWidget(new QLabel("Texture:", page));
  ListBox4 = new QListWidget(page);
  // setItemDelegate does not take ownership; the list as parent is what frees the delegate.
  ListBox4->setItemDelegate(new TTextureItemDelegate(ListBox4));
  page->layout()->addWidget(ListBox4);
  // "Tint"
  page = AddPage("Tint");
  MVShape2 = swatch(page, "MVShape2", 0xC0C0C0);
  // "Wave"
  page = AddPage("Wave");
  RadioGroup8 = new TAniRadioGroup(page, "",
                                   {"Produce a wave from left to right", "Produce a wave from top to bottom",
                                    "Produce a wave from both left to right and top to bottom"});
  page->layout()->addWidget(RadioGroup8);
  TrackBar2 = AniBar(2, 100, 6);
  row(page, "Wave Length:", TrackBar2);
  Trackbar3 = AniBar(2, 100, 6);
  row(page, "Amplitude:", Trackbar3);
  // "Whirlpool"
  page = AddPage("Whirlpool");
  Whirlpoolbar = AniBar(1, 30, 10);
  page->layout()->addWidget(Whirlpoolbar);
  RadioGroup6 = new TAniRadioGroup(page, "Spiral Direction", {"Clockwise", "Counter Clockwise"});
  page->layout()->addWidget(RadioGroup6);
  SpinEdit40 = AniFreeSpin(0);
  row(page, "Center X:", SpinEdit40);
  SpinEdit41 = AniFreeSpin(0);
  row(page, "Center Y:", SpinEdit41);
  // "Wipe"
  page = AddPage("Wipe");
  ComboBox1 = new QComboBox(page);
  // Style numbers start at 1 and combo indexes at 0, so style k sits at index k - 1.
  // ComboBox1Change and Values add the 1 back; an entry inserted in front of the loop would shift
  // both.
  for (int32_t k = 1; k <= kAniWipeCount; ++k)
    ComboBox1->addItem(QIcon(EffectIcon(TransitionStyleIcon(k))), QString::fromStdString(TransitionStyleName(k)));
  row(page, "Wipe Effect:", ComboBox1);
  CheckBox1 = new QCheckBox("Reverse Effect", page);
  page->layout()->addWidget(CheckBox1);
  ReplayButton = new QPushButton("Replay Effect", page);
  page->layout()->addWidget(ReplayButton);
  MyPicShow1 = new TMyPicShow(page);
  MyPicShow1->SetAutoSize(false);
  MyPicShow1->SetStretch(true);
  MyPicShow1->setFixedSize(160, 120);
  page->layout()->addWidget(MyPicShow1);
  pageText(page, "The speed with which the effect is played, is determined by the number of frames to be generated.");

  // The common frame controls.
  auto* common = new QHBoxLayout;
  outer->addLayout(common);
  // The spin edit and its two labels share one panel so that ListBox1Click can hide them together;
  // ToFramePanel does the same for the second frame number and its thumbnail.
  GeneratePanel = new QWidget(this);
  auto* generate = new QHBoxLayout(GeneratePanel);
  generate->setContentsMargins(0, 0, 0, 0);
  SpinEdit1 = AniSpin(1, 9999, 1);
  generate->addWidget(new QLabel("Generate "));
  generate->addWidget(SpinEdit1);
  generate->addWidget(new QLabel("Frames "));
  common->addWidget(GeneratePanel);
  CheckBox2 = new QCheckBox("Apply effects only to existing frames", this);
  common->addWidget(CheckBox2);
  common->addWidget(new QLabel("From frame", this));
  SpinEdit2 = AniSpin(1, 500, 1);
  common->addWidget(SpinEdit2);
  PaintBox1 = new TAniFrameThumb(this);
  common->addWidget(PaintBox1);
  ToFramePanel = new QWidget(this);
  auto* to = new QHBoxLayout(ToFramePanel);
  to->setContentsMargins(0, 0, 0, 0);
  to->addWidget(new QLabel("To frame"));
  SpinEdit3 = AniSpin(1, 500, 1);
  to->addWidget(SpinEdit3);
  PaintBox2 = new TAniFrameThumb(ToFramePanel);
  to->addWidget(PaintBox2);
  common->addWidget(ToFramePanel);
  auto* buttons = new QHBoxLayout;
  outer->addLayout(buttons);
  buttons->addStretch(1);
  OKBtn = new QPushButton("OK", this);
  OKBtn->setDefault(true);
  CancelBtn = new QPushButton("Cancel", this);
  HelpBtn = new QPushButton("&Help", this);
  for (QPushButton* b : {OKBtn, CancelBtn, HelpBtn}) buttons->addWidget(b);

  // These codes come back from ShowModal: 1 for OK and 2 for Cancel. Cancel is therefore not
  // QDialog's Rejected, which is 0, and a caller should compare with 1 instead of testing for
  // nonzero.
  connect(OKBtn, &QPushButton::clicked, this, [this] { done(1); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { done(2); });
  connect(HelpBtn, &QPushButton::clicked, this, [] { ApplicationHelpContext(1930); });
  // The handlers are connected after the widgets have their ranges and start values, so building
  // the pages runs none of them against controls that do not exist yet.
  connect(ListBox1, &QListWidget::currentRowChanged, this, [this] { ListBox1Click(); });
  connect(SpinEdit2, &QSpinBox::valueChanged, this, [this] { SpinEdit2Change(); });
  connect(SpinEdit3, &QSpinBox::valueChanged, this, [this] { SpinEdit3Change(); });
  connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
  // Replay runs the same handler as a change of style. CheckBox1 and SpinEdit1 start no preview
  // themselves; their new values are picked up at the next run.
  connect(ReplayButton, &QPushButton::clicked, this, [this] { ComboBox1Change(); });
  connect(spSkinSpinEdit1, &QSpinBox::valueChanged, this, [this] { spSkinSpinEdit1Change(); });
  connect(SpinEdit35, &QSpinBox::valueChanged, this, [this] { SpinEdit35Change(); });
  connect(Edit4, &QLineEdit::textChanged, this, [this] { Edit4Change(); });
  connect(FolderButton, &QToolButton::clicked, this, [this] { FolderButtonClick(); });
  connect(FontButton, &QToolButton::clicked, this, [this] { FontButtonClick(); });
  // Has to come last: it fills ComboBox3 and the page pictures and triggers ListBox1Click, which
  // touches the panels made above.
  FormCreate(filterFile.empty() ? UserFilterReadPath() : filterFile);
}

TAniEffectForm::~TAniEffectForm() {
  // The preview is stopped while its widget still exists; the base class destructor deletes the
  // child widgets afterwards.
  if (MyPicShow1->Busy()) MyPicShow1->Stop();
}

QWidget* TAniEffectForm::AddPage(const std::string& caption) {
  auto* page = new QWidget(Notebook1);
  // The object name is the page's key: ActivePage returns it, ListBox1Click compares it, and
  // Values passes it on as the effect's name.
  page->setObjectName(QString::fromStdString(caption));
  new QVBoxLayout(page);
  Notebook1->addWidget(page);
  return page;
}

void TAniEffectForm::FormCreate(const std::string& filterFile) {
  // The filter lines as they stand; the list shows each line's name.
  std::vector<std::string> lines;
  try {
    ReadFilterFileLines(filterFile, lines);
  } catch (const Exception&) {
    // A file that cannot be read whole offers the lines read before the error.
  }
  for (const std::string& line : lines) {
    if (line.empty()) continue;
    // The item shows the text before the first comma and carries the whole line as its data for
    // Values. A line "Soft,1,2" appears as "Soft"; a line without a comma is shown whole, because
    // find then returns npos and substr takes everything.
    ComboBox3->addItem(QString::fromStdString(line.substr(0, line.find(','))), QString::fromStdString(line));
  }
  if (ComboBox3->count() > 0) ComboBox3->setCurrentIndex(0);
  const QImage skin = SkinDialogPicture();
  for (QLabel* label : PagePictures)
    if (!skin.isNull()) label->setPixmap(QPixmap::fromImage(skin));
  // With signals blocked, choosing the first style cannot run ComboBox1Change, which would drive
  // the preview before Prepare has supplied a picture.
  ComboBox1->blockSignals(true);
  ComboBox1->setCurrentIndex(0);
  ComboBox1->blockSignals(false);
  ListBox1->setCurrentRow(0);
  // setCurrentRow emits no signal when the row is already current, so the page is also set
  // directly. A second run does no harm, since it merely sets the same page and visibility again.
  ListBox1Click();
}

int TAniEffectForm::ShowModal() { return exec(); }

std::string TAniEffectForm::ActivePage() const {
  const QWidget* page = Notebook1->currentWidget();
  return page ? page->objectName().toStdString() : std::string();
}

void TAniEffectForm::Prepare(TEditTarget* document, TBitmap32* workImage, const std::string& textureDir,
                             int32_t currentFrame) {
  // Both pointers are stored before any control changes, because the setMaximum and setValue calls
  // below can fire SpinEdit2Change and SpinEdit3Change, which read them.
  Document = document;
  WorkImage = workImage;
  Edit4->setText(QString::fromStdString(textureDir));
  // At least 1 even with no document or no layers, which keeps the clamp's lower bound from
  // exceeding its upper one. With 12 frames, a currentFrame of 20 becomes 12 and 0 becomes 1.
  const int32_t frames = document ? std::max(1, document->ImageLayerCount()) : 1;
  const int32_t current = std::clamp(currentFrame, 1, frames);
  // The maximum goes first because QSpinBox forces a value into its range: with the old limit
  // still in place, a higher frame number would be cut down.
  SpinEdit2->setMaximum(frames);
  SpinEdit3->setMaximum(frames);
  SpinEdit2->setValue(current);
  SpinEdit3->setValue(current);
  // setValue emits nothing when the number stays the same, for example 1 before and after a change
  // of document, so the thumbnails and the work image are refreshed explicitly.
  SpinEdit2Change();
  SpinEdit3Change();
  // Frame numbers in the dialog start at 1, layer indexes at 0.
  const TBitmapLayer* frame = document && document->ImageLayerCount() > 0 ? document->ImageLayer(current - 1) : nullptr;
  const int32_t w = frame ? frame->Bitmap()->Width() : 0, h = frame ? frame->Bitmap()->Height() : 0;
  // The text's start position is limited by the shorter side of the current frame, and the
  // whirlpool starts at its middle: a 320 x 200 frame gives a maximum of 200 and the centre 160,
  // 100. Without a frame, these values are 0.
  SpinEdit6->setMaximum(std::max(0, std::min(w, h)));
  SpinEdit40->setValue(w / 2);
  SpinEdit41->setValue(h / 2);
  ComboBox4->setCurrentIndex(0);
  ListBox1->setCurrentRow(0);
  if (workImage && frame) workImage->Assign(frame->Bitmap());
}

void TAniEffectForm::ListBox1Click() {
  const int32_t row = ListBox1->currentRow();
  // The row is -1 while nothing is selected; the page shown before then stays.
  if (row < 0 || row >= Notebook1->count()) return;
  Notebook1->setCurrentIndex(row);
  const std::string page = ActivePage();
  // Hiding a control does not reset it: Values still reports the second frame number, the frame
  // count and the check box as last set, whichever page is open.
  ToFramePanel->setVisible(page == "Dissolve" || page == "Wipe" || page == "Reverse");
  GeneratePanel->setVisible(page != "Reverse");
  CheckBox2->setVisible(page != "Wipe" && page != "Frame Range");
}

void TAniEffectForm::ShowFrameThumb(TAniFrameThumb* box, int32_t number) {
  // A number without a matching layer leaves the thumbnail as it was instead of clearing it.
  if (!Document || number < 1 || number > Document->ImageLayerCount()) return;
  box->SetPicture(Document->ImageLayer(number - 1)->Bitmap());
}

// Besides the thumbnail, the chosen frame goes into the work image, which is the picture the wipe
// preview plays. Without a document or a work image, or with a number past the last layer, the
// work image keeps its contents.
void TAniEffectForm::SpinEdit2Change() {
  ShowFrameThumb(PaintBox1, SpinEdit2->value());
  const int32_t n = SpinEdit2->value();
  if (Document && WorkImage && n >= 1 && n <= Document->ImageLayerCount())
    WorkImage->Assign(Document->ImageLayer(n - 1)->Bitmap());
}

void TAniEffectForm::SpinEdit3Change() { ShowFrameThumb(PaintBox2, SpinEdit3->value()); }

void TAniEffectForm::ComboBox1Change() {
  // A running preview is stopped before its step, style and picture are replaced.
  if (MyPicShow1->Busy()) MyPicShow1->Stop();
  const int32_t width = WorkImage ? WorkImage->Width() : 0;
  // The step spreads the picture's width over the number of generated frames: 320 pixels and 10
  // frames give 320 / 10 + 1 = 33. The added 1 keeps the step above zero when there are more
  // frames than pixels or no work image.
  MyPicShow1->SetStep(width / std::max(1, SpinEdit1->value()) + 1);
  MyPicShow1->SetStyle(ComboBox1->currentIndex() + 1);
  MyPicShow1->SetReverse(CheckBox1->isChecked());
  MyPicShow1->SetColor(WinColor(PaperColor));
  MyPicShow1->SetPicture(WorkImage);
  MyPicShow1->Clear();
  MyPicShow1->update();
  // The settings are passed on even without a picture, but the effect starts only when there are
  // pixels to show.
  if (WorkImage && !WorkImage->Empty()) MyPicShow1->Execute();
}

// Editing the delay implies the action that uses it, so the fourth item, which sets the delay, is
// selected; 3 must stay its index.
void TAniEffectForm::spSkinSpinEdit1Change() { RadioGroup7->SetItemIndex(3); }

void TAniEffectForm::SpinEdit35Change() {
  // For the glare, a new width is copied into the height. The link works in one direction and at
  // this moment only: the height can still be edited afterwards, and switching to Glare does not
  // align the two by itself.
  if (RadioButton6->isChecked()) SpinEdit36->setValue(SpinEdit35->value());
}

void TAniEffectForm::Edit4Change() {
  // The list is cleared before the checks, so a path that is incomplete while being typed shows no
  // textures from the previous folder.
  ListBox4->clear();
  const QDir folder(Edit4->text());
  // An empty path needs its own test because QDir takes it as the program's working directory,
  // which exists.
  if (Edit4->text().isEmpty() || !folder.exists()) return;
  const QStringList files = folder.entryList({"*.bmp"}, QDir::Files, QDir::Name | QDir::IgnoreCase);
  for (const QString& name : files) {
    auto* item = new QListWidgetItem(ListBox4);
    // The absolute path is what the delegate loads and what Values returns as the texture file.
    item->setData(Qt::UserRole, folder.absoluteFilePath(name));
    item->setToolTip(folder.absoluteFilePath(name));
  }
  // Selecting the first file gives Values a texture without a click; in a folder without bitmaps
  // there is no current item.
  if (ListBox4->count() > 0) ListBox4->setCurrentRow(0);
}

void TAniEffectForm::FolderButtonClick() {
  // The chooser is a callback that may be unset, in which case the button does nothing. An empty
  // result leaves the folder unchanged.
  if (!ChooseFolder) return;
  const std::string folder = ChooseFolder(Edit4->text().toStdString());
  if (folder.empty()) return;
  Edit4->setText(QString::fromStdString(folder));
  // Reports a folder picked with the button; a path typed into Edit4 refreshes the list but is not
  // reported here.
  if (OnTextureDir) OnTextureDir(folder);
}

void TAniEffectForm::FontButtonClick() {
  if (!ChooseFont) return;
  // The chooser works on a copy, so Font keeps its old value when the choice is not confirmed.
  TCanvasFont font = Font;
  if (!ChooseFont(font)) return;
  Font = font;
  QFont shown(QString::fromStdString(font.Name));
  // QFont needs a point size above zero, so smaller sizes are shown as 1. This affects the sample
  // label alone; Font keeps the size as chosen.
  shown.setPointSize(std::max(1, int(font.Size)));
  shown.setBold(font.Style & fsBold);
  shown.setItalic(font.Style & fsItalic);
  FontStylePanel->setFont(shown);
}

// Reads the controls of every page, not just the open one; Effect names the page whose values
// count. Changing the controls later does not affect a record already returned.
TFrameEffectValues TAniEffectForm::Values() const {
  const auto swatch = [](const TEffectSwatch* w) { return Color32(TColor(w->Shape->Color())); };
  TFrameEffectValues v;
  v.From = SpinEdit2->value();
  v.To = SpinEdit3->value();
  v.N = SpinEdit1->value();
  v.ExistingOnly = CheckBox2->isChecked();
  v.Effect = ActivePage();
  v.Brightness = brightbar->value();
  v.BrightnessChannels = RadioGroup5->ItemIndex();
  v.CurlSide = ComboBox4->currentIndex();
  v.CurlSize = Curlbar->value();
  v.CurlOpacity = GaugeBar6->value();
  v.CurlColor = swatch(MVShape4);
  v.CurlKeep = CheckBox13->isChecked();
  v.CurlShade = CheckBox14->isChecked();
  // The complete filter line is returned, not just the name shown, and an empty string when the
  // list holds no filter.
  v.FilterLine = ComboBox3->currentIndex() >= 0 ? ComboBox3->currentData().toString().toStdString() : std::string();
  v.RangeAction = RadioGroup7->ItemIndex();
  v.RangeDelay = spSkinSpinEdit1->value();
  v.MotionZoom = Zoom->isChecked();
  v.MotionRadial = Radial->isChecked();
  v.MotionAngle = anglebar->value();
  v.MotionAmount = MotionBar->value();
  v.PixelizeShape = RadioGroup2->ItemIndex();
  v.RippleAmplitude = ampbar->value();
  v.RippleWaveLength = Wavelenbar->value();
  v.RipplePhase = phasebar->value();
  v.RippleReflect = CheckBox6->isChecked();
  v.RotateKind = RadioGroup4->ItemIndex();
  v.RotateDegrees = SpinEdit5->value();
  v.ScrollText = Edit1->text().toStdString();
  v.ScrollFont = Font;
  v.ScrollDirection = RadioGroup3->ItemIndex();
  v.ScrollStart = SpinEdit6->value();
  v.ScrollTransparent = CheckBox5->isChecked();
  v.ScrollBackColor = swatch(MVShape1);
  v.ScrollTextColor = swatch(Patterns);
  v.SpotGlare = RadioButton6->isChecked();
  v.SpotColor = swatch(MVShape6);
  v.SpotWidth = SpinEdit35->value();
  v.SpotHeight = SpinEdit36->value();
  v.SpotX = SpinEdit37->value();
  v.SpotY = SpinEdit38->value();
  v.SprayRadius = TrackBar4->value();
  // Without a selected texture, TextureFile keeps the default of the record.
  if (const QListWidgetItem* item = ListBox4->currentItem())
    v.TextureFile = item->data(Qt::UserRole).toString().toStdString();
  v.TintColor = swatch(MVShape2);
  v.WaveKind = RadioGroup8->ItemIndex();
  v.WaveAmplitude = Trackbar3->value();
  v.WaveLength = TrackBar2->value();
  v.WhirlStrength = Whirlpoolbar->value();
  v.WhirlDirection = RadioGroup6->ItemIndex();
  v.WhirlX = SpinEdit40->value();
  v.WhirlY = SpinEdit41->value();
  // Turns the combo index back into the style number, as ComboBox1Change does: index 0 is style 1.
  v.WipeStyle = ComboBox1->currentIndex() + 1;
  v.WipeReverse = CheckBox1->isChecked();
  return v;
}

}  // namespace brm
