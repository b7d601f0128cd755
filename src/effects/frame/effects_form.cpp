#include "effects/frame/effects_form.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStringList>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <filesystem>

#include "codecs/image_processing.h"
#include "document/document_saving.h"
#include "effects/add_filter_form.h"
#include "effects/catalogue/plugins.h"
#include "effects/frame/effect_identity.h"
#include "files/browsers/browser_host.h"
#include "files/browsers/file_request.h"
#include "palettes/color_palette.h"
#include "platform/user_paths.h"
#include "raster/color32.h"
#include "raster/color_correction.h"
#include "raster/filters.h"
#include "raster/transforms.h"
#include "shared/controls/shape.h"
#include "shared/dialogs/folder_chooser.h"
#include "shared/help_routing.h"
#include "shared/shared_routines.h"

namespace brm {

namespace {

constexpr int32_t kThumbWidth = 122, kThumbHeight = 89;
constexpr int32_t kRampTop = 140;

QImage EffectQImage(const TBitmap32& b) {
  return QImage(reinterpret_cast<const uchar*>(b.Bits()), b.Width(), b.Height(), b.Width() * 4, QImage::Format_ARGB32);
}

// The chooser's colour field: hues across, from full colour at the top to grey at row 139.
void DrawChooserField(TBitmap32& picture) {
  picture.SetSize(161, 160);
  picture.Clear(0xFFFFFFFFu);
  for (int32_t y = 0; y < kRampTop; ++y)
    for (int32_t x = 0; x < 161; ++x) {
      const QColor c = QColor::fromHsv(std::min(359, x * 360 / 161), 255 - y * 255 / kRampTop, 255 - y * 96 / kRampTop);
      picture.SetPixel(x, y, 0xFF000000u | TColor32(c.rgb() & 0x00FFFFFFu));
    }
}

// The centres the preview sets by page: the first rule that fits wins.
struct TCentreRule {
  const char* Caption;
  const char* Condition;  // a check box or radio button that must be on; nullptr: none
  const char* X;
  const char* Y;
};
constexpr TCentreRule kCentreRules[] = {
    {"Bump", "RadioButton2", "SpinEdit29", "SpinEdit30"}, {"Pinch", nullptr, "SpinEdit42", "SpinEdit43"},
    {"WaterMark", nullptr, "SpinEdit44", "SpinEdit45"},   {"Whirlpool", nullptr, "SpinEdit40", "SpinEdit41"},
    {"Spotlight", nullptr, "SpinEdit37", "SpinEdit38"},   {"Lens", "RadioButton4", "SpinEdit33", "SpinEdit34"},
};

// The swatches whose own click opens the palette and whose changes redraw the preview.
bool SwatchRedraws(const std::string& name) { return name != "MVShape8"; }
bool SwatchClickOpensPalette(const std::string& name) { return name != "MVShape6" && name != "MVShape8"; }

void FillFilterCombo(QComboBox* combo, const TUserFilterList& filters) {
  const QSignalBlocker block(combo);
  combo->clear();
  for (const std::string& line : filters.Lines()) {
    const size_t comma = line.find(',');
    combo->addItem(QString::fromStdString(line.substr(0, comma)));
  }
  combo->setCurrentIndex(filters.ItemIndex());
}

}  // namespace

// ---- preview and result view ----

TEffectPreviewBox::TEffectPreviewBox(QWidget* parent, TEffectsForm& form) : QWidget(parent), form_(form) {
  setFixedSize(134, 91);
}

void TEffectPreviewBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const TBitmap32& b = form_.Images.Preview;
  if (b.Empty()) return;
  p.drawImage(rect(), EffectQImage(b));
}

void TEffectPreviewBox::mousePressEvent(QMouseEvent* event) {
  form_.Image321MouseDown(int32_t(event->position().x()), int32_t(event->position().y()));
}

TEffectResultView::TEffectResultView(QWidget* parent, const TBitmap32& picture) : QWidget(parent), picture_(picture) {}

void TEffectResultView::SetZoom(int32_t zoom, bool fit) {
  zoom_ = std::max(1, zoom);
  fit_ = fit;
  PictureChanged();
}

void TEffectResultView::PictureChanged() {
  if (fit_ && parentWidget()) {
    resize(parentWidget()->size());
  } else {
    resize(int(int64_t(picture_.Width()) * zoom_ / 100), int(int64_t(picture_.Height()) * zoom_ / 100));
  }
  update();
}

void TEffectResultView::paintEvent(QPaintEvent*) {
  if (picture_.Empty()) return;
  QPainter p(this);
  p.drawImage(QRect(0, 0, width(), height()), EffectQImage(picture_));
}

// ---- swatches ----

TEffectSwatch::TEffectSwatch(QWidget* parent, TEffectsForm& form, const std::string& name, bool redraws,
                             bool clickOpensPalette)
    : QWidget(parent),
      form_(&form),
      runPalette_(&form.RunColorPalette),
      name_(name),
      redraws_(redraws),
      clickOpensPalette_(clickOpensPalette) {
  Build(name);
}

TEffectSwatch::TEffectSwatch(QWidget* parent, const std::string& name, std::function<void()> onChange,
                             const std::function<int32_t(TColorPalette&)>* runPalette)
    : QWidget(parent), onChange_(std::move(onChange)), runPalette_(runPalette), name_(name), redraws_(true) {
  Build(name);
}

void TEffectSwatch::Changed() {
  if (!redraws_) return;
  if (form_)
    form_->ControlChanged(name_);
  else if (onChange_)
    onChange_();
}

void TEffectSwatch::Build(const std::string& name) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  Chooser = new QLabel(this);
  Chooser->setFixedSize(161, 160);
  Chooser->installEventFilter(this);
  auto* side = new QVBoxLayout;
  Shape = new TMVShape(this);
  Shape->setObjectName(QString::fromStdString(name));
  Shape->SetShape(mvDepressed);
  Shape->setFixedSize(40, 30);
  Shape->SetColor(0);
  Shape->SetColor2(0xFFFFFF);
  Shape->installEventFilter(this);
  PaletteButton = new QToolButton(this);
  PaletteButton->setText("...");
  PaletteButton->setToolTip("Select from entire color palette");
  connect(PaletteButton, &QToolButton::clicked, this, [this] { PaletteClick(); });
  side->addWidget(Shape);
  side->addWidget(PaletteButton);
  side->addStretch();
  layout->addWidget(Chooser);
  layout->addLayout(side);
  DrawChooserField(ChooserPicture);
  DrawRamp();
}

void TEffectSwatch::DrawRamp() {
  dograd(ChooserPicture, Shape->Color(), Shape->Color2());
  QImage image = EffectQImage(ChooserPicture).copy();
  // The ramp is drawn as a device context draws (alpha 0): shown opaque.
  for (int32_t y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int32_t x = 0; x < image.width(); ++x) row[x] |= 0xFF000000u;
  }
  Chooser->setPixmap(QPixmap::fromImage(image));
}

void TEffectSwatch::ChooserMouseUp(Qt::MouseButton button, int32_t X, int32_t Y) {
  if (X < 0 || Y < 0 || X >= ChooserPicture.Width() || Y >= ChooserPicture.Height()) return;
  const TColor color = WinColor(ChooserPicture.GetPixel(X, Y));
  if (button == Qt::LeftButton)
    Shape->SetColor(color);
  else
    Shape->SetColor2(color);
  if (Y < kRampTop) DrawRamp();
  Changed();
}

void TEffectSwatch::PaletteClick() {
  TColorPalette palette(window());
  const QPoint at = mapToGlobal(PaletteButton->geometry().bottomLeft());
  palette.move(at);
  palette.SetColorCount(257);
  palette.CurrentColor = Shape->Color();
  palette.QelBtn1.Color = Shape->Color();
  palette.LeftColor = Shape->Color();
  if (runPalette_ && *runPalette_)
    (*runPalette_)(palette);
  else
    palette.Popup(at.x(), at.y());
  // The palette's colour is taken however the pop-up closed.
  Shape->SetColor(palette.QelBtn1.Color);
  Shape->update();
  Changed();
}

bool TEffectSwatch::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Chooser && event->type() == QEvent::MouseButtonRelease) {
    auto* m = static_cast<QMouseEvent*>(event);
    ChooserMouseUp(m->button(), int32_t(m->position().x()), int32_t(m->position().y()));
    return true;
  }
  if (watched == Shape && event->type() == QEvent::MouseButtonRelease && clickOpensPalette_) {
    PaletteClick();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

// ---- the dialog ----

TEffectsForm::TEffectsForm(QWidget* owner, std::function<const TEffectPage*(const std::string&)> pages)
    : QDialog(owner),
      pages_(pages ? std::move(pages) : std::function<const TEffectPage*(const std::string&)>([](const std::string& c) {
        return FindEffectPage(c);
      })) {
  setObjectName("EffectsForm");
  setWindowTitle("Effects");
  resize(697, 434);
  setMinimumSize(470, 436);
  auto* outer = new QVBoxLayout(this);
  auto* columns = new QHBoxLayout;
  outer->addLayout(columns, 1);

  auto* left = new QVBoxLayout;
  Image321 = new TEffectPreviewBox(this, *this);
  ListBox1 = new QListWidget(this);
  ListBox1->setFixedWidth(136);
  for (const TEffectIdentity& e : EffectIdentities()) ListBox1->addItem(QString::fromUtf8(e.Caption));
  left->addWidget(Image321);
  left->addWidget(ListBox1, 1);
  columns->addLayout(left);

  auto* middle = new QVBoxLayout;
  NotebookCaption = new QLabel(this);
  Notebook1 = new QStackedWidget(this);
  middle->addWidget(NotebookCaption);
  middle->addWidget(Notebook1, 1);
  columns->addLayout(middle, 1);

  auto* right = new QVBoxLayout;
  ResultScroll = new QScrollArea(this);
  ResultScroll->setFixedWidth(232);
  ImageEn1 = new TEffectResultView(ResultScroll, Images.Result);
  ResultScroll->setWidget(ImageEn1);
  ProgressGauge = new QProgressBar(this);
  ProgressGauge->setRange(0, 100);
  ProgressGauge->setValue(0);
  ProgressGauge->hide();
  auto* zoomRow = new QHBoxLayout;
  SpeedButton29 = new QToolButton(this);
  SpeedButton29->setText("1:1");
  SpeedButton29->setToolTip("Toggles Magnifaction between 1 and the last level used");
  SpeedButton1 = new QToolButton(this);
  SpeedButton1->setText("+");
  SpeedButton1->setToolTip("Zoom In");
  SpeedButton2 = new QToolButton(this);
  SpeedButton2->setText("-");
  SpeedButton2->setToolTip("Zoom Out");
  zoomRow->addWidget(SpeedButton29);
  zoomRow->addWidget(SpeedButton1);
  zoomRow->addWidget(SpeedButton2);
  zoomRow->addStretch();
  right->addWidget(ResultScroll, 1);
  right->addWidget(ProgressGauge);
  right->addLayout(zoomRow);
  columns->addLayout(right);

  auto* buttons = new QHBoxLayout;
  BitBtn5 = new QPushButton("Apply", this);
  UndoBtn = new QPushButton("Undo", this);
  spSkinButton1 = new QPushButton("Redo", this);
  BitBtn2 = new QPushButton("OK", this);
  BitBtn3 = new QPushButton("Cancel", this);
  BitBtn4 = new QPushButton("&Help", this);
  for (QPushButton* b : {BitBtn5, UndoBtn, spSkinButton1}) buttons->addWidget(b);
  buttons->addStretch();
  for (QPushButton* b : {BitBtn2, BitBtn3, BitBtn4}) buttons->addWidget(b);
  outer->addLayout(buttons);
  BitBtn2->setDefault(true);
  BitBtn2->setEnabled(false);
  spSkinButton1->setEnabled(false);
  UndoBtn->setEnabled(false);

  connect(ListBox1, &QListWidget::itemClicked, this, [this] { ListBox1Click(); });
  connect(BitBtn5, &QPushButton::clicked, this, [this] { BitBtn5Click(); });
  connect(UndoBtn, &QPushButton::clicked, this, [this] { UndoBtnClick(); });
  connect(spSkinButton1, &QPushButton::clicked, this, [this] { spSkinButton1Click(); });
  connect(BitBtn2, &QPushButton::clicked, this, [this] { accept(); });
  connect(BitBtn3, &QPushButton::clicked, this, [this] { reject(); });
  connect(BitBtn4, &QPushButton::clicked, this, [this] { BitBtn4Click(); });
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
  connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
  connect(SpeedButton29, &QToolButton::clicked, this, [this] { SpeedButton29Click(); });

  // One page per effect, in the list's order.
  building_ = true;
  for (const TEffectIdentity& e : EffectIdentities()) {
    TBuiltPage page;
    page.Caption = e.Caption;
    page.Page = pages_(page.Caption);
    BuildPage(page);
    built_.push_back(std::move(page));
  }
  building_ = false;
  for (TBuiltPage& page : built_) Notebook1->addWidget(page.Widget);
  // The notebook starts on "Gamma Correction".
  shownPage_ = EffectListIndex("Gamma Correction");
  Notebook1->setCurrentIndex(shownPage_);
  NotebookCaption->setText(QString::fromStdString(built_[size_t(shownPage_)].Caption));

  Filters.OnValuesShown = [this] { ShowFilterValues(); };
  Filters.OnPreview = [this] {
    if (!Loading) adjustpreview();
  };
  RunColorPalette = [](TColorPalette& p) { return p.Popup(p.x(), p.y()); };
  Filters.LoadFilters();
  if (filterList_) {
    FillFilterCombo(filterList_, Filters);
    ShowFilterValues();
  }
}

TEffectsForm::~TEffectsForm() = default;

// The captions before the bars, spin edits and lists of one box take the width of the widest, so
// that the controls after them start in one column.
void TEffectsForm::AlignRowLabels(TBuiltPage& built) {
  std::map<QWidget*, std::vector<QLabel*>> columns;
  for (TPageControl& c : built.Controls) {
    const TEffectControlKind kind = c.Control->Kind;
    if (kind != TEffectControlKind::TrackBar && kind != TEffectControlKind::SpinEdit &&
        kind != TEffectControlKind::ComboBox)
      continue;
    QLayoutItem* first = c.Row->layout()->itemAt(0);
    if (auto* label = first ? qobject_cast<QLabel*>(first->widget()) : nullptr)
      columns[c.Row->parentWidget()].push_back(label);
  }
  for (auto& [box, labels] : columns) {
    int32_t widest = 0;
    for (QLabel* label : labels) widest = std::max(widest, label->sizeHint().width());
    for (QLabel* label : labels) label->setMinimumWidth(widest);
  }
}

namespace {

// The widest caption line a check box or radio button of a page may have: the page's column less
// the button's indicator.
constexpr int kCaptionWidth = 220;

// A caption wider than that is broken into lines at its spaces, so that it shows whole.
QString WrappedCaption(const QString& text, const QFontMetrics& metrics) {
  if (metrics.horizontalAdvance(text) <= kCaptionWidth) return text;
  QStringList lines;
  QString line;
  for (const QString& word : text.split(' ')) {
    const QString longer = line.isEmpty() ? word : line + ' ' + word;
    if (!line.isEmpty() && metrics.horizontalAdvance(longer) > kCaptionWidth) {
      lines << line;
      line = word;
    } else {
      line = longer;
    }
  }
  if (!line.isEmpty()) lines << line;
  return lines.join('\n');
}

void SetButtonCaption(QAbstractButton* button, const QString& text) {
  button->setText(WrappedCaption(text, button->fontMetrics()));
}

}  // namespace

void TEffectsForm::BuildPage(TBuiltPage& built) {
  built.Widget = new QWidget(this);
  built.Widget->setObjectName(QString::fromStdString(built.Caption));
  auto* layout = new QVBoxLayout(built.Widget);
  if (built.Page)
    for (const TEffectControl& control : built.Page->Controls) BuildControl(built, control);
  layout->addStretch();
  AlignRowLabels(built);
  // The shown state and the page's own rules at the defaults.
  for (TPageControl& c : built.Controls) {
    if (!c.Control->Visible) c.Row->hide();
    if (c.Control->Kind == TEffectControlKind::FolderList || c.Control->Kind == TEffectControlKind::PluginFolder)
      FillFolderList(c);
  }
}

void TEffectsForm::BuildControl(TBuiltPage& built, const TEffectControl& control) {
  QWidget* parent = built.Widget;
  QLayout* parentLayout = built.Widget->layout();
  const TEffectGrid* grid = nullptr;
  if (!control.Group.empty()) {
    const auto found = built.Page->Grids.find(control.Group);
    if (found != built.Page->Grids.end()) grid = &found->second;
    QGroupBox*& group = built.Groups[control.Group];
    if (!group) {
      group = new QGroupBox(built.Widget);
      group->setObjectName(QString::fromStdString(control.Group));
      if (grid) {
        group->setTitle(QString::fromStdString(grid->Title));
        // Close-set cells, so that a 5 x 5 matrix fits the page beside its other controls.
        auto* cells = new QGridLayout(group);
        cells->setContentsMargins(6, 2, 6, 2);
        cells->setSpacing(2);
      } else {
        new QVBoxLayout(group);
      }
      static_cast<QBoxLayout*>(parentLayout)->addWidget(group);
    }
    parent = group;
    parentLayout = group->layout();
  }
  TPageControl c;
  c.Control = &control;
  auto* row = new QWidget(parent);
  row->setObjectName(QString::fromStdString(control.Name + ".Row"));
  auto* rowLayout = new QHBoxLayout(row);
  rowLayout->setContentsMargins(0, 0, 0, 0);
  c.Row = row;
  const std::string name = control.Name;
  auto label = [&] {
    if (!control.Caption.empty()) rowLayout->addWidget(new QLabel(QString::fromStdString(control.Caption), row));
  };
  auto changed = [this, name] { ControlChanged(name); };
  switch (control.Kind) {
    case TEffectControlKind::TrackBar: {
      label();
      auto* bar = new QScrollBar(Qt::Horizontal, row);
      bar->setRange(control.Min, control.Max);
      bar->setValue(control.Default);
      rowLayout->addWidget(bar, 1);
      c.Widget = bar;
      if (!control.Echo.empty()) {
        c.Echo = new QLineEdit(QString::number(control.Default), row);
        c.Echo->setObjectName(QString::fromStdString(control.Echo));
        c.Echo->setReadOnly(true);
        c.Echo->setFixedWidth(48);
        rowLayout->addWidget(c.Echo);
      }
      connect(bar, &QScrollBar::valueChanged, this, changed);
      break;
    }
    case TEffectControlKind::SpinEdit: {
      label();
      auto* spin = new QSpinBox(row);
      if (control.Bounded)
        spin->setRange(control.Min, control.Max);
      else
        spin->setRange(INT_MIN, INT_MAX);
      spin->setValue(control.Default);
      rowLayout->addWidget(spin);
      c.Widget = spin;
      connect(spin, &QSpinBox::valueChanged, this, changed);
      break;
    }
    case TEffectControlKind::ComboBox: {
      label();
      auto* combo = new QComboBox(row);
      for (const std::string& item : control.Items) combo->addItem(QString::fromStdString(item));
      combo->setCurrentIndex(control.Default);
      rowLayout->addWidget(combo, 1);
      c.Widget = combo;
      connect(combo, &QComboBox::currentIndexChanged, this, changed);
      break;
    }
    case TEffectControlKind::RadioGroup: {
      auto* box = new QGroupBox(QString::fromStdString(control.Caption), row);
      auto* boxLayout = new QVBoxLayout(box);
      c.Buttons = new QButtonGroup(box);
      for (size_t i = 0; i < control.Items.size(); ++i) {
        auto* b = new QRadioButton(box);
        SetButtonCaption(b, QString::fromStdString(control.Items[i]));
        c.Buttons->addButton(b, int(i));
        boxLayout->addWidget(b);
        if (int32_t(i) == control.Default) b->setChecked(true);
      }
      rowLayout->addWidget(box, 1);
      c.Widget = box;
      connect(c.Buttons, &QButtonGroup::idClicked, this, changed);
      break;
    }
    case TEffectControlKind::CheckBox: {
      auto* box = new QCheckBox(row);
      SetButtonCaption(box, QString::fromStdString(control.Caption));
      box->setChecked(control.Default != 0);
      rowLayout->addWidget(box);
      c.Widget = box;
      connect(box, &QCheckBox::clicked, this, changed);
      break;
    }
    case TEffectControlKind::RadioButton: {
      auto* button = new QRadioButton(row);
      SetButtonCaption(button, QString::fromStdString(control.Caption));
      QButtonGroup*& group = built.RadioGroups[control.Group];
      if (!group) group = new QButtonGroup(built.Widget);
      group->addButton(button);
      button->setChecked(control.Default != 0);
      rowLayout->addWidget(button);
      c.Widget = button;
      connect(button, &QRadioButton::clicked, this, changed);
      break;
    }
    case TEffectControlKind::Swatch: {
      label();
      auto* swatch = new TEffectSwatch(row, *this, name, SwatchRedraws(name), SwatchClickOpensPalette(name));
      swatch->Shape->SetColor(TColor(control.Default));
      swatch->DrawRamp();
      rowLayout->addWidget(swatch);
      c.Widget = swatch;
      break;
    }
    case TEffectControlKind::FolderList:
    case TEffectControlKind::PluginFolder: {
      auto* column = new QVBoxLayout;
      auto* top = new QHBoxLayout;
      if (!control.Caption.empty()) column->addWidget(new QLabel(QString::fromStdString(control.Caption), row));
      c.Echo = new QLineEdit(row);
      c.Echo->setObjectName(QString::fromStdString(control.Echo));
      auto* browse = new QToolButton(row);
      browse->setText("...");
      browse->setToolTip("Select an image to paint with");
      top->addWidget(c.Echo, 1);
      top->addWidget(browse);
      column->addLayout(top);
      c.List = new QListWidget(row);
      c.List->setObjectName(QString::fromStdString(name));
      column->addWidget(c.List, 1);
      rowLayout->addLayout(column, 1);
      c.Widget = c.List;
      connect(c.Echo, &QLineEdit::textChanged, this, [this, name] {
        if (TPageControl* pc = FindControl(name)) FillFolderList(*pc);
      });
      connect(browse, &QToolButton::clicked, this, [this, name] {
        if (TPageControl* pc = FindControl(name)) BrowseFolder(*pc);
      });
      if (control.Kind == TEffectControlKind::FolderList) connect(c.List, &QListWidget::itemClicked, this, changed);
      break;
    }
    case TEffectControlKind::FileEdit: {
      label();
      auto* edit = new QLineEdit(row);
      edit->setObjectName(QString::fromStdString(name));
      auto* browse = new QToolButton(row);
      browse->setText("...");
      rowLayout->addWidget(edit, 1);
      rowLayout->addWidget(browse);
      c.Widget = edit;
      connect(browse, &QToolButton::clicked, this, [this, name] {
        if (TPageControl* pc = FindControl(name)) BrowseFile(*pc);
      });
      break;
    }
    case TEffectControlKind::FilterList: {
      auto* column = new QVBoxLayout;
      filterName_ = new QLineEdit(row);
      filterName_->setObjectName("Edit1");
      filterList_ = new QComboBox(row);
      filterList_->setObjectName(QString::fromStdString(name));
      auto* buttonsRow = new QHBoxLayout;
      auto* add = new QToolButton(row);
      add->setObjectName("SpeedButton3");
      add->setText("New");
      auto* del = new QToolButton(row);
      del->setObjectName("SpeedButton4");
      del->setText("Delete");
      buttonsRow->addWidget(add);
      buttonsRow->addWidget(del);
      column->addWidget(filterName_);
      column->addWidget(filterList_);
      column->addLayout(buttonsRow);
      rowLayout->addLayout(column, 1);
      c.Widget = filterList_;
      connect(filterList_, &QComboBox::activated, this, [this] { ComboBox3Change(); });
      connect(add, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
      connect(del, &QToolButton::clicked, this, [this] { SpeedButton4Click(); });
      break;
    }
    case TEffectControlKind::ClipArtButton:
    case TEffectControlKind::Button: {
      auto* button = new QPushButton(QString::fromStdString(control.Caption), row);
      rowLayout->addWidget(button);
      c.Widget = button;
      if (control.Kind == TEffectControlKind::ClipArtButton) {
        connect(button, &QPushButton::clicked, this, [this, name] {
          if (ChooseClipArt) ChooseClipArt();
          ControlChanged(name);
        });
      } else {
        connect(button, &QPushButton::clicked, this, changed);
      }
      break;
    }
    case TEffectControlKind::Label: {
      auto* text = new QLabel(QString::fromStdString(control.Caption), row);
      text->setWordWrap(true);
      rowLayout->addWidget(text, 1);
      c.Widget = text;
      break;
    }
  }
  if (c.Widget && c.Widget->objectName().isEmpty()) c.Widget->setObjectName(QString::fromStdString(name));
  if (auto* cells = qobject_cast<QGridLayout*>(parentLayout)) {
    const int32_t columns = std::max<int32_t>(1, grid->Columns);
    const int32_t index = cells->count();
    cells->addWidget(row, index / columns, index % columns);
  } else {
    parentLayout->addWidget(row);
  }
  built.Controls.push_back(c);
}

const TEffectsForm::TBuiltPage* TEffectsForm::FindPage(const std::string& caption) const {
  const int32_t i = EffectListIndex(caption);
  return i < 0 ? nullptr : &built_[size_t(i)];
}

TEffectsForm::TPageControl* TEffectsForm::FindControl(const std::string& name) {
  return const_cast<TPageControl*>(std::as_const(*this).FindControl(name));
}

const TEffectsForm::TPageControl* TEffectsForm::FindControl(const std::string& name) const {
  // The shown page first: names are unique per page.
  if (shownPage_ >= 0)
    for (const TPageControl& c : built_[size_t(shownPage_)].Controls)
      if (c.Control->Name == name || c.Control->Echo == name) return &c;
  for (const TBuiltPage& page : built_)
    for (const TPageControl& c : page.Controls)
      if (c.Control->Name == name || c.Control->Echo == name) return &c;
  return nullptr;
}

QWidget* TEffectsForm::ControlRow(const std::string& name) const {
  const TPageControl* c = FindControl(name);
  return c ? c->Row : nullptr;
}

QWidget* TEffectsForm::ControlWidget(const std::string& name) const {
  const TPageControl* c = FindControl(name);
  if (!c) return nullptr;
  if (c->Control->Echo == name && c->Echo) return c->Echo;
  return c->Widget;
}

TEffectSwatch* TEffectsForm::Swatch(const std::string& name) const {
  return dynamic_cast<TEffectSwatch*>(ControlWidget(name));
}

void TEffectsForm::ReadControl(const TPageControl& c, TEffectValues& values) const {
  const std::string& name = c.Control->Name;
  switch (c.Control->Kind) {
    case TEffectControlKind::TrackBar: values.Ints[name] = static_cast<QScrollBar*>(c.Widget)->value(); break;
    case TEffectControlKind::SpinEdit: values.Ints[name] = static_cast<QSpinBox*>(c.Widget)->value(); break;
    case TEffectControlKind::ComboBox: values.Ints[name] = static_cast<QComboBox*>(c.Widget)->currentIndex(); break;
    case TEffectControlKind::RadioGroup: values.Ints[name] = c.Buttons->checkedId(); break;
    case TEffectControlKind::CheckBox:
      values.Ints[name] = static_cast<QCheckBox*>(c.Widget)->isChecked() ? 1 : 0;
      break;
    case TEffectControlKind::RadioButton:
      values.Ints[name] = static_cast<QRadioButton*>(c.Widget)->isChecked() ? 1 : 0;
      break;
    case TEffectControlKind::Swatch: {
      const auto* s = static_cast<TEffectSwatch*>(c.Widget);
      values.Ints[name] = s->Shape->Color();
      values.Ints[name + ".Color2"] = s->Shape->Color2();
      break;
    }
    case TEffectControlKind::FolderList:
    case TEffectControlKind::PluginFolder: {
      const QListWidgetItem* item = c.List->currentItem();
      values.Texts[name] = item ? item->data(Qt::UserRole).toString().toStdString() : std::string();
      values.Texts[c.Control->Echo] = c.Echo->text().toStdString();
      break;
    }
    case TEffectControlKind::FileEdit:
      values.Texts[name] = static_cast<QLineEdit*>(c.Widget)->text().toStdString();
      break;
    case TEffectControlKind::FilterList: values.Ints[name] = filterList_ ? filterList_->currentIndex() : -1; break;
    case TEffectControlKind::Label: values.Texts[name] = static_cast<QLabel*>(c.Widget)->text().toStdString(); break;
    case TEffectControlKind::ClipArtButton:
    case TEffectControlKind::Button: break;
  }
}

TEffectValues TEffectsForm::PageValues() const { return PageValues(PageCaption()); }

TEffectValues TEffectsForm::PageValues(const std::string& caption) const {
  TEffectValues values;
  if (const TBuiltPage* page = FindPage(caption))
    for (const TPageControl& c : page->Controls) ReadControl(c, values);
  return values;
}

void TEffectsForm::SetControlValue(const std::string& name, int32_t value) {
  TPageControl* c = FindControl(name);
  if (!c) return;
  switch (c->Control->Kind) {
    case TEffectControlKind::TrackBar: static_cast<QScrollBar*>(c->Widget)->setValue(value); break;
    case TEffectControlKind::SpinEdit: static_cast<QSpinBox*>(c->Widget)->setValue(value); break;
    case TEffectControlKind::ComboBox: static_cast<QComboBox*>(c->Widget)->setCurrentIndex(value); break;
    case TEffectControlKind::RadioGroup:
      if (QAbstractButton* b = c->Buttons->button(value)) b->click();
      break;
    case TEffectControlKind::CheckBox:
    case TEffectControlKind::RadioButton: {
      auto* b = static_cast<QAbstractButton*>(c->Widget);
      if (b->isChecked() != (value != 0)) b->click();
      break;
    }
    case TEffectControlKind::Swatch:
      static_cast<TEffectSwatch*>(c->Widget)->Shape->SetColor(TColor(value));
      ControlChanged(name);
      break;
    case TEffectControlKind::FilterList:
      if (filterList_) {
        filterList_->setCurrentIndex(value);
        ComboBox3Change();
      }
      break;
    default: break;
  }
}

void TEffectsForm::SetControlText(const std::string& name, const std::string& text) {
  TPageControl* c = FindControl(name);
  if (!c) return;
  if (c->Echo && c->Control->Echo == name) {
    c->Echo->setText(QString::fromStdString(text));
  } else if (c->List) {
    for (int i = 0; i < c->List->count(); ++i)
      if (c->List->item(i)->data(Qt::UserRole).toString().toStdString() == text) c->List->setCurrentRow(i);
    ControlChanged(c->Control->Name);
  } else if (auto* edit = qobject_cast<QLineEdit*>(c->Widget)) {
    edit->setText(QString::fromStdString(text));
  }
}

void TEffectsForm::ApplyState(TBuiltPage& page, const TEffectPageState& state) {
  for (TPageControl& c : page.Controls) {
    const std::string& name = c.Control->Name;
    const QSignalBlocker blockWidget(c.Widget);
    if (const auto it = state.Values.Ints.find(name); it != state.Values.Ints.end()) {
      const int32_t v = it->second;
      switch (c.Control->Kind) {
        case TEffectControlKind::TrackBar: static_cast<QScrollBar*>(c.Widget)->setValue(v); break;
        case TEffectControlKind::SpinEdit: static_cast<QSpinBox*>(c.Widget)->setValue(v); break;
        case TEffectControlKind::ComboBox: static_cast<QComboBox*>(c.Widget)->setCurrentIndex(v); break;
        case TEffectControlKind::RadioGroup:
          if (QAbstractButton* b = c.Buttons->button(v)) b->setChecked(true);
          break;
        case TEffectControlKind::CheckBox:
        case TEffectControlKind::RadioButton: static_cast<QAbstractButton*>(c.Widget)->setChecked(v != 0); break;
        case TEffectControlKind::Swatch: static_cast<TEffectSwatch*>(c.Widget)->Shape->SetColor(TColor(v)); break;
        default: break;
      }
    }
    if (const auto it = state.Values.Texts.find(name); it != state.Values.Texts.end()) {
      if (auto* edit = qobject_cast<QLineEdit*>(c.Widget)) edit->setText(QString::fromStdString(it->second));
    }
    if (c.Echo && c.Control->Kind == TEffectControlKind::TrackBar)
      c.Echo->setText(QString::number(static_cast<QScrollBar*>(c.Widget)->value()));
    if (const auto it = state.Visible.find(name); it != state.Visible.end()) c.Row->setVisible(it->second);
    if (const auto it = state.Enabled.find(name); it != state.Enabled.end()) c.Row->setEnabled(it->second);
    if (const auto it = state.Captions.find(name); it != state.Captions.end()) {
      const QString text = QString::fromStdString(it->second);
      if (auto* l = qobject_cast<QLabel*>(c.Widget))
        l->setText(text);
      else if (auto* b = qobject_cast<QAbstractButton*>(c.Widget))
        SetButtonCaption(b, text);
      else if (auto* g = qobject_cast<QGroupBox*>(c.Widget))
        g->setTitle(text);
      else if (QLabel* l2 = c.Row->findChild<QLabel*>())
        l2->setText(text);
    }
  }
  for (auto& [group, box] : page.Groups) {
    if (const auto it = state.Visible.find(group); it != state.Visible.end()) box->setVisible(it->second);
    if (const auto it = state.Enabled.find(group); it != state.Enabled.end()) box->setEnabled(it->second);
  }
}

void TEffectsForm::ControlChanged(const std::string& name) {
  if (building_) return;
  TPageControl* c = FindControl(name);
  if (!c) return;
  // The page the control sits on.
  TBuiltPage* page = nullptr;
  for (TBuiltPage& p : built_)
    for (const TPageControl& pc : p.Controls)
      if (&pc == c) page = &p;
  if (!page) return;
  if (c->Echo && c->Control->Kind == TEffectControlKind::TrackBar)
    c->Echo->setText(QString::number(static_cast<QScrollBar*>(c->Widget)->value()));
  if (page->Page && page->Page->OnChange) {
    TEffectPageState state;
    for (const TPageControl& pc : page->Controls) ReadControl(pc, state.Values);
    page->Page->OnChange(name, state);
    ApplyState(*page, state);
  }
  const bool shown = shownPage_ >= 0 && page == &built_[size_t(shownPage_)];
  if (c->Control->Kind == TEffectControlKind::Button && page->Page && page->Page->OnButton && shown &&
      !Images.Result.Empty()) {
    page->Page->OnButton(name, Images, PageValues());
    MakeResultOpaque();
    RepaintResult();
  }
  if (c->Control->Redraws && shown && !Loading) adjustpreview();
}

// ---- folder pages and file edits ----

std::vector<std::string> TEffectsForm::BitmapFiles(const std::string& folder) {
  std::vector<std::string> files;
  std::error_code ec;
  if (folder.empty() || !std::filesystem::is_directory(folder, ec)) return files;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file(ec) || QString::fromStdString(ext).compare(".bmp", Qt::CaseInsensitive) != 0) continue;
    files.push_back(entry.path().string());
  }
  return files;
}

void TEffectsForm::FillFolderList(TPageControl& c) {
  const std::string folder = c.Echo->text().toStdString();
  std::error_code ec;
  const bool exists = !folder.empty() && std::filesystem::is_directory(folder, ec);
  if (c.Control->Kind == TEffectControlKind::PluginFolder) {
    // A folder that does not exist leaves the list as it was.
    if (!exists) return;
    c.List->clear();
    for (const std::string& entry : TPluginHost::Enumerate(folder)) {
      // Shown by the plug-in's name, the text before the first "|".
      auto* item = new QListWidgetItem(QString::fromStdString(entry.substr(0, entry.find('|'))), c.List);
      item->setData(Qt::UserRole, QString::fromStdString(entry));
    }
    return;
  }
  c.List->clear();
  if (!exists) return;
  for (const std::string& file : BitmapFiles(folder)) {
    auto* item = new QListWidgetItem(QFileInfo(QString::fromStdString(file)).completeBaseName(), c.List);
    // Each entry shows the picture (an unreadable one draws nothing) and its name.
    TBitmap32 picture;
    try {
      picture.LoadFromFile(file);
      if (!picture.Empty()) {
        item->setIcon(QIcon(QPixmap::fromImage(EffectQImage(picture).scaled(32, 32))));
      }
    } catch (const std::exception&) {
    }
    item->setData(Qt::UserRole, QString::fromStdString(file));
  }
  if (c.List->count() > 0) c.List->setCurrentRow(0);
}

std::string TEffectsForm::AskFolder() {
  if (ChooseFolder) return ChooseFolder(TextureFolder());
  std::string folder;
  if (BrowserHost().UseMVStyle()) {
    // The program's own folder chooser starts at the program's folder.
    folder = ProgramDir();
    return SelectFolder("Select a directory", folder, false, true, true, true) ? folder : std::string();
  }
  return QFileDialog::getExistingDirectory(this, "Select a directory", QString::fromStdString(TextureFolder()))
      .toStdString();
}

std::string TEffectsForm::AskPicture() {
  if (ChoosePicture) return ChoosePicture(ImageDir);
  TFileRequest request;
  request.Caption = "Select an Image";
  request.InitialDir = ImageDir;
  request.MultiSelect = false;
  // Only a bitmap is taken as the watermark.
  request.Filter = "Bitmap File (BMP)|*.Bmp;All files (*.*)|*.*;";
  request.DialogTitle = "Select an Image";
  request.DialogInitialDir = ImageDir;
  request.DialogFilter = std::string("Image File") + " (BMP)|*.BMP|" + "All files" + " (*.*)|*.*";
  request.PictureDialog = true;
  if (!RunFileRequest(this, request) || request.Files.empty()) return {};
  return request.Files.front();
}

void TEffectsForm::BrowseFolder(TPageControl& c) {
  // Both browse buttons start at the texture folder.
  const std::string folder = AskFolder();
  if (folder.empty()) return;
  c.Echo->setText(QString::fromStdString(folder));
  if (c.Control->Kind == TEffectControlKind::PluginFolder) {
    if (OnPluginDir) OnPluginDir(folder);
  } else if (OnTextureDir) {
    OnTextureDir(folder);
  }
}

void TEffectsForm::BrowseFile(TPageControl& c) {
  const std::string file = AskPicture();
  if (file.empty()) return;
  // Only a bitmap file is taken; another kind is ignored without a message.
  if (QFileInfo(QString::fromStdString(file)).suffix().toUpper() != "BMP") return;
  static_cast<QLineEdit*>(c.Widget)->setText(QString::fromStdString(file));
  ControlChanged(c.Control->Name);
}

std::string TEffectsForm::TextureFolder() const {
  const TPageControl* c = FindControl("Edit4");
  return c && c->Echo ? c->Echo->text().toStdString() : TextureDir;
}

std::string TEffectsForm::PluginFolder() const {
  const TPageControl* c = FindControl("Edit3");
  return c && c->Echo ? c->Echo->text().toStdString() : PluginDir;
}

// ---- user filters ----

void TEffectsForm::ShowFilterValues() {
  if (filterName_) filterName_->setText(QString::fromStdString(Filters.Values.Name));
  for (int32_t i = 0; i < 25; ++i)
    if (auto* s = qobject_cast<QSpinBox*>(ControlWidget("SpinEdit" + std::to_string(3 + i)))) {
      const QSignalBlocker block(s);
      s->setValue(Filters.Values.Kernel[size_t(i)]);
    }
  if (auto* s = qobject_cast<QSpinBox*>(ControlWidget("SpinEdit28"))) {
    const QSignalBlocker block(s);
    s->setValue(Filters.Values.Bias);
  }
  if (auto* s = qobject_cast<QSpinBox*>(ControlWidget("SpinEdit39"))) {
    const QSignalBlocker block(s);
    s->setValue(Filters.Values.Divisor);
  }
}

void TEffectsForm::ReadFilterControls() {
  if (filterName_) Filters.Values.Name = filterName_->text().toStdString();
  for (int32_t i = 0; i < 25; ++i)
    if (auto* s = qobject_cast<QSpinBox*>(ControlWidget("SpinEdit" + std::to_string(3 + i))))
      Filters.Values.Kernel[size_t(i)] = s->value();
  if (auto* s = qobject_cast<QSpinBox*>(ControlWidget("SpinEdit28"))) Filters.Values.Bias = s->value();
  if (auto* s = qobject_cast<QSpinBox*>(ControlWidget("SpinEdit39"))) Filters.Values.Divisor = s->value();
}

void TEffectsForm::ComboBox3Change() {
  if (!filterList_) return;
  ReadFilterControls();
  Filters.Select(filterList_->currentIndex());
  FillFilterCombo(filterList_, Filters);
}

void TEffectsForm::SpeedButton3Click() {
  if (!filterList_) return;
  // The shown filter keeps its edits whether or not a new one is added.
  ReadFilterControls();
  if (AddUserFilter(Filters, this, BitBtn2->text().toStdString(), BitBtn3->text().toStdString(),
                    BitBtn4->text().toStdString()))
    FillFilterCombo(filterList_, Filters);
}

void TEffectsForm::SpeedButton4Click() {
  if (!filterList_) return;
  Filters.Delete();
  FillFilterCombo(filterList_, Filters);
}

// ---- opening, pages and preview ----

void TEffectsForm::MakeResultOpaque() { Images.Result.ResetAlpha(); }

void TEffectsForm::MakeThumb() {
  Images.Thumb.SetSize(kThumbWidth, kThumbHeight);
  Images.Thumb.Clear(0xFFFFFFFFu);
  if (!Images.PageBase.Empty())
    StretchTransfer(&Images.Thumb, Images.Thumb.BoundsRect(), &Images.PageBase, Images.PageBase.BoundsRect(), sfLinear2,
                    dmOpaque);
  Images.Thumb.ResetAlpha();
}

void TEffectsForm::LoadSource(const TBitmap32& picture, bool keepAlpha) {
  // The result: the picture made opaque in one pass; the effect image and the page base start
  // as the result, as a page change leaves them.
  const int32_t w = picture.Width(), h = picture.Height();
  Images.Result.SetSize(w, h);
  const size_t n = size_t(w) * size_t(h);
  const TColor32* from = picture.Bits();
  TColor32* to = Images.Result.Bits();
  for (size_t i = 0; i < n; ++i) to[i] = from[i] | 0xFF000000u;
  Images.Effect.Assign(&Images.Result);
  Images.PageBase.Assign(&Images.Result);
  if (keepAlpha && !picture.Empty())
    AlphaToGrayscale(Images.Alpha, picture);
  else
    Images.Alpha.Delete();
  PageBaseAlpha.Delete();
  WorkAlpha.Delete();
  baseAlphaKept_ = workAlphaKept_ = false;
  MakeThumb();
  ImageEn1->PictureChanged();
}

void TEffectsForm::ShowPage(const std::string& caption) {
  const int32_t index = EffectListIndex(caption);
  if (index < 0) return;
  if (index != shownPage_) {
    shownPage_ = index;
    Notebook1->setCurrentIndex(index);
    Notebook1PageChanged();
  }
  ListBox1->setCurrentRow(index);
  NotebookCaption->setText(QString::fromStdString(built_[size_t(index)].Caption));
}

std::string TEffectsForm::PageCaption() const {
  return shownPage_ < 0 ? std::string() : built_[size_t(shownPage_)].Caption;
}

const TEffectPage* TEffectsForm::CurrentPage() const {
  return shownPage_ < 0 ? nullptr : built_[size_t(shownPage_)].Page;
}

void TEffectsForm::ListBox1Click() {
  // The entry chooses the page whatever the interface language.
  const QListWidgetItem* item = ListBox1->currentItem();
  if (item) {
    const int32_t index = ListBox1->row(item);
    if (index != shownPage_) {
      shownPage_ = index;
      Notebook1->setCurrentIndex(index);
      Notebook1PageChanged();
    }
  }
  NotebookCaption->setText(QString::fromStdString(PageCaption()));
  adjustpreview();
}

void TEffectsForm::Notebook1PageChanged() {
  if (PageCaption() == "Reduce Colors" && FindControl("Label36")) {
    const size_t colors =
        CountPictureColors(Images.Result.Bits(), size_t(Images.Result.Width()) * size_t(Images.Result.Height()));
    TEffectPageState state;
    state.Captions["Label36"] = "This image currently contains " + std::to_string(colors) + " unique colors.";
    ApplyState(built_[size_t(shownPage_)], state);
  }
  Images.PageBase.Assign(&Images.Result);
  Images.Effect.Assign(&Images.Result);
  // The alpha at page entry is the alpha as it is until an effect changes it.
  PageBaseAlpha.Delete();
  baseAlphaKept_ = false;
  MakeThumb();
}

TEffectContext TEffectsForm::Context() {
  TEffectContext context;
  context.Gauge = [this](int32_t position, int32_t maximum) {
    // The gauge shows from the first effect that reports its progress on.
    ProgressGauge->show();
    ProgressGauge->setMaximum(std::max(0, maximum));
    ProgressGauge->setValue(position);
  };
  if (ClipArt) context.ClipArt = ClipArt();
  return context;
}

void TEffectsForm::adjustpreview() {
  Images.Preview.Assign(&Images.Thumb);
  Images.Work.Assign(&Images.Thumb);
  const TEffectPage* page = CurrentPage();
  // An empty source has no scale: every effect leaves it alone.
  if (page && page->Preview && !Images.Result.Empty()) {
    const TEffectValues values = PageValues();
    const TEffectContext context = Context();
    try {
      if (page->PreviewThroughResult) {
        ImageEn1->setUpdatesEnabled(false);
        Images.Result.Assign(&Images.Thumb);
        MakeResultOpaque();
        page->Preview(Images, values, context);
        Images.Preview.Assign(&Images.Result);
        Images.Result.Assign(&Images.PageBase);
        MakeResultOpaque();
        ImageEn1->setUpdatesEnabled(true);
      } else {
        page->Preview(Images, values, context);
      }
    } catch (const std::exception&) {
      // A preview that fails shows the plain thumbnail.
      Images.Preview.Assign(&Images.Thumb);
      ImageEn1->setUpdatesEnabled(true);
    }
  }
  Image321->update();
  ImageEn1->PictureChanged();
}

void TEffectsForm::EnableUndo(bool undo, bool redo) {
  UndoBtn->setEnabled(undo);
  spSkinButton1->setEnabled(redo);
}

void TEffectsForm::RepaintResult() { ImageEn1->PictureChanged(); }

void TEffectsForm::ApplyEffect(TBitmap32& target) {
  const TWaitCursor wait;
  UndoBtn->setEnabled(true);
  BitBtn2->setEnabled(true);
  Images.Work.Assign(&target);
  struct TGaugeReset {
    TEffectsForm& form;
    ~TGaugeReset() {
      form.MakeResultOpaque();
      form.RepaintResult();
      form.ProgressGauge->setValue(0);
    }
  } reset{*this};
  const TEffectPage* page = CurrentPage();
  if (!page || !page->Apply || Images.Result.Empty() || target.Empty()) return;
  page->Apply(Images, target, PageValues(), Context());
  if (&target == &Images.Alpha) return;
  switch (page->ResultIn) {
    case TEffectResultPlace::Target: Images.Result.Assign(&target); break;
    case TEffectResultPlace::Effect: Images.Result.Assign(&Images.Effect); break;
    case TEffectResultPlace::Result: break;
  }
}

void TEffectsForm::KeepBaseAlpha() {
  if (baseAlphaKept_) return;
  PageBaseAlpha.Assign(&Images.Alpha);
  baseAlphaKept_ = true;
}

const TBitmap32& TEffectsForm::BaseAlpha() const { return baseAlphaKept_ ? PageBaseAlpha : Images.Alpha; }

void TEffectsForm::BitBtn5Click() {
  const TEffectPage* page = CurrentPage();
  try {
    // The alpha is filtered like the picture where the effect filters; otherwise it stays as
    // it is, and Redo's alpha is the current one.
    if (page && page->FiltersAlphaFirst && !Images.Alpha.Empty() && !Images.Result.Empty()) {
      KeepBaseAlpha();
      WorkAlpha.Assign(&Images.Alpha);
      workAlphaKept_ = true;
      ApplyEffect(Images.Alpha);
      Images.Alpha.ResetAlpha();
    } else {
      WorkAlpha.Delete();
      workAlphaKept_ = false;
    }
    ApplyEffect(Images.Effect);
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
  }
}

void TEffectsForm::UndoBtnClick() {
  // The result moves to the work image (kept for Redo); the page base comes back.
  Images.Work.Delete();
  Images.Work.TakePixels(Images.Result);
  Images.Result.Assign(&Images.PageBase);
  Images.Effect.Assign(&Images.PageBase);
  if (baseAlphaKept_) {
    WorkAlpha.Assign(&Images.Alpha);
    workAlphaKept_ = true;
    Images.Alpha.Assign(&PageBaseAlpha);
  } else {
    // The alpha has not changed since the page was entered.
    WorkAlpha.Delete();
    workAlphaKept_ = false;
  }
  MakeResultOpaque();
  RepaintResult();
  EnableUndo(false, true);
}

void TEffectsForm::spSkinButton1Click() {
  Images.Result.Delete();
  Images.Result.TakePixels(Images.Work);
  MakeResultOpaque();
  Images.Effect.Assign(&Images.Result);
  if (workAlphaKept_) {
    KeepBaseAlpha();
    Images.Alpha.Assign(&WorkAlpha);
  }
  RepaintResult();
  EnableUndo(true, false);
}

void TEffectsForm::BitBtn4Click() {
  const int32_t context = EffectHelpContext(PageCaption());
  if (context != 0) ApplicationHelpContext(context);
}

void TEffectsForm::SpeedButton1Click() {
  if (!ImageEn1->Fit()) ImageEn1->SetZoom(ImageEn1->Zoom() + 100, false);
}

void TEffectsForm::SpeedButton2Click() {
  if (!ImageEn1->Fit()) ImageEn1->SetZoom(std::max(1, ImageEn1->Zoom() - 100), false);
}

void TEffectsForm::SpeedButton29Click() {
  if (ImageEn1->Fit())
    ImageEn1->SetZoom(100, false);
  else
    ImageEn1->SetZoom(ImageEn1->Zoom(), true);
}

void TEffectsForm::Image321MouseDown(int32_t X, int32_t Y) {
  if (Images.PreviewScaleX <= 0 || Images.PreviewScaleY <= 0) return;
  const std::string caption = PageCaption();
  for (const TCentreRule& rule : kCentreRules) {
    if (caption != rule.Caption) continue;
    if (rule.Condition) {
      const TEffectValues values = PageValues();
      if (!values.Ints.count(rule.Condition) || values.Ints.at(rule.Condition) == 0) return;
    }
    SetControlValue(rule.X, int32_t(float(X) / Images.PreviewScaleX));
    SetControlValue(rule.Y, int32_t(float(Y) / Images.PreviewScaleY));
    return;
  }
}

void TEffectsForm::FormShow() {
  const TWaitCursor wait;
  const int32_t w = Images.Result.Width(), h = Images.Result.Height();
  {
    const bool loading = Loading;
    Loading = true;
    for (const char* name : {"SpinEdit42", "SpinEdit40"}) SetControlValue(name, w / 2);
    for (const char* name : {"SpinEdit43", "SpinEdit41"}) SetControlValue(name, h / 2);
    Loading = loading;
  }
  Images.PreviewScaleX = w > 0 ? float(Images.Thumb.Width()) / float(w) : 0.0f;
  Images.PreviewScaleY = h > 0 ? float(Images.Thumb.Height()) / float(h) : 0.0f;
  adjustpreview();
  Loading = false;
}

bool TEffectsForm::FormCloseQuery() {
  if (filterList_) ReadFilterControls();
  Filters.SaveFilters();
  return true;
}

int TEffectsForm::ShowModal() { return exec() == QDialog::Accepted ? 1 : 2; }

void TEffectsForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (Loading) FormShow();
}

void TEffectsForm::done(int result) {
  FormCloseQuery();
  QDialog::done(result);
}

}  // namespace brm
