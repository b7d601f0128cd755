/*
 * Runs a dialog that gathers the inputs of a web effect and has the matching HTML page written.
 * The row of ListBox1 steers it: the row selects the page of Notebook1, the captions and the
 * balloon, and Apply casts it to the TWebEffect handed to the writer. The browse handlers put file
 * names into the edits and ListBox2, and Inputs collects the widgets into one TWebPageInputs.
 * Files and programs are reached through ChooseFile and StartProgram, which the constructor fills
 * in. ImageDir and SaveImageDir carry folders from one request to the next.
 */
#include "publish/web/web_form.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <filesystem>

#include "codecs/format_table.h"
#include "shared/dialogs/alert.h"
#include "shared/dialogs/ask.h"
#include "shared/dialogs/balloon.h"
#include "shared/help_routing.h"
#include "shared/shared_routines.h"

namespace brm {

namespace fs = std::filesystem;

namespace {

const char* const kEffects[] = {"Button Rollover", "Random Images", "Slideout Image", "SlideShow"};

// Indexed by effect, in the order of ListBox1: the constructor makes one balloon from each of the
// seven texts, and the click handler shows the balloon with the row's number. Thumbnail Album, row
// 7, has no text, so it has to stay behind the others.
const char* const kBalloonTexts[] = {
    "The \"Button Rollover\" option, along with all other web effects, will produce java script/html code which may "
    "be viewed in your internet browser of choice. The \"Button Over\" effect will cause the image to change when "
    "the mouse resides over it.",
    "The \"Random Images\" effect will assemble all images found in the above list into a single image component. "
    "The html code generated will display only one of the images in the list at random.",
    "The \"SlideShow\" effect will assemble all images found in the above list into a single image component. The "
    "html code generated will display the first image in the list along with forward and backward control buttons.",
    "The \"Slideout Menu\" effect will produce a 3 item hidden menu with an attached image. The menu will appear "
    "when the mouse moves over the image.",
    "The \"Slideout\" effect will produce html code that will display only a small piece of the image by which you "
    "can access the rest of the image.  The access strip can also be made to scroll with the web page.",
    "The \"Watermark\" effect will display an image at the lower right corner of your web page. This image will "
    "always remain at that position even if the web page is being scrolled.",
    "The \"Zoom\" effect will display a magnified version of the image in its own window. ",
};

// The notebook page of each effect: 0 "Button Rollover", 1 "Random Images", 2 "Slideout Image".
constexpr int kPageOf[] = {0, 1, 1, 0, 2, 0, 0, 1};

std::string Text(const QLineEdit* e) { return e->text().toStdString(); }

std::string FolderOf(const std::string& file) { return fs::path(file).parent_path().string(); }

// The range has to be set before the value, because setValue clamps to the current range and a new
// QSpinBox ends at 99: the thumbnail width of 100 would come out as 99. The box has no parent
// until a layout adopts it.
QSpinBox* Spin(int lo, int hi, int value) {
  auto* s = new QSpinBox;
  s->setRange(lo, hi);
  s->setValue(value);
  return s;
}

}  // namespace

TWebForm::TWebForm(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Web Effects");
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(604, 360);

  // The row numbers are the effect numbers. kPageOf, kBalloonTexts, the cases in
  // ListBox1ListBoxClick and the cast in BitBtn5Click follow this order, so a new or moved entry
  // means changing them together.
  ListBox1 = new QListWidget;
  for (const char* item : {"Button Rollover", "Random Images", "SlideShow", "Slideout Menu", "Slideout Image",
                           "Watermark", "Zoom", "Thumbnail Album"})
    ListBox1->addItem(item);
  ListBox1->setFixedWidth(140);

  const auto browse = [](QToolButton*& b) {
    b = new QToolButton;
    b->setText("...");
  };
  Notebook1 = new QStackedWidget;
  // "Button Rollover" page.
  auto* rollover = new QWidget;
  rollover->setObjectName(kEffects[0]);
  auto* rl = new QGridLayout(rollover);
  Edit4Label = new QLabel("Image to use as a button:");
  Edit4 = new QLineEdit;
  browse(SpeedButton2);
  Edit1Label = new QLabel("Image to use when mouse is placed over button:");
  Edit1 = new QLineEdit;
  browse(SpeedButton1);
  rl->addWidget(Edit4Label, 0, 0, 1, 2);
  rl->addWidget(Edit4, 1, 0);
  rl->addWidget(SpeedButton2, 1, 1);
  rl->addWidget(Edit1Label, 2, 0, 1, 2);
  rl->addWidget(Edit1, 3, 0);
  rl->addWidget(SpeedButton1, 3, 1);
  // "Random Images" page.
  auto* random = new QWidget;
  random->setObjectName(kEffects[1]);
  // Random Images, SlideShow and Thumbnail Album share this page. The column, size and border
  // inputs belong to the album and are hidden for the other two.
  auto* ql = new QGridLayout(random);
  ListBox2Label = new QLabel("Images to use in slideshow:");
  SpeedButton3 = new QToolButton;
  SpeedButton3->setText("+");
  SpeedButton3->setToolTip("Add new layer");
  SpeedButton4 = new QToolButton;
  SpeedButton4->setText("-");
  SpeedButton4->setToolTip("Delete selected layer");
  ListBox2 = new QListWidget;
  SpinEdit2Label = new QLabel("Number of Columns:");
  SpinEdit2 = Spin(1, 50, 3);
  SpinEdit3Label = new QLabel("Thumbnail width:");
  SpinEdit3 = Spin(10, 65535, 100);
  SpinEdit4Label = new QLabel("Thumbnail height:");
  SpinEdit4 = Spin(10, 65535, 100);
  CheckBox2 = new QCheckBox("Use border when displaying Thumbnail images");
  CheckBox2->setChecked(true);
  Illustration = new QLabel;
  ql->addWidget(ListBox2Label, 0, 0);
  ql->addWidget(SpeedButton3, 0, 1);
  ql->addWidget(SpeedButton4, 0, 2);
  ql->addWidget(ListBox2, 1, 0, 1, 3);
  ql->addWidget(SpinEdit2Label, 2, 0);
  ql->addWidget(SpinEdit2, 2, 1, 1, 2);
  ql->addWidget(SpinEdit3Label, 3, 0);
  ql->addWidget(SpinEdit3, 3, 1, 1, 2);
  ql->addWidget(SpinEdit4Label, 4, 0);
  ql->addWidget(SpinEdit4, 4, 1, 1, 2);
  ql->addWidget(CheckBox2, 5, 0, 1, 3);
  ql->addWidget(Illustration, 6, 0, 1, 3);
  // "Slideout Image" page.
  auto* slide = new QWidget;
  slide->setObjectName(kEffects[2]);
  auto* sl = new QGridLayout(slide);
  Edit2 = new QLineEdit;
  browse(SpeedButton5);
  SpinEdit1 = Spin(2, 32000, 20);
  CheckBox1 = new QCheckBox("Move image when web page is scrolled");
  GaugeBar1 = new QScrollBar(Qt::Horizontal);
  GaugeBar1->setRange(1, 100);
  GaugeBar1->setValue(100);
  // Inputs reads the transparency from this text, not from the scroll bar. The valueChanged signal
  // is not connected yet, so the text has to start at the same 100 as the bar; being read-only, it
  // stays a number the bar produced.
  Edit3 = new QLineEdit("100");
  Edit3->setReadOnly(true);
  sl->addWidget(new QLabel("Image to use as the slideout image:"), 0, 0, 1, 2);
  sl->addWidget(Edit2, 1, 0);
  sl->addWidget(SpeedButton5, 1, 1);
  sl->addWidget(new QLabel("Portion of slideout image that will always show (width):"), 2, 0);
  sl->addWidget(SpinEdit1, 2, 1);
  sl->addWidget(CheckBox1, 3, 0, 1, 2);
  sl->addWidget(new QLabel("Transparency:"), 4, 0);
  sl->addWidget(Edit3, 4, 1);
  sl->addWidget(GaugeBar1, 5, 0, 1, 2);
  for (QWidget* page : {rollover, random, slide}) Notebook1->addWidget(page);

  // One balloon per effect with an explanation, on the page the effect shows.
  const int balloonPage[] = {0, 1, 1, 0, 2, 0, 0};
  QGridLayout* pageLayouts[] = {rl, ql, sl};
  for (int i = 0; i < 7; ++i) {
    auto* b = new TBalloon;
    b->SetCaption(kBalloonTexts[i]);
    b->hide();
    // Rows from 20 on lie below the pages' own widgets, whose last row is 6. The balloon of row 4,
    // Slideout Image, goes into row 24 of the third page.
    pageLayouts[balloonPage[i]]->addWidget(b, 20 + i, 0, 1, 3);
    Balloons.push_back(b);
  }

  BitBtn5 = new QPushButton("Apply");
  UndoBtn = new QPushButton("Editor");
  OkBtn = new QPushButton("OK");
  OkBtn->setDefault(true);
  BitBtn4 = new QPushButton("&Help");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  for (QPushButton* b : {BitBtn5, UndoBtn, OkBtn, BitBtn4}) buttons->addWidget(b);
  auto* top = new QHBoxLayout;
  top->addWidget(ListBox1);
  top->addWidget(Notebook1, 1);
  auto* outer = new QVBoxLayout(this);
  outer->addLayout(top, 1);
  outer->addLayout(buttons);

  // Wraps a handler so that an exception thrown in it ends in ShowExceptionMessage. Qt does not
  // support exceptions leaving a slot, and writing a page can throw.
  const auto guarded = [this](void (TWebForm::*handler)()) {
    return [this, handler] {
      try {
        (this->*handler)();
      } catch (const std::exception& e) {
        ShowExceptionMessage(e);
      }
    };
  };
  connect(ListBox1, &QListWidget::currentRowChanged, this, guarded(&TWebForm::ListBox1ListBoxClick));
  connect(SpeedButton2, &QToolButton::clicked, this, guarded(&TWebForm::SpeedButton2Click));
  connect(SpeedButton1, &QToolButton::clicked, this, guarded(&TWebForm::SpeedButton1Click));
  connect(SpeedButton5, &QToolButton::clicked, this, guarded(&TWebForm::SpeedButton5Click));
  connect(SpeedButton3, &QToolButton::clicked, this, guarded(&TWebForm::SpeedButton3Click));
  connect(SpeedButton4, &QToolButton::clicked, this, guarded(&TWebForm::SpeedButton4Click));
  connect(BitBtn5, &QPushButton::clicked, this, guarded(&TWebForm::BitBtn5Click));
  connect(UndoBtn, &QPushButton::clicked, this, guarded(&TWebForm::UndoBtnClick));
  connect(BitBtn4, &QPushButton::clicked, this, guarded(&TWebForm::BitBtn4Click));
  connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(GaugeBar1, &QScrollBar::valueChanged, this, [this] { GaugeBar1Change(); });

  // Both hooks are std::function members and can be replaced after construction. The handlers test
  // them before use, because calling an empty std::function throws.
  ChooseFile = [this](TFileRequest& request) { return RunFileRequest(this, request); };
  StartProgram = [](const std::string& program, const std::vector<std::string>& arguments) {
    // The arguments go over as a list, not as one command line, so a path with spaces needs no
    // quoting. startDetached lets the program outlive the dialog.
    QStringList args;
    for (const auto& a : arguments) args << QString::fromStdString(a);
    return QProcess::startDetached(QString::fromStdString(program), args);
  };
  Notebook1->setCurrentIndex(0);
}

// Brings the dialog in line with the current row. It first restores a common state, with the
// second image shown and the album inputs and balloons hidden, and then applies what the effect
// changes. The result therefore does not depend on the effect chosen before.
void TWebForm::ListBox1ListBoxClick() {
  for (QWidget* w : std::initializer_list<QWidget*>{Edit1, Edit1Label, SpeedButton1}) w->setVisible(true);
  for (QWidget* w : std::initializer_list<QWidget*>{SpinEdit2, SpinEdit3, SpinEdit4, SpinEdit2Label, SpinEdit3Label,
                                                    SpinEdit4Label, CheckBox2})
    w->setVisible(false);
  for (TBalloon* b : Balloons) b->hide();
  const int index = ListBox1->currentRow();
  if (index < 0 || index > 7) return;
  switch (index) {
    case 0: Edit4Label->setText("Image to use as a button:"); break;
    case 1: ListBox2Label->setText("Images to use in random selection:"); break;
    case 2: ListBox2Label->setText("Images to use in slideshow:"); break;
    case 3: Edit4Label->setText("Image to use as the access area:"); break;
    case 5: Edit4Label->setText("Image to use as watermark:"); break;
    case 6: Edit4Label->setText("Image to zoom in on:"); break;
    case 7: ListBox2Label->setText("Images to use as Thumbnails"); break;
    default: break;
  }
  if (index < 7) Balloons[static_cast<size_t>(index)]->show();
  Illustration->setVisible(index != 7);
  if (index == 7)
    for (QWidget* w : std::initializer_list<QWidget*>{SpinEdit2, SpinEdit3, SpinEdit4, SpinEdit2Label, SpinEdit3Label,
                                                      SpinEdit4Label, CheckBox2})
      w->setVisible(true);
  Notebook1->setCurrentIndex(kPageOf[index]);
  // The menu, watermark and zoom effects share the rollover page but take a single image, so the
  // mouse-over inputs are hidden for them.
  if (index == 3 || index == 5 || index == 6)
    for (QWidget* w : std::initializer_list<QWidget*>{Edit1, Edit1Label, SpeedButton1}) w->setVisible(false);
}

// Lets the user pick one image and returns true with its name in file. A cancelled or empty
// request gives false. A missing file is reported and gives false too, though file is already
// filled by then, so callers must go by the result.
bool TWebForm::BrowseImage(std::string& file) {
  TFileRequest request;
  request.Caption = request.DialogTitle = "Select an Image";
  request.InitialDir = request.DialogInitialDir = ImageDir;
  request.Filter = FileFilter(TFileFilter::WebImageSelector);
  request.DialogFilter = FileFilter(TFileFilter::WebImageDialog);
  request.PictureDialog = true;
  if (!ChooseFile || !ChooseFile(request) || request.Files.empty()) return false;
  file = request.Files.front();
  // A file from the dialog is taken as it is: neither the existence test nor the update of
  // ImageDir below applies to it.
  if (request.FromDialog) return true;
  ImageDir = FolderOf(file);
  std::error_code ec;
  if (fs::exists(file, ec)) return true;
  ShowAlert("Error", "Unable to open file " + file);
  return false;
}

// The chosen image also fills the slide-out image edit, so switching to that effect starts with
// the same picture. SpeedButton5Click can replace it there without touching Edit4.
void TWebForm::SpeedButton2Click() {
  std::string file;
  if (!BrowseImage(file)) return;
  Edit4->setText(QString::fromStdString(file));
  Edit2->setText(QString::fromStdString(file));
}

void TWebForm::SpeedButton1Click() {
  std::string file;
  if (BrowseImage(file)) Edit1->setText(QString::fromStdString(file));
}

void TWebForm::SpeedButton5Click() {
  std::string file;
  if (BrowseImage(file)) Edit2->setText(QString::fromStdString(file));
}

// Appends the chosen files to ListBox2 in the order of the request. A missing file gets an alert
// and the loop goes on with the next one; a file already listed is added again.
void TWebForm::SpeedButton3Click() {
  TFileRequest request;
  request.Caption = request.DialogTitle = "Select an Image";
  request.InitialDir = request.DialogInitialDir = ImageDir;
  request.Filter = FileFilter(TFileFilter::WebImageSelector);
  request.DialogFilter = FileFilter(TFileFilter::WebImageDialog);
  request.PictureDialog = true;
  request.DialogMultiSelection = true;
  if (!ChooseFile || !ChooseFile(request)) return;
  for (const std::string& file : request.Files) {
    std::error_code ec;
    if (request.FromDialog || fs::exists(file, ec))
      ListBox2->addItem(QString::fromStdString(file));
    else
      ShowAlert("Error", "Unable to open file " + file);
  }
  if (!request.FromDialog && !request.Files.empty()) ImageDir = FolderOf(request.Files.front());
}

void TWebForm::SpeedButton4Click() {
  const int row = ListBox2->currentRow();
  if (row < 0 || ListBox2->selectedItems().isEmpty()) return;
  // takeItem hands the item's ownership to the caller, so without the delete it would leak.
  delete ListBox2->takeItem(row);
}

void TWebForm::GaugeBar1Change() { Edit3->setText(QString::number(GaugeBar1->value())); }

// Reads the widgets of the three pages whatever effect is chosen; the writers pick the fields they
// need. The list order is kept, since it decides the order of the slides and of the album cells.
TWebPageInputs TWebForm::Inputs() const {
  TWebPageInputs in;
  in.FirstImage = Text(Edit4);
  in.MouseOverImage = Text(Edit1);
  in.SlideoutImage = Text(Edit2);
  for (int i = 0; i < ListBox2->count(); ++i) in.Images.push_back(ListBox2->item(i)->text().toStdString());
  in.VisibleWidth = SpinEdit1->value();
  in.FixScroll = CheckBox1->isChecked();
  in.Transparency = Edit3->text().toInt();
  in.Columns = SpinEdit2->value();
  in.ThumbWidth = SpinEdit3->value();
  in.ThumbHeight = SpinEdit4->value();
  in.ThumbBorder = CheckBox2->isChecked();
  return in;
}

// Asks for the target file and writes the page for the current row. Cancelling, giving no name or
// declining to replace a file ends the call with nothing written and SaveImageDir unchanged.
void TWebForm::BitBtn5Click() {
  const int index = ListBox1->currentRow();
  if (index < 0 || index > 7) return;
  // The page file is asked for with the save selector or the skinned save dialog.
  TFileRequest request;
  request.Save = true;
  request.Caption = request.DialogTitle = "Save Web Effect";
  request.InitialDir = request.DialogInitialDir = SaveImageDir;
  request.Filter = "Html files|*.HTML *.HTM;All files (*.*)|*.*;";
  request.DialogFilter = "Html files|*.HTML;*.HTM|All files (*.*)|*.*";
  request.PictureDialog = true;
  if (!ChooseFile || !ChooseFile(request) || request.Files.empty() || request.Files.front().empty()) return;
  std::string name = request.Files.front();
  // A bare name such as "menu" becomes "menu.html". This comes before the test for an existing
  // file, so that the question is about the name that will really be written.
  if (!fs::path(name).has_extension()) name += ".html";
  std::error_code ec;
  if (fs::exists(name, ec) && !AskYesNo("Save Web Effect", "Replace existing: " + name + "?")) return;
  SaveImageDir = FolderOf(name);
  WriteWebEffectPage(static_cast<TWebEffect>(index), name, Inputs());
  ShowAlert("",
            "Generation of the Html code has been completed successfully.\r\rNote: The Html code and the images must "
            "reside in the same directory\rfor the web effect to be previewed using your internet browser.");
}

// Picks an HTML file and starts HtmlEditor with it as the one argument. A name that is no regular
// file ends the call silently. ImageDir serves as the starting folder and is left unchanged.
void TWebForm::UndoBtnClick() {
  TFileRequest request;
  request.Caption = request.DialogTitle = "Open Html File";
  request.InitialDir = request.DialogInitialDir = ImageDir;
  request.Filter = "Html files|*.HTML *.HTM;All files (*.*)|*.*;";
  request.DialogFilter = "Html files|*.HTML;*.HTM|All files (*.*)|*.*";
  if (!ChooseFile || !ChooseFile(request) || request.Files.empty()) return;
  const std::string& file = request.Files.front();
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return;
  if (!StartProgram || !StartProgram(HtmlEditor, {file})) ShowAlert("Error in running", "Cannot locate " + HtmlEditor);
}

void TWebForm::BitBtn4Click() { ApplicationHelpContext(3195); }

}  // namespace brm
