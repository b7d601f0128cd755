// The skin and the icon a player carries compiled in, both drawn by the program itself, and the
// services through which the shared dialogs reach them in a player.
#pragma once

#include <QImage>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "raster/color32.h"
#include "shared/main_services.h"
#include "codecs/skin_data.h"

namespace brm {

class TEBackImage;

// Picture numbers of the album viewer's stored skin: the dialogs' picture and the button bar's
// background. Picture 0 is the main picture, whose pixel (30, 30) is the viewer's backdrop.
constexpr int32_t kSkinDialogPicture = 21;
constexpr int32_t kSkinBarPicture = 26;

// The stored skin: every picture the players use, drawn in code.
TSkinData MakeStoredSkin();
// The colour of the pixel at (30, 30) of the skin's main picture, alpha 255.
TColor32 SkinBackdrop(const TSkinData& skin);

// The program's own icon: a one-image 32 x 32 icon file with 32-bit pixels and soft edges.
std::vector<uint8_t> ProgramIconFile();

// What the shared dialogs need, answered from the stored skin: the player builds of the
// message, question and folder dialogs, plain "Yes", "No" and "Cancel".
class TPlayerServices : public TMainServices {
 public:
  explicit TPlayerServices(int32_t dialogPicture = kSkinDialogPicture);
  ~TPlayerServices() override;
  const TSkinData* SkinData() const override { return &skin_; }
  int32_t SkinFormPictureIndex() const override { return dialogPicture_; }
  TEBackImage* BackImage() const override;
  std::string MainMessage(TMainMessage id) const override;
  bool PlayerBuild() const override { return true; }

  const TSkinData& Skin() const { return skin_; }

 private:
  TSkinData skin_;
  int32_t dialogPicture_;
  mutable std::unique_ptr<TEBackImage> backImage_;
};

// Text padded with blanks at the end to at least `width` characters.
std::string PadRight(const std::string& text, size_t width);

}  // namespace brm
