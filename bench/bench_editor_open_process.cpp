// deps: brm_mainwindow
// The whole-process driver of the editor's own open path:
//
//   brm_bench_editor_open_process <file>
//
// makes the editor's main window (offscreen, its settings in a folder of its own that is removed
// afterwards) and opens the file as File > Open does, then prints the document made (its size
// and layers) or the messages shown instead. `/usr/bin/time -v` around it gives the elapsed time
// and peak memory of opening a file, start-up included (run it on a small picture for that share).
#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>

#include "document/child_form.h"
#include "document/image_opener.h"
#include "mainwindow/main_form.h"
#include "platform/alerts.h"
#include "platform/registry_store.h"
#include "raster/bitmap_layer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <file>\n", argv[0]);
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  std::string pattern = (std::filesystem::temp_directory_path() / "brm_editor_open_XXXXXX").string();
  const std::string root = mkdtemp(pattern.data());
  for (const char* sub : {"config", "data", "cache", "work", "runtime"})
    std::filesystem::create_directory(root + "/" + sub);
  std::filesystem::permissions(root + "/runtime", std::filesystem::perms::owner_all);
  std::filesystem::permissions(root + "/work", std::filesystem::perms::owner_all);
  setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
  setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
  setenv("XDG_CACHE_HOME", (root + "/cache").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (root + "/runtime").c_str(), 1);
  setenv("BRM_WORK_DIR", (root + "/work").c_str(), 1);
  brm::TRegistryStore::Instance().SetLocation(root + "/registry");
  int code = 0;
  {
    QApplication app(argc, argv);
    brm::TPromptRecorder prompts;
    brm::TMainForm form(std::vector<std::string>{"brightmere"}, brm::TMainFormParts{});
    form.AdjustOpener = [](brm::TOpenerEnvironment& e) { e.ShowProgressWindows = false; };
    try {
      form.OpenImageFile(argv[1]);
    } catch (const std::exception& e) {
      std::printf("raised: %s\n", e.what());
      code = 1;
    }
    if (brm::TChildForm* doc = form.NewDocument) {
      const brm::TBitmap32* first = doc->ImageLayer(0)->Bitmap();
      std::printf("document %d x %d, %d layers\n", first->Width(), first->Height(), doc->ImageLayerCount());
    }
    for (const auto& r : prompts.Records) std::printf("message: %s\n", r.Text.c_str());
    // The memory the open document holds, and the peak of the opening.
    if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
      char line[256];
      while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, "VmRSS:", 6) == 0 || std::strncmp(line, "VmHWM:", 6) == 0) std::printf("%s", line);
      std::fclose(status);
    }
  }
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
  return code;
}
