// deps: brm_document
// corpus: tests/data/seeds/layered
// The layered-file reader on arbitrary bytes, into a new document window: it reads the file or
// refuses it with the read error; nothing else may leave it.
#include <QApplication>
#include <QIcon>
#include <QProxyStyle>
#include <QStyleFactory>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>

#include "../tests/document/document_host_double.h"
#include "document/child_form.h"
#include "document/layered_file.h"
#include "platform/exceptions.h"

namespace {

// The window frame of every new document window asks the style for its title-bar icons, which the
// style decodes from its picture files each time; the frame is not what is fuzzed, so each icon is
// made once and handed out again.
class TIconCachingStyle : public QProxyStyle {
 public:
  TIconCachingStyle() : QProxyStyle(QStyleFactory::create("Fusion")) {}
  QIcon standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const override {
    auto it = icons_.find(icon);
    if (it == icons_.end()) it = icons_.emplace(icon, QProxyStyle::standardIcon(icon, option, widget)).first;
    return it->second;
  }

 private:
  mutable std::map<StandardPixmap, QIcon> icons_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static int argc = 1;
  static char name[] = "fuzz";
  static char* argv[] = {name, nullptr};
  static const bool platform = (setenv("QT_QPA_PLATFORM", "offscreen", 0), true);
  static QApplication app(argc, argv);
  static const bool styled = (QApplication::setStyle(new TIconCachingStyle), true);
  (void)platform;
  (void)styled;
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
