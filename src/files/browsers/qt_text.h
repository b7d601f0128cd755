// The browsers' conversions between the program's UTF-8 text and Qt's strings.
#pragma once

#include <QString>
#include <string>

namespace brm::browser_text {

inline QString Q(const std::string& s) { return QString::fromStdString(s); }
inline std::string S(const QString& s) { return s.toStdString(); }

}  // namespace brm::browser_text
