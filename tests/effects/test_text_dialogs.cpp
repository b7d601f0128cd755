// The text dialog, the character map and the rich-text import: alignment against edge styles,
// the memo's lines as a typed text, insertion at the caret, the character map's layout and
// codes, text and rich-text files, and the plain text of RTF.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolButton>
#include <fstream>
#include <string>
#include <tuple>

#include "common/test_util.h"
#include "effects/text/char_map_form.h"
#include "effects/text/label_form.h"
#include "effects/text/rtf_text.h"

namespace brm {
namespace {

// The default program folder does not exist, so a bare file name cannot be found there by
// accident; tests that need the folder pass their own.
TLabelFormSetting LabelSettingForTest(const std::string& dir = "/nonexistent") {
  TLabelFormSetting s;
  s.Font.Name = "Arial";
  s.Font.Size = 10;
  s.ProgramDir = dir;
  s.HasDocument = true;
  return s;
}

void PutCaret(QPlainTextEdit& memo, int line, int column) {
  const QTextBlock block = memo.document()->findBlockByNumber(line);
  QTextCursor c(block);
  c.setPosition(block.position() + column);
  memo.setTextCursor(c);
}

// ---------------------------------------------------------------- the text dialog

TEST(LabelForm, AnyStyleButHardEdgePressesAlignLeftAndLocksTheAlignment) {
  TLabelForm form(nullptr, LabelSettingForTest());
  EXPECT_EQ(form.windowTitle().toStdString(), "Enter the text below...");
  EXPECT_TRUE(form.SpeedButton6->isChecked());
  // The form is not shown here; isVisibleTo tells whether the box would appear if it were. Both
  // boxes are hidden yet checked.
  EXPECT_FALSE(form.SRCheckBox3->isVisibleTo(&form));
  EXPECT_TRUE(form.SRCheckBox3->isChecked());
  EXPECT_FALSE(form.SRCheckBox2->isVisibleTo(&form));
  EXPECT_TRUE(form.SRCheckBox2->isChecked());
  for (int style = 1; style <= 4; ++style) {
    SCOPED_TRACE(style);
    // Style 0 comes first in each round because the round before left the buttons locked, and
    // click() does nothing on a disabled button. Right is then pressed so that the return to left
    // is a real change.
    form.ComboBox1->setCurrentIndex(0);
    form.ComboBox1Change();
    form.SpeedButton4->click();
    ASSERT_EQ(form.Alignment(), mvRight);
    form.ComboBox1->setCurrentIndex(style);
    form.ComboBox1Change();
    EXPECT_TRUE(form.SpeedButton6->isChecked());
    EXPECT_EQ(form.Alignment(), mvLeft);
    for (QToolButton* b : {form.SpeedButton6, form.SpeedButton5, form.SpeedButton4}) EXPECT_FALSE(b->isEnabled());
  }
  // Going back to style 0 unlocks the buttons.
  form.ComboBox1->setCurrentIndex(0);
  form.ComboBox1Change();
  for (QToolButton* b : {form.SpeedButton6, form.SpeedButton5, form.SpeedButton4}) EXPECT_TRUE(b->isEnabled());
}

// The three alignment buttons stay down once pressed, one at a time, and the last pressed gives
// the text its alignment; pressing it again keeps it down.
TEST(LabelForm, EachAlignmentButtonStaysDownAloneAndGivesItsAlignment) {
  TLabelForm form(nullptr, LabelSettingForTest());
  // The buttons and alignments are matched by index. The form opens with the left one down, so the
  // sequence starts with the centre to make the first press a change.
  QToolButton* const buttons[3] = {form.SpeedButton6, form.SpeedButton5, form.SpeedButton4};
  const TTextDir dirs[3] = {mvLeft, mvCenter, mvRight};
  for (int pressed : {1, 2, 0, 2, 2, 1}) {
    buttons[pressed]->click();
    EXPECT_EQ(form.Alignment(), dirs[pressed]) << pressed;
    for (int b = 0; b < 3; ++b) EXPECT_EQ(buttons[b]->isChecked(), b == pressed) << pressed << " " << b;
  }
}

TEST(LabelForm, TheMemosLinesBecomeATextWithCarriageReturnsBetweenThem) {
  // One final line break is dropped, while empty lines at the start are kept as carriage returns.
  struct Case {
    const char* memo;
    const char* typed;
  } cases[] = {{"one\ntwo\nthree", "one\rtwo\rthree"}, {"one\ntwo\n", "one\rtwo"}, {"", ""}, {"\n\nx", "\r\rx"}};
  for (const Case& c : cases) {
    TLabelForm form(nullptr, LabelSettingForTest());
    form.Memo1->setPlainText(QString::fromUtf8(c.memo));
    EXPECT_EQ(form.TypedText(), c.typed) << c.memo;
  }
  TLabelForm form(nullptr, LabelSettingForTest());
  // The way back: carriage returns split the text into the memo's lines, and reading it again
  // gives the same text.
  form.SetTypedText("a\rb\rc");
  EXPECT_EQ(form.Memo1->document()->blockCount(), 3);
  EXPECT_EQ(form.TypedText(), "a\rb\rc");
}

TEST(LabelForm, InsertingAtTheCaretLeavesTheCaretRightAfterTheInsertion) {
  TLabelForm form(nullptr, LabelSettingForTest());
  form.Memo1->setPlainText("one\ntwo\nthree");
  PutCaret(*form.Memo1, 2, 2);
  form.InsertTextAtPos("\xE2\x82\xAC");  // the euro sign
  EXPECT_EQ(form.TypedText(),
            "one\rtwo\rth\xE2\x82\xAC"
            "ree");
  // The euro sign is three bytes in UTF-8 but a single character in the memo, so the caret moves
  // from column 2 to 3. The second insertion shows that typing goes on from there, between the
  // sign and "ree".
  EXPECT_EQ(form.Memo1->textCursor().blockNumber(), 2);
  EXPECT_EQ(form.Memo1->textCursor().positionInBlock(), 3);
  form.InsertTextAtPos("!");
  EXPECT_EQ(form.TypedText(), "one\rtwo\rth\xE2\x82\xAC!ree");
  EXPECT_EQ(form.Memo1->textCursor().positionInBlock(), 4);
}

TEST(LabelForm, TheCharacterMapInsertsTheChosenCharacter) {
  struct Case {
    // A row stands for the code 32 higher: row 33 is 65, "A". Codes from 128 follow Windows-1252,
    // so row 96 (128) gives the euro sign, and the character arrives in the memo as UTF-8.
    int row;
    const char* inserted;
  } cases[] = {{0, " "}, {96, "\xE2\x82\xAC"}, {33, "A"}, {223, "\xC3\xBF"}};
  for (const Case& c : cases) {
    TLabelForm form(nullptr, LabelSettingForTest());
    form.Memo1->setPlainText("ab");
    PutCaret(*form.Memo1, 0, 1);
    std::string title;
    // This replaces the modal loop: it picks a row as a user would and returns 1 for OK. If some
    // other dialog came up, the cast would fail and it would answer 2, cancelling.
    form.RunModal = [&](QDialog& d) {
      auto* map = dynamic_cast<TCharForm*>(&d);
      if (!map) return 2;
      title = map->windowTitle().toStdString();
      map->ListBox1->setCurrentRow(c.row);
      return 1;
    };
    form.SpeedButton2Click();
    EXPECT_EQ(title, "Select a Character");
    EXPECT_EQ(form.TypedText(), std::string("a") + c.inserted + "b") << c.row;
  }
  // Cancel inserts nothing.
  TLabelForm form(nullptr, LabelSettingForTest());
  form.Memo1->setPlainText("ab");
  // A row is chosen here too, so only the result of 2 keeps the text unchanged.
  form.RunModal = [](QDialog& d) {
    static_cast<TCharForm&>(d).ListBox1->setCurrentRow(5);
    return 2;
  };
  form.SpeedButton2Click();
  EXPECT_EQ(form.TypedText(), "ab");
}

TEST(LabelForm, TheDirectionButtonsAndExtrusionChangeThePreview) {
  TLabelForm form(nullptr, LabelSettingForTest());
  EXPECT_EQ(form.PreviewBitmap().Width(), 60);
  EXPECT_EQ(form.PreviewBitmap().Height(), 50);
  EXPECT_EQ(form.PreviewDirection, (TPoint{1, -1}));
  // The pixels are copied out, because the form redraws the preview and a reference would show the
  // new picture on both sides of a comparison.
  auto pixels = [&] {
    const TBitmap32& b = form.PreviewBitmap();
    return std::vector<TColor32>(b.Bits(), b.Bits() + b.Width() * b.Height());
  };
  const auto flat = pixels();
  // The depth is set before extrusion is switched on, so the extruded preview has something to
  // differ by.
  form.SpinEdit6->setValue(6);
  form.SRCheckBox1->click();
  EXPECT_TRUE(form.SRCheckBox1->isChecked());
  const auto extruded = pixels();
  EXPECT_NE(extruded, flat);
  struct Case {
    QToolButton* button;
    TPoint dir;
  } cases[] = {{form.spSkinSpeedButton1, {1, 1}},
               {form.spSkinSpeedButton2, {-1, 1}},
               {form.spSkinSpeedButton3, {-1, -1}},
               {form.spSkinSpeedButton4, {1, -1}}};
  // The last button restores the opening direction (1, -1), the one the extruded picture was taken
  // with. Pressing the first button afterwards is therefore a change of direction, and the pixels
  // must differ.
  for (const Case& c : cases) {
    c.button->click();
    EXPECT_EQ(form.PreviewDirection, c.dir);
  }
  form.spSkinSpeedButton1->click();
  EXPECT_NE(pixels(), extruded);
}

TEST(LabelForm, AClickOnThe3DGroupChecksExtrude) {
  TLabelForm form(nullptr, LabelSettingForTest());
  EXPECT_FALSE(form.SRCheckBox1->isChecked());
  form.spSkinGroupBox2Click();
  EXPECT_TRUE(form.SRCheckBox1->isChecked());
}

TEST(LabelForm, TextFilesGoIntoTheMemoAndRichTextIntoTheRichTextBox) {
  test::TTempDir dir;
  const std::string folder = dir.Path();
  {
    // Binary mode keeps the carriage return and the single byte 80 as written. That byte is the
    // euro sign in Windows-1252, and the memo must show it as such; the CR LF pair must give one
    // line break, not two.
    std::ofstream(folder + "/note.txt", std::ios::binary) << "first\r\nsecond \x80";
    std::ofstream(folder + "/Letter.RTF", std::ios::binary)
        << "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Dear \\b Sir\\b0\\par Yours\\par}";
  }
  TLabelForm form(nullptr, LabelSettingForTest(folder));
  // A name that names no file changes nothing; a bare name is looked for in the program's folder.
  form.Memo1->setPlainText("kept");
  // Setting the file name is enough to load the file; no button is pressed.
  form.FileEdit->setText(QString::fromStdString(folder + "/missing.txt"));
  EXPECT_EQ(form.TypedText(), "kept");
  form.FileEdit->setText("note.txt");
  EXPECT_EQ(form.TypedText(), "first\rsecond \xE2\x82\xAC");
  EXPECT_TRUE(form.Memo1->isVisibleTo(&form));

  // The extension is in capitals, and still the rich-text box takes the memo's place and the
  // alignment buttons disappear.
  form.FileEdit->setText(QString::fromStdString(folder + "/Letter.RTF"));
  EXPECT_TRUE(form.RichEdit1->isVisibleTo(&form));
  EXPECT_FALSE(form.Memo1->isVisibleTo(&form));
  for (QToolButton* b : {form.SpeedButton6, form.SpeedButton5, form.SpeedButton4}) EXPECT_FALSE(b->isVisibleTo(&form));
  // The closing \par adds no empty line at the end, and the bold switches leave no trace in the
  // plain text.
  EXPECT_EQ(form.RichEdit1->toPlainText().toStdString(), "Dear Sir\nYours");
  // The rich text is what the dialog hands back.
  EXPECT_EQ(form.TypedText(), "Dear Sir\rYours");
}

// Rich text is told by the name's last four characters in any case: a name that is only ".rtf"
// qualifies, a shorter one or one that ends otherwise is read as plain text.
TEST(LabelForm, OnlyNamesEndingInDotRtfAreReadAsRichText) {
  test::TTempDir dir;
  // The same contents go into each file, so only the name can decide how it is read.
  const std::string rich = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Rich \\b text\\b0\\par}";
  struct Case {
    const char* name;
    bool rich;
  };
  const Case cases[] = {{".rtf", true},  {".RtF", true},       {"rtf", false},
                        {"a.rtf", true}, {"a.rtf.txt", false}, {"a.rtfx", false}};
  for (const Case& c : cases) std::ofstream(dir / c.name, std::ios::binary) << rich;
  // Bare names are found in the current folder before the program's.
  struct TCurrent {
    // The destructor puts the old folder back even when an assertion leaves the test early. It is
    // declared after the temporary folder and so destroyed before it, which means the process has
    // left that folder by the time it is removed.
    QString before = QDir::currentPath();
    ~TCurrent() { QDir::setCurrent(before); }
  } current;
  ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(dir.Path())));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TLabelForm form(nullptr, LabelSettingForTest());
    form.FileEdit->setText(c.name);
    EXPECT_EQ(form.RichEdit1->isVisibleTo(&form), c.rich);
    EXPECT_EQ(form.Memo1->isVisibleTo(&form), !c.rich);
    for (QToolButton* b : {form.SpeedButton6, form.SpeedButton5, form.SpeedButton4})
      EXPECT_EQ(b->isVisibleTo(&form), !c.rich);
    // Read as plain text, the file comes back with its braces and control words untouched.
    EXPECT_EQ(form.TypedText(), c.rich ? "Rich text" : rich);
  }
}

// OK is the dialog's default button: Return typed in the file name box ends the dialog with OK,
// Escape with Cancel.
TEST(LabelForm, ReturnIsOkAndEscapeIsCancel) {
  struct Case {
    Qt::Key key;
    bool ok;
  };
  for (const Case& c : {Case{Qt::Key_Return, true}, Case{Qt::Key_Enter, true}, Case{Qt::Key_Escape, false}}) {
    SCOPED_TRACE(c.key);
    TLabelForm form(nullptr, LabelSettingForTest());
    form.show();
    ASSERT_TRUE(form.isVisible());
    EXPECT_TRUE(form.BitBtn2->isDefault());
    // Qt marks the Enter key of the number pad with the keypad modifier, so the event carries it
    // as a real one would.
    QKeyEvent press(QEvent::KeyPress, c.key, c.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    // The key goes to the file name box and not to the dialog: the box lets it pass on to its
    // parent, where the default button or the cancelling takes place. sendEvent returns once it
    // has been handled, so the form can be checked at once.
    QApplication::sendEvent(form.FileEdit, &press);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result() == 1, c.ok);
  }
}

TEST(LabelForm, TheImportChooserFillsTheFileName) {
  test::TTempDir dir;
  const std::string name = dir.Path() + "/a.txt";
  std::ofstream(name) << "imported";
  TLabelForm form(nullptr, LabelSettingForTest(dir.Path()));
  std::string title, folder;
  form.ChooseTextFile = [&](const std::string& t, const std::string& f) {
    title = t;
    folder = f;
    // The chooser's answer ends in a bar, which must not reach the file name box.
    return name + "|";
  };
  form.SpeedButton1Click();
  EXPECT_EQ(title, "Select Text File");
  EXPECT_EQ(folder, dir.Path());
  EXPECT_EQ(form.FileEdit->text().toStdString(), name);
  EXPECT_EQ(form.TypedText(), "imported");
}

// ---------------------------------------------------------------- the character map

TEST(CharForm, HoldsTheCodes32To255InEightRows) {
  TCanvasFont font;
  font.Name = "Arial";
  TCharForm map(nullptr, font);
  // Codes 32 to 255 make 255 - 32 + 1 = 224 items.
  ASSERT_EQ(map.ListBox1->count(), 224);
  EXPECT_EQ(map.ListBox1->item(0)->text().toStdString(), "32");
  EXPECT_EQ(map.ListBox1->item(223)->text().toStdString(), "255");
  EXPECT_EQ(map.ListBox1->font().pointSize(), 8);
  EXPECT_EQ(map.Label1->font().pointSize(), 48);
  EXPECT_EQ(map.Label2->font().pixelSize(), 12);

  // A cell is 18 wide and 16 high, and the items run down columns of eight: item = x / 18 * 8 + y
  // / 16, and the code is 32 more. The point (93, 113) is in column 5, row 7, so item 47, code 79,
  // "O". The points (17, 15) and (18, 0) lie on either side of a cell border.
  struct Case {
    int x, y;
    const char* code;  // the code label
    const char* big;   // the preview
  } cases[] = {
      {0, 0, "#32   ", "  "},
      {17, 15, "#32   ", "  "},
      {0, 16, "#33  !", "! "},
      {18, 0, "#40  (", "( "},
      {5 * 18 + 3, 7 * 16 + 1, "#79  O", "O "},
      {12 * 18, 0, "#128  \xE2\x82\xAC", "\xE2\x82\xAC "},
      {27 * 18, 7 * 16, "#255  \xC3\xBF", "\xC3\xBF "},
  };
  for (const Case& c : cases) {
    map.ListBox1MouseMove(c.x, c.y);
    EXPECT_EQ(map.Label2->text().toStdString(), c.code) << c.x << "," << c.y;
    EXPECT_EQ(map.Label1->text().toStdString(), c.big) << c.x << "," << c.y;
  }
  // The items stand where the mouse finds them: down the eight rows of a column, then on in the next.
  map.ListBox1->doItemsLayout();
  for (const auto& [item, column, row] :
       {std::tuple{0, 0, 0}, std::tuple{7, 0, 7}, std::tuple{8, 1, 0}, std::tuple{47, 5, 7}, std::tuple{223, 27, 7}}) {
    const QRect at = map.ListBox1->visualItemRect(map.ListBox1->item(item));
    EXPECT_EQ(at.topLeft(), QPoint(column * 18, row * 16)) << item;
  }
  // Past the last item (224 and on) the labels stay.
  for (const auto& [x, y] : {std::pair{28 * 18, 0}, std::pair{29 * 18 + 5, 100}, std::pair{40 * 18, 7 * 16}}) {
    map.ListBox1MouseMove(x, y);
    EXPECT_EQ(map.Label2->text().toStdString(), "#255  \xC3\xBF");
  }
}

TEST(CharForm, TheMouseOverTheListAndTheClicksClose) {
  TCanvasFont font;
  TCharForm map(nullptr, font);
  // The point (20, 18) is in column 1, row 1: item 9, code 41. The event goes to the viewport
  // because that is where a Qt item view receives its mouse events.
  QMouseEvent move(QEvent::MouseMove, QPointF(18 + 2, 16 + 2), QPointF(18 + 2, 16 + 2), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QCoreApplication::sendEvent(map.ListBox1->viewport(), &move);
  EXPECT_EQ(map.Label2->text().toStdString(), "#41  )");

  map.ListBox1->setCurrentRow(0);
  map.ListBox1Click();
  EXPECT_EQ(map.result(), 1);
  EXPECT_EQ(map.ChosenCharacter(), " ");
  // The result is cleared between the clicks so that each check sees its own click's outcome: the
  // list accepts with 1, the big label and the panel cancel with 2.
  map.setResult(0);
  map.Label1Click();
  EXPECT_EQ(map.result(), 2);
  map.setResult(0);
  map.EPanel1Click();
  EXPECT_EQ(map.result(), 2);
}

// ---------------------------------------------------------------- rich text

TEST(RtfText, ThePlainTextOfRichText) {
  struct Case {
    const char* rtf;
    const char* text;
  } cases[] = {
      {"{\\rtf1\\ansi Hello\\par World}", "Hello\nWorld"},
      {"{\\rtf1{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl;\\red255\\green0\\blue0;}\\f0\\cf1 Red}", "Red"},
      {"{\\rtf1{\\*\\generator Some Writer;}{\\info{\\author Me}}Body}", "Body"},
      {"{\\rtf1 a\\{b\\}c\\\\d}", "a{b}c\\d"},
      {"{\\rtf1 Price \\'80 5\\line next\\tab x}", "Price \xE2\x82\xAC 5\nnext\tx"},
      {"{\\rtf1\\uc1 \\u8364?\\u-3889?}", "\xE2\x82\xAC\xEF\x83\x8F"},
      {"{\\rtf1\\uc2 \\u233\\'65\\'65!}", "\xC3\xA9!"},
      {"{\\rtf1 bin\\bin3 \x01\x02\x03 end}", "bin end"},
      {"{\\rtf1 {\\b bold} plain\\par\\par}", "bold plain"},
      {"{\\rtf1 cut \\'8", "cut "},
      {"{\\rtf1 caf\\'e9 \\'C9t\\'e9 \\'fc\\'FC}", "caf\xC3\xA9 \xC3\x89t\xC3\xA9 \xC3\xBC\xC3\xBC"},
      {"{\\rtf1 unbalanced}}} tail", "unbalanced tail"},
      {"plain text, not rich", "plain text, not rich"},
  };
  for (const Case& c : cases) EXPECT_EQ(RtfPlainText(c.rtf), c.text) << c.rtf;
}

TEST(RtfText, DeepNestingAndLongControlWordsNeitherCrashNorHang) {
  std::string deep = "{\\rtf1 ";
  // With 200000 open groups, a reader that called itself for each brace could run out of stack.
  deep += std::string(200000, '{') + "x" + std::string(200000, '}');
  EXPECT_EQ(RtfPlainText(deep), "x");
  // The control word's number has 30 digits, more than a 64-bit integer holds. Reading must get
  // past it and still reach the "y".
  std::string word = "{\\rtf1 \\" + std::string(100000, 'a') + "123456789012345678901234567890 y}";
  const std::string plain = RtfPlainText(word);
  EXPECT_EQ(plain.back(), 'y');
  // A binary length beyond the end of the text swallows all that remains, and a lone backslash at
  // the very end yields nothing.
  EXPECT_EQ(RtfPlainText("{\\rtf1 \\bin999999999999 abc}"), "");
  EXPECT_EQ(RtfPlainText("{\\rtf1 \\"), "");
}

}  // namespace
}  // namespace brm
