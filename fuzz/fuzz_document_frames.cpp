// deps: brm_document
// corpus: images/gif images/tiff crashers tests/data/avi tests/data/seeds/layered
// The opener on arbitrary files of the formats it builds from frames and layers (GIF, TIFF, AVI,
// the layered file; chosen by the file's first bytes, so that the seeds stay what they are), with
// the editor's own limits: it makes a document within the budget of the file's bytes or refuses
// the file with a message; no exception leaves it.
#include <QApplication>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "../tests/document/document_host_double.h"
#include "codecs/tif_lzw.h"
#include "document/child_form.h"
#include "document/image_opener.h"
#include "fuzz_document_app.h"
#include "fuzz_input_file.h"
#include "platform/alerts.h"
#include "platform/exceptions.h"
#include "raster/bitmap_layer.h"
#include "shared/dialogs/media_dialog.h"

namespace {

const char* ExtensionOf(const uint8_t* data, size_t size) {
  if (size >= 4 && std::memcmp(data, "GIF8", 4) == 0) return ".gif";
  if (size >= 2 && (std::memcmp(data, "II", 2) == 0 || std::memcmp(data, "MM", 2) == 0)) return ".tif";
  if (size >= 4 && std::memcmp(data, "RIFF", 4) == 0) return ".avi";
  return ".brml";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static QApplication& app = FuzzDocumentApp();
  static const bool installed = (brm::InstallLzwCodecs(), true);
  static int32_t prompts = 0;
  static const bool answered = (brm::SetPromptAnswerer([](const brm::TUserPrompt&) {
                                  ++prompts;
                                  return brm::mrOk;
                                }),
                                true);
  static brm::testing_tools::TDocumentHostDouble host;
  (void)app;
  (void)installed;
  (void)answered;
  TFuzzInputFile file(data, size, ExtensionOf(data, size));
  if (file.Path().empty()) return 0;
  brm::TOpenerEnvironment env;
  env.DocumentHost = &host;
  env.TempDir = FuzzTempRoot();
  env.ShowProgressWindows = false;
  env.ShowSubRange = [](brm::TMediaform&) {};  // the whole range
  prompts = 0;
  const char* extension = ExtensionOf(data, size);
  std::unique_ptr<brm::TChildForm> doc;
  try {
    doc.reset(brm::OpenImageFile(env, file.Path()));
  } catch (const brm::EInOutError& e) {
    // The layered file's read error, which the Open command reports.
    if (std::strcmp(extension, ".brml") != 0 || e.ErrorCode != 100) std::abort();
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "an exception left the opener: %s\n", e.what());
    std::abort();
  }
  host.Log.clear();
  if (!doc) {
    // A refused file says so.
    if (prompts == 0) std::abort();
    return 0;
  }
  int64_t pixels = 0;
  for (int32_t i = 0; i < doc->ImageLayerCount(); ++i) {
    const brm::TBitmap32* b = doc->ImageLayer(i)->Bitmap();
    pixels += int64_t(b->Width()) * b->Height();
  }
  // Frames and layers together within the budget of the file's bytes (a still picture is
  // budgeted by its reader).
  if ((doc->IsAnimation == 1 || doc->ImageLayerCount() > 1) && !brm::DocumentFitsFile(pixels, size)) std::abort();
  if (!doc->AudioFile.empty()) std::remove(doc->AudioFile.c_str());
  return 0;
}
