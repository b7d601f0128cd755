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
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "codecs/picture_io.h"
#include "platform/alerts.h"
#include "platform/file_names.h"
#include "files/browsers/selector_dialog.h"
#include "platform/exceptions.h"
#include "platform/file_write.h"
#include "platform/user_paths.h"
#include "publish/album/album_builder.h"
#include "publish/album/album_format.h"
#include "publish/album/slide_preview.h"
#include "raster/bitmap32.h"
#include "shared/controls/picture_show.h"
#include "shared/controls/tree_file_list.h"
#include "shared/dialogs/alert.h"
#include "shared/dialogs/ask.h"
#include "shared/dialogs/progress.h"
#include "shared/shared_routines.h"
#include "files/browsers/browser_host.h"
#include "files/browsers/skinned_dialogs.h"
#include "publish/album/effect_icons.h"

namespace brm {

namespace fs = std::filesystem;

namespace {

struct TEffectItem {
  const char* Name;
  int Icon;
};

const TEffectItem kEffects[kSlideEffectCount] = {
    {"None", 0}, {"Tilt", 5}, {"Tilt", 6}, {"Slide", 5}, {"Slide", 6}, {"Reveal Wipe", 6}, {"Reveal Wipe", 5},
    {"Motion", 5}, {"Motion", 6}, {"Motion", 11}, {"Tilt", 7}, {"Reveal Wipe", 7}, {"Reveal Wipe", 11},
    {"Motion", 11}, {"Curl", 6}, {"Curl", 5}, {"Assemble", 6}, {"Assemble", 5}, {"Tilt", 8}, {"Tilt", 9},
    {"Slide", 8}, {"Slide", 9}, {"Reveal Wipe", 9}, {"Reveal Wipe", 8}, {"Motion", 8}, {"Motion", 9},
    {"Motion", 12}, {"Tilt", 10}, {"Reveal Wipe", 10}, {"Reveal Wipe", 12}, {"Motion", 12}, {"Curl", 9},
    {"Curl", 8}, {"Assemble", 8}, {"Assemble", 9}, {"Grow", 13}, {"Grow", 16}, {"Grow", 15}, {"Grow", 14},
    {"Slide", 13}, {"Slide", 16}, {"Slide", 15}, {"Slide", 14}, {"Reveal Wipe", 15}, {"Reveal Wipe", 14},
    {"Reveal Wipe", 13}, {"Reveal Wipe", 16}, {"Motion", 13}, {"Motion", 16}, {"Motion", 15},
    {"Motion", 14}, {"Zoom In", 4}, {"Zoom Out", 3}, {"Reveal Wipe", 3}, {"Reveal Wipe", 4},
    {"Cross Wipe", 2}, {"Cross Motion", 2}, {"Slide", 17}, {"Bullet", 6}, {"Bullet", 5}, {"Blinds", 5},
    {"Blinds", 6}, {"Blinds", 18}, {"Blinds", 18}, {"Blinds", 11}, {"Dissolve", 5}, {"Dissolve", 6},
    {"Dissolve", 7}, {"Dissolve", 11}, {"Bullet", 9}, {"Bullet", 8}, {"Blinds", 8}, {"Blinds", 9},
    {"Blinds", 19}, {"Blinds", 19}, {"Blinds", 12}, {"Dissolve", 8}, {"Dissolve", 9}, {"Dissolve", 10},
    {"Dissolve", 12}, {"Bullet", 15}, {"Bullet", 16}, {"Bullet", 14}, {"Bullet", 13}, {"Bullet", 3},
    {"Bullet", 4}, {"Blinds", 13}, {"Blinds", 16}, {"Blinds", 14}, {"Blinds", 15}, {"Blinds", 20},
    {"Blinds", 21}, {"Blinds", 21}, {"Blinds", 20}, {"Blinds", 5}, {"Blinds", 6}, {"Blinds", 8},
    {"Blinds", 9}, {"Blinds", 4}, {"Blinds", 21}, {"Dissolve", 13}, {"Dissolve", 16}, {"Dissolve", 14},
    {"Dissolve", 15}, {"Dissolve", 5}, {"Dissolve", 6}, {"Dissolve", 8}, {"Dissolve", 9}, {"Dissolve", 1},
    {"Dissolve", 4}, {"Reveal Wipe", 15}, {"Reveal Wipe", 16}, {"Reveal Wipe", 14}, {"Reveal Wipe", 13},
    {"Scissor Wipe", 11}, {"Scissor Wipe", 12}, {"PinWheel", 17}, {"Triangle Wipe", 15}, {"Fade", 4},
    {"Rotate", 16}, {"Rotate", 15}, {"Rotate", 13}, {"Rotate", 14},
};

const char* const kColorNames[16] = {"Black", "Maroon", "Green", "Olive",   "Navy", "Purple", "Teal", "Silver",
                                     "Gray",  "Red",    "Lime",  "Yellow",  "Blue", "Fuchsia", "Aqua", "White"};

std::string Text(const QLineEdit* e) { return e->text().toStdString(); }
void SetText(QLineEdit* e, const std::string& s) { e->setText(QString::fromStdString(s)); }

// Reads one whole number from the start of a layout line; the rest of the line is skipped. A
// line without one stops the loading with the conversion error.
int64_t LayoutNumber(const std::string& line) {
  size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  size_t start = i;
  if (i < line.size() && (line[i] == '-' || line[i] == '+')) ++i;
  size_t digits = i;
  while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) ++i;
  if (i == digits || i - digits > 18) throw EInOutError("Invalid numeric input", 106);
  return std::stoll(line.substr(start, i - start));
}

}  // namespace

const char* SlideEffectName(int index) {
  return index >= 0 && index < kSlideEffectCount ? kEffects[index].Name : "";
}
int SlideEffectIcon(int index) { return index >= 0 && index < kSlideEffectCount ? kEffects[index].Icon : 0; }

TSlideForm::TSlideForm(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Create distribution file...");
  setModal(true);
  auto* outer = new QHBoxLayout(this);
  Tabs = new QTabWidget(this);
  outer->addWidget(Tabs, 1);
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
  SpinEdit1 = new QSpinBox(viewer);  // hidden, never laid out: the page owns it
  SpinEdit1->setVisible(false);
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
  spSkinListBox1->viewport()->installEventFilter(this);
  spSkinSpeedButton1 = new QToolButton;
  spSkinSpeedButton1->setToolTip("Move selected item up one location");
  spSkinSpeedButton2 = new QToolButton;
  spSkinSpeedButton2->setToolTip("Move selected item down one location");
  spSkinComboBox2 = new QComboBox;
  for (int i = 0; i < kSlideEffectCount; ++i) {
    const int icon = SlideEffectIcon(i);
    spSkinComboBox2->addItem(QString::fromLatin1(SlideEffectName(i)));
    if (icon > 0) spSkinComboBox2->setItemIcon(i, QIcon(EffectIcon(icon)));
  }
  GaugeBar2 = new QSlider(Qt::Horizontal);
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
  spSkinSpeedButton3->setVisible(false);
  spSkinSpeedButton4 = new QToolButton;
  spSkinSpeedButton4->setText("Play Slide Show");
  spSkinScrollBar1 = new QScrollBar(Qt::Horizontal);
  spSkinScrollBar1->setRange(0, 100);
  spSkinCheckRadioBox3 = new QCheckBox("Center all Images");
  spSkinCheckRadioBox3->setChecked(true);
  spSkinCheckRadioBox2 = new QCheckBox("Play Full Screen");
  spSkinCheckRadioBox2->setChecked(true);
  spSkinCheckRadioBox4 = new QCheckBox("Make the Image Library a self running Slide Show");
  spSkinSpinEdit2 = new QSpinBox;
  spSkinSpinEdit2->setRange(0, 65535);
  spSkinEdit1 = new QLineEdit;
  spSkinSpeedButton7 = new QToolButton;
  spSkinSpeedButton7->setToolTip("Select a music file");
  spSkinSpeedButton8 = new QToolButton;
  spSkinSpeedButton8->setToolTip("Play music file");
  spSkinCheckRadioBox7 = new QCheckBox("Loop Music");
  int r = 0;
  wg->addWidget(new QLabel("Images:"), r++, 0);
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
  wg->addWidget(spSkinSpeedButton9, r, 0);
  wg->addWidget(spSkinSpeedButton3, r, 0);
  wg->addWidget(spSkinSpeedButton4, r++, 1);
  addRow(wg, r++, "Delay before moving to next image", spSkinScrollBar1);
  wg->addWidget(spSkinCheckRadioBox3, r++, 0);
  wg->addWidget(spSkinCheckRadioBox2, r++, 0);
  wg->addWidget(spSkinCheckRadioBox4, r++, 0);
  addRow(wg, r++, "Number of times to loop slide show (0 = infinite):", spSkinSpinEdit2);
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
  FindButton->setDefault(true);
  CancelButton = new QPushButton("Cancel");
  HelpButton = new QPushButton("&Help");
  for (QPushButton* b : {BitBtn1, BitBtn2, FindButton, CancelButton, HelpButton}) column->addWidget(b);
  column->addStretch();
  outer->addLayout(column);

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
  connect(spSkinSpeedButton3, &QToolButton::clicked, this, [this] { spSkinSpeedButton3Click(); });
  connect(spSkinSpeedButton9, &QToolButton::clicked, this, [this] { spSkinSpeedButton3Click(); });
  connect(spSkinSpeedButton5, &QToolButton::clicked, this, [this] { spSkinSpeedButton5Click(); });
  connect(spSkinSpeedButton4, &QToolButton::clicked, this, [this] { spSkinSpeedButton4Click(); });
  connect(spSkinSpeedButton6, &QToolButton::clicked, this, [this] { spSkinSpeedButton6Click(); });
  connect(spSkinListBox1, &QListWidget::itemClicked, this, [this] { spSkinListBox1ListBoxClick(); });
  connect(spSkinComboBox2, &QComboBox::activated, this, [this] { SlideControlsChange(); });
  connect(GaugeBar2, &QSlider::valueChanged, this, [this] { SlideControlsChange(); });
  connect(spSkinCheckRadioBox5, &QCheckBox::clicked, this, [this] { SlideControlsChange(); });
  connect(spSkinCheckRadioBox6, &QCheckBox::clicked, this, [this] { SlideControlsChange(); });
  connect(CheckBox4, &QRadioButton::clicked, this, [this] { CheckBox4Click(); });
  connect(spSkinCheckRadioBox1, &QRadioButton::clicked, this, [this] { spSkinCheckRadioBox1Click(); });
  connect(CheckBox5, &QCheckBox::clicked, this, [this] { CheckBox5Click(); });
  connect(CheckBox6, &QCheckBox::clicked, this, [this] { CheckBox6Click(); });
  spSkinSpinEdit1->installEventFilter(this);
  SpinEdit2->installEventFilter(this);

  FormCreate();
}

TSlideForm::~TSlideForm() = default;

namespace {

// The program's own selector as the builder's chooser: its result is a list of paths, each
// followed by "|".
bool RunSelector(QWidget* owner, TSlideForm::TFileRequest& request) {
  std::unique_ptr<TSelectorDialog> dialog;
  if (request.Save) dialog = std::make_unique<TSaveSelectorDialog>(owner);
  else dialog = std::make_unique<TOpenSelectorDialog>(owner);
  dialog->SetCaption(request.Caption);
  dialog->InitialDir = request.InitialDir;
  dialog->Filter = request.Filter;
  dialog->MultiSelect = true;
  dialog->FileName = request.ProposedName;
  if (dialog->ShowModal() != mrOk) return false;
  request.Files.clear();
  std::string rest = dialog->FileName;
  for (size_t bar; !rest.empty(); rest.erase(0, bar == std::string::npos ? rest.size() : bar + 1)) {
    bar = rest.find('|');
    const std::string path = rest.substr(0, bar);
    if (!path.empty()) request.Files.push_back(path);
  }
  request.FromDialog = false;
  return !request.Files.empty();
}

// The skinned file or picture dialog as the builder's chooser, with the main window's background
// picture behind its buttons.
bool RunSkinnedDialog(QWidget* owner, TSlideForm::TFileRequest& request) {
  std::unique_ptr<TspSkinOpenDialog> dialog;
  if (request.PictureDialog) dialog = std::make_unique<TspSkinOpenPictureDialog>(owner);
  else if (request.Save) dialog = std::make_unique<TspSkinSaveDialog>(owner);
  else dialog = std::make_unique<TspSkinOpenDialog>(owner);
  dialog->SetTitle(request.DialogTitle.empty() ? request.Caption : request.DialogTitle);
  dialog->InitialDir = request.DialogInitialDir;
  dialog->Filter = request.DialogFilter;
  dialog->FileName.clear();
  dialog->MultiSelection = request.DialogMultiSelection;
  dialog->Setbkg(SaveDialogBackground());
  const bool ok = dialog->Execute();
  request.FromDialog = true;
  request.Files.clear();
  if (!ok) return false;
  if (request.DialogMultiSelection && !dialog->Files.empty()) request.Files = dialog->Files;
  else if (!dialog->FileName.empty()) request.Files.push_back(dialog->FileName);
  return !request.Files.empty();
}

}  // namespace

void TSlideForm::SpeedButton3Click() {
  TFileRequest request;
  request.Caption = "Select a File";
  request.InitialDir = BrowserHost().ImageDir();
  request.Filter =
      "Brightmere files|*.BMP *.PCX *.JPG *.PNG *.ICO *.CUR *.TIF *.TGA *.GIF;Bitmap File (BMP)|*.Bmp;"
      "BitMap File (PCX)|*.Pcx;BitMap File (JPG)|*.JPG;BitMap File (PNG)|*.Png;BitMap File (TIF)|*.Tif;"
      "BitMap File (GIF)|*.GIF;All files (*.*)|*.*;";
  request.DialogTitle = "Select a File";
  request.DialogInitialDir = request.InitialDir;
  request.DialogFilter = std::string("Image files") + "|*.BMP;*.PCX;*.PNG;*.JPG;*.TIF;*.TGA;*.WMF;*.GIF;*.ICO;*.CUR;*.TXT|" +
                         "BMP|*.BMP|" + "JPG|*.JPG|" + "GIF|*.GIF|" + "PCX|*.PCX|" + "TIF|*.TIF|" + "PNG|*.PNG|" +
                         "Targa|*.TGA|" + "All files" + " (*.*)|*.*";
  request.PictureDialog = true;
  request.DialogMultiSelection = true;
  if (!ChooseFile(request)) return;
  // The selector's paths are tested for existence; the picture dialog only returns files.
  AddFiles(request.Files, !request.FromDialog);
}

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
  if (!fs::is_regular_file(music, ec)) return;
  SetText(spSkinEdit1, music);
  MusicFolder = ExtractDir(music);
}

void TSlideForm::spSkinSpeedButton8Click() {
  const std::string music = Text(spSkinEdit1);
  std::error_code ec;
  if (music.empty() || !fs::is_regular_file(music, ec)) return;
  if (!MediaPlayer1) MediaPlayer1 = std::make_unique<TSlideMusic>();
  if (MediaPlayer1->Playing()) {
    MediaPlayer1->Stop();
    return;
  }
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

void TSlideForm::FormCreate() {
  if (!ChooseFile)
    ChooseFile = [this](TFileRequest& request) {
      return BrowserHost().UseMVStyle() ? RunSelector(this, request) : RunSkinnedDialog(this, request);
    };
  ComboBox1->setCurrentIndex(12);
  ComboBox2->setCurrentIndex(6);
  SetText(Edit5, QLocale::system().toString(QDate::currentDate(), QLocale::LongFormat).toStdString());
  SetText(Edit7, "Copyright" + std::string(" \u00A9") + Text(Edit5) + " " + "All Rights Reserved");
  Splitlist->Sorted = false;
  ShowEffects = true;
  if (ProgramFolder.empty()) ProgramFolder = ProgramDir();
  if (ViewersDir.empty()) ViewersDir = DefaultViewersDir();
  MusicFolder = ProgramFolder;
  while (spSkinComboBox1->count() > 1) spSkinComboBox1->removeItem(1);
  std::error_code ec;
  const fs::path skins = SkinsDir();
  if (fs::is_directory(skins, ec))
    for (const auto& entry : fs::directory_iterator(skins, ec))
      if (entry.is_directory(ec)) spSkinComboBox1->addItem(QString::fromStdString(entry.path().filename().string()));
}

void TSlideForm::FormShow() { spSkinComboBox2->setCurrentIndex(0); }

int32_t TSlideForm::SlideCount() const { return spSkinListBox1->count(); }
std::string TSlideForm::SlideLine(int32_t i) const {
  const QListWidgetItem* it = spSkinListBox1->item(i);
  return it ? it->data(Qt::UserRole).toString().toStdString() : std::string();
}
int32_t TSlideForm::SelectedSlide() const { return spSkinListBox1->currentRow(); }
void TSlideForm::SelectSlide(int32_t i) { spSkinListBox1->setCurrentRow(i); }

namespace {
QListWidgetItem* SlideItem(const std::string& line) {
  auto* it = new QListWidgetItem(QString::fromStdString(FileNamePart(ParseSlideLine(line).Path)));
  it->setData(Qt::UserRole, QString::fromStdString(line));
  return it;
}
}  // namespace

void TSlideForm::AddFiles(const std::vector<std::string>& paths, bool checkExists) {
  try {
    std::error_code ec;
    for (const std::string& path : paths) {
      // A "|" or a line break would split the slide line and the layout file's lines.
      if (!IsListablePath(path) || (checkExists && !fs::is_regular_file(path, ec))) {
        ShowAlert("Error", "Unable to open file " + path);
        continue;
      }
      Splitlist->AddItem('G', path, 8, 0, 0, 0, 0, 0);
      spSkinListBox1->addItem(SlideItem(NewSlideLine(path)));
    }
    if (SlideCount() > 0) {
      SelectSlide(0);
      spSkinListBox1ListBoxClick();
    }
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
  }
}

void TSlideForm::SpeedButton4Click() {
  const int32_t i = Splitlist->ItemIndex();
  if (i < 0 || i >= Splitlist->Count()) return;
  Splitlist->DeleteItem(i);
  delete spSkinListBox1->takeItem(i);
}

void TSlideForm::MoveSlide(int32_t from, int32_t to) {
  const int32_t n = SlideCount();
  if (from < 0 || from >= n || to < 0 || to >= n || from == to) return;
  const std::string text = Splitlist->ItemText(from);
  Splitlist->DeleteItem(from);
  Splitlist->InsertItemText(to, text);
  QListWidgetItem* it = spSkinListBox1->takeItem(from);
  spSkinListBox1->insertItem(to, it);
  spSkinListBox1->setCurrentRow(to);
}

void TSlideForm::spSkinSpeedButton1Click() {
  const int32_t i = SelectedSlide();
  if (i < 1) return;
  Splitlist->SetItemIndex(i);
  MoveSlide(i, i - 1);
}

void TSlideForm::spSkinSpeedButton2Click() {
  const int32_t i = SelectedSlide();
  if (i < 0 || i + 1 >= SlideCount()) return;
  MoveSlide(i, i + 1);
}

void TSlideForm::DropSlide(int32_t target) {
  dragArmed_ = false;
  const int32_t i = SelectedSlide();
  if (i < 0 || target < 0 || target >= SlideCount()) return;
  MoveSlide(i, target);
}

bool TSlideForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == spSkinListBox1->viewport()) {
    if (event->type() == QEvent::MouseButtonPress) {
      dragStart_ = static_cast<QMouseEvent*>(event)->position().toPoint();
      dragArmed_ = true;
    } else if (event->type() == QEvent::MouseButtonRelease && dragArmed_) {
      const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
      const QPoint d = at - dragStart_;
      const bool dragged = std::abs(d.x()) > 5 || std::abs(d.y()) > 5;
      QListWidgetItem* onto = spSkinListBox1->itemAt(at);
      if (dragged && onto != nullptr) DropSlide(spSkinListBox1->row(onto));
      dragArmed_ = false;
    }
  } else if (event->type() == QEvent::Leave) {
    if (watched == spSkinSpinEdit1) spSkinSpinEdit1MouseLeave();
    else if (watched == SpinEdit2) SpinEdit2MouseLeave();
  }
  return QDialog::eventFilter(watched, event);
}

std::string TSlideForm::ComposeSlideLine(const std::string& path) const {
  const int flags = (spSkinSpeedButton5->isChecked() ? 4 : 0) + (spSkinCheckRadioBox6->isChecked() ? 2 : 0) +
                    (spSkinCheckRadioBox5->isChecked() ? 1 : 0);
  return path + "|" + std::to_string(std::max(0, spSkinComboBox2->currentIndex())) + "|" +
         std::to_string(GaugeBar2->value()) + "|" + std::to_string(flags);
}

void TSlideForm::RewriteSelectedSlide() {
  if (loadingSlide_) return;
  const int32_t i = SelectedSlide();
  if (i < 0) return;
  QListWidgetItem* it = spSkinListBox1->item(i);
  it->setData(Qt::UserRole, QString::fromStdString(ComposeSlideLine(ParseSlideLine(SlideLine(i)).Path)));
}

void TSlideForm::SlideControlsChange() { RewriteSelectedSlide(); }

void TSlideForm::spSkinSpeedButton5Click() {
  MyPicShow1->SetReverse(spSkinSpeedButton5->isChecked());
  RewriteSelectedSlide();
}

void TSlideForm::spSkinSpeedButton6Click() {
  for (int32_t i = 0; i < SlideCount(); ++i)
    spSkinListBox1->item(i)->setData(Qt::UserRole,
                                     QString::fromStdString(ComposeSlideLine(ParseSlideLine(SlideLine(i)).Path)));
}

void TSlideForm::spSkinSpeedButton4Click() {
  const int32_t n = SlideCount();
  if (n == 0) return;
  std::error_code ec;
  for (int32_t i = 0; i < n; ++i)
    if (!fs::is_regular_file(ParseSlideLine(SlideLine(i)).Path, ec)) return;
  TPreview1Form show(this);
  for (int32_t i = 0; i < n; ++i) show.AddLine(SlideLine(i));
  show.CenterPictures = spSkinCheckRadioBox3->isChecked();
  show.FullScreen = spSkinCheckRadioBox2->isChecked();
  show.SlideDelay = 6 * spSkinScrollBar1->value();
  show.SlideIndex = std::max(0, SelectedSlide());
  const std::string music = Text(spSkinEdit1);
  if (!music.empty() && fs::is_regular_file(music, ec)) {
    show.MusicFile = music;
    show.LoopMusic = spSkinCheckRadioBox7->isChecked();
  }
  if (RunShow) RunShow(show);
  else show.exec();
}

void TSlideForm::spSkinSpeedButton3Click() {
  const bool hideShown = spSkinSpeedButton9->isVisibleTo(this);
  spSkinSpeedButton9->setVisible(!hideShown);
  spSkinSpeedButton3->setVisible(hideShown);
  ShowEffects = spSkinSpeedButton9->isVisibleTo(this);
}

void TSlideForm::spSkinListBox1ListBoxClick() {
  const int32_t i = SelectedSlide();
  if (i < 0) return;
  if (MyPicShow1->Busy()) MyPicShow1->Stop();
  const SlideEntry slide = ParseSlideLine(SlideLine(i));
  std::error_code ec;
  if (!fs::is_regular_file(slide.Path, ec) || !ExtensionIn(slide.Path, kSlideExtensions)) return;
  loadingSlide_ = true;  // setting the controls is no edit of the line
  spSkinComboBox2->setCurrentIndex(std::min<int>(slide.Effect, kSlideEffectCount - 1));
  GaugeBar2->setValue(std::min<int>(slide.StepDelay, 100));
  spSkinCheckRadioBox5->setChecked(slide.Flags & afClearPrevious);
  spSkinCheckRadioBox6->setChecked(slide.Flags & afVcrPause);
  spSkinSpeedButton5->setChecked(slide.Flags & afReverse);
  loadingSlide_ = false;
  MyPicShow1->SetReverse(spSkinSpeedButton5->isChecked());
  MyPicShow1->SetStyle(ShowEffects ? slide.Effect : 0);
  try {
    TRawImage raw = LoadPictureFile(slide.Path);
    TBitmap32 picture;
    RawToBitmap(raw, picture);
    MyPicShow1->SetPicture(&picture);
  } catch (const std::exception&) {
    return;  // an unreadable picture is not previewed; it is still packed
  }
  if (isVisible()) MyPicShow1->Execute();
}

void TSlideForm::CheckBox4Click() { SetText(Edit1, ReplaceExtension(Text(Edit1), ".exe")); }
void TSlideForm::spSkinCheckRadioBox1Click() { SetText(Edit1, ReplaceExtension(Text(Edit1), ".scr")); }
void TSlideForm::CheckBox5Click() {
  if (!CheckBox5->isChecked()) CheckBox6->setChecked(false);
}
void TSlideForm::CheckBox6Click() {
  if (CheckBox6->isChecked()) CheckBox5->setChecked(true);
}
void TSlideForm::spSkinSpinEdit1MouseLeave() { spSkinSpinEdit1->setValue(ClampViewerSize(spSkinSpinEdit1->value())); }
void TSlideForm::SpinEdit2MouseLeave() { SpinEdit2->setValue(ClampViewerSize(SpinEdit2->value())); }

std::string TSlideForm::SkinsDir() const { return SkinsFolder.empty() ? JoinPath(ProgramFolder, "Skins") : SkinsFolder; }

std::string TSlideForm::AlbumTarget() const { return ResolveAlbumTarget(Text(Edit1), ViewersDir); }

uint8_t TSlideForm::OptionBits() const {
  uint8_t o = 0;
  if (CheckBox5->isChecked()) o |= aoShowExport;
  if (CheckBox7->isChecked()) o |= aoShowPrint;
  if (CheckBox9->isChecked()) o |= aoShowStart;
  if (spSkinCheckRadioBox3->isChecked()) o |= aoCenterPictures;
  if (spSkinCheckRadioBox2->isChecked()) o |= aoFullScreen;
  if (spSkinCheckRadioBox4->isChecked()) o |= aoSelfRunning;
  if (spSkinCheckRadioBox7->isChecked()) o |= aoLoopMusic;
  if (spSkinCheckRadioBox1->isChecked()) o |= aoScreenSaver;
  return o;
}

bool TSlideForm::AppendToViewer() {
  const std::string target = AlbumTarget();
  const bool saver = spSkinCheckRadioBox1->isChecked();
  const std::string player = FindPlayerProgram(ProgramFolder, SkinsDir(), spSkinComboBox1->currentText().toStdString(), saver);
  if (player.empty()) {
    ShowAlert("Error", std::string("The player program ") + (saver ? "BRMSaver" : "BRMViewer") +
                           " was not found, so no album was written.");
    return false;
  }
  std::error_code ec;
  fs::create_directories(fs::path(target).parent_path(), ec);
  std::vector<AlbumItemSource> items;
  for (int32_t i = 0; i < Splitlist->Count(); ++i) {
    const SlideEntry s = ParseSlideLine(SlideLine(i));
    items.push_back({Splitlist->GetItemPath(i), s.Effect, s.StepDelay, s.Flags});
  }
  AlbumTrailer t;
  t.Title = Text(Edit4);
  t.Date = Text(Edit5);
  t.StatusText = Text(Edit7);
  t.Author = Text(Edit8);
  t.ExportFolder = Text(Edit6);
  t.MusicFile = FileNamePart(Text(spSkinEdit1));
  t.SlideDelay = uint8_t(spSkinScrollBar1->value());
  t.Options = OptionBits();
  t.LoopCount = uint16_t(spSkinSpinEdit2->value());
  t.WindowWidth = uint16_t(spSkinSpinEdit1->value());
  t.WindowHeight = uint16_t(SpinEdit2->value());
  WriteAlbum(player, target, items, t, [] {
    if (ProgressReport != nullptr) ProgressReport->ProcessMessages();
  });
  return true;
}

void TSlideForm::FindButtonClick() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  struct TCursorBack {
    ~TCursorBack() { QApplication::restoreOverrideCursor(); }
  } cursorBack;
  if (Splitlist->Count() == 0) {
    ShowAlert("Warning", "No images have been selected");
    return;
  }
  if (Edit1->text().isEmpty()) {
    ShowAlert("Warning", "An image library file name has not been entered");
    return;
  }
  bool written = false;
  {
    TProgressReport progress(this);
    progress.ShowProgress("Progress", "Please Wait - Creating Album");
    TProgressReport* previous = ProgressReport;
    ProgressReport = &progress;
    struct TBack {
      TProgressReport*& slot;
      TProgressReport* value;
      ~TBack() { slot = value; }
    } back{ProgressReport, previous};
    written = AppendToViewer();
  }
  if (!written) return;
  const std::string target = AlbumTarget();
  Splitlist->ClearItems();
  spSkinListBox1->clear();
  Splitlist->AddItem('H', target, 0, 0, 0, 0, 0, 0);
  std::error_code ec;
  if (!Text(spSkinEdit1).empty() && fs::is_regular_file(Text(spSkinEdit1), ec))
    Splitlist->AddItem('G', Text(spSkinEdit1), 0, 0, 0, 0, 0, 0);
  accept();
}

// ---- distribution layouts ----------------------------------------------------------------------

std::vector<std::string> TSlideForm::LayoutLines() const {
  std::vector<std::string> out;
  const int32_t n = Splitlist->Count();
  out.push_back("Brightmere 4");
  out.push_back(Splitlist->TreeView ? "1" : "0");
  out.push_back(std::to_string(n));
  for (int32_t i = 0; i < n; ++i) out.push_back(Splitlist->ItemText(i));
  for (int32_t i = 0; i < n; ++i) out.push_back(SlideLine(i));
  for (const QLineEdit* e : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8, Edit9, Edit10, Edit11, Edit12,
                             Edit13, Edit14, spSkinEdit1})
    out.push_back(Text(e));
  for (const QSpinBox* b : {spSkinSpinEdit1, SpinEdit2, spSkinSpinEdit2}) out.push_back(std::to_string(b->value()));
  out.push_back(std::to_string(ComboBox1->currentIndex()));
  out.push_back(std::to_string(ComboBox2->currentIndex()));
  out.push_back(std::to_string(spSkinScrollBar1->value()));
  const QAbstractButton* switches[] = {spSkinCheckRadioBox1, spSkinCheckRadioBox2, spSkinCheckRadioBox3,
                                       spSkinCheckRadioBox4, spSkinCheckRadioBox7, CheckBox1, CheckBox2, CheckBox3,
                                       CheckBox4, CheckBox5, CheckBox6, CheckBox7, CheckBox8, CheckBox9};
  for (const QAbstractButton* b : switches) out.push_back(b->isChecked() ? "1" : "0");
  return out;
}

std::string TSlideForm::SaveLayout(const std::string& fileName) {
  const std::string name = ReplaceExtension(fileName, ".BRS");
  SlideShowDir = fs::path(name).parent_path().string();
  std::error_code ec;
  if (fs::exists(name, ec) &&
      !AskYesNo("File already exists", name + "\n" + " " + "already exists on the system, Overwrite?"))
    return "";
  std::string text;
  for (const std::string& line : LayoutLines()) text += line + "\r\n";
  int error = 0;
  if (!ReplaceFileContents(name, text.data(), text.size(), 0644, &error))
    throw EInOutError("Unable to write " + name, IOErrorCodeFromErrno(error));
  return name;
}

void TSlideForm::ApplySwitch(int index, bool on) {
  // Set as a user's click would: the radio buttons change the target's extension, and export and
  // run keep their pairing.
  switch (index) {
    case 0:
      if (on) {
        spSkinCheckRadioBox1->setChecked(true);
        spSkinCheckRadioBox1Click();
      } else {
        CheckBox4->setChecked(true);
      }
      break;
    case 1: spSkinCheckRadioBox2->setChecked(on); break;
    case 2: spSkinCheckRadioBox3->setChecked(on); break;
    case 3: spSkinCheckRadioBox4->setChecked(on); break;
    case 4: spSkinCheckRadioBox7->setChecked(on); break;
    case 5: CheckBox1->setChecked(on); break;
    case 6: CheckBox2->setChecked(on); break;
    case 7: CheckBox3->setChecked(on); break;
    case 8:
      if (on) {
        CheckBox4->setChecked(true);
        CheckBox4Click();
      } else {
        spSkinCheckRadioBox1->setChecked(true);
      }
      break;
    case 9:
      CheckBox5->setChecked(on);
      CheckBox5Click();
      break;
    case 10:
      CheckBox6->setChecked(on);
      CheckBox6Click();
      break;
    case 11: CheckBox7->setChecked(on); break;
    case 12: CheckBox8->setChecked(on); break;
    case 13: CheckBox9->setChecked(on); break;
    default: break;
  }
}

namespace {

// The next line of a layout; past the end the reading stops as at the end of a file.
const std::string& NextLine(const std::vector<std::string>& lines, size_t& at) {
  if (at >= lines.size()) throw EInOutError("Read beyond end of file", 38);
  return lines[at++];
}

}  // namespace

void TSlideForm::ReadCurrentLayout(const std::vector<std::string>& lines, size_t& at) {
  Splitlist->TreeView = LayoutNumber(NextLine(lines, at)) == 1;
  const int64_t n = LayoutNumber(NextLine(lines, at));
  if (n < 0 || uint64_t(n) > lines.size()) throw EInOutError("Read beyond end of file", 38);
  for (int64_t i = 0; i < n; ++i) Splitlist->InsertItemText(Splitlist->Count(), NextLine(lines, at));
  for (int64_t i = 0; i < n; ++i) spSkinListBox1->addItem(SlideItem(NextLine(lines, at)));
  if (n > 0) {
    SelectSlide(0);
    spSkinListBox1ListBoxClick();
  }
  for (QLineEdit* e : {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8, Edit9, Edit10, Edit11, Edit12, Edit13,
                       Edit14, spSkinEdit1})
    SetText(e, NextLine(lines, at));
  for (QSpinBox* b : {spSkinSpinEdit1, SpinEdit2, spSkinSpinEdit2})
    b->setValue(int(std::clamp<int64_t>(LayoutNumber(NextLine(lines, at)), b->minimum(), b->maximum())));
  ComboBox1->setCurrentIndex(std::min(int(LayoutNumber(NextLine(lines, at)) & 0xFF), 15));
  ComboBox2->setCurrentIndex(std::min(int(LayoutNumber(NextLine(lines, at)) & 0xFF), 15));
  spSkinScrollBar1->setValue(int(LayoutNumber(NextLine(lines, at)) & 0xFF));
  for (int i = 0; i < 14; ++i) ApplySwitch(i, (LayoutNumber(NextLine(lines, at)) & 0xFF) == 1);
}

void TSlideForm::ReadOlderLayout(const std::vector<std::string>& lines, size_t& at) {
  NextLine(lines, at);
  SpinEdit1->setValue(int(std::clamp<int64_t>(LayoutNumber(NextLine(lines, at)), SpinEdit1->minimum(), SpinEdit1->maximum())));
  Splitlist->TreeView = LayoutNumber(NextLine(lines, at)) == 1;
  const int64_t n = LayoutNumber(NextLine(lines, at));
  if (n < 0 || uint64_t(n) > lines.size()) throw EInOutError("Read beyond end of file", 38);
  for (int64_t i = 0; i < n; ++i) Splitlist->InsertItemText(Splitlist->Count(), NextLine(lines, at));
  for (int64_t i = 0; i < n; ++i) spSkinListBox1->addItem(SlideItem(NextLine(lines, at)));
  SetText(Edit1, NextLine(lines, at));
  const uint32_t color = uint32_t(LayoutNumber(NextLine(lines, at)));
  QPalette palette = DestinationLabel->palette();
  palette.setColor(QPalette::WindowText, QColor(int(color & 0xFF), int(color >> 8 & 0xFF), int(color >> 16 & 0xFF)));
  DestinationLabel->setPalette(palette);
  LayoutNumber(NextLine(lines, at));
  LayoutNumber(NextLine(lines, at));
  for (QLineEdit* e : {Edit3, Edit4, Edit5, Edit7, Edit8, Edit6, Edit2}) SetText(e, NextLine(lines, at));
  QCheckBox* boxes[] = {CheckBox1, CheckBox2, CheckBox3, nullptr, CheckBox5, CheckBox6, CheckBox7, CheckBox8, CheckBox9};
  for (int i = 0; i < 9; ++i) {
    const bool on = (LayoutNumber(NextLine(lines, at)) & 0xFF) == 1;
    if (i == 3) ApplySwitch(8, on);
    else if (i == 4) ApplySwitch(9, on);
    else if (i == 5) ApplySwitch(10, on);
    else boxes[i]->setChecked(on);
  }
  spSkinScrollBar1->setValue(std::min(int(LayoutNumber(NextLine(lines, at)) & 0xFF), 100));
  SetText(spSkinEdit1, NextLine(lines, at));
  spSkinSpinEdit2->setValue(int(LayoutNumber(NextLine(lines, at)) & 0xFF));
}

bool TSlideForm::LoadLayout(const std::string& fileName) {
  Splitlist->ClearItems();
  spSkinListBox1->clear();
  SlideShowDir = fs::path(fileName).parent_path().string();
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return false;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  size_t at = 0;
  if (lines.empty()) return false;
  const std::string& head = lines[at++];
  if (head == "Brightmere 4") ReadCurrentLayout(lines, at);
  else if (head == "Brightmere 3") ReadOlderLayout(lines, at);
  else return false;
  return true;
}

}  // namespace brm
