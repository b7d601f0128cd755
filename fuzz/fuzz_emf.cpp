// deps: brm_files
// corpus: tests/data/seeds/emf
// The enhanced-metafile reader: records that overrun the file or a drawing that cannot be
// rendered raise the program's own exception; anything read is a whole picture. The drawing's text
// needs the fonts of a running application, as in the editor.
#include <QGuiApplication>
#include <cstdint>
#include <cstdlib>

#include "files/emf_reader.h"
#include "platform/exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static int argc = 1;
  static char name[] = "fuzz";
  static char* argv[] = {name, nullptr};
  static const bool platform = (setenv("QT_QPA_PLATFORM", "offscreen", 0), true);
  static QGuiApplication app(argc, argv);
  (void)platform;
  try {
    const brm::TRawImage img = brm::ReadEmfStream(data, size);
    if (img.Width <= 0 || img.Height <= 0 || img.Pixels.size() != size_t(img.Width) * size_t(img.Height)) std::abort();
  } catch (const brm::Exception&) {
  }
  return 0;
}
