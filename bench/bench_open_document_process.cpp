// deps: brm_mainwindow
// The whole-process driver of the opener's bounds:
//
//   brm_bench_open_document_process <file>
//
// starts the editor's main window (off screen) and opens the file through its Open path, as
// `brightmere <file>` does: the progress window shows for long loads and the sub-range dialog
// is answered with the whole range. Prints the document made (its size, its image layers and
// their pixels) or the message the user would see, then ends. Run under `/usr/bin/time -v` to
// see the elapsed time and the peak memory an opening costs.
#include <QApplication>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "document/child_form.h"
#include "document/image_opener.h"
#include "mainwindow/main_form.h"
#include "platform/alerts.h"
#include "raster/bitmap_layer.h"
#include "shared/dialogs/media_dialog.h"
#include "views/image32.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <file>\n", argv[0]);
    return 2;
  }
  QApplication app(argc, argv);
  brm::SetPromptAnswerer([](const brm::TUserPrompt& p) {
    std::printf("message: %s\n", p.Text.c_str());
    return brm::mrOk;
  });
  brm::TMainForm form(std::vector<std::string>{"brightmere"}, brm::TMainFormParts{});
  // The sub-range dialog: the whole range, as when the user presses OK.
  form.AdjustOpener = [](brm::TOpenerEnvironment& e) { e.ShowSubRange = [](brm::TMediaform&) {}; };
  try {
    form.OpenImageFile(argv[1]);
  } catch (const std::exception& e) {
    std::printf("exception: %s\n", e.what());
    return 1;
  }
  const brm::TChildForm* doc = form.NewDocument;
  if (!doc) {
    std::printf("no document\n");
    return 0;
  }
  int64_t pixels = 0;
  for (int32_t i = 0; i < doc->ImageLayerCount(); ++i) {
    const brm::TBitmap32* b = doc->ImageLayer(i)->Bitmap();
    pixels += int64_t(b->Width()) * b->Height();
  }
  std::printf("document %d x %d, %d image layers, %lld layer pixels (%.1f MB)\n", doc->ImgView321->Bitmap()->Width(),
              doc->ImgView321->Bitmap()->Height(), doc->ImageLayerCount(), static_cast<long long>(pixels),
              double(pixels) * 4 / 1048576.0);
  return 0;
}
