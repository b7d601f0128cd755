// A text the program puts into a one-line box shows from its start.
#pragma once

#include <QLineEdit>
#include <QString>

namespace brm {

// Sets the box's text with the cursor at its first character, so that a box narrower than the
// text shows its beginning rather than its tail.
inline void SetTextFromStart(QLineEdit* box, const QString& text) {
  box->setText(text);
  box->setCursorPosition(0);
}

}  // namespace brm
