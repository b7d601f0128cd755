/*
 * Turns a list of picture files into files of one chosen type and colour depth. A run settles
 * every target name in its constructor, then its own thread hands file indexes to the worker pool
 * through an atomic counter. Each worker reads, reduces and writes one file on its own and takes
 * the lock just to record the outcome. With a common palette, file 0 is converted alone first,
 * since the others need its palette. The caller polls for progress and waits for the end, after
 * which the error can be read.
 */
#include "publish/batch/batch_convert.h"

#include <algorithm>
#include <chrono>
#include <set>
#include <utility>

#include "codecs/color_quantize.h"
#include "codecs/format_table.h"
#include "codecs/picture_io.h"
#include "codecs/picture_params.h"
#include "files/image_pack.h"
#include "platform/exceptions.h"
#include "platform/file_names.h"
#include "platform/file_paths.h"
#include "platform/file_write.h"
#include "platform/worker_pool.h"

namespace brm {

namespace {

constexpr int32_t kFileTypeCount = int32_t(std::size(kConvertFileTypes));

bool IsType(const TConvertSettings& s, const char* type) {
  return s.FileType >= 0 && s.FileType < kFileTypeCount && std::string(kConvertFileTypes[s.FileType]) == type;
}

// The name without its extension (a leading dot belongs to the name).
std::string WithoutExtension(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  // In "/a.b/pic" the last dot lies before the name (2 against nameStart 5), and in "/pics/.ICO"
  // it sits exactly at nameStart; both paths come back unchanged.
  if (dot == std::string::npos || dot <= nameStart) return path;
  return path.substr(0, dot);
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// TColor32 (0xAARRGGBB) as the PNG writer's transparent colour (0x00BBGGRR).
uint32_t ToColorRef(TColor32 c) { return (c & 0xFFu) << 16 | (c & 0xFF00u) | ((c >> 16) & 0xFFu); }

}  // namespace

// An index outside the dialog's list falls back to no dithering.
int32_t ConvertReductionFlag(int32_t dither) {
  static const int32_t flags[] = {rfNoDither, rfBayer, rfBurkes, rfFloyd};
  return dither >= 0 && dither < 4 ? flags[dither] : rfNoDither;
}

// An index outside the list gives 0, which callers take as no colour reduction at all.
int32_t ConvertColourCount(int32_t colours) {
  static const int32_t counts[] = {2, 16, 256, 0};
  return colours >= 0 && colours < 4 ? counts[colours] : 0;
}

std::vector<std::string> ConvertOutputNames(const std::vector<std::string>& sources, const TConvertSettings& s) {
  const std::string type = s.FileType >= 0 && s.FileType < kFileTypeCount ? kConvertFileTypes[s.FileType] : "BMP";
  const std::string ext = "." + (s.UpperCaseExtension ? type : LowerText(type));
  std::set<std::string> taken;
  std::vector<std::string> out;
  out.reserve(sources.size());
  for (const std::string& source : sources) {
    const std::string stem = JoinPath(s.Destination, WithoutExtension(BaseName(source)));
    std::string name = stem + ext;
    // With type PNG, "/a/pic.bmp" and "/b/pic.jpg" become "pic.PNG" and "pic_2.PNG"; a third
    // source "pic_2.gif" then finds its own name taken and becomes "pic_2_2.PNG". Only names given
    // out in this list are checked, not files already in the folder.
    for (int32_t n = 2; taken.count(name) != 0; ++n) name = stem + "_" + std::to_string(n) + ext;
    taken.insert(name);
    out.push_back(name);
  }
  return out;
}

void ConvertImageFile(const std::string& source, const std::string& target, const TConvertSettings& s,
                      const std::vector<uint32_t>* mapOnto, std::vector<uint32_t>* chosen) {
  const TPictureFormat* format = FormatOfName(source);
  const bool icon = format && format->Id == TFormatId::Icon;
  TImagePackParams read;
  read.IconBackground = s.PaperColor | 0xFF000000u;
  read.GifFillColor = s.PaperColor | 0xFF000000u;
  TRawImage image;
  ReadImageFile(source, image, read);
  // The picture in 24 bits: what transparency it had is now the paper colour or its own colour.
  for (uint32_t& p : image.Pixels) p |= 0xFF000000u;

  TImagePackParams write;
  write.DpiX = read.DpiX;
  write.DpiY = read.DpiY;
  const int32_t colours = ConvertColourCount(s.Colours);
  if (colours > 0) {
    const int32_t flag = ConvertReductionFlag(s.Dither);
    // An empty mapOnto counts as none, so the file then gets a palette of its own.
    const TReducedImage reduced = mapOnto && !mapOnto->empty()
                                      ? ReduceToPalette(image.Pixels.data(), image.Width, image.Height, *mapOnto, flag)
                                      : ReduceColors(image.Pixels.data(), image.Width, image.Height, colours, flag);
    const std::vector<uint32_t> pixels = ExpandReduced(reduced);
    // The reduced colours go back into the 32-bit buffer, because both writers below take their
    // pixels from image.
    std::copy(pixels.begin(), pixels.end(), image.Pixels.begin());
    write.Palette = reduced.Palette;
    // The sample depth follows the palette size: 2 colours need 1 bit, 16 need 4 and 256 need 8.
    write.BitsPerSample = colours == 2 ? 1 : colours == 16 ? 4 : 8;
    write.SamplesPerPixel = 1;
    if (chosen) *chosen = reduced.Palette;
  } else {
    write.BitsPerSample = 8;
    write.SamplesPerPixel = 3;
  }
  write.GifTransparent = icon;
  write.GifTransparentColor = s.PaperColor;
  // An icon's GIF keeps a palette entry of its own for the paper colour, so that only pixels of
  // that colour become transparent: the writer chooses it from the reduced colours.
  if (icon && IsType(s, "GIF")) write.Palette.clear();
  write.PngBackground = s.PaperColor | 0xFF000000u;
  image.HasAlpha = false;

  ReplaceFileWith(target, [&](const std::string& newFile) {
    // The PNG writer wants the paper colour with red and blue swapped and no alpha: 0xFFFF8000
    // becomes 0x000080FF.
    if (IsType(s, "PNG"))
      SavePngFile(newFile, image.Pixels.data(), image.Width, image.Height, ToColorRef(s.PaperColor));
    else
      WriteImageFile(newFile, image, write);
  });
}

TConvertRun::TConvertRun(std::vector<std::string> sources, TConvertSettings settings)
    : sources_(std::move(sources)), settings_(std::move(settings)) {
  targets_ = ConvertOutputNames(sources_, settings_);
}

TConvertRun::~TConvertRun() {
  // The thread works on this object's members, and destroying a joinable std::thread ends the
  // program, so the destructor waits for files in progress.
  Stop();
  if (thread_.joinable()) thread_.join();
}

void TConvertRun::Start() {
  // The thread stays joinable until the destructor joins it, so a run starts once and later calls
  // do nothing.
  if (thread_.joinable()) return;
  thread_ = std::thread([this] { Run(); });
}

bool TConvertRun::WaitFor(int32_t milliseconds) {
  std::unique_lock<std::mutex> lock(lock_);
  // The predicate covers wakeups without cause and a run that ended before the call.
  return ended_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return finished_; });
}

void TConvertRun::Stop() { stop_ = true; }

std::string TConvertRun::LastSource() const {
  std::lock_guard<std::mutex> lock(lock_);
  return lastSource_;
}

// Runs on several workers at once; the conversion itself is outside the lock so that files proceed
// in parallel. Exceptions are stored here rather than let out into the pool.
void TConvertRun::ConvertAt(int32_t index, const std::vector<uint32_t>* mapOnto, std::vector<uint32_t>* chosen) {
  try {
    ConvertImageFile(sources_[size_t(index)], targets_[size_t(index)], settings_, mapOnto, chosen);
    std::lock_guard<std::mutex> lock(lock_);
    lastSource_ = sources_[size_t(index)];
    ++done_;
  } catch (...) {
    std::lock_guard<std::mutex> lock(lock_);
    // If file 5 fails and then file 3, the error of 3 replaces it; a later failure of 7 is
    // ignored.
    if (errorIndex_ < 0 || index < errorIndex_) {
      errorIndex_ = index;
      error_ = std::current_exception();
    }
    // An error also keeps new files from starting, which is why Stopped() looks at error_ as well.
    stop_ = true;
  }
}

void TConvertRun::Run() {
  const int32_t count = int32_t(sources_.size());
  std::vector<uint32_t> common;
  const bool shared = settings_.CommonPalette && ConvertColourCount(settings_.Colours) > 0;
  int32_t first = 0;
  if (shared && count > 0 && !stop_) {
    // The first file alone: its reduction chooses the palette every other file is mapped onto.
    ConvertAt(0, nullptr, &common);
    first = 1;
  }
  next_ = first;
  // With 3 files and a common palette, 2 remain, so at most 2 workers run. An empty list still
  // gives one worker, which finds no index below count.
  const int32_t workers = std::clamp(count - first, 1, std::max(1, WorkerCount()));
  ParallelFor(workers, 1, [&](int64_t, int64_t) {
    // The atomic increment gives each index to one worker. If file 0 failed, stop_ is already set
    // and nobody uses the unfinished palette.
    for (int32_t i; !stop_ && (i = next_++) < count;) ConvertAt(i, shared ? &common : nullptr, nullptr);
  });
  // Setting finished_ under the lock keeps a waiter from missing the notice between its check and
  // its sleep. It also makes error_ visible to a caller whose WaitFor returned true.
  std::lock_guard<std::mutex> lock(lock_);
  finished_ = true;
  ended_.notify_all();
}

}  // namespace brm
