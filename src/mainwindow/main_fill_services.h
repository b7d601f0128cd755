// The tolerance fill's services as the main window gives them: the image attributes of the
// images to paint and fill with, the active document (its drawing colours, its file name and
// its edit view's bitmap with the pattern and gradient settings) and the program's picture
// reader. Without them a gradient or texture fill had no fill picture and filled in one colour.
#pragma once

#include "shared/fill_services.h"

namespace brm {

class TMainForm;
struct TDocumentSettings;

class TMainFillServices : public TSharedFillServices {
 public:
  explicit TMainFillServices(TMainForm& form) : form_(form) {}

  int32_t MergePlacement() const override;
  int32_t MergeStartX() const override;
  int32_t MergeStartY() const override;
  bool MergeTint() const override;
  bool MergeEmboss() const override;
  int32_t MergeIntensity() const override;
  bool HasActiveDocument() const override;
  TColor LeftColor() const override;
  TColor RightColor() const override;
  std::string DocumentCaption() const override;
  TBitmap32* DocumentViewBitmap() const override;
  void LoadPicture(const std::string& fileName, TBitmap32& picture) const override;

 private:
  const TDocumentSettings& Attributes() const;

  TMainForm& form_;
};

}  // namespace brm
