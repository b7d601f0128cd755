// The format table: the rows, their signature tests, the lookups, and the lists and file-type
// texts the program offers, all built from the rows' extensions.
#include "codecs/format_table.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <mutex>

#include "codecs/format_codecs.h"
#include "codecs/gif_image.h"
#include "codecs/paint_formats.h"
#include "codecs/tiff_image.h"
#include "platform/byte_order.h"
#include "platform/exceptions.h"
#include "platform/file_names.h"

namespace brm {

namespace {

// ---------------------------------------------------------------------------------------------
// Signature tests

bool IsBitmap(const uint8_t* d, size_t n) { return n >= 2 && d[0] == 'B' && d[1] == 'M'; }
// The length is tested before the bytes are compared, as in the other tests here, so a short
// buffer is refused and never read past its end.
bool IsPng(const uint8_t* d, size_t n) {
  static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  return n >= 8 && std::memcmp(d, sig, 8) == 0;
}
// The start-of-image marker FF D8, then the FF that begins the next marker.
bool IsJpeg(const uint8_t* d, size_t n) { return n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF; }
// The first four characters are common to GIF87a and GIF89a; six bytes are required because the
// full signature is that long.
bool IsGif(const uint8_t* d, size_t n) { return n >= 6 && std::memcmp(d, "GIF8", 4) == 0; }
// "II" means little-endian and "MM" big-endian, so the version number has its bytes swapped
// between the two cases. Version 42 is classic TIFF and 43 is BigTIFF.
bool IsTiff(const uint8_t* d, size_t n) {
  return n >= 4 && ((d[0] == 'I' && d[1] == 'I' && (d[2] == 42 || d[2] == 43) && d[3] == 0) ||
                    (d[0] == 'M' && d[1] == 'M' && d[2] == 0 && (d[3] == 42 || d[3] == 43)));
}
// A weak test, one fixed byte and a small encoding number. The PCX row does not carry
// fKnownByContent, so it never names a file by itself.
bool IsPcx(const uint8_t* d, size_t n) { return n >= 3 && d[0] == 10 && d[2] <= 1; }
// Accepts P1 to P6, plain and raw, for bitmap, graymap and pixmap alike. The PPM, PGM and PBM rows
// share it, so any of the three kinds may stand under any of those extensions.
bool IsAnymap(const uint8_t* d, size_t n) { return n >= 2 && d[0] == 'P' && d[1] >= '1' && d[1] <= '6'; }
// The 27 bytes are 26 characters of text, the line feed included, and the closing 0x1A.
bool IsPsp(const uint8_t* d, size_t n) { return n >= 27 && std::memcmp(d, "Paint Shop Pro Image File\n\x1a", 27) == 0; }
bool IsAnimatorPic(const uint8_t* d, size_t n) { return n >= 2 && LoadU16LE(d) == 0x9119; }
// The first record must be of type 1, the header record, and the four bytes at offset 40 must
// spell " EMF", which reads as 0x464D4520 in little-endian order. The 44 bytes required reach just
// past that field.
bool IsEmf(const uint8_t* d, size_t n) { return n >= 44 && LoadU32LE(d) == 1 && LoadU32LE(d + 40) == 0x464D4520u; }
bool IsWmf(const uint8_t* d, size_t n) {
  if (n >= 4 && LoadU32LE(d) == 0x9AC6CDD7u) return true;  // placeable header
  // Without the placeable header the file starts with the standard one: type 1 or 2, then a header
  // size of 9 words.
  return n >= 4 && (LoadU16LE(d) == 1 || LoadU16LE(d) == 2) && LoadU16LE(d + 2) == 9;
}
// A WordPerfect graphic: its header (file type 0x16, version 1 or 2, the offset of its data), then
// the start record of its version where the header says the data begin.
bool IsWpg(const uint8_t* d, size_t n) {
  if (n < 16 || d[0] != 0xFF || std::memcmp(d + 1, "WPC", 3) != 0 || d[9] != 0x16) return false;
  const uint32_t start = LoadU32LE(d + 4);
  // The offset comes from the file, so it is held inside the data first. Testing start > n before
  // the subtraction keeps n - start from wrapping, and two bytes must remain because version 2
  // looks at d[start + 1].
  if (start < 16 || start > n || n - start < 2) return false;
  // Version 1 has its start record's type in the first byte, version 2 in the second. Any other
  // version is refused.
  return d[10] == 1 ? d[start] == 0x0F : d[10] == 2 && d[start + 1] == 0x01;
}
bool IsSgi(const uint8_t* d, size_t n) { return n >= 512 && LoadU16BE(d) == 474; }
// The mark lies 0x800 (2048) bytes into the file, so at least 2055 bytes are needed.
bool IsPcd(const uint8_t* d, size_t n) { return n >= 0x800 + 7 && std::memcmp(d + 0x800, "PCD_IPI", 7) == 0; }
bool IsPsd(const uint8_t* d, size_t n) { return n >= 26 && std::memcmp(d, "8BPS", 4) == 0; }
// Two zero bytes are a weak sign that many other files share, so the test only confirms what the
// extension says; the WBMP row has no fKnownByContent.
bool IsWbmp(const uint8_t* d, size_t n) { return n >= 4 && d[0] == 0 && d[1] == 0; }
// These two formats have no signature; the library is given only files long enough to be one.
bool IsRla(const uint8_t*, size_t n) { return n >= 740; }
bool IsCut(const uint8_t*, size_t n) { return n >= 6; }
// Either plain PostScript text or the binary EPS header, which is 30 bytes long and points to the
// PostScript part.
bool IsPostScript(const uint8_t* d, size_t n) {
  return (n >= 4 && std::memcmp(d, "%!PS", 4) == 0) ||
         (n >= 30 && d[0] == 0xC5 && d[1] == 0xD0 && d[2] == 0xD3 && d[3] == 0xC6);
}
// Icon and cursor files have the same six-byte directory header and differ only in its type field,
// 1 for icons and 2 for cursors.
bool IsIcon(const uint8_t* d, size_t n) { return n >= 6 && LoadU16LE(d) == 0 && LoadU16LE(d + 2) == 1; }
bool IsCursor(const uint8_t* d, size_t n) { return n >= 6 && LoadU16LE(d) == 0 && LoadU16LE(d + 2) == 2; }
// Bytes 4 to 7 hold the chunk size and are not compared. The kind must be four characters long,
// which is why "AVI " ends with a space.
bool IsRiff(const uint8_t* d, size_t n, const char* kind) {
  return n >= 12 && std::memcmp(d, "RIFF", 4) == 0 && std::memcmp(d + 8, kind, 4) == 0;
}
bool IsAnimatedCursor(const uint8_t* d, size_t n) { return IsRiff(d, n, "ACON"); }
bool IsAvi(const uint8_t* d, size_t n) { return IsRiff(d, n, "AVI "); }

// ---------------------------------------------------------------------------------------------
// The rows

using P = TOptionsPage;
using O = TOpenRoute;
using S = TSaveRoute;
using A = TAnimationSave;
using F = TFormatId;

// Typed nulls that say in a row which column is left empty. A row with kNoReader can still be read
// once a reader is bound for it, while kNoWriter has no such second place.
constexpr TFormatReader kNoReader = nullptr;
constexpr TFormatWriter kNoWriter = nullptr;
constexpr TPictureDecoder kNoDecoder = nullptr;
constexpr uint32_t kPictureView = fPreviewPicture | fSlideShow | fAlbumView;

// The readers of rows above this library are bound later (BindFormatReader); the table itself is
// otherwise constant.
TPictureFormat kRows[] = {
    {F::Layered, "BRML", ".BRML", "Brightmere Layer Files (BRML)|*.BRML", nullptr, kNoDecoder, kNoReader, kNoWriter,
     nullptr, P::None, O::LayeredFile, S::LayeredFile, A::None, 0},
    {F::Bmp, "BMP", ".BMP.DIB", "Bitmap File (BMP)|*.Bmp", IsBitmap, ReadBitmapStream, ReadWithFacts<DecodeBitmapFacts>,
     WriteBitmapPicture, nullptr, P::Bmp, O::Picture, S::Picture, A::Strip,
     fKnownByContent | fSelectorItem | kPictureView},
    {F::Pcx, "PCX", ".PCX", "BitMap File (PCX)|*.Pcx", IsPcx, kNoDecoder, ReadWithFacts<ReadPcxStream>, WritePcxPicture,
     nullptr, P::None, O::Picture, S::Picture, A::None, fSelectorItem | kPictureView | fAlbumPrint},
    {F::Jpeg, "JPG", ".JPG.JPE.JPEG.JFIF", "BitMap File (JPG)|*.JPG", IsJpeg, ReadJpegStream,
     ReadWithFacts<DecodeJpegFacts>, WriteJpegPicture, nullptr, P::Jpeg, O::Picture, S::Picture, A::None,
     fKnownByContent | fTrueColourOnly | fSelectorItem | kPictureView | fAlbumPrint},
    {F::Png, "PNG", ".PNG", "BitMap File (PNG)|*.Png", IsPng, ReadPngStream, ReadWithFacts<DecodePngFacts>,
     WritePngPicture, nullptr, P::Png, O::Picture, S::Picture, A::None,
     fKnownByContent | fSelectorItem | kPictureView | fAlbumPrint},
    {F::Tiff, "TIF", ".TIF.TIFF", "BitMap File (TIF)|*.Tif", IsTiff, ReadTiffStream, ReadTiffPicture, WriteTiffPicture,
     nullptr, P::Tiff, O::TiffPages, S::Picture, A::Tiff,
     fMultiPage | fKnownByContent | fSelectorItem | kPictureView | fAlbumPrint},
    {F::Tga, "TGA", ".TGA", nullptr, nullptr, kNoDecoder, ReadWithFacts<ReadTgaStream>, WriteTgaPicture, nullptr,
     P::None, O::Picture, S::Picture, A::None, fSlideShow | fAlbumPrint},
    {F::Gif, "GIF", ".GIF", "BitMap File (GIF)|*.GIF", IsGif, ReadGifStream, ReadGifPicture, WriteGifPicture, nullptr,
     P::Gif, O::GifFrames, S::Picture, A::Gif,
     fAnimated | fKnownByContent | fPalettedOnly | fSelectorItem | kPictureView},
    {F::Rle, "RLE", ".RLE", nullptr, IsBitmap, kNoDecoder, ReadWithFacts<DecodeBitmapFacts>, WriteRleBitmapPicture,
     nullptr, P::None, O::Picture, S::Picture, A::None, 0},
    {F::Fax, "FAX", ".FAX", nullptr, IsTiff, kNoDecoder, ReadTiffPicture, WriteFaxPicture, nullptr, P::None, O::Picture,
     S::Picture, A::None, fReadsByContent},
    // Further names of Targa files, read but not written.
    {F::TgaOther, "TGA", ".TARGA.VDA.ICB.VST", nullptr, nullptr, kNoDecoder, ReadWithFacts<ReadTgaStream>, kNoWriter,
     nullptr, P::None, O::Picture, S::None, A::None, 0},
    {F::Ppm, "PPM", ".PPM.PNM", nullptr, IsAnymap, kNoDecoder, ReadWithFacts<ReadPnmStream>, WritePixmapPicture,
     nullptr, P::None, O::Picture, S::Picture, A::None, 0},
    {F::Pgm, "PGM", ".PGM", nullptr, IsAnymap, kNoDecoder, ReadWithFacts<ReadPnmStream>, WriteGraymapPicture, nullptr,
     P::None, O::Picture, S::Picture, A::None, 0},
    {F::Pbm, "PBM", ".PBM", nullptr, IsAnymap, kNoDecoder, ReadWithFacts<ReadPnmStream>, WriteBitmapAnymapPicture,
     nullptr, P::None, O::Picture, S::Picture, A::None, 0},
    {F::Scr, "SCR", ".SCR", nullptr, nullptr, kNoDecoder, ReadWithFacts<ReadScrStream>, kNoWriter, nullptr, P::None,
     O::Picture, S::None, A::None, 0},
    {F::GemImage, "IMG", ".IMG", nullptr, nullptr, kNoDecoder, ReadWithFacts<ReadGemStream>, kNoWriter, nullptr,
     P::None, O::Picture, S::None, A::None, fShownWithoutExtension},
    {F::Psp, "PSP", ".PSP", nullptr, IsPsp, kNoDecoder, ReadWithFacts<ReadPspStream>, kNoWriter, nullptr, P::None,
     O::Picture, S::None, A::None, fShownWithoutExtension},
    {F::AnimatorPic, "PIC", ".PIC.CEL", nullptr, IsAnimatorPic, kNoDecoder, ReadWithFacts<ReadAnimatorPicStream>,
     kNoWriter, nullptr, P::None, O::Picture, S::None, A::None, 0},
    {F::Wmf, "WMF", ".WMF", nullptr, IsWmf, kNoDecoder, ReadLibraryPicture, WriteWmfPicture, "WMF", P::None, O::Picture,
     S::Picture, A::None, fVector | fMetafile | fAlbumView | fAlbumPrint},
    // Enhanced metafiles are read by a reader above this library.
    {F::Emf, "EMF", ".EMF", nullptr, IsEmf, kNoDecoder, kNoReader, WriteEmfPicture, nullptr, P::None, O::Picture,
     S::Picture, A::None, fVector | fMetafile},
    {F::Wpg, "WPG", ".WPG", nullptr, IsWpg, kNoDecoder, ReadLibraryPicture, WriteWpgPicture, "WPG", P::None, O::Picture,
     S::Picture, A::None, 0},
    {F::Sgi, "SGI", ".SGI.RGBA.BW", nullptr, IsSgi, kNoDecoder, ReadLibraryPicture, kNoWriter, "SGI", P::None,
     O::Picture, S::None, A::None, 0},
    {F::SgiRgb, "RGB", ".RGB", nullptr, IsSgi, kNoDecoder, ReadLibraryPicture, kNoWriter, "SGI", P::None, O::Picture,
     S::None, A::None, fShownWithoutExtension},
    {F::Rla, "RLA", ".RLA.RPF", nullptr, IsRla, kNoDecoder, ReadLibraryPicture, kNoWriter, "RLA", P::None, O::Picture,
     S::None, A::None, 0},
    // Dr. Halo, Photo-CD and Photoshop files are read once RegisterExtraReadFormats has added
    // them to the image pack; Photoshop files are then also known by their signature.
    {F::Cut, "CUT", ".CUT", nullptr, IsCut, kNoDecoder, kNoReader, kNoWriter, "CUT", P::None, O::Picture, S::None,
     A::None, fShownWithoutExtension | fSorryOnSave | fSorryOnSaveAs},
    {F::Pcd, "PCD", ".PCD", nullptr, IsPcd, kNoDecoder, kNoReader, kNoWriter, "PCD", P::None, O::Picture, S::None,
     A::None, 0},
    {F::Psd, "PSD", ".PSD", nullptr, IsPsd, kNoDecoder, kNoReader, kNoWriter, "PSD", P::None, O::Picture, S::None,
     A::None, fKnownByContent | fShownWithoutExtension | fSorryOnSave | fSorryOnSaveAs},
    {F::Pdd, "PDD", ".PDD", nullptr, IsPsd, kNoDecoder, kNoReader, kNoWriter, "PSD", P::None, O::Picture, S::None,
     A::None, 0},
    {F::Wbmp, "WBMP", ".WBMP", nullptr, IsWbmp, kNoDecoder, ReadLibraryPicture, kNoWriter, "WBMP", P::None, O::Picture,
     S::None, A::None, 0},
    {F::Eps, "EPS", ".EPS", nullptr, IsPostScript, kNoDecoder, ReadPostScriptPicture, WriteEpsPicture, nullptr, P::None,
     O::Picture, S::Picture, A::None, fVector},
    {F::Epsf, "EPSF", ".EPSF", nullptr, IsPostScript, kNoDecoder, ReadPostScriptPicture, kNoWriter, nullptr, P::None,
     O::Picture, S::None, A::None, fVector | fShownWithoutExtension},
    {F::PostScript, "PS", ".EPI.PS", nullptr, IsPostScript, kNoDecoder, ReadPostScriptPicture, kNoWriter, nullptr,
     P::None, O::Picture, S::None, A::None, fVector},
    // Icons and cursors are read by the icon readers, above this library, and written by the icon
    // writer of the document save.
    {F::Icon, "ICO", ".ICO", "Icon File (ICO)|*.ICO", IsIcon, kNoDecoder, kNoReader, kNoWriter, nullptr, P::None,
     O::Picture, S::Icon, A::None, fIconFile | fPreviewIcons | fAlbumView | fAlbumPrint},
    {F::Cursor, "CUR", ".CUR", nullptr, IsCursor, kNoDecoder, kNoReader, kNoWriter, nullptr, P::None, O::Picture,
     S::None, A::None, fIconFile | fPreviewIcons | fShownWithoutExtension | fAlbumView | fAlbumPrint},
    {F::AnimatedCursor, "ANI", ".ANI", nullptr, IsAnimatedCursor, kNoDecoder, kNoReader, kNoWriter, nullptr, P::None,
     O::Picture, S::None, A::None, fAnimated | fPreviewIcons | fPreviewAnimatedCursor},
    {F::Avi, "AVI", ".AVI", nullptr, IsAvi, kNoDecoder, kNoReader, kNoWriter, nullptr, P::None, O::AviFrames, S::None,
     A::Avi, fAnimated | fVideo},
    {F::Medical, "DICOM", ".DICOM", nullptr, nullptr, kNoDecoder, kNoReader, kNoWriter, nullptr, P::None,
     O::MedicalImage, S::None, A::None, fSorryOnSave},
    {F::Skin, "SKN", ".SKN", nullptr, nullptr, kNoDecoder, ReadWithFacts<DecodeSkin>, WriteSkinPicture, nullptr,
     P::None, O::Picture, S::Picture, A::None, fTrueColourOnly},
    // Drawings are opened through the drawing dialog, which this program does not have yet.
    {F::Drawing, "DXF", ".DXF", nullptr, nullptr, kNoDecoder, kNoReader, kNoWriter, nullptr, P::None, O::Picture,
     S::None, A::None, fVector | fSorryOnSave},
};

// Readers bound by the libraries above, by row.
std::atomic<TFormatReader> gBound[sizeof kRows / sizeof kRows[0]];

// Lookups by id go through here. The position found also picks the row's slot in gBound, so both
// arrays must keep the same order and length; gBound takes its length from kRows.
size_t RowIndex(TFormatId id) {
  for (size_t i = 0; i < sizeof kRows / sizeof kRows[0]; ++i)
    if (kRows[i].Id == id) return i;
  // An id without a row is an error of the program, not of a file, so it throws instead of
  // returning a value the callers would have to test.
  throw Exception("No format row for the id " + std::to_string(int(id)));
}

// A reader set in the row wins, and the bound one is used only where the row has none. The slot is
// found from the row's address, so the argument must be an element of kRows itself; a copy of a
// row would give a meaningless index.
TFormatReader ReaderOf(const TPictureFormat& format) {
  if (format.Read) return format.Read;
  // Acquire pairs with the release in BindFormatReader, so a thread that sees the reader also sees
  // what was prepared before it was bound. An unbound slot is null.
  return gBound[size_t(&format - kRows)].load(std::memory_order_acquire);
}

// The items of an extension text (".BMP.DIB"), each with its dot.
std::vector<std::string> SplitExtensions(const char* text) {
  // For ".BMP.DIB" the search from position 1 finds the dot at 4 and yields ".BMP"; the next finds
  // none, so the end of the text closes ".DIB". Each search starts one past the current dot, so
  // the loop always moves on. A null or empty text gives no items.
  std::vector<std::string> out;
  const std::string s = text ? text : "";
  size_t start = 0;
  while (start < s.size()) {
    size_t next = s.find('.', start + 1);
    if (next == std::string::npos) next = s.size();
    out.push_back(s.substr(start, next - start));
    start = next;
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// The lists the program offers, in the order the user sees them. Every item names an extension
// of a row (the table's tests hold them to it).

const char* ListText(TFormatList list) {
  // The texts are upper case and run together, each item starting with its dot, because
  // SplitExtensions cuts them at the dots. Some callers use the row of an item without testing for
  // null, so an extension added here needs a row in kRows first.
  switch (list) {
    case TFormatList::EditorSelector:
      return ".BMP.PCX.JPG.PNG.ICO.CUR.TIF.BRML.TGA.WMF.EMF.PCD.AVI.GIF.EPS.IMG.DXF.JPEG.DICOM.PSP.DIB.WBMP.WPG.SGI."
             "RGB.JPE.JFIF.RLE.PPM.PBM.PGM.PSD.CUT.FAX";
    case TFormatList::EditorPictureDialog:
      return ".BMP.PCX.PNG.JPG.TIF.TGA.BRML.WMF.EMF.WPG.PCD.EPS.IMG.PSP.RGB.AVI.GIF.DIB.ICO.JPE.JFIF.DICOM.DXF.SKN.RLE."
             "PPM.PBM.PGM.PSD.CUT.FAX.CUR";
    case TFormatList::ResizeDialog:
      return ".BMP.PCX.PNG.JPG.TIF.TGA.WMF.WPG.PCD.EPS.IMG.AVI.GIF.DIB.ICO.DICOM.DXF.SKN.RLE.PPM.PBM.PGM.PSD.CUT.FAX";
    case TFormatList::DivideDialog: return ".BMP.PCX.PNG.JPG.TIF.TGA.WMF.PCD.AVI.GIF.DIB.ICO.SKN";
    case TFormatList::NewAnimationDialog: return ".BMP.PCX.PNG.JPG.TIF.TGA.GIF";
    case TFormatList::SlideSelector: return ".BMP.PCX.JPG.PNG.ICO.CUR.TIF.TGA.GIF";
    case TFormatList::SlideDialog: return ".BMP.PCX.PNG.JPG.TIF.TGA.WMF.GIF.ICO.CUR";
    // DialogTypeItems looks up the row of each of these and uses its name.
    case TFormatList::DialogTypes: return ".BMP.JPG.GIF.PCX.TIF.PNG.TGA";
    case TFormatList::Animations: return ".AVI.GIF";
    case TFormatList::Metafiles: return ".WMF.EMF";
    case TFormatList::SaveAsFirstLine: return ".BMP.PCX.JPG.PNG.TIF.TGA.GIF.SKN";
    case TFormatList::SaveAsSecondLine: return ".EMF.WMF.EPS.RLE.DIB.PBM.FAX";
    // DefaultSaveExtension picks from this list by position, so moving an item changes what an
    // existing setting number means.
    case TFormatList::DefaultExtensions: return ".BMP.PCX.JPG.TIF.PNG.GIF";
    // SaveTabFormats looks these up by own extension, so a second name such as ".JPEG" would put a
    // null into its result.
    case TFormatList::SaveTabs: return ".BRML.BMP.PCX.JPG.TIF.PNG.TGA.GIF";
    // The order is tied to the kNames array in FileFilter, which names the items by position.
    case TFormatList::PictureDialogDefault: return ".BMP.ICO.EMF.WMF";
    case TFormatList::PaletteImages: return ".BMP.PCX.JPG.PNG.ICO.CUR.TIF.TGA.GIF";
    // Each of these rows needs a selector item, because PaletteTypeItems makes a string of it. GIF
    // must stay last: the palette save dialog spells the last item differently.
    case TFormatList::PaletteTypes: return ".BMP.PCX.JPG.PNG.TIF.GIF";
    case TFormatList::ConvertSelector: return ".BMP.PCX.JPG.PNG.ICO.CUR.TIF.TGA.GIF";
    case TFormatList::ConvertDialog: return ".ICO.CUR.BMP.TGA.PCX.JPG.PNG.TIF.GIF";
    case TFormatList::PageExportSelector: return ".BMP.PCX.JPG.PNG.TIF.TGA.GIF";
    case TFormatList::PageExportDialog: return ".BMP.PCX.PNG.JPG.TIF.TGA.GIF.PBM.PGM.PPM";
    case TFormatList::WebImages: return ".BMP.PNG.JPG.GIF";
    case TFormatList::WebSlices: return ".BMP.PNG.TGA.JPG.TIF.PCX.GIF";
  }
  // A value without a list gives an empty text, which splits into no extensions.
  return "";
}

std::string Masks(TFormatList list, char separator, bool lower = false) { return FormatMasks(list, separator, lower); }

// The selectors' items of one format each ("Bitmap File (BMP)|*.Bmp"), joined by ";"; for the
// save selector each ends with the format's own extension.
std::string SelectorItems() {
  std::string out;
  for (const TPictureFormat* f : PictureFormats()) {
    // Only flagged rows take part: BMP, PCX, JPG, PNG, TIF and GIF, in the order of kRows. The
    // layered and icon rows have an item text but no flag, so the filters that want them add them
    // by hand. A flagged row must have a text, as it is appended without a null test.
    if (!f->Has(fSelectorItem)) continue;
    if (!out.empty()) out += ';';
    out += f->SelectorItem;
  }
  return out;
}

// The picture dialogs' items of one type each ("BMP|*.BMP|"); the Targa item has its long name.
std::string DialogTypeItems() {
  std::string out;
  for (const std::string& e : ListedExtensions(TFormatList::DialogTypes)) {
    const TPictureFormat* f = FormatOfExtension(e);
    // Each item closes with its own "|", so callers put the next text straight after the result
    // without a separator. The first item reads "BMP|*.BMP|".
    out += std::string(f->Id == TFormatId::Tga ? "Targa" : f->Name) + "|*" + e + "|";
  }
  return out;
}

// The palette editor's items of one format each: the rows' selector items ("BitMap File
// (PCX)|*.Pcx") joined by `separator`, those from item `plainFrom` on spelled "Bitmap File".
std::string PaletteTypeItems(char separator, size_t plainFrom = SIZE_MAX) {
  // The default of plainFrom lies beyond any position, so the rows' texts stay as they are; 0
  // respells them all.
  std::string out;
  const std::vector<std::string> exts = ListedExtensions(TFormatList::PaletteTypes);
  for (size_t i = 0; i < exts.size(); ++i) {
    const TPictureFormat* f = FormatOfExtension(exts[i]);
    const std::string item = f->SelectorItem;
    if (!out.empty()) out += separator;
    // Only the part before the "|" is replaced and the row's own mask is kept: "BitMap File
    // (PCX)|*.Pcx" becomes "Bitmap File (PCX)|*.Pcx".
    out += i >= plainFrom ? "Bitmap File (" + std::string(f->Name) + ")" + item.substr(item.find('|')) : item;
  }
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Rows and lookups

std::string TPictureFormat::OwnExtension() const {
  const std::vector<std::string> all = ExtensionList();
  return all.empty() ? std::string() : all.front();
}

std::vector<std::string> TPictureFormat::ExtensionList() const { return SplitExtensions(Extensions); }

// Searches the row's text in place, without splitting it. The comparison is case-sensitive, so the
// extension must already be upper case.
bool TPictureFormat::HasExtension(const std::string& upperExtension) const {
  const size_t n = upperExtension.size();
  // One extension: a dot and a name without further dots.
  if (n < 2 || !Extensions || upperExtension.find('.', 1) != std::string::npos) return false;
  // An item matches when it is followed by the next item's dot or the end of the text.
  for (const char* at = std::strstr(Extensions, upperExtension.c_str()); at;
       at = std::strstr(at + 1, upperExtension.c_str()))
    if (at[n] == '\0' || at[n] == '.') return true;
  return false;
}

// The list is built once, on first use, and points into kRows, so the pointers stay valid for the
// whole run and suit ReaderOf, which needs real rows. The order is that of the table.
const std::vector<const TPictureFormat*>& PictureFormats() {
  static const std::vector<const TPictureFormat*> all = [] {
    std::vector<const TPictureFormat*> v;
    for (const TPictureFormat& f : kRows) v.push_back(&f);
    return v;
  }();
  return all;
}

// For ids known to have a row: the result is never null, and an id without one throws from
// RowIndex.
const TPictureFormat& FormatOf(TFormatId id) { return kRows[RowIndex(id)]; }

// The first matching row wins, so no two rows should share an extension. Whole items are compared:
// ".RGB" does not match the ".RGBA" of the SGI row and goes on to the RGB row.
const TPictureFormat* FormatOfExtension(const std::string& upperExtension) {
  if (upperExtension.size() < 2) return nullptr;
  for (const TPictureFormat& f : kRows)
    if (f.HasExtension(upperExtension)) return &f;
  return nullptr;
}

const TPictureFormat* FormatOfName(const std::string& fileName) { return FormatOfExtension(UpperExtension(fileName)); }

// Stricter than FormatOfExtension: ".JPG" finds the JPEG row, while ".JPEG" and ".DIB" find
// nothing because they are further names of their rows.
const TPictureFormat* FormatOfOwnExtension(const std::string& upperExtension) {
  if (upperExtension.size() < 2) return nullptr;
  for (const TPictureFormat& f : kRows)
    if (f.OwnExtension() == upperExtension) return &f;
  return nullptr;
}

const TPictureFormat* FormatOfContent(const uint8_t* data, size_t size) {
  // The signature tests take a length but no null, so an empty buffer is turned away here.
  if (!data || size == 0) return nullptr;
  // Only rows flagged fKnownByContent are tried, which leaves out the weak signatures and the rows
  // that share a test, such as RLE with BMP and FAX with TIFF. A row without a reader is skipped,
  // so Photoshop files are recognised only after RegisterExtraReadFormats has bound theirs.
  for (const TPictureFormat& f : kRows)
    if (f.Has(fKnownByContent) && f.Signature && ReaderOf(f) && f.Signature(data, size)) return &f;
  return nullptr;
}

bool ListedAs(const std::string& upperExtension, uint32_t flags) {
  // An empty text is a prefix of any extension and would match the first row with the flags.
  if (upperExtension.empty()) return false;
  // Compares only as many characters as the caller gave, so the start of a row's own extension is
  // enough: ".TI" finds ".TIF". Further names such as ".DIB" are not looked at.
  for (const TPictureFormat& f : kRows)
    if (f.Has(flags) && f.OwnExtension().compare(0, upperExtension.size(), upperExtension) == 0) return true;
  return false;
}

bool NamedAs(const std::string& fileName, uint32_t flags) {
  // Goes by the own extension, so a file named with .JPEG is not counted among the JPEG row's
  // names here, although FormatOfName finds the row.
  const TPictureFormat* format = FormatOfOwnExtension(UpperExtension(fileName));
  return format && format->Has(flags);
}

// The common way into the readers. The row comes from the file's name; for a row with
// fReadsByContent the content may replace it, and the reader then receives the replacing row, so
// that its signature and coder are the ones used.
void ReadPictureAs(const TPictureFormat& format, const TPictureSource& source, TPictureRead& read, bool pixels) {
  const TPictureFormat* as = &format;
  if (format.Has(fReadsByContent))
    if (const TPictureFormat* named = FormatOfContent(source.Data, source.Size)) as = named;
  const TFormatReader reader = ReaderOf(*as);
  // Happens for rows whose reader has not been bound, and for those that have none at all.
  if (!reader) throw EInvalidGraphic("Unsupported format");
  reader(*as, source, read, pixels);
  // Several readers, ReadLibraryPicture among them, ignore the flag and fill the picture anyway.
  // Clearing it here gives the caller the same result for each format and frees the memory.
  if (!pixels) read.Image = TRawImage();
}

// The answer can change during the run, since binding a reader makes its row readable.
bool HasPictureReader(const TPictureFormat& format) { return ReaderOf(format) != nullptr; }

// Meant for rows left without a reader in kRows. Where a row has its own, the bound one is stored
// but ReaderOf does not reach it. Binding again replaces the earlier reader, and an id without a
// row throws.
void BindFormatReader(TFormatId id, TFormatReader reader) {
  gBound[RowIndex(id)].store(reader, std::memory_order_release);
}

// ---------------------------------------------------------------------------------------------
// The formats added to the image pack at start

namespace {

// The four records, in the order they are added.
const TExtraReadFormat kExtraFormats[] = {
    {10051, "Photoshop", "psd;pdd", true, false, false},
    {10052, "GFI-Faxmaker", "fax", false, true, true},
    {10053, "Kodak Photo-CD", "pcd", false, false, false},
    {10054, "Dr. Halo", "cut", false, false, false},
};

// Guards kExtraFormats: until it is set, the two lookups below behave as if no format had been
// added.
std::atomic<bool> gExtraRegistered{false};

}  // namespace

void RegisterExtraReadFormats() {
  static std::once_flag once;
  // Repeated or simultaneous calls do the work once, and a second caller waits until the first has
  // finished.
  std::call_once(once, [] {
    // Fax files keep their own row's reading by content and TIFF writer; the other three are read
    // through the outside imaging library's coder their rows name.
    for (TFormatId id : {TFormatId::Psd, TFormatId::Pdd, TFormatId::Pcd, TFormatId::Cut})
      BindFormatReader(id, ReadLibraryPicture);
    // Set after the readers are bound. A thread that sees the flag as true therefore also finds
    // those readers in place.
    gExtraRegistered.store(true, std::memory_order_release);
  });
}

std::vector<TExtraReadFormat> ExtraReadFormats() {
  // An empty list before registration, so a caller sees these formats only when their readers are
  // ready.
  if (!gExtraRegistered.load(std::memory_order_acquire)) return {};
  return std::vector<TExtraReadFormat>(std::begin(kExtraFormats), std::end(kExtraFormats));
}

const TExtraReadFormat* ExtraReadFormatOf(const std::string& fileName) {
  if (!gExtraRegistered.load(std::memory_order_acquire)) return nullptr;
  const std::string ext = LowerText(UpperExtension(fileName));
  // Without this test, substr(1) below would throw for a name that has no extension.
  if (ext.size() < 2) return nullptr;
  for (const TExtraReadFormat& f : kExtraFormats) {
    // The semicolons at both ends let each item be matched whole: ";pdd;" is found in ";psd;pdd;",
    // while a shorter ";pd;" is not. The stored lists are lower case, hence the LowerText above.
    const std::string list = std::string(";") + f.Extensions + ";";
    if (list.find(";" + ext.substr(1) + ";") != std::string::npos) return &f;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Lists and texts

std::vector<std::string> ListedExtensions(TFormatList list) { return SplitExtensions(ListText(list)); }

// Turns a list into file masks, with the separator between items and none at the ends: the
// animation list with ' ' gives "*.AVI *.GIF". Selector filters use a space here and dialog
// filters a semicolon.
std::string FormatMasks(TFormatList list, char separator, bool lower) {
  std::string out;
  for (const std::string& e : ListedExtensions(list)) {
    if (!out.empty()) out += separator;
    out += "*" + (lower ? LowerText(e) : e);
  }
  return out;
}

std::vector<const TPictureFormat*> SaveTabFormats() {
  std::vector<const TPictureFormat*> out;
  // One row per tab, in the order of the tabs. The lookup is by own extension, so a tab stands for
  // the format's main name.
  for (const std::string& e : ListedExtensions(TFormatList::SaveTabs)) out.push_back(FormatOfOwnExtension(e));
  return out;
}

std::string DefaultSaveExtension(int32_t setting) {
  const std::vector<std::string> all = ListedExtensions(TFormatList::DefaultExtensions);
  // Setting 0 gives ".BMP" and 5 gives ".GIF". A negative number or one past the end gives an
  // empty string, which the caller has to expect.
  return setting >= 0 && size_t(setting) < all.size() ? all[size_t(setting)] : std::string();
}

// Two syntaxes are built here. Selector texts separate their items with ";", put spaces between
// masks and end with ";". Dialog texts use "|" between label and masks and between items, and ";"
// between masks. Mixing the two breaks an item apart, so the separator given to Masks must suit
// the case.
std::string FileFilter(TFileFilter filter) {
  const std::string all = "All files (*.*)|*.*";
  switch (filter) {
    case TFileFilter::EditorSelector:
      // The layered format and the animations are added by hand, since SelectorItems holds only
      // the flagged rows.
      return "Brightmere files|" + Masks(TFormatList::EditorSelector, ' ') + ";" +
             FormatOf(TFormatId::Layered).SelectorItem + ";Animation Files (AVI,GIF)|" +
             Masks(TFormatList::Animations, ' ') + ";" + SelectorItems() + ";" + all + ";";
    case TFileFilter::EditorPictureDialog:
      // No "|" stands between DialogTypeItems() and "Meta Files", because the last type item
      // already ends with one.
      return "Image files|" + Masks(TFormatList::EditorPictureDialog, ';') + "|" + DialogTypeItems() + "Meta Files|" +
             Masks(TFormatList::Metafiles, ';') + "|" + FormatOf(TFormatId::Layered).SelectorItem +
             "|Animation files (AVI,GIF)|" + Masks(TFormatList::Animations, ';') + "|" + all;
    case TFileFilter::ConversionSelector:
    case TFileFilter::DivideSelector: {
      // The conversion commands make pictures: the editor's list without the layered file.
      std::string masks;
      for (const std::string& e : ListedExtensions(TFormatList::EditorSelector)) {
        // The row is used without a null test, so each extension of the editor's list must belong
        // to a row. The test is on how a file is opened, not on a name, so another extension
        // opened as a layered file would drop out as well.
        if (FormatOfExtension(e)->Open == TOpenRoute::LayeredFile) continue;
        // The first mask has no space before it, which gives the same form as FormatMasks with a
        // space.
        masks += (masks.empty() ? "*" : " *") + e;
      }
      // The two commands differ only in the text of the last item, where the divide selector has a
      // space inside the brackets.
      return "Brightmere files|" + masks + ";" + SelectorItems() + ";" +
             (filter == TFileFilter::DivideSelector ? "All files (*.* )|*.*" : all) + ";";
    }
    case TFileFilter::NewAnimationDialog:
      return std::string("Image files") + "|" + Masks(TFormatList::NewAnimationDialog, ';') + "|" + all;
    case TFileFilter::ResizeDialog:
      return std::string("Image files") + "|" + Masks(TFormatList::ResizeDialog, ';') + "|" + "Animation files" +
             " (AVI,GIF)|" + Masks(TFormatList::Animations, ';') + "|" + all;
    case TFileFilter::DivideDialog:
      return std::string("Image files") + "|" + Masks(TFormatList::DivideDialog, ';') + "|" + "Animation files" +
             " (AVI,GIF)|" + Masks(TFormatList::Animations, ';') + "|" + "All files" + " (*.* )|*.*";
    case TFileFilter::SlideSelector:
      return "Brightmere files|" + Masks(TFormatList::SlideSelector, ' ') + ";" + SelectorItems() + ";" + all + ";";
    case TFileFilter::SlideDialog:
      // An album also shows text slides.
      return std::string("Image files") + "|" + Masks(TFormatList::SlideDialog, ';') + ";*.TXT|" + DialogTypeItems() +
             all;
    // Attachments may be any of the program's files, icon libraries and pictures it only sends
    // among them.
    case TFileFilter::MailSelector:
      // Written out in full, so a row or extension added to the table does not appear here by
      // itself. The same holds for the other literal texts in this function.
      return "Brightmere files|*.BMP *.PCX *.JPG *.PNG *.ICO *.CUR *.TIF *.TGA *.WMF *.EMF *.PCD *.BRML *.ANI "
             "*.X?M *.AVI *.ICL *.CUL *.GIF *.WBMP *.WPG *.SGI *.RGB *.JPE *.JFIF *.DIB *.RLE *.PPM *.PBM *.PGM "
             "*.PSD *.CUT *.FAX;Icon File (ICO)|*.ICO;OS/2 Icon File (ICO)|*.ICO;Cursor File (CUR)|*.CUR;Icon "
             "Library (ICL)|*.ICL *.NIL *.CUL;Animation Files (AVI,ANI)|*.AVI *.ANI;Bitmap File (BMP)|*.Bmp;"
             "BitMap File (PCX)|*.Pcx;BitMap File (JPG)|*.JPG;BitMap File (PNG)|*.Png;BitMap File (TIF)|*.Tif;"
             "BitMap File (GIF)|*.GIF;All files (*.*)|*.*;";
    case TFileFilter::MailDialog:
      // The dialog offers fewer masks in its first item than the selector above, so the two texts
      // are not interchangeable forms of one list.
      return "Brightmere files|*.BMP;*.PCX;*.JPG;*.PNG;*.ICO;*.CUR;*.TIF;*.TGA;*.GIF|Icon File (ICO)|*.ICO|Cursor "
             "File (CUR)|*.CUR|Icon Library (ICL)|*.ICL;*.NIL;*.CUL|Bitmap File (BMP)|*.Bmp|BitMap File "
             "(PCX)|*.Pcx|BitMap File (JPG)|*.JPG|BitMap File (PNG)|*.Png|BitMap File (TIF)|*.Tif|BitMap File "
             "(GIF)|*.GIF|All files (*.*)|*.*";
    case TFileFilter::ConvertSelector:
      // The icon item is placed by hand ahead of the others because its row has no fSelectorItem
      // flag.
      return "Image files|" + Masks(TFormatList::ConvertSelector, ' ') + ";" + FormatOf(TFormatId::Icon).SelectorItem +
             ";" + SelectorItems() + ";" + all + ";";
    case TFileFilter::ConvertDialog: {
      // The picture dialog's items are separated by "|", except the icon item's own end.
      std::string items;
      for (const TPictureFormat* f : PictureFormats())
        if (f->Has(fSelectorItem)) items += std::string("|") + f->SelectorItem;
      // The GIF item reads "Bitmap File" here.
      const std::string gif = FormatOf(TFormatId::Gif).SelectorItem;
      // Replaces the six letters "BitMap" at the start of the GIF item. The GIF row must keep its
      // fSelectorItem flag: without it find would return npos and replace would throw.
      items.replace(items.find(gif), 6, "Bitmap");
      // Each item was added with a "|" before it; substr(1) drops the first, since the icon item
      // already ends with ";".
      return "Image files|" + Masks(TFormatList::ConvertDialog, ';') + "|" + FormatOf(TFormatId::Icon).SelectorItem +
             ";" + items.substr(1) + "|All files (*.* )|*.*";
    }
    case TFileFilter::PageExportSelector:
      return "Image files|" + Masks(TFormatList::PageExportSelector, ' ') + ";" + SelectorItems() + ";" + all + ";";
    case TFileFilter::LibraryIconSelector:
      // Icons can also be taken out of programs and libraries, so the masks name EXE, DLL and
      // similar files that have no row in the table.
      return std::string("All Icon Files (ICO)|*.ICO *.CUR *.EXE *.DLL;") + FormatOf(TFormatId::Icon).SelectorItem +
             ";Cursor File (CUR)|*.CUR;System files|*.EXE *.DLL *.CPL *.VBX *.OCX *.DRV;All files (*.*)|*.*;";
    case TFileFilter::LibraryFileSelector: return "Icon Library (ICL)|*.ICL *.NIL *.CUL;All files (*.*)|*.*;";
    case TFileFilter::LibraryIconDialog:
      return "Icon files|*.ICO;*.CUR;*.EXE;*.DLL|Icon File (ICO)|*.ICO|Cursor File (CUR)|*.CUR|System "
             "files|*.Exe;*.DLL;*.CPL;*.VBX;*.OCX;*.DRV|All files (*.* )|*.*";
    case TFileFilter::LibraryFileDialog: return "Library files|*.ICl;*.CUL|" + all;
    case TFileFilter::PageExportDialog:
      // The page is also written as a JPEG under ".JIF", a name no reader takes.
      return "Image files|" + Masks(TFormatList::PageExportDialog, ';') + ";*.JIF;*.DIB|" + all;
    // Web pages show the pictures browsers show.
    case TFileFilter::WebImageSelector: return "Image files|" + Masks(TFormatList::WebImages, ' ') + ";" + all + ";";
    case TFileFilter::WebImageDialog: return "Image files|" + Masks(TFormatList::WebImages, ';') + ";|" + all;
    case TFileFilter::ImportLayerSelector:
    case TFileFilter::PasteFromSelector:
      // The masks equal the editor selector's list without BRML, but they are spelled out, so a
      // change to that list has to be made here as well.
      return "Brightmere files|*.BMP *.PCX *.JPG *.PNG *.ICO *.CUR *.TIF *.TGA *.WMF *.EMF *.PCD *.AVI *.GIF *.EPS "
             "*.IMG *.DXF *.JPEG *.DICOM *.PSP *.DIB *.WBMP *.WPG *.SGI *.RGB *.JPE *.JFIF *.RLE *.PPM *.PBM *.PGM "
             "*.PSD *.CUT *.FAX;Animation Files (AVI,GIF)|*.AVI *.GIF;Bitmap File (BMP)|*.Bmp;BitMap File (PCX)|*.Pcx;"
             "BitMap File (JPG)|*.JPG;BitMap File (PNG)|*.Png;BitMap File (TIF)|*.Tif;BitMap File (GIF)|*.GIF;" +
             all + ";";
    case TFileFilter::PaintImageSelector:
      // The same picture masks as the dialog form below, with spaces between them; the two are
      // kept in step by hand.
      return "Brightmere files|*.BMP *.PCX *.JPG *.PNG *.ICO *.CUR *.TIF *.TGA *.GIF;Icon File (ICO)|*.ICO;Bitmap File "
             "(BMP)|*.Bmp;BitMap File (PCX)|*.Pcx;BitMap File (JPG)|*.JPG;BitMap File (PNG)|*.Png;BitMap File "
             "(TIF)|*.Tif;BitMap File (GIF)|*.GIF;" +
             all + ";";
    case TFileFilter::PaintImageDialog:
      // Unlike most dialog texts here, this one ends with a "|" after the last item.
      return "Brightmere files|*.BMP;*.PCX;*.JPG;*.PNG;*.ICO;*.CUR;*.TIF;*.TGA;*.GIF|Icon File (ICO)|*.ICO|Bitmap File "
             "(BMP)|*.Bmp|BitMap File (PCX)|*.Pcx|BitMap File (JPG)|*.JPG|BitMap File (PNG)|*.Png|BitMap File "
             "(TIF)|*.Tif|BitMap File (GIF)|*.GIF|" +
             all + "|";
    case TFileFilter::PasteFromDialog:
    case TFileFilter::FillImageDialog:
      return "Image files|*.BMP;*.PCX;*.PNG;*.JPG;*.TIF;*.TGA;*.AVI;*.GIF;*.ICO;*.DICOM;*.SKN;*.WMF;*.PCD;*.AVI;*.ICO;"
             "*.JPEG;*.DIB;*.RLE;*.PPM;*.PBM;*.PGM;*.PSD;*.CUT;*.FAX;*.CUR|Animation files (AVI,GIF)|*.AVI;*.GIF|" +
             all;
    case TFileFilter::PasteFromTransparentDialog:
    case TFileFilter::MaskImageDialog:
      return "Image files|*.BMP;*.PCX;*.PNG;*.JPG;*.TIF;*.TGA;*.AVI;*.GIF;*.ICO;*.DICOM;*.SKN|Animation files "
             "(AVI,GIF)|*.AVI;*.GIF|" +
             all;
    case TFileFilter::MergeSelector:
      return "Brightmere files|*.BMP *.PCX *.JPG *.PNG *.ICO *.TIF *.TGA *.AVI *.GIF;Animation Files (AVI,GIF)|*.AVI "
             "*.GIF;Bitmap File (BMP)|*.Bmp;BitMap File (PCX)|*.Pcx;BitMap File (JPG)|*.JPG;BitMap File (PNG)|*.Png;"
             "BitMap File (TIF)|*.Tif;BitMap File (GIF)|*.GIF;" +
             all + ";";
    case TFileFilter::MergeDialog:
      return "Image files|*.BMP;*.PCX;*.JPG;*.PNG;*.TIF;*.GIF;*.AVI|Bitmap File (BMP)|*.Bmp|Bitmap File (PCX)|*.Pcx|"
             "Bitmap File (JPG)|*.JPG|Bitmap File (PNG)|*.Png|Bitmap File (TIF)|*.Tif|Bitmap File (GIF)|*.GIF|"
             "Animation files|*.ANI;*.AVI;*.GIF|" +
             all;
    case TFileFilter::SoundSelector: return "Audio files|*.WAV;" + all + ";";
    case TFileFilter::SoundDialog: return "Audio files|*.WAV|" + all;
    case TFileFilter::AssistantSelector: return "Brightmere Assistant File|*.ast;";
    case TFileFilter::AssistantDialog: return "Assistant File (AST)|*.AST|" + all;
    case TFileFilter::ObjectSaveSelector: return "Object file|*.BRQ|.BRQ;All files (*.*)|*.*;";
    case TFileFilter::ObjectFileDialog: return "Object file|*.BRQ|All files (*.*)|*.*";
    case TFileFilter::ObjectOpenSelector: return "Object files|*.BRQ;All files (*.*)|*.*;";
    case TFileFilter::ShapeSelector: return "Object file|*.BRQ *.BMP;All files (*.*)|*.*;";
    case TFileFilter::ShapeDialog: return "Object file|*.BRQ;*.BMP|All files (*.*)|*.*";
    // The save selector's items end with the extension the item gives a name.
    case TFileFilter::WebTableSelector:
      // Items have a third part, the extension to give a name typed without one. The general item
      // uses .ICO, and the item for all files has none, so it adds nothing.
      return "Image files|*.BMP *.PCX *.JPG *.PNG *.ICO *.CUR *.TIF *.TGA *.GIF|.ICO;Icon File (ICO)|*.ICO|.ICO;"
             "Animation File (GIF)|*.GIF *.AVI|.GIF;Bitmap File (BMP)|*.Bmp|.BMP;BitMap File (PCX)|*.Pcx|.PCX;"
             "BitMap File (JPG)|*.JPG|.JPG;BitMap File (PNG)|*.Png|.PNG;BitMap File (TIF)|*.Tif|.TIF;"
             "BitMap File (GIF)|*.GIF|.GIF;" +
             all + ";";
    case TFileFilter::WebTableDialog: return "Image files|*.BMP;*.PNG;*.JPG;*.GIF|" + all;
    case TFileFilter::ImageSaveSelector:
      // The same three-part items as the web table selector, with the layered format added; saving
      // under the general item gives .ICO.
      return "Image files|*.BMP *.PCX *.JPG *.PNG *.ICO *.CUR *.BRML *.TIF *.TGA *.GIF|.ICO;Brightmere Layer Files "
             "(BRML)|*.BRML|.BRML;Icon File (ICO)|*.ICO|.ICO;Animation File (GIF)|*.GIF *.AVI|.GIF;Bitmap File "
             "(BMP)|*.Bmp|.BMP;BitMap File (PCX)|*.Pcx|.PCX;BitMap File (JPG)|*.JPG|.JPG;BitMap File (PNG)|*.Png|.PNG;"
             "BitMap File (TIF)|*.Tif|.TIF;BitMap File (GIF)|*.GIF|.GIF;All files (*.*)|*.*;";
    case TFileFilter::ImageSaveDialog:
      return "Brightmere files|*.BMP;*.PCX;*.JPG;*.PNG;*.ICO;*.CUR;*.BRML;*.TIF;*.TGA;*.GIF|Brightmere Layer Files "
             "(BRML)|*.BRML|Icon File (ICO)|*.ICO|Bitmap File (BMP)|*.Bmp|BitMap File (PCX)|*.Pcx|BitMap File (JPG)|"
             "*.JPG|BitMap File (PNG)|*.Png|BitMap File (TIF)|*.Tif|BitMap File (GIF)|*.GIF|All files (*.*)|*.*|";
    case TFileFilter::AnimationSaveSelector:
      // The extension after the second "|" is the one the item adds, so the general item saves as
      // .AVI.
      return "Animation files|*.AVI *.GIF *.TIF *.BMP|.AVI;Video Files (AVI)|*.AVI|.AVI;Animated GIF (GIF)|*.GIF|.GIF;"
             "Bitmap (BMP)|*.BMP|.BMP;All files (*.*)|*.*;";
    case TFileFilter::AnimationSaveDialog:
      return "Animation files|*.AVI;*.GIF;*.TIF;*.BMP|Video Files (AVI)|*.AVI|Animated GIF (GIF)|*.GIF|Bitmap "
             "(BMP)|*.BMP|All files (*.*)|*.*";
    case TFileFilter::HtmlFileSelector: return "Html files|*.HTML *.HTM;" + all + ";";
    case TFileFilter::HtmlFileDialog: return "Html files|*.HTML;*.HTM|" + all;
    case TFileFilter::MaskImageSelector:
      return "Glintmere files|*.BMP *.PCX *.JPG *.PNG *.ICO *.CUR *.TIF *.TGA *.GIF;Bitmap File (BMP)|*.Bmp;BitMap "
             "File (PCX)|*.Pcx;BitMap File (JPG)|*.JPG;BitMap File (PNG)|*.Png;BitMap File (TIF)|*.Tif;BitMap File "
             "(GIF)|*.GIF;" +
             all + ";";
    case TFileFilter::MergeImageSelector:
      // The same masks as the layer import selector, also spelled out, but without the separate
      // animation item.
      return "Brightmere files|*.BMP *.PCX *.JPG *.PNG *.ICO *.CUR *.TIF *.TGA *.WMF *.EMF *.PCD *.AVI *.GIF *.EPS "
             "*.IMG *.DXF *.JPEG *.DICOM *.PSP *.DIB *.WBMP *.WPG *.SGI *.RGB *.JPE *.JFIF *.RLE *.PPM *.PBM *.PGM "
             "*.PSD *.CUT *.FAX;Bitmap File (BMP)|*.Bmp;BitMap File (PCX)|*.Pcx;BitMap File (JPG)|*.JPG;BitMap File "
             "(PNG)|*.Png;BitMap File (TIF)|*.Tif;BitMap File (GIF)|*.GIF;" +
             all + ";";
    case TFileFilter::MergeImageDialog:
      return "Image files|*.BMP;*.PCX;*.PNG;*.JPG;*.TIF;*.TGA;*.GIF;*.WMF;*.PCD;*.AVI;*.ICO;*.JPEG;*.DIB;*.RLE;*.PPM;"
             "*.PBM;*.PGM;*.PSD;*.CUT;*.FAX;*.CUR|" +
             all;
    case TFileFilter::BrushSelector:
      return "Glintmere files|*.BMP *.PCX *.JPG *.PNG *.ICO *.CUR *.TIF *.TGA *.GIF;Icon File (ICO)|*.ICO;Bitmap File "
             "(BMP)|*.Bmp;BitMap File (PCX)|*.Pcx;BitMap File (JPG)|*.JPG;BitMap File (PNG)|*.Png;BitMap File "
             "(TIF)|*.Tif;BitMap File (GIF)|*.GIF;" +
             all + ";";
    case TFileFilter::ImportLayerDialog:
      return "Image files|*.BMP;*.PCX;*.PNG;*.JPG;*.TIF;*.TGA;*.AVI;*.GIF;*.ICO;*.DICOM;*.SKN;*.WMF;*.PCD;*.AVI;*.ICO;"
             "*.JPEG;*.DIB;*.RLE;*.PPM;*.PBM;*.PGM;*.PSD;*.CUT;*.FAX;*.CUR|BMP|*.BMP|JPG|*.JPG|PCX|*.PCX|TIF|*.TIF|PNG|"
             "*.PNG|Targa|*.TGA|Meta Files|*.WMF;*.EMF|Animation files (AVI,GIF)|*.AVI;*.GIF|All files (*.*)|*.*";
    case TFileFilter::PictureDialogDefault: {
      // Labels by position, matching the order .BMP, .ICO, .EMF, .WMF of the list. A change to one
      // needs the same change to the other.
      static const char* const kNames[] = {"Bitmaps", "Icons", "Enhanced Metafiles", "Metafiles"};
      const std::string masks = Masks(TFormatList::PictureDialogDefault, ';', true);
      // The masks appear twice, once in the label the user reads and once as the pattern: "All
      // (*.bmp;*.ico;*.emf;*.wmf)|*.bmp;*.ico;*.emf;*.wmf".
      std::string out = "All (" + masks + ")|" + masks;
      const std::vector<std::string> exts = ListedExtensions(TFormatList::PictureDialogDefault);
      // The second limit keeps the index inside kNames should the list grow; items past the fourth
      // would then be covered by "All" but get no line of their own.
      for (size_t i = 0; i < exts.size() && i < 4; ++i) {
        const std::string mask = "*" + LowerText(exts[i]);
        out += std::string("|") + kNames[i] + " (" + mask + ")|" + mask;
      }
      return out;
    }
    case TFileFilter::PaletteSelector:
      // Palettes can be loaded from palette files or taken from pictures, so both groups of masks
      // are offered.
      return "Palette Files|*.PAL *.LUT *.ACT;Image files|" + Masks(TFormatList::PaletteImages, ' ') + ";" +
             PaletteTypeItems(';') + ";" + all + ";";
    case TFileFilter::PaletteDialog:
      return std::string("All Palette files") + "|" + Masks(TFormatList::PaletteTypes, ';') + ";*.PAL;*.LUT;*.ACT|" +
             PaletteTypeItems('|', 0) + "|" + "Palette files" + "|*.PAL|" + all;
    case TFileFilter::PaletteSaveSelector: return "Palette File (PAL)|*.PAL;" + PaletteTypeItems(';') + ";" + all + ";";
    case TFileFilter::PaletteSaveDialog:
      // The list has 6 items, so plainFrom is 5 and only the last, GIF, is spelled "Bitmap File".
      // The list must not be empty, or the subtraction would wrap.
      return "Palette File (PAL)|*.PAL|" +
             PaletteTypeItems('|', ListedExtensions(TFormatList::PaletteTypes).size() - 1) + "|" + all;
  }
  // Reached only by a value without a case above; the user can then still choose any file.
  return all;
}

std::string SaveAsFormatsText() {
  // The carriage return breaks the message into two lines, one for each list.
  return "You may only save images in " + Masks(TFormatList::SaveAsFirstLine, ' ') + "\r" +
         Masks(TFormatList::SaveAsSecondLine, ' ') + " formats.";
}

bool AssociationExtension(const std::string& ext, bool writing) {
  const std::string listed = ".BMP.PCX.JPG.GIF.TIF.PNG.TGA.WMF.AVI.DXF.PBM.PGM.PPM.JPEG.DIB";
  const std::string written = ".BMP.PCX.JPG.GIF.TIF.PNG.TGA.WMF.AVI.DXF.PBM.PGM.PPM.JIF.JPEG.DIB.DICOM.FLC.FLI";
  // The search below looks for a piece of text, so a dot with one or two letters, such as ".PC",
  // would be found inside ".PCX". Extensions that short are refused first.
  if (ext.size() <= 3) return false;
  // ".JPE" is not an item of either text but is found at the start of ".JPEG". It is refused for
  // reading and accepted for writing.
  if (!writing && ext == ".JPE") return false;
  return (writing ? written : listed).find(ext) != std::string::npos;
}

}  // namespace brm
