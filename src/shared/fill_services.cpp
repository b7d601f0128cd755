#include "shared/fill_services.h"

#include "shared/resample.h"

namespace brm {

void TSharedFillServices::StretchPicture(TBitmap32& dst, const TBitmap32& src) const {
  StretchBitmap32(dst, dst.Width(), dst.Height(), src, src.Width(), src.Height(), FilterLanczos3, 3.0f);
}

}  // namespace brm
