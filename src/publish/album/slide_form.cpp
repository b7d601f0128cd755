/*
 * Builds the dialog in which an album or screen saver is put together and answers its browse,
 * help, music, save and load buttons. The constructor creates five tab pages and a button column,
 * connects the signals and then runs FormCreate, which fills in what depends on the date, the
 * program folder and the installed skins. A browse handler fills a TFileRequest, passes it to
 * ChooseFile and changes the form only when that returns true, so replacing ChooseFile replaces
 * the dialogs. SlideShowDir and MusicFolder carry the starting folder from one request to the
 * next. Effect names, icons and combo box rows share one index, the style number.
 */
#include "publish/album/slide_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "codecs/format_table.h"
#include "codecs/picture_io.h"
#include "files/browsers/browser_host.h"
#include "files/browsers/file_request.h"
#include "files/browsers/selector_dialog.h"
#include "files/browsers/skinned_dialogs.h"
#include "platform/alerts.h"
#include "platform/exceptions.h"
#include "platform/file_names.h"
#include "platform/file_write.h"
#include "platform/user_paths.h"
#include "publish/album/album_builder.h"
#include "publish/album/album_format.h"
#include "publish/album/slide_form_parts.h"
#include "publish/album/slide_preview.h"
#include "raster/bitmap32.h"
#include "shared/controls/effect_icons.h"
#include "shared/controls/picture_show.h"
#include "shared/controls/tree_file_list.h"
#include "shared/dialogs/alert.h"
#include "shared/dialogs/ask.h"
#include "shared/dialogs/progress.h"
#include "shared/help_routing.h"
#include "shared/shared_routines.h"

namespace brm {

namespace fs = std::filesystem;

namespace {

// The list's names, "None" first; the icon beside each is the transition style's own.
const char* const kEffectNames[kSlideEffectCount] = {
    "None",         "Tilt",        "Tilt",         "Slide",        "Slide",       "Reveal Wipe",   "Reveal Wipe",
    "Motion",       "Motion",      "Motion",       "Tilt",         "Reveal Wipe", "Reveal Wipe",   "Motion",
    "Curl",         "Curl",        "Assemble",     "Assemble",     "Tilt",        "Tilt",          "Slide",
    "Slide",        "Reveal Wipe", "Reveal Wipe",  "Motion",       "Motion",      "Motion",        "Tilt",
    "Reveal Wipe",  "Reveal Wipe", "Motion",       "Curl",         "Curl",        "Assemble",      "Assemble",
    "Grow",         "Grow",        "Grow",         "Grow",         "Slide",       "Slide",         "Slide",
    "Slide",        "Reveal Wipe", "Reveal Wipe",  "Reveal Wipe",  "Reveal Wipe", "Motion",        "Motion",
    "Motion",       "Motion",      "Zoom In",      "Zoom Out",     "Reveal Wipe", "Reveal Wipe",   "Cross Wipe",
    "Cross Motion", "Slide",       "Bullet",       "Bullet",       "Blinds",      "Blinds",        "Blinds",
    "Blinds",       "Blinds",      "Dissolve",     "Dissolve",     "Dissolve",    "Dissolve",      "Bullet",
    "Bullet",       "Blinds",      "Blinds",       "Blinds",       "Blinds",      "Blinds",        "Dissolve",
    "Dissolve",     "Dissolve",    "Dissolve",     "Bullet",       "Bullet",      "Bullet",        "Bullet",
    "Bullet",       "Bullet",      "Blinds",       "Blinds",       "Blinds",      "Blinds",        "Blinds",
    "Blinds",       "Blinds",      "Blinds",       "Blinds",       "Blinds",      "Blinds",        "Blinds",
    "Blinds",       "Blinds",      "Dissolve",     "Dissolve",     "Dissolve",    "Dissolve",      "Dissolve",
    "Dissolve",     "Dissolve",    "Dissolve",     "Dissolve",     "Dissolve",    "Reveal Wipe",   "Reveal Wipe",
    "Reveal Wipe",  "Reveal Wipe", "Scissor Wipe", "Scissor Wipe", "PinWheel",    "Triangle Wipe", "Fade",
    "Rotate",       "Rotate",      "Rotate",       "Rotate",
};

// The position is what counts: both colour boxes are filled in this order and FormCreate picks its
// defaults by index, 12 for Blue and 6 for Teal. Inserting or reordering a name shifts those
// defaults.
const char* const kColorNames[16] = {"Black", "Maroon", "Green", "Olive",  "Navy", "Purple",  "Teal", "Silver",
                                     "Gray",  "Red",    "Lime",  "Yellow", "Blue", "Fuchsia", "Aqua", "White"};

using slide_parts::SetText;
using slide_parts::Text;

}  // namespace

// Checks both ends of the range, so an index such as -1 or 123 gives an empty string instead of
// reading past the table. Valid indexes are 0 to 122.
const char* SlideEffectName(int index) { return index >= 0 && index < kSlideEffectCount ? kEffectNames[index] : ""; }
// The lower bound is 1, not 0, because style 0 is "None" and has no icon. The result 0 therefore
// means "no icon" both for "None" and for an index out of range.
int SlideEffectIcon(int index) { return index >= 1 && index < kSlideEffectCount ? TransitionStyleIcon(index) : 0; }

// Values and ranges are set before any signal is connected, so none of the handlers runs while the
// widgets are still being created. Widgets made without a parent get one when their page's layout
// or tab takes them, and are then deleted with the dialog.
TSlideForm::TSlideForm(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Create distribution file...");
  setModal(true);
  auto* outer = new QHBoxLayout(this);
  Tabs = new QTabWidget(this);
  outer->addWidget(Tabs, 1);
  // Puts the label in column 0 and the field in column 1 of the given row. Callers that need a
  // button beside the field add it themselves in column 2 or beyond, on the same row number.
  auto addRow = [](QGridLayout* g, int row, const char* label, QWidget* w) {
    g->addWidget(new QLabel(label), row, 0);
    g->addWidget(w, row, 1);
  };

  // Source Image Files
  auto* source = new QWidget;
  auto* sg = new QGridLayout(source);
  Edit1 = new QLineEdit;
  TempDirBrowse = new QToolButton;
  TempDirBrowse->setText("...");
  sg->addWidget(new QLabel("The name of the executable file to create:"), 0, 0, 1, 2);
  sg->addWidget(Edit1, 1, 0);
  sg->addWidget(TempDirBrowse, 1, 1);
  sg->addWidget(new QLabel("Images to Place in Executable:"), 2, 0, 1, 2);
  Splitlist = new TspSkinTreeFileList;
  // Keeps the files in the order they were added; sorting would show them in an order other than
  // the one the user built up.
  Splitlist->Sorted = false;
  Splitlist->setSelectionMode(QAbstractItemView::SingleSelection);
  sg->addWidget(Splitlist, 3, 0);
  auto* srcButtons = new QVBoxLayout;
  SpeedButton3 = new QToolButton;
  SpeedButton3->setToolTip("Add image files to list");
  SpeedButton3->setText("+");
  SpeedButton4 = new QToolButton;
  SpeedButton4->setToolTip("Remove file from list");
  SpeedButton4->setText("-");
  srcButtons->addWidget(SpeedButton3);
  srcButtons->addWidget(SpeedButton4);
  srcButtons->addStretch();
  sg->addLayout(srcButtons, 3, 1);
  CheckBox4 = new QRadioButton("Place all images listed above within an Image Viewer program");
  spSkinCheckRadioBox1 = new QRadioButton("Place all images listed above within a Windows Screen Saver");
  // The two radio buttons become children of the same page, and Qt makes sibling radio buttons
  // exclusive, so checking one clears the other without a button group.
  CheckBox4->setChecked(true);
  CheckBox8 = new QCheckBox("Create an Installation program for your image files");
  CheckBox8->setChecked(true);
  sg->addWidget(CheckBox4, 4, 0, 1, 2);
  sg->addWidget(spSkinCheckRadioBox1, 5, 0, 1, 2);
  sg->addWidget(CheckBox8, 6, 0, 1, 2);
  Tabs->addTab(source, "Source Image Files");

  // Installer
  auto* inst = new QWidget;
  auto* ig = new QGridLayout(inst);
  Edit2 = new QLineEdit("Galleryworks");
  Edit9 = new QLineEdit("Galleryworks");
  DestinationLabel = new QLabel("Default Destination Directory Folder:");
  // Laid out by hand instead of through addRow, because the label has to stay reachable through
  // DestinationLabel and addRow keeps no pointer to the labels it makes.
  ig->addWidget(DestinationLabel, 0, 0);
  ig->addWidget(Edit2, 0, 1);
  addRow(ig, 1, "Default Group Name:", Edit9);
  CheckBox1 = new QCheckBox("Create Uninstall program");
  CheckBox1->setChecked(true);
  CheckBox3 = new QCheckBox("Create Desktop Icon");
  CheckBox3->setChecked(true);
  CheckBox2 = new QCheckBox("Divide Installation program into multiple disk-sized files");
  ig->addWidget(CheckBox1, 2, 0, 1, 2);
  ig->addWidget(CheckBox3, 3, 0, 1, 2);
  ig->addWidget(CheckBox2, 4, 0, 1, 2);
  Tabs->addTab(inst, "Installer");

  // Installer Appearance
  auto* look = new QWidget;
  auto* lg = new QGridLayout(look);
  Edit10 = new QLineEdit("Galleryworks");
  Edit10->setMaxLength(50);
  Edit13 = new QLineEdit("Version 1.0");
  Edit11 = new QLineEdit(QString::fromUtf8("copyright \u00A92004 all rights reserved"));
  ComboBox1 = new QComboBox;
  ComboBox2 = new QComboBox;
  // The comma joins two calls into one loop body, so both boxes get the same 16 rows and a given
  // index names the same colour in each.
  for (const char* c : kColorNames) ComboBox1->addItem(c), ComboBox2->addItem(c);
  Edit12 = new QLineEdit;
  Edit14 = new QLineEdit;
  SpeedButton1 = new QToolButton;
  SpeedButton1->setText("...");
  SpeedButton2 = new QToolButton;
  SpeedButton2->setText("...");
  addRow(lg, 0, "Installation Window Title:", Edit10);
  addRow(lg, 1, "Version Number:", Edit13);
  addRow(lg, 2, "Copyright Notice:", Edit11);
  addRow(lg, 3, "Background Color:", ComboBox1);
  addRow(lg, 4, "Installation Wizard Logo (116x230):", Edit12);
  lg->addWidget(SpeedButton1, 4, 2);
  addRow(lg, 5, "Logo Background Color:", ComboBox2);
  addRow(lg, 6, "License File:", Edit14);
  lg->addWidget(SpeedButton2, 6, 2);
  Tabs->addTab(look, "Installer Appearance");

  // Image Viewer
  auto* viewer = new QWidget;
  auto* vg = new QGridLayout(viewer);
  spSkinSpinEdit1 = new QSpinBox;
  SpinEdit2 = new QSpinBox;
  // A hidden box is in no layout that would adopt it, so the page is passed as parent here. Edit3
  // and CheckBox6 below get their owner the same way.
  SpinEdit1 = new QSpinBox(viewer);  // hidden, never laid out: the page owns it
  SpinEdit1->setVisible(false);
  // The range has to come before setValue: a QSpinBox starts with 0 to 99 and clamps, so 640 and
  // 480 would both end up as 99.
  for (QSpinBox* s : {spSkinSpinEdit1, SpinEdit2, SpinEdit1}) s->setRange(-99999, 99999);
  spSkinSpinEdit1->setValue(640);
  SpinEdit2->setValue(480);
  Edit4 = new QLineEdit("Galleryworks");
  Edit4->setMaxLength(50);
  Edit8 = new QLineEdit("The Artist");
  Edit5 = new QLineEdit;
  Edit7 = new QLineEdit;
  Edit6 = new QLineEdit;
  Edit6->setMaxLength(128);
  Edit3 = new QLineEdit("Viewer.Exe", viewer);  // hidden
  Edit3->setVisible(false);
  spSkinComboBox1 = new QComboBox;
  // "Default" must stay row 0. FormCreate removes the rows after it and adds the skin folders
  // there.
  spSkinComboBox1->addItem("Default");
  addRow(vg, 0, "Default Width:", spSkinSpinEdit1);
  addRow(vg, 1, "Default Height:", SpinEdit2);
  addRow(vg, 2, "Title:", Edit4);
  addRow(vg, 3, "Author:", Edit8);
  addRow(vg, 4, "Date:", Edit5);
  addRow(vg, 5, "Status Bar Text", Edit7);
  addRow(vg, 6, "Extract Images to this Default Destination Directory:", Edit6);
  addRow(vg, 7, "Skin to use for the Viewer interface:", spSkinComboBox1);
  CheckBox5 = new QCheckBox("Enable \"Export\" Feature");
  CheckBox7 = new QCheckBox("Enable \"Print\" Feature");
  CheckBox9 = new QCheckBox("Enable \"Start\" Feature");
  CheckBox9->setChecked(true);
  CheckBox6 = new QCheckBox("Enable \"Run Brightmere\" Feature", viewer);  // hidden
  CheckBox6->setVisible(false);
  vg->addWidget(CheckBox5, 8, 0, 1, 2);
  vg->addWidget(CheckBox7, 9, 0, 1, 2);
  vg->addWidget(CheckBox9, 10, 0, 1, 2);
  Tabs->addTab(viewer, "Image Viewer");

  // Slide Show
  auto* show = new QWidget;
  auto* wg = new QGridLayout(show);
  spSkinListBox1 = new QListWidget;
  // The filter goes on the viewport because a Qt item view gets its mouse events there. Installed
  // on the list itself, it would miss the presses and moves over the rows.
  spSkinListBox1->viewport()->installEventFilter(this);
  spSkinSpeedButton1 = new QToolButton;
  spSkinSpeedButton1->setToolTip("Move selected item up one location");
  spSkinSpeedButton2 = new QToolButton;
  spSkinSpeedButton2->setToolTip("Move selected item down one location");
  spSkinSpeedButton1->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
  spSkinSpeedButton2->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
  spSkinComboBox2 = new QComboBox;
  // Rows are added in style order with none left out, so the row number of the box is the style
  // number itself and needs no lookup.
  for (int i = 0; i < kSlideEffectCount; ++i) {
    const int icon = SlideEffectIcon(i);
    spSkinComboBox2->addItem(QString::fromLatin1(SlideEffectName(i)));
    if (icon > 0) spSkinComboBox2->setItemIcon(i, QIcon(EffectIcon(icon)));
  }
  GaugeBar2 = new QSlider(Qt::Horizontal);
  // The slider's own default range ends at 99. With 100 as the top, a value still fits the
  // one-byte delay of a slide entry.
  GaugeBar2->setRange(0, 100);
  spSkinCheckRadioBox5 = new QCheckBox("Clear Previous Image");
  spSkinCheckRadioBox6 = new QCheckBox("Use VCR Controls");
  spSkinSpeedButton5 = new QToolButton;
  spSkinSpeedButton5->setText("Reverse Effect");
  spSkinSpeedButton5->setCheckable(true);
  spSkinSpeedButton6 = new QToolButton;
  spSkinSpeedButton6->setText("Apply effect to all Images");
  MyPicShow1 = new TMyPicShow;
  MyPicShow1->setFixedSize(113, 85);
  spSkinSpeedButton9 = new QToolButton;
  spSkinSpeedButton9->setText("Hide Transition Effect");
  spSkinSpeedButton3 = new QToolButton;
  spSkinSpeedButton3->setText("Show Transition Effect");
  // Starts hidden because effects are shown at first, which leaves only the "Hide" button visible.
  spSkinSpeedButton3->setVisible(false);
  spSkinSpeedButton4 = new QToolButton;
  spSkinSpeedButton4->setText("Play Slide Show");
  spSkinScrollBar1 = new QScrollBar(Qt::Horizontal);
  // The upper end of 100 keeps the value within the trailer's one-byte SlideDelay.
  spSkinScrollBar1->setRange(0, 100);
  spSkinCheckRadioBox3 = new QCheckBox("Center all Images");
  spSkinCheckRadioBox3->setChecked(true);
  spSkinCheckRadioBox2 = new QCheckBox("Play Full Screen");
  spSkinCheckRadioBox2->setChecked(true);
  spSkinCheckRadioBox4 = new QCheckBox("Make the Image Library a self running Slide Show");
  spSkinSpinEdit2 = new QSpinBox;
  // Matches the trailer's 16-bit LoopCount, whose largest value is 65535. Zero stands for endless
  // looping, as the label beside the box says.
  spSkinSpinEdit2->setRange(0, 65535);
  spSkinEdit1 = new QLineEdit;
  spSkinSpeedButton7 = new QToolButton;
  spSkinSpeedButton7->setToolTip("Select a music file");
  spSkinSpeedButton8 = new QToolButton;
  spSkinSpeedButton8->setToolTip("Play music file");
  spSkinSpeedButton7->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
  spSkinSpeedButton8->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
  spSkinCheckRadioBox7 = new QCheckBox("Loop Music");
  // r is the next free grid row. A row that holds several widgets uses plain r for all but the
  // last, and the last one advances it with r++.
  int r = 0;
  wg->addWidget(new QLabel("Images:"), r++, 0);
  // The list spans four rows, 1 to 4, while the up and down buttons take rows 1 and 2 beside it.
  // Adding 4 to r then puts "Effects:" on row 5.
  wg->addWidget(spSkinListBox1, r, 0, 4, 1);
  wg->addWidget(spSkinSpeedButton1, r, 1);
  wg->addWidget(spSkinSpeedButton2, r + 1, 1);
  r += 4;
  addRow(wg, r++, "Effects:", spSkinComboBox2);
  addRow(wg, r++, "Delay:", GaugeBar2);
  wg->addWidget(spSkinCheckRadioBox5, r++, 0);
  wg->addWidget(spSkinCheckRadioBox6, r++, 0);
  wg->addWidget(spSkinSpeedButton5, r, 0);
  wg->addWidget(spSkinSpeedButton6, r++, 1);
  addRow(wg, r++, "Preview:", MyPicShow1);
  // Both buttons go into the same cell on purpose: one is hidden whenever the other shows, so
  // together they look like a single button whose text changes.
  wg->addWidget(spSkinSpeedButton9, r, 0);
  wg->addWidget(spSkinSpeedButton3, r, 0);
  wg->addWidget(spSkinSpeedButton4, r++, 1);
  addRow(wg, r++, "Delay before moving to next image", spSkinScrollBar1);
  wg->addWidget(spSkinCheckRadioBox3, r++, 0);
  wg->addWidget(spSkinCheckRadioBox2, r++, 0);
  wg->addWidget(spSkinCheckRadioBox4, r++, 0);
  addRow(wg, r++, "Number of times to loop slide show (0 = infinite):", spSkinSpinEdit2);
  // r is not advanced here, since the two music buttons still belong on this row in columns 2 and
  // 3. The second of them moves on to the next row.
  addRow(wg, r, "Music File:", spSkinEdit1);
  wg->addWidget(spSkinSpeedButton7, r, 2);
  wg->addWidget(spSkinSpeedButton8, r++, 3);
  wg->addWidget(spSkinCheckRadioBox7, r++, 0);
  Tabs->addTab(show, "Slide Show");

  // Right-hand column
  auto* column = new QVBoxLayout;
  BitBtn1 = new QPushButton("Save");
  BitBtn2 = new QPushButton(" Load");
  FindButton = new QPushButton("Create");
  // Makes Enter in the dialog press Create.
  FindButton->setDefault(true);
  CancelButton = new QPushButton("Cancel");
  HelpButton = new QPushButton("&Help");
  for (QPushButton* b : {BitBtn1, BitBtn2, FindButton, CancelButton, HelpButton}) column->addWidget(b);
  column->addStretch();
  outer->addLayout(column);

  // Creating an album reads and writes files and may raise. Qt does not support exceptions leaving
  // a slot, so the error is caught here and shown, and the dialog stays open. Save and Load below
  // are wrapped for the same reason.
  connect(FindButton, &QPushButton::clicked, this, [this] {
    try {
      FindButtonClick();
    } catch (const std::exception& e) {
      ShowExceptionMessage(e);
    }
  });
  connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
  connect(TempDirBrowse, &QToolButton::clicked, this, [this] { TempDirBrowseClick(); });
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
  connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
  connect(spSkinSpeedButton7, &QToolButton::clicked, this, [this] { spSkinSpeedButton7Click(); });
  connect(spSkinSpeedButton8, &QToolButton::clicked, this, [this] { spSkinSpeedButton8Click(); });
  connect(HelpButton, &QPushButton::clicked, this, [this] { HelpButtonClick(); });
  connect(BitBtn1, &QPushButton::clicked, this, [this] {
    try {
      BitBtn1Click();
    } catch (const std::exception& e) {
      ShowExceptionMessage(e);
    }
  });
  connect(BitBtn2, &QPushButton::clicked, this, [this] {
    try {
      BitBtn2Click();
    } catch (const std::exception& e) {
      ShowExceptionMessage(e);
    }
  });
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(SpeedButton4, &QToolButton::clicked, this, [this] { SpeedButton4Click(); });
  connect(spSkinSpeedButton1, &QToolButton::clicked, this, [this] { spSkinSpeedButton1Click(); });
  connect(spSkinSpeedButton2, &QToolButton::clicked, this, [this] { spSkinSpeedButton2Click(); });
  // Hide and Show run the same handler, which therefore has to tell the direction from the current
  // state and not from the button pressed.
  connect(spSkinSpeedButton3, &QToolButton::clicked, this, [this] { spSkinSpeedButton3Click(); });
  connect(spSkinSpeedButton9, &QToolButton::clicked, this, [this] { spSkinSpeedButton3Click(); });
  connect(spSkinSpeedButton5, &QToolButton::clicked, this, [this] { spSkinSpeedButton5Click(); });
  connect(spSkinSpeedButton4, &QToolButton::clicked, this, [this] { spSkinSpeedButton4Click(); });
  connect(spSkinSpeedButton6, &QToolButton::clicked, this, [this] { spSkinSpeedButton6Click(); });
  connect(spSkinListBox1, &QListWidget::itemClicked, this, [this] { spSkinListBox1ListBoxClick(); });
  // activated fires only when the user picks a row, not on setCurrentIndex. Code can therefore
  // show a slide's effect without this handler running; currentIndexChanged would not allow that.
  connect(spSkinComboBox2, &QComboBox::activated, this, [this] { SlideControlsChange(); });
  // Unlike activated and clicked, valueChanged also fires when code moves the bar, so
  // SlideControlsChange can run without any user action. Code that sets the bar while loading a
  // slide has to allow for this.
  connect(GaugeBar2, &QSlider::valueChanged, this, [this] { SlideControlsChange(); });
  connect(spSkinCheckRadioBox5, &QCheckBox::clicked, this, [this] { SlideControlsChange(); });
  connect(spSkinCheckRadioBox6, &QCheckBox::clicked, this, [this] { SlideControlsChange(); });
  connect(CheckBox4, &QRadioButton::clicked, this, [this] { CheckBox4Click(); });
  connect(spSkinCheckRadioBox1, &QRadioButton::clicked, this, [this] { spSkinCheckRadioBox1Click(); });
  connect(CheckBox5, &QCheckBox::clicked, this, [this] { CheckBox5Click(); });
  connect(CheckBox6, &QCheckBox::clicked, this, [this] { CheckBox6Click(); });
  // Lets eventFilter see what happens to the two size boxes, including the Leave event Qt sends
  // when the pointer moves off them.
  spSkinSpinEdit1->installEventFilter(this);
  SpinEdit2->installEventFilter(this);

  // Runs last because it writes to Edit5, Edit7, the colour boxes and the skin box, which must all
  // exist by then.
  FormCreate();
}

// Defined here and not in the header, where TSlideMusic is only forward-declared: destroying the
// unique_ptr MediaPlayer1 needs the complete type.
TSlideForm::~TSlideForm() = default;

// Fills two sets of fields, because ChooseFile may open either the program's own selector
// (Caption, InitialDir, Filter) or a file dialog (the Dialog... fields). The other browse handlers
// follow the same pattern.
void TSlideForm::SpeedButton3Click() {
  TFileRequest request;
  request.Caption = "Select a File";
  request.InitialDir = BrowserHost().ImageDir();
  request.Filter = FileFilter(TFileFilter::SlideSelector);
  request.DialogTitle = "Select a File";
  request.DialogInitialDir = request.InitialDir;
  request.DialogFilter = FileFilter(TFileFilter::SlideDialog);
  request.PictureDialog = true;
  request.DialogMultiSelection = true;
  if (!ChooseFile(request)) return;
  // The selector's paths are tested for existence; the picture dialog only returns files.
  AddFiles(request.Files, !request.FromDialog);
}

// Starts in SlideShowDir, the folder of the layout last saved or loaded. Cancel, or a result
// without files, leaves Edit1 as it was.
void TSlideForm::TempDirBrowseClick() {
  TFileRequest request;
  request.Caption = "Select a Executable File";
  request.InitialDir = SlideShowDir;
  request.Filter = "Exe files|*.Exe;All files (*.*)|*.*;";
  request.DialogTitle = "Select an Executable File";
  request.DialogInitialDir = SlideShowDir;
  request.DialogFilter = "Exe files|*.Exe|All files (*.*)|*.*";
  if (ChooseFile(request) && !request.Files.empty()) SetText(Edit1, request.Files.front());
}

void TSlideForm::SpeedButton1Click() {
  TFileRequest request;
  request.Caption = request.DialogTitle = "Select an Image File";
  request.InitialDir = request.DialogInitialDir = BrowserHost().ImageDir();
  request.Filter = "Bmp files|*.Bmp;All files (*.*)|*.*;";
  request.DialogFilter = "Bitmap files|*.Bmp|All files (*.*)|*.*";
  request.PictureDialog = true;
  if (ChooseFile(request) && !request.Files.empty()) SetText(Edit12, request.Files.front());
}

void TSlideForm::SpeedButton2Click() {
  TFileRequest request;
  request.Caption = request.DialogTitle = "Select a License File";
  request.InitialDir.clear();  // the selector's own default folder
  request.DialogInitialDir = BrowserHost().ImageDir();
  request.Filter = "Text files|*.Txt;All files (*.*)|*.*;";
  request.DialogFilter = "Text files|*.Txt|All files (*.*)|*.*";
  if (ChooseFile(request) && !request.Files.empty()) SetText(Edit14, request.Files.front());
}

void TSlideForm::spSkinSpeedButton7Click() {
  TFileRequest request;
  request.Caption = request.DialogTitle = "Select a music file";
  request.InitialDir = request.DialogInitialDir = MusicFolder;
  request.Filter = "Wav files|*.Wav;All files (*.*)|*.*;";
  request.DialogFilter = std::string("music files") + "|*.MP3 *.MP1;*.MP2;*.WAV|" + "All files" + " (*.*)|*.*";
  request.PictureDialog = true;
  if (!ChooseFile(request) || request.Files.empty()) return;
  const std::string music = request.Files.front();
  std::error_code ec;
  // The error_code overload returns false instead of throwing. If the choice is not an existing
  // regular file, both the music field and MusicFolder keep their old values.
  if (!fs::is_regular_file(music, ec)) return;
  SetText(spSkinEdit1, music);
  // Remembered so that the next music request opens in the folder of this file.
  MusicFolder = ExtractDir(music);
}

// The table follows the order of the addTab calls, so page 2, "Installer Appearance", gives 1980.
// Anything outside 0 to 4, such as the -1 of a tab widget without a current page, falls back to
// the first topic. A page added or moved needs the same change here.
int32_t TSlideForm::HelpContextOfPage(int32_t page) {
  static constexpr int32_t kPageHelp[] = {1970, 1972, 1980, 1990, 2000};
  return page >= 0 && page < int32_t(std::size(kPageHelp)) ? kPageHelp[page] : kPageHelp[0];
}

void TSlideForm::HelpButtonClick() { ApplicationHelpContext(HelpContextOfPage(Tabs->currentIndex())); }

void TSlideForm::spSkinSpeedButton8Click() {
  const std::string music = Text(spSkinEdit1);
  std::error_code ec;
  if (music.empty() || !fs::is_regular_file(music, ec)) return;
  // The player is created at the first use and then kept, so a later click can ask it whether
  // music is playing and stop it.
  if (!MediaPlayer1) MediaPlayer1 = std::make_unique<TSlideMusic>();
  if (MediaPlayer1->Playing()) {
    MediaPlayer1->Stop();
    return;
  }
  // The file is opened again at each start, so a name changed in the field since the last playback
  // takes effect.
  MediaPlayer1->Open(music);
  MediaPlayer1->Play();
}

void TSlideForm::BitBtn1Click() {
  TFileRequest request;
  request.Caption = "Save Distribution Layout";
  request.InitialDir = SlideShowDir;
  request.Save = true;
  request.ProposedName = JoinPath(ProgramFolder, "ImageLib.BRS");
  request.Filter = "Distribution files|*.BRS;All files (*.*)|*.*;";
  request.DialogInitialDir = SlideShowDir;
  request.DialogFilter = "Distribution files|*.BRS|All files (*.*)|*.*";
  if (!ChooseFile(request) || request.Files.empty()) return;
  // The returned name is not needed: an empty one means the user declined to replace a file, and
  // then there is nothing more to do. Errors pass up to the handler connected in the constructor.
  SaveLayout(request.Files.front());
}

void TSlideForm::BitBtn2Click() {
  TFileRequest request;
  request.Caption = "Load Distribution Layout";
  request.InitialDir = SlideShowDir;
  request.Filter = "Distribution files|*.BRS;All files (*.*)|*.*;";
  request.DialogInitialDir = SlideShowDir;
  request.DialogFilter = "Distribution files|*.BRS|All files (*.*)|*.*";
  if (!ChooseFile(request) || request.Files.empty()) return;
  LoadLayout(request.Files.front());
}

// Sets the starting values that cannot be constants. ProgramFolder, ViewersDir and ChooseFile are
// filled only when empty, so a second call keeps what was assigned in between, whereas the
// colours, texts and MusicFolder are reset.
void TSlideForm::FormCreate() {
  if (!ChooseFile) ChooseFile = [this](TFileRequest& request) { return RunFileRequest(this, request); };
  ComboBox1->setCurrentIndex(12);
  ComboBox2->setCurrentIndex(6);
  SetText(Edit5, QLocale::system().toString(QDate::currentDate(), QLocale::LongFormat).toStdString());
  SetText(Edit7, "Copyright" + std::string(" \u00A9") + Text(Edit5) + " " + "All Rights Reserved");
  Splitlist->Sorted = false;
  ShowEffects = true;
  // Comes before MusicFolder and the skin search, since both start from ProgramFolder.
  if (ProgramFolder.empty()) ProgramFolder = ProgramDir();
  if (ViewersDir.empty()) ViewersDir = DefaultViewersDir();
  MusicFolder = ProgramFolder;
  while (spSkinComboBox1->count() > 1) spSkinComboBox1->removeItem(1);
  // Each sub-folder of the skins folder becomes one row after "Default"; plain files are passed
  // over. When the folder does not exist, the box offers "Default" alone. The rows come in the
  // order the file system returns them, which the standard leaves open, so a skin should be
  // identified by its name and not by its row.
  std::error_code ec;
  const fs::path skins = SkinsDir();
  if (fs::is_directory(skins, ec))
    for (const auto& entry : fs::directory_iterator(skins, ec))
      if (entry.is_directory(ec)) spSkinComboBox1->addItem(QString::fromStdString(entry.path().filename().string()));
}

// Goes back to "None" without rewriting a slide line, since setCurrentIndex does not emit the
// activated signal that SlideControlsChange is connected to.
void TSlideForm::FormShow() { spSkinComboBox2->setCurrentIndex(0); }

// The list widget itself is the store of slide lines, one row per slide, so there is no separate
// counter to keep in step.
int32_t TSlideForm::SlideCount() const { return spSkinListBox1->count(); }

}  // namespace brm
