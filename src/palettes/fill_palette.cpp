/*
 * Lets the user choose how shapes are filled: with two colours, a gradient or a picture pattern,
 * solid or hollow. The preview bitmap is both what the user sees and the record of the choice,
 * since style, angle, centre and pattern file are kept in its own fields. The click handlers
 * change the controls and members, then redraw through RedrawGradient or RedrawPattern, and a
 * handler that checks the gradient box or the pattern box unchecks the other. Closing runs through
 * done(), which copies the check boxes into the bitmap before the modal call returns.
 */
#include "palettes/fill_palette.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <filesystem>

#include "codecs/skin_data.h"
#include "document/child_form.h"
#include "files/browsers/browser_host.h"
#include "files/browsers/file_request.h"
#include "palettes/color_palette.h"
#include "palettes/folder_lists.h"
#include "palettes/gradient_list.h"
#include "platform/file_paths.h"
#include "raster/fills.h"
#include "raster/gradient_fill.h"
#include "shared/dialogs/ask.h"
#include "shared/dialogs/folder_chooser.h"
#include "shared/help_routing.h"
#include "shared/main_services.h"
#include "shared/shared_routines.h"
#include "views/image32.h"

namespace brm {

namespace {

// A pattern: its picture in a 34 x 32 box 9 pixels down, its name beside it.
class TPatternItemDelegate : public QStyledItemDelegate {
 public:
  explicit TPatternItemDelegate(QObject* parent) : QStyledItemDelegate(parent) {}
  // The item's text is the full path, and only the bare name without folder and extension is
  // drawn. A row whose file has gone is left unpainted, without even the selection colour.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const std::string path = index.data().toString().toStdString();
    if (!FileExistsAny(path)) return;
    const bool selected = option.state & QStyle::State_Selected;
    painter->fillRect(option.rect, option.palette.color(selected ? QPalette::Highlight : QPalette::Base));
    const QImage& picture = cache_.Picture(path);
    const QPoint at = option.rect.topLeft();
    if (!picture.isNull()) painter->drawImage(QRect(at.x(), at.y() + 9, 34, 32), picture);
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(QPoint(at.x() + 40, at.y() + 14 + painter->fontMetrics().ascent()),
                      QString::fromStdString(StripExtension(FileNameOf(path))));
  }
  // The picture ends 9 + 32 = 41 pixels down, which leaves 11 below it in a row of 52. The size
  // ignores the item, as the list's uniform item sizes require.
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {150, 52}; }

 private:
  // Mutable because paint() is const but fetches its pictures through the cache.
  mutable TListPictureCache cache_;
};

// The picture of a gradient button: its style drawn black to white, so that the buttons tell
// their gradients apart.
QIcon GradientStyleIcon(int32_t style, QSize size) {
  // GradientFill takes no style or angle argument and reads them from the bitmap, so both are set
  // before the call. For the 22 x 18 icons the centre passed is 11, 9.
  TBitmap32 sample;
  sample.SetSize(size.width(), size.height());
  sample.GradientStyle = style;
  sample.GradientAngle = 0;
  GradientFill(sample, sample, TColor(0x000000), TColor(0xFFFFFF), size.width() / 2, size.height() / 2);
  // The fill writes colour only: the picture is made opaque to be shown.
  sample.ResetAlpha();
  QImage image;
  sample.AssignTo(image);
  // The pixmap holds its own copy of the picture, so the icon outlives the local bitmap and image.
  return QIcon(QPixmap::fromImage(image));
}

// The parent owns the button. A null hint leaves it without a tool tip.
QToolButton* StyleButton(QWidget* parent, const char* text, const char* hint, QRect at) {
  auto* b = new QToolButton(parent);
  b->setText(text);
  if (hint) b->setToolTip(hint);
  b->setGeometry(at);
  return b;
}

}  // namespace

// Builds the controls, then the replaceable dialog calls, and runs FormCreate last, because that
// fills the pattern list and writes to the preview.
TFillPalette::TFillPalette(QWidget* owner, const std::string& textureDir) : QDialog(owner), TextureDir(textureDir) {
  setWindowTitle("Brush Style");
  setFixedSize(430, 364);

  // Colours and the preview.
  SpeedButton12 = StyleButton(this, "Colors", "Select from entire color palette", {8, 8, 60, 24});
  QObject::connect(SpeedButton12, &QToolButton::clicked, this, [this] { SpeedButton12Click(); });
  Image321 = new TImage32(this);
  Image321->setGeometry(8, 40, 110, 92);
  // The bitmap is 100 high in a control of 92, so control and bitmap coordinates differ and mouse
  // positions have to go through ControlToBitmap.
  Image321->Bitmap()->SetSize(110, 100);
  Image321->Bitmap()->Clear(Color1);
  Image321->SetBitmapAlign(baCenter);
  Image321->OnMouseUp = [this](TCustomImage32*, TMouseButton, TShiftState, int32_t X, int32_t Y, TCustomLayer*) {
    const TPoint p = Image321->ControlToBitmap(TPoint{X, Y});
    Image321MouseUp(p.X, p.Y);
  };
  QelImage1 = new QLabel(this);
  QelImage1->setGeometry(8, 140, 110, 110);
  QelImage1->setScaledContents(true);

  // Gradients.
  auto* gradients = new QGroupBox("Gradients", this);
  gradients->setGeometry(126, 4, 150, 200);
  CheckBox1 = new QCheckBox("On", gradients);
  CheckBox1->setGeometry(8, 18, 60, 20);
  // The check boxes are connected by clicked, which setChecked() does not emit. Handlers can
  // therefore set either box from code without starting the other box's handler.
  QObject::connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
  // The tags are the GradientStyle codes of the buttons, in step with the object names below;
  // GradientButtonClick reads them back from the property.
  static const int kTags[7] = {1, 4, 5, 6, 8, 9, 10};
  static const char* kNames[7] = {"SpeedButton1",  "SpeedButton8",  "SpeedButton5", "SpeedButton6",
                                  "SpeedButton14", "SpeedButton15", "SpeedButton16"};
  for (size_t i = 0; i < 7; ++i) {
    // Four buttons to a row: i = 5 gives column 1, row 1, at 42, 72. The seven buttons leave the
    // eighth place, at 110, 72, to SpeedButton9.
    QToolButton* b = StyleButton(gradients, "", nullptr, {8 + int(i % 4) * 34, 42 + int(i / 4) * 30, 30, 26});
    b->setObjectName(kNames[i]);
    b->setCheckable(true);
    b->setProperty("Tag", kTags[i]);
    b->setIconSize(QSize(22, 18));
    b->setIcon(GradientStyleIcon(kTags[i], b->iconSize()));
    GradientButtons[i] = b;
    QObject::connect(b, &QToolButton::clicked, this, [this, b] { GradientButtonClick(b); });
  }
  SpeedButton9 =
      StyleButton(gradients, "...", "Predefined Gradients (can not adjust gradient)", {8 + 3 * 34, 72, 30, 26});
  QObject::connect(SpeedButton9, &QToolButton::clicked, this, [this] { SpeedButton9Click(); });
  SpeedButton2 = StyleButton(gradients, "+", "Center Gradient", {8, 104, 30, 26});
  QObject::connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
  Label1 = new QLabel("Angle:", gradients);
  Label1->setGeometry(8, 136, 40, 20);
  Edit1 = new QLineEdit("0", gradients);
  Edit1->setReadOnly(true);
  Edit1->setGeometry(50, 136, 40, 20);
  Trackbar4 = new QSlider(Qt::Horizontal, gradients);
  Trackbar4->setRange(0, 359);
  Trackbar4->setValue(0);
  Trackbar4->setGeometry(8, 160, 134, 24);
  // Unlike clicked, valueChanged also fires when code moves the slider, so it is connected after
  // the starting value is set and nothing is redrawn during construction.
  QObject::connect(Trackbar4, &QSlider::valueChanged, this, [this] { Trackbar4Change(); });
  ShowAngleControls(false);

  // Patterns.
  auto* patterns = new QGroupBox("Patterns", this);
  patterns->setGeometry(282, 4, 140, 280);
  CheckBox2 = new QCheckBox("On", patterns);
  CheckBox2->setGeometry(8, 18, 60, 20);
  QObject::connect(CheckBox2, &QCheckBox::clicked, this, [this] { CheckBox2Click(); });
  // Both radio buttons have the dialog as their parent, and this shared parent is what makes them
  // exclude each other.
  RadioButton1 = new QRadioButton("Solid", this);
  RadioButton1->setGeometry(130, 210, 70, 20);
  RadioButton1->setChecked(true);
  RadioButton2 = new QRadioButton("Hollow", this);
  RadioButton2->setGeometry(200, 210, 70, 20);
  ListBox1 = new QListWidget(patterns);
  ListBox1->setGeometry(8, 40, 124, 200);
  ListBox1->setUniformItemSizes(true);
  // A view does not take ownership of its delegate; the list as parent is what frees it.
  ListBox1->setItemDelegate(new TPatternItemDelegate(ListBox1));
  QObject::connect(ListBox1, &QListWidget::itemClicked, this, [this] { ListBox1Click(); });
  PopupMenu1 = new QMenu(this);
  changedir1 = PopupMenu1->addAction("Change Pattern Directory");
  TilePattern1 = PopupMenu1->addAction("Tile Pattern when filling");
  TilePattern1->setCheckable(true);
  TilePattern1->setChecked(true);
  QObject::connect(changedir1, &QAction::triggered, this, [this] { changedir1Click(); });
  QObject::connect(TilePattern1, &QAction::triggered, this, [this] { TilePattern1Click(); });
  ListBox1->setContextMenuPolicy(Qt::CustomContextMenu);
  // For a scroll area the position arrives in viewport coordinates, so it is mapped from the
  // viewport and not from the list itself.
  QObject::connect(ListBox1, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint& at) { PopupMenu1->popup(ListBox1->viewport()->mapToGlobal(at)); });
  SpeedButton3 = StyleButton(patterns, "New", "Create new pattern", {8, 246, 28, 26});
  SpeedButton4 = StyleButton(patterns, "+", "Add pattern", {40, 246, 28, 26});
  MVSpeedButton2 = StyleButton(patterns, "-", "Remove pattern", {72, 246, 28, 26});
  SpeedButton7 = StyleButton(patterns, "Edit", "Edit pattern", {104, 246, 28, 26});
  QObject::connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
  QObject::connect(SpeedButton4, &QToolButton::clicked, this, [this] { SpeedButton4Click(); });
  QObject::connect(MVSpeedButton2, &QToolButton::clicked, this, [this] { MVSpeedButton2Click(); });
  QObject::connect(SpeedButton7, &QToolButton::clicked, this, [this] { SpeedButton7Click(); });

  Balloon2 = new QLabel(
      "Items such as circles, squares, lines, polygons, etc. will be drawn using the attributes established on this "
      "page.",
      this);
  Balloon2->setWordWrap(true);
  // Tall enough for the whole note at the dialog's font.
  Balloon2->setGeometry(126, 234, 150, 88);
  BitBtn1 = new QPushButton("OK", this);
  BitBtn1->setDefault(true);
  BitBtn1->setGeometry(160, 330, 80, 26);
  BitBtn2 = new QPushButton("Cancel", this);
  BitBtn2->setGeometry(250, 330, 80, 26);
  BitBtn3 = new QPushButton("&Help", this);
  BitBtn3->setGeometry(340, 330, 80, 26);
  // Push buttons in a QDialog are auto-default, so a focused Cancel or Help would take the Enter
  // key. Turning this off keeps Enter with OK.
  for (QPushButton* b : {BitBtn1, BitBtn2, BitBtn3}) b->setAutoDefault(false);
  BitBtn1->setDefault(true);
  QObject::connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  QObject::connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
  QObject::connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });

  // The handlers run their pop-ups and choosers through these four members. An empty one is
  // allowed: the colours then stay, and the other three count as cancelled.
  RunColorPalette = [this](TColorPalette& p) {
    const QPoint at = SpeedButton12->mapToGlobal(QPoint(0, SpeedButton12->height()));
    return p.Popup(at.x(), at.y());
  };
  RunGradientList = [this](TGradientform& list) {
    const QPoint at = SpeedButton9->mapToGlobal(QPoint(0, SpeedButton9->height()));
    return list.Popup(at.x(), at.y());
  };
  ChooseFiles = [this](TFileRequest& request) { return RunFileRequest(this, request); };
  ChooseFolder = [](std::string& folder) {
    return SelectFolder("Select a New Pattern Directory", folder, true, true, true, true);
  };
  FormCreate();
}

TFillPalette::~TFillPalette() = default;

// Const, yet it hands out a bitmap that can be changed, as the bitmap belongs to the control and
// not to the dialog's own state.
TBitmap32& TFillPalette::Preview() const { return *Image321->Bitmap(); }

// Without skin data, or with a null picture, QelImage1 simply stays empty.
void TFillPalette::FormCreate() {
  FillPatternList();
  const TMainServices& services = MainServices();
  if (const TSkinData* skin = services.SkinData()) {
    const QImage picture = skin->Picture(services.SkinFormPictureIndex());
    if (!picture.isNull()) QelImage1->setPixmap(QPixmap::fromImage(picture));
  }
  GradientStyle = 1;
  // The middle of the 110 x 100 preview.
  Preview().GradientCenter = TPoint{55, 50};
}

// Clearing first keeps a change of folder from piling up entries. It also drops the current row,
// so SelectedPattern is empty until a row is chosen again.
void TFillPalette::FillPatternList() {
  ListBox1->clear();
  for (const std::string& path : ListBitmapFiles(TextureDir)) ListBox1->addItem(QString::fromStdString(path));
}

std::string TFillPalette::SelectedPattern() const {
  const QListWidgetItem* item = ListBox1->currentItem();
  return item ? item->text().toStdString() : std::string();
}

// Returns the code given to done(): 1 for OK, 2 for Cancel, Esc or closing the window, 3 for
// editing the selected pattern.
int TFillPalette::ShowModal() { return exec(); }

void TFillPalette::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormActivate();
}

// Brings a gradient up to date with the colours and style in force at each show. Exceptions stop
// here because this runs inside an event handler, and Qt does not support throwing out of one.
void TFillPalette::FormActivate() {
  if (!CheckBox1->isChecked()) return;
  try {
    RedrawGradient();
  } catch (const std::exception&) {
    // The preview keeps its last picture.
  }
}

void TFillPalette::ShowAngleControls(bool visible) {
  Trackbar4->setVisible(visible);
  Label1->setVisible(visible);
  Edit1->setVisible(visible);
}

// Draws from the members into the preview, which is both the bitmap holding the settings and the
// one painted. Callers set GradientStyle and GradientCentre first; the angle comes straight from
// the slider.
void TFillPalette::RedrawGradient() {
  TBitmap32& preview = Preview();
  preview.GradientStyle = GradientStyle;
  preview.GradientAngle = Trackbar4->value();
  // The stored centre is the one the preview shows, so that the caller draws what is seen.
  preview.GradientCenter = GradientCentre;
  GradientFill(preview, preview, WinColor(Color1), WinColor(Color2), GradientCentre.X, GradientCentre.Y);
  Image321->Changed();
}

// With no row selected, the loading is skipped and the fill uses the pattern the preview already
// holds.
void TFillPalette::RedrawPattern() {
  TBitmap32& preview = Preview();
  const std::string pattern = SelectedPattern();
  if (!pattern.empty()) {
    // A pattern file that is gone or cannot be read is reported; the preview stays as it was.
    try {
      // The file is loaded into a scratch bitmap first, so a bad one throws before the preview's
      // pattern or pixels are touched.
      TBitmap32 check;
      check.LoadFromFile(pattern);
      preview.PatternFile.clear();
      preview.SetPatternFile(pattern);
    } catch (const std::exception& e) {
      ShowExceptionMessage(e);
      return;
    }
  }
  // Color1 is laid down as the ground and Color2 is handed to the pattern fill, so the order of
  // the two calls matters.
  preview.Clear(Color1);
  FillPatternRect(preview, 0, 0, preview.BoundsRect(), Color2, nullptr, kPatternMask);
  Image321->Changed();
}

// Used after a change of colours. A gradient starts again from the middle, so a centre set by a
// click is not kept; with both boxes off the preview is plain Color1.
void TFillPalette::RedrawPreview() {
  if (CheckBox2->isChecked()) {
    RedrawPattern();
  } else if (CheckBox1->isChecked()) {
    GradientCentre = TPoint{Preview().Width() / 2, Preview().Height() / 2};
    RedrawGradient();
  } else {
    Preview().Clear(Color1);
    Image321->Changed();
  }
}

void TFillPalette::GradientButtonClick(QToolButton* button) {
  // The buttons are checkable but in no group, so exclusion is done by hand. The loop also presses
  // a button again that the click itself had just released.
  for (QToolButton* b : GradientButtons) b->setChecked(b == button);
  GradientStyle = button->property("Tag").toInt();
  GradientCentre = TPoint{Preview().Width() / 2, Preview().Height() / 2};
  // Redrawn before the boxes change: if the fill throws, they still show the former choice.
  RedrawGradient();
  CheckBox1->setChecked(true);
  CheckBox2->setChecked(false);
  ShowAngleControls(true);
}

void TFillPalette::SpeedButton2Click() {
  TBitmap32& preview = Preview();
  preview.GradientStyle = GradientStyle;
  preview.GradientAngle = Trackbar4->value();
  GradientFill(preview, preview, WinColor(Color1), WinColor(Color2), preview.Width() / 2, preview.Height() / 2);
  preview.GradientCenter = TPoint{55, 50};
  Image321->Changed();
}

void TFillPalette::Trackbar4Change() {
  Edit1->setText(QString::number(Trackbar4->value()));
  RedrawGradient();
}

// X and Y are bitmap coordinates. ClickPoint keeps the clicked place even when a later handler
// moves GradientCentre back to the middle.
void TFillPalette::Image321MouseUp(int32_t X, int32_t Y) {
  if (!CheckBox1->isChecked()) return;
  GradientCentre = TPoint{X, Y};
  ClickPoint = GradientCentre;
  Preview().GradientCenter = GradientCentre;
  RedrawGradient();
}

// The box has already changed when this runs, so the test sees the new state. Switching off leaves
// neither fill active and the preview plain.
void TFillPalette::CheckBox1Click() {
  if (CheckBox1->isChecked()) {
    CheckBox2->setChecked(false);
    ShowAngleControls(true);
    GradientCentre = TPoint{Preview().Width() / 2, Preview().Height() / 2};
    try {
      RedrawGradient();
    } catch (const std::exception&) {
      // The preview keeps its last picture.
    }
  } else {
    ShowAngleControls(false);
    Preview().Clear(Color1);
    Image321->Changed();
  }
}

void TFillPalette::CheckBox2Click() {
  if (CheckBox2->isChecked()) {
    CheckBox1->setChecked(false);
    ShowAngleControls(false);
    RedrawPattern();
  } else {
    Preview().Clear(Color1);
    Image321->Changed();
  }
}

void TFillPalette::ListBox1Click() {
  if (ListBox1->currentRow() < 0) return;
  RedrawPattern();
  // Setting the box from code does not run CheckBox2Click, so the pattern is drawn just once.
  CheckBox2->setChecked(true);
  CheckBox1->setChecked(false);
  ShowAngleControls(false);
}

void TFillPalette::SpeedButton12Click() {
  TColorPalette palette(this);
  // Without a document the palette keeps its own defaults. On the mask tab it offers 256 colours,
  // elsewhere 257.
  if (ActiveDocument) {
    palette.SetColorCount(ActiveDocument->TabIndex() == tabMask ? 256 : 257);
    palette.SpeedButton8->setVisible(ActiveDocument->ColorLabelTag == 1 || ActiveDocument->ColorLabelTag == 3);
  }
  palette.QelBtn1.Color = WinColor(Color1);
  palette.QelBtn1.Color2 = WinColor(Color2);
  palette.CurrentColor = WinColor(Color1);
  palette.LeftColor = WinColor(Color1);
  palette.RightColor = WinColor(Color2);
  if (RunColorPalette) RunColorPalette(palette);
  Color1 = Color32(palette.QelBtn1.Color);
  Color2 = Color32(palette.QelBtn1.Color2);
  RedrawPreview();
}

void TFillPalette::SpeedButton9Click() {
  // The list runs as a pop-up while this call waits, so the button can be clicked again. The
  // second click only asks the open list to close as cancelled; the first call then goes on.
  if (gradientList_) {
    gradientList_->ModalResult = 2;
    return;
  }
  TGradientform list(this);
  gradientList_ = &list;
  // The list lives on the stack, so the pointer must be cleared on every way out, an exception
  // included. Otherwise OK and Cancel would stay blocked.
  struct TForget {
    TGradientform*& list;
    ~TForget() { list = nullptr; }
  } forget{gradientList_};
  const int result = RunGradientList ? RunGradientList(list) : 2;
  // OK without a chosen sample (Enter, the Ok button) changes nothing either.
  if (result != 1 || list.ItemIndex() < 0) return;
  // The predefined gradients have no button here, so none may stay pressed.
  for (QToolButton* b : GradientButtons) b->setChecked(false);
  ShowAngleControls(true);
  // List rows count from 0 and style codes from kFirstGradientCode, so row 2 gives
  // kFirstGradientCode + 2.
  GradientStyle = list.ItemIndex() + TGradientform::kFirstGradientCode;
  GradientCentre = TPoint{Preview().Width() / 2, Preview().Height() / 2};
  RedrawGradient();
  CheckBox1->setChecked(true);
  CheckBox2->setChecked(false);
}

void TFillPalette::BitBtn1Click() {
  // Ignored while the gradient list is open, as the dialog must not end beneath a pop-up that is
  // still running in SpeedButton9Click.
  if (!gradientList_) done(1);
}

void TFillPalette::BitBtn2Click() {
  if (!gradientList_) done(2);
}

// Qt calls this for Esc and for closing the window. Passing it on gives them the same guard and
// the code 2 instead of QDialog's own 0.
void TFillPalette::reject() { BitBtn2Click(); }

void TFillPalette::BitBtn3Click() {
  if (gradientList_) gradientList_->ModalResult = 2;
  ApplicationHelpContext(kHelpContext);
}

void TFillPalette::changedir1Click() {
  // The chooser starts from the current folder and writes its answer into the copy, so a cancelled
  // choice leaves TextureDir alone.
  std::string folder = TextureDir;
  if (!ChooseFolder || !ChooseFolder(folder)) return;
  TextureDir = folder;
  FillPatternList();
}

// Sets the flag without redrawing; the preview shows it at the next pattern fill.
void TFillPalette::TilePattern1Click() { Preview().PatternTile = TilePattern1->isChecked(); }

void TFillPalette::SpeedButton4Click() {
  TFileRequest request;
  request.Caption = request.DialogTitle = "Select an Image to use as a pattern";
  request.Filter = "Bitmap (BMP)|*.BMP;";
  request.MultiSelect = false;
  request.ProposedName = LastSavePictureName;
  request.DialogFilter = "Bitmap (BMP)|*.BMP";
  request.PictureDialog = true;
  request.InitialDir = request.DialogInitialDir = BrowserHost().ImageDir();
  if (!ChooseFiles || !ChooseFiles(request)) return;
  // The copies in the pattern folder are listed, not the files chosen. They are appended, so the
  // last row is the newest one; if nothing was copied, the last row already there is selected.
  for (const std::string& path : CopyIntoFolder(request.Files, TextureDir))
    ListBox1->addItem(QString::fromStdString(path));
  if (ListBox1->count() == 0) return;
  ListBox1->setCurrentRow(ListBox1->count() - 1);
  RedrawPattern();
  ListBox1->show();
}

void TFillPalette::MVSpeedButton2Click() {
  // The dialog is disabled while the question is open, and the destructor enables it again on each
  // early return.
  setEnabled(false);
  struct TEnableAgain {
    QWidget* w;
    ~TEnableAgain() { w->setEnabled(true); }
  } enableAgain{this};
  const std::string path = SelectedPattern();
  if (path.empty() || !FileExistsAny(path)) return;
  if (!AskYesNo("Delete Pattern", "Delete Pattern " + FileNameOf(path) + "?")) return;
  // The row goes only once the file is deleted, so the list keeps matching the folder.
  if (!DeleteListedFile(path)) return;
  // takeItem gives up ownership of the item, so it has to be deleted here.
  delete ListBox1->takeItem(ListBox1->currentRow());
  if (ListBox1->count() == 0) return;
  ListBox1->setCurrentRow(0);
  RedrawPattern();
}

void TFillPalette::SpeedButton7Click() {
  // Needs a selected row, so that a caller seeing code 3 can ask SelectedPattern which file to
  // edit.
  if (ListBox1->currentRow() >= 0) done(3);
}

// The flags are copied before the base class ends the modal loop, so they are ready when ShowModal
// returns. This happens for each result code, Cancel included.
void TFillPalette::done(int result) {
  SyncStyleFlags();
  QDialog::done(result);
}

// Hollow is independent of the two fill flags; with both of those false the fill is a plain
// colour.
void TFillPalette::SyncStyleFlags() {
  TBitmap32& preview = Preview();
  preview.UseGradient = CheckBox1->isChecked();
  preview.UsePattern = CheckBox2->isChecked();
  preview.Hollow = RadioButton2->isChecked();
  preview.PatternTile = TilePattern1->isChecked();
}

}  // namespace brm
