/*
 * Edits the program palette in place: the grid, the bars and the buttons all read or write
 * ProgramPalette directly, so there is no separate working copy. FormCreate first copies the
 * entries into SavedPalette, which Cancel and the two reset buttons put back. A click on the grid
 * sets SelectedIndex and DisplayColor loads the bars from that entry; moving a bar changes only
 * the colour shown, and letting it go writes the entry. Commands that touch the palette end with
 * RealizeProgramPalette and PaletteChanged. CellSize and Columns fix the grid's geometry, and
 * while they are zero it neither paints nor takes clicks.
 */
#include "palettes/palette_editor.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSpinBox>
#include <algorithm>
#include <memory>

#include "codecs/format_table.h"
#include "files/browsers/browser_host.h"
#include "files/browsers/file_request.h"
#include "files/browsers/selector_dialog.h"
#include "files/browsers/skinned_dialogs.h"
#include "files/image_pack.h"
#include "palettes/palette_gradient.h"
#include "platform/alerts.h"
#include "platform/file_names.h"
#include "platform/file_paths.h"
#include "shared/dialogs/ask.h"
#include "shared/dialogs/form_layout.h"
#include "shared/help_routing.h"
#include "shared/shared_routines.h"

namespace brm {

namespace {

constexpr int32_t kEditorHelpTopic = 820;

// The 16 standard colours as colour values (red in the low byte). The second order, which Make
// All Gray puts in front, has silver before grey.
constexpr TColor kWindowsColors16[16] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080,
                                         0x808000, 0x808080, 0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF,
                                         0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
constexpr TColor kWindowsColors16Alt[16] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080,
                                            0x808000, 0xC0C0C0, 0x808080, 0x0000FF, 0x00FF00, 0x00FFFF,
                                            0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};

// Red comes from the low byte, so 0x0000FF gives {255, 0, 0, 0}, pure red; the flags byte is set
// to 0.
TPaletteEntry EntryOf(TColor c) { return {uint8_t(c & 0xFF), uint8_t((c >> 8) & 0xFF), uint8_t((c >> 16) & 0xFF), 0}; }
// The reverse of EntryOf; the entry's flags are dropped.
TColor ColorOf(const TPaletteEntry& e) { return TColor(e.peRed) | TColor(e.peGreen) << 8 | TColor(e.peBlue) << 16; }
QColor EditorQColor(TColor c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// The program palette's entries, or nothing when there is no program palette.
std::vector<TPaletteEntry>* ProgramEntries() { return ProgramPalette ? &ProgramPalette->palPalEntry : nullptr; }

// An index outside the palette, or no palette at all, is ignored, so the loops that call this need
// no checks of their own.
void SetEntry(int32_t index, const TPaletteEntry& e) {
  std::vector<TPaletteEntry>* entries = ProgramEntries();
  if (entries && index >= 0 && size_t(index) < entries->size()) (*entries)[size_t(index)] = e;
}

// Text that is not a whole number counts as 0, as QString::toInt returns 0 on failure.
int32_t EditNumber(const QLineEdit* edit) { return edit->text().toInt(); }

// The program's own selector with the UseMVStyle setting, else the skinned picture dialog with the
// main window's background picture.
bool RunPaletteChooser(QWidget* owner, TPaletteFileRequest& request) {
  // Cleared first so that a name left in the request by the caller cannot pass for the user's
  // answer.
  request.FileName.clear();
  if (BrowserHost().UseMVStyle()) {
    TFileRequest selector;
    selector.Caption = request.Caption;
    selector.InitialDir = request.InitialDir;
    selector.Filter = request.SelectorFilter;
    selector.Save = request.Save;
    selector.MultiSelect = false;
    selector.ProposedName = request.ProposedName;
    if (!RunSelector(owner, selector)) return false;
    // With MultiSelect off the first file is the whole answer; front() needs the list to be
    // non-empty whenever the selector returns true.
    request.FileName = selector.Files.front();
  } else {
    // One pointer of the open dialog's type holds either dialog, so the settings below are written
    // once for loading and saving.
    std::unique_ptr<TspSkinOpenPictureDialog> dialog;
    if (request.Save)
      dialog = std::make_unique<TspSkinSavePictureDialog>(owner);
    else
      dialog = std::make_unique<TspSkinOpenPictureDialog>(owner);
    dialog->SetTitle(request.Caption);
    dialog->InitialDir = request.InitialDir;
    dialog->Filter = request.DialogFilter;
    dialog->FileName = request.ProposedName;
    dialog->Setbkg(SaveDialogBackground());
    if (!dialog->Execute()) return false;
    request.FileName = dialog->FileName;
  }
  // A dialog that was accepted with no name counts as cancelled.
  return !request.FileName.empty();
}

}  // namespace

// ---------------------------------------------------------------- the grid

TPaletteGrid::TPaletteGrid(TColorForm* form, QWidget* parent) : QWidget(parent), Form_(form) {}

void TPaletteGrid::paintEvent(QPaintEvent*) {
  // Entries run down the columns: with 16 columns, column 2 and row 3 show entry 2 * 16 + 3 = 35.
  // Cells start one pixel in from the corner, which leaves room for the frame's left and top
  // edges.
  const int32_t cell = Form_->CellSize, cols = Form_->Columns;
  if (cell <= 0 || cols <= 0) return;
  QPainter p(this);
  for (int32_t c = 0; c < cols; ++c)
    for (int32_t r = 0; r < cols; ++r)
      p.fillRect(c * cell + 1, r * cell + 1, cell, cell, EditorQColor(PaletteIndexColor(c * cols + r)));
  if (!Form_->HasSelection()) return;
  // Undoes the index formula above: 35 / 16 = 2 and 35 % 16 = 3. On the 4-column grid an index
  // above 15 gives a column beyond the widget, as 20 gives column 5, so no frame is seen.
  const int32_t col = Form_->SelectedIndex / cols, row = Form_->SelectedIndex % cols;
  p.setPen(palette().color(QPalette::ButtonText));
  p.setBrush(Qt::NoBrush);
  p.drawRect(col * cell, row * cell, cell, cell);
}

// Qt sends the release to the widget where the button went down, even when the pointer has left
// it, so the position may lie outside the grid; the form clamps it.
void TPaletteGrid::mouseReleaseEvent(QMouseEvent* event) {
  Form_->PaintBox1MouseUp(int32_t(event->position().x()), int32_t(event->position().y()));
}

// ---------------------------------------------------------------- the dialog

TColorForm::TColorForm(const TPaletteEditorStart& start, QWidget* parent) : QDialog(parent) {
  SetUpFixedDialog(this, "Set Palette", 584, 290);
  PaintBox1 = new TPaletteGrid(this, this);
  PaintBox1->setGeometry(8, 8, 161, 161);
  selectedcolor = new QFrame(this);
  selectedcolor->setFrameStyle(QFrame::Box | QFrame::Sunken);
  selectedcolor->setGeometry(180, 8, 61, 145);
  PaintBox2 = new QWidget(selectedcolor);
  PaintBox2->setGeometry(2, 2, 57, 141);
  // PaintBox2 is a plain QWidget with no paint code of its own; the form's eventFilter fills it
  // with Shown_.
  PaintBox2->installEventFilter(this);

  // Builds one row and stores its controls through the two reference parameters, so each call
  // fills a pair of the form's members. The number field is read-only because BrightBarChange
  // reads BrightEdit back as the bar's previous value.
  auto bar = [this](const char* caption, int y, QScrollBar*& b, QLineEdit*& edit) {
    QLabel* label = FormLabel(this, caption, 252, y + 2);
    b = new QScrollBar(Qt::Horizontal, this);
    label->setBuddy(b);
    b->setRange(0, 255);
    b->setGeometry(330, y, 128, 17);
    b->installEventFilter(this);
    edit = new QLineEdit("0", this);
    edit->setReadOnly(true);
    edit->setGeometry(462, y - 2, 36, 21);
  };
  bar("&Red:", 12, RedBar, RedEdit);
  bar("&Green:", 44, GreenBar, GreenEdit);
  bar("&Blue:", 76, BlueBar, BlueEdit);
  bar("Bright&ness:", 108, BrightBar, BrightEdit);
  connect(RedBar, &QScrollBar::valueChanged, this, [this] { RedBarChange(); });
  connect(GreenBar, &QScrollBar::valueChanged, this, [this] { GreenBarChange(); });
  connect(BlueBar, &QScrollBar::valueChanged, this, [this] { BlueBarChange(); });
  connect(BrightBar, &QScrollBar::valueChanged, this, [this] { BrightBarChange(); });

  // The handler is passed as a member pointer, so one connection pattern serves all these buttons.
  auto button = [this](const char* caption, int x, int y, void (TColorForm::*handler)()) {
    TGlyphButton* b = FormButton(this, this, caption, 0, x, y);
    connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
    return b;
  };
  ResetPal = button("Reset &Palette", 8, 184, &TColorForm::ResetPalClick);
  ResetColor = button("Re&set Color", 100, 184, &TColorForm::ResetColorClick);
  LoadPal = button("&Load Palette", 192, 184, &TColorForm::LoadPalClick);
  SavePal = button("&Save Palette", 284, 184, &TColorForm::SavePalClick);
  BitBtn1 = button("Shift Palette ", 8, 216, &TColorForm::BitBtn1Click);
  BitBtn2 = button("Make All Gray", 100, 216, &TColorForm::BitBtn2Click);
  BitBtn3 = button("Gradient", 192, 216, &TColorForm::BitBtn3Click);
  BitBtn3->setToolTip("Create palette gradient");
  // Shown again by FormCreate for documents with the 16-column grid, and by SetPaletteSize for
  // both sizes.
  BitBtn3->hide();
  CheckBox1 = new QCheckBox("Use Windows default 16 colors", this);
  CheckBox1->setGeometry(8, 254, 300, 20);
  // clicked is sent for user actions only, so setting the box from code does not overwrite the
  // palette.
  connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
  OkBtn = button("OK", 488, 184, &TColorForm::OkBtnClick);
  OkBtn->setDefault(true);
  CancelBtn = button("Cancel", 488, 216, &TColorForm::CancelBtnClick);
  HelpButton = button("&Help", 488, 248, &TColorForm::HelpButtonClick);

  ChooseFile = [this](TPaletteFileRequest& request) { return RunPaletteChooser(this, request); };
  RunGradForm = [](TGradForm& form) { return form.ShowModal(); };
  FormCreate(start);
}

void TColorForm::FormCreate(const TPaletteEditorStart& start) {
  // Must run before anything writes to the palette, since Cancel returns to this copy. The shorter
  // of the two sizes limits the copy; entries not reached stay zero.
  if (const std::vector<TPaletteEntry>* entries = ProgramEntries())
    std::copy_n(entries->begin(), std::min(entries->size(), SavedPalette.size()), SavedPalette.begin());
  SelectedIndex = start.SelectedIndex;
  // Both grids span 160 pixels: 4 cells of 40 or 16 cells of 10. A negative depth leaves CellSize
  // and Columns at zero until the caller calls SetPaletteSize or sets them.
  if (start.DocumentColorDepth == 1) {
    CellSize = 40, Columns = 4;
  } else if (start.DocumentColorDepth >= 0) {
    selectedcolor->resize(61, 115);
    PaintBox2->resize(57, 111);
    BitBtn3->show();
    CellSize = 10, Columns = 16;
  }
  // A caller that wants default mode has to set it after construction, because this line runs
  // inside the constructor.
  DefaultMode = false;
  SizeGrid();
  DisplayColor();
}

void TColorForm::SizeGrid() {
  // Without a size (no document and no caller's size yet) the grid stays empty.
  if (Columns <= 0 || CellSize <= 0) return;
  // With no selection the results name no real cell (256 on 16 columns gives column 16), but
  // painting checks HasSelection first.
  SelectedColumn = SelectedIndex / Columns;
  SelectedRow = SelectedIndex % Columns;
  // The extra pixel holds the far edge of the frame: a one-pixel drawRect 10 wide covers 11
  // pixels, so the last cell's frame ends at pixel 160.
  PaintBox1->resize(Columns * CellSize + 1, Columns * CellSize + 1);
  PaintBox1->update();
}

// Writes the built-in colours straight into the program palette while SavedPalette stays as it
// was, so Cancel takes them back too.
void TColorForm::SetPaletteSize(int32_t colors) {
  if (colors != 16 && colors != 256) return;
  selectedcolor->resize(61, 115);
  PaintBox2->resize(57, 111);
  BitBtn3->show();
  std::vector<TPaletteEntry>* entries = ProgramEntries();
  if (colors == 16) {
    CellSize = 40, Columns = 4;
    if (entries)
      for (size_t i = 0; i < 16 && i < entries->size(); ++i) (*entries)[i] = DefaultPalette16[i];
  } else {
    CellSize = 10, Columns = 16;
    if (entries)
      for (size_t i = 16; i < 256 && i < entries->size(); ++i) (*entries)[i] = DefaultPalette256[i - 16];
  }
  SizeGrid();
  DisplayColor();
}

// Returns a copy that later edits do not change. A palette shorter than the result leaves the
// remaining entries zero, and with no palette all of them are zero.
TPaletteEntries TColorForm::ChosenPalette() const {
  TPaletteEntries chosen{};
  if (const std::vector<TPaletteEntry>* entries = ProgramEntries())
    std::copy_n(entries->begin(), std::min(entries->size(), chosen.size()), chosen.begin());
  return chosen;
}

void TColorForm::DisplayColor() {
  // Without a selected entry there is nothing to read.
  const std::vector<TPaletteEntry>* entries = ProgramEntries();
  if (!HasSelection() || !entries || size_t(SelectedIndex) >= entries->size()) return;
  const TPaletteEntry e = (*entries)[size_t(SelectedIndex)];
  // Brightness is the largest of the three parts: red 10, green 200, blue 30 gives 200.
  const int32_t bright = std::max({e.peRed, e.peGreen, e.peBlue});
  {
    // With signals on, setting BrightBar could run BrightBarChange and shift the colour bars, and
    // each colour bar would show a mix of old and new parts. The blockers end with this block.
    const QSignalBlocker quiet(BrightBar), quietRed(RedBar), quietGreen(GreenBar), quietBlue(BlueBar);
    BrightEdit->setText(QString::number(bright));
    BrightBar->setValue(bright);
    RedBar->setValue(e.peRed);
    GreenBar->setValue(e.peGreen);
    BlueBar->setValue(e.peBlue);
  }
  // The colour bars' handlers normally fill these fields, but their signals were blocked, so the
  // text is written here.
  RedEdit->setText(QString::number(e.peRed));
  GreenEdit->setText(QString::number(e.peGreen));
  BlueEdit->setText(QString::number(e.peBlue));
  Shown_ = ColorOf(e);
  PaintBox2->update();
}

void TColorForm::PaintBox1MouseUp(int32_t X, int32_t Y) {
  if (Columns <= 0 || CellSize <= 0) return;  // an empty grid has no cell to select
  // Clamping keeps a release outside the grid on its nearest edge cell. With cells of 10 pixels, X
  // = 47 and Y = 132 give column 4 and row 13, so entry 13 + 4 * 16 = 77.
  SelectedColumn = std::clamp(X / CellSize, 0, Columns - 1);
  SelectedRow = std::clamp(Y / CellSize, 0, Columns - 1);
  SelectedIndex = SelectedRow + SelectedColumn * Columns;
  PaintBox1->update();
  DisplayColor();
}

// Changes the shown colour only; the palette entry keeps its old value until RedBarMouseUp writes
// it.
void TColorForm::ShowBarColor() {
  Shown_ = ColorOf({uint8_t(RedBar->value()), uint8_t(GreenBar->value()), uint8_t(BlueBar->value()), 0});
  PaintBox2->update();
  RealizeProgramPalette();
}

void TColorForm::RedBarChange() {
  RedEdit->setText(QString::number(RedBar->value()));
  ShowBarColor();
}

void TColorForm::GreenBarChange() {
  GreenEdit->setText(QString::number(GreenBar->value()));
  ShowBarColor();
}

void TColorForm::BlueBarChange() {
  BlueEdit->setText(QString::number(BlueBar->value()));
  ShowBarColor();
}

// Moves the three colour bars by the same step that the brightness bar moved. BrightEdit still
// holds the old value here: from 200 to 230 the step is 30, and bars at 100, 50 and 200 go to 130,
// 80 and 230.
void TColorForm::BrightBarChange() {
  const int32_t delta = BrightBar->value() - EditNumber(BrightEdit);
  // Each setValue that changes a bar runs that bar's handler, which updates its number and the
  // shown colour. Clamping can flatten differences: 100, 50, 200 moved by -100 become 0, 0, 100,
  // and moving back by 100 gives 100, 100, 200.
  for (QScrollBar* b : {RedBar, GreenBar, BlueBar}) b->setValue(std::clamp(b->value() + delta, 0, 255));
  // Has to come after the step is worked out, as this text is the old value for the next move.
  BrightEdit->setText(QString::number(BrightBar->value()));
}

// Serves all four bars, since the brightness bar acts through the other three. Without a selection
// the bars change only the shown colour.
void TColorForm::RedBarMouseUp() {
  if (!HasSelection()) return;
  SetEntry(SelectedIndex, {uint8_t(RedBar->value()), uint8_t(GreenBar->value()), uint8_t(BlueBar->value()), 0});
  PaintBox1->update();
}

bool TColorForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == PaintBox2 && event->type() == QEvent::Paint) {
    QPainter p(PaintBox2);
    p.fillRect(PaintBox2->rect(), EditorQColor(Shown_));
    // True ends the paint event here, so the widget's own handler does not run.
    return true;
  }
  // The entry takes the bars' colour when a bar is let go (or moved by its keys).
  const bool isBar = watched == RedBar || watched == GreenBar || watched == BlueBar || watched == BrightBar;
  // The event still goes on to the base class and then to the bar, which needs the release to end
  // its drag.
  if (isBar && (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::KeyRelease)) RedBarMouseUp();
  return QDialog::eventFilter(watched, event);
}

// DisplayColor returns early when nothing is selected, so the grid is repainted separately.
void TColorForm::PaletteChanged() {
  DisplayColor();
  PaintBox1->update();
}

void TColorForm::ResetPalClick() {
  if (std::vector<TPaletteEntry>* entries = ProgramEntries()) {
    // Default mode ignores SavedPalette and also replaces DefaultPalette256, which
    // SetPaletteSize(256) later reads. Otherwise the palette returns to its state at opening.
    if (DefaultMode) {
      entries->assign(FactoryPalette256.begin(), FactoryPalette256.end());
      DefaultPalette256 = FactoryPalette256;
    } else {
      entries->assign(SavedPalette.begin(), SavedPalette.end());
    }
  }
  RealizeProgramPalette();
  PaletteChanged();
}

void TColorForm::ResetColorClick() {
  // Also keeps the index into SavedPalette within 0 to 255.
  if (!HasSelection()) return;
  SetEntry(SelectedIndex, SavedPalette[size_t(SelectedIndex)]);
  RealizeProgramPalette();
  PaletteChanged();
}

void TColorForm::BitBtn1Click() {
  std::vector<TPaletteEntry>* entries = ProgramEntries();
  // The loop writes entry 255, so a shorter palette is left alone.
  if (!HasSelection() || !entries || entries->size() < 256) return;
  // Entries from the selected one move up by one; entry 255 is lost.
  for (int32_t i = 254; i >= SelectedIndex; --i) (*entries)[size_t(i) + 1] = (*entries)[size_t(i)];
  RealizeProgramPalette();
  PaletteChanged();
}

void TColorForm::BitBtn2Click() {
  // On the 16-colour grid the levels above 15 fold onto entries 1 to 15 (i div 16), so those end
  // as 16k + 15 and entry 0 stays black.
  for (int32_t i = 0; i < 256; ++i) {
    // The last write to an entry wins, so the rising order matters: levels 16 to 31 all land on
    // entry 1, which ends as 31, and 240 to 255 on entry 15, which ends as 255. Entries above 15
    // are not touched in this case.
    const int32_t index = Columns == 4 && i > 15 ? i / 16 : i;
    SetEntry(index, {uint8_t(i), uint8_t(i), uint8_t(i), 0});
  }
  // Runs after the grey loop, which has just overwritten these 16 entries.
  if (CheckBox1->isChecked())
    for (int32_t i = 0; i < 16; ++i) SetEntry(i, EntryOf(kWindowsColors16Alt[i]));
  RealizeProgramPalette();
  PaletteChanged();
}

void TColorForm::CheckBox1Click() {
  // Clearing the box resets the whole palette, not just the first 16 entries, so other edits made
  // since opening go as well.
  if (!CheckBox1->isChecked()) {
    ResetPalClick();
    return;
  }
  for (int32_t i = 0; i < 16; ++i) SetEntry(i, EntryOf(kWindowsColors16[i]));
  RealizeProgramPalette();
  PaletteChanged();
}

void TColorForm::BitBtn3Click() {
  TGradForm form(this);
  // Any result but OK leaves the palette untouched. The form is still alive after it closes, so
  // its locations and colours can be read below.
  if (RunGradForm(form) != mrOk) return;
  if (std::vector<TPaletteEntry>* entries = ProgramEntries())
    PaletteRamp(*entries, form.SpinEdit1->value(), form.SpinEdit2->value(), form.StartColor(), form.EndColor());
  RealizeProgramPalette();
  PaletteChanged();
}

void TColorForm::LoadPalClick() {
  TPaletteFileRequest request;
  request.Caption = "Select a Palette File";
  request.InitialDir = PalDir;
  request.SelectorFilter = FileFilter(TFileFilter::PaletteSelector);
  request.DialogFilter = FileFilter(TFileFilter::PaletteDialog);
  if (!ChooseFile(request) || request.FileName.empty()) return;
  // The folder is remembered once a file is chosen, even if loading it then fails.
  PalDir = ExtractDir(request.FileName);
  LoadPaletteFile(request.FileName);
}

void TColorForm::LoadPaletteFile(const std::string& fileName) {
  // The extension is compared in upper case with its dot, so "a.pal" and "A.PAL" take the same
  // path.
  const std::string ext = UpperExtension(fileName);
  try {
    if (ext == ".PAL" || ext == ".ACT") {
      LoadPalette(fileName);
    } else if (ext == ".LUT") {
      LoadPlanarPalette(fileName);
    } else {
      // An image: its colour map, when it has one, gives the first entries.
      TImagePackParams params;
      ReadImageParams(fileName, params);
      SetPaletteColors(ProgramPalette, params.Palette);
    }
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
  }
  // Reached after a reported failure too, so the bars and grid match whatever the palette holds.
  RealizeProgramPalette();
  PaletteChanged();
}

void TColorForm::SavePalClick() {
  TPaletteFileRequest request;
  request.Save = true;
  request.Caption = "Save Palette";
  request.InitialDir = PalDir;
  request.ProposedName = std::string("Untitled") + ".PAL";
  request.SelectorFilter = FileFilter(TFileFilter::PaletteSaveSelector);
  request.DialogFilter = FileFilter(TFileFilter::PaletteSaveDialog);
  if (!ChooseFile(request) || request.FileName.empty()) return;
  const std::string& fileName = request.FileName;
  PalDir = ExtractDir(fileName);
  // Only Yes goes on to write; No and Cancel both end here, with PalDir already changed.
  if (FileExistsAny(fileName) && AskYesNoCancel("Save Palette", fileName + "already exists, Overwrite?") != mrYes)
    return;
  SavePaletteFile(fileName);
}

bool TColorForm::SavePaletteFile(const std::string& fileName) {
  try {
    // Without a program palette an empty list is passed on. Exceptions stop here and become a
    // message and a false result.
    WritePaletteFile(fileName, ProgramPalette ? ProgramPalette->palPalEntry : std::vector<TPaletteEntry>());
    return true;
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
    return false;
  }
}

// Nothing has to be copied, as the edits are already in the program palette.
void TColorForm::OkBtnClick() { done(mrOk); }

void TColorForm::CancelBtnClick() {
  if (std::vector<TPaletteEntry>* entries = ProgramEntries()) entries->assign(SavedPalette.begin(), SavedPalette.end());
  RealizeProgramPalette();
  // Calls done and not reject, because reject is overridden to call this method and would recurse.
  done(mrCancel);
}

// Esc and the window's close box cancel as the Cancel button does.
void TColorForm::reject() { CancelBtnClick(); }

void TColorForm::HelpButtonClick() { ApplicationHelpContext(kEditorHelpTopic); }

void TColorForm::showEvent(QShowEvent* event) {
  // The caller may have set the grid's size between creation and showing.
  SizeGrid();
  QDialog::showEvent(event);
}

void TColorForm::changeEvent(QEvent* event) {
  // Repaints when the window becomes active, so the cells are drawn afresh from the current
  // program palette.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) PaintBox1->update();
  QDialog::changeEvent(event);
}

}  // namespace brm
