// What the album builder's slide form files share: the text of its line edits.
#pragma once

#include <QLineEdit>
#include <string>

namespace brm::slide_parts {

inline std::string Text(const QLineEdit* e) { return e->text().toStdString(); }
inline void SetText(QLineEdit* e, const std::string& s) { e->setText(QString::fromStdString(s)); }

}  // namespace brm::slide_parts
