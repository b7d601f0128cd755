// The clip-art library's size label at the edges of its colour codes: 256 colours still show as a
// count, more than 256 as "16M", and 32-bit images by their depth.
#include <gtest/gtest.h>

#include <QLabel>

#include "files/icon_test_util.h"
#include "files/icons/icon_library.h"
#include "palettes/library_form.h"
#include "shared/settings_section.h"

namespace brm {
namespace {

using namespace icontest;

TEST(LibraryLabelBounds, EachColourDepthNamesItsOwnCode) {
  struct DepthCase {
    int Bits;
    const char* Label;
  };
  const DepthCase cases[] = {{1, "16x16x2"}, {4, "16x16x16"}, {8, "16x16x256"}, {24, "16x16x16M"}, {32, "16x16x32bit"}};
  TempDir dir;
  const std::string file = dir / "depths.icl";
  TLibChain chain;
  for (const DepthCase& c : cases) {
    const Bytes ico = IconFile({Solid(16, 16, c.Bits, c.Bits == 32 ? 0xFF204060u : 0u)});
    TMemoryStream s(ico);
    tLibRec* r = chain.Append();
    r->Icon.LoadFromStream(s);
    r->GroupId = 200 + c.Bits;
    r->Name = "D" + std::to_string(c.Bits);
  }
  WriteLibrary(file, chain);
  {
    TSettingsSection settings(HKEY_CURRENT_USER, LibrarySettingsKey, true);
    settings.WriteString("LibraryFile", file);
    settings.WriteString("LibWindow", "10,10,600,400");
  }

  TLibraryForm form;
  form.PaintBox1->resize(400, 200);
  form.LayoutGrid();
  ASSERT_EQ(form.IconCount, 5);
  for (int i = 0; i < 5; ++i) {
    form.GridMouseUp(form.CellOrigin(i) + QPoint(form.CellWidth / 2, form.CellHeight / 2), Qt::NoModifier);
    form.LayoutGrid();
    EXPECT_EQ(form.Label1->text().toStdString(), cases[i].Label) << cases[i].Bits << " bits";
  }
}

}  // namespace
}  // namespace brm
