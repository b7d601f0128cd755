// The skin and the icon a player carries compiled in, both drawn by the program itself, and the
// services through which the shared dialogs reach them in a player.
#pragma once

#include <QImage>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "codecs/skin_data.h"
#include "raster/color32.h"
#include "shared/main_services.h"

namespace brm {

class TEBackImage;

// Picture numbers of the album viewer's stored skin: the dialogs' picture and the button bar's
// background. Picture 0 is the main picture, whose pixel (30, 30) is the viewer's backdrop.
constexpr int32_t kSkinDialogPicture = 21;
constexpr int32_t kSkinBarPicture = 26;
// The same pictures in the icon-library viewer's stored skin.
constexpr int32_t kIconSkinDialogPicture = 6;
constexpr int32_t kIconSkinBarPicture = 7;

// How a player's stored skin and its message dialog look: where the dialogs' picture and the
// bar picture lie in the skin, whether the dialogs' panels tile the bar picture, and whether the
// message dialog beeps and shows the skin's picture (or keeps the one stored with it).
struct TPlayerLook {
  int32_t DialogPicture = kSkinDialogPicture;
  int32_t BarPicture = kSkinBarPicture;
  bool TileDialogs = true;
  bool AlertBeeps = true;
  bool AlertSkinPicture = true;
};
// The album viewer's look (the default), the icon-library viewer's and the screen saver's.
TPlayerLook IconViewerLook();
TPlayerLook SaverLook();

// The stored skin: every picture the players use, drawn in code, at the look's numbers.
TSkinData MakeStoredSkin(const TPlayerLook& look = {});
// The dialogs' picture itself (what the screen saver's message dialog keeps).
QImage StoredDialogPicture();
// The colour of the pixel at (30, 30) of the skin's main picture, alpha 255.
TColor32 SkinBackdrop(const TSkinData& skin);

// The program's own icon: a one-image 32 x 32 icon file with 32-bit pixels and soft edges.
std::vector<uint8_t> ProgramIconFile();

// What the shared dialogs need, answered from the stored skin: the player builds of the
// message, question and folder dialogs, plain "Yes", "No" and "Cancel".
class TPlayerServices : public TMainServices {
 public:
  explicit TPlayerServices(const TPlayerLook& look = {});
  ~TPlayerServices() override;
  const TSkinData* SkinData() const override { return &skin_; }
  int32_t SkinFormPictureIndex() const override { return look_.DialogPicture; }
  // The bar picture, or none where the dialogs' panels stay plain.
  TEBackImage* BackImage() const override;
  std::string MainMessage(TMainMessage id) const override;
  bool PlayerBuild() const override { return true; }
  bool AlertBeeps() const override { return look_.AlertBeeps; }
  bool AlertShowsSkinPicture() const override { return look_.AlertSkinPicture; }

  const TSkinData& Skin() const { return skin_; }
  const TPlayerLook& Look() const { return look_; }

 private:
  TPlayerLook look_;
  TSkinData skin_;
  mutable std::unique_ptr<TEBackImage> backImage_;
};

// Text padded with blanks at the end to at least `width` characters.
std::string PadRight(const std::string& text, size_t width);

}  // namespace brm
