// The Effects menu's effect items and the effects dialog over the active document.
#include <QAction>
#include <QMenu>

#include "commands/effects_menu.h"
#include "document/edit_target.h"
#include "effects/frame/effect_run.h"
#include "effects/frame/effects_form.h"
#include "mainwindow/main_documents.h"
#include "mainwindow/main_form.h"
#include "palettes/library_form.h"

namespace brm {

// Adds one action per effect item to the submenu named by the item. The command actions must
// already exist in the order of CommandTable, because a row's index also selects its action.
// Clearing EffectItems forgets the pointers but removes no action from the menus, so a second call
// would add them again.
void TMainForm::BuildEffectsMenu() {
  EffectItems.clear();
  for (const TEffectMenuItem& item : EffectMenuItems()) {
    QAction* submenu = nullptr;
    const std::vector<TCommand>& table = CommandTable();
    for (size_t i = 0; i < table.size() && i < commandActions_.size(); ++i)
      if (std::string(table[i].Name) == item.Submenu) submenu = commandActions_[i];
    // An item whose submenu has no matching command, or whose action has no menu, is skipped and
    // gets no entry in EffectItems.
    if (!submenu || !submenu->menu()) continue;
    QAction* action = submenu->menu()->addAction(item.Caption);
    action->setProperty("Tag", item.Tag);
    const int32_t tag = item.Tag;
    connect(action, &QAction::triggered, this, [this, tag] {
      DoEffect(tag);
      UpdateCommandStates();
    });
    EffectItems.push_back(action);
  }
  connect(Effects1, &QMenu::aboutToShow, this, [this] { Effects1Click(); });
}

void TMainForm::Effects1Click() { UpdateCommandStates(); }

void TMainForm::DoEffect(int32_t page) {
  TEditTarget* doc = ActiveTarget();
  if (!doc) return;
  TEffectsEnvironment env;
  env.TextureDir = TMainSettings::TextureDir;
  env.PluginDir = TMainSettings::PluginDir;
  env.ImageDir = TMainSettings::ImageDir;
  env.StampChanged = [this](const TBitmap32& stamp) {
    if (StampIndex >= 0 && size_t(StampIndex) < Bitmap32List2.size()) Bitmap32List2[size_t(StampIndex)]->Assign(&stamp);
    ForgetStampLibraryIndex(StampIndex);
    documentHost_->StampInverted(stamp);
  };
  // Declared outside the callbacks because they hold it by reference while the effects dialog
  // runs.
  TStampList chosen;
  env.Prepare = [this, &chosen](TEffectsForm& form) {
    // The clip-art library: the stamp chosen there becomes the current stamp.
    form.ChooseClipArt = [this, &chosen, &form] {
      TLibraryForm library(&form, &chosen);
      if (RunDialog(library) != 1 || chosen.Items.empty()) return;
      // An index outside the list falls back to the first item; the empty list has already
      // returned above.
      const size_t index = chosen.Index >= 0 && size_t(chosen.Index) < chosen.Items.size() ? size_t(chosen.Index) : 0;
      UseAsStamp(chosen.Items[index]->Bitmap);
    };
    form.ClipArt = [this] {
      std::vector<const TBitmap32*> stamps;
      if (StampIndex >= 0 && size_t(StampIndex) < Bitmap32List2.size())
        stamps.push_back(Bitmap32List2[size_t(StampIndex)].get());
      return stamps;
    };
  };
  env.Pages = EffectPages;
  // RunEffectsDialog, when set, replaces the modal display and supplies its result.
  env.Run = [this](TEffectsForm& form) { return RunEffectsDialog ? RunEffectsDialog(form) : form.ShowModal(); };
  // The qualifier is needed because the member DoEffect hides the free function. The folders are
  // copied back from env after it returns, whatever the outcome.
  brm::DoEffect(doc, page, env, this);
  // The browse buttons store their folder at once, OK both folders.
  TMainSettings::TextureDir = env.TextureDir;
  TMainSettings::PluginDir = env.PluginDir;
}

}  // namespace brm
