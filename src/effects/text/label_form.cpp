/*
 * Builds the text entry dialog in code and keeps its controls, two text boxes and a small preview
 * in step. The constructor creates the widgets, connects their signals to the handler methods and
 * ends with FormCreate, which draws the first preview. Text comes from typing, from a file through
 * FileEditChange or from the character map, and whichever box is shown decides what TypedText
 * returns. Font, colours and extrusion settings meet in UpdatePreview, which redraws the whole
 * sample from the current state. The dialog works on its own copy of the settings, so a chosen
 * font is announced outside through OnFontChosen.
 */
#include "effects/text/label_form.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

#include "effects/text/char_map_form.h"
#include "effects/text/rtf_text.h"
#include "palettes/color_palette.h"
#include "platform/ansi_text.h"
#include "platform/file_paths.h"
#include "raster/color32.h"
#include "raster/text_render.h"
#include "shared/controls/shape.h"
#include "shared/help_routing.h"
#include "shared/shared_routines.h"

namespace brm {

namespace {

// In pixels. Image321 and preview_ both take this size, so the picture needs no scaling.
constexpr int32_t kPreviewWidth = 60, kPreviewHeight = 50;

// A group box whose click (outside its controls) is reported.
class TClickGroupBox : public QGroupBox {
 public:
  TClickGroupBox(const QString& title, QWidget* parent, std::function<void()> onClick)
      : QGroupBox(title, parent), onClick_(std::move(onClick)) {}

 protected:
  // The child check boxes and buttons accept their own mouse events, so clearing "Extrude Text"
  // does not also land here and switch it on again.
  void mouseReleaseEvent(QMouseEvent* event) override {
    QGroupBox::mouseReleaseEvent(event);
    // Calling an empty std::function throws, hence the test.
    if (onClick_) onClick_();
  }

 private:
  std::function<void()> onClick_;
};

// The parent owns the new button. Both strings are read as Latin-1, so a literal outside that
// range would show wrong characters.
QToolButton* LabelFormButton(QWidget* parent, const char* text, const char* hint, bool checkable) {
  auto* b = new QToolButton(parent);
  b->setText(QString::fromLatin1(text));
  b->setToolTip(QString::fromLatin1(hint));
  b->setCheckable(checkable);
  return b;
}

// A text file's bytes as UTF-8: UTF-8 as it stands, anything else as the ANSI code page.
std::string TextOfFileBytes(const QByteArray& bytes) {
  // ASCII passes as UTF-8, while a byte 0xE9 followed by a blank is invalid and sends the whole
  // file down the ANSI path. The decoder drops a leading byte order mark.
  QStringDecoder utf8(QStringDecoder::Utf8);
  const QString text = utf8.decode(bytes);
  // decode() converts when its result becomes a QString, so the error state is meaningful only
  // after that assignment.
  if (!utf8.hasError()) return text.toStdString();
  return AnsiToUtf8(bytes.toStdString());
}

// The length test keeps size() - 4 from wrapping around on short names. "notes.Rtf" matches, as
// does a bare ".rtf".
bool EndsWithRtf(const std::string& name) {
  if (name.size() < 4) return false;
  return QString::fromStdString(name.substr(name.size() - 4)).compare(".RTF", Qt::CaseInsensitive) == 0;
}

}  // namespace

// Each widget gets a Qt parent, which deletes it, so the destructor has nothing to free. Initial
// values are set before the signals are connected, and FormCreate comes last because it reads the
// finished controls.
TLabelForm::TLabelForm(QWidget* parent, TLabelFormSetting setting) : QDialog(parent), setting_(std::move(setting)) {
  setWindowTitle("Enter the text below...");
  // CustomizeWindowHint limits the frame to the hints given, so no close button is requested.
  // Escape still rejects the dialog.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setMinimumSize(250, 300);
  resize(564, 382);

  LeftPanel = new QFrame(this);
  FileEdit = new QLineEdit(LeftPanel);
  SpeedButton1 = LabelFormButton(LeftPanel, "...", "Import text from file", false);
  SpeedButton2 = LabelFormButton(LeftPanel, "Characters", "Characters", false);
  SpeedButton6 = LabelFormButton(LeftPanel, "L", "Align Left", true);
  SpeedButton5 = LabelFormButton(LeftPanel, "C", "Center", true);
  SpeedButton4 = LabelFormButton(LeftPanel, "R", "Align Right", true);
  // Exclusive, so pressing one button releases the others. Alignment() relies on at most one being
  // down.
  auto* alignGroup = new QButtonGroup(this);
  for (QToolButton* b : {SpeedButton6, SpeedButton5, SpeedButton4}) alignGroup->addButton(b);
  alignGroup->setExclusive(true);
  SpeedButton6->setChecked(true);
  ComboBox1 = new QComboBox(LeftPanel);
  // The order matters: ComboBox1Change takes index 0 as the hard edge.
  ComboBox1->addItems({"Hard Edge", "Sharp", "Smooth", "Blended", "Fuzzy"});
  ComboBox1->setCurrentIndex(0);
  TextTool = new QPushButton("Font", LeftPanel);
  FontStyleButton = new QPushButton("Select New Font", LeftPanel);
  FontStyleButton->hide();
  // Although hidden, its state still sets the memo's wrap mode in SRCheckBox3Click.
  SRCheckBox3 = new QCheckBox("Word Wrap", LeftPanel);
  SRCheckBox3->setChecked(true);
  SRCheckBox3->hide();
  Panel1 = new QFrame(LeftPanel);
  Memo1 = new QPlainTextEdit(Panel1);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Shares Panel1's layout with the memo. One of the two is hidden at a time, so the other fills
  // the panel.
  RichEdit1 = new QTextEdit(Panel1);
  RichEdit1->hide();
  auto* memoLayout = new QVBoxLayout(Panel1);
  memoLayout->setContentsMargins(0, 0, 0, 0);
  memoLayout->addWidget(Memo1);
  memoLayout->addWidget(RichEdit1);
  spSkinCheckRadioBox1 = new QCheckBox("Place an Outline around the specified Text ", LeftPanel);

  spSkinGroupBox2 = new TClickGroupBox("3D Text", LeftPanel, [this] { spSkinGroupBox2Click(); });
  SRCheckBox1 = new QCheckBox("Extrude Text", spSkinGroupBox2);
  SRCheckBox2 = new QCheckBox("Fade", spSkinGroupBox2);
  SRCheckBox2->setChecked(true);
  SRCheckBox2->hide();
  MVShape2 = new TMVShape(spSkinGroupBox2);
  MVShape2->setFixedSize(24, 20);
  MVShape2->SetColor(0xFF0000);  // blue
  SpeedButton3 = LabelFormButton(spSkinGroupBox2, "...", "Color:", false);
  DepthLabel = new QLabel("Depth:", spSkinGroupBox2);
  SpinEdit6 = new QSpinBox(spSkinGroupBox2);
  SpinEdit6->setRange(1, 255);
  SpinEdit6->setValue(1);
  spSkinSpeedButton1 = LabelFormButton(spSkinGroupBox2, "\\", "", true);
  spSkinSpeedButton2 = LabelFormButton(spSkinGroupBox2, "/", "", true);
  spSkinSpeedButton3 = LabelFormButton(spSkinGroupBox2, "\\", "", true);
  spSkinSpeedButton4 = LabelFormButton(spSkinGroupBox2, "/", "", true);
  auto* directionGroup = new QButtonGroup(this);
  for (QToolButton* b : {spSkinSpeedButton1, spSkinSpeedButton2, spSkinSpeedButton3, spSkinSpeedButton4})
    directionGroup->addButton(b);
  directionGroup->setExclusive(true);
  // Has to agree with the initial PreviewDirection of {1, -1}, because UpdatePreview reads that
  // field and not the buttons.
  spSkinSpeedButton4->setChecked(true);
  auto* group = new QGridLayout(spSkinGroupBox2);
  group->addWidget(SRCheckBox1, 0, 0, 1, 3);
  group->addWidget(SRCheckBox2, 0, 3);
  group->addWidget(new QLabel("Color:", spSkinGroupBox2), 1, 0);
  group->addWidget(MVShape2, 1, 1);
  group->addWidget(SpeedButton3, 1, 2);
  group->addWidget(DepthLabel, 2, 0);
  group->addWidget(SpinEdit6, 2, 1, 1, 2);
  // The four buttons sit at the corners they stand for, so the fourth comes before the third in
  // the lower row.
  auto* directions = new QGridLayout;
  directions->addWidget(spSkinSpeedButton1, 0, 0);
  directions->addWidget(spSkinSpeedButton2, 0, 1);
  directions->addWidget(spSkinSpeedButton4, 1, 0);
  directions->addWidget(spSkinSpeedButton3, 1, 1);
  group->addLayout(directions, 1, 3, 2, 1);

  Image321 = new QLabel(LeftPanel);
  Image321->setFixedSize(kPreviewWidth, kPreviewHeight);

  auto* left = new QVBoxLayout(LeftPanel);
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(new QLabel("Text File:", LeftPanel));
  fileRow->addWidget(FileEdit, 1);
  fileRow->addWidget(SpeedButton1);
  left->addLayout(fileRow);
  auto* textRow = new QHBoxLayout;
  textRow->addWidget(new QLabel("Text:", LeftPanel));
  textRow->addWidget(SpeedButton2);
  // The widgets are of different classes, so the element type cannot be deduced and is spelled
  // out.
  for (QWidget* w : std::initializer_list<QWidget*>{SpeedButton6, SpeedButton5, SpeedButton4, ComboBox1, TextTool,
                                                    FontStyleButton, SRCheckBox3})
    textRow->addWidget(w);
  textRow->addStretch();
  left->addLayout(textRow);
  left->addWidget(Panel1, 1);
  left->addWidget(spSkinCheckRadioBox1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(spSkinGroupBox2, 1);
  auto* previewColumn = new QVBoxLayout;
  previewColumn->addWidget(new QLabel("Preview:", LeftPanel));
  previewColumn->addWidget(Image321);
  previewColumn->addStretch();
  bottom->addLayout(previewColumn);
  left->addLayout(bottom);

  BitBtn2 = new QPushButton("OK", this);
  BitBtn3 = new QPushButton("Cancel", this);
  BitBtn1 = new QPushButton("&Help", this);
  BitBtn2->setDefault(true);
  auto* right = new QVBoxLayout;
  for (QPushButton* b : {BitBtn2, BitBtn3, BitBtn1}) right->addWidget(b);
  right->addStretch();
  auto* whole = new QHBoxLayout(this);
  whole->addWidget(LeftPanel, 1);
  whole->addLayout(right);

  // Defaults for the replaceable calls. ChooseFont and OnFontChosen get none here, so
  // FontStyleButtonClick tests them before use.
  RunColorPalette = [](TColorPalette& p) { return p.Popup(p.x(), p.y()); };
  RunModal = [](QDialog& d) { return d.exec() == 1 ? 1 : 2; };
  // Cancel gives a null QString, which becomes the empty name that SpeedButton1Click ignores.
  ChooseTextFile = [this](const std::string& title, const std::string& folder) {
    return QFileDialog::getOpenFileName(this, QString::fromStdString(title), QString::fromStdString(folder),
                                        "Text File (TXT) (*.TXT *.txt *.RTF *.rtf);;All files (*)")
        .toStdString();
  };

  connect(BitBtn2, &QPushButton::clicked, this, [this] { done(1); });
  connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  connect(SpeedButton6, &QToolButton::clicked, this, [this] { SpeedButton6Click(); });
  connect(SpeedButton5, &QToolButton::clicked, this, [this] { SpeedButton5Click(); });
  connect(SpeedButton4, &QToolButton::clicked, this, [this] { SpeedButton4Click(); });
  // activated and clicked report user actions only, so code that sets these controls must call the
  // handler or UpdatePreview itself. valueChanged and textChanged also fire on changes made by
  // code.
  connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Change(); });
  connect(SRCheckBox3, &QCheckBox::clicked, this, [this] { SRCheckBox3Click(); });
  connect(spSkinCheckRadioBox1, &QCheckBox::clicked, this, [this] { SRCheckBox3Click(); });
  connect(SRCheckBox1, &QCheckBox::clicked, this, [this] { UpdatePreview(); });
  connect(SRCheckBox2, &QCheckBox::clicked, this, [this] { UpdatePreview(); });
  connect(SpinEdit6, &QSpinBox::valueChanged, this, [this] { UpdatePreview(); });
  connect(spSkinSpeedButton1, &QToolButton::clicked, this, [this] { spSkinSpeedButton1Click(); });
  connect(spSkinSpeedButton2, &QToolButton::clicked, this, [this] { spSkinSpeedButton2Click(); });
  connect(spSkinSpeedButton3, &QToolButton::clicked, this, [this] { spSkinSpeedButton3Click(); });
  connect(spSkinSpeedButton4, &QToolButton::clicked, this, [this] { spSkinSpeedButton4Click(); });
  connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
  connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
  connect(FileEdit, &QLineEdit::textChanged, this, [this] { FileEditChange(); });
  connect(TextTool, &QPushButton::clicked, this, [this] { FontStyleButtonClick(); });
  connect(FontStyleButton, &QPushButton::clicked, this, [this] { FontStyleButtonClick(); });
  FormCreate();
}

TLabelForm::~TLabelForm() = default;

// PreviewTextColor must be set before the first drawing, since UpdatePreview uses it in place of
// the font's own colour.
void TLabelForm::FormCreate() {
  preview_.SetSize(kPreviewWidth, kPreviewHeight);
  preview_.Clear(Color32(setting_.MemoColor));
  PreviewTextColor = setting_.Font.Color;
  UpdatePreview();
}

void TLabelForm::BitBtn3Click() { done(2); }

void TLabelForm::BitBtn1Click() { ApplicationHelpContext(kHelpContext); }

// Aligns both boxes, whichever is shown, and leaves the buttons alone; SetAlignment moves those.
// The memo is aligned through its document's default option, which is read, changed and written
// back to keep its other settings.
void TLabelForm::SetMemoAlignment(TTextDir dir) {
  const Qt::Alignment a = dir == mvCenter ? Qt::AlignHCenter : dir == mvRight ? Qt::AlignRight : Qt::AlignLeft;
  QTextOption option = Memo1->document()->defaultTextOption();
  option.setAlignment(a);
  Memo1->document()->setDefaultTextOption(option);
  // A separate cursor selects the whole document, so the user's caret and selection stay put.
  // Merging changes the alignment and keeps the paragraphs' other properties.
  QTextCursor all(RichEdit1->document());
  all.select(QTextCursor::Document);
  QTextBlockFormat format;
  format.setAlignment(a);
  all.mergeBlockFormat(format);
  RichEdit1->setAlignment(a);
}

void TLabelForm::SpeedButton6Click() { SetMemoAlignment(mvLeft); }
void TLabelForm::SpeedButton5Click() { SetMemoAlignment(mvCenter); }
void TLabelForm::SpeedButton4Click() { SetMemoAlignment(mvRight); }

// Reads the buttons, not the text boxes; left is also the answer when no button is down.
TTextDir TLabelForm::Alignment() const {
  if (SpeedButton5->isChecked()) return mvCenter;
  if (SpeedButton4->isChecked()) return mvRight;
  return mvLeft;
}

// setChecked emits no clicked signal, so the text boxes have to be aligned by an explicit call.
void TLabelForm::SetAlignment(TTextDir dir) {
  (dir == mvCenter ? SpeedButton5 : dir == mvRight ? SpeedButton4 : SpeedButton6)->setChecked(true);
  SetMemoAlignment(dir);
}

// Left is pressed before the buttons are disabled, so a soft edge style cannot keep an earlier
// alignment: with "Center" down, choosing "Smooth" (index 2) makes Alignment() return mvLeft.
// Going back to index 0 enables the buttons without restoring the old choice.
void TLabelForm::ComboBox1Change() {
  SpeedButton6->setChecked(true);
  const bool hardEdge = ComboBox1->currentIndex() == 0;
  for (QToolButton* b : {SpeedButton6, SpeedButton5, SpeedButton4}) b->setEnabled(hardEdge);
  SetMemoAlignment(mvLeft);
}

void TLabelForm::SRCheckBox3Click() {
  Memo1->setLineWrapMode(SRCheckBox3->isChecked() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

// A click on the frame switches extrusion on and never off; clearing it takes the check box
// itself.
void TLabelForm::spSkinGroupBox2Click() {
  SRCheckBox1->setChecked(true);
  UpdatePreview();
}

// In these four handlers x is 1 for the left buttons and -1 for the right ones, y is 1 for the
// upper and -1 for the lower ones. Code that assigns PreviewDirection directly has to call
// UpdatePreview afterwards.
void TLabelForm::spSkinSpeedButton1Click() {
  PreviewDirection = {1, 1};
  UpdatePreview();
}
void TLabelForm::spSkinSpeedButton2Click() {
  PreviewDirection = {-1, 1};
  UpdatePreview();
}
void TLabelForm::spSkinSpeedButton3Click() {
  PreviewDirection = {-1, -1};
  UpdatePreview();
}
void TLabelForm::spSkinSpeedButton4Click() {
  PreviewDirection = {1, -1};
  UpdatePreview();
}

TColor TLabelForm::ExtrusionColor() const { return MVShape2->Color(); }

// Sets both colours of the shape, of which ExtrusionColor reads the first. The preview is not
// redrawn here; that is left to the calling code.
void TLabelForm::SetExtrusionColor(TColor color) {
  MVShape2->SetColor(color);
  MVShape2->SetColor2(color);
}

// Renders the sample into a temporary bitmap and blends it onto fresh paper, so nothing of an
// earlier preview remains. Font and extrusion fields must be set before RenderText is called.
void TLabelForm::UpdatePreview() {
  TBitmap32 text;
  // A copy, so the sample's fixed size of 20 does not replace the size the user chose.
  TCanvasFont font = setting_.Font;
  font.Size = 20;
  font.Height = 0;
  font.Color = PreviewTextColor;
  text.SetFont(font);
  text.TextExtrude = SRCheckBox1->isChecked();
  text.TextExtrudeDepth = SpinEdit6->value();
  text.TextOption3 = SRCheckBox2->isChecked();
  text.ShadowColor = Color32(ExtrusionColor());
  text.TextExtrudeDir = PreviewDirection;
  // Computed from the two fields just stored, so the offsets cannot disagree with direction and
  // depth.
  const TExtrusion e = ExtrusionOf(text.TextExtrudeDir, text.TextExtrudeDepth);
  text.TextExtrudeOffset[0] = e.OffsetX;
  text.TextExtrudeOffset[1] = e.OffsetY;
  text.SetSize(1, 1);
  const TColor32 paper = Color32(setting_.MemoColor);
  RenderText(text, 0, 0, "ABC", 0, Color32(PreviewTextColor), paper, false);
  preview_.SetSize(kPreviewWidth, kPreviewHeight);
  preview_.Clear(paper);
  text.SetDrawMode(dmBlend);
  text.DrawToAt(&preview_, 0, 0);
  // The pixmap takes its own copy of the pixels, so the local image may go out of scope.
  QImage image;
  preview_.AssignTo(image);
  Image321->setPixmap(QPixmap::fromImage(image));
}

// Finds the caret as block number plus column; a block is a paragraph, not a wrapped row. The new
// cursor has no selection, so selected text is kept: with "abc" selected and the caret at its end,
// inserting "x" gives "abcx".
void TLabelForm::InsertTextAtPos(const std::string& s) {
  QTextCursor c = Memo1->textCursor();
  const int32_t line = c.blockNumber();
  const int32_t column = c.positionInBlock();
  const QTextBlock block = Memo1->document()->findBlockByNumber(line);
  QTextCursor at(block);
  at.setPosition(block.position() + column);
  at.insertText(QString::fromStdString(s));
  // insertText has moved this cursor past the new text, which is where the caret belongs.
  Memo1->setTextCursor(at);
}

// Without an active document no palette opens and only the preview is redrawn.
void TLabelForm::SpeedButton3Click() {
  if (setting_.HasDocument) {
    TColorPalette pal(this);
    // The position must be set before RunColorPalette, whose default passes p.x() and p.y() to
    // Popup.
    pal.move(SpeedButton3->mapToGlobal(QPoint(0, SpeedButton3->height())));
    pal.SetColorCount(257);
    pal.CurrentColor = ExtrusionColor();
    pal.QelBtn1.Color = ExtrusionColor();
    pal.LeftColor = ExtrusionColor();
    if (RunColorPalette) RunColorPalette(pal);
    // The colour is taken from QelBtn1, not from the call's result. QelBtn1 starts with the
    // current colour, so a pop-up that leaves it unchanged keeps that colour.
    SetExtrusionColor(pal.QelBtn1.Color);
  }
  UpdatePreview();
}

// Uses setting_.Font, so the map follows a font chosen earlier in this dialog. Cancel, or OK with
// no character chosen, leaves the memo unchanged.
void TLabelForm::SpeedButton2Click() {
  TCharForm map(this, setting_.Font);
  map.setWindowTitle("Select a Character");
  if (RunModal && RunModal(map) == 1) {
    const std::string ch = map.ChosenCharacter();
    if (!ch.empty()) InsertTextAtPos(ch);
  }
}

// Does not read the file itself: setting the name in FileEdit fires textChanged, and
// FileEditChange does the import.
void TLabelForm::SpeedButton1Click() {
  try {
    // A missing chooser counts as Cancel. Bars at the end are then stripped, so "a.txt||" becomes
    // "a.txt" and a name made only of bars is ignored.
    std::string name = ChooseTextFile ? ChooseTextFile("Select Text File", setting_.ProgramDir) : std::string();
    while (!name.empty() && name.back() == '|') name.pop_back();
    if (!name.empty()) FileEdit->setText(QString::fromStdString(name));
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
  }
}

// Runs on every change of the name, also while it is being typed, so a name that is not yet a
// readable file returns quietly and leaves both boxes as they were.
void TLabelForm::FileEditChange() {
  std::string name = FileEdit->text().toStdString();
  if (name.empty()) return;
  // A name that is a file as given wins; otherwise it is looked for under ProgramDir.
  if (!QFileInfo(QString::fromStdString(name)).isFile()) name = JoinPath(setting_.ProgramDir, name);
  const QFileInfo info(QString::fromStdString(name));
  if (!info.isFile()) return;
  QFile file(info.filePath());
  if (!file.open(QIODevice::ReadOnly)) return;
  const QByteArray bytes = file.readAll();
  if (EndsWithRtf(name)) {
    // Rich text is reduced to plain text before it is shown. Swapping the visible box also
    // switches the source that TypedText reads.
    RichEdit1->setPlainText(QString::fromStdString(RtfPlainText(bytes.toStdString())));
    RichEdit1->show();
    Memo1->hide();
    for (QToolButton* b : {SpeedButton6, SpeedButton5, SpeedButton4}) b->hide();
  } else {
    // Lines end at carriage returns in stored text; the memo keeps one line end.
    QString text = QString::fromStdString(TextOfFileBytes(bytes));
    // Pairs go first; replacing single returns first would turn "a\r\nb" into two line ends.
    text.replace("\r\n", "\n").replace('\r', '\n');
    Memo1->setPlainText(text);
    RichEdit1->hide();
    Memo1->show();
    for (QToolButton* b : {SpeedButton6, SpeedButton5, SpeedButton4}) b->show();
    Memo1->setFocus();
  }
}

void TLabelForm::FontStyleButtonClick() {
  if (setting_.HasDocument && ChooseFont) {
    // The chooser edits a copy that carries the preview's colour, so on Cancel setting_ stays as
    // it was.
    TCanvasFont font = setting_.Font;
    font.Color = PreviewTextColor;
    if (ChooseFont(font)) {
      setting_.Font = font;
      PreviewTextColor = font.Color;
      QFont memoFont(QString::fromStdString(font.Name));
      // Qt requires a point size above zero, so for other values the memo keeps the default size.
      if (font.Size > 0) memoFont.setPointSize(font.Size);
      memoFont.setBold(font.Style & fsBold);
      memoFont.setItalic(font.Style & fsItalic);
      Memo1->setFont(memoFont);
      // Called after setting_ and the memo have the new font, so the receiver finds the dialog up
      // to date.
      if (OnFontChosen) OnFontChosen(font);
    }
  }
  UpdatePreview();
}

// exec() returns 0 when the dialog is rejected, as by Escape; anything but 1 counts as Cancel.
int TLabelForm::ShowModal() { return exec() == 1 ? 1 : 2; }

std::string TLabelForm::TypedText() const {
  // isVisibleTo(this) ignores whether the dialog itself is on screen, so the choice still holds
  // after it has closed, when isVisible() would be false for both boxes.
  const QString text = RichEdit1->isVisibleTo(this) ? RichEdit1->toPlainText() : Memo1->toPlainText();
  std::string out = text.toStdString();
  // A last line end starts no line of its own, as in a list of lines.
  if (!out.empty() && out.back() == '\n') out.pop_back();
  // Replacing single bytes is sound in UTF-8, where a line feed byte is never part of a longer
  // character.
  for (char& c : out)
    if (c == '\n') c = '\r';
  return out;
}

// Turns the returns written by TypedText back into line feeds, so "a\rb" shows as two lines.
void TLabelForm::SetTypedText(const std::string& text) {
  QString t = QString::fromStdString(text);
  t.replace("\r\n", "\n").replace('\r', '\n');
  Memo1->setPlainText(t);
}

}  // namespace brm
