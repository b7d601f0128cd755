// "Select a Character": the characters of codes 32 to 255 of the text font in a list of eight
// rows, with a large preview and the code of the character under the mouse. Codes 128 to 255
// are the Windows-1252 characters that stored texts use (128 is the euro sign).
#pragma once

#include <QDialog>
#include <QListWidget>
#include <cstdint>
#include <string>

#include "platform/canvas.h"

class QFrame;
class QLabel;

namespace brm {

class TCharForm : public QDialog {
  Q_OBJECT
 public:
  // `font`: the text font; the list shows it at size 8 and the preview at 48.
  explicit TCharForm(QWidget* parent, const TCanvasFont& font);

  QFrame* EPanel1;
  QListWidget* ListBox1;  // the codes "32" to "255" as text
  QLabel* Label1;         // the character under the mouse, large
  QLabel* Label2;         // "#", its code, two blanks and the character

  static constexpr int32_t kFirstCode = 32, kLastCode = 255;
  static constexpr int32_t kItemHeight = 16, kColumnWidth = 18, kRows = 8;

  void FormCreate(const TCanvasFont& font);
  // The character under (X, Y) of the list, as the list lays its items out by columns.
  void ListBox1MouseMove(int32_t X, int32_t Y);
  void ListBox1Click();
  void Label1Click();
  void EPanel1Click();
  // 1 OK, 2 Cancel.
  int ShowModal();

  // The UTF-8 character of a code of the list (a Windows-1252 code).
  static std::string CharacterOfCode(int32_t code);
  // The character of the chosen item; empty when none is chosen.
  std::string ChosenCharacter() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QObject* listViewport_ = nullptr;
};

}  // namespace brm
