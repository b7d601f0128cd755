// "Plugins": the plug-in folder and the plug-ins found in it. Without a host the list stays empty
// and Apply has nothing to run, so the picture stays as it was; no work file is made.
#include "effects/catalogue/plugins.h"

#include "effects/catalogue/page_helpers.h"

#include "effects/catalogue/catalogue.h"

namespace brm {

std::vector<std::string> TPluginHost::Enumerate(const std::string& folder) {
  (void)folder;
  if (!IsAvailable()) return {};
  return {};
}

namespace {

TEffectPage MakePluginsPage() {
  TEffectPage page;
  page.Caption = "Plugins";
  const TEffectControl note =
      effect_pages::Label("Label125",
                          "Glintmere uses standard plug-ins written for Adobe Photoshop, JASC PaintShop Pro, Corel "
                          "PhotoPaint, and many other graphics applications");
  TEffectControl folder;
  folder.Kind = TEffectControlKind::PluginFolder;
  folder.Name = "ListBox3";
  folder.Echo = "Edit3";
  folder.Caption = "Plugin Directory:";
  folder.Redraws = false;
  page.Controls = {note, folder};
  page.ResultIn = TEffectResultPlace::Result;
  // Only a listed plug-in can run, and none is ever listed without a host.
  page.Apply = [](TEffectImages&, TBitmap32&, const TEffectValues&, const TEffectContext&) {};
  return page;
}

}  // namespace

const TEffectPage& PluginsPage() {
  static const TEffectPage page = MakePluginsPage();
  return page;
}

}  // namespace brm
