// deps: brm_files
// corpus: images/tga images/pcx images/ico images/gif images/other tests/data/pnm
// The image pack's read by extension on arbitrary files: the first byte chooses the extension
// (the pack's own readers: BMP, PNG, JPEG, GIF, TIFF, PCX, TGA, anymaps, icons and cursors; the
// imaging library's: WMF, WPG, SGI, RLA, CUT, PCD, PSD, WBMP; Ghostscript's EPS), the rest is
// the file. A damaged file raises the program's own exception and leaves the picture
// and the record as they were; anything read is a whole picture.
#include <cstdint>
#include <cstdlib>

#include "codecs/tif_lzw.h"
#include "files/image_pack.h"
#include "fuzz_input_file.h"
#include "platform/exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool installed = (brm::InstallLzwCodecs(), true);
  (void)installed;
  static const char* const kExtensions[] = {".bmp", ".png", ".jpg", ".gif", ".tif", ".pcx",  ".tga", ".ppm",
                                            ".pgm", ".pbm", ".ico", ".cur", ".fax", ".rle",  ".wmf", ".wpg",
                                            ".sgi", ".rla", ".cut", ".pcd", ".psd", ".wbmp", ".eps", ".rgb"};
  if (size < 1) return 0;
  const char* ext = kExtensions[data[0] % (sizeof kExtensions / sizeof kExtensions[0])];
  TFuzzInputFile file(data + 1, size - 1, ext);
  if (file.Path().empty()) return 0;
  brm::TRawImage img;
  img.Width = 3;
  brm::TImagePackParams params;
  params.ImageIndex = data[0] >> 4 & 3;
  params.DpiX = 777;
  try {
    brm::ReadImageFile(file.Path(), img, params);
    if (img.Width <= 0 || img.Height <= 0 || img.Pixels.size() != size_t(img.Width) * size_t(img.Height)) std::abort();
  } catch (const brm::Exception&) {
    if (img.Width != 3 || params.DpiX != 777) std::abort();
  }
  return 0;
}
