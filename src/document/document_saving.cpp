#include "document/document_saving.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <cctype>
#include <cstdio>

#include "codecs/format_table.h"
#include "codecs/picture_io.h"
#include "document/animation_writers.h"
#include "document/child_form.h"
#include "document/layered_file.h"
#include "document/painting_host.h"
#include "files/browsers/selector_logic.h"
#include "files/icon_program.h"
#include "files/icons/icon_file.h"
#include "files/image_pack.h"
#include "platform/arith.h"
#include "platform/exceptions.h"
#include "platform/file_names.h"
#include "platform/file_write.h"
#include "platform/worker_pool.h"
#include "raster/bitmap_layer.h"
#include "raster/blend.h"
#include "raster/palette.h"
#include "shared/controls/ruler.h"
#include "shared/dialogs/alert.h"
#include "shared/dialogs/ask.h"
#include "shared/shared_routines.h"
#include "views/image32.h"

namespace brm {

namespace {

std::string FolderPart(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}
std::string SorryText(const std::string& ext) {
  return "Sorry, at this time Brightmere is unable to save " + ext + " format files.";
}
std::string Caption(const TChildForm& doc) { return doc.windowTitle().toStdString(); }

// The save options word's bit that asks for a transparent PNG, and the mark of a JPEG's word.
constexpr uint32_t kPngTransparentOption = 0x40;
constexpr uint32_t kJpegOptionsMark = 0x04000000u;

// Whether the extension's format keeps the layers and objects.
bool SavesLayers(const std::string& ext) {
  const TPictureFormat* format = FormatOfExtension(ext);
  return format && format->Save == TSaveRoute::LayeredFile;
}

bool HasObjects(TChildForm& doc) {
  TLayerCollection* layers = doc.ImgView321->Layers();
  for (int32_t i = 1; i < layers->Count(); ++i)
    if (auto* b = dynamic_cast<TBitmapLayer*>(layers->Items(i)); b && b->OwnTab == 1) return true;
  return false;
}

// Asks whether the Objects tab's objects go into the active layer before saving; Yes draws them
// there and deletes them, one undo state.
void AskToMergeObjects(TChildForm& doc, const std::string& ext) {
  const bool merge =
      AskYesNo("Merge Objects", std::string("Objects currently exist on the Object layer.\r"
                                            "Do you wish to merge the Object layer with the Image layer?\r\r") +
                                    (SavesLayers(ext) ? "A NO response will save the objects layer with the Image layer"
                                                      : "A NO response will save only the Image layer"));
  if (merge && doc.Painting && doc.Painting->MergeObjectsIntoLayer(&doc, tabObjects, true)) doc.SaveUndo();
}

}  // namespace

TWaitCursor::TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
TWaitCursor::~TWaitCursor() { QApplication::restoreOverrideCursor(); }

std::vector<uint32_t> ProgramPaletteColors(int32_t count) {
  std::vector<uint32_t> out;
  if (!ProgramPalette) return out;
  for (int32_t i = 0; i < count && i < int32_t(ProgramPalette->palPalEntry.size()); ++i) {
    const TPaletteEntry& e = ProgramPalette->palPalEntry[size_t(i)];
    out.push_back(0xFF000000u | uint32_t(e.peRed) << 16 | uint32_t(e.peGreen) << 8 | e.peBlue);
  }
  return out;
}

TRawImage RawImageOfPicture(const TBitmap32& picture) {
  TRawImage raw;
  raw.Width = picture.Width();
  raw.Height = picture.Height();
  raw.Pixels.assign(picture.Bits(), picture.Bits() + size_t(raw.Width) * size_t(raw.Height));
  for (uint32_t& p : raw.Pixels) p |= 0xFF000000u;  // the written picture is opaque
  return raw;
}

std::string CompleteSaveName(const std::string& name, int32_t deffileext, int32_t caseRule) {
  if (!UpperExtension(name).empty()) return name;
  // The case rule changes the file-name part only: folders keep their case on a case-sensitive
  // file system.
  const std::string folder = name.substr(0, name.size() - FileNamePart(name).size());
  std::string out = FileNamePart(name);
  out += DefaultSaveExtension(deffileext);
  if (caseRule == 0) out = LowerText(out);
  if (caseRule == 1) out = UpperText(out);
  return folder + out;
}

int32_t MetafileChartExtent(int32_t pixels) {
  int32_t w = pixels - Round(pixels * 0.17);
  while (w + Round(w * 0.17) < pixels) ++w;
  return w;
}

void FlattenImageLayers(TChildForm& doc, TBitmap32& out) {
  const int32_t n = doc.ImageLayerCount();
  if (n == 0) {
    out.Assign(doc.ImgView321->Bitmap());
    return;
  }
  out.Assign(doc.ImageLayer(0)->Bitmap());
  // Every higher layer, shown or hidden, blends at its opacity, stretched over the whole picture,
  // its kept base picture (a drop shadow) first.
  auto blendOver = [&out](const TBitmap32* src, uint32_t master) {
    if (src->Empty() || master == 0) return;
    if (src->Width() == out.Width() && src->Height() == out.Height()) {
      // The rows blend straight from the layer, as a blend-mode draw of a copy would, without
      // copying the whole layer first; the worker pool shares them out.
      const int32_t w = out.Width();
      ParallelFor(out.Height(), std::max<int64_t>(1, (int64_t(1) << 16) / std::max(w, 1)), [&](int64_t a, int64_t b) {
        for (int32_t y = int32_t(a); y < int32_t(b); ++y) {
          if (master >= 255)
            BlendLine(src->ScanLine(y), out.ScanLine(y), w);
          else
            BlendLineEx(src->ScanLine(y), out.ScanLine(y), w, master);
        }
      });
      EMMS();
      out.Changed();
    } else {
      TBitmap32 top;
      top.Assign(src);
      top.SetDrawMode(dmBlend);
      top.SetMasterAlpha(master);
      top.DrawToRect(&out, TRect{0, 0, out.Width(), out.Height()});
    }
  };
  for (int32_t i = 1; i < n; ++i) {
    const TBitmapLayer* layer = doc.ImageLayer(i);
    const uint32_t master = uint32_t(std::clamp(layer->Opacity(), 0, 255));
    if (layer->BaseBitmap) blendOver(layer->BaseBitmap.get(), master);
    blendOver(layer->Bitmap(), master);
  }
}

bool SaveRouteExists(const std::string& ext) {
  const TPictureFormat* format = FormatOfExtension(ext);
  return format && format->Save != TSaveRoute::None;
}

void WriteDocumentPicture(const std::string& fileName, const TBitmap32& picture, int32_t depthCode,
                          const TSaveSettings& settings, int32_t dpiX, int32_t dpiY, bool saveAs, uint32_t options,
                          bool transparent) {
  const TPictureFormat* format = FormatOfName(fileName);
  const bool paletted = format && format->Has(fPalettedOnly);
  TImagePackParams p;
  p.Width = picture.Width();
  p.Height = picture.Height();
  p.DpiX = dpiX;
  p.DpiY = dpiY;
  switch (depthCode) {
    case 0: p.BitsPerSample = 1, p.SamplesPerPixel = 1; break;
    case 1: p.BitsPerSample = 4, p.SamplesPerPixel = 1; break;
    case 2:
    case 3: p.BitsPerSample = 8, p.SamplesPerPixel = 1; break;
    default: p.BitsPerSample = 8, p.SamplesPerPixel = 3; break;
  }
  // A format without palettes is written in colour at every depth, so no picture turns grey; one
  // of palettes only is written paletted at every depth.
  if (format && format->Has(fTrueColourOnly)) p.BitsPerSample = 8, p.SamplesPerPixel = 3;
  if (paletted) p.BitsPerSample = depthCode == 0 ? 1 : depthCode == 1 ? 4 : 8, p.SamplesPerPixel = 1;
  if (settings.OptPal && depthCode > 0 && (depthCode < 4 || paletted))
    p.Palette = ProgramPaletteColors(depthCode == 1 && !paletted ? 16 : 256);
  const bool mv = saveAs && settings.UseMVStyle;
  p.BmpVersion = mv ? int(options & 0xFF) : 1;
  if (p.BmpVersion > 3) p.BmpVersion = 1;
  p.JpegQuality = std::clamp(settings.JPegQuality, 1, 100);
  p.JpegSmoothing = std::clamp(settings.JPegSmoothing, 0, 100);
  // Save As through the save selector takes the JPEG's quality, smoothing and progressive flag
  // from the options page.
  if (mv && format && format->Id == TFormatId::Jpeg && (options & kJpegOptionsMark) != 0) {
    const TSaveOptionValues chosen = UnpackSaveOptions(fileName, options);
    p.JpegQuality = std::clamp(int(chosen.Quality), 1, 100);
    p.JpegSmoothing = std::clamp(int(chosen.Smoothness), 0, 100);
    p.JpegProgressive = chosen.Progressive;
  }
  p.PngInterlaced = mv ? (options & 1) != 0 : settings.Interlace;
  p.PngFilter = 2;
  p.PngCompression = 9;
  if (mv) {
    const uint32_t level = (options >> 1) & 15;
    if (level == 0) p.PngCompression = 0;
    if (level == 1) p.PngCompression = 4;
  }
  p.TiffCompression = saveAs && settings.UseMVStyle ? int(options & 15) : settings.TifCompression;
  if (p.TiffCompression < 0 || p.TiffCompression > 6) p.TiffCompression = 0;
  // Save As writes the fax codings least significant bit first; Save, and pictures over 1200
  // pixels a side, keep the default order.
  if (saveAs && p.TiffCompression >= 1 && p.TiffCompression <= 4 && picture.Width() <= 1200 && picture.Height() <= 1200)
    p.TiffFillOrder = 2;
  p.GifInterlaced = settings.Interlace;
  // A transparent GIF's transparent colour is the paper colour.
  p.GifTransparent = transparent;
  p.GifTransparentColor = settings.PaperColor;
  p.TgaCompressed = false;
  if (transparent && format && format->Id == TFormatId::Png) {
    if (depthCode >= 4) {
      // True colour: an alpha channel, 0 exactly where a pixel is the paper colour.
      ReplaceFileWith(fileName, [&](const std::string& newFile) {
        SavePngFile(newFile, picture.Bits(), picture.Width(), picture.Height(), uint32_t(WinColor(settings.PaperColor)),
                    PixelsPerMetre(dpiX), PixelsPerMetre(dpiY));
      });
      return;
    }
    // Fewer colours: 8-bit paletted, the entry of the paper colour transparent.
    p.BitsPerSample = 8, p.SamplesPerPixel = 1;
    p.PngTransparent = true;
    p.PngBackground = settings.PaperColor | 0xFF000000u;
  }
  // The written picture is opaque; a JPEG file (which keeps no alpha) is written straight from
  // the picture's pixels, other formats from an opaque copy.
  ReplaceFileWith(fileName, [&](const std::string& newFile) {
    WriteOpaqueImageFile(newFile, picture.Bits(), picture.Width(), picture.Height(), p);
  });
}

bool TDocumentSaver::Write(const std::string& fileName, const TBitmap32& picture, bool saveAs, uint32_t options) {
  TSaveSettings& s = host_.SaveSettings();
  const TPictureFormat* format = FormatOfName(fileName);
  if (!format || format->Save == TSaveRoute::None) throw EInvalidGraphic("Unsupported format");
  const int32_t dpiX = doc_.RsRuler1 ? doc_.RsRuler1->DPI() : 96;
  const int32_t dpiY = doc_.RsRuler2 ? doc_.RsRuler2->DPI() : 96;
  // Save As writes an animation format's picture as an animation.
  if (saveAs && format->AnimationSave == TAnimationSave::Gif) {
    TAnimationWriter writer(doc_, host_);
    writer.SaveAnimationGif(fileName, options, (options & 1) != 0);
    return true;
  }
  switch (format->Save) {
    case TSaveRoute::LayeredFile:
      ReplaceFileWith(fileName, [&](const std::string& newFile) { WriteLayeredFile(doc_, newFile); });
      break;
    case TSaveRoute::Icon:
      // A size the icon writer refuses is refused before the old file is touched, rather than
      // leaving an empty file in its place.
      if (!IsIconSize(picture.Width(), picture.Height())) {
        ShowAlert(SaveIconCaption, SaveIconSizeText);
        return false;
      }
      ReplaceFileWith(fileName, [&](const std::string& newFile) {
        SaveIcon(newFile, picture, std::clamp(doc_.ColorLabelTag, 0, 4), s.PaperColor);
      });
      break;
    default:
      if (format->Has(fMetafile)) {
        // The chart that carries the metafile is sized by this rule; the picture fills its back image.
        (void)MetafileChartExtent(picture.Width());
      }
      bool transparent = false;
      if (!saveAs && format->Id == TFormatId::Gif) {
        // Saved by its own name, a GIF keeps the transparency it was opened with, unless the Save
        // Options prompt, when it is shown, says otherwise.
        doc_.InPopup = true;
        transparent = TAnimationWriter(doc_, host_).SaveOptionsPrompt(doc_.GifTransparent);
        doc_.InPopup = false;
      }
      if (format->Id == TFormatId::Png) {
        // Save As takes transparency from the save options; otherwise the user is asked.
        transparent = saveAs && (options & kPngTransparentOption) != 0;
        if (!transparent)
          transparent = AskYesNo("PNG Format",
                                 "Do you wish to save this file as a transparent PNG?\r"
                                 "NOTE: The Paper color will be used as the transparent color.");
      }
      // A transparent picture written paletted (every GIF, a PNG of fewer colours) takes the paper
      // colour as its palette's first entry.
      const bool paletted = format->Id == TFormatId::Gif || doc_.ColorLabelTag < 4;
      if (transparent && s.OptPal && paletted) MovePaperColorToFront(s.PaperColor, doc_.ColorLabelTag);
      WriteDocumentPicture(fileName, picture, doc_.ColorLabelTag, s, dpiX, dpiY, saveAs, options, transparent);
      break;
  }
  return true;
}

bool TDocumentSaver::SaveDocument() {
  TSaveSettings& s = host_.SaveSettings();
  struct TFinally {
    TChildForm& d;
    ~TFinally() { d.UpdateToolState(); }
  } finally{doc_};
  const std::string name = Caption(doc_);
  doc_.CommitPendingEdits();
  const std::string ext = UpperExtension(name);
  if (ListedAs(ext, fSorryOnSave)) {
    ShowAlert("Warning", SorryText(ext));
    return false;
  }
  if (!FileExistsAny(name)) {
    if (doc_.IsAnimation != 0) return TAnimationWriter(doc_, host_).SaveAnimationAs();
    return SaveDocumentAs(smSaveAs, "");
  }
  if (s.SavePrompt && !AskYesNo("Save", "Replace existing: " + name + "?")) return false;
  if (s.SaveBackUp) host_.FileOp(name, JoinPath(s.TempDir, "Backup of " + FileNamePart(name)), false, foCopy);
  // The same rule as the file list's read-only attribute (the owner's write permission), which
  // holds for root too; a file the system will not let us write fails in the write and says so.
  if (FileIsReadOnly(name)) {
    if (AskYesNo("Warning",
                 "Brightmere has determined that the file is set to Read Only and\r"
                 "may not be modified. If you continue with the saving process the\r"
                 "Read Only attribute will be removed and the file will be overwritten.\r\r"
                 "Do you wish to proceed by saving over the existing file?")) {
      struct stat st {};
      if (stat(name.c_str(), &st) == 0) chmod(name.c_str(), st.st_mode | S_IWUSR);
    }
    if (FileIsReadOnly(name)) return false;
  }
  if (HasObjects(doc_)) AskToMergeObjects(doc_, ext);
  host_.AddRecentFile(name);
  TBitmap32 picture;
  FlattenImageLayers(doc_, picture);
  try {
    TWaitCursor wait;
    if (!Write(name, picture, false, 0)) return false;
  } catch (const ESaveStopped&) {
    return false;  // the user stopped: the old file is whole and nothing is reported
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
    return false;
  }
  doc_.Modified = false;
  return true;
}

bool TDocumentSaver::SaveDocumentAs(TSaveMode mode, const std::string& givenName) {
  TSaveSettings& s = host_.SaveSettings();
  const std::string caption = Caption(doc_);
  std::string name;
  bool accepted = false;
  uint32_t options = 0;
  if (mode == smSaveNamed) {
    name = givenName;
    accepted = true;
  } else {
    // With no save folder chosen yet, the dialog starts in the document's own folder.
    std::string folder = s.SaveImageDir.empty() ? FolderPart(caption) : s.SaveImageDir;
    if (caption.rfind("New Brush", 0) == 0) folder = s.BrushDir;
    if (caption.rfind("New Pattern", 0) == 0) folder = s.TextureDir;
    std::string proposed = FileNamePart(caption);
    if (mode == smSaveMask) proposed = "Mask of " + proposed;
    if (mode == smSaveLayer) {
      const std::string e = UpperExtension(proposed);
      proposed = proposed.substr(0, proposed.size() - e.size()) + ".png";
    }
    TSaveRequest request;
    request.Title = "Save Image";
    request.InitialDir = folder;
    request.FileName = proposed;
    request.CaseRule = 3;
    request.Filter = FileFilter(s.UseMVStyle ? TFileFilter::ImageSaveSelector : TFileFilter::ImageSaveDialog);
    name = proposed;
    if (host_.ChooseSaveName(request)) {
      accepted = true;
      options = request.Options;
      name = CompleteSaveName(request.FileName, s.Deffileext, request.CaseRule);
    }
  }
  const std::string ext = UpperExtension(name);
  if (ListedAs(ext, fSorryOnSaveAs)) {
    ShowAlert("Warning", SorryText(ext));
    return false;
  }
  if (!accepted) return false;
  s.SaveImageDir = FolderPart(name);
  if (FileExistsAny(name) && !AskYesNo("Save As", "Replace existing: " + name + "?")) return false;
  doc_.CommitPendingEdits();
  const bool renames = doc_.IsAnimation == 0 && mode < 9;
  if (renames) host_.AddRecentFile(name);
  if (mode == smSaveAs && HasObjects(doc_)) AskToMergeObjects(doc_, ext);
  // The picture: the mask (mode 1), the active layer (9, 10), else the composed layers.
  TBitmap32 picture;
  if (mode == smSaveMask && doc_.MaskBitmap)
    picture.Assign(doc_.MaskBitmap.get());
  else if ((mode == smSaveFrame || mode == smSaveLayer) && doc_.ActiveLayer)
    picture.Assign(doc_.ActiveLayer->Bitmap());
  else
    FlattenImageLayers(doc_, picture);
  if (!SaveRouteExists(ext)) {
    ShowAlert("Save As", SaveAsFormatsText());
    if (renames) host_.RemoveRecentFile(name);
    doc_.Modified = true;
    return false;
  }
  try {
    TWaitCursor wait;
    const TPictureFormat* format = FormatOfExtension(ext);
    if (mode == smSaveFrame && format->AnimationSave == TAnimationSave::Gif)
      TAnimationWriter(doc_, host_).SaveFrameGif(name, options, (options & 1) != 0);
    else if (!Write(name, picture, true, options))
      return false;
  } catch (const ESaveStopped&) {
    return false;  // the user stopped: the old file is whole and nothing is reported
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
    return false;
  }
  if (renames) {
    doc_.setWindowTitle(QString::fromStdString(name));
    doc_.Modified = false;
  }
  return true;
}

}  // namespace brm

namespace brm {

void TChildForm::Save(TSaveMode mode, TSaveHost& host) {
  if (mode == smSave) {
    if (IsAnimation != 0)
      TAnimationWriter(*this, host).SaveAnimation();
    else
      TDocumentSaver(*this, host).SaveDocument();
  } else if (mode == smSaveAs && IsAnimation != 0) {
    TAnimationWriter(*this, host).SaveAnimationAs();
  } else {
    TDocumentSaver(*this, host).SaveDocumentAs(mode, "");
  }
}

}  // namespace brm
