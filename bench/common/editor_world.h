// What the benchmarks that drive the real main window share: a private set of user folders and
// settings, a new document made through File > New, and one world per program that goes away
// while the application still exists.
#pragma once

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QMdiArea>
#include <QSpinBox>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "document/child_form.h"
#include "mainwindow/main_form.h"
#include "mainwindow/new_image_form.h"
#include "platform/registry_store.h"

namespace brm::bench {

// A temporary folder holding the user's config, data, cache and work folders and the settings
// store, so that a benchmark never reads or writes the user's own; removed with the object.
struct TBenchFolders {
  std::string root;
  explicit TBenchFolders(const std::string& name) {
    std::string tmpl = "/tmp/brm_bench_" + name + "_XXXXXX";
    root = mkdtemp(tmpl.data());
    for (const char* sub : {"config", "data", "cache", "work"}) std::filesystem::create_directory(root + "/" + sub);
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root + "/cache").c_str(), 1);
    setenv("BRM_WORK_DIR", (root + "/work").c_str(), 1);
    brm::TRegistryStore::Instance().SetLocation(root + "/registry");
  }
  ~TBenchFolders() { std::filesystem::remove_all(root); }
  TBenchFolders(const TBenchFolders&) = delete;
  TBenchFolders& operator=(const TBenchFolders&) = delete;
};

// File > New of w x h (an animation when asked), made the active document.
inline brm::TChildForm* NewEditorDocument(brm::TMainForm& form, int32_t w, int32_t h, bool animation = false) {
  form.RunModal = [&](QDialog& d) {
    if (auto* f = dynamic_cast<brm::TNewForm*>(&d)) {
      f->SpinEdit1->setValue(w);
      f->SpinEdit2->setValue(h);
      f->CheckBox1->setChecked(animation);
    }
    return 1;
  };
  form.New1->trigger();
  form.RunModal = nullptr;
  auto* doc = dynamic_cast<brm::TChildForm*>(form.MDIClient->subWindowList().last());
  form.MDIClient->setActiveSubWindow(doc);
  return doc;
}

// The program's one world of type T, made at first use and gone while the application exists.
template <class T>
T& World() {
  static std::unique_ptr<T> world;
  if (!world) {
    world = std::make_unique<T>();
    qAddPostRoutine([] { world.reset(); });
  }
  return *world;
}

}  // namespace brm::bench
