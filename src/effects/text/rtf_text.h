// The plain text of a rich-text (RTF) file, for the text dialog's import: control words and
// groups that hold no text (font and colour tables, style sheets, pictures, document
// information, "\*" destinations) are dropped; paragraph and line breaks become line ends.
// Characters written as "\'hh" are Windows-1252 and "\uN" Unicode; the result is UTF-8.
#pragma once

#include <string>

namespace brm {

// The text of `rtf`, lines separated by "\n". A text that is not RTF at all comes back as it
// stands; an unbalanced or cut-off file gives the text read up to its end.
std::string RtfPlainText(const std::string& rtf);

}  // namespace brm
