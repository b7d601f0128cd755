/*
 * Keeps a chain of icon records read from a library file, shows it in a scrolling grid, and turns
 * the selected icons into stamps for painting. The grid widget hands painting, mouse and drops to
 * the window, which owns the chain. IconCount, the cell size and CurrentIndex are kept by hand
 * beside the chain, so code that adds, removes or moves records updates them, then calls
 * LayoutGrid and repaints. Edits stay in memory with Modified set until SaveLibrary writes them,
 * and closing passes through done, which asks about unsaved changes. Two free functions make
 * stamps without the window, and a second small dialog edits the stamp painting options.
 */
#include "palettes/library_form.h"

#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QDrag>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRubberBand>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <sstream>

#include "codecs/format_table.h"
#include "document/painting_host.h"
#include "files/browsers/file_request.h"
#include "files/icons/icon_decode.h"
#include "files/icons/resource_file.h"
#include "platform/alerts.h"
#include "platform/byte_order.h"
#include "platform/exceptions.h"
#include "platform/stream.h"
#include "platform/user_paths.h"
#include "shared/dialogs/alert.h"
#include "shared/dialogs/ask.h"
#include "shared/help_routing.h"
#include "shared/settings_section.h"
#include "shared/shared_routines.h"

namespace brm {

namespace fs = std::filesystem;

namespace {

// Space to the left of and above each cell. CellOrigin and CellAt both build their steps from it,
// so drawing and hit testing agree only while they share this value.
constexpr int32_t kCellGap = 10;
// Used both for the widget's palette and as the colour under transparent icon pixels, so that the
// see-through parts of an icon merge with the grid.
constexpr TColor32 kGridBackground = 0xFFC0C0C0;

// The error_code overload makes an unreadable path count as absent instead of throwing. A
// directory of that name is refused too.
bool LibraryFileExists(const std::string& name) {
  std::error_code ec;
  return !name.empty() && fs::is_regular_file(name, ec);
}

// The library file in a folder, in either spelling of its extension; empty when absent.
std::string LibraryIn(const std::string& dir) {
  for (const char* name : {"Brightmere.Icl", "Brightmere.icl", "Brightmere.ICL"})
    if (LibraryFileExists(dir + "/" + name)) return dir + "/" + name;
  return {};
}

// Reads the whole file into memory. An empty file gives an empty vector, so callers check the size
// before they index into it.
std::vector<uint8_t> ReadLibrarySourceFile(const std::string& name) {
  TFileStream f(name, fmOpenRead);
  std::vector<uint8_t> bytes(size_t(f.Size()));
  if (!bytes.empty()) f.ReadBuffer(bytes.data(), bytes.size());
  return bytes;
}

// The icon's pixels (top-down) and, for bitmap images, the alpha of its mask: 255 where the mask
// bit is clear, 0 where it is set. Transparent pixels take `background`.
TIconPicture DecodeLibraryIcon(const TIcon& icon, TColor32 background, bool maskAlpha) {
  TMemoryStream s(icon.Data());
  // The image starts at byte 22: a 6-byte icon header plus one 16-byte directory entry.
  const TIconImageInfo info = ReadIconImageHeader(s, 22);
  TIconPicture picture(info.Width, info.Height);
  TIconPalette palette{};
  DecodeIconImage(s, info, TIconFlavour::Thumbnail, palette, background, PixelsOf(picture),
                  [](const std::exception&) {});
  // A PNG image has no separate mask bitmap after its pixels, so it is returned just as it was
  // decoded.
  if (!maskAlpha || info.Png) return picture;
  // Mask rows hold one bit per pixel, padded to four bytes: a width of 32 gives 4 bytes, a width
  // of 33 gives (33 + 31) / 32 = 2 words, so 8 bytes.
  const int64_t maskRow = ((int64_t(info.Width) + 31) / 32) * 4;
  // The mask is the last part of the image, so its start is counted back from the end.
  const int64_t maskStart = info.End - maskRow * info.Height;
  const std::vector<uint8_t>& d = icon.Data();
  for (int32_t y = 0; y < info.Height; ++y) {
    // Mask rows are stored bottom row first while the picture is top-down, so y = 0 reads the last
    // stored row.
    const int64_t row = maskStart + maskRow * (info.Height - 1 - y);
    for (int32_t x = 0; x < info.Width; ++x) {
      const int64_t at = row + x / 8;
      // The leftmost pixel is the highest bit: x = 10 is bit 5 of the row's second byte. A
      // position outside the data counts as a clear bit, which leaves that pixel opaque.
      const bool set = at >= 0 && at < int64_t(d.size()) && (d[size_t(at)] >> (7 - x % 8)) & 1;
      TColor32& c = picture.Bits()[ptrdiff_t(y) * info.Width + x];
      c = (c & 0x00FFFFFF) | (set ? 0u : 0xFF000000u);
    }
  }
  return picture;
}

// Writes the bytes to a new file beside `fileName` and renames it into place, so that a failed
// write leaves the old file as it was.
void WriteFileInPlace(const std::string& fileName, const std::vector<uint8_t>& bytes) {
  // The temporary file must be in the same folder, because a rename replaces the old file in one
  // step only within one file system.
  const std::string temp = fileName + ".new";
  try {
    {
      // The inner block closes the stream before the rename, so the file that is moved into place
      // has been written out in full.
      TFileStream f(temp, fmCreate);
      f.WriteBuffer(bytes.data(), bytes.size());
    }
    if (std::rename(temp.c_str(), fileName.c_str()) != 0) throw EInOutError("Access denied", 5);
  } catch (...) {
    // Removes the half-made file, then passes the error on so that SaveLibrary can report it.
    std::remove(temp.c_str());
    throw;
  }
}

}  // namespace

// The user's folder is searched before the program's, so a copy that SaveLibrary put there wins
// over the one beside the program. With neither present the result names a file that does not
// exist yet, so callers test it before reading.
std::string DefaultLibraryFile() {
  for (const std::string& dir : {UserDataDir(), ProgramDir()}) {
    const std::string found = LibraryIn(dir);
    if (!found.empty()) return found;
  }
  return UserDataDir() + "/" + LibraryFileName;
}

// The file named in the settings, or the default one when the setting is empty or its file is
// gone.
std::string ConfiguredLibraryFile() {
  TSettingsSection section(HKEY_CURRENT_USER, LibrarySettingsKey, false);
  const std::string configured = section.ReadString("LibraryFile", "");
  return LibraryFileExists(configured) ? configured : DefaultLibraryFile();
}

// Builds a complete stamp first and touches the list last, so an icon that fails to decode changes
// nothing. With add the stamp goes to the end; without it the stamp at stamps.Index is replaced,
// and an index outside the list drops the new stamp.
void AddLibraryIconToStamps(const tLibRec& record, int32_t libraryIndex, bool add, TStampList& stamps) {
  try {
    if (record.Icon.Empty()) return;
    // The mask becomes the alpha channel. A transparent pixel takes the black background
    // 0xFF000000 and then loses its alpha, ending as 0x00000000.
    const TIconPicture picture = DecodeLibraryIcon(record.Icon, 0xFF000000, true);
    auto item = std::make_unique<TStampItem>();
    if (!item->Bitmap.SetSize(picture.Width(), picture.Height())) return;
    std::copy(picture.Bits(), picture.Bits() + ptrdiff_t(picture.Width()) * picture.Height(), item->Bitmap.Bits());
    // Blend mode makes drawing honour the alpha of each pixel; a master alpha of 255 adds no
    // further fading.
    item->Bitmap.SetDrawMode(dmBlend);
    item->Bitmap.SetMasterAlpha(255);
    // The position in the chain is kept with the stamp so that SelectStampIcons can mark the same
    // icon when the window opens again.
    item->LibraryIndex = libraryIndex;
    if (add) {
      stamps.Items.push_back(std::move(item));
    } else if (stamps.Index >= 0 && stamps.Index < int32_t(stamps.Items.size())) {
      stamps.Items[size_t(stamps.Index)] = std::move(item);
    }
  } catch (const std::exception&) {
    // The stamp list keeps what it held.
  }
}

// Makes one stamp without opening the window. The configured library is read afresh into a local
// chain at each call, and a negative index, a missing file or an index with no record leaves the
// stamps alone.
void LoadStampFromLibrary(int32_t index, bool add, TStampList& stamps) {
  if (index < 0) return;
  const std::string file = ConfiguredLibraryFile();
  if (!LibraryFileExists(file)) return;
  TLibChain chain;
  LoadIconLibrary(file, chain, [](const std::exception&) {});
  if (const tLibRec* r = chain.At(index)) AddLibraryIconToStamps(*r, index, add, stamps);
}

// ---------------------------------------------------------------------------------------------
// The grid.

TLibraryGrid::TLibraryGrid(QWidget* parent, TLibraryForm& form) : QWidget(parent), form_(form) {
  setAcceptDrops(true);
  // Move events arrive only while a button is held, which is all that banding and dragging need.
  setMouseTracking(false);
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, QColor::fromRgb(kGridBackground));
  setPalette(p);
}

// Lays the grid out before drawing, because refreshed records can enlarge the cells and so change
// the columns. Records are then walked in chain order, starting to draw at the first cell of the
// top visible row.
void TLibraryGrid::paintEvent(QPaintEvent*) {
  form_.LayoutGrid();
  QPainter painter(this);
  const int32_t first = form_.ScrollBar1->value() * form_.Columns();
  int32_t i = 0;
  for (const tLibRec* r = form_.Chain.Head(); r; r = r->Next, ++i) {
    // A record without an icon is not drawn but still uses up its index, so its cell stays blank
    // and later icons keep their places.
    if (i < first || r->Icon.Empty()) continue;
    const QPoint at = form_.CellOrigin(i);
    // Cells run row by row, so once one starts below the widget the rest do as well.
    if (at.y() > height()) break;
    try {
      painter.drawImage(at, form_.IconImage(*r));
    } catch (const std::exception&) {
      // LoadingFailed empties the chain, which leaves r pointing at nothing usable; the loop must
      // end here.
      form_.LoadingFailed();
      return;
    }
    if (r->Selected) {
      painter.setPen(QPen(Qt::red, 1));
      painter.setBrush(Qt::NoBrush);
      // The frame lies two pixels outside the icon and so stays within the gap between cells.
      painter.drawRect(at.x() - 2, at.y() - 2, r->Width + 4, r->Height + 4);
    }
  }
}

void TLibraryGrid::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) form_.GridMouseDown(e->position().toPoint(), e->modifiers());
}
void TLibraryGrid::mouseMoveEvent(QMouseEvent* e) {
  if (e->buttons() & Qt::LeftButton) form_.GridMouseMove(e->position().toPoint());
}
void TLibraryGrid::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) form_.GridMouseUp(e->position().toPoint(), e->modifiers());
}
// The first click of the pair has already selected the icon through GridMouseUp, so OkClick finds
// it marked.
void TLibraryGrid::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) form_.OkClick();
}

namespace {
// Gives the window a drag came from, or nullptr when the drop must be refused. The event's source
// widget is null for a drag from another process, and a drag from this same window is turned away
// because reordering is handled by the mouse methods.
const TLibraryForm* DragSourceForm(const QDropEvent* e, const TLibraryForm& self) {
  if (!e->mimeData()->hasFormat(LibraryIconsMimeType)) return nullptr;
  auto* grid = qobject_cast<TLibraryGrid*>(e->source());
  if (!grid) return nullptr;
  auto* form = qobject_cast<const TLibraryForm*>(grid->window());
  return form && form != &self ? form : nullptr;
}
}  // namespace

void TLibraryGrid::dragEnterEvent(QDragEnterEvent* e) {
  if (DragSourceForm(e, form_)) e->acceptProposedAction();
}
void TLibraryGrid::dragMoveEvent(QDragMoveEvent* e) {
  if (DragSourceForm(e, form_)) e->acceptProposedAction();
}
// The drag data is just a marker; the records are read directly from the source window, whose
// selection is still in place while its drag runs.
void TLibraryGrid::dropEvent(QDropEvent* e) {
  if (const TLibraryForm* source = DragSourceForm(e, form_)) {
    form_.DropFrom(*source);
    e->acceptProposedAction();
  }
}

// ---------------------------------------------------------------------------------------------
// The window.

TLibraryForm::TLibraryForm(QWidget* parent, TStampList* stamps, TPaintingOptions* options, bool tabletPresent)
    : QDialog(parent), stamps_(stamps), options_(options), tabletPresent_(tabletPresent) {
  setWindowTitle("Clipart library");
  setMinimumSize(475, 380);
  auto* outer = new QVBoxLayout(this);
  auto* tools = new QHBoxLayout;
  AddBtn = new QPushButton("Add", this);
  DelBtn = new QPushButton("Delete", this);
  EditBtn = new QPushButton("Edit", this);
  BitBtn3 = new QPushButton("Load", this);
  BitBtn4 = new QPushButton("Save", this);
  BitBtn1 = new QPushButton("Advanced", this);
  Edit1 = new QLineEdit(this);
  Label1 = new QLabel(this);
  for (QWidget* w : {static_cast<QWidget*>(AddBtn), static_cast<QWidget*>(DelBtn), static_cast<QWidget*>(EditBtn),
                     static_cast<QWidget*>(BitBtn3), static_cast<QWidget*>(BitBtn4), static_cast<QWidget*>(BitBtn1)})
    tools->addWidget(w);
  tools->addWidget(Edit1, 1);
  tools->addWidget(Label1);
  outer->addLayout(tools);
  auto* middle = new QHBoxLayout;
  PaintBox1 = new TLibraryGrid(this, *this);
  ScrollBar1 = new QScrollBar(Qt::Vertical, this);
  ScrollBar1->setRange(0, 0);
  middle->addWidget(PaintBox1, 1);
  middle->addWidget(ScrollBar1);
  outer->addLayout(middle, 1);
  auto* bottom = new QHBoxLayout;
  Hint = new QLabel(
      "More than one image at a time may be selected and used by Brightmere. This can be accomplished by holding "
      "the SHIFT key down during the selection process.",
      this);
  Hint->setWordWrap(true);
  bottom->addWidget(Hint, 1);
  auto* spinner = new QGridLayout;
  SpinUp = new QPushButton("^", this);
  SpinDown = new QPushButton("v", this);
  SpinLeft = new QPushButton("<", this);
  SpinRight = new QPushButton(">", this);
  spinner->addWidget(SpinUp, 0, 1);
  spinner->addWidget(SpinLeft, 1, 0);
  spinner->addWidget(SpinRight, 1, 2);
  spinner->addWidget(SpinDown, 2, 1);
  bottom->addLayout(spinner);
  auto* buttons = new QVBoxLayout;
  OkBtn = new QPushButton("OK", this);
  CancelBtn = new QPushButton("Cancel", this);
  HelpBtn = new QPushButton("Help", this);
  buttons->addWidget(OkBtn);
  buttons->addWidget(CancelBtn);
  buttons->addWidget(HelpBtn);
  bottom->addLayout(buttons);
  outer->addLayout(bottom);
  // The dragged icon's picture and the rubber band are children of the grid, so both are placed in
  // grid coordinates.
  PaintBox2 = new QLabel(PaintBox1);
  PaintBox2->hide();
  band_ = new QRubberBand(QRubberBand::Rectangle, PaintBox1);

  connect(AddBtn, &QPushButton::clicked, this, [this] { AddBtnClick(); });
  connect(DelBtn, &QPushButton::clicked, this, [this] { DelBtnClick(); });
  connect(EditBtn, &QPushButton::clicked, this, [this] { EditBtnClick(); });
  connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
  connect(BitBtn4, &QPushButton::clicked, this, [this] { BitBtn4Click(); });
  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
  connect(OkBtn, &QPushButton::clicked, this, [this] { OkClick(); });
  connect(CancelBtn, &QPushButton::clicked, this, [this] { reject(); });
  connect(HelpBtn, &QPushButton::clicked, this, [] { ApplicationHelpContext(840); });
  // CellOrigin reads the scroll bar's value itself, so scrolling needs no more than a repaint.
  connect(ScrollBar1, &QScrollBar::valueChanged, PaintBox1, [this] { PaintBox1->update(); });
  // textEdited fires for the user's typing but not for setText, so names shown by LayoutGrid do
  // not mark the library as modified.
  connect(Edit1, &QLineEdit::textEdited, this, [this](const QString& t) { Edit1Change(t); });
  // The spinner steps after a short pause, like a key held on the grid.
  auto spin = [this](QPushButton* b, int32_t dx, int32_t dy) {
    // The window is the timer's context object, so a step still waiting when the window is
    // destroyed is dropped.
    connect(b, &QPushButton::clicked, this,
            [this, dx, dy] { QTimer::singleShot(200, this, [this, dx, dy] { MoveCurrent(dx, dy); }); });
  };
  spin(SpinUp, 0, -1);
  spin(SpinDown, 0, 1);
  spin(SpinLeft, -1, 0);
  spin(SpinRight, 1, 0);
  // The filters catch the arrow keys on the scroll bar and follow the focus of the name field.
  ScrollBar1->installEventFilter(this);
  Edit1->installEventFilter(this);

  // The program's own selector with UseMVStyle, else the skinned picture dialog.
  ChooseIconFiles = [this] {
    // Returns every file chosen, or an empty list on Cancel, which AddBtnClick takes as nothing to
    // do.
    TFileRequest request;
    request.Caption = request.DialogTitle = "Select an Icon";
    request.InitialDir = request.DialogInitialDir = LastIconDir;
    request.Filter = FileFilter(TFileFilter::LibraryIconSelector);
    request.DialogFilter = FileFilter(TFileFilter::LibraryIconDialog);
    request.MultiSelect = request.DialogMultiSelection = true;
    request.PictureDialog = true;
    if (!RunFileRequest(this, request)) return std::vector<std::string>{};
    return request.Files;
  };
  ChooseLibraryFile = [this] {
    TFileRequest request;
    request.Caption = request.DialogTitle = "Select a library file";
    request.InitialDir = request.DialogInitialDir = fs::path(LibraryFile).parent_path().string();
    request.Filter = FileFilter(TFileFilter::LibraryFileSelector);
    request.DialogFilter = FileFilter(TFileFilter::LibraryFileDialog);
    request.ProposedName = LibraryFile;
    request.MultiSelect = false;
    request.PictureDialog = true;
    if (!RunFileRequest(this, request)) return std::string();
    return request.Files.front();
  };

  resize(475, 380);
  // Runs after the widgets exist and the default size is set, since the current geometry fills in
  // whatever the saved bounds lack.
  loaddefaults();
  LayoutGrid();
}

TLibraryForm::~TLibraryForm() = default;

// Restores the window's place and opens the last library. A library file that no longer exists is
// replaced by the default one; if that is absent too, the window starts empty.
void TLibraryForm::loaddefaults() {
  {
    TSettingsSection sibling(HKEY_CURRENT_USER, IconEditorSettingsKey, false);
    SiblingDir = sibling.ReadString("RegDir", ProgramDir());
  }
  TSettingsSection section(HKEY_CURRENT_USER, LibrarySettingsKey, false);
  const std::string bounds = section.ReadString("LibWindow", "");
  QRect r = geometry();
  if (!bounds.empty()) {
    // Each number starts from the current geometry, so a short or damaged setting spoils only its
    // own part: "100,50,abc" sets left and top and keeps the present width and height.
    int32_t v[4] = {r.left(), r.top(), r.width(), r.height()};
    std::stringstream ss(bounds);
    std::string part;
    for (int32_t& value : v) {
      if (!std::getline(ss, part, ',')) break;
      try {
        value = std::stoi(part);
      } catch (const std::exception&) {
      }
    }
    r = QRect(v[0], v[1], std::max(475, v[2]), std::max(380, v[3]));
  }
  if (const QScreen* screen = QApplication::primaryScreen()) {
    // Brings back a window whose left or top edge would show less than 30 pixels: on a screen 1920
    // wide, a left of 1900 becomes 0.
    if (r.left() > screen->geometry().width() - 30) r.moveLeft(0);
    if (r.top() > screen->geometry().height() - 30) r.moveTop(0);
  }
  if (!bounds.empty()) setGeometry(r);
  LibraryFile = section.ReadString("LibraryFile", "");
  if (!LibraryFileExists(LibraryFile)) LibraryFile = DefaultLibraryFile();
  if (LibraryFileExists(LibraryFile)) {
    const TLibReadInfo info = ReadLibrary(LibraryFile, Chain);
    IconCount = Chain.Count();
    CellWidth = std::max(CellWidth, info.MaxWidth);
    CellHeight = std::max(CellHeight, info.MaxHeight);
    SelectStampIcons();
  }
}

// Marks the icons that the current stamps came from, so the window opens with the choice made last
// time.
void TLibraryForm::SelectStampIcons() {
  if (!stamps_ || !Chain.Head()) return;
  for (const auto& item : stamps_->Items) {
    // A negative index means the stamp has no library record to mark.
    if (item->LibraryIndex < 0) continue;
    // An index past the end stops at the last icon.
    tLibRec* r = Chain.Head();
    for (int32_t m = 0; m < item->LibraryIndex && r->Next; ++m) r = r->Next;
    r->Selected = true;
  }
}

// Writes left, top, width and height in the order loaddefaults reads them, and the library path.
void TLibraryForm::savedefaults() {
  TSettingsSection section(HKEY_CURRENT_USER, LibrarySettingsKey, true);
  const QRect r = geometry();
  section.WriteString("LibWindow", std::to_string(r.left()) + "," + std::to_string(r.top()) + "," +
                                       std::to_string(r.width()) + "," + std::to_string(r.height()));
  section.WriteString("LibraryFile", LibraryFile);
}

// How many cells fit side by side: a grid 430 wide with 32-pixel cells holds 430 / 42 = 10. The
// result is at least 1, so callers can divide by it even when the library is empty or the window
// is narrow.
int32_t TLibraryForm::Columns() const { return std::max(1, PaintBox1->width() / (std::max(CellWidth, 1) + kCellGap)); }

// Top left corner of a cell in grid coordinates. With 10 columns, 32 x 32 cells and the bar at 1,
// index 23 is column 3 of the second visible row: x = 10 + 3 * 42 = 136, y = 10 + 42 = 52. Rows
// scrolled off the top get a negative y.
QPoint TLibraryForm::CellOrigin(int32_t index) const {
  const int32_t cols = Columns();
  const int32_t row = index / cols - ScrollBar1->value();
  return {kCellGap + (index % cols) * (CellWidth + kCellGap), kCellGap + row * (CellHeight + kCellGap)};
}

// The reverse of CellOrigin: with the same figures (136, 52) gives row 1 + 1 and column 3, so 23.
// Points in a gap, outside the widget or past the last icon are pulled to a real cell; -1 comes
// back just for an empty library.
int32_t TLibraryForm::CellAt(QPoint p) const {
  if (IconCount == 0) return -1;
  const int32_t row = std::max(0, p.y()) / (CellHeight + kCellGap) + ScrollBar1->value();
  const int32_t col = std::min(Columns() - 1, std::max(0, p.x()) / (CellWidth + kCellGap));
  return std::clamp(row * Columns() + col, 0, IconCount - 1);
}

// Transparent pixels are painted in the grid's colour here, so no alpha is needed. Rows are copied
// one at a time because QImage supplies the address of each of its own scan lines.
QImage TLibraryForm::IconImage(const tLibRec& r) const {
  const TIconPicture p = DecodeLibraryIcon(r.Icon, kGridBackground, false);
  QImage image(p.Width(), p.Height(), QImage::Format_RGB32);
  for (int32_t y = 0; y < p.Height(); ++y)
    std::copy(p.Bits() + ptrdiff_t(y) * p.Width(), p.Bits() + ptrdiff_t(y + 1) * p.Width(),
              reinterpret_cast<TColor32*>(image.scanLine(y)));
  return image;
}

void TLibraryForm::LoadingFailed() {
  // The reset comes before the message, so a repaint while the message is up finds no bad record.
  // It also clears Modified, so closing does not offer to save the emptied chain over the file.
  ResetLibrary();
  LayoutGrid();
  ShowAlert("Error in loading", "An error has occured in loading the image library.");
  PaintBox1->update();
}

// Cells only get larger here; deleting the biggest icon leaves them as they are until ResetLibrary
// sets them to zero.
void TLibraryForm::Grow(const tLibRec& r) {
  CellWidth = std::max(CellWidth, r.Width);
  CellHeight = std::max(CellHeight, r.Height);
}

// Brings the controls in line with the chain: button states, record details, cell size, scroll
// range, and the size and name of the selection. It changes no selection, so it can run from
// painting and resizing as well as after each edit.
void TLibraryForm::LayoutGrid() {
  DelBtn->setEnabled(IconCount > 0);
  EditBtn->setEnabled(IconCount > 0);
  int32_t selected = 0;
  int32_t i = 0;
  for (tLibRec* r = Chain.Head(); r; r = r->Next, ++i) {
    if (!r->Icon.Empty()) {
      // Refreshed before Grow, which reads the record's width and height.
      RefreshLibRecord(*r);
      Grow(*r);
    }
    if (r->Selected) {
      ++selected;
      std::string size = std::to_string(r->Width) + "x" + std::to_string(r->Height);
      if (r->Colours == 32)
        size += "x32bit";
      else if (r->Colours > 256)
        size += "x16M";
      else
        size += "x" + std::to_string(r->Colours);
      // Each selected record overwrites the last, so with several selected the final one in the
      // chain is shown. A 32 x 32 icon with 16 colours reads "32x32x16".
      Label1->setText(QString::fromStdString(size));
      // While the user types, the field is left alone; setting its text would move the cursor.
      if (!EditingName) Edit1->setText(QString::fromStdString(r->Name));
    }
  }
  // Counted after the loop, because Grow may have widened the cells and so reduced the columns. 25
  // icons in 10 columns make 34 / 10 = 3 rows and a scroll maximum of 2, which lets the last row
  // reach the top.
  const int32_t rows = IconCount == 0 ? 0 : (IconCount + Columns() - 1) / Columns();
  ScrollBar1->setMaximum(std::max(0, rows - 1));
  // A name belongs to one record, so the field is locked while several are selected.
  Edit1->setEnabled(selected <= 1);
  if (IconCount == 0) {
    Edit1->clear();
    Label1->clear();
  }
}

void TLibraryForm::SelectOnly(int32_t index) {
  int32_t i = 0;
  for (tLibRec* r = Chain.Head(); r; r = r->Next, ++i) r->Selected = i == index;
  CurrentIndex = index;
  LayoutGrid();
  PaintBox1->update();
}

// Moves the single selection by columns and rows, stopping at both ends: with 25 icons in 10
// columns, down from 18 gives 28, held to 24. With no current icon it counts from the first.
void TLibraryForm::MoveCurrent(int32_t dx, int32_t dy) {
  if (IconCount == 0) return;
  const int32_t next = std::clamp(std::max(CurrentIndex, 0) + dx + dy * Columns(), 0, IconCount - 1);
  SelectOnly(next);
}

// The typed name goes to the record at CurrentIndex at once, but reaches the file only with the
// next save.
void TLibraryForm::Edit1Change(const QString& text) {
  if (!Edit1->isEnabled()) return;
  if (tLibRec* r = Chain.At(CurrentIndex)) {
    r->Name = text.toStdString();
    Modified = true;
  }
}

// ---------------------------------------------------------------------------------------------
// Mouse.

void TLibraryForm::GridMouseDown(QPoint p, Qt::KeyboardModifiers) {
  if (IconCount == 0) return;
  const int32_t at = CellAt(p);
  const tLibRec* r = Chain.At(at);
  dragMoved_ = false;
  // A press on the current or a selected icon prepares a drag; a press elsewhere starts a rubber
  // band. The selection itself changes only on release, so a whole selected group can be picked up
  // by one of its members.
  if (at == CurrentIndex || (r && r->Selected)) {
    dragArmed_ = true;
    dragFrom_ = at;
    PaintBox1->setCursor(Qt::DragMoveCursor);
  } else {
    banding_ = true;
    bandStart_ = p;
    band_->setGeometry(QRect(p, QSize()));
    band_->show();
  }
}

void TLibraryForm::GridMouseMove(QPoint p) {
  if (banding_) {
    band_->setGeometry(QRect(bandStart_, p).normalized());
    dragMoved_ = true;
  } else if (dragArmed_) {
    // Leaving the grid turns the reordering into a real drag and drop to another library window.
    // The armed flag is cleared first because StartDrag does not return until that drag is over.
    if (!PaintBox1->rect().contains(p)) {
      PaintBox2->hide();
      dragArmed_ = false;
      PaintBox1->unsetCursor();
      StartDrag();
      return;
    }
    const int32_t at = CellAt(p);
    // Over another cell the dragged icon is shown there; back on its starting cell the move is
    // called off and the release counts as a click.
    if (at != dragFrom_) {
      dragMoved_ = true;
      if (const tLibRec* r = Chain.At(dragFrom_)) PaintBox2->setPixmap(QPixmap::fromImage(IconImage(*r)));
      PaintBox2->adjustSize();
      PaintBox2->move(CellOrigin(at) + QPoint(kCellGap, kCellGap));
      PaintBox2->show();
    } else {
      dragMoved_ = false;
      PaintBox2->hide();
    }
  }
}

// Ends whichever gesture is under way: a drawn band selects the icons it touches, a drag that left
// its cell reorders, and anything else is a click. The gesture flags are cleared in all three
// cases.
void TLibraryForm::GridMouseUp(QPoint p, Qt::KeyboardModifiers mods) {
  const bool shift = mods & Qt::ShiftModifier;
  if (banding_ && dragMoved_) {
    band_->hide();
    banding_ = false;
    if (!shift)
      for (tLibRec* r = Chain.Head(); r; r = r->Next) r->Selected = false;
    const QRect area = QRect(bandStart_, p).normalized();
    const int32_t cols = Columns();
    int32_t i = 0;
    for (tLibRec* r = Chain.Head(); r; r = r->Next, ++i) {
      const QRect cell(CellOrigin(i), QSize(CellWidth, CellHeight));
      // Rows scrolled off the top have negative positions that a band pulled above the grid could
      // touch, so they are left out.
      if (i / cols >= ScrollBar1->value() && area.intersects(cell)) {
        r->Selected = true;
        CurrentIndex = i;
      }
    }
  } else if (dragArmed_ && dragMoved_) {
    MoveSelectedRun(dragFrom_, CellAt(p));
  } else if (IconCount > 0) {
    band_->hide();
    // With Shift a click toggles one icon and keeps the others. Without it all are cleared first,
    // so the toggle below ends with the clicked icon selected.
    if (shift)
      Edit1->setEnabled(false);
    else
      for (tLibRec* r = Chain.Head(); r; r = r->Next) r->Selected = false;
    CurrentIndex = CellAt(p);
    if (tLibRec* r = Chain.At(CurrentIndex)) r->Selected = !r->Selected;
  }
  banding_ = dragArmed_ = dragMoved_ = false;
  PaintBox2->hide();
  PaintBox1->unsetCursor();
  LayoutGrid();
  PaintBox1->update();
}

// Moves all selected records together, in their order, next to the target. In A B C D E with B and
// D selected, dragging B onto C gives A C B D E, and dragging D onto A gives B D A C E.
void TLibraryForm::MoveSelectedRun(int32_t from, int32_t target) {
  tLibRec* t = Chain.At(target);
  // Dropping a record on its own place leaves the chain and Modified untouched.
  if (!t || target == from) return;
  const bool after = from < target;
  // The run goes beside the first unselected record in the drag's direction.
  while (t && t->Selected) t = after ? t->Next : t->Prev;
  std::vector<tLibRec*> run;
  for (tLibRec* r = Chain.Head(); r; r = r->Next)
    if (r->Selected) run.push_back(r);
  if (run.empty()) return;
  // Unlink detaches the records without ending their use: the same pointers are linked in again
  // below.
  for (tLibRec* r : run) Chain.Unlink(r);
  // After the target when dragged forward, else before it; with no unselected record on that side
  // the run goes to that end.
  tLibRec* before = t ? (after ? t->Next : t) : (after ? nullptr : Chain.Head());
  // Each record goes in front of the same successor, which keeps the run in its former order.
  for (tLibRec* r : run) Chain.Link(r, before);
  int32_t i = 0;
  for (tLibRec* r = Chain.Head(); r; r = r->Next, ++i)
    if (r->Selected) CurrentIndex = i;
  Modified = true;
}

// The data carries the type alone, with no content; DropFrom takes the records from the source
// window. exec blocks until the drop, and the copy action fits what happens, since the source
// keeps its icons.
void TLibraryForm::StartDrag() {
  auto* drag = new QDrag(PaintBox1);
  auto* data = new QMimeData;
  data->setData(LibraryIconsMimeType, QByteArray());
  drag->setMimeData(data);
  drag->exec(Qt::CopyAction);
}

// Appends copies of the other window's selected icons at the end of the chain. Their selection
// marks are not copied, and with nothing selected there the library is not marked as modified.
void TLibraryForm::DropFrom(const TLibraryForm& source) {
  if (&source == this) return;
  // The dropped run becomes one new group.
  const int32_t group = NewGroupId();
  bool any = false;
  for (const tLibRec* s = source.Chain.Head(); s; s = s->Next) {
    if (!s->Selected) continue;
    tLibRec* r = Chain.Append();
    r->Icon = s->Icon;
    r->Name = s->Name;
    r->DibSize = s->DibSize;
    r->Colours = s->Colours;
    r->Width = s->Width;
    r->Height = s->Height;
    r->Planes = s->Planes;
    r->BitCount = s->BitCount;
    r->GroupId = group;
    ++IconCount;
    Grow(*r);
    any = true;
  }
  if (!any) return;
  Modified = true;
  LayoutGrid();
  PaintBox1->update();
}

// ---------------------------------------------------------------------------------------------
// Keys.

bool TLibraryForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Edit1) {
    if (event->type() == QEvent::FocusIn) EditingName = true;
    if (event->type() == QEvent::FocusOut) EditingName = false;
  } else if (watched == ScrollBar1 && event->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(event);
    switch (k->key()) {
      // Returning true keeps the key from the scroll bar, which would otherwise scroll the grid
      // instead of moving the selection.
      case Qt::Key_Left: MoveCurrent(-1, 0); return true;
      case Qt::Key_Right: MoveCurrent(1, 0); return true;
      case Qt::Key_Up: MoveCurrent(0, -1); return true;
      case Qt::Key_Down: MoveCurrent(0, 1); return true;
      case Qt::Key_Return:
      case Qt::Key_Enter: EditBtnClick(); return true;
      default: break;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TLibraryForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Delete) {
    // While the name is being edited, Delete concerns its text and must not remove icons.
    if (EditingName || Edit1->hasFocus())
      Modified = true;
    else if (DelBtn->isEnabled())
      DelBtnClick();
    return;
  }
  QDialog::keyPressEvent(event);
}

// A new width can change the number of columns, and with it the rows and the scroll range.
void TLibraryForm::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  LayoutGrid();
}

// ---------------------------------------------------------------------------------------------
// Commands.

void TLibraryForm::DelBtnClick() {
  for (tLibRec* r = Chain.Head(); r;) {
    // The successor is read first, because r cannot be followed once it has been removed. Each
    // selected icon gets its own question, and a refusal keeps just that one.
    tLibRec* next = r->Next;
    if (r->Selected && AskYesNo("Delete Image", "Delete \"" + r->Name + "\"\r from collection")) {
      Chain.Remove(r);
      --IconCount;
      if (CurrentIndex > 0) --CurrentIndex;
    }
    r = next;
  }
  for (tLibRec* r = Chain.Head(); r; r = r->Next) r->Selected = false;
  if (Chain.Head()) {
    Chain.Head()->Selected = true;
    CurrentIndex = 0;
  } else {
    Edit1->clear();
    CurrentIndex = -1;
  }
  Modified = true;
  LayoutGrid();
  PaintBox1->update();
}

// Draws random numbers until one is not in use by any record of this chain. It can succeed as long
// as fewer than 934234 different ids are taken.
int32_t TLibraryForm::NewGroupId() const {
  static std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<int32_t> pick(0, 934233);
  for (;;) {
    const int32_t id = pick(random);
    bool used = false;
    for (const tLibRec* r = Chain.Head(); r && !used; r = r->Next) used = r->GroupId == id;
    if (!used) return id;
  }
}

// New records go to the front, so the images of one file end up in reverse order: 1, 2, 3 become
// 3, 2, 1. The caller fills in the icon and raises IconCount.
tLibRec* TLibraryForm::NewFrontRecord(int32_t groupId) {
  tLibRec* r = Chain.Prepend();
  r->Name = "Untitled";
  r->GroupId = groupId;
  return r;
}

void TLibraryForm::AddIconFile(const std::string& fileName) {
  const std::vector<uint8_t> d = ReadLibrarySourceFile(fileName);
  const TPictureFormat* format = FormatOfName(fileName);
  if (d.size() >= 2 && d[0] == 'B' && d[1] == 'M' && format && format->Id == TFormatId::Icon) {
    ShowAlert("Warning", fileName +
                             "\r\rThis ICO file is actually a BMP file.\rTo use this file you must first change the "
                             "file into a true .ICO icon.");
    return;
  }
  if (d.size() < 6) throw EInvalidGraphic("Invalid image");
  // The image count is byte 4 of the header, except that a first word of 257 (both bytes 1) is
  // taken as one image. The next line demands room for the whole directory: 3 images need 6 + 3 *
  // 16 = 54 bytes.
  const int32_t count = LoadU16LE(d.data()) == 257 ? 1 : d[4];
  if (count == 0 || d.size() < 6 + 16 * size_t(count)) throw EInvalidGraphic("Invalid image");
  // Every entry is checked before anything is added: a bad file adds nothing.
  struct TEntry {
    size_t At;
    uint32_t Offset, Size;
  };
  std::vector<TEntry> entries;
  for (int32_t k = 0; k < count; ++k) {
    const size_t at = 6 + 16 * size_t(k);
    const uint32_t size = LoadU32LE(&d[at + 8]);
    const uint32_t offset = LoadU32LE(&d[at + 12]);
    // An image must hold at least a 40-byte bitmap header and end within the file. The sum is made
    // in 64 bits because two large 32-bit values could wrap round and pass.
    if (size < 40 || uint64_t(offset) + size > d.size()) throw EInvalidGraphic("Invalid image");
    entries.push_back({at, offset, size});
  }
  std::vector<TIcon> icons;
  for (const TEntry& e : entries) {
    TIcon icon;
    icon.Assign(&d[e.At], &d[e.Offset], e.Size);
    (void)DecodeLibraryIcon(icon, 0, false);  // refuses an image that cannot be shown
    icons.push_back(std::move(icon));
  }
  // All images of one file share a group. The id is drawn only after every image has been decoded.
  const int32_t group = NewGroupId();
  for (TIcon& icon : icons) {
    tLibRec* r = NewFrontRecord(group);
    r->Icon = std::move(icon);
    RefreshLibRecord(*r);
    ++IconCount;
    Grow(*r);
  }
}

// Adds the icons stored as resources in a program file, each icon group under a group id of its
// own. The group loop ends at the first offset that is zero or lies beyond the file.
void TLibraryForm::AddProgramFile(const std::string& fileName) {
  TResourceFile res(fileName.c_str());
  if (res.GroupIconCount() < 1) return;
  TFileStream f(fileName, fmOpenRead);
  const int64_t size = f.Size();
  for (int32_t group = 0;; ++group) {
    const uint32_t offset = res.GetGroupIconOffset(fileName.c_str(), group);
    if (offset == 0 || int64_t(offset) >= size) break;
    const int32_t id = NewGroupId();
    uint8_t g[22];
    ReadGroupEntryBytes(f, offset, g);
    // Read before the loop, because g is overwritten from the second entry on.
    const int32_t entries = g[4];
    for (int32_t k = 0; k < entries; ++k) {
      // Group entries are 14 bytes long, so moving the read by 14 * k puts entry k at g + 6 each
      // time. The six bytes before it are then part of the preceding entry, not the group header.
      if (k > 0) ReadGroupEntryBytes(f, int64_t(offset) + 14 * int64_t(k), g);
      const uint32_t imageSize = LoadU32LE(g + 14);
      const int32_t iconId = LoadU16LE(g + 18);
      const uint32_t at = res.GetIconOffset(fileName.c_str(), iconId - 1);
      // A damaged entry is skipped and the rest still go in, unlike AddIconFile, which refuses the
      // whole file. The check also limits the buffer below to the size of the file.
      if (at == 0 || imageSize < 40 || int64_t(at) + imageSize > size) continue;
      std::vector<uint8_t> image(imageSize);
      f.Seek(at, soBeginning);
      f.ReadBuffer(image.data(), imageSize);
      // The icon's directory entry is made square (its height equal to its width); the image
      // keeps its own rows.
      uint8_t entry[12];
      // The first 12 bytes of the entry describe the image; the resource id after them is not
      // copied.
      std::copy(g + 6, g + 18, entry);
      entry[1] = entry[0];
      tLibRec* r = NewFrontRecord(id);
      r->Icon.Assign(entry, image.data(), image.size());
      RefreshLibRecord(*r);
      ++IconCount;
      Grow(*r);
    }
  }
}

// Each file is tried separately, so one that fails shows its message and the next is still read.
void TLibraryForm::AddFiles(const std::vector<std::string>& files) {
  for (const std::string& file : files) {
    try {
      if (NamedAs(file, fIconFile))
        AddIconFile(file);
      else
        AddProgramFile(file);
    } catch (const std::exception& e) {
      ShowExceptionMessage(e);
    }
  }
  Modified = true;
  LayoutGrid();
  PaintBox1->update();
}

void TLibraryForm::AddBtnClick() {
  const std::vector<std::string> files = ChooseIconFiles();
  if (files.empty()) return;
  LastIconDir = fs::path(files.front()).parent_path().string();
  AddFiles(files);
}

// Starts the icon editor on the library file as an independent process, looking beside this
// program first and then in SiblingDir. Whether or not it started, the window then asks to close
// with mrAbort.
void TLibraryForm::EditBtnClick() {
  setResult(mrAbort);
  const QStringList args{QString::fromStdString(LibraryFile)};
  const std::string here = ProgramDir() + "/" + IconEditorFileName;
  const bool started = QProcess::startDetached(QString::fromStdString(here), args) ||
                       QProcess::startDetached(QString::fromStdString(SiblingDir + "/" + IconEditorFileName), args);
  if (!started) ShowAlert("Error in running ", "Cannot locate " + here);
  done(mrAbort);
}

// Empties the chain together with the values that mirror it. Leaving one behind would make hit
// testing or CurrentIndex refer to records that are gone.
void TLibraryForm::ResetLibrary() {
  Chain.Clear();
  IconCount = CellWidth = CellHeight = 0;
  Modified = false;
  CurrentIndex = -1;
}

// Replaces the chain with another library; a name without a file, such as the empty one from a
// cancelled dialog, changes nothing. The first icon is selected in addition to those the stamps
// point to.
void TLibraryForm::LoadLibrary(const std::string& fileName) {
  if (!LibraryFileExists(fileName)) return;
  LibraryFile = fileName;
  ResetLibrary();
  const TLibReadInfo info = ReadLibrary(LibraryFile, Chain);
  IconCount = Chain.Count();
  CellWidth = info.MaxWidth;
  CellHeight = info.MaxHeight;
  SelectStampIcons();
  if (Chain.Head()) {
    Chain.Head()->Selected = true;
    CurrentIndex = 0;
  }
  Edit1->clear();
  LayoutGrid();
  PaintBox1->update();
}

void TLibraryForm::BitBtn3Click() { LoadLibrary(ChooseLibraryFile()); }

bool TLibraryForm::SaveLibrary() {
  // A library in a folder this user cannot write (beside the program) is saved as the user's own
  // copy, which the window then uses.
  std::error_code ec;
  const std::string dir = fs::path(LibraryFile).parent_path().string();
  // The user's folder may not exist yet, and the access test below fails for a missing folder, so
  // it is made first.
  if (dir == UserDataDir()) fs::create_directories(dir, ec);
  if (access(dir.empty() ? "." : dir.c_str(), W_OK) != 0) {
    fs::create_directories(UserDataDir(), ec);
    LibraryFile = UserDataDir() + "/" + fs::path(LibraryFile).filename().string();
    TSettingsSection section(HKEY_CURRENT_USER, LibrarySettingsKey, true);
    // Stored at once rather than on closing, so that ConfiguredLibraryFile already finds the new
    // copy.
    section.WriteString("LibraryFile", LibraryFile);
  }
  try {
    WriteFileInPlace(LibraryFile, BuildLibrary(Chain));
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
    return false;
  }
  // Reached only after a successful write; a failed one leaves Modified set, so the changes can be
  // saved again.
  Modified = false;
  return true;
}

void TLibraryForm::BitBtn4Click() {
  if (LibraryFileExists(LibraryFile) &&
      !AskYesNo("File already exists", LibraryFile + "\ralready exists on the system, Overwrite?"))
    return;
  SaveLibrary();
}

// False keeps the window open, and that happens only when a wanted save failed. Answering No lets
// it close without the changes.
bool TLibraryForm::FormCloseQuery() {
  if (!Modified) return true;
  if (!AskYesNo("Save Library File", LibraryFile + "\r has been modified, Save?")) return true;
  return SaveLibrary();
}

// QDialog sends accepting, rejecting and the close box through here, so this is the one place that
// asks about saving. closing_ keeps a second call made while the question is open from asking
// again.
void TLibraryForm::done(int result) {
  if (!closing_) {
    closing_ = true;
    const bool go = FormCloseQuery();
    closing_ = false;
    if (!go) return;
  }
  savedefaults();
  QDialog::done(result);
}

// Replaces the whole stamp list with the selected icons in chain order; i counts unselected
// records too, because a stamp stores its position in the chain. With nothing selected the list is
// left empty and the result is mrCancel.
void TLibraryForm::OkClick() {
  if (stamps_) stamps_->Items.clear();
  bool any = false;
  int32_t i = 0;
  for (const tLibRec* r = Chain.Head(); r; r = r->Next, ++i) {
    if (!r->Selected) continue;
    any = true;
    if (stamps_) AddLibraryIconToStamps(*r, i, true, *stamps_);
  }
  if (stamps_) stamps_->Index = 0;
  done(any ? mrOk : mrCancel);
}

// The options object is edited in place, so without one there is nothing to show.
void TLibraryForm::BitBtn1Click() {
  if (!options_) return;
  TStamprefForm form(this, *options_, tabletPresent_);
  form.exec();
}

// ---------------------------------------------------------------------------------------------
// Advanced settings.

TStamprefForm::TStamprefForm(QWidget* parent, TPaintingOptions& options, bool tabletPresent)
    : QDialog(parent), options_(options) {
  setWindowTitle("Advanced settings");
  auto* layout = new QVBoxLayout(this);
  auto* hint = new QLabel(
      "From this screen, you may alter the way Brightmere displays the image. You may choose to: randomly place "
      "one of the selected images; change the dominant color to another; change the display speed;etc",
      this);
  hint->setWordWrap(true);
  layout->addWidget(hint);
  CheckBox1 = new QCheckBox("Replace right mouse color with left mouse color", this);
  CheckBox2 = new QCheckBox("Constantly place image even when mouse is idle ", this);
  CheckBox3 = new QCheckBox("Place image using a continuous flow brush", this);
  CheckBox4 = new QCheckBox("Use Tablet pad when placing image", this);
  for (QCheckBox* c : {CheckBox1, CheckBox2, CheckBox3, CheckBox4}) layout->addWidget(c);
  auto* group = new QGroupBox("Image Selection Process", this);
  auto* groupLayout = new QVBoxLayout(group);
  Random = new QRadioButton("Select Images Randomly", group);
  InOrder = new QRadioButton("Select Images In order of Appearance", group);
  groupLayout->addWidget(Random);
  groupLayout->addWidget(InOrder);
  layout->addWidget(group);
  auto* rate = new QHBoxLayout;
  rate->addWidget(new QLabel("Faster flow rate", this));
  FlowRate = new QScrollBar(Qt::Horizontal, this);
  FlowRate->setRange(1, 40);
  rate->addWidget(FlowRate, 1);
  rate->addWidget(new QLabel("Slower flow rate", this));
  layout->addLayout(rate);
  auto* buttons = new QHBoxLayout;
  OkBtn = new QPushButton("OK", this);
  auto* cancel = new QPushButton("Cancel", this);
  HelpBtn = new QPushButton("Help", this);
  buttons->addWidget(OkBtn);
  buttons->addWidget(cancel);
  buttons->addWidget(HelpBtn);
  layout->addLayout(buttons);

  CheckBox1->setChecked(options.StampReplaceRightColor);
  CheckBox2->setChecked(options.StampWhileIdle);
  CheckBox3->setChecked(options.StampContinuousFlow);
  // Without a tablet the box is shown clear and disabled, whatever the stored option says.
  CheckBox4->setChecked(options.StampUseTablet && tabletPresent);
  CheckBox4->setEnabled(tabletPresent);
  (options.StampSelection == 0 ? Random : InOrder)->setChecked(true);
  // Held to the scroll bar's own range, so a stored 0 shows as 1 and 100 as 40.
  FlowRate->setValue(std::clamp(options.StampFlowRate, 1, 40));
  connect(OkBtn, &QPushButton::clicked, this, [this] { OkClick(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(HelpBtn, &QPushButton::clicked, this, [] { ApplicationHelpContext(1410); });
}

// The options are written here and nowhere else in the dialog, so Cancel leaves them as they were.
void TStamprefForm::OkClick() {
  options_.StampReplaceRightColor = CheckBox1->isChecked();
  options_.StampWhileIdle = CheckBox2->isChecked();
  options_.StampContinuousFlow = CheckBox3->isChecked();
  // A disabled box does not reflect the stored choice, so the option is kept for when a tablet is
  // present again.
  if (CheckBox4->isEnabled()) options_.StampUseTablet = CheckBox4->isChecked();
  options_.StampSelection = InOrder->isChecked() ? 1 : 0;
  options_.StampFlowRate = FlowRate->value();
  options_.StampNext = 0;
  accept();
}

}  // namespace brm
