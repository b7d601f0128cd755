#include "document/animation_writers.h"

#include <QApplication>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "codecs/picture_io.h"
#include "document/child_form.h"
#include "files/image_pack.h"
#include "platform/arith.h"
#include "platform/exceptions.h"
#include "platform/file_names.h"
#include "platform/file_write.h"
#include "raster/bitmap_layer.h"
#include "shared/controls/ruler.h"
#include "shared/dialogs/alert.h"
#include "shared/dialogs/ask.h"
#include "shared/palette.h"
#include "shared/shared_routines.h"
#include "views/image32.h"

namespace brm {

namespace {

// The program palette gets the paper colour at index 0; the entry nearest to it takes entry 0's
// old colour (at most index 15 in a sixteen-colour document).
void MovePaperColorToFront(TColor32 paper, int32_t depthCode) {
  if (!ProgramPalette || ProgramPalette->palPalEntry.empty()) return;
  auto& entries = ProgramPalette->palPalEntry;
  const int32_t limit = std::min<int32_t>(int32_t(entries.size()), depthCode == 1 ? 16 : 256);
  const int r = int((paper >> 16) & 255), g = int((paper >> 8) & 255), b = int(paper & 255);
  int32_t k = 0;
  long best = -1;
  for (int32_t i = 0; i < limit; ++i) {
    const auto& e = entries[size_t(i)];
    const long d = long(e.peRed - r) * (e.peRed - r) + long(e.peGreen - g) * (e.peGreen - g) +
                   long(e.peBlue - b) * (e.peBlue - b);
    if (best < 0 || d < best) best = d, k = i;
  }
  const TPaletteEntry old = entries[0];
  entries[0] = TPaletteEntry{uint8_t(r), uint8_t(g), uint8_t(b), 0};
  if (k != 0) entries[size_t(k)] = old;
}

int BitsOfDepth(int32_t depthCode) { return depthCode == 0 ? 1 : depthCode == 1 ? 4 : 8; }

void WriteBytes(const std::string& fileName, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(fileName.c_str(), "wb");
  if (!f) throw EInOutError("Cannot create file \"" + fileName + "\". " + std::strerror(errno), errno);
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (std::fclose(f) != 0 || !ok) throw EInOutError("Cannot write file \"" + fileName + "\"", 101);
}

}  // namespace

int32_t GifDelayOfFrameDelay(int32_t sixtieths) { return Round(double(sixtieths) * 100.0 / 60.0); }

int32_t GifLoopCountOfSetting(int32_t loop) { return loop > 1 ? loop - 1 : loop; }

void SetGifLoopBlock(std::vector<uint8_t>& gif, int32_t screenWidth, int32_t screenHeight, int32_t count) {
  if (gif.size() < 13 || std::memcmp(gif.data(), "GIF", 3) != 0) throw EInvalidGraphic("Invalid GIF file");
  std::memcpy(gif.data() + 3, "89a", 3);
  gif[6] = uint8_t(screenWidth), gif[7] = uint8_t(screenWidth >> 8);
  gif[8] = uint8_t(screenHeight), gif[9] = uint8_t(screenHeight >> 8);
  size_t at = 13;
  if (gif[10] & 0x80) at += 3u * (2u << (gif[10] & 7));
  if (at > gif.size()) throw EInvalidGraphic("Invalid GIF file");
  static const uint8_t kHead[] = {0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  if (gif.size() >= at + 19 && std::memcmp(gif.data() + at, kHead, sizeof kHead) == 0)
    gif.erase(gif.begin() + ptrdiff_t(at), gif.begin() + ptrdiff_t(at + 19));
  std::vector<uint8_t> block(kHead, kHead + sizeof kHead);
  const uint16_t c = uint16_t(std::clamp(count, 0, 0xFFFF));
  block.insert(block.end(), {0x03, 0x01, uint8_t(c), uint8_t(c >> 8), 0x00});
  gif.insert(gif.begin() + ptrdiff_t(at), block.begin(), block.end());
}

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
  for (size_t q = 16; q + 8 <= gif.size(); ++q)
    if (hit(q)) return true;
  return false;
}

bool StripFits(int32_t frameWidth, int32_t frameHeight, int32_t frames, bool vertical) {
  const int64_t length = int64_t(vertical ? frameHeight : frameWidth) * frames;
  const int64_t breadth = vertical ? frameWidth : frameHeight;
  return length <= 6000 && breadth <= 5000;
}

void TAnimationWriter::Backup() {
  TSaveSettings& s = host_.SaveSettings();
  const std::string caption = doc_.windowTitle().toStdString();
  if (s.SaveBackUp && FileExistsAny(caption)) {
    const auto slash = caption.find_last_of('/');
    host_.FileOp(caption, JoinPath(s.TempDir, "Backup of " + caption.substr(slash == std::string::npos ? 0 : slash + 1)),
                 false, 2);
  }
}

void TAnimationWriter::SaveAnimationGif(const std::string& fileName, uint32_t options, bool transparent) {
  TSaveSettings& s = host_.SaveSettings();
  transparent = transparent || (options & 1) != 0;
  const int32_t count = GifLoopCountOfSetting(s.Loop);
  Backup();
  const int32_t depth = doc_.ColorLabelTag;
  const int32_t dpiX = doc_.RsRuler1 ? doc_.RsRuler1->DPI() : 96;
  const int32_t dpiY = doc_.RsRuler2 ? doc_.RsRuler2->DPI() : 96;
  std::vector<TRawImage> frames;
  std::vector<TImagePackParams> params;
  auto add = [&](const TBitmap32& b, int32_t delay) {
    if (frames.empty() && transparent) MovePaperColorToFront(s.PaperColor, depth);
    frames.push_back(RawImageOfPicture(b));
    TImagePackParams p;
    p.Width = b.Width();
    p.Height = b.Height();
    p.DpiX = dpiX, p.DpiY = dpiY;
    p.BitsPerSample = BitsOfDepth(depth);
    p.SamplesPerPixel = 1;
    p.GifTransparent = transparent;
    p.GifTransparentColor = s.PaperColor;
    p.GifInterlaced = s.Interlace;
    p.GifDelayCs = GifDelayOfFrameDelay(delay);
    p.GifLoopCount = count;
    if (s.OptPal) p.Palette = ProgramPaletteColors(256);
    params.push_back(std::move(p));
  };
  TBitmap32 still;
  if (doc_.IsAnimation == 0) {
    FlattenImageLayers(doc_, still);
    add(still, doc_.ImageLayerCount() > 0 ? doc_.ImageLayer(0)->FrameDelay : 10);
  } else {
    const int32_t n = doc_.ImageLayerCount();
    for (int32_t i = 0; i < n; ++i) {
      add(*doc_.ImageLayer(i)->Bitmap(), doc_.ImageLayer(i)->FrameDelay);
      if (Stopped && Stopped(i + 1, n)) break;
    }
  }
  if (frames.empty()) throw EInvalidGraphic("The animation has no frames");
  const int32_t screenW = doc_.ImgView321->Bitmap()->Width() > 0 ? doc_.ImgView321->Bitmap()->Width() : frames[0].Width;
  const int32_t screenH = doc_.ImgView321->Bitmap()->Height() > 0 ? doc_.ImgView321->Bitmap()->Height() : frames[0].Height;
  ReplaceFileWith(fileName, [&](const std::string& newFile) {
    WriteGifAnimation(newFile, frames, params);
    std::vector<uint8_t> bytes = ReadPictureFileBytes(newFile);
    SetGifLoopBlock(bytes, screenW, screenH, count);
    if (s.Loop == 1) PatchLoopIdentifier(bytes);
    WriteBytes(newFile, bytes);
  });
}

void TAnimationWriter::SaveFrameGif(const std::string& fileName, uint32_t options, bool transparent) {
  TSaveSettings& s = host_.SaveSettings();
  transparent = transparent || (options & 1) != 0;
  if (!doc_.ActiveLayer) throw EInvalidGraphic("No frame to save");
  const int32_t depth = doc_.ColorLabelTag;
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

void TAnimationWriter::SaveAnimationTif(const std::string& fileName, uint32_t options) {
  TSaveSettings& s = host_.SaveSettings();
  Backup();
  const int32_t depth = doc_.ColorLabelTag;
  const int32_t n = doc_.ImageLayerCount();
  ReplaceFileWith(fileName, [&](const std::string& newFile) {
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
      p.SamplesPerPixel = depth == 2 || depth >= 4 ? 3 : 1;
      p.TiffAppend = i > 0;
      WriteImageFile(newFile, raw, p);
      if (Stopped && Stopped(i + 1, n)) break;
    }
  });
}

bool TAnimationWriter::SaveAnimationStrip(const std::string& fileName) {
  TSaveSettings& s = host_.SaveSettings();
  const bool vertical = AskVerticalHorizontal(
      "Saving Animation as BMP",
      "Note: All individual frames will be assembled into one\rcontinuous BMP file. This resulting BMP file will no\r"
      "longer be an animation so you may wish to resave\rit as an AVI or GIF file.\r\r"
      "Do you wish to assemble the frames vertically or\rhorizontally?");
  const int32_t n = doc_.ImageLayerCount();
  if (n == 0) return false;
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
    frame.Assign(doc_.ImageLayer(k)->Bitmap());
    frame.SetDrawMode(dmOpaque);
    frame.DrawToAt(&strip, vertical ? 0 : k * w, vertical ? k * h : 0);
  }
  WriteDocumentPicture(fileName, strip, doc_.ColorLabelTag, s, doc_.RsRuler1 ? doc_.RsRuler1->DPI() : 96,
                       doc_.RsRuler2 ? doc_.RsRuler2->DPI() : 96, false, 0);
  return true;
}

bool TAnimationWriter::WriteByExtension(const std::string& fileName, uint32_t options, bool transparent) {
  const std::string ext = UpperExtension(fileName);
  if (ext == ".GIF") {
    SaveAnimationGif(fileName, options, transparent);
    return true;
  }
  if (ext == ".TIF") {
    SaveAnimationTif(fileName, options);
    return true;
  }
  if (ext == ".BMP") return SaveAnimationStrip(fileName);
  if (ext == ".AVI") throw EInvalidGraphic("Writing AVI files is not available");
  return false;
}

bool TAnimationWriter::SaveAnimation() {
  TSaveSettings& s = host_.SaveSettings();
  std::string name = doc_.windowTitle().toStdString();
  if (!FileExistsAny(name)) return SaveAnimationAs();
  if (UpperExtension(name).empty()) name += ".GIF";
  host_.AddRecentFile(name);
  bool written = false;
  try {
    if (UpperExtension(name) == ".GIF") {
      doc_.InPopup = true;
      bool flag = false;
      if (!s.PalPrompt)
        flag = AskYesNo("GIF Format",
                        "Do you wish to save this file as a transparent GIF?\rNOTE: The Paper color will be used as the "
                        "transparent color.");
      doc_.InPopup = false;
      SaveAnimationGif(name, 0, flag);
      written = true;
    } else {
      written = WriteByExtension(name, 0, false);
    }
  } catch (const std::exception& e) {
    doc_.InPopup = false;
    ShowExceptionMessage(e);
    return false;
  }
  if (written) doc_.Modified = false;
  return written;
}

bool TAnimationWriter::SaveAnimationAs() {
  TSaveSettings& s = host_.SaveSettings();
  const std::string caption = doc_.windowTitle().toStdString();
  TSaveRequest request;
  request.Title = "Save animation as...";
  request.InitialDir = s.SaveImageDir;
  request.FileName = FileExistsAny(caption) ? caption : "Untitled.GIF";
  if (!host_.ChooseSaveName(request)) return false;
  std::string name = request.FileName;
  if (UpperExtension(name).empty()) name += ".GIF";
  if (FileExistsAny(name) && !AskYesNo("Save Animation", "Replace existing: " + name + "?")) return false;
  const auto slash = name.find_last_of('/');
  if (slash != std::string::npos) s.SaveImageDir = name.substr(0, slash);
  bool written = false;
  try {
    written = WriteByExtension(name, request.Options, (request.Options & 1) != 0);
    if (!written && s.UseMVStyle && !UpperExtension(name).empty()) {
      written = TDocumentSaver(doc_, host_).SaveDocumentAs(3, name);
      return written;
    }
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
