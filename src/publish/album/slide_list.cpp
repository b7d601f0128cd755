// The album builder's slide list: adding, moving and editing slides, the options of a slide,
// the hand-over to the viewer, and the distribution layouts saved and loaded.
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

#include "codecs/format_table.h"
#include "codecs/picture_io.h"
#include "files/browsers/browser_host.h"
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
#include "shared/shared_routines.h"

namespace brm {

namespace fs = std::filesystem;

namespace {

using slide_parts::SetText;
using slide_parts::Text;

// Reads one whole number from the start of a layout line; the rest of the line is skipped. A
// line without one stops the loading with the conversion error.
int64_t LayoutNumber(const std::string& line) {
  // Skips leading blanks, takes an optional sign and then the digits. For " -12 px" start is 1,
  // digits is 2 and the scan ends at 4, so the text converted is "-12".
  size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  size_t start = i;
  if (i < line.size() && (line[i] == '-' || line[i] == '+')) ++i;
  size_t digits = i;
  while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) ++i;
  // No digits at all, or more than 18, is refused. Any 18-digit number fits in int64_t, so
  // std::stoll below cannot overflow; leading zeros count towards the 18.
  if (i == digits || i - digits > 18) throw EInOutError("Invalid numeric input", 106);
  return std::stoll(line.substr(start, i - start));
}

}  // namespace

// The list shows just the file name; the full "path|effect|delay|flags" line sits in the item's
// user data. A row outside the list gives an empty string.
std::string TSlideForm::SlideLine(int32_t i) const {
  const QListWidgetItem* it = spSkinListBox1->item(i);
  return it ? it->data(Qt::UserRole).toString().toStdString() : std::string();
}
int32_t TSlideForm::SelectedSlide() const { return spSkinListBox1->currentRow(); }
void TSlideForm::SelectSlide(int32_t i) { spSkinListBox1->setCurrentRow(i); }

namespace {
// Builds the row without a list as parent; it belongs to the list once addItem or insertItem takes
// it.
QListWidgetItem* SlideItem(const std::string& line) {
  auto* it = new QListWidgetItem(QString::fromStdString(FileNamePart(ParseSlideLine(line).Path)));
  it->setData(Qt::UserRole, QString::fromStdString(line));
  return it;
}
}  // namespace

// Takes in paths one at a time: a refused one is reported and skipped, and the rest still go in.
// With checkExists false the disk is not asked, but the path must still be listable. Nothing here
// looks for duplicates, so the same picture can be added twice.
void TSlideForm::AddFiles(const std::vector<std::string>& paths, bool checkExists) {
  try {
    std::error_code ec;
    for (const std::string& path : paths) {
      // A "|" or a line break would split the slide line and the layout file's lines.
      if (!IsListablePath(path) || (checkExists && !fs::is_regular_file(path, ec))) {
        ShowAlert("Error", "Unable to open file " + path);
        continue;
      }
      // One row goes into each list. Row i must mean the same slide in Splitlist and in
      // spSkinListBox1, because AppendToViewer takes the path from the first and the options from
      // the second.
      Splitlist->AddItem('G', path, 8, 0, 0, 0, 0, 0);
      spSkinListBox1->addItem(SlideItem(NewSlideLine(path)));
    }
    if (SlideCount() > 0) {
      // Selects the first slide of the whole list, not the first of those just added, and loads
      // its options and preview.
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
  // takeItem hands the row over to the caller, so it has to be deleted here. The same index was
  // just removed from Splitlist, which keeps the two lists in step.
  delete spSkinListBox1->takeItem(i);
}

// Moves one slide in both lists. The row is taken out before it is put back, so "to" is its final
// position: moving 1 to 3 in A B C D leaves A C D, then A C D B. Indexes out of range and moves
// onto itself change nothing.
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
  // The first slide, or no selection (-1), cannot move up.
  if (i < 1) return;
  Splitlist->SetItemIndex(i);
  MoveSlide(i, i - 1);
}

void TSlideForm::spSkinSpeedButton2Click() {
  const int32_t i = SelectedSlide();
  if (i < 0 || i + 1 >= SlideCount()) return;
  MoveSlide(i, i + 1);
}

// Moves the selected slide to the row it was dropped on. The press that began the drag also
// reaches the list, since eventFilter passes it on, so the row under it is normally the selected
// one.
void TSlideForm::DropSlide(int32_t target) {
  dragArmed_ = false;
  const int32_t i = SelectedSlide();
  if (i < 0 || target < 0 || target >= SlideCount()) return;
  MoveSlide(i, target);
}

// Watches the list's viewport for drags and the two size boxes for the mouse leaving them. Events
// are observed and then passed on to QDialog, so the list still handles its own clicks and
// selection.
bool TSlideForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == spSkinListBox1->viewport()) {
    if (event->type() == QEvent::MouseButtonPress) {
      dragStart_ = static_cast<QMouseEvent*>(event)->position().toPoint();
      dragArmed_ = true;
    } else if (event->type() == QEvent::MouseButtonRelease && dragArmed_) {
      const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
      const QPoint d = at - dragStart_;
      // More than 5 pixels along either axis makes it a drag: (6, 0) moves the slide, (5, 5) is
      // still a click.
      const bool dragged = std::abs(d.x()) > 5 || std::abs(d.y()) > 5;
      QListWidgetItem* onto = spSkinListBox1->itemAt(at);
      if (dragged && onto != nullptr) DropSlide(spSkinListBox1->row(onto));
      dragArmed_ = false;
    }
  } else if (event->type() == QEvent::Leave) {
    if (watched == spSkinSpinEdit1)
      spSkinSpinEdit1MouseLeave();
    else if (watched == SpinEdit2)
      SpinEdit2MouseLeave();
  }
  return QDialog::eventFilter(watched, event);
}

// Builds a slide line from the controls as they stand now. With effect 12, delay 8, reverse and
// clear previous on, the part after the path is "|12|8|5", as 4 + 1 = 5. A combo box without a
// selection (-1) is written as effect 0.
std::string TSlideForm::ComposeSlideLine(const std::string& path) const {
  const int flags = (spSkinSpeedButton5->isChecked() ? 4 : 0) + (spSkinCheckRadioBox6->isChecked() ? 2 : 0) +
                    (spSkinCheckRadioBox5->isChecked() ? 1 : 0);
  return path + "|" + std::to_string(std::max(0, spSkinComboBox2->currentIndex())) + "|" +
         std::to_string(GaugeBar2->value()) + "|" + std::to_string(flags);
}

// Replaces all options of the selected slide with the controls' values and keeps its path. While
// loadingSlide_ is set it does nothing; otherwise filling the controls one by one would write a
// mix of the old and new slide's options back to the line.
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

// Gives every slide the options now in the controls, each keeping its own path.
void TSlideForm::spSkinSpeedButton6Click() {
  for (int32_t i = 0; i < SlideCount(); ++i)
    spSkinListBox1->item(i)->setData(Qt::UserRole,
                                     QString::fromStdString(ComposeSlideLine(ParseSlideLine(SlideLine(i)).Path)));
}

void TSlideForm::spSkinSpeedButton4Click() {
  const int32_t n = SlideCount();
  if (n == 0) return;
  std::error_code ec;
  // One file missing from disk is enough to start no show at all, as the preview loads each
  // picture from its path when its turn comes.
  for (int32_t i = 0; i < n; ++i)
    if (!fs::is_regular_file(ParseSlideLine(SlideLine(i)).Path, ec)) return;
  TPreview1Form show(this);
  for (int32_t i = 0; i < n; ++i) show.AddLine(SlideLine(i));
  show.CenterPictures = spSkinCheckRadioBox3->isChecked();
  show.FullScreen = spSkinCheckRadioBox2->isChecked();
  show.SlideDelay = 6 * spSkinScrollBar1->value();
  // The show starts at the selected slide, or at the first when none is selected.
  show.SlideIndex = std::max(0, SelectedSlide());
  const std::string music = Text(spSkinEdit1);
  if (!music.empty() && fs::is_regular_file(music, ec)) {
    show.MusicFile = music;
    show.LoopMusic = spSkinCheckRadioBox7->isChecked();
  }
  // A RunShow callback, when set, replaces the modal exec and gets the fully prepared window. The
  // window lives on the stack, so the callback must be done with it when it returns.
  if (RunShow)
    RunShow(show);
  else
    show.exec();
}

// Swaps the two buttons, so that one of them is shown at a time, and takes ShowEffects from which
// one it is. isVisibleTo is used because it answers for the button itself even while the form is
// not on screen.
void TSlideForm::spSkinSpeedButton3Click() {
  const bool hideShown = spSkinSpeedButton9->isVisibleTo(this);
  spSkinSpeedButton9->setVisible(!hideShown);
  spSkinSpeedButton3->setVisible(hideShown);
  ShowEffects = spSkinSpeedButton9->isVisibleTo(this);
}

// Brings the selected slide's options into the controls and plays its preview. A running effect is
// stopped first. If the file is gone or its name is not a slide show format, the controls and the
// preview stay as they were.
void TSlideForm::spSkinListBox1ListBoxClick() {
  const int32_t i = SelectedSlide();
  if (i < 0) return;
  if (MyPicShow1->Busy()) MyPicShow1->Stop();
  const SlideEntry slide = ParseSlideLine(SlideLine(i));
  std::error_code ec;
  if (!fs::is_regular_file(slide.Path, ec) || !NamedAs(slide.Path, fSlideShow)) return;
  loadingSlide_ = true;  // setting the controls is no edit of the line
  // The effect and the delay come from a text line and may exceed what the controls offer, so they
  // are cut to the last effect and to 100.
  spSkinComboBox2->setCurrentIndex(std::min<int>(slide.Effect, kSlideEffectCount - 1));
  GaugeBar2->setValue(std::min<int>(slide.StepDelay, 100));
  spSkinCheckRadioBox5->setChecked(slide.Flags & afClearPrevious);
  spSkinCheckRadioBox6->setChecked(slide.Flags & afVcrPause);
  spSkinSpeedButton5->setChecked(slide.Flags & afReverse);
  loadingSlide_ = false;
  MyPicShow1->SetReverse(spSkinSpeedButton5->isChecked());
  // With effects switched off the preview uses style 0, while the slide's line keeps its own
  // effect.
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
// CheckBox6 may be on only together with CheckBox5: clearing 5 clears 6 here, and setting 6 sets 5
// in CheckBox6Click.
void TSlideForm::CheckBox5Click() {
  if (!CheckBox5->isChecked()) CheckBox6->setChecked(false);
}
void TSlideForm::CheckBox6Click() {
  if (CheckBox6->isChecked()) CheckBox5->setChecked(true);
}
// The size is brought into range when the mouse leaves the box, not on each change, so a
// half-typed number is not corrected under the user's hands.
void TSlideForm::spSkinSpinEdit1MouseLeave() { spSkinSpinEdit1->setValue(ClampViewerSize(spSkinSpinEdit1->value())); }
void TSlideForm::SpinEdit2MouseLeave() { SpinEdit2->setValue(ClampViewerSize(SpinEdit2->value())); }

std::string TSlideForm::SkinsDir() const {
  return SkinsFolder.empty() ? JoinPath(ProgramFolder, "Skins") : SkinsFolder;
}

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

// Collects the slides and options and has WriteAlbum join them with the player program into the
// target. The player is looked up first, so when it is missing no folder is created, the user is
// told and false is returned.
bool TSlideForm::AppendToViewer() {
  const std::string target = AlbumTarget();
  const bool saver = spSkinCheckRadioBox1->isChecked();
  const std::string player =
      FindPlayerProgram(ProgramFolder, SkinsDir(), spSkinComboBox1->currentText().toStdString(), saver);
  if (player.empty()) {
    ShowAlert("Error", std::string("The player program ") + (saver ? "BRMSaver" : "BRMViewer") +
                           " was not found, so no album was written.");
    return false;
  }
  std::error_code ec;
  // With an error code passed, this call reports a failure there instead of throwing, and an
  // existing folder is no failure.
  fs::create_directories(fs::path(target).parent_path(), ec);
  std::vector<AlbumItemSource> items;
  for (int32_t i = 0; i < Splitlist->Count(); ++i) {
    const SlideEntry s = ParseSlideLine(SlideLine(i));
    // The path comes from Splitlist, the effect, delay and flags from the same row of the slide
    // list.
    items.push_back({Splitlist->GetItemPath(i), s.Effect, s.StepDelay, s.Flags});
  }
  AlbumTrailer t;
  t.Title = Text(Edit4);
  t.Date = Text(Edit5);
  t.StatusText = Text(Edit7);
  t.Author = Text(Edit8);
  t.ExportFolder = Text(Edit6);
  // Just the music's file name goes into the album, without its folder. FindButtonClick puts the
  // full path into the result list so that the file can go along with the album.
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
  // Restores the cursor on every way out, the early returns and exceptions included. Override
  // cursors form a stack, so each set needs its restore.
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
    // Puts the former ProgressReport back even when the writing throws. Declared after progress,
    // it is destroyed before it, so the shared pointer is not left aimed at a dialog that has
    // gone.
    struct TBack {
      TProgressReport*& slot;
      TProgressReport* value;
      ~TBack() { slot = value; }
    } back{ProgressReport, previous};
    written = AppendToViewer();
  }
  // Without an album the lists stay as they are and the form stays open for another try.
  if (!written) return;
  const std::string target = AlbumTarget();
  // From here Splitlist holds the result instead of the slides: the album as an 'H' item, then the
  // music file as a 'G' item if there is one on disk.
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
  // The position of a line is its only label, so this order must match ReadCurrentLayout. There
  // are 38 fixed lines and two per slide: 3 at the head, 15 texts, 3 sizes and counts, 2 combo
  // boxes, the scroll bar and 14 switches. Two slides make 42 lines.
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
  // The index in this array is the index ApplySwitch receives on loading; a switch moved here must
  // move there too.
  const QAbstractButton* switches[] = {spSkinCheckRadioBox1,
                                       spSkinCheckRadioBox2,
                                       spSkinCheckRadioBox3,
                                       spSkinCheckRadioBox4,
                                       spSkinCheckRadioBox7,
                                       CheckBox1,
                                       CheckBox2,
                                       CheckBox3,
                                       CheckBox4,
                                       CheckBox5,
                                       CheckBox6,
                                       CheckBox7,
                                       CheckBox8,
                                       CheckBox9};
  for (const QAbstractButton* b : switches) out.push_back(b->isChecked() ? "1" : "0");
  return out;
}

// Returns the name written, with its extension replaced by .BRS, or an empty string when the user
// declines to overwrite. The folder is remembered in either case. A failed write throws with the
// code made from errno.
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
      // A radio button is not switched off by itself, so "off" checks its partner instead. A
      // screen saver layout has 1 at index 0 and 0 at index 8: the first sets .scr, the second
      // checks the same button again.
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
      // Index 9 comes before 10, so CheckBox6 has the last word: a file with 0 and then 1 ends
      // with both on.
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

// Reads the lines after the heading in the order LayoutLines writes them, with "at" moving on by
// one per line. A short file or a bad number throws, and what was read until then stays in the
// form.
void TSlideForm::ReadCurrentLayout(const std::vector<std::string>& lines, size_t& at) {
  Splitlist->TreeView = LayoutNumber(NextLine(lines, at)) == 1;
  const int64_t n = LayoutNumber(NextLine(lines, at));
  // Each slide needs lines of its own, so a count above the number of lines in the file is refused
  // before any row is added.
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
  // Keeps the low byte and caps it at 15: 300 & 0xFF is 44, which becomes 15.
  ComboBox1->setCurrentIndex(std::min(int(LayoutNumber(NextLine(lines, at)) & 0xFF), 15));
  ComboBox2->setCurrentIndex(std::min(int(LayoutNumber(NextLine(lines, at)) & 0xFF), 15));
  spSkinScrollBar1->setValue(int(LayoutNumber(NextLine(lines, at)) & 0xFF));
  // The switches come after the texts because two of them rewrite the extension in Edit1, which
  // must already hold the file's name.
  for (int i = 0; i < 14; ++i) ApplySwitch(i, (LayoutNumber(NextLine(lines, at)) & 0xFF) == 1);
}

// Reads the older line order into the same form. Lines with no use here are still consumed, since
// skipping one would shift every later value to the wrong control. No slide is selected at the end
// of the list part.
void TSlideForm::ReadOlderLayout(const std::vector<std::string>& lines, size_t& at) {
  NextLine(lines, at);
  SpinEdit1->setValue(
      int(std::clamp<int64_t>(LayoutNumber(NextLine(lines, at)), SpinEdit1->minimum(), SpinEdit1->maximum())));
  Splitlist->TreeView = LayoutNumber(NextLine(lines, at)) == 1;
  const int64_t n = LayoutNumber(NextLine(lines, at));
  if (n < 0 || uint64_t(n) > lines.size()) throw EInOutError("Read beyond end of file", 38);
  for (int64_t i = 0; i < n; ++i) Splitlist->InsertItemText(Splitlist->Count(), NextLine(lines, at));
  for (int64_t i = 0; i < n; ++i) spSkinListBox1->addItem(SlideItem(NextLine(lines, at)));
  SetText(Edit1, NextLine(lines, at));
  const uint32_t color = uint32_t(LayoutNumber(NextLine(lines, at)));
  QPalette palette = DestinationLabel->palette();
  // The color number has red in its low byte, then green, then blue: 255 is pure red and 16711680
  // pure blue.
  palette.setColor(QPalette::WindowText, QColor(int(color & 0xFF), int(color >> 8 & 0xFF), int(color >> 16 & 0xFF)));
  DestinationLabel->setPalette(palette);
  // Two numbers are read and dropped; they must still be valid numbers or the loading stops.
  LayoutNumber(NextLine(lines, at));
  LayoutNumber(NextLine(lines, at));
  for (QLineEdit* e : {Edit3, Edit4, Edit5, Edit7, Edit8, Edit6, Edit2}) SetText(e, NextLine(lines, at));
  // CheckBox4 belongs to the radio pair, so its place is empty and index 3 goes through
  // ApplySwitch. Indexes 4 and 5 go there as well, to keep the tie between CheckBox5 and
  // CheckBox6.
  QCheckBox* boxes[] = {CheckBox1, CheckBox2, CheckBox3, nullptr,  CheckBox5,
                        CheckBox6, CheckBox7, CheckBox8, CheckBox9};
  for (int i = 0; i < 9; ++i) {
    const bool on = (LayoutNumber(NextLine(lines, at)) & 0xFF) == 1;
    if (i == 3)
      ApplySwitch(8, on);
    else if (i == 4)
      ApplySwitch(9, on);
    else if (i == 5)
      ApplySwitch(10, on);
    else
      boxes[i]->setChecked(on);
  }
  spSkinScrollBar1->setValue(std::min(int(LayoutNumber(NextLine(lines, at)) & 0xFF), 100));
  SetText(spSkinEdit1, NextLine(lines, at));
  spSkinSpinEdit2->setValue(int(LayoutNumber(NextLine(lines, at)) & 0xFF));
}

// Empties both lists, reads the whole file into lines and picks the reader by the first one. False
// means that the file could not be opened, is empty or has an unknown heading, and the lists are
// then empty. Damage further on throws from the readers.
bool TSlideForm::LoadLayout(const std::string& fileName) {
  Splitlist->ClearItems();
  spSkinListBox1->clear();
  SlideShowDir = fs::path(fileName).parent_path().string();
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return false;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    // The file is opened as binary and its lines end in CR LF, so the CR is still there after
    // getline; files with a bare LF load too.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  size_t at = 0;
  if (lines.empty()) return false;
  const std::string& head = lines[at++];
  if (head == "Brightmere 4")
    ReadCurrentLayout(lines, at);
  else if (head == "Brightmere 3")
    ReadOlderLayout(lines, at);
  else
    return false;
  return true;
}

}  // namespace brm
