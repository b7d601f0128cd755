// Reading through the outside imaging library (in-process, allow-listed coders, limits set in
// code) and through Ghostscript (a child process in its safe mode).
//
// The library is not linked: it is loaded (with the many libraries it needs) the first time one
// of its formats is read, so that a program that never reads one starts without it.
#include "codecs/magick_bridge.h"

#include <dlfcn.h>
#include <magick/MagickCore.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>
#include <type_traits>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "codecs/picture_io_internal.h"
#include "platform/exceptions.h"

extern char** environ;

namespace brm {

namespace {

// The library's entry points this file calls, looked up when the library is loaded.
struct TMagickCalls {
  decltype(&::MagickCoreGenesis) MagickCoreGenesis;
  decltype(&::AcquireExceptionInfo) AcquireExceptionInfo;
  decltype(&::DestroyExceptionInfo) DestroyExceptionInfo;
  decltype(&::SetMagickSecurityPolicy) SetMagickSecurityPolicy;
  decltype(&::SetMagickResourceLimit) SetMagickResourceLimit;
  decltype(&::ExportImagePixels) ExportImagePixels;
  decltype(&::AcquireImageInfo) AcquireImageInfo;
  decltype(&::DestroyImageInfo) DestroyImageInfo;
  decltype(&::CopyMagickString) CopyMagickString;
  decltype(&::BlobToImage) BlobToImage;
  decltype(&::DestroyImageList) DestroyImageList;
  decltype(&::TransformImageColorspace) TransformImageColorspace;
};

// Loads the library once; nullptr when it or one of the entry points is missing.
const TMagickCalls* LoadLibrary() {
  static const TMagickCalls* const calls = []() -> const TMagickCalls* {
    void* library = dlopen(BRM_MAGICKCORE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!library) return nullptr;
    static TMagickCalls c;
    bool all = true;
    auto find = [&](auto& entry, const char* name) {
      entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(dlsym(library, name));
      all = all && entry != nullptr;
    };
    find(c.MagickCoreGenesis, "MagickCoreGenesis");
    find(c.AcquireExceptionInfo, "AcquireExceptionInfo");
    find(c.DestroyExceptionInfo, "DestroyExceptionInfo");
    find(c.SetMagickSecurityPolicy, "SetMagickSecurityPolicy");
    find(c.SetMagickResourceLimit, "SetMagickResourceLimit");
    find(c.ExportImagePixels, "ExportImagePixels");
    find(c.AcquireImageInfo, "AcquireImageInfo");
    find(c.DestroyImageInfo, "DestroyImageInfo");
    find(c.CopyMagickString, "CopyMagickString");
    find(c.BlobToImage, "BlobToImage");
    find(c.DestroyImageList, "DestroyImageList");
    find(c.TransformImageColorspace, "TransformImageColorspace");
    return all ? &c : nullptr;
  }();
  return calls;
}

[[noreturn]] void InvalidImage(const std::string& why) {
  throw EInvalidGraphic(why.empty() ? std::string("Invalid image") : "Invalid image: " + why);
}

// Started once: the library, its security policy (no coder and no delegate but the allowed
// ones; DIB and MIFF are what the metafile coder draws embedded bitmaps through, and are never
// asked for by name) and its resource limits. Raises when the library is not installed.
const TMagickCalls& StartLibrary() {
  const TMagickCalls* library = LoadLibrary();
  if (!library) InvalidImage("the imaging library is not installed");
  const TMagickCalls& m = *library;
  static std::once_flag once;
  std::call_once(once, [&m] {
    m.MagickCoreGenesis(nullptr, MagickFalse);
    ExceptionInfo* ex = m.AcquireExceptionInfo();
    m.SetMagickSecurityPolicy(
        "<policymap>"
        "<policy domain=\"delegate\" rights=\"none\" pattern=\"*\"/>"
        "<policy domain=\"coder\" rights=\"none\" pattern=\"*\"/>"
        "<policy domain=\"coder\" rights=\"read\" pattern=\"{WMF,WPG,SGI,RLA,CUT,PCD,PSD,WBMP,DIB}\"/>"
        "<policy domain=\"coder\" rights=\"read|write\" pattern=\"MIFF\"/>"
        "<policy domain=\"path\" rights=\"none\" pattern=\"@*\"/>"
        "</policymap>",
        ex);
    m.DestroyExceptionInfo(ex);
    m.SetMagickResourceLimit(MemoryResource, MagickSizeType(MagickMaxMemory));
    m.SetMagickResourceLimit(MapResource, MagickSizeType(MagickMaxMemory));
    m.SetMagickResourceLimit(DiskResource, MagickSizeType(MagickMaxMemory));
    m.SetMagickResourceLimit(AreaResource, MagickSizeType(MagickMaxPixels));
    m.SetMagickResourceLimit(WidthResource, MagickSizeType(MagickMaxSide));
    m.SetMagickResourceLimit(HeightResource, MagickSizeType(MagickMaxSide));
    m.SetMagickResourceLimit(ThreadResource, 1);
  });
  return m;
}

TRawImage FromMagick(const TMagickCalls& m, Image* image, TPictureFacts* facts) {
  const size_t w = image->columns, h = image->rows;
  if (w == 0 || h == 0 || int64_t(w) * int64_t(h) > MaxPicturePixels) InvalidImage("the picture has no usable size");
  // Photo-CD pictures come in YCC, some Photoshop files in CMYK or Lab: the pixels are handed over
  // in sRGB, as the library's own command line writes them.
  if (image->colorspace != sRGBColorspace && image->colorspace != RGBColorspace &&
      image->colorspace != GRAYColorspace && image->colorspace != UndefinedColorspace &&
      !m.TransformImageColorspace(image, sRGBColorspace))
    InvalidImage("the picture's colours cannot be converted");
  TRawImage img;
  img.Width = int32_t(w);
  img.Height = int32_t(h);
  img.Pixels.resize(w * h);
  ExceptionInfo* ex = m.AcquireExceptionInfo();
  // "BGRA" bytes in memory are TColor32 words on a little-endian machine.
  const MagickBooleanType ok = m.ExportImagePixels(image, 0, 0, w, h, "BGRA", CharPixel, img.Pixels.data(), ex);
  const std::string reason = ex->reason ? ex->reason : "";
  m.DestroyExceptionInfo(ex);
  if (!ok) InvalidImage(reason);
  img.HasAlpha = image->matte != MagickFalse;
  const bool paletted = image->storage_class == PseudoClass && image->colors > 0 && image->colors <= 256;
  img.BitsPerPixel = paletted ? 8 : int(std::min<size_t>(image->depth, 16)) * (img.HasAlpha ? 4 : 3);
  if (facts) {
    TPictureFacts f;
    f.BitsPerSample = paletted ? 8 : int(std::min<size_t>(image->depth, 16));
    f.SamplesPerPixel = paletted ? 1 : img.HasAlpha ? 4 : 3;
    if (paletted)
      for (size_t i = 0; i < image->colors; ++i) {
        const PixelPacket& c = image->colormap[i];
        f.Palette.push_back(0xFF000000u | uint32_t(ScaleQuantumToChar(c.red)) << 16 |
                            uint32_t(ScaleQuantumToChar(c.green)) << 8 | ScaleQuantumToChar(c.blue));
      }
    const double toInch = image->units == PixelsPerCentimeterResolution ? 2.54 : 1.0;
    if (image->units != UndefinedResolution && image->x_resolution > 0 && image->x_resolution < 1e6) {
      f.DpiX = int32_t(std::lround(image->x_resolution * toInch));
      f.DpiY = int32_t(std::lround(image->y_resolution * toInch));
    }
    *facts = std::move(f);
  }
  return img;
}

}  // namespace

TRawImage ReadWithMagick(const uint8_t* data, size_t size, const char* coder, TPictureFacts* facts) {
  if (!coder) throw EInvalidGraphic("Unsupported format");
  const TMagickCalls& m = StartLibrary();
  ImageInfo* info = m.AcquireImageInfo();
  ExceptionInfo* ex = m.AcquireExceptionInfo();
  // The coder is named; the data come as a blob, so no file name is ever interpreted.
  m.CopyMagickString(info->filename, (std::string(coder) + ":picture").c_str(), MaxTextExtent);
  m.CopyMagickString(info->magick, coder, MaxTextExtent);
  info->number_scenes = 1;
  info->scene = 0;
  Image* image = m.BlobToImage(info, data, size, ex);
  std::string reason;
  if (ex->severity >= ErrorException) reason = ex->reason ? ex->reason : "";
  if (!image) {
    m.DestroyExceptionInfo(ex);
    m.DestroyImageInfo(info);
    InvalidImage(reason);
  }
  TRawImage img;
  try {
    if (!reason.empty() && ex->severity >= ErrorException && (image->columns == 0 || image->rows == 0))
      InvalidImage(reason);
    img = FromMagick(m, image, facts);
  } catch (...) {
    m.DestroyImageList(image);
    m.DestroyExceptionInfo(ex);
    m.DestroyImageInfo(info);
    throw;
  }
  // A coder that reported damage gives no picture, even when it made one.
  const bool damaged = ex->severity >= ErrorException;
  m.DestroyImageList(image);
  m.DestroyExceptionInfo(ex);
  m.DestroyImageInfo(info);
  if (damaged) InvalidImage(reason);
  return img;
}

namespace {

// A work file that is removed when it goes out of scope.
struct TWorkFile {
  std::string Path;
  TWorkFile() {
    std::string dir = std::filesystem::temp_directory_path().string();
    std::string pattern = dir + "/brm-page-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) throw EInOutError("Cannot create a work file", errno);
    close(fd);
    Path = name.data();
  }
  ~TWorkFile() { std::remove(Path.c_str()); }
};

}  // namespace

TRawImage ReadPostScript(const std::string& fileName, TPictureFacts* facts) {
  TWorkFile out;
  const std::string outputArg = "-sOutputFile=" + out.Path;
  std::vector<std::string> args = {
      "gs",           "-q",   "-dSAFER",         "-dBATCH", "-dNOPAUSE", "-dNOPROMPT", "-dEPSCrop", "-dFirstPage=1",
      "-dLastPage=1", "-r72", "-sDEVICE=ppmraw", outputArg, "-f",        fileName};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, "gs", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw EInvalidGraphic("PostScript support is not installed");
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(MagickGhostscriptSeconds);
  for (;;) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0) throw EInvalidGraphic("Invalid image");
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      InvalidImage("the page took too long to draw");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) InvalidImage("the PostScript could not be drawn");
  const std::vector<uint8_t> page = ReadPictureFileBytes(out.Path);
  if (page.empty()) InvalidImage("the PostScript drew no page");
  TRawImage img = ReadPnmStream(page.data(), page.size(), facts);
  if (facts) facts->DpiX = facts->DpiY = 72;
  return img;
}

}  // namespace brm
