// The skinned picture dialog's form: the file form with a preview pane of pictures, icons,
// animated cursors and the icons of programs.
#include "files/browsers/skinned_dialogs.h"

#include <QAbstractFileIconProvider>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>
#include <filesystem>

#include "codecs/format_table.h"
#include "files/browsers/browser_host.h"
#include "files/browsers/qt_text.h"
#include "files/browsers/selector_dialog.h"
#include "files/browsers/selector_logic.h"
#include "files/browsers/skinned_dialog_parts.h"
#include "files/icons/ani_reader.h"
#include "files/icons/icon_decode.h"
#include "files/icons/icon_extract.h"
#include "platform/exceptions.h"
#include "platform/file_names.h"
#include "platform/stream.h"
#include "platform/user_paths.h"
#include "shared/controls/back_image_panel.h"
#include "shared/controls/image_frame.h"
#include "shared/settings_section.h"
#include "shared/shared_routines.h"

namespace brm {

namespace fs = std::filesystem;

namespace {

using browser_text::Q;
using browser_text::S;
using skinned_parts::IsFile;

// Transparent pixels of the dialog's thumbnails and decoded records.
constexpr TColor32 kSilver = 0xFFC0C0C0u;
constexpr TColor32 kGrey128 = 0xFF808080u;

// The hourglass cursor for the life of the object.
struct TWaitCursor {
  // Qt keeps override cursors on a stack, so each object must pop exactly what it pushed; the
  // destructor does so on early returns and when a reader throws.
  TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
  // A copy would pop the cursor a second time.
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;
};

// The icon readers' context of the picture dialog: a palette of its own, grey 128 for the
// transparent pixels of records and silver for those of thumbnails; errors are shown.
struct TDialogIconContext {
  TIconPalette palette{};
  TIconReaderContext context;
  TDialogIconContext() {
    context.ProgramPalette = &palette;
    context.PaperColor = kGrey128;
    context.BkColor = kSilver;
    // Errors the readers hand to this callback reach the user; exceptions that leave a reader are
    // instead swallowed by PreviewFile and NameOrFilterChange.
    context.OnError = [](const std::exception& e) { ShowExceptionMessage(e); };
  }
  // The context points at this object's own palette, so a copy would still point into the
  // original.
  TDialogIconContext(const TDialogIconContext&) = delete;
  TDialogIconContext& operator=(const TDialogIconContext&) = delete;
};

// Extensions whose icons are extracted for the picture dialog's pane.
constexpr const char* kProgramExtensions = ".ICL.CUL.EXE.DLL.CPL.VBX.OCX.DRV.SKL";

}  // namespace

// ---- the picture form --------------------------------------------------------------------------

TspOpenPictureDlgForm::TspOpenPictureDlgForm(bool saveMode, bool actualSize, QWidget* parent)
    : TspOpenDlgForm(saveMode, parent), ActualSize(actualSize) {
  FileNameLabel->move(10, 12);
  StretchButton = new QToolButton(ToolPanel);
  StretchButton->setToolTip("Stretch Picture");
  StretchButton->setIcon(style()->standardIcon(QStyle::SP_TitleBarMaxButton));
  StretchButton->setFixedSize(27, 25);
  StretchButton->setCheckable(true);
  StretchButton->setAutoRaise(true);
  ToolPanel->layout()->addWidget(StretchButton);

  // The list and the pane share the client area, split by a 10-pixel bar.
  auto* outer = static_cast<QVBoxLayout*>(layout());
  // The slot is noted before the list is taken out, so that the splitter can go back into the same
  // place in the column.
  const int at = outer->indexOf(ListStack);
  outer->removeWidget(ListStack);
  Splitter = new QSplitter(Qt::Horizontal);
  Splitter->setHandleWidth(10);
  Splitter->addWidget(ListStack);
  PreviewPane = new QFrame;
  PreviewPane->setFrameShape(QFrame::StyledPanel);
  auto* pane = new QVBoxLayout(PreviewPane);
  pane->setContentsMargins(0, 0, 0, 0);
  pane->setSpacing(0);
  ThumbnailBox = new QScrollArea;
  ThumbnailBox->setFrameShape(QFrame::NoFrame);
  // The content keeps the size the code gives it, and scroll bars appear once it is larger than
  // the viewport. ShowThumbnails and FitViewer therefore have to resize ThumbnailArea themselves.
  ThumbnailBox->setWidgetResizable(false);
  ThumbnailArea = new QWidget;
  ThumbnailArea->resize(190, 1);
  ThumbnailBox->setWidget(ThumbnailArea);
  Viewer = new QLabel(ThumbnailArea);
  Viewer->hide();
  pane->addWidget(ThumbnailBox, 1);
  InfoStrip = new QFrame;
  InfoStrip->setFixedHeight(24);
  InfoLabel = new QLabel(InfoStrip);
  InfoLabel->move(4, 5);
  InfoLabel->setAttribute(Qt::WA_TranslucentBackground);
  pane->addWidget(InfoStrip);
  Splitter->addWidget(PreviewPane);
  // When the form grows, the list takes the extra width and the pane keeps its own.
  Splitter->setStretchFactor(0, 1);
  Splitter->setStretchFactor(1, 0);
  PreviewPane->resize(200, PreviewPane->height());
  Client = Splitter;
  outer->insertWidget(at, Splitter, 1);

  connect(StretchButton, &QToolButton::clicked, this, [this] { StretchButtonClick(); });
  // NameOrFilterChange itself writes to the name box. The flag keeps texts set by the program from
  // starting the handler again.
  connect(NameEdit, &QLineEdit::textChanged, this, [this] {
    if (!settingName_) NameOrFilterChange();
  });
  connect(FilterCombo, &QComboBox::currentIndexChanged, this, [this] { NameOrFilterChange(); });
  // The viewport is watched, not the box, because it also changes size when a scroll bar comes or
  // goes.
  ThumbnailBox->viewport()->installEventFilter(this);
}

// The pixmap is no QObject, so no parent widget frees it.
TspOpenPictureDlgForm::~TspOpenPictureDlgForm() { delete picture_; }

// Unlike the viewport's width, this one does not change when a scroll bar appears, so the bar
// cannot shift the thumbnail layout.
int32_t TspOpenPictureDlgForm::PaneWidth() const { return PreviewPane->width(); }
int32_t TspOpenPictureDlgForm::PreviewWidth() const { return PreviewPane->width(); }

void TspOpenPictureDlgForm::SetPreviewWidth(int32_t width) {
  PreviewPane->resize(width, PreviewPane->height());
  // The splitter shares out its present total: sizes of 400 and 200 with a width of 190 become 410
  // and 190. When the total is not larger than the width, the split stays as it is.
  QList<int> sizes = Splitter->sizes();
  if (sizes.size() == 2) {
    const int total = sizes[0] + sizes[1];
    if (total > width) Splitter->setSizes({total - width, width});
  }
}

// Icon 2 of 5 gives " Icon 2 out of 5"; with actualSize two blanks and the size text made from the
// tag follow.
std::string TspOpenPictureDlgForm::ThumbnailLabel(int32_t k, int32_t n, uint32_t tag, bool actualSize) {
  std::string line = " Icon " + std::to_string(k) + " out of " + std::to_string(n);
  if (!actualSize) return line;
  return line + "  " + IconSizeText(tag);
}

void TspOpenPictureDlgForm::FreeThumbnails() {
  for (TMVImage* image : Thumbnails) {
    // Deletion waits for the event loop, so the image is hidden at once. Clearing the list below
    // drops the pointers before they dangle.
    image->hide();
    image->deleteLater();
  }
  Thumbnails.clear();
  InfoLabel->clear();
}

// Appends to Thumbnails without clearing it, so callers must run FreeThumbnails first or old and
// new images would mix. The area is at least as wide as the pane and ends 10 pixels past the
// outermost thumbnails: one at 10, 10 of 36 x 36 in a 190-pixel pane gives 190 x 56.
void TspOpenPictureDlgForm::ShowThumbnails(std::vector<TIconThumbnail> thumbnails) {
  Viewer->hide();
  int bottom = 1, right = PaneWidth();
  for (const TIconThumbnail& t : thumbnails) {
    TMVImage* image = MakeThumbnailImage(ThumbnailArea, t);
    image->OnClick = [this, image](QObject*) { ThumbnailClick(image); };
    Thumbnails.push_back(image);
    bottom = std::max(bottom, t.Top + t.Height + 10);
    right = std::max(right, t.Left + t.Width + 10);
  }
  ThumbnailArea->resize(right, bottom);
}

void TspOpenPictureDlgForm::ThumbnailClick(TMVImage* image) {
  // The position in the list gives the icon's number, index 2 being icon 3. An image already
  // dropped from the list is ignored.
  const auto found = std::find(Thumbnails.begin(), Thumbnails.end(), image);
  if (found == Thumbnails.end()) return;
  image->SetShape(image->Shape() == TMVImageType::mvClear ? TMVImageType::mvDepressed : TMVImageType::mvClear);
  InfoLabel->setText(Q(ThumbnailLabel(int32_t(found - Thumbnails.begin()) + 1, int32_t(Thumbnails.size()),
                                      uint32_t(image->Tag), ActualSize)));
  // The label sits in no layout, so it must be fitted to each new text by hand.
  InfoLabel->adjustSize();
}

void TspOpenPictureDlgForm::ThumbnailBoxResize() {
  // Blank entries are enough here: the cell size left by the last preview and the pane's width
  // determine the places, and entry i belongs to Thumbnails[i].
  std::vector<TIconThumbnail> places(Thumbnails.size());
  PlaceThumbnailCells(places, CellWidth, CellHeight, PaneWidth());
  for (size_t i = 0; i < Thumbnails.size(); ++i) Thumbnails[i]->move(places[i].Left, places[i].Top);
}

void TspOpenPictureDlgForm::ExtractProgramIcons(const std::string& path) {
  TWaitCursor wait;
  TDialogIconContext icons;
  TIconChain chain;
  // The largest icon met is counted afresh for every file.
  IconCellWidth = 0;
  IconCellHeight = 0;
  TIconExtraction found = ExtractFileIcons(path, PaneWidth(), chain, icons.context);
  chain.Clear();
  // These shared sizes are read only after the extraction, which is why they are reset before it.
  if (ActualSize) {
    CellWidth = IconCellWidth;
    CellHeight = IconCellHeight;
  } else {
    // One 36 x 36 cell per icon, larger icons stretched into it.
    CellWidth = CellHeight = 32;
    // A 48 x 48 or a 16 x 40 picture is stretched, a 32 x 32 one is not: one side above 32 is
    // enough.
    for (TIconThumbnail& t : found.Thumbnails) t.Stretch = t.Picture.Width() > 32 || t.Picture.Height() > 32;
  }
  // The cell size is settled only now, so the places are computed here, before the images are made
  // from them.
  PlaceThumbnailCells(found.Thumbnails, CellWidth, CellHeight, PaneWidth());
  ShowThumbnails(std::move(found.Thumbnails));
}

void TspOpenPictureDlgForm::FitViewer() {
  if (picture_ == nullptr) return;
  const QSize box = ThumbnailBox->viewport()->size();
  if (StretchButton->isChecked() && !picture_->isNull()) {
    // Scaling starts from the loaded picture each time, so repeated resizing costs no quality. The
    // ratio is kept and small pictures grow too: 400 x 200 in a 190 x 190 box becomes 190 x 95.
    const QPixmap fitted = picture_->scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    Viewer->setPixmap(fitted);
    Viewer->setGeometry(0, 0, fitted.width(), fitted.height());
    // An area exactly as large as the viewport needs no scroll bars.
    ThumbnailArea->resize(box);
  } else {
    Viewer->setPixmap(*picture_);
    Viewer->setGeometry(0, 0, picture_->width(), picture_->height());
    // A null pixmap measures 0 x 0; the area still keeps one pixel each way.
    ThumbnailArea->resize(std::max(picture_->width(), 1), std::max(picture_->height(), 1));
  }
}

void TspOpenPictureDlgForm::ShowPicture(const std::string& path) {
  // Loading comes before the old pixmap is deleted: if it throws, picture_ still holds the picture
  // on show.
  const QImage image = LoadPreviewImage(path);
  delete picture_;
  picture_ = new QPixmap(QPixmap::fromImage(image));
  FitViewer();
  Viewer->show();
}

// The extension of nameText chooses the reader, while the bytes come from path. Animated cursors
// are tried first, then icon files, then programs and icon libraries; whatever is left is loaded
// as a picture. The caller must have freed the old thumbnails.
void TspOpenPictureDlgForm::PreviewFile(const std::string& path, const std::string& nameText) {
  try {
    const std::string ext = UpperExtension(nameText);
    const TPictureFormat* format = FormatOfExtension(ext);
    if (format && format->Has(fPreviewAnimatedCursor)) {
      TWaitCursor wait;
      TDialogIconContext icons;
      TIconChain chain;
      const TAniReadResult result = ReadAniFrames(path, chain, icons.context);
      chain.Clear();  // no player here: only the first step is shown
      if (result.HasThumbnail) {
        TIconThumbnail t = result.Thumbnail;
        t.Left = t.Top = 10;
        t.Width = t.Height = 36;
        CellWidth = CellHeight = 32;
        ShowThumbnails({t});
      }
      // Needed also when no thumbnail came back, since ShowThumbnails has not hidden the last
      // picture then.
      Viewer->hide();
      return;
    }
    if (ListedAs(ext, fPreviewIcons)) {
      // The icon-file test: a reserved word of 0 and a non-zero count byte.
      uint8_t head[6] = {};
      {
        // The stream's life ends with this block, before the path is handed to the icon reader.
        TFileStream file(path, fmOpenRead);
        if (file.Size() < 6) return;
        file.Read(head, sizeof head);
      }
      int32_t count = head[4];
      // Two leading bytes of 1 give 1 + 256 = 257; such a file counts as one icon whatever its
      // fifth byte holds. The count only decides whether to go on.
      if ((head[0] | (head[1] << 8)) == 257) count = 1;
      if (count == 0) return;
      TDialogIconContext icons;
      TIconThumbnailStrip strip = ReadIconThumbnails(path, PaneWidth(), kSilver, icons.palette, icons.context.OnError);
      const auto largest = PlaceThumbnailsOwnSize(strip.Thumbnails, PaneWidth());
      // The largest size is kept as the cell that ThumbnailBoxResize uses when the pane's width
      // changes later.
      CellWidth = largest.first;
      CellHeight = largest.second;
      ShowThumbnails(std::move(strip.Thumbnails));
      Viewer->hide();
      return;
    }
    if (ExtensionInList(ext, kProgramExtensions)) {
      ExtractProgramIcons(path);
      Viewer->hide();
      return;
    }
    ShowPicture(path);
  } catch (const std::exception&) {
    // A file that cannot be previewed leaves the pane as it was.
  }
}

void TspOpenPictureDlgForm::ListSelectionChange() {
  const std::string selected = SelectedPath();
  // A folder or an empty selection leaves the name box and the pane untouched.
  if (!IsFile(selected)) return;
  // Set without the change handler, which would set the mask again and could extract a program's
  // icons a second time.
  SetNameText(FileNamePart(selected));
  FreeThumbnails();
  const std::string text = S(NameEdit->text());
  const std::string path = text.find('/') != std::string::npos ? text : JoinPath(ListedFolder(), text);
  PreviewFile(path, text);
}

// Saving and folder choice follow the file form's rules. Otherwise the first selected file in list
// order wins and the name box counts only when no file is selected. A path that is no existing
// file returns false and leaves the form open.
bool TspOpenPictureDlgForm::OkAction() {
  if (SaveMode || DirSelection) return TspOpenDlgForm::OkAction();
  // A selected file, else the name box's text (a name without folder is sought in the listed
  // folder).
  const std::vector<std::string> files = SelectedFiles();
  const std::string path = !files.empty() ? files.front() : TypedPath();
  if (!IsFile(path)) return false;
  FileName = path;
  accept();
  return true;
}

void TspOpenPictureDlgForm::NameOrFilterChange() {
  // With no filter chosen the index is -1 and the masks stay empty.
  const int32_t index = FilterCombo->currentIndex();
  const std::string masks = index >= 0 && size_t(index) < Filters.size() ? Filters[size_t(index)].Masks : "";
  const std::string text = S(NameEdit->text());
  // A single mask of one extension gives the typed save name that extension.
  const std::string ext = masks.empty() ? std::string() : masks.substr(1);
  // Dropping the star turns "*.png" into ".png", whose four characters pass. "*.*" leaves ".*" and
  // "*.bmp;*.ico" leaves ".bmp;*.ico", both of the wrong length. The layered format's own
  // extension is let through whatever its length.
  if (SaveMode && (ext.size() == 4 || UpperText(ext) == FormatOf(TFormatId::Layered).OwnExtension()) && !text.empty() &&
      ext.find('*') == std::string::npos) {
    std::string named = ReplaceExtension(text, ext);
    // The cursor may not go past this point, the start of the extension. Typing "photo" gives
    // "photo.png" with the cursor still at 5, so the next letter lands before the dot.
    int end = int(named.size() - ext.size());
    // Typing the extension by hand, in any letter case, before the one given above would leave
    // it twice ("photo.pdf.PDF"): the name keeps the one typed.
    const std::string stem = named.substr(0, named.size() - ext.size());
    // With ".PDF" the stem "photo.pdf" ends in the same extension and becomes the name. The stem
    // must be longer than the extension, so a bare ".pdf" is not taken for a name.
    if (stem.size() > ext.size() && UpperText(stem.substr(stem.size() - ext.size())) == UpperText(ext)) {
      named = stem;
      end = int(named.size());
    }
    // Setting the text moves the cursor, so an unchanged name is left alone and a changed one gets
    // its cursor put back.
    if (named != text) {
      const int cursor = NameEdit->cursorPosition();
      SetNameText(named);
      NameEdit->setCursorPosition(std::min(cursor, end));
    }
  }
  // A program or icon library named in the box shows its icons.
  const std::string named = S(NameEdit->text());
  if (IsFile(named) && ExtensionInList(UpperExtension(named), kProgramExtensions)) {
    FreeThumbnails();
    // This runs inside a Qt signal, and exceptions must not escape through Qt's event handling.
    try {
      ExtractProgramIcons(named);
    } catch (const std::exception&) {
    }
  }
  // The list follows the chosen masks.
  SetMask(masks);
}

// Qt has already flipped the button's checked state when the click arrives, so fitting again is
// enough. Without a loaded picture nothing happens.
void TspOpenPictureDlgForm::StretchButtonClick() { FitViewer(); }

bool TspOpenPictureDlgForm::eventFilter(QObject* watched, QEvent* event) {
  // Events can arrive while the constructor is still building the pane, when ThumbnailBox is null.
  if (ThumbnailBox != nullptr && watched == ThumbnailBox->viewport() && event->type() == QEvent::Resize) {
    ThumbnailBoxResize();
    if (Viewer->isVisible()) FitViewer();
  }
  // The resize is not consumed here; the file form's filter decides, as it does for the widgets it
  // watches itself.
  return TspOpenDlgForm::eventFilter(watched, event);
}

}  // namespace brm
