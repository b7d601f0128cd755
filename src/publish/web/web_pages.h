// The pages of the Web effects: eight writers, one per effect, each writing one complete HTML page
// with inline JavaScript. Lines end with CR LF. Pictures are named by their file name only and
// measured through the image pack. Names are escaped for the place they are written in (HTML
// attribute, JavaScript string, address), so that a file name cannot add markup or script; names
// made of letters, digits, ".", "-" and "_" are written as they stand.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace brm {

enum class TWebEffect {
  ButtonRollover,
  RandomImages,
  SlideShow,
  SlideoutMenu,
  SlideoutImage,
  Watermark,
  ZoomImage,
  ThumbnailAlbum
};

// What the dialog gives the writers. Picture names are full paths.
struct TWebPageInputs {
  std::string FirstImage;           // the first image box
  std::string MouseOverImage;       // the mouse-over image box (Button Rollover)
  std::string SlideoutImage;        // the slide-out image box (Slideout Image)
  std::vector<std::string> Images;  // the image list
  int32_t VisibleWidth = 20;        // pixels of the slide-out image left showing
  bool FixScroll = false;           // the slide-out image stays in view while scrolling
  int32_t Transparency = 100;       // opacity of the slide-out image, 0 to 100
  int32_t Columns = 3;              // Thumbnail Album
  int32_t ThumbWidth = 100, ThumbHeight = 100;
  bool ThumbBorder = false;
};

// The size state of one generation: the last picture measured.
struct TWebSizes {
  int32_t Width = 50, Height = 50;
};

// Measures a picture into `sizes`; false (sizes unchanged) when the file does not exist or cannot
// be read as a picture.
bool MeasureWebImage(const std::string& fileName, TWebSizes& sizes);

// Escaping of a file name for the three places a page writes it.
std::string WebHtmlText(const std::string& text);  // attribute values and text
std::string WebUrl(const std::string& name);       // a relative address naming the file
std::string WebJsString(const std::string& text);  // inside a JavaScript string literal
std::string WebFileNamePart(const std::string& path);

void WriteButtonRolloverPage(std::ostream& out, const TWebPageInputs& in, TWebSizes& sizes);
void WriteRandomImagesPage(std::ostream& out, const TWebPageInputs& in, TWebSizes& sizes);
void WriteSlideShowPage(std::ostream& out, const TWebPageInputs& in, TWebSizes& sizes);
void WriteSlideoutMenuPage(std::ostream& out, const TWebPageInputs& in, TWebSizes& sizes);
void WriteSlideoutImagePage(std::ostream& out, const TWebPageInputs& in, TWebSizes& sizes);
void WriteWatermarkPage(std::ostream& out, const TWebPageInputs& in, TWebSizes& sizes);
void WriteZoomImagePage(std::ostream& out, const TWebPageInputs& in, TWebSizes& sizes);
// Also copies every listed picture to its "_Thumb" name beside it (an existing copy is kept).
void WriteThumbnailAlbumPage(std::ostream& out, const TWebPageInputs& in, TWebSizes& sizes);

// The "_Thumb" name of a picture: same folder, name without extension + "_Thumb" + the extension
// in upper case.
std::string ThumbnailFileName(const std::string& path);

// Writes the effect's page into a new file beside `fileName` and renames it into place, so that a
// failure leaves any earlier page as it was. Raises EInOutError when the file cannot be written.
void WriteWebEffectPage(TWebEffect effect, const std::string& fileName, const TWebPageInputs& in);

}  // namespace brm
