/*
 * Saves an animation document as GIF, multi-page TIFF, AVI or one long BMP strip. SaveAnimation
 * writes to the file named by the window title and hands over to SaveAnimationAs when no such file
 * exists; the extension then picks the writer. The GIF, TIFF and AVI writers build a new file
 * through ReplaceFileWith and ask TFrameProgress after each frame whether to go on. A stop travels
 * as ESaveStopped to the two entry points, which return false without a message, while other
 * exceptions are shown. When the document holds part of a larger file, the GIF and AVI writers
 * merge its frames back and then update the document's range.
 */
#include "document/animation_writers.h"

#include <QApplication>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QSpinBox>
#include <memory>

#include "codecs/avi_file.h"
#include "codecs/avi_writer.h"
#include "codecs/color_quantize.h"
#include "codecs/format_table.h"
#include "codecs/gif_image.h"
#include "codecs/picture_io.h"
#include "document/child_form.h"
#include "document/image_opener.h"
#include "files/image_pack.h"
#include "platform/alerts.h"
#include "platform/arith.h"
#include "platform/exceptions.h"
#include "platform/file_names.h"
#include "platform/file_write.h"
#include "raster/bitmap_layer.h"
#include "raster/palette.h"
#include "shared/controls/check_box.h"
#include "shared/controls/ruler.h"
#include "shared/dialogs/alert.h"
#include "shared/dialogs/ask.h"
#include "shared/dialogs/avi_speed_dialog.h"
#include "shared/dialogs/media_dialog.h"
#include "shared/dialogs/progress.h"
#include "shared/shared_routines.h"
#include "views/image32.h"

namespace brm {

// Puts the exact paper colour in entry 0 of the shared program palette. The nearest entry, by
// squared RGB distance, gives up its place to the old entry 0, so the palette keeps its size. If
// entry 7 is nearest, entry 0 becomes the paper and entry 7 takes the former entry 0. Among
// equally near entries the first wins.
void MovePaperColorToFront(TColor32 paper, int32_t depthCode) {
  if (!ProgramPalette || ProgramPalette->palPalEntry.empty()) return;
  auto& entries = ProgramPalette->palPalEntry;
  // Depth code 1 uses 16 colours, so the search must not move the old entry 0 beyond those.
  const int32_t limit = std::min<int32_t>(int32_t(entries.size()), depthCode == 1 ? 16 : 256);
  const int r = int((paper >> 16) & 255), g = int((paper >> 8) & 255), b = int(paper & 255);
  int32_t k = 0;
  long best = -1;
  for (int32_t i = 0; i < limit; ++i) {
    const auto& e = entries[size_t(i)];
    const long d =
        long(e.peRed - r) * (e.peRed - r) + long(e.peGreen - g) * (e.peGreen - g) + long(e.peBlue - b) * (e.peBlue - b);
    if (best < 0 || d < best) best = d, k = i;
  }
  const TPaletteEntry old = entries[0];
  entries[0] = TPaletteEntry{uint8_t(r), uint8_t(g), uint8_t(b), 0};
  // When entry 0 itself was nearest it is just overwritten; putting the old colour back would undo
  // that.
  if (k != 0) entries[size_t(k)] = old;
}

namespace {

// Codes from 2 up give 8, the most bits a GIF pixel can have.
int BitsOfDepth(int32_t depthCode) { return depthCode == 0 ? 1 : depthCode == 1 ? 4 : 8; }

void WriteBytes(const std::string& fileName, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(fileName.c_str(), "wb");
  if (!f) throw EInOutError("Cannot create file \"" + fileName + "\". " + std::strerror(errno), errno);
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Buffered data may fail to reach the disk until the close, so its result counts too. The close
  // stands first in the test so that it also runs after a short write.
  if (std::fclose(f) != 0 || !ok) throw EInOutError("Cannot write file \"" + fileName + "\"", 101);
}

// The progress of a frame loop: the progress window (or, when a test set one, the Stopped
// callback) is asked after every frame whether the user stopped. The window's bar and text are
// redrawn at most every kRedrawMs and at the last frame: a repaint per frame cost as much as
// writing the frame.
class TFrameProgress {
 public:
  static constexpr int64_t kRedrawMs = 50;
  TFrameProgress(const std::function<bool(int32_t, int32_t)>& stopped, int32_t total)
      : stopped_(stopped), total_(total) {
    // A window needs a QApplication. With neither a callback nor a window, Step reports false and
    // the loop runs to its end.
    if (!stopped_ && qobject_cast<QApplication*>(QCoreApplication::instance())) {
      window_ = std::make_unique<TProgressReport>();
      // A range of 0..0 would turn the Qt bar into a busy indicator, hence at least 1.
      window_->ProgressBar->setRange(0, std::max(1, total));
      window_->ProgressBar->setValue(0);
    }
  }
  // After frame `position` (from 1) of the total: true when the user stopped. `message` makes
  // the text shown, asked only when the window is redrawn.
  bool Step(int32_t position, const std::function<std::string()>& message) {
    if (!window_) return stopped_ && stopped_(position, total_);
    // The stopwatch is invalid until the first redraw, so the first frame is shown at once.
    if (!shown_.isValid() || shown_.elapsed() >= kRedrawMs || position >= total_) {
      window_->ProgressBar->setValue(position);
      window_->ShowProgress("Progress", message());
      shown_.start();
    }
    // Runs at every frame, even when the redraw is skipped, so that a click on Stop is noticed
    // promptly.
    window_->ProcessMessages();
    return window_->Cancelled;
  }

 private:
  // A reference to the caller's callback, which must outlive this object.
  const std::function<bool(int32_t, int32_t)>& stopped_;
  int32_t total_;
  std::unique_ptr<TProgressReport> window_;
  QElapsedTimer shown_;
};

int32_t DpiX(const TChildForm& doc) { return doc.RsRuler1 ? doc.RsRuler1->DPI() : 96; }
int32_t DpiY(const TChildForm& doc) { return doc.RsRuler2 ? doc.RsRuler2->DPI() : 96; }

// The frames of a GIF file as pictures of the screen size, each composed over the frames before
// it as the disposal methods say, with the paper where nothing is shown (as the opener shows
// them); delays as stored (hundredths).
void LoadGifFrames(const std::string& fileName, int32_t width, int32_t height, TColor32 paper,
                   std::vector<TRawImage>& frames, std::vector<int32_t>& delaysCs) {
  const std::vector<uint8_t> bytes = ReadPictureFileBytes(fileName);
  TGifFile gif = ReadGif(bytes.data(), bytes.size());
  // The document's size replaces the file's own before composing, so that the old frames match the
  // new ones pixel for pixel.
  gif.ScreenWidth = width;
  gif.ScreenHeight = height;
  ComposeGifFrames(gif, [&](size_t i, TRawImage& composed) {
    TRawImage frame;
    frame.Width = width, frame.Height = height;
    frame.Pixels.ResizeForOverwrite(composed.Pixels.size());
    for (size_t p = 0; p < composed.Pixels.size(); ++p) {
      const uint32_t v = composed.Pixels[p];
      // A pixel with alpha 0 becomes opaque paper; the others keep their colour and are made
      // opaque.
      frame.Pixels[p] = v >> 24 == 0 ? paper | 0xFF000000u : v | 0xFF000000u;
    }
    frames.push_back(std::move(frame));
    delaysCs.push_back(gif.Frames[i].DelayCs);
  });
}

// Where the document's frames go in a file of `count` frames: they replace frames first to
// last (from 0), both kept inside the file; first may be count (after the last frame).
void SubRangeInFile(int32_t subFirst, int32_t subLast, int32_t count, int32_t& first, int32_t& last) {
  first = std::clamp(subFirst, 0, count);
  last = std::clamp(subLast, first - 1, count - 1);
}

}  // namespace

// Gives a starting value for the speed dialog, where rate / scale is frames per second. A delay of
// 10 gives 6 / 1; a delay of 90 gives 1 / 2, one frame in two seconds. Delays below 1 count as 1.
void AviDefaultRate(int32_t delay, int32_t& rate, int32_t& scale) {
  const int32_t d = std::max(1, delay);
  rate = std::max(1, 60 / d);
  scale = d / 60 + 1;
}

// Sixtieths to hundredths of a second: 10 gives 16.67, rounded to 17.
int32_t GifDelayOfFrameDelay(int32_t sixtieths) { return Round(double(sixtieths) * 100.0 / 60.0); }

// Hundredths and sixtieths do not convert back exactly, so the delay read from a GIF is written
// unchanged as long as it still matches the frame's delay. A negative stored value means there is
// none, and an edited delay is converted afresh.
int32_t GifDelayOfFrame(const TBitmapLayer& frame) {
  if (frame.GifDelayCs >= 0 && GifDelayToFrameDelay(frame.GifDelayCs) == frame.FrameDelay) return frame.GifDelayCs;
  return GifDelayOfFrameDelay(frame.FrameDelay);
}

// The file counts repeats after the first showing, so 5 plays are stored as 4. The settings 0 and
// 1 pass through; SaveAnimationGif treats 1 separately by patching the identifier.
int32_t GifLoopCountOfSetting(int32_t loop) { return loop > 1 ? loop - 1 : loop; }

// Edits a finished GIF in memory: sets the version and screen size, and puts one loop block
// straight after the global colour table.
void SetGifLoopBlock(std::vector<uint8_t>& gif, int32_t screenWidth, int32_t screenHeight, int32_t count) {
  // The 6-byte signature and the 7-byte screen descriptor must be present before the fixed offsets
  // below are used.
  if (gif.size() < 13 || std::memcmp(gif.data(), "GIF", 3) != 0) throw EInvalidGraphic("Invalid GIF file");
  // Application extensions such as the loop block belong to version 89a.
  std::memcpy(gif.data() + 3, "89a", 3);
  // GIF stores 16-bit numbers with the low byte first.
  gif[6] = uint8_t(screenWidth), gif[7] = uint8_t(screenWidth >> 8);
  gif[8] = uint8_t(screenHeight), gif[9] = uint8_t(screenHeight >> 8);
  size_t at = 13;
  // The top bit of byte 10 says that a global colour table follows, and its low three bits give
  // the size. A value of 7 means 2 << 7 = 256 colours of 3 bytes, so the block goes at 13 + 768 =
  // 781.
  if (gif[10] & 0x80) at += 3u * (2u << (gif[10] & 7));
  if (at > gif.size()) throw EInvalidGraphic("Invalid GIF file");
  static const uint8_t kHead[] = {0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  // A loop block already at this place, 14 bytes of head and 5 of data, is removed first so that
  // the file does not end up with two.
  if (gif.size() >= at + 19 && std::memcmp(gif.data() + at, kHead, sizeof kHead) == 0)
    gif.erase(gif.begin() + ptrdiff_t(at), gif.begin() + ptrdiff_t(at + 19));
  std::vector<uint8_t> block(kHead, kHead + sizeof kHead);
  const uint16_t c = uint16_t(std::clamp(count, 0, 0xFFFF));
  // A data sub-block of 3 bytes: the id 1 and the count, low byte first, then the terminator. A
  // count of 300 is written as 0x2C, 0x01.
  block.insert(block.end(), {0x03, 0x01, uint8_t(c), uint8_t(c >> 8), 0x00});
  gif.insert(gif.begin() + ptrdiff_t(at), block.begin(), block.end());
}

// Changes the second letter of the first loop identifier found, so that players no longer
// recognise the block and show the animation once. Returns false when there is no identifier.
// Letter case is ignored.
bool PatchLoopIdentifier(std::vector<uint8_t>& gif) {
  auto hit = [&](size_t q) {
    if (q + 8 > gif.size()) return false;
    for (size_t i = 0; i < 8; ++i) {
      const uint8_t b = gif[q + i];
      if (b == 0 || std::toupper(b) != "NETSCAPE"[i]) return false;
    }
    gif[q + 1] = 0x41;
    return true;
  };
  if (hit(0) || hit(8)) return true;
  // The first block can start at byte 13 and its identifier 3 bytes later, so the steady search
  // begins at 16.
  for (size_t q = 16; q + 8 <= gif.size(); ++q)
    if (hit(q)) return true;
  return false;
}

// Limits the joined picture to 6000 pixels along the strip and 5000 across, with the product in 64
// bits. Twenty frames of 320 x 240 are refused side by side (6400) but fit when stacked (4800).
bool StripFits(int32_t frameWidth, int32_t frameHeight, int32_t frames, bool vertical) {
  const int64_t length = int64_t(vertical ? frameHeight : frameWidth) * frames;
  const int64_t breadth = vertical ? frameWidth : frameHeight;
  return length <= 6000 && breadth <= 5000;
}

// Copies the file named by the window title into the temporary folder, when backups are on and
// that file exists. It goes by the title, even when the save has another target.
void TAnimationWriter::Backup() {
  TSaveSettings& s = host_.SaveSettings();
  const std::string caption = doc_.windowTitle().toStdString();
  if (s.SaveBackUp && FileExistsAny(caption)) {
    // Without a slash the whole caption serves as the file name.
    const auto slash = caption.find_last_of('/');
    host_.FileOp(caption,
                 JoinPath(s.TempDir, "Backup of " + caption.substr(slash == std::string::npos ? 0 : slash + 1)), false,
                 foCopy);
  }
}

// Returns whether to save with transparency. The dialog is skipped, and the caller's value
// returned, only when PalPrompt is off and UseMVStyle is on. Otherwise the palette choice and
// PalPrompt are written back to the settings and so last beyond this save.
bool TAnimationWriter::SaveOptionsPrompt(bool transparent) {
  TSaveSettings& s = host_.SaveSettings();
  if (!s.PalPrompt && s.UseMVStyle) return transparent;
  TMediaform form(doc_.window());
  form.setWindowTitle(QStringLiteral("Save Options"));
  form.Panel3->hide();
  form.spSkinPanel1->show();
  form.spSkinCheckRadioBox3->setChecked(s.OptPal);
  form.spSkinCheckRadioBox2->setChecked(!s.OptPal);
  form.spSkinCheckRadioBox4->SetChecked(transparent || doc_.GifTransparent);
  form.spSkinCheckRadioBox1->SetChecked(false);
  // This box turns later prompts off, which takes effect only with UseMVStyle, so it is hidden
  // without it.
  form.spSkinCheckRadioBox1->setVisible(s.UseMVStyle);
  TUserPrompt prompt;
  prompt.Kind = TPromptKind::Question;
  prompt.Caption = "Save Options";
  prompt.Text = form.spSkinStdLabel3->text().toStdString();
  prompt.Buttons = {"Continue"};
  prompt.Dialog = &form;
  RunUserPrompt(prompt, [&] { return form.ShowModal(); });
  s.PalPrompt = !form.spSkinCheckRadioBox1->Checked();
  s.OptPal = form.spSkinCheckRadioBox3->isChecked();
  return form.spSkinCheckRadioBox4->Checked();
}

// Says whether the frames go back into the larger file. A missing target or a No clears IsSubRange
// for good, so later saves treat the document as a file of its own.
bool TAnimationWriter::SubRangeAccepted(const std::string& fileName) {
  if (doc_.IsSubRange && !FileExistsAny(fileName)) doc_.IsSubRange = false;
  if (!doc_.IsSubRange) return false;
  if (!AskYesNo("Save sub-range",
                "The animation that you are about to save was originally\rpart of a larger file.  Do you wish to place "
                "the edited\rframes back into the original file?"))
    doc_.IsSubRange = false;
  return doc_.IsSubRange;
}

void TAnimationWriter::SaveAnimationGif(const std::string& fileName, uint32_t options, bool transparent) {
  TSaveSettings& s = host_.SaveSettings();
  // Bit 0 of the options asks for transparency as well as the argument does.
  transparent = SaveOptionsPrompt(transparent || (options & 1) != 0);
  // IsAnimation is tested first, so a still picture does not raise the sub-range question.
  const bool subRange = doc_.IsAnimation != 0 && SubRangeAccepted(fileName);
  const int32_t count = GifLoopCountOfSetting(s.Loop);
  const int32_t depth = doc_.ColorLabelTag;
  const int32_t dpiX = DpiX(doc_), dpiY = DpiY(doc_);
  TBitmap32 still;
  // A still document is saved as one frame made of its merged layers.
  if (doc_.IsAnimation == 0) FlattenImageLayers(doc_, still);
  const int32_t n = doc_.IsAnimation == 0 ? 1 : doc_.ImageLayerCount();
  if (n == 0) throw EInvalidGraphic("The animation has no frames");
  const TBitmap32& first = doc_.IsAnimation == 0 ? still : *doc_.ImageLayer(0)->Bitmap();
  // The view's bitmap gives the screen size; the first frame stands in when the view is empty.
  const int32_t screenW = doc_.ImgView321->Bitmap()->Width() > 0 ? doc_.ImgView321->Bitmap()->Width() : first.Width();
  const int32_t screenH =
      doc_.ImgView321->Bitmap()->Height() > 0 ? doc_.ImgView321->Bitmap()->Height() : first.Height();

  std::vector<TRawImage> frames;
  std::vector<TImagePackParams> params;
  auto paramsOf = [&](const TRawImage& raw, int32_t delayCs) {
    TImagePackParams p;
    p.Width = raw.Width;
    p.Height = raw.Height;
    p.DpiX = dpiX, p.DpiY = dpiY;
    p.BitsPerSample = BitsOfDepth(depth);
    p.SamplesPerPixel = 1;
    p.GifTransparent = transparent;
    p.GifTransparentColor = s.PaperColor;
    p.GifInterlaced = s.Interlace;
    p.GifDelayCs = delayCs;
    p.GifLoopCount = count;
    // Every frame is a whole picture: with transparent pixels, each frame is cleared before the
    // next, so that the next frame's transparent pixels show the paper again, not this frame.
    p.GifDisposal = transparent ? gdBackground : gdNone;
    return p;
  };
  // In sub-range mode the file's own frames come first, less those the document replaces.
  int32_t at = 0;
  if (subRange) {
    std::vector<int32_t> delays;
    LoadGifFrames(fileName, screenW, screenH, s.PaperColor, frames, delays);
    int32_t lo = 0, hi = 0;
    SubRangeInFile(doc_.SubRangeFirst, doc_.SubRangeLast, int32_t(frames.size()), lo, hi);
    // Built for the file's full list before anything is erased, so that frames and params stay
    // paired by index.
    for (size_t i = 0; i < frames.size(); ++i) params.push_back(paramsOf(frames[i], delays[i]));
    // Both ends are included, hence the + 1; for an empty range nothing goes. With 10 frames,
    // range 3..5 and 4 new frames, 7 remain and the new ones are inserted at 3..6, making 11.
    frames.erase(frames.begin() + lo, frames.begin() + hi + 1);
    params.erase(params.begin() + lo, params.begin() + hi + 1);
    at = lo;
  }
  Backup();
  {
    TWaitCursor wait;
    TFrameProgress progress(Stopped, n);
    for (int32_t i = 0; i < n; ++i) {
      // Done once, before the palette colours are read from the program palette further down.
      if (i == 0 && transparent) MovePaperColorToFront(s.PaperColor, depth);
      const TBitmap32& b = doc_.IsAnimation == 0 ? still : *doc_.ImageLayer(i)->Bitmap();
      // A still picture takes the delay of its first layer, or 10 sixtieths when it has no layers.
      const int32_t delayCs = doc_.IsAnimation == 0 ? (doc_.ImageLayerCount() > 0 ? GifDelayOfFrame(*doc_.ImageLayer(0))
                                                                                  : GifDelayOfFrameDelay(10))
                                                    : GifDelayOfFrame(*doc_.ImageLayer(i));
      TRawImage raw = RawImageOfPicture(b);
      TImagePackParams p = paramsOf(raw, delayCs);
      frames.insert(frames.begin() + at + i, std::move(raw));
      params.insert(params.begin() + at + i, std::move(p));
      if (progress.Step(i + 1, [&] { return "Saving frame " + std::to_string(i + 1) + " of " + std::to_string(n); }))
        throw ESaveStopped();
    }
  }
  // With the program palette every frame's colour table is that palette.
  if (s.OptPal)
    for (TImagePackParams& p : params) p.Palette = ProgramPaletteColors(256);
  ReplaceFileWith(fileName, [&](const std::string& newFile) {
    WriteGifAnimation(newFile, frames, params);
    std::vector<uint8_t> bytes = ReadPictureFileBytes(newFile);
    // The loop block must be set before it is patched: a changed identifier would not be
    // recognised as an existing block.
    SetGifLoopBlock(bytes, screenW, screenH, count);
    if (s.Loop == 1) PatchLoopIdentifier(bytes);
    WriteBytes(newFile, bytes);
  });
  // The edited frames now stand in the file where the range was: a later save replaces them.
  if (subRange) {
    doc_.SubRangeFirst = at;
    doc_.SubRangeLast = at + n - 1;
  }
}

// Writes the active layer alone as a GIF, without the backup, loop block or sub-range steps of the
// animation writer.
void TAnimationWriter::SaveFrameGif(const std::string& fileName, uint32_t options, bool transparent) {
  TSaveSettings& s = host_.SaveSettings();
  if (!doc_.ActiveLayer) throw EInvalidGraphic("No frame to save");
  transparent = SaveOptionsPrompt(transparent || (options & 1) != 0);
  const int32_t depth = doc_.ColorLabelTag;
  // Comes before the palette is copied into the parameters, so that the copy has the paper colour
  // in entry 0.
  if (transparent) MovePaperColorToFront(s.PaperColor, depth);
  const TRawImage raw = RawImageOfPicture(*doc_.ActiveLayer->Bitmap());
  TImagePackParams p;
  p.Width = raw.Width, p.Height = raw.Height;
  p.DpiX = doc_.RsRuler1 ? doc_.RsRuler1->DPI() : 96;
  p.DpiY = doc_.RsRuler2 ? doc_.RsRuler2->DPI() : 96;
  p.BitsPerSample = BitsOfDepth(depth), p.SamplesPerPixel = 1;
  p.GifTransparent = transparent;
  p.GifTransparentColor = s.PaperColor;
  p.GifInterlaced = s.Interlace;
  if (s.OptPal) p.Palette = ProgramPaletteColors(depth == 1 ? 16 : 256);
  ReplaceFileWith(fileName, [&](const std::string& newFile) { WriteImageFile(newFile, raw, p); });
}

// Writes each frame as one page of a TIFF file, at the depth chosen for the document.
void TAnimationWriter::SaveAnimationTif(const std::string& fileName, uint32_t options) {
  TSaveSettings& s = host_.SaveSettings();
  Backup();
  const int32_t depth = doc_.ColorLabelTag;
  const int32_t n = doc_.ImageLayerCount();
  TWaitCursor wait;
  ReplaceFileWith(fileName, [&](const std::string& newFile) {
    TFrameProgress progress(Stopped, n);
    for (int32_t i = 0; i < n; ++i) {
      TImagePackParams p;
      const TRawImage raw = RawImageOfPicture(*doc_.ImageLayer(i)->Bitmap());
      p.Width = raw.Width, p.Height = raw.Height;
      p.DpiX = doc_.RsRuler1 ? doc_.RsRuler1->DPI() : 96;
      p.DpiY = doc_.RsRuler2 ? doc_.RsRuler2->DPI() : 96;
      // The chosen compression applies at every size.
      p.TiffCompression = int((options & 15) != 0 ? options & 15 : uint32_t(s.TifCompression) & 15);
      if (p.TiffCompression > 6) p.TiffCompression = 0;
      p.BitsPerSample = depth == 0 ? 1 : depth == 1 ? 4 : 8;
      // Depth codes 2 and from 4 up are stored as three samples per pixel; 0, 1 and 3 use a single
      // one.
      p.SamplesPerPixel = depth == 2 || depth >= 4 ? 3 : 1;
      // The first page creates the file and the later ones are added to it.
      p.TiffAppend = i > 0;
      WriteImageFile(newFile, raw, p);
      // Stop leaves the old file whole: the new one is dropped.
      if (progress.Step(i + 1, [&] { return "Saving frame " + std::to_string(i + 1) + " of " + std::to_string(n); }))
        throw ESaveStopped();
    }
  });
}

// Asks for the speed, then writes the frames with an optional sound. In sub-range mode the source
// file is read while the new one is written.
void TAnimationWriter::SaveAnimationAvi(const std::string& fileName) {
  const int32_t n = doc_.ImageLayerCount();
  if (n == 0) throw EInvalidGraphic("The animation has no frames");
  const TBitmap32& view = *doc_.ImgView321->Bitmap();
  const TBitmap32& first = *doc_.ImageLayer(0)->Bitmap();
  TAviWriteFormat format;
  format.Width = view.Width() > 0 ? view.Width() : first.Width();
  format.Height = view.Height() > 0 ? view.Height() : first.Height();

  int32_t rate = 1, scale = 1;
  AviDefaultRate(doc_.ImageLayer(0)->FrameDelay, rate, scale);
  {
    Tavispeedform form(doc_.window());
    form.SpinEdit1->setValue(rate);
    form.SpinEdit2->setValue(scale);
    TUserPrompt prompt;
    prompt.Kind = TPromptKind::Question;
    prompt.Caption = "Avi speed";
    prompt.Text = form.Label1->text().toStdString() + " " + std::to_string(rate) + "\r" +
                  form.Label2->text().toStdString() + " " + std::to_string(scale);
    prompt.Buttons = {"OK"};
    prompt.Dialog = &form;
    RunUserPrompt(prompt, [&] { return form.ShowModal(); });
    rate = form.SpinEdit1->value();
    scale = form.SpinEdit2->value();
  }
  // Both stay at least 1, so that neither the rate nor its divisor is zero.
  format.Rate = uint32_t(std::max(1, rate));
  format.Scale = uint32_t(std::max(1, scale));

  const int32_t depth = doc_.ColorLabelTag;
  format.BitCount = depth == 0 ? 1 : depth == 1 ? 4 : depth <= 3 ? 8 : 24;
  if (format.BitCount != 24) {
    const int32_t colors = 1 << format.BitCount;
    format.ColorTable = ProgramPaletteColors(colors);
    // The table must have exactly 2, 16 or 256 entries for the bit count; missing ones are filled
    // with opaque black.
    format.ColorTable.resize(size_t(colors), 0xFF000000u);
  }
  // The sound of the animation, when its file is a WAV file that can be read.
  if (!doc_.AudioFile.empty() && FileExistsAny(doc_.AudioFile)) {
    TWaveSound sound;
    // A sound that cannot be read, or whose block size or byte rate is 0, is left out and the
    // video is saved silent.
    if (ReadWaveFile(doc_.AudioFile, sound) && sound.BlockAlign() != 0 && sound.AvgBytesPerSec() != 0)
      format.Sound = std::move(sound);
  }

  // In sub-range mode the file's frames around the range are copied from the target.
  const bool subRange = SubRangeAccepted(fileName);
  std::unique_ptr<TAviFile> source;
  int32_t before = 0, after = 0, resumeAt = 0;
  if (subRange) {
    source = TAviFile::Open(fileName);
    int32_t lo = 0, hi = 0;
    SubRangeInFile(doc_.SubRangeFirst, doc_.SubRangeLast, source->FrameCount(), lo, hi);
    // With 10 frames in the file and range 3..5, frames 0..2 come before, copying resumes at 6 and
    // 4 frames follow. Four edited frames then give a total of 11.
    before = lo;
    resumeAt = hi + 1;
    after = source->FrameCount() - resumeAt;
  }
  const int32_t total = before + n + after;

  // The main window is disabled while frames are written and enabled again however it ends.
  struct TEnableAgain {
    TSaveHost& host;
    ~TEnableAgain() { host.EnableMainWindow(true); }
  } enableAgain{host_};
  host_.EnableMainWindow(false);
  TWaitCursor wait;
  ReplaceFileWith(fileName, [&](const std::string& newFile) {
    TAviWriter writer(newFile, format);
    TFrameProgress progress(Stopped, total);
    int32_t written = 0;
    auto add = [&](const uint32_t* pixels, int32_t w, int32_t h) {
      if (format.BitCount == 24) {
        writer.AddFrame(pixels, w, h);
      } else {
        // Frames of 8 bits or fewer are matched to the one colour table that the whole file
        // shares, without dithering.
        const TReducedImage reduced = ReduceToPalette(pixels, w, h, format.ColorTable, rfNoDither);
        writer.AddIndexedFrame(reduced.Indexes.data(), w, h);
      }
      // Counted before Step, which expects positions from 1.
      ++written;
      if (progress.Step(written,
                        [&] { return "Saving frame " + std::to_string(written) + " of " + std::to_string(total); }))
        throw ESaveStopped();
    };
    auto addFromFile = [&](int32_t index) {
      TAviFrame frame;
      // A source frame that cannot be read ends the save, as leaving it out would shorten the
      // original.
      if (!source->GetFrame(index, frame)) throw Exception("Could not add frame");
      add(frame.Pixels.data(), frame.Width, frame.Height);
    };
    for (int32_t i = 0; i < before; ++i) addFromFile(i);
    for (int32_t i = 0; i < n; ++i) {
      const TBitmap32& b = *doc_.ImageLayer(i)->Bitmap();
      add(b.Bits(), b.Width(), b.Height());
    }
    for (int32_t i = 0; i < after; ++i) addFromFile(resumeAt + i);
    // The source is the target file itself, so it is closed before ReplaceFileWith puts the new
    // file in its place.
    source.reset();
    // No codec dialog exists here: the frames stay uncompressed whatever the answer.
    AskYesNo("Save Avi File", "Do you wish to compress this Avi File?");
    writer.Finish();
  });
  // The edited part may have grown or shrunk, so the range is set to where its frames now stand.
  if (subRange) {
    doc_.SubRangeFirst = before;
    doc_.SubRangeLast = before + n - 1;
  }
}

// Joins the frames into one picture and returns false when there are none or the strip would be
// too large.
bool TAnimationWriter::SaveAnimationStrip(const std::string& fileName) {
  TSaveSettings& s = host_.SaveSettings();
  const bool vertical = AskVerticalHorizontal(
      "Saving Animation as BMP",
      "Note: All individual frames will be assembled into one\rcontinuous BMP file. This resulting BMP file will no\r"
      "longer be an animation so you may wish to resave\rit as an AVI or GIF file.\r\r"
      "Do you wish to assemble the frames vertically or\rhorizontally?");
  const int32_t n = doc_.ImageLayerCount();
  if (n == 0) return false;
  // The first frame's size sets the cell for the whole strip.
  const int32_t w = doc_.ImageLayer(0)->Bitmap()->Width(), h = doc_.ImageLayer(0)->Bitmap()->Height();
  if (!StripFits(w, h, n, vertical)) {
    ShowAlert("Error in saving Animation",
              "Not enough memory to compile animation frames into a single BMP file.Try reducing the size of each "
              "frame before saving.");
    return false;
  }
  TBitmap32 strip;
  strip.SetSize(vertical ? w : w * n, vertical ? h * n : h);
  for (int32_t k = 0; k < n; ++k) {
    TBitmap32 frame;
    // Works on a copy, so that changing the draw mode does not affect the document's layer.
    frame.Assign(doc_.ImageLayer(k)->Bitmap());
    frame.SetDrawMode(dmOpaque);
    // Frame k starts k cells along: with a width of 100, the third frame of a horizontal strip is
    // drawn at x = 200.
    frame.DrawToAt(&strip, vertical ? 0 : k * w, vertical ? k * h : 0);
  }
  WriteDocumentPicture(fileName, strip, doc_.ColorLabelTag, s, doc_.RsRuler1 ? doc_.RsRuler1->DPI() : 96,
                       doc_.RsRuler2 ? doc_.RsRuler2->DPI() : 96, false, 0);
  return true;
}

// Returns false when the extension has no animation writer or the strip was not made; failures
// inside the other writers arrive as exceptions.
bool TAnimationWriter::WriteByExtension(const std::string& fileName, uint32_t options, bool transparent) {
  // The animation writers take a format by its own extension only.
  const TPictureFormat* format = FormatOfOwnExtension(UpperExtension(fileName));
  switch (format ? format->AnimationSave : TAnimationSave::None) {
    case TAnimationSave::Gif: SaveAnimationGif(fileName, options, transparent); return true;
    case TAnimationSave::Tiff: SaveAnimationTif(fileName, options); return true;
    case TAnimationSave::Strip: return SaveAnimationStrip(fileName);
    case TAnimationSave::Avi: SaveAnimationAvi(fileName); return true;
    case TAnimationSave::None: break;
  }
  return false;
}

// Saves under the present name. Modified is cleared only after a successful write, so a stopped or
// failed save still counts as unsaved.
bool TAnimationWriter::SaveAnimation() {
  TSaveSettings& s = host_.SaveSettings();
  std::string name = doc_.windowTitle().toStdString();
  if (!FileExistsAny(name)) return SaveAnimationAs();
  if (UpperExtension(name).empty()) name += ".GIF";
  host_.AddRecentFile(name);
  bool written = false;
  try {
    const TPictureFormat* format = FormatOfOwnExtension(UpperExtension(name));
    if (format && format->AnimationSave == TAnimationSave::Gif) {
      doc_.InPopup = true;
      bool flag = false;
      // With PalPrompt on, SaveOptionsPrompt asks about transparency later, so the question is
      // left out here.
      if (!s.PalPrompt)
        flag =
            AskYesNo("GIF Format",
                     "Do you wish to save this file as a transparent GIF?\rNOTE: The Paper color will be used as the "
                     "transparent color.");
      doc_.InPopup = false;
      SaveAnimationGif(name, 0, flag);
      written = true;
    } else {
      written = WriteByExtension(name, 0, false);
    }
  } catch (const ESaveStopped&) {
    // The exception may have skipped the line that clears this flag, so both handlers clear it.
    doc_.InPopup = false;
    return false;
  } catch (const std::exception& e) {
    doc_.InPopup = false;
    ShowExceptionMessage(e);
    return false;
  }
  if (written) doc_.Modified = false;
  return written;
}

// Asks for a name, writes by its extension and, on success, gives the document that name.
bool TAnimationWriter::SaveAnimationAs() {
  TSaveSettings& s = host_.SaveSettings();
  const std::string caption = doc_.windowTitle().toStdString();
  TSaveRequest request;
  request.Title = "Save animation as...";
  request.InitialDir = s.SaveImageDir;
  request.FileName = FileExistsAny(caption) ? caption : "Untitled.GIF";
  request.Filter = FileFilter(s.UseMVStyle ? TFileFilter::AnimationSaveSelector : TFileFilter::AnimationSaveDialog);
  // The dialog's answer comes back in the request itself: the file name and the option bits.
  if (!host_.ChooseSaveName(request)) return false;
  std::string name = request.FileName;
  if (UpperExtension(name).empty()) name += ".GIF";
  if (FileExistsAny(name) && !AskYesNo("Save Animation", "Replace existing: " + name + "?")) return false;
  const auto slash = name.find_last_of('/');
  // The folder is remembered before writing, so it is kept even when the save fails.
  if (slash != std::string::npos) s.SaveImageDir = name.substr(0, slash);
  bool written = false;
  try {
    written = WriteByExtension(name, request.Options, (request.Options & 1) != 0);
    if (!written && s.UseMVStyle && !UpperExtension(name).empty()) {
      // A format without an animation writer goes to the ordinary document saver. Its result is
      // returned at once, so the title, recent list and Modified flag are not changed by the steps
      // below.
      written = TDocumentSaver(doc_, host_).SaveDocumentAs(smSaveNamed, name);
      return written;
    }
  } catch (const ESaveStopped&) {
    return false;
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
    return false;
  }
  if (written) {
    doc_.setWindowTitle(QString::fromStdString(name));
    host_.AddRecentFile(name);
    doc_.Modified = false;
  }
  return written;
}

}  // namespace brm
