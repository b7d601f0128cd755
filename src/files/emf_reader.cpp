// Enhanced metafiles through the metafile-to-vector converter and the vector renderer.
#include "files/emf_reader.h"

#include <dlfcn.h>
#include <emf2svg.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "codecs/picture_io.h"
#include "files/vector_renderer/vector_renderer.h"
#include "platform/byte_order.h"
#include "platform/exceptions.h"

namespace brm {

namespace {

[[noreturn]] void Fail(const std::string& reason) { throw EInvalidGraphic("Invalid image: EMF: " + reason); }

constexpr uint32_t kHeaderRecord = 1, kEofRecord = 14, kSignature = 0x464D4520u;  // " EMF"
// The longest side a drawing is rendered at: larger bounds are scaled down to it.
constexpr int64_t kMaxSide = 16384;

// The converter trusts many of a record's own counts, so it runs in a child process: a file that
// makes it fault or hang fails the read instead of taking the program with it. The child is
// long-lived (a folder of pictures pays for one fork, not one a file) and loads the converter
// privately: its metafile library exports names that the WMF delegate of the outside imaging
// library also defines, and linking it into the program would bind that delegate's calls to it.
constexpr const char* kConverterLibrary = "libemf2svg.so.1";
constexpr int kConvertMilliseconds = 5000;

// A request: the picture's width and height (8 bytes each), then the metafile.
std::string EmfRequest(const uint8_t* data, size_t bytes, int64_t width, int64_t height) {
  std::string request(16 + bytes, '\0');
  std::memcpy(request.data(), &width, 8);
  std::memcpy(request.data() + 8, &height, 8);
  if (bytes) std::memcpy(request.data() + 16, data, bytes);
  return request;
}

// Runs in the converter child: the request to the drawing's vector text.
bool ConvertWithLibrary(const std::string& request, std::string& svgText) {
  static void* const library = dlopen(kConverterLibrary, RTLD_NOW | RTLD_LOCAL);
  if (!library || request.size() < 16) return false;
  static const auto convert = reinterpret_cast<decltype(&emf2svg)>(dlsym(library, "emf2svg"));
  if (!convert) return false;
  int64_t width = 0, height = 0;
  std::memcpy(&width, request.data(), 8);
  std::memcpy(&height, request.data() + 8, 8);
  generatorOptions options{};
  char nameSpace[] = "";
  options.nameSpace = nameSpace;
  options.svgDelimiter = true;
  options.emfplus = true;
  options.imgWidth = double(width);
  options.imgHeight = double(height);
  char* svg = nullptr;
  size_t length = 0;
  const int ok = convert(const_cast<char*>(request.data() + 16), request.size() - 16, &svg, &length, &options);
  if (ok && svg) svgText.assign(svg, length);
  std::free(svg);
  return ok && !svgText.empty();
}

// The vector renderer module, loaded by the first drawing rendered: the one beside the program,
// else the one the build made. nullptr when neither loads.
TBrmRenderVectorDrawing VectorRenderer() {
  static const TBrmRenderVectorDrawing render = []() -> TBrmRenderVectorDrawing {
    std::string beside;
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
      beside.assign(self, size_t(n));
      beside = beside.substr(0, beside.rfind('/') + 1) + BRM_VECTOR_RENDERER_NAME;
    }
    for (const std::string& path : {beside, std::string(BRM_VECTOR_RENDERER_BUILT)}) {
      if (path.empty()) continue;
      if (void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))
        if (auto entry = reinterpret_cast<TBrmRenderVectorDrawing>(dlsym(module, "BrmRenderVectorDrawing")))
          return entry;
    }
    return nullptr;
  }();
  return render;
}

// A counted area of the header (description, pixel format) must lie inside the header record.
void CheckHeaderArea(uint32_t count, uint32_t offset, uint32_t unit, uint32_t headerSize) {
  if (count == 0 && offset == 0) return;
  if (offset < 88 || offset > headerSize || offset == headerSize || uint64_t(count) * unit > headerSize - offset)
    Fail("the header's description or pixel format lies outside it");
}

}  // namespace

TConverterProcess& EmfConverter() {
  // Never destroyed: the child ends with the program, which closes its end of the socket.
  static TConverterProcess* const converter = new TConverterProcess(ConvertWithLibrary, kConvertMilliseconds);
  return *converter;
}

TRawImage ReadEmfStream(const uint8_t* data, size_t size, TPictureFacts* facts, int64_t maxPixels) {
  return ReadEmfStream(data, size, facts, EmfConverter(), maxPixels);
}

TRawImage ReadEmfStream(const uint8_t* data, size_t size, TPictureFacts* facts, TConverterProcess& converter,
                        int64_t maxPixels) {
  if (size < 88 || LoadU32LE(data) != kHeaderRecord || LoadU32LE(data + 40) != kSignature)
    Fail("the file has no metafile header");
  const uint32_t headerSize = LoadU32LE(data + 4);
  const uint32_t bytes = LoadU32LE(data + 48);
  if (headerSize < 88 || headerSize > size || headerSize % 4 != 0) Fail("the header size is damaged");
  if (bytes > size || bytes < headerSize) Fail("the file is shorter than its header says");
  CheckHeaderArea(LoadU32LE(data + 60), LoadU32LE(data + 64), 2, headerSize);
  if (headerSize >= 100) CheckHeaderArea(LoadU32LE(data + 88), LoadU32LE(data + 92), 1, headerSize);
  // Every record must lie inside the file and the last must end it.
  bool ended = false;
  for (size_t pos = 0; pos < bytes;) {
    if (bytes - pos < 8) Fail("a record is cut short");
    const uint32_t type = LoadU32LE(data + pos), length = LoadU32LE(data + pos + 4);
    if (length < 8 || length % 4 != 0 || length > bytes - pos) Fail("a record overruns the file");
    pos += length;
    if (type == kEofRecord) {
      ended = true;
      break;
    }
  }
  if (!ended) Fail("the records have no end");
  const int64_t left = int32_t(LoadU32LE(data + 8)), top = int32_t(LoadU32LE(data + 12));
  const int64_t right = int32_t(LoadU32LE(data + 16)), bottom = int32_t(LoadU32LE(data + 20));
  const int64_t boundsWidth = right - left + 1, boundsHeight = bottom - top + 1;  // the bounds are inclusive
  // Drawn at the bounds' size within the budget and the longest side, else scaled down to fit.
  const double longest = double(std::max(boundsWidth, boundsHeight));
  const double toSide = longest > double(kMaxSide) ? double(kMaxSide) / longest : 1.0;
  int32_t fitWidth = 0, fitHeight = 0;
  if (boundsWidth < 1 || boundsHeight < 1 ||
      !FitVectorSize(double(boundsWidth) * toSide, double(boundsHeight) * toSide, maxPixels, fitWidth, fitHeight))
    Fail("bounds of " + std::to_string(boundsWidth) + " x " + std::to_string(boundsHeight));
  const int64_t width = fitWidth, height = fitHeight;

  TConverterProcess::TResult converted = converter.Convert(EmfRequest(data, bytes, width, height));
  if (converted.Status == TConverterProcess::TStatus::NotStarted) Fail("cannot start the converter");
  if (converted.Status == TConverterProcess::TStatus::TimedOut) Fail("the drawing takes too long to convert");
  if (converted.Status != TConverterProcess::TStatus::Done || converted.Answer.empty())
    Fail("the drawing cannot be converted");
  // The vector drawing is rendered on white at the picture's size by the renderer module.
  const TBrmRenderVectorDrawing render = VectorRenderer();
  if (!render) Fail("the vector renderer cannot be loaded");
  TRawImage img;
  img.Width = int32_t(width);
  img.Height = int32_t(height);
  img.BitsPerPixel = 24;
  img.Pixels.ResizeForOverwrite(size_t(width) * size_t(height));
  const std::string& svg = converted.Answer;
  const int rendered = render(svg.data(), svg.size(), int32_t(width), int32_t(height), img.Pixels.data());
  if (rendered == kVectorOtherSize) Fail("the drawing has another size");
  if (rendered != kVectorRendered) Fail("the drawing cannot be rendered");
  if (facts) {
    TPictureFacts f;
    // The reference device gives the density: its pixels over its millimetres.
    const uint32_t devX = LoadU32LE(data + 72), mmX = LoadU32LE(data + 80);
    const uint32_t devY = LoadU32LE(data + 76), mmY = LoadU32LE(data + 84);
    // A drawing scaled down has its density scaled with it.
    const double scaleX = double(width) / double(boundsWidth), scaleY = double(height) / double(boundsHeight);
    if (devX > 0 && mmX > 0) f.DpiX = int32_t(std::lround(devX * 25.4 / mmX * scaleX));
    if (devY > 0 && mmY > 0) f.DpiY = int32_t(std::lround(devY * 25.4 / mmY * scaleY));
    *facts = std::move(f);
  }
  return img;
}

}  // namespace brm
