// The Mask panel of the layers palette: it works on the active document's mask bitmap, keeps a
// copy of it in the palette's holder (one for the whole run, shared by all documents) and puts it
// back, clears it, saves it as a picture file and loads a picture file into it placed, tinted and
// embossed by the image attributes.
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <exception>
#include <new>

#include "codecs/format_table.h"
#include "document/child_form.h"
#include "palettes/layers_form.h"
#include "platform/exceptions.h"
#include "raster/effects.h"
#include "raster/paint_context.h"
#include "raster/transforms.h"
#include "shared/dialogs/alert.h"
#include "shared/shared_routines.h"
#include "views/image32.h"

namespace brm {

namespace {

// The folder part of a full file name.
std::string MaskFileFolder(const std::string& name) {
  return QFileInfo(QString::fromStdString(name)).absolutePath().toStdString();
}

}  // namespace

void TLayersForm::BuildMaskPanel() {
  QWidget* p = Maskpanel;
  SpeedButton21 = PanelButton(p, 1, 1, 24, 25, "Save Transparent Mask", QStyle::SP_DialogSaveButton);
  spSkinSpeedButton5 = PanelButton(p, 25, 1, 24, 25, "Restore Transparent Mask", QStyle::SP_BrowserReload);
  SpeedButton32 =
      PanelButton(p, 54, 1, 24, 24, "Preview the merging of the Image and Mask layers", QStyle::SP_DesktopIcon);
  SpeedButton32->setCheckable(true);
  SpeedButton39 = PanelButton(p, 80, 1, 24, 24, "Clear Mask", QStyle::SP_DialogResetButton);
  Bevel12 = new QFrame(p);
  Bevel12->setFrameShape(QFrame::VLine);
  Bevel12->setFrameShadow(QFrame::Sunken);
  Bevel12->setGeometry(106, 1, 5, 24);
  SpeedButton37 = PanelButton(p, 116, 1, 24, 24, "Save Mask to Image", QStyle::SP_DriveFDIcon);
  SpeedButton36 = PanelButton(p, 141, 1, 24, 24, "Load Mask from Image", QStyle::SP_DialogOpenButton);
  SpeedButton35 =
      PanelButton(p, 166, 1, 24, 24, "Specifies how to apply the image to the mask", QStyle::SP_FileDialogDetailedView);
  Label2->setGeometry(16, 52, 210, 40);
  Edit5 = new QLineEdit("Map second Image into darker areas", p);
  Edit5->setGeometry(9, 33, 190, 20);
  Edit5->hide();
  SpeedButton34 =
      PanelButton(p, 199, 32, 24, 24, "Select an image file to use in the mask", QStyle::SP_DialogOpenButton);
  SpeedButton34->hide();
  SpeedButton33 =
      PanelButton(p, 173, 41, 24, 24, "Merge the Image and Mask layers together", QStyle::SP_DialogApplyButton);
  SpeedButton33->hide();
  connect(SpeedButton21, &QToolButton::clicked, this, [this] { SpeedButton21Click(); });
  connect(spSkinSpeedButton5, &QToolButton::clicked, this, [this] { spSkinSpeedButton5Click(); });
  connect(SpeedButton32, &QToolButton::clicked, this, [this] { SpeedButton32Click(); });
  connect(SpeedButton39, &QToolButton::clicked, this, [this] { SpeedButton39Click(); });
  connect(SpeedButton37, &QToolButton::clicked, this, [this] { SpeedButton37Click(); });
  connect(SpeedButton36, &QToolButton::clicked, this, [this] { SpeedButton36Click(); });
  connect(SpeedButton35, &QToolButton::clicked, this, [this] { SpeedButton35Click(); });
}

void TLayersForm::SpeedButton21Click() {
  TChildForm* doc = Document();
  if (!doc || !doc->MaskBitmap) return;
  Maskholder.Assign(doc->MaskBitmap.get());
}

void TLayersForm::spSkinSpeedButton5Click() {
  TChildForm* doc = Document();
  if (!doc || Maskholder.Empty()) return;
  if (!doc->MaskBitmap) doc->MaskBitmap = std::make_unique<TBitmap32>();
  doc->MaskBitmap->Assign(&Maskholder);
  doc->ImgView321->Invalidate();
}

void TLayersForm::SpeedButton32Click() {
  if (TChildForm* doc = Document()) doc->ImgView321->Invalidate();
}

void TLayersForm::SpeedButton39Click() {
  TChildForm* doc = Document();
  if (!doc || !doc->MaskBitmap) return;
  doc->MaskBitmap->Clear(0xFF000000u);
  doc->ImgView321->Invalidate();
}

void TLayersForm::SpeedButton37Click() {
  if (Document()) Host_->SaveMaskToImage();
}

void TLayersForm::SpeedButton35Click() {
  if (Document()) Host_->RunImageAttributes();
}

void TLayersForm::SpeedButton36Click() {
  std::string name;
  try {
    if (!Host_->ChooseImageFile(FileFilter(TFileFilter::MaskImageSelector), FileFilter(TFileFilter::MaskImageDialog),
                                name))
      return;
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
    return;
  }
  if (!QFileInfo(QString::fromStdString(name)).isFile()) {
    ShowAlert("Error", "Unable to open file " + name);
    return;
  }
  Host_->SetImageDir(MaskFileFolder(name));
  // The picture is read before anything changes, so that a file the image pack cannot read leaves
  // the mask and the holder as they were.
  TBitmap32 picture;
  try {
    Host_->ReadPicture(name, picture);
  } catch (const EOutOfMemory&) {
    throw;
  } catch (const std::bad_alloc&) {
    throw EOutOfMemory();
  } catch (const std::exception&) {
    ShowAlert("Error", "Unable to open file " + name);
    return;
  }
  TChildForm* doc = Document();
  if (!doc) return;
  // The previous mask stays in the holder, so that Restore undoes the load.
  SpeedButton21Click();
  PlaceMaskPicture(*doc, picture);
  doc->ImgView321->Invalidate();
}

void TLayersForm::PlaceMaskPicture(TChildForm& doc, TBitmap32& picture) {
  const TDocumentSettings& s = doc.Host()->Settings();
  const TBitmap32* view = doc.ImgView321->Bitmap();
  const int32_t W = view->Width(), H = view->Height();
  const int32_t w = picture.Width(), h = picture.Height();
  if (!doc.MaskBitmap) doc.MaskBitmap = std::make_unique<TBitmap32>();
  TBitmap32& mask = *doc.MaskBitmap;
  // A mask of another size starts all opaque black, so that what the picture leaves uncovered
  // is defined.
  if (mask.Width() != W || mask.Height() != H) {
    mask.SetSize(W, H);
    mask.Clear(0xFF000000u);
  }
  if (w > 0 && h > 0) {
    const TRect all{0, 0, w, h};
    switch (s.MergePlacement) {
      case 1: StretchTransfer(&mask, TRect{0, 0, W, H}, &picture, all, sfLinear, dmOpaque); break;
      case 2: BlockTransfer(&mask, W / 2 - w / 2, H / 2 - h / 2, &picture, all, dmOpaque); break;
      case 3: BlockTransfer(&mask, s.MergeStartX, s.MergeStartY, &picture, all, dmOpaque); break;
      default:
        for (int32_t y = 0; y < H; y += h)
          for (int32_t x = 0; x < W; x += w) BlockTransfer(&mask, x, y, &picture, all, dmOpaque);
        break;
    }
  }
  if (s.MergeTint) Colorize(mask, Color32(doc.LeftColor));
  if (s.MergeEmboss && !mask.Empty()) {
    // The mask's copy in the paint context's second work bitmap is the height map.
    TPaintContext* ctx = doc.PaintContext();
    TBitmap32 own;
    TBitmap32* heightMap = &own;
    if (ctx) {
      if (!ctx->BrushSource()) ctx->BrushSource() = new TBitmap32;
      heightMap = ctx->BrushSource();
    }
    heightMap->Assign(&mask);
    BumpLight(mask, *heightMap, W / 2, H / 2, W, H, s.MergeIntensity, 0, 0, W - 1, H - 1, Color32(doc.LeftColor),
              false);
  }
}

}  // namespace brm
