#include "document/image_opener.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProgressBar>
#include <QSpinBox>
#include <QTabBar>
#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "codecs/avi_file.h"
#include "codecs/format_table.h"
#include "codecs/gif_image.h"
#include "codecs/picture_io.h"
#include "codecs/tiff_image.h"
#include "document/animation_frames.h"
#include "document/child_form.h"
#include "document/document_host.h"
#include "document/layer_commands.h"
#include "document/layered_file.h"
#include "files/image_pack.h"
#include "files/medical/medical_header.h"
#include "platform/arith.h"
#include "platform/exceptions.h"
#include "platform/file_names.h"
#include "raster/bitmap_layer.h"
#include "raster/gradient.h"
#include "raster/palette.h"
#include "shared/controls/ruler.h"
#include "shared/dialogs/alert.h"
#include "shared/dialogs/media_dialog.h"
#include "shared/dialogs/progress.h"
#include "shared/shared_routines.h"
#include "views/image32.h"

namespace brm {

namespace {

constexpr const char* kLoadError = "An Error has occurred in loading the image.";

// A read that failed with the opener's own error row: the document is given up.
struct TLoadFailed {};

// Shows the opener's load error and gives the document up.
[[noreturn]] void RefuseLoad() {
  ShowAlert("Error", kLoadError);
  throw TLoadFailed{};
}

// Refuses, before any layer is made for it, a document of `pixels` in all that the file's bytes
// cannot hold.
void RequireDocumentFits(int64_t pixels, uint64_t fileBytes) {
  if (!DocumentFitsFile(pixels, fileBytes)) RefuseLoad();
}

uint64_t FileBytes(const std::string& fileName) {
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(fileName, error);
  return error ? 0 : uint64_t(size);
}

std::vector<uint8_t> ReadWholeFile(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw EInOutError(IOErrorText(2), 2);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void AssignRaw(TBitmap32& b, const TRawImage& img) {
  b.SetSize(img.Width, img.Height);
  if (!img.Pixels.empty()) std::copy(img.Pixels.begin(), img.Pixels.end(), b.Bits());
}

// The progress window of a frame loop, when shown. Its bar and text follow the loop a few times
// a second (a file of thousands of small frames would otherwise spend its time drawing them), and
// Stop is answered between any two frames.
struct TFrameProgress {
  std::unique_ptr<TProgressReport> Window;
  bool Show;
  int32_t Maximum;
  int32_t DelayMs;  // the window opens once the loop has run this long
  std::string Unit;
  QElapsedTimer Started, Shown;
  TFrameProgress(bool show, int32_t maximum, int32_t delayMs = 0, std::string unit = "frame")
      : Show(show), Maximum(maximum), DelayMs(delayMs), Unit(std::move(unit)) {
    Started.start();
  }
  // False when the user stopped the loop (the loops keep going until their first frame is made,
  // so that a stopped document is never empty).
  bool Step(int32_t position, int32_t number, int32_t of) {
    if (!Show) return true;
    if (!Window) {
      if (Started.elapsed() < DelayMs) return true;
      Window = std::make_unique<TProgressReport>(nullptr);
      Window->ProgressBar->setMaximum(Maximum);
      Window->ProgressBar->setValue(1);
    }
    const bool first = !Shown.isValid();
    if (first || Shown.elapsed() >= 40) {
      Window->ProgressBar->setValue(position);
      Window->ShowProgress("Progress", "Loading " + Unit + " " + std::to_string(number) + " of " + std::to_string(of));
      Shown.restart();
    }
    // The window shows, and answers Stop, from its first step on; then a few times a second.
    if (first)
      QApplication::processEvents();
    else
      Window->ProcessMessages();
    return !Window->Cancelled;
  }
};

// A frame or page as the top layer of the document being built (the view shows it while the
// layer is made from it); `newest` carries the undo list's newest state from frame to frame
// when a base state is recorded.
TBitmapLayer* AddFrameLayer(TChildForm& doc, const std::string& name, const TBitmap32& picture, TUndoNode** newest) {
  doc.ImgView321->Bitmap()->Assign(&picture);
  TBitmapLayer* layer = AppendOpenedLayer(doc, name);
  layer->Bitmap()->Assign(&picture);
  if (newest) doc.History.SaveBaseState(*newest);
  return layer;
}

// The sub-range dialog for n frames: f and l (from 0) of the frames to load.
void AskSubRange(TOpenerEnvironment& env, TChildForm& doc, int32_t n, int32_t& f, int32_t& l) {
  f = 0;
  l = n - 1;
  if (n <= 30) return;
  TMediaform dialog(env.Area ? env.Area->window() : nullptr);
  dialog.Label4->setText(QString::fromStdString(
      "This file contains " + std::to_string(n) +
      " frames. Please specify, using the fields provided below, the sub-set of the animation that you wish to load."));
  dialog.SpinEdit2->setMaximum(n);
  dialog.SpinEdit2->setValue(1);
  dialog.SpinEdit3->setMaximum(n);
  dialog.SpinEdit3->setValue(n);
  if (env.ShowSubRange)
    env.ShowSubRange(dialog);
  else
    dialog.ShowModal();
  SubRangeFrames(dialog.SpinEdit2->value(), dialog.SpinEdit3->value(), f, l);
  f = std::clamp(f, 0, n - 1);
  l = std::clamp(l, 0, n - 1);
  doc.IsSubRange = l - f + 1 != n;
  doc.SubRangeFirst = f;
  doc.SubRangeLast = l;
}

void BeginAnimation(TChildForm& doc) {
  doc.IsAnimation = 1;
  doc.AniPanel->show();
  doc.Host()->SetLayerIntensityVisible(false);
}

// The first frame shown and the palettes taken from it, after the frame loops.
void EndFrames(TChildForm& doc, bool animation) {
  doc.Host()->RefreshLayerList();
  doc.ImgView321->Invalidate();
  if (doc.ImageLayerCount() == 0) return;
  doc.ActiveLayer = doc.ImageLayer(0);
  doc.ImgView321->Bitmap()->Assign(doc.ActiveLayer->Bitmap());
  doc.AniPanel->HomeBtnClick();
  if (animation) doc.Host()->SetLayersPanel(true, "Frames");
  // The document's palette and the program's take the first frame's.
  for (const HPALETTE& palette : {doc.Palette, ProgramPalette}) {
    if (!palette) continue;
    palette->palPalEntry.resize(256);
    for (size_t e = 0; e < 256; ++e) {
      const uint32_t v = doc.ActiveLayer->FramePalette[e];
      palette->palPalEntry[e] = TPaletteEntry{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), 0};
    }
  }
  doc.AniPanel->SpinEdit7.SetValue(doc.ActiveLayer->FrameDelay);
}

// The number of distinct colours (alpha ignored) of a picture, counted up to 257.
int32_t ColoursUpTo257(const uint32_t* pixels, size_t count) {
  std::array<uint32_t, 1024> seen{};  // colour with alpha set; 0: empty
  int32_t n = 0;
  for (size_t i = 0; i < count; ++i) {
    const uint32_t key = pixels[i] | 0xFF000000u;
    size_t slot = (key * 2654435761u) >> 22;
    while (seen[slot] != 0 && seen[slot] != key) slot = (slot + 1) & 1023;
    if (seen[slot] == 0) {
      seen[slot] = key;
      if (++n > 256) break;
    }
  }
  return n;
}

void ReadGifFrames(TOpenerEnvironment& env, TChildForm& doc, const std::string& fileName, int32_t& c) {
  const std::vector<uint8_t> data = ReadWholeFile(fileName);
  TGifFile gif;
  try {
    gif = ReadGif(data.data(), data.size());
  } catch (const EInvalidGraphic&) {
    // A damaged file, or a screen past the readers' budget.
    RefuseLoad();
  }
  const int32_t n = int32_t(gif.Frames.size());
  if (n == 0) RefuseLoad();
  int32_t f = 0, l = n - 1;
  AskSubRange(env, doc, n, f, l);
  if (n > 1) BeginAnimation(doc);
  doc.GifTransparent = false;
  for (const TGifFrame& fr : gif.Frames)
    if (fr.TransparentIndex >= 0) doc.GifTransparent = true;
  // The screen: the logical screen, but no larger than the frames can fill, within the budget.
  int32_t right = 1, bottom = 1;
  for (const TGifFrame& fr : gif.Frames) {
    right = std::max<int32_t>(right, int32_t(std::min<int64_t>(int64_t(fr.Left) + fr.Width, INT32_MAX)));
    bottom = std::max<int32_t>(bottom, int32_t(std::min<int64_t>(int64_t(fr.Top) + fr.Height, INT32_MAX)));
  }
  const int32_t sw = std::max(1, std::min(gif.ScreenWidth > 0 ? gif.ScreenWidth : right, right));
  const int32_t sh = std::max(1, std::min(gif.ScreenHeight > 0 ? gif.ScreenHeight : bottom, bottom));
  if (int64_t(sw) * sh > MaxPicturePixels) RefuseLoad();
  // Every frame loaded becomes a layer of the whole screen.
  RequireDocumentFits(int64_t(l - f + 1) * sw * sh, data.size());
  TBitmap32 screen;
  screen.SetSize(sw, sh);
  doc.ImgView321->Bitmap()->Assign(&screen);
  const TColor32 paper = env.PaperColor | 0xFF000000u;
  TFrameProgress progress(env.ShowProgressWindows && n > 1, l - f + 1);
  // Every frame is composed over the ones before it as the disposal methods say (from the first
  // frame, also for a sub-range); what no frame covers, and transparent pixels with nothing
  // beneath, show the paper.
  gif.ScreenWidth = sw;
  gif.ScreenHeight = sh;
  gif.Frames.resize(size_t(l) + 1);
  bool stopped = false;
  // A composed frame can show more colours than its own table holds (those of the frames
  // beneath it): the document's depth must hold them, or saving it reduces them.
  int32_t composedColours = 0;
  TUndoNode* newest = nullptr;
  ComposeGifFrames(gif, [&](size_t index, TRawImage& composed) {
    const int32_t i = int32_t(index) - f;
    if (stopped || i < 0) return;
    const TGifFrame& fr = gif.Frames[index];
    if (n > 1 && !progress.Step(i + 1, f + i + 1, l + 1) && doc.ImageLayerCount() > 0) {
      stopped = true;
      return;
    }
    c = int32_t(fr.Palette.size());
    for (size_t p = 0; p < composed.Pixels.size(); ++p) {
      const uint32_t v = composed.Pixels[p];
      screen.Bits()[p] = v >> 24 == 0 ? paper : v | 0xFF000000u;
    }
    composedColours = std::max(composedColours, ColoursUpTo257(screen.Bits(), composed.Pixels.size()));
    if (n > 1) {
      AddFrameLayer(doc, "Frame " + std::to_string(f + i + 1), screen, &newest);
    } else {
      doc.IsAnimation = 1;
      AddFrameLayer(doc, "Background", screen, nullptr);
      doc.IsAnimation = 0;
    }
    doc.ActiveLayer->FrameDelay = GifDelayToFrameDelay(fr.DelayCs);
    doc.ActiveLayer->GifDelayCs = fr.DelayCs;
    for (size_t e = 0; e < 256; ++e) {
      const uint32_t col = e < fr.Palette.size() ? fr.Palette[e] : 0;
      doc.ActiveLayer->FramePalette[e] = (col >> 16 & 0xFF) | (col & 0xFF00) | (col & 0xFF) << 16;
    }
  });
  c = std::max(c, composedColours);
  EndFrames(doc, n > 1);
}

// The pages of a TIFF file of several pages as frames, decoded one at a time, each as large as
// the page.
void ReadTiffPages(TOpenerEnvironment& env, TChildForm& doc, const std::vector<uint8_t>& data,
                   const std::vector<std::pair<int64_t, int64_t>>& sizes, int32_t& c) {
  int64_t pixels = 0;
  for (const auto& [w, h] : sizes) {
    if (w * h > MaxPicturePixels) RefuseLoad();
    pixels += w * h;
  }
  RequireDocumentFits(pixels, data.size());
  const int32_t n = int32_t(sizes.size());
  BeginAnimation(doc);
  TFrameProgress progress(env.ShowProgressWindows, n);
  c = 257;
  // Each page starts with a base state, so that the first change of a page can be undone.
  TUndoNode* newest = nullptr;
  try {
    ForEachTiffPage(data.data(), data.size(), [&](int32_t index, TTiffPage& page) {
      if (!progress.Step(index + 1, index + 1, n) && doc.ImageLayerCount() > 0) return false;
      if (index == 0) {
        // The first page's resolution becomes the rulers', as a still picture's does.
        doc.RsRuler1->SetDPI(std::max(75, TiffDotsPerInch(page, page.XResolution)));
        doc.RsRuler2->SetDPI(std::max(75, TiffDotsPerInch(page, page.YResolution)));
      }
      TBitmap32 picture;
      AssignRaw(picture, page.Image);
      AddFrameLayer(doc, "Frame " + std::to_string(index + 1), picture, &newest);
      return true;
    });
  } catch (const Exception&) {
    // A damaged page ends the loading; the pages before it stay, as Stop would leave them.
    if (doc.ImageLayerCount() == 0) RefuseLoad();
  }
  EndFrames(doc, true);
}

void ReadAviFrames(TOpenerEnvironment& env, TChildForm& doc, const std::string& fileName, int32_t& c) {
  std::unique_ptr<TAviFile> avi;
  try {
    avi = TAviFile::Open(fileName);
  } catch (const Exception&) {
    RefuseLoad();
  }
  // The frames counted are those the file holds, whatever its header claims.
  if (!avi || !avi->HasVideo() || avi->FrameCount() < 1) RefuseLoad();
  int32_t f = 0, l = avi->FrameCount() - 1;
  AskSubRange(env, doc, avi->FrameCount(), f, l);
  const TAviVideoFormat& format = avi->VideoFormat();
  RequireDocumentFits(int64_t(l - f + 1) * format.biWidth * std::abs(int64_t(format.biHeight)), FileBytes(fileName));
  BeginAnimation(doc);
  doc.AudioFile.clear();
  if (avi->HasAudio()) {
    std::string wav;
    try {
      if (CreateUniqueFile(env.TempDir, "WAV", wav)) {
        if (avi->SaveSound(wav))
          doc.AudioFile = wav;
        else
          std::remove(wav.c_str());
      }
    } catch (const std::exception&) {
      if (!wav.empty()) std::remove(wav.c_str());
      doc.AudioFile.clear();
    }
  }
  const int32_t bits = format.biBitCount;
  c = bits == 8 ? 256 : bits == 4 ? 16 : 257;
  const int32_t delay = AviFrameDelay(avi->VideoInfo().dwScale, avi->VideoInfo().dwRate);
  TFrameProgress progress(env.ShowProgressWindows, l - f);
  TUndoNode* newest = nullptr;
  for (int32_t i = 0; i <= l - f; ++i) {
    if (!progress.Step(i, f + i + 1, l + 1) && doc.ImageLayerCount() > 0) break;
    // A frame whose data do not decode makes no layer.
    TAviFrame frame;
    if (!avi->GetFrame(f + i, frame)) continue;
    TBitmap32 picture;
    picture.SetSize(frame.Width, frame.Height);
    std::copy(frame.Pixels.begin(), frame.Pixels.end(), picture.Bits());
    TBitmapLayer* layer = AddFrameLayer(doc, "Frame " + std::to_string(f + i + 1), picture, &newest);
    layer->FrameDelay = delay;
    for (size_t e = 0; e < 256 && e < frame.ColorTable.size(); ++e) {
      const uint32_t col = frame.ColorTable[e];
      layer->FramePalette[e] = (col >> 16 & 0xFF) | (col & 0xFF00) | (col & 0xFF) << 16;
    }
  }
  if (doc.ImageLayerCount() == 0) {
    // No frame decoded: the document is given up, and its sound file with it.
    if (!doc.AudioFile.empty()) std::remove(doc.AudioFile.c_str());
    doc.AudioFile.clear();
    RefuseLoad();
  }
  EndFrames(doc, true);
}

// Reads a still picture through its row of the format table into `picture`; c from the depth the
// file stored, the palette and resolution into `params`. The one place that reads through the
// image pack.
void ReadStill(TOpenerEnvironment& env, const std::string& fileName, TBitmap32& picture, int32_t& c,
               TImagePackParams& params) {
  params.GifFillColor = env.PaperColor | 0xFF000000u;
  params.IconBackground = env.PaperColor & 0x00FFFFFFu;
  params.PngBackground = env.PaperColor | 0xFF000000u;
  params.PngOverBackground = true;
  params.VectorPixels = env.VectorPixels;
  // A drawing by an outside program (PostScript) that takes a moment shows the progress window,
  // whose Stop ends it.
  std::unique_ptr<TProgressReport> window;
  const auto begun = std::chrono::steady_clock::now();
  if (env.ShowProgressWindows)
    params.StopDrawing = [&window, &fileName, begun] {
      if (!window) {
        if (std::chrono::steady_clock::now() - begun < std::chrono::milliseconds(300)) return false;
        window = std::make_unique<TProgressReport>(nullptr);
        ProgressReport = window.get();
        window->ShowProgress("Progress", "Drawing " + FileNamePart(fileName));
      }
      window->ProcessMessages();
      return window->Cancelled;
    };
  ReadImageBitmap(fileName, picture, params);
  const int32_t bits = params.BitsPerSample * params.SamplesPerPixel;
  c = params.BitsPerSample == 5 || params.BitsPerSample == 6 || bits > 8 ? 257 : 1 << std::max(1, bits);
}

// ---------------------------------------------------------------------------------------------
// One opening, step by step.

// The file, its row of the format table, and the document window being built.
struct TOpening {
  TOpening(TOpenerEnvironment& env, const std::string& fileName)
      : Env(env),
        FileName(fileName),
        Row(FormatOfName(fileName)),
        Route(Row ? Row->Open : TOpenRoute::Picture),
        Shown(fileName) {
    if (env.SwatchColors) env.SwatchColors(SwatchLeft, SwatchRight);
  }
  TOpenerEnvironment& Env;
  const std::string& FileName;
  // Null for an extension the table does not know: it is read as a picture, which refuses it.
  const TPictureFormat* Row;
  TOpenRoute Route;
  TChildForm* Doc = nullptr;
  QPointer<TChildForm> Guard;
  int32_t Colours = -1;  // the colour count c: -1 none known, 257 more than 256
  std::string Shown;     // the caption
  TColor SwatchLeft = 0, SwatchRight = 0xFFFFFF;
  TBitmap32* View() const { return Doc->ImgView321->Bitmap(); }
};

void OpenPicture(TOpening& o) {
  TBitmap32 picture;
  TImagePackParams params;
  try {
    ReadStill(o.Env, o.FileName, picture, o.Colours, params);
  } catch (const std::exception&) {
    ShowAlert("Error", kLoadError);
    throw TLoadFailed{};
  }
  o.View()->TakePixels(picture);
  // The file's palette becomes the program's and the document's; its resolution the rulers'.
  for (const HPALETTE& palette : {o.Doc->Palette, ProgramPalette})
    if (palette)
      for (size_t e = 0; e < params.Palette.size() && e < palette->palPalEntry.size(); ++e) {
        const uint32_t v = params.Palette[e];
        palette->palPalEntry[e] = TPaletteEntry{uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), 0};
      }
  o.Doc->RsRuler1->SetDPI(std::max(75, params.DpiX));
  o.Doc->RsRuler2->SetDPI(std::max(75, params.DpiY));
  if (o.Row && o.Row->Has(fShownWithoutExtension))
    o.Shown = o.FileName.substr(0, o.FileName.size() - FileExtension(o.FileName).size());
}

void OpenGifFrames(TOpening& o) { ReadGifFrames(o.Env, *o.Doc, o.FileName, o.Colours); }

// A TIFF file of several pages is an animation; one of a single page a still picture.
void OpenTiffPages(TOpening& o) {
  const std::vector<uint8_t> data = ReadWholeFile(o.FileName);
  std::vector<std::pair<int64_t, int64_t>> sizes;
  try {
    sizes = TiffPageSizes(data.data(), data.size());
  } catch (const Exception&) {
    RefuseLoad();
  }
  if (sizes.size() > 1)
    ReadTiffPages(o.Env, *o.Doc, data, sizes, o.Colours);
  else
    OpenPicture(o);
}

void OpenAviFrames(TOpening& o) { ReadAviFrames(o.Env, *o.Doc, o.FileName, o.Colours); }

// The progress window opens when the layers take longer than half a second.
void OpenLayeredFile(TOpening& o) {
  TFrameProgress progress(o.Env.ShowProgressWindows, 0, 500, "layer");
  ReadLayeredFile(*o.Doc, o.FileName, [&](int32_t done, int32_t count) {
    progress.Maximum = count;
    return progress.Step(done + 1, done + 1, count) || done == 0;
  });
  o.Colours = 257;
}

void OpenMedicalImage(TOpening& o) {
  std::string name = o.FileName;
  MedicalHeader header;
  std::string message;
  TBitmap32 picture;
  if (ReadMedicalHeader(name, header) && !ReadRawGrayImage(name, header, 1, picture, message) && !message.empty())
    ShowAppAlert(message);
  if (picture.Empty()) picture.SetSize(1, 1), picture.Clear(0xFF000000u);
  o.View()->Assign(&picture);
  o.Colours = 256;
}

// The reading step of each way of opening, in the order of TOpenRoute.
using TOpenStep = void (*)(TOpening&);
constexpr TOpenStep kOpenSteps[] = {OpenPicture,   OpenGifFrames,   OpenTiffPages,
                                    OpenAviFrames, OpenLayeredFile, OpenMedicalImage};
static_assert(sizeof kOpenSteps / sizeof kOpenSteps[0] == size_t(TOpenRoute::MedicalImage) + 1);

// A new document window in the main window's area, its name at the top of the recent list.
void MakeOpeningWindow(TOpening& o) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  o.Doc = new TChildForm(o.Env.DocumentHost);
  o.Doc->Painting = o.Env.Painting;
  o.Guard = o.Doc;
  if (o.Env.Area) o.Env.Area->addSubWindow(o.Doc);
  if (o.Env.AddRecentFile) o.Env.AddRecentFile(o.FileName);
}

// Gives the half-built window up: no document, and the name leaves the recent list.
void GiveUpOpening(TOpening& o) {
  QApplication::restoreOverrideCursor();
  if (o.Env.RemoveRecentFile) o.Env.RemoveRecentFile(o.FileName);
  if (o.Guard) {
    o.Doc->Modified = false;
    if (o.Env.Area) o.Env.Area->removeSubWindow(o.Doc);
    delete o.Doc;
  }
  if (o.Env.UpdateToolbarButtons) o.Env.UpdateToolbarButtons();
}

// Reads the file by its row's way of opening; false when the document was given up. Exceptions
// other than the opener's own give the document up and pass on.
bool ReadOpenedFile(TOpening& o) {
  try {
    kOpenSteps[size_t(o.Route)](o);
    if (o.Doc->ImageLayerCount() > 0 && o.Doc->IsAnimation == 0 && o.Route != TOpenRoute::LayeredFile)
      o.View()->Assign(o.Doc->ImageLayer(0)->Bitmap());
  } catch (const TLoadFailed&) {
    GiveUpOpening(o);
    return false;
  } catch (...) {
    GiveUpOpening(o);
    throw;
  }
  return true;
}

// The size and colour labels, the caption, and the swatch colours for a true-colour picture.
void ShowOpenedLabels(TOpening& o) {
  TChildForm& doc = *o.Doc;
  const TBitmap32* view = o.View();
  doc.SizeLabel->setText(
      QString::fromStdString(std::to_string(view->Width()) + " x " + std::to_string(view->Height())));
  doc.SizeLabel->setFixedWidth(81);
  QApplication::restoreOverrideCursor();
  doc.setWindowTitle(QString::fromStdString(o.Shown));
  int32_t code = 4;
  std::string label;
  ColorDepthOfCount(o.Colours, 0, code, label);
  doc.ColorLabelTag = code;
  doc.ColorLabel->setText(QString::fromStdString(label));
  doc.ColorLabel->setFixedWidth(81);
  if (code == 4) {
    doc.LeftColor = o.SwatchLeft;
    doc.RightColor = o.SwatchRight;
    if (o.Env.SetDrawingColor) {
      o.Env.SetDrawingColor(dcDocumentLeft, doc.LeftColor);
      o.Env.SetDrawingColor(dcDocumentRight, doc.RightColor);
    }
  }
}

// The picture as the brush picture; false when that closed the window.
bool TakeBrushPicture(TOpening& o) {
  o.Doc->LoadBrushImage(o.Shown);
  if (o.Guard) return true;
  ShowAlert("Error",
            "Not enough memory to complete request.\r\r- Try closing any background applications\r- Try using the "
            "\"Open Image after Resizing\" menu option\r- Try using the \"Open Image as Animation\" menu option");
  return false;
}

// The image tab and the tool state; a failure here leaves the document as it is.
void ShowOpenedToolState(TOpening& o) {
  try {
    o.Doc->TabSet1->setCurrentIndex(tabImage);
    o.Env.DocumentHost->SetEditTabPanels(tabImage);
    o.Doc->UpdateToolState();
  } catch (...) {
  }
}

void SizeOpenedWindow(TOpening& o) {
  if (!o.Env.Area) return;
  const QSize client = o.Env.Area->viewport()->size();
  const TBitmap32* view = o.View();
  // The side panel (82), the ruler and scroll bar (about 24) and the frame (30) beside the picture.
  const int32_t w = std::min(client.width() - o.Doc->x() - 10, 82 + 24 + 30 + view->Width());
  const int32_t h = std::min(client.height() - o.Doc->y() - 64, 60 + view->Height() + 40);
  o.Doc->resize(std::max(w, 200), std::max(h, 150));
}

// The background layer holds the picture of a still document.
void FillBackgroundLayer(TOpening& o) {
  TChildForm& doc = *o.Doc;
  const bool frames = o.Route == TOpenRoute::GifFrames;
  if (o.Route != TOpenRoute::LayeredFile && !frames && doc.IsAnimation == 0)
    AddLayer(doc);
  else if (frames && doc.IsAnimation == 0)
    doc.History.SaveUndo();
  if (doc.ImageLayerCount() > 0 && doc.IsAnimation == 0) doc.ImageLayer(0)->Bitmap()->Assign(o.View());
  if (doc.ActiveLayer == nullptr && doc.ImageLayerCount() > 0) doc.ActiveLayer = doc.ImageLayer(0);
}

}  // namespace

void ShowDocumentWindow(QMdiArea* area, QMdiSubWindow* doc, bool maxImage) {
  bool anyMaximized = false;
  if (area)
    for (QMdiSubWindow* w : area->subWindowList())
      if (w != doc && w->isMaximized()) anyMaximized = true;
  if (maxImage || anyMaximized) {
    if (area) {
      const QList<QMdiSubWindow*> all = area->subWindowList();
      for (auto it = all.rbegin(); it != all.rend(); ++it) (*it)->showNormal();
    }
    doc->showMaximized();
  } else {
    doc->show();
  }
}

void ColorDepthOfCount(int32_t c, int32_t p, int32_t& code, std::string& label) {
  if (c == -1) {
    if (p == 0) {
      code = 4;
      label = "16M Colors";
      return;
    }
    code = p <= 2 ? 0 : p <= 16 ? 1 : p <= 256 ? 3 : 4;
    label = std::to_string(p) + " colors";
    return;
  }
  if (c <= 2)
    code = 0, label = "2 colors";
  else if (c <= 16)
    code = 1, label = "16 colors";
  else if (c <= 256)
    code = 3, label = "256 colors";
  else
    code = 4, label = "16M Colors";
}

bool DocumentFitsFile(int64_t pixels, uint64_t fileBytes) {
  return pixels >= 0 && pixels <= MaxDocumentPixels &&
         (uint64_t(pixels) + DocumentPixelsPerFileByte - 1) / DocumentPixelsPerFileByte <= fileBytes;
}

int32_t GifDelayToFrameDelay(int32_t hundredths) { return Round(double(hundredths) * 60.0 / 100.0); }

int32_t AviFrameDelay(uint32_t scale, uint32_t rate) {
  const int32_t period =
      MulDiv(int32_t(std::min<uint32_t>(scale, INT32_MAX)), 1000, int32_t(std::min<uint32_t>(rate, INT32_MAX)));
  return int32_t(int64_t(std::max(1, period)) * 60 / 1000);
}

int64_t RawSliceBytes(const MedicalHeader& h) {
  return (int64_t(h.DimX) * int64_t(h.DimY) * int64_t(h.BitsAllocated) + 7) / 8;
}

bool ReadRawGrayImage(const std::string& fileName, const MedicalHeader& h, int32_t slice, TBitmap32& picture,
                      std::string& message) {
  const int64_t B = RawSliceBytes(h);
  if (B < 1 || h.DimX < 1 || h.DimY < 1) return false;
  if (int64_t(h.DimX) * h.DimY > MaxPicturePixels) return false;
  std::ifstream in(fileName, std::ios::binary | std::ios::ate);
  if (!in) return false;
  const int64_t size = int64_t(in.tellg());
  const int64_t q = int64_t(h.ImageStart) + int64_t(slice - 1) * B;
  if (q < 0 || size < q + B) {
    message = "This file does not have enough data for the image size.";
    return false;
  }
  std::vector<uint8_t> raw(static_cast<size_t>(B));
  in.seekg(q);
  in.read(reinterpret_cast<char*>(raw.data()), std::streamsize(B));
  if (!in) {
    message = "This file does not have enough data for the image size.";
    return false;
  }
  const size_t count = size_t(h.DimX) * size_t(h.DimY);
  std::vector<uint8_t> grey(count, 0);
  std::vector<uint16_t> samples;
  if (h.BitsAllocated == 8) {
    std::copy(raw.begin(), raw.begin() + ptrdiff_t(count), grey.begin());
  } else if (h.BitsAllocated == 16) {
    samples.resize(count);
    for (size_t i = 0; i < count; ++i) {
      const uint16_t le = uint16_t(raw[2 * i] | raw[2 * i + 1] << 8);
      samples[i] = h.LittleEndian == 1 ? le : uint16_t(le >> 8 | le << 8);
    }
  } else if (h.BitsAllocated == 12) {
    samples.resize(count);
    for (size_t i = 0, k = 0; i < count; i += 2, k += 3) {
      const uint8_t b0 = raw[k], b1 = k + 1 < raw.size() ? raw[k + 1] : 0, b2 = k + 2 < raw.size() ? raw[k + 2] : 0;
      samples[i] = uint16_t(b0 * 16 + (b1 & 15));
      if (i + 1 < count) samples[i + 1] = uint16_t((b2 & 15) * 256 + (b1 & 240) + b2 / 16);
    }
  } else {
    return false;
  }
  if (!samples.empty()) {
    if (h.BitsStored > 8) {
      int32_t lo = INT32_MAX, hi = INT32_MIN;
      for (uint16_t s : samples) {
        lo = std::min<int32_t>(lo, int16_t(s));
        hi = std::max<int32_t>(hi, int16_t(s));
      }
      // Equal extremes give a black slice instead of a division by zero.
      if (hi > lo)
        for (size_t i = 0; i < count; ++i) grey[i] = uint8_t(int64_t(int16_t(samples[i]) - lo) * 255 / (hi - lo));
    } else {
      for (size_t i = 0; i < count; ++i) grey[i] = uint8_t(std::min<uint16_t>(samples[i], 255));
    }
  }
  const int32_t wide = (h.DimX + 7) / 8 * 8;
  picture.SetSize(wide, h.DimY);
  picture.Clear(0xFF000000u);
  for (int32_t y = 0; y < h.DimY; ++y)
    for (int32_t x = 0; x < h.DimX; ++x) {
      const uint32_t g = grey[size_t(y) * size_t(h.DimX) + size_t(x)];
      picture.SetPixel(x, y, 0xFF000000u | g << 16 | g << 8 | g);
    }
  return true;
}

TChildForm* OpenImageFile(TOpenerEnvironment& env, const std::string& fileName) {
  TOpening o(env, fileName);
  if (!QFileInfo(QString::fromStdString(fileName)).isFile()) return nullptr;
  MakeOpeningWindow(o);
  if (!ReadOpenedFile(o)) return nullptr;
  ShowOpenedLabels(o);
  if (env.UpdateToolbarButtons) env.UpdateToolbarButtons();
  if (!TakeBrushPicture(o)) return nullptr;
  ShowOpenedToolState(o);
  SizeOpenedWindow(o);
  if (env.UpdateColorButtons) env.UpdateColorButtons();
  FillBackgroundLayer(o);
  ShowDocumentWindow(o.Env.Area, o.Doc, o.Env.MaxImage);
  // The object file of the same name.
  if (env.LoadObjectFile) env.LoadObjectFile(o.Doc);
  return o.Guard ? o.Doc : nullptr;
}

}  // namespace brm
