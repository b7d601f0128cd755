// The format table: one row for every picture format the program reads or writes, with its
// extensions, its signature test, its reader and writer, its save options page and what the
// opener, the save, the selectors and the players need to know of it. No other room holds a list
// of picture extensions: each asks this table.
//
// What decides a file's format:
// - A file with a name is read and written as the format its extension names (compared without
//   regard to case; FormatOfName). The row's reader checks the content against its format and
//   refuses a file that is not of it, with its own message; the rows read by the outside imaging
//   library apply their signature test before the library sees a byte.
// - Fax files are TIFF files under another name: their row (fReadsByContent) is read as the
//   format its signature names among the rows recognised by content (FormatOfContent).
// - A picture without a name (one held in memory, an album's item) and TBitmap32::LoadFromFile,
//   which loads "any picture the picture classes read", are recognised by signature alone: the
//   first row marked fKnownByContent whose signature test accepts the first bytes.
// - Where a Part names a format by its own extension (the save selector's tabs and options word,
//   the animation writers, the default extension), only the row's first extension is taken
//   (FormatOfOwnExtension): ".JPEG" and ".TIFF" are not ".JPG" and ".TIF" there.
// - Where a Part looks an extension up as a part of a list text (".ICO.ANI.CUR"), the list is the
//   own extensions of the rows with a flag, and an extension is in it when it begins one of them
//   (ListedAs): ".CU" is found, and so is a lone ".".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "codecs/picture_params.h"

namespace brm {

enum class TFormatId : uint8_t {
  Layered,
  Bmp,
  Pcx,
  Jpeg,
  Png,
  Tiff,
  Tga,
  Gif,
  Rle,
  Fax,
  TgaOther,
  Ppm,
  Pgm,
  Pbm,
  Scr,
  GemImage,
  Psp,
  AnimatorPic,
  Wmf,
  Emf,
  Wpg,
  Sgi,
  SgiRgb,
  Rla,
  Cut,
  Pcd,
  Psd,
  Pdd,
  Wbmp,
  Eps,
  Epsf,
  PostScript,
  Icon,
  Cursor,
  AnimatedCursor,
  Avi,
  Medical,
  Skin,
  Drawing,
};

// How the opener turns a file of the format into a document.
enum class TOpenRoute : uint8_t {
  Picture,       // a still picture through the row's reader
  GifFrames,     // every frame a layer (one frame: a still picture)
  TiffPages,     // every page a layer when there are several, else a still picture
  AviFrames,     // every video frame a layer, the sound kept
  LayeredFile,   // the program's own layered file with its layers and objects
  MedicalImage,  // the first slice of a medical image, in grey
};

// How the document save writes a still picture of the format.
enum class TSaveRoute : uint8_t {
  None,         // not written: the save refuses it
  Picture,      // the row's writer, through the image pack
  LayeredFile,  // the layered file with its layers and objects
  Icon,         // the icon writer, at the document's colour depth
};

// The writer an animation is saved with when its name has the format's own extension.
enum class TAnimationSave : uint8_t { None, Gif, Tiff, Strip, Avi };

// The save selector's option page of the format (the selector maps the id to its page).
enum class TOptionsPage : uint8_t { None, Bmp, Jpeg, Tiff, Png, Gif };

// What else callers need to know of a format.
enum : uint32_t {
  fAnimated = 1u << 0,                // holds frames (GIF, AVI)
  fMultiPage = 1u << 1,               // holds pages (TIFF)
  fVector = 1u << 2,                  // a drawing rather than pixels
  fMetafile = 1u << 3,                // a Windows metafile
  fShownWithoutExtension = 1u << 4,   // the document's caption drops the extension
  fSorryOnSave = 1u << 5,             // Save refuses it with the "Sorry" alert
  fSorryOnSaveAs = 1u << 6,           // Save As refuses it with the "Sorry" alert
  fKnownByContent = 1u << 7,          // recognised by its signature alone
  fReadsByContent = 1u << 8,          // read as the format its signature names
  fPalettedOnly = 1u << 9,            // holds only paletted pictures (GIF)
  fTrueColourOnly = 1u << 10,         // holds no palette (JPEG)
  fSelectorItem = 1u << 11,           // one item of its own in the selectors' file types
  fPreviewPicture = 1u << 12,         // the selectors preview it as a picture
  fPreviewIcons = 1u << 13,           // the selectors preview it as a strip of icons
  fPreviewAnimatedCursor = 1u << 14,  // the selectors play it as an animated cursor
  fVideo = 1u << 15,                  // a video (the selectors show no picture of it)
  fIconFile = 1u << 16,               // an icon or cursor file of icon images
  fSlideShow = 1u << 17,              // a slide show shows it
  fAlbumView = 1u << 18,              // the album viewer shows it
  fAlbumPrint = 1u << 19,             // the album viewer prints it through its picture reader
};

struct TPictureFormat;

// The signature test, on the first bytes of a file (as many as it has).
using TSignatureTest = bool (*)(const uint8_t* data, size_t size);
// The picture alone, as a picture class loads it (reads without a parameter record).
using TPictureDecoder = TRawImage (*)(const uint8_t* data, size_t size);
// What a read needs: the file's name (empty for a picture in memory) and its bytes.
struct TPictureSource {
  const std::string& FileName;
  const uint8_t* Data;
  size_t Size;
};
// Reads the file into `read` (its Params hold what the caller asked: the picture index, the fill
// colours); `pixels` false asks for the record only. Raises EInvalidGraphic for a file it cannot
// read, leaving `read` to be thrown away.
using TFormatReader = void (*)(const TPictureFormat& format, const TPictureSource& source, TPictureRead& read,
                               bool pixels);
// Writes the picture with the record's options; the picture has been checked to be whole.
using TFormatWriter = void (*)(const std::string& fileName, const TRawImage& image, const TImagePackParams& params);

struct TPictureFormat {
  TFormatId Id;
  const char* Name;          // the short name: the save selector's tab, the dialogs' type item
  const char* Extensions;    // upper case, each with its dot, the format's own first: ".BMP.DIB"
  const char* SelectorItem;  // the selectors' file-type item ("Bitmap File (BMP)|*.Bmp"), or null
  TSignatureTest Signature;  // null: the format has no signature
  TPictureDecoder Decode;    // null: not read without a record
  TFormatReader Read;        // null: no reader of pictures (see BindFormatReader)
  TFormatWriter Write;       // null: not written through the image pack
  const char* Coder;         // the outside imaging library's coder that reads it, or null
  TOptionsPage Page;
  TOpenRoute Open;
  TSaveRoute Save;
  TAnimationSave AnimationSave;
  uint32_t Flags;

  bool Has(uint32_t flags) const { return (Flags & flags) != 0; }
  // The first extension, with its dot.
  std::string OwnExtension() const;
  std::vector<std::string> ExtensionList() const;
  bool HasExtension(const std::string& upperExtension) const;
};

// Every row, in the table's order.
const std::vector<const TPictureFormat*>& PictureFormats();
const TPictureFormat& FormatOf(TFormatId id);

// The row of a file name's extension; null for an extension no row has.
const TPictureFormat* FormatOfName(const std::string& fileName);
// The row of an upper-cased extension (with its dot); null for none.
const TPictureFormat* FormatOfExtension(const std::string& upperExtension);
// The row whose own extension is exactly this upper-cased one; null for none.
const TPictureFormat* FormatOfOwnExtension(const std::string& upperExtension);
// The first row recognised by content whose signature accepts the bytes; null for none.
const TPictureFormat* FormatOfContent(const uint8_t* data, size_t size);
// True when the upper-cased extension begins the own extension of a row with one of `flags`.
bool ListedAs(const std::string& upperExtension, uint32_t flags);
// True when the file name's extension is, whole, the own extension of a row with one of `flags`.
bool NamedAs(const std::string& fileName, uint32_t flags);

// Reads the picture as the format, or as the one its signature names for rows read by content.
// Raises EInvalidGraphic("Unsupported format") for a row without a reader.
void ReadPictureAs(const TPictureFormat& format, const TPictureSource& source, TPictureRead& read, bool pixels);

// Whether the row has a reader of pictures (its own or a bound one).
bool HasPictureReader(const TPictureFormat& format);

// Readers that live in libraries above this one (icons and cursors, enhanced metafiles) are bound
// to their rows by their library before it reads; until then those rows have no reader.
void BindFormatReader(TFormatId id, TFormatReader reader);

// The formats the program adds to the image pack when it starts: the pack's numeric id, the name
// it shows, its extension list (without dots, separated by ";"), whether a stream recognised by
// its signature alone is read as it, whether a file is read as the format its content names, and
// whether it is written (the others refuse: the save ends as aborted and writes nothing). Reading and writing go
// through the table's rows of the extensions: one reader per format.
struct TExtraReadFormat {
  uint32_t Id;
  const char* Name;
  const char* Extensions;
  bool KnownByContent;
  bool ReadsByContent;
  bool Writes;
};

// Adds Photoshop (10051, "psd;pdd", known by "8BPS"), GFI-Faxmaker (10052, "fax", a TIFF file
// read by content and written as TIFF), Kodak Photo-CD (10053, "pcd") and Dr. Halo (10054,
// "cut"), in that order; until then the rows of PSD, PDD, PCD and CUT read nothing. Runs once,
// however often it is called.
void RegisterExtraReadFormats();
// The records added, in order (none before RegisterExtraReadFormats).
std::vector<TExtraReadFormat> ExtraReadFormats();
// The added record of a file name's extension; null for none.
const TExtraReadFormat* ExtraReadFormatOf(const std::string& fileName);

// The lists of formats the program offers, in the order the user sees them.
enum class TFormatList : uint8_t {
  EditorSelector,        // Open with the program's own selector
  EditorPictureDialog,   // Open with the picture dialog
  ResizeDialog,          // Open Image after Resizing, picture dialog
  DivideDialog,          // Open Image as Animation, picture dialog
  NewAnimationDialog,    // New animation from image, picture dialog
  SlideSelector,         // the album builder's pictures, selector
  SlideDialog,           // the album builder's pictures, picture dialog
  DialogTypes,           // the picture dialogs' items of one type each
  Animations,            // the animation formats
  Metafiles,             // the metafile formats
  SaveAsFirstLine,       // the formats the Save As refusal names, its first line
  SaveAsSecondLine,      // and its second
  DefaultExtensions,     // the extension a save name without one gets, by its setting 0 to 5
  SaveTabs,              // the save selector's format tabs
  PictureDialogDefault,  // the picture dialog's own list before a caller sets one
  PaletteImages,         // the palette editor's pictures with a colour map, selector
  PaletteTypes,          // the palette editor's items of one format each
  ConvertSelector,       // the batch conversion's pictures, selector
  ConvertDialog,         // the batch conversion's pictures, picture dialog
  PageExportSelector,    // the page layout's Export, the program's own selector
  PageExportDialog,      // the page layout's Export, the picture dialog
  WebImages,             // the web effects' pictures
  WebSlices,             // the slice pictures of a split-image web page
};

// The own extensions and further spellings of a list, in order, each with its dot.
std::vector<std::string> ListedExtensions(TFormatList list);
// The list as masks ("*.BMP") joined by `separator`; lower-cased masks when `lower`.
std::string FormatMasks(TFormatList list, char separator, bool lower = false);
// The rows of the save selector's tabs, in order.
std::vector<const TPictureFormat*> SaveTabFormats();
// The extension a save name without one gets for the setting 0 to 5; empty for other values.
std::string DefaultSaveExtension(int32_t setting);

// The file-type texts of the open and save dialogs, as the commands hand them over.
enum class TFileFilter : uint8_t {
  EditorSelector,              // File > Open, the program's own selector
  EditorPictureDialog,         // File > Open, the picture dialog
  ConversionSelector,          // New animation and Open Image after Resizing, the program's own selector
  DivideSelector,              // Open Image as Animation, the program's own selector
  NewAnimationDialog,          // New animation from image, the picture dialog
  ResizeDialog,                // Open Image after Resizing, the picture dialog
  DivideDialog,                // Open Image as Animation, the picture dialog
  SlideSelector,               // the album builder's pictures, the program's own selector
  SlideDialog,                 // the album builder's pictures, the picture dialog
  PictureDialogDefault,        // the picture dialog's own list
  MailSelector,                // the e-mail dialog's attachments, the program's own selector
  MailDialog,                  // the e-mail dialog's attachments, the picture dialog
  PaletteSelector,             // the palette editor's Load Palette, the program's own selector
  PaletteDialog,               // the palette editor's Load Palette, the picture dialog
  PaletteSaveSelector,         // the palette editor's Save Palette, the program's own selector
  PaletteSaveDialog,           // the palette editor's Save Palette, the picture dialog
  ConvertSelector,             // the batch conversion's pictures, the program's own selector
  ConvertDialog,               // the batch conversion's pictures, the picture dialog
  PageExportSelector,          // the page layout's Export, the program's own selector
  PageExportDialog,            // the page layout's Export, the picture dialog
  LibraryIconSelector,         // the clip-art library's Add: icons, cursors and program files
  LibraryFileSelector,         // the clip-art library's Load: icon libraries
  WebImageSelector,            // the web effects' pictures, the program's own selector
  WebImageDialog,              // the web effects' pictures, the picture dialog
  ImportLayerSelector,         // Import Layer, the program's own selector
  ImportLayerDialog,           // Import Layer, the picture dialog
  BrushSelector,               // the line-width palette's Add brush, the program's own selector
  PasteFromSelector,           // Edit > Paste From, the program's own selector
  PasteFromDialog,             // Edit > Paste From > Image - Standard, the picture dialog
  PasteFromTransparentDialog,  // Edit > Paste From > Image - Transparent, the picture dialog
  MergeSelector,               // the merge-animations dialog's file, the program's own selector
  MergeDialog,                 // the merge-animations dialog's file, the picture dialog
  SoundSelector,               // the add-sound dialog's file, the program's own selector
  SoundDialog,                 // the add-sound dialog's file, the picture dialog
  LibraryIconDialog,           // the clip-art library's Add, the picture dialog
  LibraryFileDialog,           // the clip-art library's Load, the picture dialog
  PaintImageSelector,          // the images to paint and fill with, the program's own selector
  PaintImageDialog,            // the image to paint with, the picture dialog
  FillImageDialog,             // the fill image, the picture dialog
  AssistantSelector,           // the assistant player's file, the program's own selector
  AssistantDialog,             // the assistant player's file, the skinned open dialog
  ObjectSaveSelector,          // Save Object, the program's own save selector
  ObjectFileDialog,            // Save Object and Open Object, the picture dialog
  ObjectOpenSelector,          // Open Object, the program's own selector
  ShapeSelector,               // the scissor's Shape outline, the program's own selector
  ShapeDialog,                 // the scissor's Shape outline, the picture dialog
  WebTableSelector,            // the split-image web page's name, the program's own save selector
  WebTableDialog,              // the split-image web page's name, the save dialog
  HtmlFileSelector,            // a mapped area's HTML file, the program's own selector
  HtmlFileDialog,              // a mapped area's HTML file, the picture dialog
  MaskImageSelector,           // the layers palette's Load Mask from Image, the program's own selector
  MaskImageDialog,             // the layers palette's Load Mask from Image, the picture dialog
  MergeImageSelector,          // the layers palette's merge image, the program's own selector
  MergeImageDialog,            // the layers palette's merge image, the picture dialog
  ImageSaveSelector,           // Save As and Export, the program's own save selector
  ImageSaveDialog,             // Save As and Export, the picture dialog
  AnimationSaveSelector,       // Save animation as, the program's own save selector
  AnimationSaveDialog,         // Save animation as, the picture dialog
};
std::string FileFilter(TFileFilter filter);

// The text of the Save As alert that names the formats a still picture can be saved in.
std::string SaveAsFormatsText();

// The preferences' file-association page: whether an extension (upper case, with its ".") is
// one it lists (writing false) or one it may make the editor the opener of. An extension
// qualifies when it is longer than three characters and occurs inside the page's text of
// extensions; the three-letter JPEG spelling, which hides inside the four-letter one, is never
// listed.
bool AssociationExtension(const std::string& ext, bool writing);

}  // namespace brm
