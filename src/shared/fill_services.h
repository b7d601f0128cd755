// The tolerance fill's services as far as the shared library can give them: the Lanczos-3
// resampling of the stretched fill picture. The main window derives its own services from this
// class (adding its image-attribute settings and the active document) and installs them with
// SetToleranceFillServices.
#pragma once

#include "raster/tolerance_fill.h"

namespace brm {

class TSharedFillServices : public TToleranceFillServices {
 public:
  // StretchBitmap32 with the Lanczos-3 filter, support 3, over the whole of both bitmaps.
  void StretchPicture(TBitmap32& dst, const TBitmap32& src) const override;
};

}  // namespace brm
