/*
 * Builds one document window and keeps the program-wide tool box, palette and colours in step with
 * it. The constructor makes the widgets first and then the state from the host's settings:
 * palette, paint context on the view's bitmap, brush tips, overlays and starting tool. Activation
 * pushes the window's palette, colours, tool and undo state out to the host, and closing asks
 * about changes before the window goes. The undo history and the navigator reach the window
 * through small adapters that read the form at each call. Two layer collections are in play: the
 * view's own holds overlays and markers, the hidden Image322's holds the document's image layers.
 */
#include "document/child_form.h"
#include "document/animation_frames.h"
#include "document/paint_surface.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "platform/alerts.h"
#include "platform/arith.h"
#include "raster/brush_tip.h"
#include "raster/color32.h"
#include "raster/filters.h"
#include "shared/controls/picture_show.h"
#include "shared/controls/ruler.h"
#include "shared/controls/theme_icon.h"
#include "shared/dialogs/ask.h"
#include "views/image32.h"

namespace brm {

namespace {

// Cursor of each tool on the mouse surface with the NoMouse setting; 0 keeps the cursor, -1 the
// arrow.
constexpr TCursor kToolCursor[18] = {772, 774, 776, 784, 779, 778, -1,  782, 785,
                                     777, 781, 780, 772, 0,   786, 787, 0,   772};

// The preview buttons' pictures where no icon theme has them: a frame for the standard preview,
// a larger frame with a plus for the enlarged one.
void DrawPreviewFrame(QPainter& p, const QRect& r, bool enlarged) {
  // All sizes follow the width. At 16 pixels the pen is 1 wide and the frame is inset by 4 for the
  // standard picture, 1.6 for the enlarged one. The plus is placed from 0, not from the corner of
  // r, so r is expected to start at the origin.
  const qreal s = r.width();
  p.setPen(QPen(QColor(40, 40, 48), std::max<qreal>(1, s / 16)));
  p.setBrush(QColor(255, 255, 255));
  const qreal inset = enlarged ? s / 10 : s / 4;
  p.drawRect(QRectF(r).adjusted(inset, inset, -inset, -inset));
  if (!enlarged) return;
  p.drawLine(QPointF(s / 2, s * 0.3), QPointF(s / 2, s * 0.7));
  p.drawLine(QPointF(s * 0.3, s / 2), QPointF(s * 0.7, s / 2));
}

}  // namespace

// ---------------------------------------------------------------- creation

TChildForm::TChildForm(TDocumentHost* host, QWidget* parent) : QMdiSubWindow(parent), Host_(host) {
  // An accepted close deletes the window, so no pointer to it may be used after that.
  setAttribute(Qt::WA_DeleteOnClose);
  // Held as a function so that the way a menu is shown can be replaced. popup returns at once and
  // does not wait for a choice.
  PopupAt = [](QMenu* menu, const QPoint& p) { menu->popup(p); };
  // The widgets have to exist before FormCreate, which sets fonts, overlays and the zoom on them.
  BuildComponents();
  FormCreate();
}

// Runs before Qt deletes the child widgets, so FormDestroy can still reach the view and its
// layers.
TChildForm::~TChildForm() { FormDestroy(); }

// Creates the widgets, lays them out and connects them last, so that values set while building do
// not call handlers on a half-built window.
void TChildForm::BuildComponents() {
  Panel4 = new QWidget(this);
  auto* outer = new QVBoxLayout(Panel4);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  auto* row = new QHBoxLayout;
  row->setSpacing(0);
  outer->addLayout(row, 1);

  // Side panel.
  EPanel1 = new TEventPanel(Panel4);
  EPanel1->setFixedWidth(82);
  // Without tracking, Qt reports mouse moves only while a button is held.
  EPanel1->setMouseTracking(true);
  auto* side = new QVBoxLayout(EPanel1);
  side->setContentsMargins(2, 2, 2, 2);
  SizeLabel = new QLabel("0000 x 0000", EPanel1);
  ColorLabel = new QLabel("16 Color", EPanel1);
  PaintBox2 = new TPreviewBox(this, EPanel1);
  SpeedButton29 = new QToolButton(EPanel1);
  SpeedButton29->setToolTip("Standard preview window");
  SpeedButton29->setCheckable(true);
  // Auto-exclusive buttons with the same parent release each other, so one of the two preview
  // buttons is down at a time. SpeedButton20 is not checkable and stays out of this.
  SpeedButton29->setAutoExclusive(true);
  SpeedButton29->setChecked(true);
  SpeedButton1 = new QToolButton(EPanel1);
  SpeedButton1->setToolTip("Enlarged preview window");
  SpeedButton1->setCheckable(true);
  SpeedButton1->setAutoExclusive(true);
  SpeedButton20 = new QToolButton(EPanel1);
  SpeedButton20->setToolTip("Toggles Magnification between 1 and the last level used");
  SpeedButton29->setIcon(ThemeIcon("view-preview", [](QPainter& p, const QRect& r) { DrawPreviewFrame(p, r, false); }));
  SpeedButton1->setIcon(ThemeIcon("zoom-in", [](QPainter& p, const QRect& r) { DrawPreviewFrame(p, r, true); }));
  SpeedButton20->setIcon(ThemeIcon("zoom-original", LetteringPainter("1:1", false)));
  for (QToolButton* b : {SpeedButton29, SpeedButton1, SpeedButton20}) b->setIconSize(QSize(16, 16));
  slider1 = new QScrollBar(Qt::Vertical, EPanel1);
  // valueChanged is not connected yet, so neither the range nor the value reaches Slider1Change
  // here.
  slider1->setRange(-9, 30);
  slider1->setValue(1);
  Label1 = new QLabel("1", EPanel1);
  Label2 = new QLabel("x", EPanel1);
  Label3 = new QLabel("Magnify", EPanel1);
  Image322 = new TImage32(EPanel1);
  // Stays hidden: it serves as the container whose layer collection ImageLayerCount, ImageLayer
  // and AddImageLayer work on.
  Image322->hide();
  // Outside the side panel's layout, over the window's top-left corner, so that a transition
  // shows at its picture's size.
  MyPicShow1 = new TMyPicShow(Panel4);
  MyPicShow1->hide();
  MyPicShow1->OnComplete = [this](QObject*) { MyPicShow1Complete(); };
  side->addWidget(SizeLabel);
  side->addWidget(ColorLabel);
  side->addWidget(PaintBox2);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(SpeedButton29);
  buttons->addWidget(SpeedButton1);
  buttons->addWidget(SpeedButton20);
  side->addLayout(buttons);
  side->addWidget(Label3);
  side->addWidget(slider1, 0, Qt::AlignHCenter);
  auto* zoomRow = new QHBoxLayout;
  zoomRow->addWidget(Label1);
  zoomRow->addWidget(Label2);
  side->addLayout(zoomRow);
  side->addStretch(1);
  row->addWidget(EPanel1);

  // Rulers and view.
  MVPanel1 = new QWidget(Panel4);
  auto* grid = new QGridLayout(MVPanel1);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  EPanel2 = new TEventPanel(MVPanel1);
  EPanel2->setFixedHeight(28);
  auto* top = new QHBoxLayout(EPanel2);
  top->setContentsMargins(0, 0, 0, 0);
  top->setSpacing(0);
  RsRulerCorner1 = new TRsRulerCorner(EPanel2);
  RsRulerCorner1->setFixedSize(28, 28);
  RsRuler1 = new TRsRuler(EPanel2);
  RsRuler1->SetDirection(rdTop);
  top->addWidget(RsRulerCorner1);
  top->addWidget(RsRuler1, 1);
  EPanel3 = new TEventPanel(MVPanel1);
  EPanel3->setFixedWidth(28);
  auto* left = new QVBoxLayout(EPanel3);
  left->setContentsMargins(0, 0, 0, 0);
  RsRuler2 = new TRsRuler(EPanel3);
  RsRuler2->SetDirection(rdLeft);
  left->addWidget(RsRuler2);
  // Both rulers get the same unit, resolution and scale, so that a length reads alike across and
  // down.
  for (TRsRuler* r : {RsRuler1, RsRuler2}) {
    r->SetDPI(90);
    r->SetUnits(ruInch);
    r->SetScale(100);
    r->SetFlat(true);
    r->setMouseTracking(true);
  }
  RsRulerCorner1->SetUnits(ruInch);
  RsRulerCorner1->SetFlat(true);
  ImgView321 = new TImgView32(MVPanel1);
  ImgView321->SetCentered(false);
  ImgView321->SetScale(1.0f);
  ImgView321->ScrollBars()->SetIncrement(1);
  // A child of the view, so its coordinates differ from the view's by its position there;
  // DisplayPixel does that conversion.
  PaintBox1 = new TPaintSurface(this, ImgView321);
  grid->addWidget(EPanel2, 0, 0, 1, 2);
  grid->addWidget(EPanel3, 1, 0);
  grid->addWidget(ImgView321, 1, 1);
  row->addWidget(MVPanel1, 1);

  TabSet1 = new QTabBar(Panel4);
  for (const char* t : {"Image", "Objects", "Mask", "Composite", "Internet"}) TabSet1->addTab(t);
  // Hidden, the bar still has a current tab: the first one added, which TabIndex reports as 0.
  TabSet1->hide();
  outer->addWidget(TabSet1);
  AniPanel = new TAnimationStrip(*this, Panel4);
  AniPanel->hide();
  outer->addWidget(AniPanel);
  setWidget(Panel4);

  BuildObjectMenu();
  // Ruler and panel menu.
  PopupMenu1 = new QMenu(this);
  Inches1 = PopupMenu1->addAction("Inches");
  Centimeters1 = PopupMenu1->addAction("Centimeters");
  Pixels1 = PopupMenu1->addAction("Pixels");
  PopupMenu1->addSeparator();
  ShowRulers1 = PopupMenu1->addAction("Show Rulers");
  ShowRulers1->setCheckable(true);
  ShowRulers1->setChecked(true);
  Showguidelines1 = PopupMenu1->addAction("Show Guide Lines");
  Showguidelines1->setCheckable(true);
  ChangeDPI1 = PopupMenu1->addAction("Change DPI");
  PopupMenu1->addSeparator();
  ShowPreviewPanel1 = PopupMenu1->addAction("Show Preview Panel");
  ShowPreviewPanel1->setCheckable(true);
  ShowPreviewPanel1->setChecked(true);
  QObject::connect(Inches1, &QAction::triggered, this, [this] { Inches1Click(); });
  QObject::connect(Centimeters1, &QAction::triggered, this, [this] { Centimeters1Click(); });
  QObject::connect(Pixels1, &QAction::triggered, this, [this] { Pixels1Click(); });
  QObject::connect(ShowRulers1, &QAction::triggered, this,
                   [this] { UntoggledClick(ShowRulers1, [this] { ShowRulers1Click(); }); });
  QObject::connect(Showguidelines1, &QAction::triggered, this,
                   [this] { UntoggledClick(Showguidelines1, [this] { Showguidelines1Click(); }); });
  QObject::connect(ChangeDPI1, &QAction::triggered, this, [this] { ChangeDPI1Click(); });
  QObject::connect(ShowPreviewPanel1, &QAction::triggered, this,
                   [this] { UntoggledClick(ShowPreviewPanel1, [this] { ShowPreviewPanel1Click(); }); });

  // FormCreate sets the starting magnification through this connection. When the slider already
  // stands at the wanted value Qt emits nothing, so FormCreate then calls Slider1Change itself.
  QObject::connect(slider1, &QScrollBar::valueChanged, this, [this] { Slider1Change(); });
  QObject::connect(SpeedButton20, &QToolButton::clicked, this, [this] { SpeedButton20Click(); });
  QObject::connect(SpeedButton29, &QToolButton::clicked, this, [this] { SpeedButton29Click(); });
  // Both preview buttons lead to the same handler, and the call does not tell which one was
  // clicked.
  QObject::connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton29Click(); });
  ImgView321->OnScroll = [this](TCustomImgView32*) { ImgView321Scroll(); };
  // A release on the view itself (where the mouse surface does not take it) ends the selection.
  ImgView321->OnMouseUp = [this](TCustomImage32*, TMouseButton button, TShiftState shift, int32_t x, int32_t y,
                                 TCustomLayer* layer) { ImgView321MouseUp(button, shift, x, y, layer); };
  ImgView321->OnPaintStage = [this](TCustomImage32*, TBitmap32* buffer, uint32_t stage) {
    ImgView321PaintStage(buffer, stage);
  };
  // The position is passed in screen coordinates, the kind QMenu::popup takes.
  EPanel1->OnMouseUp = [this](QMouseEvent* e) { EPanel1MouseUp(e->button(), e->globalPosition().toPoint()); };
  EPanel1->OnMouseMove = [this](QMouseEvent*) { EPanel1MouseMove(); };
  EPanel2->OnMouseMove = [this](QMouseEvent*) { EPanel1MouseMove(); };
  EPanel3->OnMouseMove = [this](QMouseEvent*) { EPanel1MouseMove(); };
  // Events of these five widgets pass through this window's eventFilter before the widgets see
  // them. The casts give the list a single element type.
  for (QWidget* w :
       {static_cast<QWidget*>(ImgView321), static_cast<QWidget*>(TabSet1), static_cast<QWidget*>(RsRulerCorner1),
        static_cast<QWidget*>(RsRuler1), static_cast<QWidget*>(RsRuler2)})
    w->installEventFilter(this);
}

// Example: Show Rulers is ticked and gets clicked. Qt clears the tick, the call below sets it
// again, and the handler then sees the old state and switches from there. setChecked does not emit
// triggered, so this does not call itself.
void TChildForm::UntoggledClick(QAction* item, const std::function<void()>& handler) {
  // The menu has already flipped the tick; the handler flips it itself.
  item->setChecked(!item->isChecked());
  handler();
}

// The context hangs on the view's bitmap, where FormCreate puts it. SetBrushBitmap and
// LoadBrushImage do nothing when it is null.
TPaintContext* TChildForm::PaintContext() const { return ImgView321->Bitmap()->PaintContext; }

// A tab bar without a current tab reports -1, which counts as the first tab.
int32_t TChildForm::TabIndex() const { return TabSet1->currentIndex() < 0 ? 0 : TabSet1->currentIndex(); }

// The order matters. The paint context must be on the view's bitmap before SetBrushBitmap or
// LoadBrushImage runs, as both return without one. BrushOverlay copies the brush mask, so it comes
// after the tip is made.
void TChildForm::FormCreate() {
  TDocumentSettings& s = Host_->Settings();
  // Plain state of a new window.
  IsSubRange = GifTransparent = false;
  History.UndoId = -1;
  SubRangeFirst = SubRangeLast = 0;
  PlayFrame = 1;
  AutoScrollEdges = 0;
  Activating = false;
  QFont f = Label3->font();
  f.setPointSize(9);
  Label3->setFont(f);
  // The undo host hands this out as the colour depth code. From 4 up, WMNCActivate sends the
  // drawing colours through SwatchColors, below that through SetDrawingColor.
  ColorLabelTag = 4;
  // The document bands and the layers panel show.
  Host_->ShowDocumentBands(true);
  Host_->SetLayersPanel(true, "");
  // A 256-entry palette from the system palette, flags cleared.
  Palette = std::make_shared<TLogPalette>();
  Palette->palPalEntry.assign(SystemPaletteEntries().begin(), SystemPaletteEntries().end());
  for (TPaletteEntry& e : Palette->palPalEntry) e.peFlags = 0;
  // The bands take their stored widths.
  Host_->SetBandWidths(s.PanelWidth);
  // No drag, object, overlay or typed text yet.
  DraggingMarker = false;
  ObjectScale = 1.0L;
  ObjectAngle = 0.0L;
  TextAdvance = 0;
  MaskBitmap.reset();
  MaskImage.reset();
  RubberBand = nullptr;
  Object3DLayer = FloatingLayer = CloneMarker = LightLayer = nullptr;
  StampChosen = false;
  Zoom = 1.0f;
  TypedText.clear();
  // The startup colours, when the startup tool applies.
  if (s.ApplyStartupTool) {
    // Stored colours fall back to 0 and 0xFFFFFF when the settings hold none, the same pair as in
    // the other branch.
    if (s.usebrushcolor) {
      LeftColor = TColor(Host_->ReadSetting("LeftColor", 0));
      RightColor = TColor(Host_->ReadSetting("RightColor", 0xFFFFFF));
    } else {
      LeftColor = 0;
      RightColor = 0xFFFFFF;
    }
    Host_->SetDrawingColor(dcDocumentLeft, LeftColor);
    Host_->SetDrawingColor(dcDocumentRight, RightColor);
  }
  // The paint context; every slot holds a picture of its own.
  TBitmap32* brush0 = Host_->BrushImage(0);
  // Belongs to this window alone: it is filled here and then put on the view's bitmap, where
  // PaintContext finds it.
  auto* ctx = new TPaintContext;
  ctx->Stamp = new TBitmap32;  // BrushMask
  ctx->Brush = new TBitmap32;  // BrushTip
  ctx->Brush->Assign(brush0);
  BrushShape = s.PenStyle;
  // The mode serves both tips drawn in this method. The second one is drawn with 257 less the edge
  // setting, so an edge of 56 becomes 201.
  const int32_t tipMode = s.PenStyle == 1 ? 3 : 4;
  MakeBrushTip(*ctx->Brush, 0xFF000000u, 0xFF000000u, tipMode, s.PenStyle, s.brushedge, ctx->Brush->Width(),
               ctx->Brush->Height());
  ctx->Work1 = new TBitmap32;  // StampImage
  ctx->Work2 = new TBitmap32;  // BrushSource
  ctx->Work3 = new TBitmap32;  // StrokeSource
  ctx->Work1->Assign(brush0);
  ctx->Work2->Assign(brush0);
  ctx->Stamp->Assign(brush0);
  IntensityToAlpha(*ctx->Work1, *ctx->Stamp);
  ctx->Stamp->Assign(brush0);
  ctx->Tag = 0;
  ctx->PaintMode = 0;
  ctx->Param28 = s.AntiAliasLine ? 1 : 0;
  ctx->Color = Color32(TColor(0xFF0000));
  ctx->Alpha = 255;
  ctx->Param36 = 0;
  ImgView321->Bitmap()->PaintContext = ctx;
  // Custom stages in place of the background and the bitmap, and one before the layers.
  ImgView321->PaintStages()->Items(0).Stage = PST_CUSTOM;
  // Custom stages arrive at OnPaintStage, which BuildComponents led to ImgView321PaintStage.
  // Inserting at 4 moves the stage that was there to 5 and leaves 0 and 2 where they are.
  ImgView321->PaintStages()->Items(2).Stage = PST_CUSTOM;
  TPaintStage& extra = ImgView321->PaintStages()->Insert(4);
  extra.Stage = PST_CUSTOM;
  extra.DsgnVisible = extra.RunVisible = true;
  // No start point yet.
  StartPoint = {0, 0};
  // The stamp preview overlay, hidden off the picture.
  ImgView321->BeginUpdate();
  StampOverlay = new TBitmapLayer(ImgView321->Layers());
  StampOverlay->SetSelected(false);
  StampOverlay->Tag = 0;
  if (const TBitmap32* stamp = Host_->StampPreviewBitmap()) StampOverlay->Bitmap()->Assign(stamp);
  // An empty rectangle at -200 lies outside the picture, so the overlay covers nothing until it is
  // given a place.
  StampOverlay->SetLocation(TFloatRect{-200, -200, -200, -200});
  StampOverlay->SetVisible(false);
  ImgView321->EndUpdate();
  // The soft brush tip from the opposite edge setting, white inside and black outside as every
  // tip is drawn: its intensity is what the brush lays (black on black would paint nothing).
  MakeBrushTip(*ctx->Work2, 0xFFFFFFFFu, 0xFF000000u, tipMode, s.PenStyle, 257 - s.brushedge, ctx->Brush->Width(),
               ctx->Brush->Height());
  // The tip is filled with opaque black first, so that after IntensityToAlpha it is black
  // throughout and only its alpha carries the soft shape.
  ctx->Brush->Clear(0xFF000000u);
  ctx->Brush->SetDrawMode(dmBlend);
  ctx->Brush->SetMasterAlpha(255);
  IntensityToAlpha(*ctx->Work2, *ctx->Brush);
  // Written back into the host's picture, which the shadow branch below reads again through
  // BrushImage(0).
  if (brush0) brush0->Assign(ctx->Work2);
  // Takes the line width as a percentage: at 25, a tip 64 pixels wide becomes 16. Work2 is also
  // one of the slots this call overwrites, which works because it copies the source first.
  SetBrushBitmap(ctx->Work2);
  // The program cursor of the brush when the mouse is hidden.
  if (s.NoMouse) PaintBox1Cursor = 772;
  // The line width.
  ImgView321->Bitmap()->Setlinewidth(uint16_t(std::clamp(s.LineWidth, 0, 65535)));
  // The brush outline overlay, hidden off the picture.
  BrushOverlay = new TBitmapLayer(ImgView321->Layers());
  BrushOverlay->SetSelected(false);
  // A scaled layer has its location in picture coordinates and follows the zoom.
  BrushOverlay->SetScaled(true);
  BrushOverlay->Bitmap()->Assign(ctx->Stamp);
  BrushOverlay->SetLocation(TFloatRect{-200, -200, -200, -200});
  BrushOverlay->SetVisible(false);
  BrushOverlay->Tag = 0;
  // With the shadow on, the outline takes the left colour.
  if (s.ShowShadow) {
    // The tip is rebuilt first because the mask takes its size from it. The mask is then filled
    // with the left colour and gets the tip's shape as alpha, and the overlay shows a copy of
    // that.
    SetBrushBitmap(Host_->BrushImage(0));
    ctx->Stamp->Clear(Color32(LeftColor));
    IntensityToAlpha(*ctx->Stamp, *ctx->Brush);
    BrushOverlay->Bitmap()->Assign(ctx->Stamp);
  }
  // The mouse camera button.
  if (s.MouseCam) SpeedButton1->setChecked(true);
  // The option bar follows the tool.
  UpdateToolState();
  // The intensity.
  ctx->Alpha = s.Intensity;
  // Holds the complement: an intensity of 200 gives 55. The clamp keeps a setting outside 0 to 255
  // from wrapping in the byte, so 300 gives 0.
  ImgView321->Bitmap()->InverseIntensity = uint8_t(255 - std::clamp(s.Intensity, 0, 255));
  // The tool box's bar.
  Host_->SetToolBoxBarVisible(!s.AutoHideToolBar);
  // The first tool and its variant.
  CurrentTool = 0;
  ToolVariant = Host_->ToolButtonTag(0);
  ImgView321->Bitmap()->WaterOnly = s.WaterOnly;
  // The brush picture of the tool's variant.
  auto takeBrushImage = [&](int32_t index) {
    // An index below 0 keeps the tip already in the context. Shape 7 keeps SetBrushBitmap from
    // cutting the corners of a brush of width 3, which it does for shape 0.
    if (index >= 0) ctx->Brush->Assign(Host_->BrushImage(index));
    BrushShape = 7;
    SetBrushBitmap(ctx->Brush);
  };
  // Variants 1, 3 and 8 take a picture from the host, 2 keeps the present tip and 4 loads the
  // image file. A file that cannot be read leaves the stroke source as it was, so the result of
  // LoadBrushImage is not needed.
  switch (ToolVariant) {
    case 1: takeBrushImage(6); break;
    case 2: takeBrushImage(-1); break;
    case 3: takeBrushImage(5); break;
    case 4: LoadBrushImage(s.BrushImageText); break;
    case 8: takeBrushImage(4); break;
    default: break;
  }
  // The brush file is written when it is missing.
  if (!s.BrushTempFile.empty() && !QFileInfo::exists(QString::fromStdString(s.BrushTempFile)) && brush0)
    brush0->SaveToFile(s.BrushTempFile);
  // The starting magnification.
  if (slider1->value() == s.StartMagnify)
    Slider1Change();
  else
    slider1->setValue(s.StartMagnify);
  // Unmodified, at the standard size.
  Modified = false;
  setMinimumSize(300, 296);
  resize(594, 435);
}

// Presses the start-up tool and applies the stored brush style. FormCreate reads the same flag for
// the colours, so the flag may be cleared only here, after both have used it.
void TChildForm::FormShow() {
  TDocumentSettings& s = Host_->Settings();
  if (!s.ApplyStartupTool) return;
  const int32_t st = s.starttool;
  // A value of 0 leaves the tool that FormCreate chose. For 6 the table gives button 9, so
  // CurrentTool ends as 9 and not as 5; above 14 no button is pressed and the value less 1 stays.
  if (st > 0) {
    CurrentTool = st - 1;
    // Button (by ToolId) pressed for each start-up tool 1..14; CurrentTool becomes that ToolId.
    static constexpr int32_t kButton[15] = {-1, 0, 1, 2, 3, 4, 9, 7, 12, 11, 10, 8, 5, 14, 13};
    if (st <= 14) {
      const int32_t button = kButton[st];
      Host_->PressToolButton(button);
      // Start-up tool 3, which is button 2, takes its variant from its own button. The others keep
      // the variant FormCreate read from button 0.
      if (st == 3) ToolVariant = Host_->ToolButtonTag(button);
      CurrentTool = button;
    }
  }
  const int32_t u = s.usebrushstyle;
  // A set of bits: 1 applies the style at all, 2 turns on the gradient, 4 the pattern and 8 the
  // hollow shape. A value of 35 has bits 1 and 2 set and gives the pattern picture the gradient
  // style 35 >> 4 = 2.
  if (u & 1) {
    TBitmap32* vb = ImgView321->Bitmap();
    if (!vb->PatternBitmap) vb->PatternBitmap = std::make_unique<TBitmap32>();
    TBitmap32* pb = vb->PatternBitmap.get();
    pb->GradientStyle = int32_t((uint32_t(u) >> 4) & 255);
    pb->GradientAngle = 0;
    pb->GradientCenter = {50, 50};
    pb->UseGradient = (u & 2) != 0;
    pb->UsePattern = (u & 4) != 0;
    vb->GradientStyle = int32_t((uint32_t(u) >> 3) & 255);
    vb->GradientAngle = 0;
    vb->GradientCenter = {50, 50};
    vb->UseGradient = (u & 2) != 0;
    vb->UsePattern = (u & 4) != 0;
    vb->Hollow = (u & 8) != 0;
    vb->PatternFile = s.brushstylename;
  }
  // The settings belong to the host, so the next window that reads them finds the flag off and
  // skips the start-up steps.
  s.ApplyStartupTool = false;
}

void TChildForm::showEvent(QShowEvent* event) {
  QMdiSubWindow::showEvent(event);
  // Qt sends a show event each time the window reappears. The flag is set before the call, so a
  // show event raised during FormShow does not start it again.
  if (!Shown_) {
    Shown_ = true;
    FormShow();
  }
}

// A window outside an MDI area has no rival and counts as active.
bool TChildForm::IsActiveDocument() const {
  const QMdiArea* area = mdiArea();
  return !area || area->activeSubWindow() == this;
}

// The area is both sender and context, so one connection serves all its documents and ends with
// the area. Call it once per area, as each further call would activate a window once more. A null
// or foreign window fails the cast and is passed over.
void TChildForm::ConnectActivation(QMdiArea* area) {
  QObject::connect(area, &QMdiArea::subWindowActivated, area, [](QMdiSubWindow* w) {
    if (auto* child = dynamic_cast<TChildForm*>(w)) child->WMNCActivate(true);
  });
}

// Tool 0 gets cursor 772, tool 6 has -1 and gets the default, and tool 13 has 0 and keeps the
// cursor it finds. Where no cursor is registered under the number, the surface falls back to its
// parent's.
void TChildForm::ApplyCursorOfTool() {
  if (CurrentTool < 0 || CurrentTool > 17) return;
  const TCursor c = kToolCursor[CurrentTool];
  if (c == 0) return;
  PaintBox1Cursor = c < 0 ? crDefault : c;
  if (const QCursor* qc = RegisteredCursor(PaintBox1Cursor))
    PaintBox1->setCursor(*qc);
  else
    PaintBox1->unsetCursor();
}

void TChildForm::ShowArrowCursor() {
  PaintBox1Cursor = crDefault;
  PaintBox1->setCursor(Qt::ArrowCursor);
}

// Returns 1 for a deactivation, which changes nothing here, and 0 otherwise. With a clone marker
// and button 12 already down, a repaint is enough, and the marker stays as it is.
int32_t TChildForm::WMNCActivate(bool active) {
  if (!active) return 1;
  const TDocumentSettings& s = Host_->Settings();
  if (CloneMarker && Host_->ToolButtonDown(12)) {
    ImgView321->Invalidate();
    return 0;
  }
  // Activating is set further down while the host takes over the window's values. If one of those
  // calls activates the window again, the inner call ends here.
  if (InPopup || Activating) return 0;
  // The program palette and the drawing colours follow the window.
  TPaletteEntries entries{};
  // A palette shorter than 256 leaves the rest at zero: with 16 entries, 16 to 255 are zero.
  for (size_t i = 0; i < entries.size() && i < Palette->palPalEntry.size(); ++i) entries[i] = Palette->palPalEntry[i];
  SetProgramPalette(entries, 256);
  Host_->UpdateColorButtons();
  if (ColorLabelTag >= 4) {
    Host_->SwatchColors(LeftColor, RightColor);
  } else {
    Host_->SetDrawingColor(dcDocumentLeft, LeftColor);
    Host_->SetDrawingColor(dcDocumentRight, RightColor);
  }
  PaintBox2Paint();
  // The window's tool is pressed in the tool box.
  if (CurrentTool >= 0 && CurrentTool <= 17) {
    Host_->PressToolButton(CurrentTool);
    // Tool 6 is given tag 0 whatever the variant; the other tools get back the variant this window
    // last used.
    Host_->SetToolButtonTag(CurrentTool, CurrentTool == 6 ? 0 : ToolVariant);
    if (s.NoMouse) ApplyCursorOfTool();
  }
  // The tool box, option bar and layers palette take the window's state.
  Activating = true;
  Host_->SetLineWidthField(ImgView321->Bitmap()->linewidth());
  if (PaintContext()) Host_->SetIntensity(PaintContext()->Alpha);
  // The settings are shared but the paint context is not, so the image is read again for this
  // window. When there is no such file, the first undo state supplies the picture.
  LoadBrushImage(s.BrushImageText);
  Host_->RefreshLayerList();
  Host_->SetLayerIntensityVisible(IsAnimation == 0);
  UpdateToolState();
  if (s.ShowCan && ActiveLayer) Host_->NavigatorShow(ActiveLayer->Bitmap());
  Activating = false;
  // The tab panels follow the window's tab.
  TabSet1Change(TabIndex());
  Host_->SetEditTabPanels(TabIndex());
  // A clone marker is made again for the clone tool.
  if (CloneMarker && Host_->ToolButtonDown(12)) {
    auto* marker = new TBitmapLayer(ImgView321->Layers());
    marker->SetScaled(true);
    marker->ScrollX = marker->ScrollY = 0;
    marker->Bitmap()->Assign(Host_->BrushImage(2));
    marker->Bitmap()->Clear(0xFFFF0000u);
    marker->SetLayerOptions(LOB_VISIBLE | LOB_MOUSE_EVENTS);
    CloneMarker = marker;
    Host_->SetCloneMarker(marker, ImgView321->Bitmap());
  }
  // Undo and redo follow the window's history.
  Host_->SetToolBarButtonEnabled(5, History.CanUndo());
  Host_->SetToolBarButtonEnabled(6, History.CanRedo());
  return 0;
}

void TChildForm::FormActivate() { Host_->RefreshLayerList(); }

void TChildForm::FormResize() { slider1->setFixedHeight(93); }

void TChildForm::resizeEvent(QResizeEvent* event) {
  QMdiSubWindow::resizeEvent(event);
  FormResize();
}

// Stores the panel sizes, asks about unsaved changes and, for the last document, clears the
// surrounding panels. The sizes are stored even when the user then cancels.
void TChildForm::FormCloseQuery(bool& CanClose) {
  CanClose = true;
  TDocumentSettings& s = Host_->Settings();
  Host_->BandWidths(s.PanelWidth);
  Host_->ToolBoxPanelHeights(s.PanelHeight);
  // Done before Modified is read, so that a change made by the commit is covered by the question.
  CommitPendingEdits();
  if (Modified) {
    const std::string caption = windowTitle().toStdString();
    const int16_t answer =
        AskYesNoCancel("Save Image", caption + "\r" + "has been modified. Do you want to save the changes?");
    // An answer other than Yes or No keeps the window open.
    CanClose = answer == mrYes || answer == mrNo;
    if (answer == mrYes) {
      if (IsAnimation < 1)
        Host_->SaveDocument(this);
      else
        Host_->SaveAnimation(this);
      // Modified still being set after Yes means that the document was not written, for instance
      // because the name prompt was cancelled, so the window stays.
      if (Modified) CanClose = false;
    }
  }
  // The count still includes this window, so 1 means it is the last.
  if (CanClose && Host_->DocumentCount() <= 1) {
    Host_->ShowDocumentBands(false);
    Host_->SetLayersPanel(false, "Layers");
    Host_->NavigatorEmpty();
    Host_->SetToolBoxBarVisible(false);
    for (int32_t n = 3; n <= 12; ++n) Host_->SetToolBarButtonEnabled(n, false);
  }
}

void TChildForm::closeEvent(QCloseEvent* event) {
  bool canClose = true;
  FormCloseQuery(canClose);
  if (!canClose) {
    event->ignore();
    return;
  }
  QMdiSubWindow::closeEvent(event);
}

// The flag makes a second call harmless. References to this view's layers are dropped while the
// collection still exists to be searched.
void TChildForm::FormDestroy() {
  if (Destroyed_) return;
  Destroyed_ = true;
  // A shared clone marker on this view is forgotten by the main window and by every other
  // document that took it up, so that no tool, key or zoom reaches it once the view is gone; the
  // clone source stays.
  TLayerCollection* own = ImgView321->Layers();
  // The host keeps one marker for all documents. Its address is looked up among this view's
  // layers, and only when it is found here are the other references dropped.
  if (TBitmapLayer* shared = Host_->CloneMarkerMember())
    for (int32_t i = 0; i < own->Count(); ++i)
      if (own->Items(i) == shared) {
        Host_->ClearCloneMarkerMember();
        for (TChildForm* other : Host_->DocumentWindows())
          if (other != this && other->CloneMarker == shared) other->CloneMarker = nullptr;
        break;
      }
  CloneMarker = nullptr;
  Palette.reset();
  History.Clear();
  Host_->ClearLayers(this);
  Image322->Layers()->Clear();
  // May point to a layer in the collection just emptied, so it must not outlive it.
  ActiveLayer = nullptr;
  MaskBitmap.reset();
  MaskImage.reset();
}

// ---------------------------------------------------------------- undo history and navigator

int32_t TChildUndoHost::UndoLevels() const { return Form_.Host()->Settings().UndoLevels; }
// Read from the settings at each question, so a change there counts at once.
bool TChildUndoHost::UndoOn() const { return Form_.Host()->Settings().UndoOn; }
TBitmap32* TChildUndoHost::ActiveLayerBitmap() { return Form_.ActiveLayer ? Form_.ActiveLayer->Bitmap() : nullptr; }
int32_t TChildUndoHost::ActiveLayerTag() const { return Form_.ActiveLayer ? Form_.ActiveLayer->Tag : 0; }
TBitmap32& TChildUndoHost::ViewBitmap() { return *Form_.ImgView321->Bitmap(); }

// The index is matched against the layer's Tag, not its position: with Tag 3 on the layer at
// position 1, asking for 3 returns that layer. The result is null when no layer has the tag.
TBitmap32* TChildUndoHost::ImageLayerBitmap(int32_t index) {
  for (int32_t i = 0; i < Form_.ImageLayerCount(); ++i)
    if (TBitmapLayer* layer = Form_.ImageLayer(i); layer && layer->Tag == index) return layer->Bitmap();
  return nullptr;
}

int32_t TChildUndoHost::ColorDepthCode() const { return Form_.ColorLabelTag; }

// Returns a copy, with zeros where the program palette is shorter or absent.
TPaletteEntries TChildUndoHost::ProgramPaletteEntries() const {
  TPaletteEntries entries{};
  if (ProgramPalette)
    for (size_t i = 0; i < entries.size() && i < ProgramPalette->palPalEntry.size(); ++i)
      entries[i] = ProgramPalette->palPalEntry[i];
  return entries;
}

// Brings the window in line with a restored picture: size label, depth code, palettes and caption.
// A PaletteSize of 0 leaves both palettes alone, and UpdateToolState comes last because it should
// see the restored state.
void TChildUndoHost::StateRestored(const TColorDepthRestore& depth) {
  TChildForm& f = Form_;
  const TBitmap32* view = f.ImgView321->Bitmap();
  f.SizeLabel->setText(QString("%1 x %2").arg(view->Width()).arg(view->Height()));
  f.SizeLabel->setFixedWidth(81);
  f.ColorLabelTag = depth.Code;
  if (depth.PaletteSize > 0) {
    // The state's own entries, whatever the size: SetProgramPalette would lay the default 16
    // colours over a 16-entry palette. The program palette keeps all 256 entries, of which a
    // 16-colour picture uses the first 16.
    ProgramPaletteSize = depth.PaletteSize;
    if (ProgramPalette) {
      ProgramPalette->palPalEntry.assign(depth.Entries.begin(), depth.Entries.end());
      RealizeProgramPalette();
    }
    if (!f.Palette) f.Palette = std::make_shared<TLogPalette>();
    // The window's own palette is cut to the real size, 16 entries for a 16-colour state, while
    // the program palette above received all of them.
    f.Palette->palPalEntry.assign(depth.Entries.begin(), depth.Entries.begin() + depth.PaletteSize);
  }
  if (!depth.Caption.empty()) f.ColorLabel->setText(QString::fromStdString(depth.Caption));
  f.ColorLabel->setFixedWidth(81);
  if (depth.HideTabs) f.TabSet1->hide();
  // Set after each restore, even one that leads back to the picture as last saved.
  f.Modified = true;
  f.UpdateToolState();
}

int32_t TChildUndoHost::EditTab() const { return Form_.TabIndex(); }
TBitmap32* TChildUndoHost::MaskBitmap() { return Form_.MaskBitmap.get(); }
void TChildUndoHost::SetUndoEnabled(bool enabled) { Form_.Host()->SetToolBarButtonEnabled(5, enabled); }
void TChildUndoHost::SetRedoEnabled(bool enabled) { Form_.Host()->SetToolBarButtonEnabled(6, enabled); }
void TChildUndoHost::RepaintView() { Form_.RepaintView(); }

void TChildForm::RepaintView() { ImgView321->Invalidate(); }

int32_t TChildNavigatorTarget::MouseSurfaceWidth() const { return Form_.PaintBox1->width(); }
int32_t TChildNavigatorTarget::MouseSurfaceHeight() const { return Form_.PaintBox1->height(); }
double TChildNavigatorTarget::Zoom() const { return Form_.Zoom; }
void TChildNavigatorTarget::SetViewScroll(int32_t horz, int32_t vert) { Form_.SetScrollPosition({horz, vert}); }

// ---------------------------------------------------------------- layers and scrolling

int32_t TChildForm::ImageLayerCount() const { return Image322->Layers()->Count(); }

// Null for a layer that is not a bitmap layer, so callers have to test the result.
TBitmapLayer* TChildForm::ImageLayer(int32_t index) const {
  return dynamic_cast<TBitmapLayer*>(Image322->Layers()->Items(index));
}

// The new layer joins the collection it is given, which owns it from then on; callers must not
// delete it.
TBitmapLayer* TChildForm::AddImageLayer() { return new TBitmapLayer(Image322->Layers()); }

TPoint TChildForm::ScrollPosition() const {
  return {ImgView321->ScrollBars()->GetHorzPosition(), ImgView321->ScrollBars()->GetVertPosition()};
}

void TChildForm::SetScrollPosition(const TPoint& p) {
  ImgView321->ScrollBars()->SetHorzPosition(p.X);
  ImgView321->ScrollBars()->SetVertPosition(p.Y);
}

int32_t TChildForm::ZoomPosition() const { return slider1->value(); }

// Signals are held back so that Slider1Change runs exactly once, whether or not the value changes.
// The slider limits the position to its range, so 50 becomes 30.
void TChildForm::SetZoomPosition(int32_t position) {
  const bool blocked = slider1->blockSignals(true);
  slider1->setValue(position);
  slider1->blockSignals(blocked);
  Slider1Change();
}

TPoint TChildForm::DisplaySize() {
  // Paints what is pending first, so that the size is that of the current display.
  ImgView321->PaintBuffer();
  const TBitmap32* b = ImgView321->Buffer();
  return {b->Width(), b->Height()};
}

TColor32 TChildForm::DisplayPixel(int32_t X, int32_t Y) {
  ImgView321->PaintBuffer();
  // Moves the point from the mouse surface to the view: with the surface at (10, 5), the point (3,
  // 4) is read at (13, 9).
  const QPoint at = PaintBox1->mapTo(ImgView321, QPoint(X, Y));
  return ImgView321->Buffer()->GetPixelS(at.x(), at.y());
}

void TChildForm::SetLayerScroll(TPoint scroll, bool resetOptions) {
  TLayerCollection* layers = ImgView321->Layers();
  // Starts at 1, so the bottom layer keeps its scroll and options. Layers of other kinds are
  // passed over.
  for (int32_t i = 1; i < layers->Count(); ++i) {
    auto* layer = dynamic_cast<TBitmapLayer*>(layers->Items(i));
    if (!layer) continue;
    layer->ScrollX = scroll.X;
    layer->ScrollY = scroll.Y;
    // Replaces the whole set of options, so a bit not named here is lost.
    if (resetOptions) layer->SetLayerOptions(LOB_VISIBLE | LOB_GDI_OVERLAY | LOB_MOUSE_EVENTS);
  }
}

void TChildForm::SetRubberBandScroll(TPoint scroll) {
  if (!RubberBand) return;
  RubberBand->ScrollX = scroll.X;
  RubberBand->ScrollY = scroll.Y;
  // The remainder depends on both the scroll and the band's zoom, so it is worked out again with
  // each new scroll.
  const TPoint rem = ScrollRemainderAt(scroll, RubberBand->Zoom);
  RubberBand->SubPixelX = rem.X;
  RubberBand->SubPixelY = rem.Y;
}

}  // namespace brm
