/*
 * Draws a player's skin pictures and program icon in code and answers the shared dialogs from
 * them. MakeStoredSkin puts the drawn pictures at the numbers a TPlayerLook names, and
 * TPlayerServices keeps that look and skin together, so its answers about picture numbers fit the
 * skin it hands out. ProgramIconFile stands apart: it draws an image and packs it byte by byte as
 * an icon file.
 */
#include "players/common/player_skin.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRadialGradient>
#include <algorithm>

#include "shared/controls/back_image_panel.h"

namespace brm {

namespace {

constexpr QRgb kBackdrop = 0xFFDCE4EC;  // the viewer's background: a pale blue grey

QImage MainPicture() {
  QImage picture(120, 90, QImage::Format_ARGB32);
  picture.fill(QColor::fromRgba(kBackdrop));
  QPainter painter(&picture);
  painter.setPen(QColor(0x8C, 0x9A, 0xAA));
  // A one-pixel pen covers one pixel more than the given width and height, so 119 x 89 frames the
  // full 120 x 90 picture. Pixel (30, 30), which SkinBackdrop reads, stays in the fill colour.
  painter.drawRect(0, 0, 119, 89);
  return picture;
}

// The dialogs' picture: a framed landscape on an easel, the program's emblem.
QImage DialogPicture() {
  QImage picture(65, 82, QImage::Format_ARGB32);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(0x6B, 0x4A, 0x2B), 3));
  painter.drawLine(14, 80, 26, 40);
  painter.drawLine(51, 80, 39, 40);
  painter.drawLine(32, 80, 32, 50);
  painter.setPen(QPen(QColor(0x4A, 0x32, 0x1C), 2));
  QLinearGradient sky(0, 6, 0, 50);
  sky.setColorAt(0, QColor(0x5E, 0x9C, 0xE6));
  sky.setColorAt(1, QColor(0xD8, 0xEC, 0xFF));
  painter.setBrush(sky);
  painter.drawRect(6, 6, 53, 44);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0x3F, 0x8F, 0x3A));
  QPainterPath hill;
  hill.moveTo(7, 49);
  hill.cubicTo(20, 30, 36, 44, 58, 28);
  hill.lineTo(58, 49);
  hill.closeSubpath();
  painter.drawPath(hill);
  painter.setBrush(QColor(0xF6, 0xC8, 0x3B));
  painter.drawEllipse(QPointF(44, 18), 6, 6);
  return picture;
}

// The button bar's background: a soft vertical gradient with faint diagonal lines, tiled.
QImage BarPicture() {
  QImage picture(64, 92, QImage::Format_ARGB32);
  QPainter painter(&picture);
  QLinearGradient shade(0, 0, 0, 92);
  shade.setColorAt(0, QColor(0xF4, 0xF7, 0xFA));
  shade.setColorAt(1, QColor(0xB8, 0xC6, 0xD6));
  painter.fillRect(picture.rect(), shade);
  painter.setPen(QColor(255, 255, 255, 60));
  // Starting at -92 lets the slanted lines reach the lower left part too. The step of 8 divides
  // the width of 64, so the lines meet when the picture is tiled sideways.
  for (int x = -92; x < 64; x += 8) painter.drawLine(x, 92, x + 92, 0);
  return picture;
}

}  // namespace

TPlayerLook IconViewerLook() {
  TPlayerLook look;
  look.DialogPicture = kIconSkinDialogPicture;
  look.BarPicture = kIconSkinBarPicture;
  look.TileDialogs = false;
  return look;
}

TPlayerLook SaverLook() {
  TPlayerLook look;
  look.AlertBeeps = false;
  look.AlertSkinPicture = false;
  return look;
}

TSkinData MakeStoredSkin(const TPlayerLook& look) {
  TSkinData skin;
  // The list reaches up to the highest number in use: 21 and 26 give 27 entries, and the unused
  // ones between stay default. Both numbers must be zero or more, as they are cast to size_t
  // below.
  skin.Pictures.resize(size_t(std::max({look.DialogPicture, look.BarPicture, 0})) + 1);
  skin.Pictures[0] = MainPicture();
  skin.Pictures[size_t(look.DialogPicture)] = DialogPicture();
  skin.Pictures[size_t(look.BarPicture)] = BarPicture();
  return skin;
}

QImage StoredDialogPicture() { return DialogPicture(); }

TColor32 SkinBackdrop(const TSkinData& skin) {
  const QImage main = skin.Picture(0);
  // Pixel (30, 30) exists from 31 x 31 upwards; a missing or smaller main picture gives white.
  if (main.isNull() || main.width() <= 30 || main.height() <= 30) return 0xFFFFFFFFu;
  return TColor32(main.pixel(30, 30)) | 0xFF000000u;
}

std::vector<uint8_t> ProgramIconFile() {
  constexpr int kSize = 32;
  QImage picture(kSize, kSize, QImage::Format_ARGB32);
  picture.fill(Qt::transparent);
  {
    // The painter lives in its own block so that painting has ended before the pixels are read
    // below.
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QRadialGradient ball(QPointF(12, 11), 20);
    ball.setColorAt(0, QColor(0xFF, 0xF2, 0xB0));
    ball.setColorAt(0.5, QColor(0xF0, 0x9A, 0x2E));
    ball.setColorAt(1, QColor(0xA8, 0x3C, 0x12));
    painter.setPen(Qt::NoPen);
    painter.setBrush(ball);
    painter.drawEllipse(QRectF(2, 2, 28, 28));
    painter.setBrush(QColor(0x2C, 0x4A, 0x7C));
    painter.drawRect(QRectF(9, 12, 14, 10));
  }
  // The mask has one bit per pixel, 4 bytes for a row of 32. That makes 40 + 4096 + 128 = 4264
  // bytes, and 4286 with the 22 bytes in front.
  const uint32_t imageSize = 40 + kSize * kSize * 4 + kSize * 4;  // header, pixels, AND mask
  std::vector<uint8_t> file(22 + imageSize, 0);
  // Numbers are stored low byte first, whatever the machine's own byte order.
  auto put16 = [&](size_t at, uint32_t v) {
    file[at] = uint8_t(v);
    file[at + 1] = uint8_t(v >> 8);
  };
  auto put32 = [&](size_t at, uint32_t v) {
    put16(at, v & 0xFFFF);
    put16(at + 2, v >> 16);
  };
  put16(2, 1);
  put16(4, 1);
  file[6] = kSize;
  file[7] = kSize;
  put16(10, 1);
  put16(12, 32);
  put32(14, imageSize);
  put32(18, 22);
  put32(22, 40);
  put32(26, kSize);
  // An icon's image header counts the rows of pixels and of the mask together, hence 64 for 32
  // rows.
  put32(30, kSize * 2);
  put16(34, 1);
  put16(36, 32);
  size_t at = 22 + 40;
  // Rows are stored from the bottom up, each pixel as blue, green, red, alpha.
  for (int y = kSize - 1; y >= 0; --y)
    for (int x = 0; x < kSize; ++x) {
      const QRgb p = picture.pixel(x, y);  // not premultiplied: Format_ARGB32
      file[at++] = uint8_t(qBlue(p));
      file[at++] = uint8_t(qGreen(p));
      file[at++] = uint8_t(qRed(p));
      file[at++] = uint8_t(qAlpha(p));
    }
  return file;  // the AND mask stays all zero: alpha carries the shape
}

TPlayerServices::TPlayerServices(const TPlayerLook& look) : look_(look), skin_(MakeStoredSkin(look)) {}

TPlayerServices::~TPlayerServices() = default;

TEBackImage* TPlayerServices::BackImage() const {
  if (!look_.TileDialogs) return nullptr;
  // Built on the first call and then reused. This object keeps ownership, so the pointer is valid
  // no longer than the services are.
  if (!backImage_) {
    backImage_ = std::make_unique<TEBackImage>();
    backImage_->SetPicture(QPixmap::fromImage(skin_.Picture(look_.BarPicture)));
  }
  return backImage_.get();
}

std::string TPlayerServices::MainMessage(TMainMessage id) const {
  switch (id) {
    case mmYes: return "Yes";
    case mmNo: return "No";
    case mmCancel: return "Cancel";
    case mmVertical: return "Vertical";
    case mmHorizontal: return "Horizontal";
  }
  return "";
}

// The width counts bytes, and longer text comes back uncut: "ab" padded to 4 gains two blanks,
// "abcde" stays as it is.
std::string PadRight(const std::string& text, size_t width) {
  std::string padded = text;
  if (padded.size() < width) padded.append(width - padded.size(), ' ');
  return padded;
}

}  // namespace brm
