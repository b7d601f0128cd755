// The main window's text font: its font dialog, kept in the settings, and the text panel's font
// button.
#include <QFontDialog>

#include "commands/text_panel.h"
#include "document/child_form.h"
#include "mainwindow/main_form.h"

namespace brm {

// The caller's font seeds the dialog and receives the answer; a set FontDialog takes the place of
// Qt's own dialog. A refusal returns before the settings change, so only an accepted font becomes
// the next starting font.
bool TMainForm::ChooseTextFont(TCanvasFont& font) {
  bool ok = false;
  if (FontDialog) {
    ok = FontDialog(font);
  } else {
    QFont start(QString::fromStdString(font.Name));
    if (font.Size > 0) start.setPointSize(font.Size);
    start.setBold(font.Style & fsBold);
    start.setItalic(font.Style & fsItalic);
    const QFont chosen = QFontDialog::getFont(&ok, start, this);
    if (ok) {
      font.Name = chosen.family().toStdString();
      // pointSize() is -1 for a font sized in pixels; the former size then stays.
      if (chosen.pointSize() > 0) font.Size = chosen.pointSize();
      font.Height = 0;
      font.Style = uint8_t((chosen.bold() ? fsBold : 0) | (chosen.italic() ? fsItalic : 0));
    }
  }
  if (!ok) return false;
  TMainSettings::FontName = font.Name;
  TMainSettings::FontSize = font.Size;
  const bool bold = font.Style & fsBold, italic = font.Style & fsItalic;
  // The setting stores one code rather than the style bits: bold with italic gives 4, bold alone
  // 3, italic alone 2, neither 1.
  TMainSettings::FontStyle = bold && italic ? fsBoldItalicCode
                             : bold         ? fsBoldCode
                             : italic       ? fsItalicCode
                                            : fsRegularCode;
  return true;
}

void TMainForm::FontStyleButtonClick() {
  TChildForm* doc = ActiveDocument();
  if (!doc) return;
  TCanvasFont font;
  font.Name = TMainSettings::FontName;
  font.Size = TMainSettings::FontSize;
  font.Color = doc->LeftColor;
  // InPopup stays set for as long as the dialog is up and is cleared after a refusal too, before
  // any text changes.
  doc->InPopup = true;
  const bool chosen = ChooseTextFont(font);
  doc->InPopup = false;
  if (chosen) ApplyTextFont(*doc, font);
}

void TMainForm::SpinEdit9Change(int32_t radius, int32_t angle) {
  TChildForm* doc = ActiveDocument();
  if (!doc) return;
  doc->setFocus();
  // The brm:: prefix selects the free function; the bare name would find this member first.
  brm::SpinEdit9Change(*doc, radius, angle);
}

void TMainForm::OvcFourWaySpinner5Click(TExtrudeArrow arrow) {
  if (TChildForm* doc = ActiveDocument()) brm::OvcFourWaySpinner5Click(*doc, arrow);
}

}  // namespace brm
