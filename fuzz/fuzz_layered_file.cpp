// deps: brm_document
// corpus: tests/data/seeds/layered
// The layered-file reader on arbitrary bytes, into a new document window: it reads the file or
// refuses it with the read error; nothing else may leave it.
#include <QApplication>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "../tests/document/document_host_double.h"
#include "document/child_form.h"
#include "document/layered_file.h"
#include "platform/exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static int argc = 1;
  static char name[] = "fuzz";
  static char* argv[] = {name, nullptr};
  static const bool platform = (setenv("QT_QPA_PLATFORM", "offscreen", 0), true);
  static QApplication app(argc, argv);
  (void)platform;
  brm::testing_tools::TDocumentHostDouble host;
  host.S.UndoLevels = 2;
  auto form = std::make_unique<brm::TChildForm>(&host);
  form->setAttribute(Qt::WA_DeleteOnClose, false);
  try {
    brm::DecodeLayeredFile(*form, data, size);
  } catch (const brm::EInOutError& e) {
    if (e.ErrorCode != 100) std::abort();
  }
  return 0;
}
