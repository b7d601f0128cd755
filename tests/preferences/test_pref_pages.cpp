// The preferences dialog's pages and its Help button: each page opens its own help topic.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTabWidget>
#include <vector>

#include "preferences/pref_form.h"

namespace brm {
namespace {

struct PrefPageCase {
  const char* Caption;
  int32_t Topic;
};

TEST(PrefPages, HelpOpensTheTopicOfThePageOnShow) {
  const std::vector<PrefPageCase> pages = {{"Interface ", 1562},       {"Start-Up", 1569},   {"Saving", 1563},
                                           {"Palette", 1564},          {"3D Objects", 1566}, {"Misc", 1565},
                                           {"File Association", 1561}, {"Cursors", 1567}};
  std::vector<int32_t> topics;
  TPrefServices services;
  services.ShowHelp = [&](int32_t topic) { topics.push_back(topic); };
  TPrefForm form(nullptr, services);
  ASSERT_EQ(form.PageControl1->count(), int(pages.size()));
  EXPECT_EQ(form.PageControl1->currentIndex(), 0);  // the dialog opens on its first page
  for (size_t i = 0; i < pages.size(); ++i) {
    SCOPED_TRACE(pages[i].Caption);
    EXPECT_EQ(form.PageControl1->tabText(int(i)).toStdString(), pages[i].Caption);
    form.PageControl1->setCurrentIndex(int(i));
    topics.clear();
    form.BitBtn6->click();
    EXPECT_EQ(topics, std::vector<int32_t>{pages[i].Topic});
  }
}

TEST(PrefPages, HelpWithoutAHelpServiceDoesNothing) {
  TPrefForm form(nullptr, TPrefServices{});
  form.PageControl1->setCurrentIndex(3);
  EXPECT_NO_THROW(form.BitBtn6->click());
}

}  // namespace
}  // namespace brm
