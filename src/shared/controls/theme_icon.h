// Pictures of buttons: the icon theme's picture by its freedesktop name, else one the program
// draws, so that a button never shows blank.
#pragma once

#include <QIcon>
#include <QString>
#include <functional>

class QPainter;
class QRect;

namespace brm {

// Draws a picture into the rectangle (a square, at any size).
using TIconPainter = std::function<void(QPainter&, const QRect&)>;

// The icon theme that holds the drawing tools' pictures, installed by the setup script.
inline constexpr const char* kDrawingIconTheme = "breeze";

// Makes the icon themes of the system findable and the drawing theme the fallback of the
// desktop's own theme (or the theme, where the desktop names none). Runs once; ThemeIcon calls it.
void PrepareIconThemes();

// The theme's icon of that name; where no theme has it, the picture `draw` paints.
QIcon ThemeIcon(const char* name, const TIconPainter& draw);

// The picture `draw` paints, at the sizes buttons use.
QIcon DrawnIcon(const TIconPainter& draw);

// Paints `text` in bold, centred, half the picture's height high (two thirds with `framed`, then
// inside a rounded frame): a button's picture made of letters.
TIconPainter LetteringPainter(const QString& text, bool framed);

}  // namespace brm
