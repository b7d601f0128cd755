/*
 * Shows an HTML tutorial and steps through it by scrolling to named anchors. Showing the window
 * runs the file choice, the load and the font adjustment, in that order; after that the two
 * buttons drive everything through the step counter. The document itself is the only record of
 * which steps exist, so each move looks the anchor up again, and the button labels follow from
 * whether a neighbouring step is found.
 */
#include "palettes/assistant_player.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

namespace brm {

TWzdPopupForm* WzdPopupForm = nullptr;

namespace {

// The position of the first character that carries the named anchor; -1 when none does.
int32_t AssistantAnchorPosition(const QTextDocument& doc, const QString& name) {
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (fragment.isValid() && fragment.charFormat().anchorNames().contains(name)) return fragment.position();
    }
  return -1;
}

QString StepName(int32_t n) { return "Step" + QString::number(n); }

}  // namespace

TWzdPopupForm::TWzdPopupForm(QWidget* owner) : QWidget(owner, Qt::Window) {
  setObjectName("WzdPopupForm");
  setWindowTitle("Assistant...");
  auto* layout = new QVBoxLayout(this);
  RichViewEdit1 = new QTextBrowser(this);
  RichViewEdit1->setObjectName("RichViewEdit1");
  RichViewEdit1->setReadOnly(true);
  RichViewEdit1->setOpenLinks(false);
  RichViewEdit1->setMinimumSize(354, 283);
  layout->addWidget(RichViewEdit1, 1);
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName("Memo1");
  Memo1->setReadOnly(true);
  Memo1->setMaximumHeight(48);
  layout->addWidget(Memo1);
  auto* buttons = new QHBoxLayout;
  spSkinButton1 = new QPushButton("Prev Step", this);
  spSkinButton1->setObjectName("spSkinButton1");
  QelBitBtn1 = new QPushButton("Next Step", this);
  QelBitBtn1->setObjectName("QelBitBtn1");
  QelBitBtn1->setDefault(true);
  buttons->addStretch(1);
  buttons->addWidget(spSkinButton1);
  buttons->addWidget(QelBitBtn1);
  layout->addLayout(buttons);
  connect(QelBitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  connect(spSkinButton1, &QPushButton::clicked, this, [this] { spSkinButton1Click(); });
  // A link inside the assistant moves to its anchor; a web address opens in the desktop's browser.
  connect(RichViewEdit1, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
    if (url.scheme() == "http" || url.scheme() == "https")
      QDesktopServices::openUrl(url);
    else if (url.hasFragment() && url.path().isEmpty())
      RichViewEdit1->scrollToAnchor(url.fragment());
  });
  resize(380, 380);
  if (QScreen* screen = QGuiApplication::primaryScreen()) move(screen->availableGeometry().center() - rect().center());
  FormCreate();
}

void TWzdPopupForm::FormCreate() {
  Step = 1;
  spSkinButton1->setEnabled(false);
}

void TWzdPopupForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Spontaneous show events come from the window system, for instance when a minimized window is
  // restored; the file is asked for only when the program itself shows the window.
  if (!event->spontaneous()) FormShow();
}

void TWzdPopupForm::FormShow() {
  std::string chosen;
  if (ChooseFile && ChooseFile(chosen)) {
    // The selector's name ends with its list separator.
    if (chosen.find('|') != std::string::npos) chosen.pop_back();
    FileName = chosen;
    LoadFile(FileName);
    RichViewEdit1->show();
    Memo1->hide();
  } else {
    RichViewEdit1->hide();
    Memo1->show();
    Memo1->setPlainText("No Assistant Selected");
    // "Close" needs no handler of its own: with nothing loaded, BitBtn1Click finds no further step
    // and hides the window.
    QelBitBtn1->setText("Close");
  }
  // A size of 12 adds 3 points. This follows LoadFile because it rewrites the formats of the text
  // then in the document, which setHtml would replace.
  if (TextStyleFontSize != 8) ShiftFontSizes(TextStyleFontSize - 9);
}

void TWzdPopupForm::LoadFile(const std::string& fileName) {
  QFile file(QString::fromStdString(fileName));
  QString html;
  if (file.open(QIODevice::ReadOnly)) html = QString::fromUtf8(file.readAll());
  // Pictures named in the assistant are found beside it.
  RichViewEdit1->setSearchPaths({QFileInfo(file).absolutePath()});
  RichViewEdit1->setHtml(html);
  RichViewEdit1->verticalScrollBar()->setValue(0);
}

void TWzdPopupForm::ShiftFontSizes(int32_t delta) {
  QTextDocument* doc = RichViewEdit1->document();
  QFont base = doc->defaultFont();
  // A font sized in pixels reports a point size of -1 and is left alone. The floor of 1 keeps a
  // negative shift from reaching a size that is not valid.
  if (base.pointSizeF() > 0) base.setPointSizeF(std::max(1.0, base.pointSizeF() + delta));
  doc->setDefaultFont(base);
  // Every run of text with a size of its own.
  std::vector<std::pair<QTextCursor, QTextCharFormat>> runs;
  for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      QTextCharFormat format = fragment.charFormat();
      // Text without a point size of its own is skipped here, since it follows the default font
      // changed above.
      if (!fragment.isValid() || !format.hasProperty(QTextFormat::FontPointSize)) continue;
      format.setFontPointSize(std::max(1.0, format.fontPointSize() + delta));
      QTextCursor cursor(doc);
      cursor.setPosition(fragment.position());
      cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
      runs.emplace_back(cursor, format);
    }
  // The formats are applied after the walk because setCharFormat can split or merge fragments,
  // which would upset the iterators still in use.
  for (auto& [cursor, format] : runs) cursor.setCharFormat(format);
}

bool TWzdPopupForm::HasStep(int32_t n) const {
  return AssistantAnchorPosition(*RichViewEdit1->document(), StepName(n)) >= 0;
}

// Leaves top untouched and returns false when the step has no anchor; otherwise top is in document
// coordinates, which ScrollToStep uses directly as the scroll bar value.
bool TWzdPopupForm::StepTop(int32_t n, int32_t& top) const {
  QTextDocument* doc = RichViewEdit1->document();
  const int32_t position = AssistantAnchorPosition(*doc, StepName(n));
  if (position < 0) return false;
  const QTextBlock block = doc->findBlock(position);
  qreal y = doc->documentLayout()->blockBoundingRect(block).top();
  if (const QTextLayout* layout = block.layout()) {
    const QTextLine line = layout->lineForTextPosition(position - block.position());
    // The line's offset within its block is added so that an anchor deep in a long paragraph
    // scrolls to its own line, not to the start of the paragraph.
    if (line.isValid()) y += line.y();
  }
  top = int32_t(y);
  return true;
}

void TWzdPopupForm::ScrollToStep(int32_t n) {
  int32_t top = 0;
  if (StepTop(n, top)) RichViewEdit1->verticalScrollBar()->setValue(top);
}

// The counter moves before the test. With steps 1 to 3, clicks from step 1 show step 2, then step
// 3 with the label "Finished ", and the next click finds no step 4 and hides the window.
void TWzdPopupForm::BitBtn1Click() {
  ++Step;
  if (!HasStep(Step)) {
    hide();
    return;
  }
  ScrollToStep(Step);
  spSkinButton1->setEnabled(true);
  QelBitBtn1->setText(HasStep(Step + 1) ? "Next Step " : "Finished ");
}

void TWzdPopupForm::spSkinButton1Click() {
  --Step;
  QelBitBtn1->setText("Next Step ");
  // A missing anchor sets the counter back to 1 without scrolling. Going from step 2 to step 1
  // then finds no step 0, which disables the button.
  if (HasStep(Step))
    ScrollToStep(Step);
  else
    Step = 1;
  if (!HasStep(Step - 1)) spSkinButton1->setEnabled(false);
}

}  // namespace brm
