// The pen panel's controls and the brush and line options.
#include "mainwindow/pen_panel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTabletEvent>
#include <QToolButton>
#include <algorithm>
#include <cmath>

#include "document/child_form.h"
#include "document/layer_commands.h"
#include "document/text_typing.h"
#include "mainwindow/drawing_colors.h"
#include "mainwindow/main_documents.h"
#include "mainwindow/main_form.h"
#include "mainwindow/main_painting.h"
#include "palettes/line_width_palette.h"
#include "palettes/tool_box.h"
#include "raster/bitmap_layer.h"
#include "raster/filters.h"
#include "raster/paint_context.h"
#include "shared/controls/ruler.h"
#include "shared/controls/shape.h"
#include "shared/dialogs/folder_chooser.h"
#include "shared/shared_routines.h"
#include "views/image32.h"

namespace brm {

namespace {

// The parent widget owns the button and the layout only places it, so callers keep the returned
// pointer without deleting it. The click handler is left to the caller to connect.
QToolButton* PanelButton(QWidget* parent, QLayout* row, const char* name, const char* text, const char* hint) {
  auto* b = new QToolButton(parent);
  b->setObjectName(name);
  b->setText(text);
  b->setToolTip(hint);
  row->addWidget(b);
  return b;
}

// The range has to come before the value: a new QSlider runs from 0 to 99, so a start value of 255
// set first would be cut to 99. Callers connect valueChanged afterwards, so the start value runs
// no handler.
QSlider* PanelBar(QWidget* parent, QLayout* row, const char* name, int32_t low, int32_t high, int32_t value) {
  auto* bar = new QSlider(Qt::Horizontal, parent);
  bar->setObjectName(name);
  bar->setRange(low, high);
  bar->setValue(value);
  bar->setFixedWidth(80);
  row->addWidget(bar);
  return bar;
}

QLabel* PanelLabel(QWidget* parent, QLayout* row, const char* text) {
  auto* label = new QLabel(text, parent);
  row->addWidget(label);
  return label;
}

// Counting starts at 1, so item 0 is never returned even when it is selected. Items that are not
// bitmap layers are passed over. The pointers still belong to the collection, so the list is for
// use at once, before layers are added or removed.
std::vector<TBitmapLayer*> SelectedViewLayers(TChildForm& doc) {
  std::vector<TBitmapLayer*> selected;
  TLayerCollection* layers = doc.ImgView321->Layers();
  for (int32_t i = 1; i < layers->Count(); ++i)
    if (auto* layer = dynamic_cast<TBitmapLayer*>(layers->Items(i)); layer && layer->Selected())
      selected.push_back(layer);
  return selected;
}

// The paint brush's variant while its button is down, else -1.
int32_t DownBrushVariant(TMainDocumentHost& host) {
  // The tag alone is not enough, because it keeps its value while another tool is down. The -1
  // matches no variant, so callers can compare it or hand it to VariantTip, which answers -1 as
  // well.
  return host.ToolButtonDown(tiDrawing) ? host.ToolButtonTag(tiDrawing) : -1;
}

// The brush picture of a drawing variant: chalk, pencil and crayon have their own; -1 for the others.
int32_t VariantTip(int32_t variant) {
  // The result is an index for the host's BrushImage, so variant 3 draws with picture 5.
  // LineWidthButtonClick spells out the pairs 3 to 5 and 8 to 4 itself, and a change here has to
  // be made there too.
  switch (variant) {
    case 1: return 6;
    case 3: return 5;
    case 8: return 4;
    default: return -1;
  }
}

}  // namespace

// The main window is the parent and so owns the panel. The filter goes on the whole application,
// so that pen pressure arrives whichever window is under the pen, and it goes on after
// BuildControls because eventFilter compares against PaintBox1.
TPenPanel::TPenPanel(TMainForm& form) : QWidget(&form), form_(form) {
  setObjectName("PenPanel");
  BuildControls();
  qApp->installEventFilter(this);
}

TPenPanel::~TPenPanel() = default;

// The order of creation is the order on the bar, from left to right. Start values and list items
// are set before their signals are connected, since the handlers reach into the document host and
// into controls that are created further down.
void TPenPanel::BuildControls() {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(2, 2, 2, 2);
  row->setSpacing(3);
  Patterns = new TMVShape(this);
  Patterns->setFixedSize(45, 28);
  Patterns->SetColor(0);
  Patterns->SetColor2(0xFFFFFF);
  row->addWidget(Patterns);
  Image321 = new TImage32(this);
  Image321->setFixedSize(45, 20);
  Image321->Bitmap()->SetSize(45, 20);
  Image321->Bitmap()->Clear(0xFF000000u);
  row->addWidget(Image321);
  FillPatternButton = PanelButton(this, row, "FillPatternButton", "Style", "Brush Style");
  connect(FillPatternButton, &QToolButton::clicked, this, [this] { FillPatternButtonClick(); });
  LineWidthButton = PanelButton(this, row, "LineWidthButton", "Size", "Brush and line size");
  connect(LineWidthButton, &QToolButton::clicked, this, [this] { LineWidthButtonClick(true); });
  Edit7 = new QLineEdit("1", this);
  Edit7->setObjectName("Edit7");
  // Three characters limit the typed width to 999, so the number fits both an int and the 16-bit
  // width that Edit7Change makes of it.
  Edit7->setMaxLength(3);
  Edit7->setFixedWidth(36);
  Edit7->setContextMenuPolicy(Qt::CustomContextMenu);
  Edit7Menu = new QMenu(this);
  changedir1 = Edit7Menu->addAction("Change Brush Directory");
  connect(changedir1, &QAction::triggered, this, [this] { changedir1Click(); });
  connect(Edit7, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { Edit7Menu->popup(Edit7->mapToGlobal(at)); });
  connect(Edit7, &QLineEdit::textChanged, this, [this] { Edit7Change(); });
  row->addWidget(Edit7);
  SpeedButton3 = PanelButton(this, row, "SpeedButton3", "Reset", "Reset Brush/Line Style");
  connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
  SpeedButton2 = PanelButton(this, row, "SpeedButton2", "New", "Create new brush");
  connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
  Label17 = PanelLabel(this, row, "Intensity:");
  trackbar5 = PanelBar(this, row, "trackbar5", 0, 255, 255);
  connect(trackbar5, &QSlider::valueChanged, this, [this] { TrackBar5Change(); });
  Label25 = PanelLabel(this, row, "Fade:");
  GaugeBar2 = PanelBar(this, row, "GaugeBar2", 0, 100, 0);
  connect(GaugeBar2, &QSlider::valueChanged, this, [this] { GaugeBar2Change(); });
  // The ripple effect brush's radius, in image pixels.
  RippleLabel = PanelLabel(this, row, "Radius:");
  SpinEdit11 = new QSpinBox(this);
  SpinEdit11->setObjectName("SpinEdit11");
  SpinEdit11->setRange(5, 600);
  SpinEdit11->setValue(100);
  SpinEdit11->setToolTip("Ripple radius");
  row->addWidget(SpinEdit11);
  Label9 = PanelLabel(this, row, "Color Similarity:");
  TrackBar3 = PanelBar(this, row, "TrackBar3", 0, 100, 0);
  connect(TrackBar3, &QSlider::valueChanged, this, [this] { TrackBar3Change(); });
  SRCheckBox2 = new QCheckBox("Water Only ", this);
  SRCheckBox2->hide();
  // The clicked signal answers the user only; a setChecked from code does not run the handler.
  connect(SRCheckBox2, &QCheckBox::clicked, this, [this] { SRCheckBox2Click(); });
  row->addWidget(SRCheckBox2);
  Label11 = PanelLabel(this, row, "Channel:");
  ComboBox3 = new QComboBox(this);
  ComboBox3->setObjectName("ComboBox3");
  ComboBox3->addItems(
      {"Red-Eye", "Red", "Green", "Blue", "Cyan", "Magenta", "Yellow", "Black", "Hue", "Saturation", "Value"});
  // The activated signal comes from a choice by the user, even of the item already shown, so
  // picking the same channel twice runs the handler twice. ComboBox4 uses currentIndexChanged
  // instead and also reacts when code changes its index.
  connect(ComboBox3, &QComboBox::activated, this, [this] { ComboBox3Change(); });
  row->addWidget(ComboBox3);
  Label8 = PanelLabel(this, row, "Fill Style:");
  ComboBox4 = new QComboBox(this);
  ComboBox4->setObjectName("ComboBox4");
  ComboBox4->addItems({"RGB (normal)", "Hue ", "Saturation", "Image", "Darken", "Lighten"});
  connect(ComboBox4, &QComboBox::currentIndexChanged, this, [this] { ComboBox4Change(); });
  row->addWidget(ComboBox4);
  ComboBox10 = new QComboBox(this);
  ComboBox10->setObjectName("ComboBox10");
  ComboBox10->addItems({"RGB (normal)", "Lighten",    "Darken",     "Dodge",    "Burn",      "Freeze",  "Hard Light",
                        "Bright Light", "Soft Light", "Glow",       "Heat",     "Screen",    "Reflect", "Multiply",
                        "Subtractive",  "Additive",   "Difference", "Negation", "Exclusion", "Overlay", "Saturation",
                        "Hue",          "Lightness",  "Blue",       "Green",    "Red"});
  row->addWidget(ComboBox10);
  Label13 = PanelLabel(this, row, "Fill Image:");
  edit3 = new QComboBox(this);
  edit3->setObjectName("edit3");
  edit3->setEditable(true);
  edit3->setFixedWidth(140);
  row->addWidget(edit3);
  SpeedButton27 = PanelButton(this, row, "SpeedButton27", "...", "Select an image to paint with");
  connect(SpeedButton27, &QToolButton::clicked, this, [this] { SpeedButton27Click(); });
  SpeedButton28 = PanelButton(this, row, "SpeedButton28", "Attr", "Use to specify how to paint the image");
  connect(SpeedButton28, &QToolButton::clicked, this, [this] { SpeedButton28Click(); });
  Label10 = PanelLabel(this, row, "Image to Paint With:");
  edit2 = new QComboBox(this);
  edit2->setObjectName("edit2");
  edit2->setEditable(true);
  edit2->setFixedWidth(140);
  connect(edit2, &QComboBox::currentTextChanged, this, [this] { Edit2Change(); });
  row->addWidget(edit2);
  ImageBrowseButton = PanelButton(this, row, "ImageBrowseButton", "...", "Select an image to paint with");
  connect(ImageBrowseButton, &QToolButton::clicked, this, [this] { ImageBrowseButtonClick(); });
  ImageAdvBtn = PanelButton(this, row, "ImageAdvBtn", "Attr", "Use to specify how to paint the image");
  connect(ImageAdvBtn, &QToolButton::clicked, this, [this] { ImageAdvBtnClick(); });
  // A plain QWidget with no class of its own: its drawing and its click are both handled in
  // eventFilter.
  PaintBox1 = new QWidget(this);
  PaintBox1->setObjectName("PaintBox1");
  PaintBox1->setFixedSize(41, 20);
  PaintBox1->installEventFilter(this);
  row->addWidget(PaintBox1);
  SpeedButton40 = PanelButton(this, row, "SpeedButton40", "v", "Clip art");
  connect(SpeedButton40, &QToolButton::clicked, this, [this] { SpeedButton40Click(); });
  SpeedButton42 = PanelButton(this, row, "SpeedButton42", "Edit", "Edit Clipart");
  connect(SpeedButton42, &QToolButton::clicked, this, [this] { SpeedButton42Click(); });
  MVSpeedButton1 = PanelButton(this, row, "MVSpeedButton1", "+", "Save Clipart to Clipart list");
  connect(MVSpeedButton1, &QToolButton::clicked, this, [this] { MVSpeedButton1Click(); });
  MVSpeedButton2 = PanelButton(this, row, "MVSpeedButton2", "-", "Remove Clipart from Clipart list");
  MVSpeedButton2->setEnabled(false);
  connect(MVSpeedButton2, &QToolButton::clicked, this, [this] { MVSpeedButton2Click(); });
  row->addStretch(1);
  // This has to stay last: it ends in Sync, which shows or hides nearly all the controls made
  // above and would meet null pointers if it ran earlier.
  ComboBox4Change();
}

TChildForm* TPenPanel::Active() const { return form_.ActiveDocument(); }

bool TPenPanel::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    // A pressure of 0.5 gives 255.5, rounded to 256, and Tablet1Packet halves that to an intensity
    // of 128. The event is not consumed, so the window under the pen still receives it.
    case QEvent::TabletPress:
    case QEvent::TabletMove:
      // The pen's pressure (0 to 1) as the tablet's 0 to 511; only with the tablet preference on.
      if (form_.TMainSettings::UseTablet)
        Tablet1Packet(int32_t(std::lround(static_cast<QTabletEvent*>(event)->pressure() * 511.0)));
      break;
    case QEvent::Paint:
      if (watched == PaintBox1) {
        QPainter p(PaintBox1);
        // Without a host, or with an empty stamp, the box is filled with the window background. A
        // stamp is stretched to the whole box, so its proportions are not kept.
        const TBitmap32* stamp = form_.DocumentHost() ? form_.DocumentHost()->StampPreviewBitmap() : nullptr;
        if (stamp && !stamp->Empty()) {
          QImage picture;
          stamp->AssignTo(picture);
          p.drawImage(PaintBox1->rect(), picture);
        } else {
          p.fillRect(PaintBox1->rect(), PaintBox1->palette().window());
        }
        // Returning true ends the paint event here, as this drawing is all the box shows.
        return true;
      }
      break;
    case QEvent::MouseButtonRelease:
      if (watched == PaintBox1) PaintBox1Click();
      break;
    default: break;
  }
  return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- brush and line palette

void TPenPanel::LineWidthButtonClick(bool fromButton) {
  // Works in three steps: the palette is filled from the current brush state, it is run when the
  // call came from the button, and its values are handed to ApplyLineWidthPalette. Called with
  // false, it shows nothing but still applies the values just filled in, which renews the brush of
  // the document.
  TMainDocumentHost* host = form_.DocumentHost();
  TLineWidthPalette palette(&form_, form_.BrushDir);
  palette.SetLineWidth(form_.LineWidth);
  palette.GaugeBar1->setValue(form_.LineWidth);
  if (BrushListIndex >= 0 && BrushListIndex < palette.ListBox1->count())
    palette.ListBox1->setCurrentRow(BrushListIndex);
  palette.ListBox1ListBoxClick();
  TChildForm* doc = Active();
  if (doc) {
    // InPopup is set here and cleared in the last lines of ApplyLineWidthPalette, so a return
    // added between the two would leave the document marked as being in a pop-up.
    doc->InPopup = true;
    palette.Checkbox1->setChecked(RandomRotateBrush);
    TPaintContext* ctx = doc->PaintContext();
    const int32_t alpha = ctx ? ctx->Alpha : trackbar5->value();
    // The slider value is held at 2 or more while the preview's master alpha may be 0, so an alpha
    // of 0 is handed to the slider as 2. Without a paint context the panel's own intensity stands
    // in.
    palette.GaugeBar2->setValue(std::clamp(alpha, 2, 255));
    palette.Image321->Bitmap()->SetMasterAlpha(uint32_t(std::clamp(alpha, 0, 255)));
    palette.GaugeBar3->setValue(form_.brushedge);
    // Shapes 0 to 6 are indexes into ShapeButtons and 7 means a custom tip without a button. The
    // clamp keeps the index below within the array, whatever the document holds.
    palette.BrushShape = std::clamp(doc->BrushShape, 0, 7);
    palette.SpeedButton1->setEnabled(palette.BrushShape == 7);
    palette.MVSpeedButton2->setEnabled(palette.BrushShape == 7);
    if (palette.BrushShape < 7) {
      QToolButton* shape = palette.ShapeButtons[size_t(palette.BrushShape)];
      shape->setChecked(true);
      palette.boxtoolClick(shape);
    } else {
      // The custom tip: pencil and crayon have their own pictures, else the chosen brush file.
      TBitmap32 work;
      const int32_t variant = DownBrushVariant(*host);
      if (variant == 3 || variant == 8) {
        work.Assign(host->BrushImage(variant == 3 ? 5 : 4));
      } else if (const std::string brush = palette.SelectedBrush(); !brush.empty()) {
        try {
          work.LoadFromFile(brush);
        } catch (const std::exception&) {
          work.SetSize(0, 0);  // a brush file that cannot be read draws no preview
        }
      }
      if (!work.Empty()) {
        TBitmap32& tip = *palette.Image322->Bitmap();
        // A tip of any size is stretched to 100 x 100, so small and large brush files fill the
        // same preview area.
        tip.SetSize(100, 100);
        tip.DrawRects(tip.BoundsRect(), work.BoundsRect(), &work);
        TBitmap32& preview = *palette.Image321->Bitmap();
        // The preview is filled with the colour of Patterns first and only then combined with the
        // tip; clearing it later would wipe the tip out again.
        preview.Clear(Color32(Patterns->Color()));
        preview.SetDrawMode(dmBlend);
        preview.SetMasterAlpha(255);
        IntensityToAlpha(preview, tip);
        palette.Image321->Changed();
      }
    }
  }
  // The added 1 keeps the scale above zero at the slider's 0: 0 gives 0.01, 49 gives 0.5 and 99
  // gives full size.
  palette.Image321->SetScale((palette.GaugeBar1->value() + 1) / 100.0);
  int result = 0;
  if (fromButton) {
    // When RunLineWidthPalette is set it answers in place of the pop-up. Either way the palette
    // lives only until this method returns, so nothing may keep a pointer to it.
    if (RunLineWidthPalette) {
      result = RunLineWidthPalette(palette);
    } else {
      const QPoint at = LineWidthButton->mapToGlobal(QPoint(0, LineWidthButton->height()));
      result = palette.Popup(at.x(), at.y());
    }
  }
  // The values are applied whatever the result is, so closing the pop-up does not discard changes
  // made in it. Only result 3 gets extra treatment.
  ApplyLineWidthPalette(palette, result);
}

// Copies the palette's values to the window, the settings, the active document and, on the Objects
// tab, the selected objects. The window, its settings and the document hold separate copies of the
// width, so all of them have to be written together.
void TPenPanel::ApplyLineWidthPalette(TLineWidthPalette& palette, int result) {
  TMainDocumentHost* host = form_.DocumentHost();
  TDocumentSettings& s = host->Settings();
  // Result 3 opens the selected brush file as a document of its own. A failure is reported and the
  // remaining values are still applied.
  if (result == 3 && !palette.SelectedBrush().empty()) {
    try {
      form_.OpenImageFile(palette.SelectedBrush());
    } catch (const std::exception& e) {
      ShowExceptionMessage(e);
    }
  }
  form_.LineWidth = s.LineWidth = std::min(palette.LineWidth(), TMainSettings::MaxLineWidth);
  BrushListIndex = palette.ListBox1->currentRow();
  // With no row selected, the last brush file name stays as it was.
  if (BrushListIndex >= 0) BrushFileName = palette.SelectedBrush();
  // If this changes the slider, TrackBar5Change runs at once and passes the new intensity to the
  // settings, the paint context and the selected layers before the lines below go on.
  trackbar5->setValue(palette.GaugeBar2->value());
  TChildForm* doc = Active();
  if (doc) {
    TBitmap32& view = *doc->ImgView321->Bitmap();
    if (doc->RubberBand) doc->RubberBand->LineWidth = form_.LineWidth;
    if (TBitmapLayer* object = doc->Object3DLayer) {
      // The pen width is 16 bits wide, so the clamp comes before the cast: 65537 would otherwise
      // wrap around to 1. The object is rendered again only after its mesh has the new width.
      object->Mesh.PenWidth = uint16_t(std::clamp(form_.LineWidth, 0, 65535));
      if (form_.PaintingHost()) form_.PaintingHost()->Render3DObject(doc, object);
    }
    if (doc->MaskBitmap) doc->MaskBitmap->Setlinewidth(uint16_t(std::clamp(form_.LineWidth, 0, 65535)));
    RandomRotateBrush = view.RandomRotate = palette.Checkbox1->isChecked();
    view.Setlinewidth(uint16_t(std::clamp(form_.LineWidth, 0, 65535)));
    TPaintContext* ctx = doc->PaintContext();
    // Written directly because the slider's handler runs only when its value changes; a slider
    // already at this position would leave the context's alpha alone.
    if (ctx) ctx->Alpha = palette.GaugeBar2->value();
    form_.brushedge = s.brushedge = palette.GaugeBar3->value();
    doc->BrushShape = form_.PenStyle = s.PenStyle = palette.BrushShape;
    const int32_t variant = DownBrushVariant(*host);
    // Item 0 keeps the tip's unscaled picture: every later preparation scales it by the line
    // width, so a tip already at that width would shrink again.
    if (const int32_t tip = VariantTip(variant); tip >= 0) {
      // This overrides the shape stored a few lines above, so it has to follow it. Only the
      // document is switched to the custom tip; PenStyle and the settings keep the shape picked in
      // the palette for the other variants.
      doc->BrushShape = 7;
      doc->SetBrushBitmap(host->BrushImage(tip));
      host->BrushImage(0)->Assign(host->BrushImage(tip));
    } else {
      doc->SetBrushBitmap(palette.Image322->Bitmap());
      // An empty palette picture leaves item 0 with the tip it already had.
      if (!palette.Image322->Bitmap()->Empty()) host->BrushImage(0)->Assign(palette.Image322->Bitmap());
      if (!form_.BrushTempFile.empty()) {
        try {
          host->BrushImage(0)->SaveToFile(form_.BrushTempFile);
        } catch (const std::exception&) {
          // The work file only carries the tip to the next start of a tool.
        }
      }
    }
    if (ctx) ctx->Alpha = palette.GaugeBar2->value();
    RefreshGradientBrush(*doc, form_.LineWidth);
  }
  RefreshPenTips();
  {
    // Without the blocker the new text would run Edit7Change, which sets the tip and repaints the
    // selected objects a second time.
    const QSignalBlocker quiet(Edit7);
    Edit7->setText(QString::number(form_.LineWidth));
  }
  if (doc) {
    if (doc->TabIndex() == tabObjects) {
      TPaintContext* ctx = doc->PaintContext();
      for (TBitmapLayer* layer : SelectedViewLayers(*doc)) {
        layer->LineWidth = form_.LineWidth;
        layer->Bitmap()->Setlinewidth(uint16_t(std::clamp(form_.LineWidth, 0, 65535)));
        if (TPaintContext* own = layer->Bitmap()->PaintContext; own && ctx && ctx->Brush) {
          // Each object gets a bitmap of its own filled from the document's brush. Sharing the
          // pointer would tie the two contexts to one bitmap.
          if (!own->Brush) own->Brush = new TBitmap32;
          own->Brush->Assign(ctx->Brush);
        }
        RepaintObject(*layer);
      }
    }
    // Variant 4 paints with an image, so that image is loaded again once the new width and tip are
    // in place.
    if (DownBrushVariant(*host) == 4) doc->LoadBrushImage(s.BrushImageText);
    doc->InPopup = false;
  }
}

// Goes through all document windows, not just the active one, because the tool and its tip are
// common to them while each has its own left colour. A variant without its own picture passes
// null.
void TPenPanel::RefreshPenTips() {
  TMainDocumentHost* host = form_.DocumentHost();
  if (!host->Settings().ShowShadow) return;
  const int32_t tip = VariantTip(DownBrushVariant(*host));
  for (TChildForm* doc : host->DocumentWindows())
    ShowPenTip(*doc, tip >= 0 ? host->BrushImage(tip) : nullptr, doc->LeftColor);
}

// Runs on each change of the text. An empty field, as while a number is being retyped, keeps the
// old width, and one character that is not a digit makes the whole text ignored. With a
// MaxLineWidth of 100, typing 250 stores 100 while the field goes on showing 250.
void TPenPanel::Edit7Change() {
  const QString text = Edit7->text();
  TChildForm* doc = Active();
  if (text.isEmpty() || !doc) return;
  for (QChar c : text)
    if (c < '0' || c > '9') return;
  TMainDocumentHost* host = form_.DocumentHost();
  form_.LineWidth = host->Settings().LineWidth = std::min(text.toInt(), TMainSettings::MaxLineWidth);
  const uint16_t width = uint16_t(form_.LineWidth);
  doc->ImgView321->Bitmap()->Setlinewidth(width);
  // Chalk, pencil and crayon keep their own tip at the new size, as the line palette keeps it.
  const int32_t tip = VariantTip(DownBrushVariant(*host));
  doc->SetBrushBitmap(host->BrushImage(tip >= 0 ? tip : 0));
  ShowPenTip(*doc, nullptr, doc->LeftColor);
  // Unlike ApplyLineWidthPalette, this does not ask for the Objects tab: the selected layers take
  // the width on any tab.
  for (TBitmapLayer* layer : SelectedViewLayers(*doc)) {
    layer->LineWidth = form_.LineWidth;
    layer->Bitmap()->Setlinewidth(width);
    RepaintObject(*layer);
  }
}

// The one place where an intensity takes effect: the user's drag, the pen's pressure and the line
// palette all arrive here through the slider. The settings are updated even when no document is
// open.
void TPenPanel::TrackBar5Change() {
  TMainDocumentHost* host = form_.DocumentHost();
  int32_t position = trackbar5->value();
  const bool stampTablet = host->ToolButtonDown(tiStamp) && form_.PaintingHost()->Options().StampUseTablet;
  const bool paintWithImage = DownBrushVariant(*host) == 4;
  // A stamp that follows the tablet and the brush that paints with an image never go down to 0.
  // The slider is corrected with its signals blocked, since the correction would otherwise call
  // this method again from within itself.
  if ((stampTablet || paintWithImage) && position < 1) {
    position = 1;
    const QSignalBlocker quiet(trackbar5);
    trackbar5->setValue(position);
  }
  trackbar5->setToolTip(QString::number(position));
  form_.PaintingHost()->SetStatusText(1, " " + Label17->text().toStdString() + " " + std::to_string(position));
  host->Settings().Intensity = position;
  TChildForm* doc = Active();
  if (!doc) return;
  TPaintContext* ctx = doc->PaintContext();
  // At 0 the stroke source, created if missing, takes the active layer's present pixels before the
  // alpha itself changes further down.
  if (position == 0 && ctx && doc->ActiveLayer) {
    if (!ctx->StrokeSource()) ctx->StrokeSource() = new TBitmap32;
    ctx->StrokeSource()->Assign(doc->ActiveLayer->Bitmap());
  }
  if (doc->FloatingLayer && doc->TextLayerPending) {
    doc->FloatingLayer->SetOpacity(position);
    // Normal text being typed is drawn again with the drawing style's gradient.
    if (host->ToolButtonTag(tiText) == 0 && !doc->TypedText.empty()) {
      const TBitmap32& view = *doc->ImgView321->Bitmap();
      TBitmap32& text = *doc->FloatingLayer->Bitmap();
      // The gradient settings belong to the view's bitmap, so they are copied to the text's bitmap
      // before it is drawn; otherwise the text would keep the gradient of an earlier drawing.
      text.GradientAngle = view.GradientAngle;
      text.GradientStyle = view.GradientStyle;
      text.UseGradient = view.UseGradient;
      DrawFloatingText(*doc, *doc->FloatingLayer);
    }
  }
  if (ctx) ctx->Alpha = position;
  for (TBitmapLayer* layer : SelectedViewLayers(*doc)) {
    layer->SetOpacity(position);
    RepaintObject(*layer);
  }
  doc->RepaintView();
}

// Pressure only moves the slider, and TrackBar5Change does the rest. With a tool outside this list
// the packet is dropped, so resting the pen does not disturb the intensity. The stamp counts only
// while its own tablet option is on.
void TPenPanel::Tablet1Packet(int32_t pressure) {
  TMainDocumentHost* host = form_.DocumentHost();
  const bool listed = host->ToolButtonDown(tiDrawing) ||
                      (host->ToolButtonDown(tiStamp) && form_.PaintingHost()->Options().StampUseTablet) ||
                      host->ToolButtonDown(tiSpecial) || host->ToolButtonDown(tiEffect) ||
                      host->ToolButtonDown(tiPutty) || host->ToolButtonDown(tiClone);
  // Whole-number halving maps 0 to 511 onto the slider's 0 to 255: 511 gives 255, and both 0 and 1
  // give 0.
  if (listed) trackbar5->setValue(pressure / 2);
}

// Both buttons are set because Qt ignores the unchecking of the checked button in an exclusive
// group. Going back to not hollow then works through RadioButton1's check, which releases the
// other. Either button may be absent.
void TPenPanel::SetObjectHollow(bool hollow) {
  if (form_.RadioButton2) form_.RadioButton2->setChecked(hollow);
  if (form_.RadioButton1) form_.RadioButton1->setChecked(!hollow);
}

// Resets the drawing style, not the size: patterns, gradients and fading go off and the paint
// brush returns to variant 0, while the line width and BrushShape stay. The hollow choice is reset
// even without a document.
void TPenPanel::SpeedButton3Click() {
  SetObjectHollow(false);
  TChildForm* doc = Active();
  if (!doc) return;
  TMainDocumentHost* host = form_.DocumentHost();
  TBitmap32& view = *doc->ImgView321->Bitmap();
  TPaintContext* ctx = doc->PaintContext();
  if (view.FadeOn) {
    view.FadeOn = false;
    // With fading off, the alpha is taken again from the intensity slider.
    if (ctx) ctx->Alpha = trackbar5->value();
  }
  view.PatternTile = true;
  view.UsePattern = false;
  view.UseGradient = false;
  if (ctx) ctx->PaintMode = 0;
  Image321->Bitmap()->Clear(Color32(Patterns->Color()));
  Image321->Changed();
  if (form_.PaintingHost()) form_.PaintingHost()->SetToolGlyph(tiDrawing, "Normal1");
  host->SetToolButtonTag(tiDrawing, 0);
  // Item 0 holds the unscaled custom tip, so the document leaves any tip particular to the
  // previous variant.
  doc->SetBrushBitmap(host->BrushImage(0));
  doc->UpdateToolState();
  for (TBitmapLayer* layer : SelectedViewLayers(*doc)) {
    layer->Bitmap()->UseGradient = false;
    layer->Bitmap()->UsePattern = false;
    RepaintObject(*layer);
  }
}

void TPenPanel::SpeedButton2Click() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The destructor restores the cursor on every way out, also when an exception leaves the method;
  // a plain call at the end would then be skipped and the wait cursor would stay.
  struct TRestoreCursor {
    ~TRestoreCursor() { QApplication::restoreOverrideCursor(); }
  } restore;
  TChildForm* doc = form_.MakeDocument();
  // The number is used before it is raised, and new untitled documents draw on the same counter: a
  // brush made at 3 is "New Brush 3" and the next document gets 4.
  doc->setWindowTitle(QString::fromStdString("New Brush " + std::to_string(form_.UntitledCount)));
  ++form_.UntitledCount;
  TBitmap32* view = doc->ImgView321->Bitmap();
  view->SetSize(100, 100);
  view->Clear(OpaqueOfWinColor(form_.TMainSettings::PaperColor));
  AddLayer(*doc);
  if (TPaintContext* ctx = doc->PaintContext()) {
    if (!ctx->StrokeSource()) ctx->StrokeSource() = new TBitmap32;
    ctx->StrokeSource()->Assign(doc->ActiveLayer->Bitmap());
  }
  doc->SizeLabel->setText("100 x 100");
  doc->SizeLabel->setFixedWidth(81);
  doc->RsRuler1->SetDPI(90);
  doc->RsRuler2->SetDPI(90);
  doc->ColorLabel->setText("16M Colors");
  doc->ColorLabel->setFixedWidth(81);
  form_.UpdateToolbarButtons();
  doc->History.SaveUndo();
  edit2->setEditText("");
  edit2->setCurrentIndex(0);
  // The brush is drawn in white on black.
  view->Clear(0xFF000000u);
  if (doc->ActiveLayer) doc->ActiveLayer->Bitmap()->Clear(0xFF000000u);
  form_.FitDocumentWindow(doc, 100, 100, 64, 0);
  form_.DocumentHost()->UpdateColorButtons();
  form_.ShowNewDocument(doc);
  if (form_.DockableForm && !form_.AutoHide) form_.DockableForm->show();
}

// The dialog is handed the present folder, and a cancel leaves BrushDir alone. The new folder
// counts from the next line palette, which is built with BrushDir each time.
void TPenPanel::changedir1Click() {
  std::string folder = form_.BrushDir;
  const bool chosen = ChooseFolder ? ChooseFolder("Select a New Brush Directory", folder)
                                   : SelectFolder("Select a New Brush Directory", folder, false, true, true, false);
  if (chosen) form_.BrushDir = folder;
}

void TPenPanel::SRCheckBox2Click() {
  TMainDocumentHost* host = form_.DocumentHost();
  host->Settings().WaterOnly = SRCheckBox2->isChecked();
  // All open documents take the setting, because each view's bitmap holds its own copy.
  for (TChildForm* doc : host->DocumentWindows()) doc->ImgView321->Bitmap()->WaterOnly = SRCheckBox2->isChecked();
}

// Only displays the value, for example " Fade: 40" with the caption taken from Label25. Nothing is
// stored here, so the slider itself holds the fade.
void TPenPanel::GaugeBar2Change() {
  GaugeBar2->setToolTip(QString::number(GaugeBar2->value()));
  form_.PaintingHost()->SetStatusText(1,
                                      " " + Label25->text().toStdString() + " " + std::to_string(GaugeBar2->value()));
}

void TPenPanel::TrackBar3Change() {
  TrackBar3->setToolTip(QString::number(TrackBar3->value()));
  form_.PaintingHost()->SetStatusText(1, " " + Label9->text().toStdString() + " " + std::to_string(TrackBar3->value()));
}

// A choice acts at once, but only while the erase tool's tag is 2; otherwise the list merely
// remembers it.
void TPenPanel::ComboBox3Change() {
  TMainDocumentHost* host = form_.DocumentHost();
  TChildForm* doc = Active();
  if (!doc || host->ToolButtonTag(tiErase) != 2) return;
  if (auto* box = dynamic_cast<TDockableForm*>(form_.DockableForm)) box->ChannelErase(*doc);
}

// BuildControls calls this before a host need exist, hence the check; Sync copes with a missing
// host too.
void TPenPanel::ComboBox4Change() {
  // The option bar records the style chosen; "Fill Image:" shows for the style "Image".
  if (TMainDocumentHost* host = form_.DocumentHost())
    host->OptionBar()[osComboBox4].ItemIndex = ComboBox4->currentIndex();
  Sync();
}

// Can be called at any time and as often as needed, since it works out the state of the controls
// afresh. Without a host or an active document all the controls it handles are hidden; the test of
// `active` comes first so that a null host is never reached.
void TPenPanel::Sync() {
  TMainDocumentHost* host = form_.DocumentHost();
  const bool active = host && Active() != nullptr;
  auto shown = [&](TOptionSlot slot) { return active && host->OptionBar().Visible(slot); };
  // The test is isHidden and not isVisible, which is also false while the parent window is not
  // shown yet. A control is touched only when its state differs: hidden and wanted, or shown and
  // not wanted.
  auto show = [](std::initializer_list<QWidget*> controls, bool visible) {
    for (QWidget* w : controls)
      if (w->isHidden() == visible) w->setVisible(visible);
  };
  show({Label17, trackbar5}, shown(osTransPanel));
  show({Label25, GaugeBar2}, shown(osFadepanel));
  show({RippleLabel, SpinEdit11}, shown(osSpinEdit11));
  const bool fill = shown(osFillPanel);
  show({Label9, TrackBar3}, fill);
  show({Label8}, fill && shown(osLabel8));
  show({ComboBox4}, fill && shown(osComboBox4));
  show({ComboBox10}, fill && shown(osComboBox10));
  // Index 3 is "Image" in the list filled by BuildControls, so a new order of those items must be
  // matched here. The image controls also need the fill panel and the style list itself to be
  // shown.
  show({Label13, edit3, SpeedButton27, SpeedButton28}, fill && shown(osComboBox4) && ComboBox4->currentIndex() == 3);
  show({SRCheckBox2}, shown(osSRCheckBox2));
  show({Label11, ComboBox3}, shown(osChannelpanel));
  show({Label10, edit2, ImageBrowseButton, ImageAdvBtn}, shown(osImagePanel));
  show({PaintBox1, SpeedButton40, SpeedButton42, MVSpeedButton1, MVSpeedButton2}, shown(osBrushPanel));
}

}  // namespace brm
