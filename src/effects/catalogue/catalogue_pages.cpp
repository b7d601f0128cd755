/*
 * Builds the bulk of the effect pages by calling their maker functions one after another and
 * returning the pages by value. The caller must store the vector before it takes addresses of its
 * elements, as EffectPages does.
 */
#include "effects/catalogue/pages.h"

namespace brm {

std::vector<TEffectPage> CatalogueEffectPages() {
  std::vector<TEffectPage> pages;
  // The braced list holds function pointers, so a new maker must take no arguments and return
  // TEffectPage like the others, or the type of the list can't be deduced. The pages come out in
  // the order written here.
  for (auto make : {AcidWashPage,
                    AddNoisePage,
                    AutoContrastPage,
                    BlurPage,
                    BumpPage,
                    CloudPage,
                    ColorCorrectionPage,
                    ContourPage,
                    ConvertToGraysPage,
                    CurlEdgesPage,
                    DetectEdgesPage,
                    EnhancePhotoPage,
                    EqualizePage,
                    FuzzEdgePage,
                    GammaCorrectionPage,
                    HalftonePage,
                    HueAndSaturationPage,
                    LensPage,
                    LineEngravePage,
                    MarbleizePage,
                    MeltPage,
                    MeshPage,
                    MirrorPage,
                    MosaicPage,
                    MotionPage,
                    OilPaintPage,
                    PerspectivePage,
                    PinchPage,
                    PixelizePage,
                    PosterizePage,
                    ReduceColorsPage,
                    RipplePage,
                    SharpenPage,
                    SolarizePage,
                    SpotlightPage,
                    SprayPage,
                    TexturePage,
                    ThresholdPage,
                    TileMakerPage,
                    TintPage,
                    UserDefinedPage,
                    WavePage,
                    WaterMarkPage,
                    WhirlpoolPage})
    pages.push_back(make());
  return pages;
}

}  // namespace brm
