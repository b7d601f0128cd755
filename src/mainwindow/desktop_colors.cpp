/*
 * Answers the platform's system colour queries from the Qt application palette. After
 * InstallDesktopColors registers the resolver, each query runs through DesktopSysColor, which
 * looks up a palette group and role in Roles and packs the resulting colour. The palette is
 * fetched anew on every call, so a later palette change shows in the next answer and nothing is
 * cached here.
 */
#include "mainwindow/desktop_colors.h"

#include <QGuiApplication>
#include <QPalette>

#include "platform/sys_colors.h"

namespace brm {

namespace {

// The group is kept beside the role because some entries differ only by it: index 2 is Highlight
// in the active group, index 3 the same role in the inactive one.
struct TRoleOf {
  QPalette::ColorGroup Group;
  QPalette::ColorRole Role;
};

// The palette role standing for each system colour index (0 scroll bar ... 30 menu bar).
const TRoleOf Roles[31] = {
    {QPalette::Active, QPalette::Mid},
    {QPalette::Active, QPalette::Window},
    {QPalette::Active, QPalette::Highlight},
    {QPalette::Inactive, QPalette::Highlight},
    {QPalette::Active, QPalette::Window},
    {QPalette::Active, QPalette::Base},
    {QPalette::Active, QPalette::Shadow},
    {QPalette::Active, QPalette::WindowText},
    {QPalette::Active, QPalette::Text},
    {QPalette::Active, QPalette::HighlightedText},
    {QPalette::Active, QPalette::Mid},
    {QPalette::Active, QPalette::Midlight},
    {QPalette::Active, QPalette::Dark},
    {QPalette::Active, QPalette::Highlight},
    {QPalette::Active, QPalette::HighlightedText},
    {QPalette::Active, QPalette::Button},
    {QPalette::Active, QPalette::Dark},
    {QPalette::Disabled, QPalette::Text},
    {QPalette::Active, QPalette::ButtonText},
    {QPalette::Inactive, QPalette::HighlightedText},
    {QPalette::Active, QPalette::Light},
    {QPalette::Active, QPalette::Shadow},
    {QPalette::Active, QPalette::Midlight},
    {QPalette::Active, QPalette::ToolTipText},
    {QPalette::Active, QPalette::ToolTipBase},
    {QPalette::Active, QPalette::Mid},
    {QPalette::Active, QPalette::Link},
    {QPalette::Active, QPalette::Highlight},
    {QPalette::Inactive, QPalette::Highlight},
    {QPalette::Active, QPalette::Highlight},
    {QPalette::Active, QPalette::Window},
};

}  // namespace

int32_t DesktopSysColor(int32_t color) {
  // Higher bits are dropped, so 0x80000005 gives index 5, the active Base colour; 31 and above
  // have no row and return 0, black.
  const uint32_t index = uint32_t(color) & 0xFF;
  if (index >= 31) return 0;
  const QColor c = QGuiApplication::palette().color(Roles[index].Group, Roles[index].Role);
  return int32_t(uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16);
}

void InstallDesktopColors() { SetSysColorResolver(&DesktopSysColor); }

}  // namespace brm
