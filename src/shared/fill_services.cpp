/*
 * Resamples the source to the destination's current size, passing StretchBitmap32 a callback that
 * runs ProcessMessagesThrottled.
 */
#include "shared/fill_services.h"

#include "raster/resample.h"
#include "shared/shared_routines.h"

namespace brm {

void TSharedFillServices::StretchPicture(TBitmap32& dst, const TBitmap32& src) const {
  StretchBitmap32(dst, dst.Width(), dst.Height(), src, src.Width(), src.Height(), FilterLanczos3, 3.0f,
                  [] { ProcessMessagesThrottled(); });
}

}  // namespace brm
