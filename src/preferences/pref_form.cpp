/*
 * Builds the eight-page preferences dialog in code and carries out what its buttons do. The
 * constructor makes the tabs, fills each page with controls and connects them, then runs
 * FormCreate, which needs the finished controls. The widgets hold the values being edited, except
 * the start-up brush style, which lives in Image321Bitmap and is exchanged as one packed number.
 * Work that belongs to the rest of the program goes through the callbacks in Services; where one
 * is not set, a built-in dialog takes its place or the click has no effect. File associations, the
 * default palette and a chosen skin take effect at once, without waiting for OK.
 */
#include "preferences/pref_form.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "codecs/format_table.h"
#include "codecs/picture_io.h"
#include "files/file_type.h"
#include "palettes/color_palette.h"
#include "palettes/fill_palette.h"
#include "palettes/palette_editor.h"
#include "palettes/tool_box.h"
#include "platform/file_paths.h"
#include "platform/registry_store.h"
#include "platform/textconv.h"
#include "platform/user_paths.h"
#include "preferences/file_association.h"
#include "raster/fills.h"
#include "raster/gradient_fill.h"
#include "raster/palette.h"
#include "shared/controls/header_control.h"
#include "shared/controls/shape.h"
#include "shared/dialogs/folder_chooser.h"
#include "shared/dialogs/preview_dialog.h"
#include "shared/settings_section.h"
#include "shared/shared_routines.h"

namespace brm {

// The dialog built last, or null. The constructor sets it and the destructor clears it, so it must
// not be kept beyond the dialog's life.
TPrefForm* PrefForm = nullptr;

namespace {

// Where the association page keeps the opener it replaced, one value per extension.
const std::string kAssociationKey = "Software\\Morrowvane\\Brightmere";

// One row of the start-up tool box. The box is filled in table order, so a row number there is an
// index into kPrefToolItems, and reordering the table changes what a row number means.
struct TPrefToolItem {
  const char* Caption;
  int32_t Tool;
};
constexpr TPrefToolItem kPrefToolItems[] = {
    {"Brush", tiDrawing}, {"Needle", tiNeedle},   {"Rectangle", tiRectangle}, {"Circle", tiCircle}, {"Line", tiLine},
    {"Fill", tiFill},     {"Cut", tiSelector},    {"Clone", tiClone},         {"Text", tiText},     {"Erase", tiErase},
    {"Zoom", tiMagnify},  {"Retouch", tiSpecial}, {"Effects", tiEffect},      {"ClipArt", tiStamp}};

// Caption and help number of one tab, matched to the tab by position alone: the constructor takes
// the caption by index and BitBtn6Click takes the help number of the current index.
struct TPrefPage {
  const char* Caption;
  int32_t Help;
};
// Must stay in step with the constructor's pages[] list. A page added there without a row here
// would read past the end of this table.
constexpr TPrefPage kPrefPages[] = {{"Interface ", 1562},       {"Start-Up", 1569},   {"Saving", 1563},
                                    {"Palette", 1564},          {"3D Objects", 1566}, {"Misc", 1565},
                                    {"File Association", 1561}, {"Cursors", 1567}};

// Text for one cursor slot. The row number is the slot number used by CursorImages, CursorSpinners
// and OvcSpinner1Click, and BitBtn3Click gives slot n the library's image n.
struct TPrefSlot {
  const char* Label;
  const char* Key;
};
constexpr TPrefSlot kPrefSlots[10] = {{"Drawing Cursor:", "Shift-F1"},    {"Color Extractor Cursor:", "Alt"},
                                      {"Circle Cursor:", "Shift-F3"},     {"Line Cursor:", "Shift-F4"},
                                      {"Rectangle Cursor:", "Shift-F2"},  {":Scissors Cursor", "Shift-F6"},
                                      {":Retouching Cursor", "Shift-F9"}, {":Text Cursor", "Shift-F7"},
                                      {":Eraser Cursor", "Shift-F8"},     {":Flood Fill Cursor", "Shift-F5"}};

QLabel* PrefExplanation(QWidget* page, const char* text) {
  auto* label = new QLabel(QString::fromLatin1(text), page);
  label->setWordWrap(true);
  return label;
}

QToolButton* PrefChooser(QWidget* parent, const char* hint = nullptr) {
  auto* b = new QToolButton(parent);
  b->setText("...");
  if (hint) b->setToolTip(QString::fromLatin1(hint));
  return b;
}

// Draws the association list's items through the page.
class TApplistDelegate : public QStyledItemDelegate {
 public:
  TApplistDelegate(TPrefForm* form, QObject* parent) : QStyledItemDelegate(parent), form_(form) {}
  // Only the row goes to the form, which fetches the item's text from Applist itself. The model
  // row equals the list row even though the list is sorted.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    form_->ApplistDrawItem(*painter, index.row(), option.rect, option.state & QStyle::State_Selected);
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    return {s.width(), s.height() + 2};
  }

 private:
  // Not owned. The delegate is a child of Applist, which sits inside the form, so it is freed
  // along with the form's widgets.
  TPrefForm* form_;
};

}  // namespace

// Two stacked arrow buttons without a value display. The image number is kept in Tag and changed
// by OvcSpinner1Click; BuildCursorsPage connects the clicks.
TCursorSpinner::TCursorSpinner(QWidget* parent)
    : QWidget(parent), Up(new QToolButton(this)), Down(new QToolButton(this)) {
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);
  Up->setArrowType(Qt::UpArrow);
  Down->setArrowType(Qt::DownArrow);
  l->addWidget(Up);
  l->addWidget(Down);
}

TPrefForm::TPrefForm(QWidget* owner, TPrefServices services)
    : QDialog(owner),
      Services(std::move(services)),
      ProgramPath(QCoreApplication::applicationFilePath().toStdString()) {
  PrefForm = this;
  setWindowTitle("Set Preferences...");
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  auto* outer = new QVBoxLayout(this);
  PageControl1 = new QTabWidget(this);
  outer->addWidget(PageControl1);
  // Tab order, which is also the order of kPrefPages. Each entry is the address of a member, so
  // the loop below fills the members the Build functions then use as parents.
  QWidget** pages[] = {&TabSheet1, &spSkinTabSheet1, &TabSheet2, &TabSheet3,
                       &Tabsheet4, &TabSheet5,       &TabSheet6, &TabSheet7};
  for (size_t i = 0; i < std::size(pages); ++i) {
    *pages[i] = new QWidget(PageControl1);
    PageControl1->addTab(*pages[i], QString::fromLatin1(kPrefPages[i].Caption));
  }
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  BitBtn1 = new QPushButton("OK", this);
  BitBtn5 = new QPushButton("Cancel", this);
  BitBtn6 = new QPushButton("&Help", this);
  BitBtn1->setDefault(true);
  for (QPushButton* b : {BitBtn1, BitBtn5, BitBtn6}) buttons->addWidget(b);
  outer->addLayout(buttons);
  // BitBtn1Click runs while the dialog is still open, and only then does it close with 1, the
  // result that stands for OK here and in the child dialogs.
  connect(BitBtn1, &QPushButton::clicked, this, [this] {
    BitBtn1Click();
    done(1);
  });
  // Cancel ends with 2, while Qt's own rejection (Escape, by default) ends with 0. Callers should
  // therefore test for 1 rather than compare with one particular cancel value.
  connect(BitBtn5, &QPushButton::clicked, this, [this] { done(2); });
  connect(BitBtn6, &QPushButton::clicked, this, [this] { BitBtn6Click(); });

  BuildInterfacePage();
  BuildStartUpPage();
  BuildSavingPage();
  BuildPalettePage();
  Build3DPage();
  BuildMiscPage();
  BuildAssociationPage();
  BuildCursorsPage();
  // Has to come last: it touches ComboBox2, CheckBox11, Applist and Header, which the Build
  // functions above create.
  FormCreate();
}

TPrefForm::~TPrefForm() {
  // A dialog created later may have taken the pointer over; it must not be cleared on that one's
  // behalf.
  if (PrefForm == this) PrefForm = nullptr;
}

// Qt does not support exceptions that leave a slot, so handlers that can fail are connected
// through this. An action should throw types derived from std::exception, as only those are
// caught.
void TPrefForm::RunGuarded(const std::function<void()>& action) {
  // A button's error is shown and the dialog stays open.
  try {
    action();
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
  }
}

int TPrefForm::RunModal(QDialog& dialog) {
  // A set callback replaces the event loop for this dialog and for the child dialogs alike, and
  // its return value is treated as the dialog's result.
  if (Services.RunModal) return Services.RunModal(dialog);
  return dialog.exec();
}

int TPrefForm::ShowModal() {
  // The same form can be shown repeatedly; without this it would open on the page left last time.
  PageControl1->setCurrentIndex(0);
  return RunModal(*this);
}

// ---------------------------------------------------------------------------------------------
// Pages

void TPrefForm::BuildInterfacePage() {
  QWidget* p = TabSheet1;
  auto* g = new QGridLayout(p);
  g->addWidget(PrefExplanation(p,
                               "Most interface items, such as the skin used  by Brightmere, may be changed from this "
                               "screen. The cursors that are used when editing an image may be changed using the "
                               "\"Cursors\" page tab."),
               0, 0, 1, 4);
  MVShape1 = new TMVShape(p);
  MVShape2 = new TMVShape(p);
  for (TMVShape* s : {MVShape1, MVShape2}) {
    s->setFixedSize(24, 18);
    s->SetShape(mvRectangle);
  }
  FontStyleButton = PrefChooser(p);
  SpeedButton1 = PrefChooser(p);
  g->addWidget(new QLabel("Paper Color :", p), 1, 0);
  g->addWidget(MVShape1, 1, 1);
  g->addWidget(FontStyleButton, 1, 2);
  g->addWidget(new QLabel(": Grid Color", p), 2, 0);
  g->addWidget(MVShape2, 2, 1);
  g->addWidget(SpeedButton1, 2, 2);
  g->addWidget(new QLabel("Skin to use for the Brightmere interface:", p), 3, 0, 1, 4);
  Edit5 = new QLineEdit(p);
  SpeedButton3 = PrefChooser(p);
  SpeedButton39 = PrefChooser(p, "Restore Default Interface, Brightmere will need to be reloaded.");
  SpeedButton39->setText("x");
  g->addWidget(Edit5, 4, 0, 1, 2);
  g->addWidget(SpeedButton3, 4, 2);
  g->addWidget(SpeedButton39, 4, 3);
  CheckBox3 = new QCheckBox("Show window hints", p);
  CheckBox5 = new QCheckBox("Show Pen Tip", p);
  CheckBox9 = new QCheckBox("Open Images into a full screen (maximized) editing window", p);
  CheckBox1 = new QCheckBox("Show magnified mouse position", p);
  CheckBox10 = new QCheckBox("Use Alternate Twain device driver (used for older scanners)", p);
  CheckBox11 = new QCheckBox("Use Tablet Pad", p);
  // The six boxes take rows 5 to 10, so row is 11 when the two buttons below are placed. Another
  // box in the list moves them down by itself.
  int row = 5;
  for (QCheckBox* c : {CheckBox3, CheckBox5, CheckBox9, CheckBox1, CheckBox10, CheckBox11})
    g->addWidget(c, row++, 0, 1, 4);
  TextTool = new QPushButton("Set Default Font", p);
  ResetPal = new QPushButton("Set Default &Palette", p);
  g->addWidget(TextTool, row, 0);
  g->addWidget(ResetPal, row, 1, 1, 2);
  connect(FontStyleButton, &QToolButton::clicked, this, [this] { RunGuarded([this] { FontStyleButtonClick(); }); });
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { RunGuarded([this] { SpeedButton1Click(); }); });
  connect(SpeedButton3, &QToolButton::clicked, this, [this] { RunGuarded([this] { SpeedButton3Click(); }); });
  connect(SpeedButton39, &QToolButton::clicked, this, [this] { RunGuarded([this] { SpeedButton39Click(); }); });
  // textChanged also fires when code sets the text, not just on typing. SpeedButton39Click relies
  // on that, and SpeedButton3Click blocks it.
  connect(Edit5, &QLineEdit::textChanged, this, [this] { RunGuarded([this] { Edit5Change(); }); });
  connect(TextTool, &QPushButton::clicked, this, [this] { RunGuarded([this] { TextToolClick(); }); });
  connect(ResetPal, &QPushButton::clicked, this, [this] { RunGuarded([this] { ResetPalClick(); }); });
}

void TPrefForm::BuildStartUpPage() {
  QWidget* p = spSkinTabSheet1;
  auto* g = new QGridLayout(p);
  g->addWidget(PrefExplanation(p,
                               "Use this page to specify Brightmere's default settings when the program is "
                               "initially run."),
               0, 0, 1, 3);
  g->addWidget(new QLabel("Start-Up Settings:", p), 1, 0, 1, 3);
  spSkinCheckRadioBox3 = new QCheckBox("Use Tool:", p);
  spSkinComboBox1 = new QComboBox(p);
  for (const TPrefToolItem& t : kPrefToolItems) spSkinComboBox1->addItem(DrawnToolIcon(t.Tool), t.Caption);
  spSkinCheckRadioBox6 = new QCheckBox("Use Brush Size of:", p);
  spSkinTrackEdit1 = new QSpinBox(p);
  spSkinTrackEdit1->setRange(0, 100);
  spSkinCheckRadioBox5 = new QCheckBox("Use Brush Color:", p);
  MVShape3 = new TMVShape(p);
  MVShape3->setFixedSize(45, 20);
  MVShape3->SetShape(mvRectangle);
  spSkinSpeedButton1 = PrefChooser(p);
  spSkinCheckRadioBox4 = new QCheckBox("Use Brush Style:", p);
  FillPatternButton = new QPushButton("...", p);
  Image321 = new QLabel(p);
  // The 45 x 20 preview bitmap plus the one-pixel border on each side gives 47 x 22. A change to
  // either size needs the other changed too.
  Image321->setFixedSize(47, 22);
  Image321->setStyleSheet("border: 1px solid black");
  Image321Bitmap.SetSize(45, 20);
  // Opaque black is only the starting content; ShowBrushStyle and the pattern dialog draw over it
  // through RedrawBrushStylePreview.
  Image321Bitmap.Clear(0xFF000000u);
  g->addWidget(spSkinCheckRadioBox3, 2, 0);
  g->addWidget(spSkinComboBox1, 2, 1, 1, 2);
  g->addWidget(spSkinCheckRadioBox6, 3, 0);
  g->addWidget(spSkinTrackEdit1, 3, 1, 1, 2);
  g->addWidget(spSkinCheckRadioBox5, 4, 0);
  g->addWidget(MVShape3, 4, 1);
  g->addWidget(spSkinSpeedButton1, 4, 2);
  g->addWidget(spSkinCheckRadioBox4, 5, 0);
  g->addWidget(Image321, 5, 1);
  g->addWidget(FillPatternButton, 5, 2);
  g->setRowStretch(6, 1);
  // activated comes from the user's choice alone, so setting the row from code does not tick "Use
  // Tool:".
  connect(spSkinComboBox1, &QComboBox::activated, this, [this] { spSkinComboBox1Change(); });
  // Unlike activated above, valueChanged also fires when code changes the number and then ticks
  // "Use Brush Size of:". Code that loads settings must set the number first and the tick box
  // after it.
  connect(spSkinTrackEdit1, &QSpinBox::valueChanged, this, [this] { spSkinTrackEdit1Change(); });
  connect(spSkinSpeedButton1, &QToolButton::clicked, this,
          [this] { RunGuarded([this] { spSkinSpeedButton1Click(); }); });
  connect(FillPatternButton, &QPushButton::clicked, this, [this] { RunGuarded([this] { FillPatternButtonClick(); }); });
}

void TPrefForm::BuildSavingPage() {
  QWidget* p = TabSheet2;
  auto* g = new QGridLayout(p);
  g->addWidget(new QLabel("Default File Type:", p), 0, 0);
  ComboBox2 = new QComboBox(p);
  for (const char* t : {"BMP", "PCX", "JPG", "TIF", "PNG", "GIF"}) ComboBox2->addItem(t);
  g->addWidget(ComboBox2, 0, 1);
  CheckBox15 = new QCheckBox("Prompt User when using the \"Save\" option", p);
  g->addWidget(CheckBox15, 1, 0, 1, 3);
  auto* jpeg = new QGroupBox("JPeg Images:", p);
  auto* jg = new QGridLayout(jpeg);
  TrackBar4 = new QSlider(Qt::Horizontal, jpeg);
  // The scale starts at 0, but BitBtn2Click raises a 0 to 1 before it compresses.
  TrackBar4->setRange(0, 100);
  TrackBar5 = new QSlider(Qt::Horizontal, jpeg);
  TrackBar5->setRange(0, 100);
  jg->addWidget(new QLabel("Quality of Saved Image:", jpeg), 0, 0, 1, 3);
  jg->addWidget(new QLabel("(Poor Quality, Small Image)", jpeg), 1, 0);
  jg->addWidget(TrackBar4, 1, 1);
  jg->addWidget(new QLabel("(Excellent Quality, Large Image)", jpeg), 1, 2);
  jg->addWidget(new QLabel("Smoothing Ratio", jpeg), 2, 0, 1, 3);
  jg->addWidget(new QLabel("(Less)", jpeg), 3, 0);
  jg->addWidget(TrackBar5, 3, 1);
  jg->addWidget(new QLabel("(More)", jpeg), 3, 2);
  BitBtn2 = new QPushButton("Preview JPeg Image", jpeg);
  jg->addWidget(BitBtn2, 4, 0, 1, 3);
  g->addWidget(jpeg, 2, 0, 1, 3);
  auto* gif = new QGroupBox("Gif Images:", p);
  auto* gg = new QGridLayout(gif);
  SpinEdit2 = new QSpinBox(gif);
  // A GIF file stores its loop count in 16 bits, which makes 65535 the largest value it can hold.
  SpinEdit2->setRange(0, 65535);
  gg->addWidget(new QLabel("Number of times to loop Animated Gifs (0 = infinite):", gif), 0, 0);
  gg->addWidget(SpinEdit2, 0, 1);
  CheckBox8 = new QCheckBox("Interlace GIF/PNG Images (used for displaying internet graphics)", gif);
  gg->addWidget(CheckBox8, 1, 0, 1, 2);
  g->addWidget(gif, 3, 0, 1, 3);
  auto* tif = new QGroupBox("Tif Images:", p);
  auto* tg = new QGridLayout(tif);
  ComboBox1 = new QComboBox(tif);
  for (const char* t :
       {"uncompressed TIFF", "TIFF_CCITT1D (Huffman compression)", "Group 3 CCITT compression, monodimensional",
        "Group 3 CCITT compression, bidimensional.", "Group 4 CCITT compression, bidimensional.", "RLE compression."})
    ComboBox1->addItem(t);
  tg->addWidget(new QLabel("Tif Compression Style:", tif), 0, 0);
  tg->addWidget(ComboBox1, 0, 1);
  g->addWidget(tif, 4, 0, 1, 3);
  connect(BitBtn2, &QPushButton::clicked, this, [this] { RunGuarded([this] { BitBtn2Click(); }); });
}

void TPrefForm::BuildPalettePage() {
  QWidget* p = TabSheet3;
  auto* l = new QVBoxLayout(p);
  l->addWidget(new QLabel("Palette Optimization:", p));
  CheckBox4 = new QCheckBox("Optimize Palette when saving images", p);
  l->addWidget(CheckBox4);
  Memo1 = new QTextEdit(p);
  Memo1->setReadOnly(true);
  Memo1->setPlainText(
      "When a 16 or 256 color BMP, PCX, PNG, TIF, TGA or GIF image is saved, Brightmere rearranges its palette "
      "and drops the colors that the image does not use.\n\n"
      "Untick the box above to keep the palette of the image as it is.");
  l->addWidget(Memo1);
  l->addWidget(new QLabel("Color Channels:", p));
  CheckBox13 = new QCheckBox("Display Color Channel values on status bar in Hex format", p);
  // Radio buttons with the same parent exclude each other in Qt, so these two form a group without
  // a QButtonGroup. Another radio button placed directly on this page would join it.
  RadioButton4 = new QRadioButton("Display Hex values in RGB order", p);
  RadioButton5 = new QRadioButton("Display Hex values in BGR order", p);
  for (QWidget* w : std::initializer_list<QWidget*>{CheckBox13, RadioButton4, RadioButton5}) l->addWidget(w);
}

void TPrefForm::Build3DPage() {
  QWidget* p = Tabsheet4;
  auto* l = new QVBoxLayout(p);
  l->addWidget(PrefExplanation(p,
                               "Use this page to set the default depth of all 3D Objects. Note: the settings only "
                               "effect new objects and not existing ones. You may also choose to have the depth "
                               "and width as the same value, which allows for more of a square object."));
  // This and RadioButton2 exclude each other because both have the page as parent.
  RadioButton1 = new QRadioButton("Make the depth of the 3D Object the same as the width.", p);
  RadioButton2 = new QRadioButton("Make the depth of the object:", p);
  l->addWidget(RadioButton1);
  l->addWidget(RadioButton2);
  l->addWidget(new QLabel("3D object depth (z direction):", p));
  SpinEdit1 = new QSpinBox(p);
  SpinEdit1->setRange(1, 190);
  SpinEdit1->setValue(50);
  l->addWidget(SpinEdit1);
  l->addStretch();
}

void TPrefForm::BuildMiscPage() {
  QWidget* p = TabSheet5;
  auto* g = new QGridLayout(p);
  g->addWidget(PrefExplanation(p,
                               "If the \"Save Backup\" option is checked then before an image is saved to your "
                               "system, the original will be copied into the temporary directory.  "),
               0, 0, 1, 4);
  g->addWidget(new QLabel("Temp Directory:", p), 1, 0, 1, 4);
  Command = new QLineEdit(p);
  TempBrowseButton = PrefChooser(p, "Select Temp Directory");
  SpeedButton4 = PrefChooser(p, "Delete all files located in temp directory");
  SpeedButton4->setText("x");
  g->addWidget(Command, 2, 0, 1, 2);
  g->addWidget(TempBrowseButton, 2, 2);
  g->addWidget(SpeedButton4, 2, 3);
  // Adds one row of caption, slider and read-only number field. The slider and field parameters
  // are references to the member pointers, so the widgets made here land in the form's members;
  // the numbers are filled in by the TrackBar change handlers.
  auto bar = [&](int row, const char* caption, QSlider*& slider, QLineEdit*& field, int lo, int hi) {
    g->addWidget(new QLabel(caption, p), row, 0);
    slider = new QSlider(Qt::Horizontal, p);
    slider->setRange(lo, hi);
    field = new QLineEdit(p);
    field->setReadOnly(true);
    field->setFixedWidth(40);
    g->addWidget(slider, row, 1);
    g->addWidget(field, row, 2);
  };
  // The valueChanged connections come after these calls, so the TrackBar handlers never run while
  // a slider or its field is still unset.
  bar(3, "Number of Undo Levels", TrackBar1, Edit1, 2, 200);
  bar(4, "Number of  \"Most Recently Used\" Items", trackbar2, Edit2, 0, 30);
  bar(5, "Precision of Poly Text", TrackBar3, Edit3, 1, 10);
  CheckBox6 = new QCheckBox("Save Backup of image into temp directory", p);
  g->addWidget(CheckBox6, 6, 0, 1, 4);
  g->addWidget(new QLabel("Preferred Html Editor:", p), 7, 0, 1, 4);
  Edit4 = new QLineEdit(p);
  SpeedButton2 = PrefChooser(p);
  g->addWidget(Edit4, 8, 0, 1, 2);
  g->addWidget(SpeedButton2, 8, 2);
  connect(TrackBar1, &QSlider::valueChanged, this, [this] { TrackBar1Change(); });
  connect(trackbar2, &QSlider::valueChanged, this, [this] { TrackBar2Change(); });
  connect(TrackBar3, &QSlider::valueChanged, this, [this] { TrackBar3Change(); });
  connect(TempBrowseButton, &QToolButton::clicked, this, [this] { RunGuarded([this] { TempBrowseButtonClick(); }); });
  connect(SpeedButton4, &QToolButton::clicked, this, [this] { RunGuarded([this] { SpeedButton4Click(); }); });
  connect(SpeedButton2, &QToolButton::clicked, this, [this] { RunGuarded([this] { SpeedButton2Click(); }); });
}

void TPrefForm::BuildAssociationPage() {
  QWidget* p = TabSheet6;
  auto* l = new QVBoxLayout(p);
  l->addWidget(PrefExplanation(
      p,
      "You may have Brightmere automatically execute whenever a particular image file type is selected.  Simply "
      "choose the file extension you wish to associate with Brightmere and press the \"Make Brightmere the "
      "Associated Application\" button."));
  Header = new TMVHeader(p);
  Header->SetSections({"File Ext", "Associated Application"});
  // Starting widths only: FormCreate sets the first section to 60 once the list is filled.
  Header->resizeSection(0, 44);
  Header->resizeSection(1, 119);
  Header->setStretchLastSection(true);
  Applist = new QListWidget(p);
  // A view does not take ownership of its delegate, so Applist is also passed as the parent that
  // frees it.
  Applist->setItemDelegate(new TApplistDelegate(this, Applist));
  // Items move to their sorted place as they are added, so a row number says nothing about the
  // order in which the MIME globs were read.
  Applist->setSortingEnabled(true);
  l->addWidget(Header);
  l->addWidget(Applist);
  SpeedButton5 = new QPushButton("Make Brightmere the Associated Application", p);
  SpeedButton6 = new QPushButton("Restore the Default Associated Application", p);
  l->addWidget(SpeedButton5);
  l->addWidget(SpeedButton6);
  // The rows are painted with the header's section widths, so they have to be drawn again whenever
  // a section is resized.
  connect(Header, &QHeaderView::sectionResized, this, [this] { HeaderSized(); });
  connect(SpeedButton5, &QPushButton::clicked, this, [this] { RunGuarded([this] { SpeedButton5Click(); }); });
  connect(SpeedButton6, &QPushButton::clicked, this, [this] { RunGuarded([this] { SpeedButton6Click(); }); });
}

void TPrefForm::BuildCursorsPage() {
  QWidget* p = TabSheet7;
  auto* g = new QGridLayout(p);
  g->addWidget(new QLabel("Cursor File:", p), 0, 0);
  Edit6 = new QLineEdit(p);
  SpeedButton7 = PrefChooser(p);
  g->addWidget(Edit6, 0, 1, 1, 4);
  g->addWidget(SpeedButton7, 0, 5);
  for (int32_t n = 0; n < 10; ++n) {
    // Slots 0 to 4 fill the left half and 5 to 9 the right: slot 7 gives row 1 + 2 = 3 and column
    // 1 * 3 = 3. Each box spans three grid columns.
    const int row = 1 + n % 5, col = (n / 5) * 3;
    auto* box = new QWidget(p);
    auto* h = new QHBoxLayout(box);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(new QLabel(QString("%1 (%2)").arg(kPrefSlots[n].Label, kPrefSlots[n].Key), box));
    CursorImages[size_t(n)] = new QLabel(box);
    CursorImages[size_t(n)]->setFixedSize(32, 32);
    CursorSpinners[size_t(n)] = new TCursorSpinner(box);
    h->addWidget(CursorImages[size_t(n)]);
    h->addWidget(CursorSpinners[size_t(n)]);
    g->addWidget(box, row, col, 1, 3);
    // n is captured by value, since the loop variable is gone by the time of a click.
    connect(CursorSpinners[size_t(n)]->Up, &QToolButton::clicked, this, [this, n] { OvcSpinner1Click(n, true); });
    connect(CursorSpinners[size_t(n)]->Down, &QToolButton::clicked, this, [this, n] { OvcSpinner1Click(n, false); });
  }
  BitBtn3 = new QPushButton("Restore Defaults", p);
  CheckBox7 = new QCheckBox("Display cursor image when drawing  ", p);
  g->addWidget(BitBtn3, 6, 0, 1, 2);
  g->addWidget(CheckBox7, 6, 2, 1, 4);
  connect(SpeedButton7, &QToolButton::clicked, this, [this] { RunGuarded([this] { SpeedButton7Click(); }); });
  connect(Edit6, &QLineEdit::textChanged, this, [this] { RunGuarded([this] { Edit6Change(); }); });
  connect(BitBtn3, &QPushButton::clicked, this, [this] { RunGuarded([this] { BitBtn3Click(); }); });
}

void TPrefForm::FormCreate() {
  ComboBox2->setCurrentIndex(0);
  CheckBox11->setEnabled(Services.TabletPresent);
  // Guarded so that an error while reading the desktop's files is shown as a message and the
  // dialog still gets built.
  RunGuarded([this] { FillAssociationList(); });
  Header->resizeSection(0, 60);
}

// ---------------------------------------------------------------------------------------------
// "Interface "

void TPrefForm::PickSwatchColor(QToolButton* button, TMVShape* swatch, bool both) {
  // Lets the user pick the swatch's colour in a pop-up placed at the button's lower left corner.
  // The colours travel in and out through QelBtn1. Without `both` the second colour is neither
  // handed over nor read back, so a one-colour swatch keeps whatever second colour it had.
  TColorPalette palette(this);
  const QPoint at = button->mapToGlobal(QPoint(0, button->height()));
  palette.move(at);
  palette.ShowLeftRight = both;
  palette.SetColorCount(257);
  palette.CurrentColor = swatch->Color();
  palette.QelBtn1.Color = swatch->Color();
  if (both) {
    palette.QelBtn1.Color2 = swatch->Color2();
    palette.RightColor = swatch->Color2();
  }
  if (Services.RunColorPalette) {
    Services.RunColorPalette(palette);
  } else {
    palette.Popup(at.x(), at.y());
  }
  // Whatever the result, the swatch takes the pop-up's colours.
  swatch->SetColor(palette.QelBtn1.Color);
  if (both) swatch->SetColor2(palette.QelBtn1.Color2);
}

void TPrefForm::FontStyleButtonClick() {
  // The paper colour can be picked only while a document is active; otherwise, or without the
  // callback, the click does nothing.
  if (Services.DocumentActive && Services.DocumentActive()) PickSwatchColor(FontStyleButton, MVShape1, false);
}

void TPrefForm::SpeedButton1Click() {
  if (Services.DocumentActive && Services.DocumentActive()) PickSwatchColor(SpeedButton1, MVShape2, false);
}

void TPrefForm::TextToolClick() {
  if (Services.ChooseDefaultFont) Services.ChooseDefaultFont();
}

void TPrefForm::SpeedButton3Click() {
  std::string folder = Edit5->text().toStdString();
  // With no skin named yet, the choice starts in the Skins folder beside the program. A cancelled
  // choice leaves the field empty, as this path is written back only when chosen.
  if (folder.empty()) folder = JoinPath(Services.ProgramDir, "Skins");
  bool chosen = false;
  if (Services.ChooseSkin) {
    chosen = Services.ChooseSkin(folder);
  } else {
    chosen = SelectFolder("Select an Interface Skin", folder, false, true, true, false);
  }
  if (chosen && !folder.empty()) {
    if (Services.LoadSkin) Services.LoadSkin(folder);
    // The skin was loaded just above, so the field only records its folder and Edit5Change need
    // not run for it.
    const QSignalBlocker quiet(Edit5);
    Edit5->setText(QString::fromStdString(folder));
  }
  // Done after a cancelled choice as well, to bring the dialog back in front.
  raise();
}

void TPrefForm::SpeedButton39Click() {
  // An empty field already: the built-in look still comes back (a skin chosen and cancelled
  // before may be showing).
  if (Edit5->text().isEmpty()) {
    // Clearing an empty field sends no textChanged, so the handler has to be called directly.
    Edit5Change();
  } else {
    // The change of text runs Edit5Change, which loads the built-in look; calling it here too
    // would load it twice.
    Edit5->clear();
  }
}

void TPrefForm::Edit5Change() {
  // Emptied (also by typing): the built-in look comes back at once; a typed name is used at the
  // next start only.
  if (Edit5->text().isEmpty() && Services.LoadSkin) Services.LoadSkin(std::string());
}

void TPrefForm::ResetPalClick() {
  // The editor works on a fresh program palette. The old handle and a copy of its entries are held
  // until the editor closes, because cancelling puts both back.
  HPALETTE before = ProgramPalette;
  TPaletteEntries saved{};
  if (before)
    for (size_t i = 0; i < saved.size() && i < before->palPalEntry.size(); ++i) saved[i] = before->palPalEntry[i];
  HPALETTE fresh;
  CreateSystemPalette(fresh);
  ProgramPalette = fresh;
  SetProgramPalette(DefaultPalette256, 256);
  TPaletteEditorStart start;
  start.SelectedIndex = 256;
  TColorForm editor(start, this);
  editor.CellSize = 10;
  editor.Columns = 16;
  editor.DefaultMode = true;
  editor.SetPaletteSize(256);
  // 16 columns of 10 pixels plus one more pixel make 161. The 256 colors also fill 16 rows, hence
  // the square.
  editor.PaintBox1->setFixedSize(161, 161);
  DefaultPaletteEdited = true;
  if (RunModal(editor) == 1) {
    const std::string folder = UserDataDir();
    int32_t error = 0;
    // Mode 0700 gives the user alone access to a folder that is created here.
    MakeDirectoryPath(folder, error, 0700);
    // The new default is taken over only if its file was written, so memory and disk agree. The
    // next click then starts from this palette, since DefaultPalette256 is what the editor is
    // loaded with.
    if (editor.SavePaletteFile(JoinPath(folder, "Default.pal"))) DefaultPalette256 = editor.ChosenPalette();
  } else {
    // The palette in use before comes back: the built-in table was only the editor's start.
    ProgramPalette = before;
    if (ProgramPalette) SetProgramPalette(saved, int32_t(ProgramPalette->palPalEntry.size()));
  }
}

// ---------------------------------------------------------------------------------------------
// "Start-Up"

void TPrefForm::spSkinComboBox1Change() { spSkinCheckRadioBox3->setChecked(true); }

// Changing the number implies wanting it, so the box beside it is ticked; the tool list does the
// same through its own handler.
void TPrefForm::spSkinTrackEdit1Change() { spSkinCheckRadioBox6->setChecked(true); }

void TPrefForm::spSkinSpeedButton1Click() {
  PickSwatchColor(spSkinSpeedButton1, MVShape3, true);
  // Ticked whatever the user did in the pop-up, because PickSwatchColor reports no result.
  spSkinCheckRadioBox5->setChecked(true);
}

// Draws the small sample from the flags in Image321Bitmap and the two colours of MVShape3. A
// gradient takes precedence over a pattern, and with neither flag the first colour fills the
// sample. Whoever changes the flags has to call this afterwards; ShowBrushStyle and
// FillPatternButtonClick do.
void TPrefForm::RedrawBrushStylePreview() {
  TBitmap32& b = Image321Bitmap;
  const TColor32 c1 = Color32(MVShape3->Color()), c2 = Color32(MVShape3->Color2());
  if (b.UseGradient) {
    b.GradientAngle = 0;
    // The gradient's centre is the middle of the sample: 45 / 2 = 22 and 20 / 2 = 10 in whole
    // numbers.
    GradientFill(b, b, MVShape3->Color(), MVShape3->Color2(), b.Width() / 2, b.Height() / 2);
  } else if (b.UsePattern) {
    b.Clear(c1);
    b.PatternTile = true;
    // The pattern is laid in the second colour over the first, which the Clear above has put down
    // as the ground.
    FillPatternRect(b, 0, 0, b.BoundsRect(), c2, nullptr, kPatternMask);
  } else {
    b.Clear(c1);
  }
  // This QImage only borrows the bitmap's memory, which the next redraw overwrites. The copy()
  // below gives the shown picture pixels of its own.
  QImage shown(reinterpret_cast<const uchar*>(b.Bits()), b.Width(), b.Height(), QImage::Format_RGB32);
  Image321->setPixmap(QPixmap::fromImage(shown.copy()));
}

// Unpacks what PackedBrushStyle packs: 2 is gradient, 4 pattern, 8 hollow, and the style number
// starts at 16. For example 58 = 3 * 16 + 8 + 2 is a hollow gradient of style 3. The lowest bit,
// the tick of spSkinCheckRadioBox4, is not applied here, so the caller has to set that box.
void TPrefForm::ShowBrushStyle(int32_t packed, const std::string& patternFile) {
  TBitmap32& b = Image321Bitmap;
  b.UseGradient = false;
  b.UsePattern = false;
  // Gradient is tested first, so a number with both bits set shows as a gradient and leaves
  // UsePattern off.
  if (packed & 2) {
    b.UseGradient = true;
    b.GradientStyle = (uint32_t(packed) >> 4) & 255;
  } else if (packed & 4) {
    b.UsePattern = true;
    b.PatternTile = true;
    b.SetPatternFile(patternFile);
  }
  b.Hollow = (packed & 8) != 0;
  RedrawBrushStylePreview();
}

// Builds the number from the top down, doubling before each flag is added. Style 3, hollow, no
// pattern, gradient, ticked: 3 * 2 + 1 = 7, then 14, 29 and 59. The order must match the bit tests
// in ShowBrushStyle. The pattern's file name is not part of the number and has to be kept beside
// it.
int32_t TPrefForm::PackedBrushStyle() const {
  const TBitmap32& b = Image321Bitmap;
  return (((b.GradientStyle * 2 + int32_t(b.Hollow)) * 2 + int32_t(b.UsePattern)) * 2 + int32_t(b.UseGradient)) * 2 +
         int32_t(spSkinCheckRadioBox4->isChecked());
}

void TPrefForm::FillPatternButtonClick() {
  TFillPalette dialog(this, Services.TextureDir);
  // These controls are hidden, not disabled: CheckBox1 and CheckBox2 still carry the choice
  // between gradient and pattern, are set below and are read back after OK.
  for (QWidget* w : std::initializer_list<QWidget*>{dialog.MVSpeedButton2, dialog.SpeedButton3, dialog.SpeedButton4,
                                                    dialog.SpeedButton7, dialog.CheckBox1, dialog.CheckBox2,
                                                    dialog.Trackbar4, dialog.Edit1, dialog.Label1})
    if (w) w->hide();
  dialog.Color1 = Color32(MVShape3->Color());
  dialog.Color2 = Color32(MVShape3->Color2());
  TBitmap32& preview = dialog.Preview();
  const TBitmap32& mine = Image321Bitmap;
  // Copies the current style into the dialog's preview, so that it opens showing what is set now.
  // The branches below then draw it for the kind in use.
  preview.PatternFile = mine.PatternFile;
  preview.UseGradient = mine.UseGradient;
  preview.UsePattern = mine.UsePattern;
  preview.GradientStyle = mine.GradientStyle;
  dialog.GradientStyle = mine.GradientStyle;
  if (mine.UseGradient) {
    dialog.CheckBox1->setChecked(true);
    dialog.Trackbar4->setValue(0);
    dialog.GradientCentre = TPoint{preview.Width() / 2, preview.Height() / 2};
    dialog.RedrawGradient();
  } else if (mine.UsePattern) {
    dialog.CheckBox2->setChecked(true);
    preview.Clear(dialog.Color1);
    preview.PatternTile = true;
    // The name alone was copied above; loading needs the setter to see a new name.
    preview.PatternFile.clear();
    preview.SetPatternFile(mine.PatternFile);
    FillPatternRect(preview, 0, 0, preview.BoundsRect(), dialog.Color2, nullptr, kPatternMask);
  } else {
    preview.Clear(dialog.Color1);
  }
  dialog.RadioButton2->setChecked(mine.Hollow);
  dialog.RadioButton1->setChecked(!mine.Hollow);
  // Anything but OK leaves the sample, its flags and the tick box as they were; up to here only
  // the dialog's own objects have been changed.
  if (RunModal(dialog) != 1) return;
  spSkinCheckRadioBox4->setChecked(true);
  TBitmap32& b = Image321Bitmap;
  b.UseGradient = dialog.CheckBox1->isChecked();
  b.UsePattern = dialog.CheckBox2->isChecked();
  b.Hollow = dialog.RadioButton2->isChecked();
  if (b.UseGradient) {
    b.GradientStyle = dialog.Preview().GradientStyle;
    // Keeps the two flags from being set together, so the packed number describes a single kind of
    // fill.
    b.UsePattern = false;
  } else if (b.UsePattern) {
    b.PatternTile = true;
    // Emptied first so that the setter sees a new name and loads the file even if the same pattern
    // was picked again.
    b.PatternFile.clear();
    b.SetPatternFile(dialog.Preview().PatternFile);
  }
  // Uses the colours of MVShape3; colours changed inside the dialog are not taken over.
  RedrawBrushStylePreview();
}

// ---------------------------------------------------------------------------------------------
// "Saving"

void TPrefForm::BitBtn2Click() {
  // Shows what the current slider settings do to the active picture. The picture is really
  // compressed to a work file and read back, so both the loss and the size shown are true ones.
  // With no picture, or an empty one, the preview window still opens, without picture or size.
  Tjpgform preview(this);
  preview.setWindowTitle("Preview");
  const TBitmap32* picture = Services.ActiveDocumentImage ? Services.ActiveDocumentImage() : nullptr;
  if (picture && picture->Width() > 0 && picture->Height() > 0) {
    std::string work;
    if (CreateUniqueFile(Services.TempDir, "bmp", work)) {
      // Deletes the work file when the block ends, also when saving or reading throws and
      // RunGuarded reports the error. The file is therefore gone before the preview is shown.
      struct TRemoveWork {
        std::string path;
        ~TRemoveWork() { unlink(path.c_str()); }
      } remove{work};
      TJpegWriteOptions options;
      options.Progressive = false;
      // The slider reaches 0, so the quality is held at 1 or more.
      options.Quality = std::max(1, TrackBar4->value());
      options.Smoothing = TrackBar5->value();
      SaveJpegFile(work, picture->Bits(), picture->Width(), picture->Height(), options);
      const TRawImage read = ReadJpegFile(work);
      const QImage shown(reinterpret_cast<const uchar*>(read.Pixels.data()), read.Width, read.Height,
                         QImage::Format_RGB32);
      // The preview outlives this block, while the pixels belong to `read`, which ends with it;
      // hence the deep copy.
      preview.SetPicture(shown.copy());
      struct stat st {};
      const int64_t size = stat(work.c_str(), &st) == 0 ? int64_t(st.st_size) : 0;
      preview.Label1->setText(QString::fromStdString("File size: " + FormatThousands(size) + " bytes"));
      preview.Label1->setVisible(true);
    }
  }
  RunModal(preview);
}

// ---------------------------------------------------------------------------------------------
// "Misc"

void TPrefForm::TrackBar1Change() { Edit1->setText(QString::number(TrackBar1->value())); }
void TPrefForm::TrackBar2Change() { Edit2->setText(QString::number(trackbar2->value())); }
void TPrefForm::TrackBar3Change() { Edit3->setText(QString::number(TrackBar3->value())); }

void TPrefForm::TempBrowseButtonClick() {
  std::string folder = Command->text().toStdString();
  // `folder` goes in as the starting point and comes back as the choice, with the callback as with
  // the built-in dialog. The field changes only if something was chosen.
  const bool chosen = Services.ChooseFolder ? Services.ChooseFolder(folder)
                                            : SelectFolder("Select a directory", folder, false, true, true, true);
  if (chosen) Command->setText(QString::fromStdString(folder));
}

void TPrefForm::SpeedButton4Click() {
  std::string folder = Command->text().toStdString();
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  // Works on what the field says now, even if not yet confirmed with OK. An empty field or a
  // folder that does not exist ends the action before any file operation; the loop above trims
  // slashes but leaves a lone "/".
  if (folder.empty() || !DirExists(folder) || !Services.FileOp) return;
  // The file operation asks, naming the folder and the number of files, and deletes the
  // folder's regular files only.
  Services.FileOp(JoinPath(folder, "*.*"), std::string(), false, foDelete);
}

void TPrefForm::SpeedButton2Click() {
  std::string file = Edit4->text().toStdString();
  if (!Services.ChooseHtmlEditor) return;
  if (Services.ChooseHtmlEditor(file)) Edit4->setText(QString::fromStdString(file));
}

// ---------------------------------------------------------------------------------------------
// "Cursors"

void TPrefForm::ShowSlotPicture(int32_t slot) {
  // The slot's Tag is the image number inside the library named in Edit6. Without a library, a
  // callback or an image of that number, the label is cleared, so no picture of an earlier library
  // stays behind.
  const std::string library = Edit6->text().toStdString();
  QImage picture;
  if (Services.CursorImage && !library.empty())
    picture = Services.CursorImage(library, CursorSpinners[size_t(slot)]->Tag);
  CursorImages[size_t(slot)]->setPixmap(picture.isNull() ? QPixmap() : QPixmap::fromImage(picture));
}

void TPrefForm::SpeedButton7Click() {
  std::string file = Edit6->text().toStdString();
  if (Services.ChooseCursorFile && Services.ChooseCursorFile(file)) Edit6->setText(QString::fromStdString(file));
  // Choosing the file already named changes no text and so sends no signal. The count is read
  // again here so that it is fresh in that case too.
  const std::string library = Edit6->text().toStdString();
  CursorImageCount = Services.CursorImageCount ? Services.CursorImageCount(library) : 0;
}

void TPrefForm::Edit6Change() {
  const std::string library = Edit6->text().toStdString();
  // With no library the count is 0, which keeps the Down buttons from moving any slot.
  CursorImageCount = Services.CursorImageCount && !library.empty() ? Services.CursorImageCount(library) : 0;
  for (int32_t n = 0; n < 10; ++n) ShowSlotPicture(n);
}

void TPrefForm::BitBtn3Click() {
  // The tags come first, because the redraw started below reads them: slot n goes back to image n.
  for (int32_t n = 0; n < 10; ++n) CursorSpinners[size_t(n)]->Tag = n;
  std::string library = FindProgramDataFile("Interface.cul");
  if (!FileExistsAny(library)) {
    // Found whatever the case of its name.
    const std::string lower = FindProgramDataFile("interface.cul");
    if (FileExistsAny(lower)) library = lower;
  }
  // Setting an unchanged text sends no textChanged, so the slots would keep their old pictures;
  // the handler is called directly then. Otherwise setText runs it.
  if (Edit6->text().toStdString() == library) {
    Edit6Change();
  } else {
    Edit6->setText(QString::fromStdString(library));
  }
}

void TPrefForm::OvcSpinner1Click(int32_t slot, bool upper) {
  if (slot < 0 || slot >= 10) return;
  // A reference, so the steps below change the spinner itself. Up goes back as far as 0 and Down
  // forward as far as the last image: with 12 images the tag stops at 11.
  int32_t& tag = CursorSpinners[size_t(slot)]->Tag;
  if (upper) {
    if (tag > 0) --tag;
  } else if (tag + 1 < CursorImageCount) {
    ++tag;
  }
  ShowSlotPicture(slot);
}

void TPrefForm::BitBtn6Click() {
  const int i = PageControl1->currentIndex();
  // currentIndex is -1 when there is no current tab, so both ends are checked before the table is
  // read.
  if (Services.ShowHelp && i >= 0 && size_t(i) < std::size(kPrefPages)) Services.ShowHelp(kPrefPages[i].Help);
}

// ---------------------------------------------------------------------------------------------
// "File Association"

std::string TPrefForm::OwnCommand() const { return "\"" + ProgramPath + "\" \"%1\""; }

void TPrefForm::SplitAssociationItem(const std::string& item, std::string& ext, std::string& cls,
                                     std::string& command) {
  const TAssociationItem a = SplitAssociationItemText(item);
  ext = a.Ext;
  cls = a.Class;
  command = a.Command;
}

void TPrefForm::FillAssociationList() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Puts the pointer back when the function is left, also by an exception. Override cursors are
  // stacked in Qt, so each set needs exactly one restore.
  struct TRestoreCursor {
    ~TRestoreCursor() { QApplication::restoreOverrideCursor(); }
  } restore;
  Applist->clear();
  for (const TMimeGlob& glob : MimeGlobExtensions(2000)) {
    if (!AssociationExtension(glob.Ext, false)) continue;
    const std::string id = DefaultApplicationOf(glob.Type);
    std::string command = id.empty() ? std::string() : DesktopEntryCommand(FindDesktopEntry(id));
    // Reached by a type without a default application and by one whose entry gives no Exec
    // command; both are listed with this program's path.
    if (command.empty()) command = ProgramPath;
    Applist->addItem(QString::fromStdString(AssociationItemText({glob.Ext, glob.Type, command})));
    // Repeated after each item, since a sorted insertion can move the current one down; at the end
    // the first row in sorted order is selected.
    Applist->setCurrentRow(0);
  }
}

// Makes `command` the opener for an extension written as in the list, upper case with its dot. The
// command is either a desktop-entry id, set directly, or a command line, for which an entry is
// registered or written first. The list is refilled at the end even if nothing was changed.
void TPrefForm::SetAssociation(const std::string& ext, const std::string& command) {
  std::string type;
  for (const TMimeGlob& glob : MimeGlobExtensions(2000))
    if (glob.Ext == ext) type = glob.Type;
  // Only a type that has an opener is written (nothing for one without).
  if (!type.empty() && !DefaultApplicationOf(type).empty() && AssociationExtension(ext, true)) {
    if (IsDesktopEntryId(command)) {
      SetUserDefaultApplication(type, command);
    } else {
      // A command that does not say where the file goes gets it as last argument: viewer becomes
      // viewer "%1". This also brings it into the form compared with OwnCommand() below.
      const std::string stored = command.find("%1") != std::string::npos ? command : command + " \"%1\"";
      // The list holds extensions in upper case; the registration is given the lower-case form,
      // ".PNG" as ".png".
      std::string lowerExt = ext;
      for (char& c : lowerExt)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
      TFileType fileType;
      fileType.SetFileExtension(lowerExt);
      fileType.OpenWith = ProgramPath;
      fileType.KnownType = type;
      if (stored == OwnCommand()) {
        fileType.Register();
      } else {
        // Another program's command gets a desktop entry of its own.
        fileType.CheckSettings();
        // Swaps the first 11 characters of the entry name, the length of "brightmere-", for the
        // longer prefix. The name must have at least that many, or substr throws.
        const std::string entry = "brightmere-opener-" + fileType.DesktopEntryName().substr(11);
        // ExecFromCommand turns "%1" into the file field code, and DesktopEntryString is applied
        // to its result, the reverse order of reading. NoDisplay keeps the entry out of the
        // desktop's menus.
        WriteDesktopFile(XdgDataHome() + "/applications/" + entry,
                         "[Desktop Entry]\nType=Application\nName=" + DesktopEntryString(ext.substr(1) + " opener") +
                             "\nExec=" + DesktopEntryString(ExecFromCommand(stored)) + "\nMimeType=" + type +
                             ";\nNoDisplay=true\nTerminal=false\n");
        // The entry file has to exist by now: DefaultApplicationOf skips ids whose file it cannot
        // find, and the refill below would not show the new opener.
        SetUserDefaultApplication(type, entry);
      }
    }
  }
  // Refill, keeping the list where it was.
  Applist->setUpdatesEnabled(false);
  // Position and selection are read before the refill, which clears the list and selects row 0.
  const int top = Applist->verticalScrollBar()->value();
  const int selected = Applist->currentRow();
  FillAssociationList();
  Applist->verticalScrollBar()->setValue(top);
  // The new list may be shorter: with row 9 selected and 9 items left, row 8 is taken.
  if (Applist->count() > 0) Applist->setCurrentRow(std::min(selected, Applist->count() - 1));
  Applist->setUpdatesEnabled(true);
}

void TPrefForm::SpeedButton5Click() {
  QListWidgetItem* item = Applist->currentItem();
  if (!item) return;
  std::string ext, cls, command;
  SplitAssociationItem(item->text().toStdString(), ext, cls, command);
  // The opener being replaced is kept by its desktop-entry id, once.
  const std::string previous = DefaultApplicationOf(cls);
  // Has to follow the lookup above; from here on DefaultApplicationOf may already name the new
  // opener.
  SetAssociation(ext, OwnCommand());
  if (previous.empty()) return;
  TSettingsSection section(HKEY_CURRENT_USER, kAssociationKey, true);
  // A value already stored is kept. Otherwise a second click would save this program's own entry
  // as the one to restore.
  if (section.ReadString(ext, std::string()).empty()) {
    section.WriteString(ext, previous);
    TRegistryStore::Instance().Flush();
  }
}

void TPrefForm::SpeedButton6Click() {
  QListWidgetItem* item = Applist->currentItem();
  if (!item) return;
  std::string ext, cls, command;
  SplitAssociationItem(item->text().toStdString(), ext, cls, command);
  TSettingsSection section(HKEY_CURRENT_USER, kAssociationKey, false);
  const std::string saved = section.ReadString(ext, std::string());
  // The stored value is a desktop-entry id, so SetAssociation sets it as default without writing
  // an entry. With nothing stored the association stays as it is.
  if (!saved.empty()) SetAssociation(ext, saved);
}

QString TPrefForm::ShownCommand(const std::string& command, const QFontMetrics& metrics, int32_t columnWidth) {
  std::string shown = command;
  // Keeps only the quoted program path: "/usr/bin/app" "%1" loses its first quote, the next one is
  // found at 12, and the 13 characters up to it get a new opening quote, giving "/usr/bin/app". A
  // command without quotes is shown whole.
  const size_t first = shown.find('"');
  if (first != std::string::npos) {
    shown.erase(first, 1);
    const size_t second = shown.find('"', first);
    if (second != std::string::npos) shown = "\"" + shown.substr(0, second + 1);
  }
  // A text that is too wide is cut at the front, so the program's name at the end stays readable.
  // A column of 119 leaves 99 pixels for it.
  QString text = QString::fromStdString(shown);
  while (!text.isEmpty() && metrics.horizontalAdvance(text) > columnWidth - 20) text.remove(0, 1);
  return text;
}

void TPrefForm::ApplistDrawItem(QPainter& painter, int32_t index, const QRect& rect, bool selected) {
  QListWidgetItem* item = Applist->item(index);
  if (!item) return;
  std::string ext, cls, command;
  SplitAssociationItem(item->text().toStdString(), ext, cls, command);
  // Only the drawing drops the dot; the item's text keeps it, as SetAssociation compares the
  // extension with the globs in that form.
  if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  const QRect box = rect.adjusted(0, 0, 0, 2);
  const QPalette& pal = Applist->palette();
  painter.save();
  painter.fillRect(box, pal.brush(selected ? QPalette::Highlight : QPalette::Base));
  painter.setPen(pal.color(selected ? QPalette::HighlightedText : QPalette::Text));
  // Read at each painting, so a resized header needs no more than the repaint that HeaderSized
  // asks for.
  const int first = Header->sectionSize(0), second = Header->sectionSize(1);
  // Clips a long extension at the column's edge. The command needs no such clip, as ShownCommand
  // has already shortened it to its column.
  painter.setClipRect(QRect(box.left(), box.top(), first, box.height()));
  painter.drawText(QRect(box.left() + 2, box.top(), first - 2, box.height()), Qt::AlignLeft | Qt::AlignTop,
                   QString::fromStdString(ext));
  painter.setClipping(false);
  const QString shown = ShownCommand(command, painter.fontMetrics(), second);
  painter.drawText(QRect(box.left() + first + 2, box.top(), box.width() - first - 2, box.height()),
                   Qt::AlignLeft | Qt::AlignTop, shown);
  painter.setPen(pal.color(QPalette::Disabled, QPalette::Text));
  // The divider takes the last pixel of the first column: with a width of 60 it stands 59 pixels
  // from the left edge.
  painter.drawLine(box.left() + first - 1, box.top(), box.left() + first - 1, box.bottom());
  painter.restore();
}

// A list view paints its rows on the viewport, so that is the widget to update.
void TPrefForm::HeaderSized() { Applist->viewport()->update(); }

}  // namespace brm
