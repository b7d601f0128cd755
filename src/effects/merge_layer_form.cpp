/*
 * Merges one layer picture into another pixel by pixel, and builds the dialog in which the other
 * layer, the style and the intensity are chosen. A style's position in the name list doubles as
 * its number, so the combo box index can serve as the style of the merge. The dialog merges
 * nothing itself: Prepare fills it for the active layer, and its public controls hold the choices.
 */
#include "effects/merge_layer_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QScrollBar>
#include <algorithm>

#include "raster/blend.h"
#include "raster/blend_modes.h"
#include "shared/dialogs/balloon.h"
#include "shared/dialogs/form_layout.h"
#include "shared/help_routing.h"

namespace brm {

namespace {

constexpr int32_t kMergeLayerHelpContext = 338;

// weight / 255 of the paper colour and (255 - weight) / 255 of the colour, per channel, rounded.
TColor32 TowardPaper(TColor32 paper, TColor32 color, uint32_t weight) {
  // Only the three low bytes are mixed, so the result has alpha 0 and the caller must set it.
  // Adding 127 before the division rounds to the nearest value: paper 255, colour 0 and weight 128
  // give (32640 + 127) / 255 = 128.
  TColor32 out = 0;
  for (const int shift : {0, 8, 16}) {
    const uint32_t p = (paper >> shift) & 255, c = (color >> shift) & 255;
    out |= ((weight * p + (255 - weight) * c + 127) / 255) << shift;
  }
  return out;
}

}  // namespace

// The order is binding: MergeLayerPictures tests for 0 and 1 directly and passes the other
// positions to LayerBlendProc. The list is built on the first call and the reference stays valid
// afterwards.
const std::vector<std::string>& MergeStyleNames() {
  static const std::vector<std::string> names = {
      "Normal",     "Deletion ",  "Dodge",    "Burn",      "Freeze",  "Hard Light", "Bright Light",
      "Soft Light", "Glow",       "Heat",     "Screen",    "Reflect", "Multiply",   "Subtractive",
      "Additive",   "Difference", "Negation", "Exclusion", "Overlay", "Saturation", "Hue",
      "Lightness",  "Blue",       "Green",    "Red"};
  return names;
}

void MergeLayerPictures(const TBitmap32& source, TBitmap32& target, int32_t style, uint8_t intensity,
                        bool targetIsBackground, TColor32 paper) {
  const int32_t w = std::min(source.Width(), target.Width());
  const int32_t h = std::min(source.Height(), target.Height());
  const TLayerBlendProc blend = LayerBlendProc(style);
  for (int32_t y = 0; y < h; ++y) {
    // Each picture steps by its own width, because only the shared part is walked and the widths
    // may differ.
    const TColor32* s = source.Bits() + int64_t(y) * source.Width();
    TColor32* t = target.Bits() + int64_t(y) * target.Width();
    for (int32_t x = 0; x < w; ++x) {
      const TColor32 sp = s[x];
      const uint32_t sa = sp >> 24;
      const uint32_t ta = t[x] >> 24;
      if (sa == 0) continue;  // the target stays as it was where the source has no alpha
      // Taken before any blending, because the blend calls below write to t[x]. Source alpha 128
      // over target alpha 64 gives 128.
      uint32_t alpha = std::max(sa, ta);
      if (style == 0) {
        // Full intensity draws as plain blending, which shows an opaque source exactly.
        if (intensity == 255)
          BlendMem(sp, t[x]);
        else
          BlendMemEx(sp, t[x], intensity);
      } else if (style == 1) {
        // Intensity matters for this style only on the background; on other layers the colour
        // stays and the alpha drops to 0 even at intensity 0.
        if (targetIsBackground) t[x] = TowardPaper(paper, t[x], intensity);
        alpha = 0;
      } else if (blend) {
        // Gives the blend mode the source colour to work on instead of the unseen colour of a
        // transparent pixel.
        if (ta == 0) t[x] = sp;
        blend(sp, t[x], intensity);
      }
      // Replaces whatever alpha the blending left. A style without a blend procedure keeps the
      // colour but still gets the larger alpha.
      t[x] = (t[x] & 0x00FFFFFFu) | alpha << 24;
    }
  }
}

TMergeLayerForm::TMergeLayerForm(QWidget* owner) : QDialog(owner) {
  SetUpFixedDialog(this, "Merge Layer", 458, 406);
  auto* panel = new QWidget(this);
  panel->setGeometry(0, 0, 353, 406);
  MVScrollBox1 = new QWidget(this);
  MVScrollBox1->setGeometry(353, 0, 105, 406);
  spSkinStdLabel1 = FormLabel(panel, "Merge Selected Layer with Layer:", 24, 10);
  spSkinListBox1 = new QListWidget(panel);
  spSkinListBox1->setGeometry(24, 28, 297, 109);
  spSkinListBox1->setToolTip("List of all Layers");
  fillpanel = new QGroupBox("Style", panel);
  fillpanel->setGeometry(28, 152, 297, 109);
  Label126 = FormLabel(fillpanel, "Merge Style:", 16, 34);
  ComboBox14 = new QComboBox(fillpanel);
  ComboBox14->setGeometry(13, 50, 144, 22);
  ComboBox14->setMaxVisibleItems(8);
  for (const std::string& name : MergeStyleNames()) ComboBox14->addItem(QString::fromStdString(name));
  ComboBox14->setCurrentIndex(0);
  Label125 = FormLabel(fillpanel, "Intensity:", 184, 34);
  GaugeBar12 = new QScrollBar(Qt::Horizontal, fillpanel);
  GaugeBar12->setGeometry(184, 54, 101, 16);
  // The range matches the uint8_t intensity of the merge.
  GaugeBar12->setRange(0, 255);
  GaugeBar12->setValue(255);
  RadioButton1 = new QCheckBox("Delete Layer after merging", fillpanel);
  RadioButton1->setGeometry(12, 84, 185, 17);
  RadioButton1->setChecked(true);
  Prompt = new TBalloon(panel);
  Prompt->setGeometry(116, 296, 213, 65);
  Prompt->SetCaption("Note: Merge Layers may not  be undone.");
  Image2 = new QLabel(panel);
  Image2->setGeometry(36, 281, 65, 85);
  QelBitBtn1 = FormButton(this, MVScrollBox1, "OK", 1, 7, 304);
  QelBitBtn1->setDefault(true);
  QelBitBtn2 = FormButton(this, MVScrollBox1, "Cancel", 2, 7, 331);
  QelBitBtn3 = FormButton(this, MVScrollBox1, "&Help", 0, 7, 358);
  connect(QelBitBtn3, &QPushButton::clicked, this, [this] { QelBitBtn3Click(); });
}

void TMergeLayerForm::Prepare(const std::vector<std::string>& layerNames, const std::string& activeName) {
  spSkinListBox1->clear();
  for (const std::string& name : layerNames) spSkinListBox1->addItem(QString::fromStdString(name));
  // Rows follow layerNames, so the chosen row is an index into it; with no names no row is chosen.
  if (!layerNames.empty()) spSkinListBox1->setCurrentRow(0);
  spSkinStdLabel1->setText(QString::fromStdString("Merge " + activeName + " with Layer:"));
  spSkinStdLabel1->adjustSize();
}

void TMergeLayerForm::FormShow() {
  // Runs on each show; a null picture leaves the label as it is.
  const QImage picture = SkinDialogPicture();
  if (!picture.isNull()) Image2->setPixmap(QPixmap::fromImage(picture));
}

void TMergeLayerForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
}

void TMergeLayerForm::QelBitBtn3Click() { ApplicationHelpContext(kMergeLayerHelpContext); }

}  // namespace brm
