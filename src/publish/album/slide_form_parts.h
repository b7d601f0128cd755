// What the album builder's slide form files share: the text of its line edits.
#pragma once

#include <QLineEdit>
#include <string>

#include "shared/controls/line_edit_text.h"

namespace brm::slide_parts {

inline std::string Text(const QLineEdit* e) { return e->text().toStdString(); }
// Sets a box's text, shown from its start when the box is narrower than the text.
inline void SetText(QLineEdit* e, const std::string& s) { SetTextFromStart(e, QString::fromStdString(s)); }

}  // namespace brm::slide_parts
