// The format table: its lookups, its signature tests, the lists and file-type texts it builds for
// the opener, the save and the selectors (compared with the texts the user was offered before the
// table held them), and a scan of the tree for extension lists kept anywhere else.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "codecs/format_table.h"
#include "platform/exceptions.h"

namespace brm {
namespace {

namespace fs = std::filesystem;

TEST(FormatTable, ExtensionsAreComparedWithoutCaseAndWhole) {
  struct Case {
    const char* name;
    bool known;
    TFormatId id;
  };
  const Case cases[] = {
      {"/p/photo.jpg", true, TFormatId::Jpeg},
      {"/p/photo.JpEg", true, TFormatId::Jpeg},
      {"/p/photo.jfif", true, TFormatId::Jpeg},
      {"scan.Tiff", true, TFormatId::Tiff},
      {"scan.tif", true, TFormatId::Tiff},
      {"a.b/pic.Dib", true, TFormatId::Bmp},
      {"layers.brml", true, TFormatId::Layered},
      {"old.fax", true, TFormatId::Fax},
      {"clip.AVI", true, TFormatId::Avi},
      {"head.dicom", true, TFormatId::Medical},
      {"x.targa", true, TFormatId::TgaOther},
      {"x.tga", true, TFormatId::Tga},
      {"pic.jp", false, {}},  // a part of an extension is no extension
      {"pic.tiffs", false, {}},
      {"pic.", false, {}},
      {"pic", false, {}},
      {"a.bmp/pic", false, {}},
      {"pic.txt", false, {}},
  };
  for (const Case& c : cases) {
    const TPictureFormat* f = FormatOfName(c.name);
    ASSERT_EQ(f != nullptr, c.known) << c.name;
    if (f) {
      EXPECT_EQ(f->Id, c.id) << c.name;
    }
  }
  // A text of two extensions is no extension of the row that lists both.
  EXPECT_EQ(FormatOfExtension(".JPG.JPE"), nullptr);
  // Own extensions: ".JPEG" and ".TIFF" are not the JPEG and TIFF rows' own.
  EXPECT_EQ(FormatOfOwnExtension(".JPG")->Id, TFormatId::Jpeg);
  EXPECT_EQ(FormatOfOwnExtension(".JPEG"), nullptr);
  EXPECT_EQ(FormatOfOwnExtension(".TIFF"), nullptr);
  EXPECT_TRUE(NamedAs("a.Ico", fIconFile));
  EXPECT_FALSE(NamedAs("a.Ani", fIconFile));
}

TEST(FormatTable, EveryExtensionBelongsToOneRow) {
  std::set<std::string> seen;
  for (const TPictureFormat* f : PictureFormats()) {
    ASSERT_FALSE(f->ExtensionList().empty()) << f->Name;
    for (const std::string& e : f->ExtensionList()) {
      EXPECT_TRUE(seen.insert(e).second) << e << " is in two rows";
      EXPECT_EQ(FormatOfExtension(e), f) << e;
    }
    EXPECT_EQ(&FormatOf(f->Id), f);
  }
}

TEST(FormatTable, SignaturesRecogniseContent) {
  struct Case {
    std::string bytes;
    bool known;
    TFormatId id;
  };
  const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
  const std::string tiffLe("II*\0\x08\0\0\0", 8), tiffBe("MM\0*\0\0\0\x08", 8);
  const Case cases[] = {
      {"BM\x36\0\0\0", true, TFormatId::Bmp},
      {png, true, TFormatId::Png},
      {"\xFF\xD8\xFF\xE0", true, TFormatId::Jpeg},
      {"GIF89a\x01\0", true, TFormatId::Gif},
      {tiffLe, true, TFormatId::Tiff},
      {tiffBe, true, TFormatId::Tiff},
      {"GIF8", false, {}},  // too short for a GIF header
      {"B", false, {}},
      {"\xFF\xD8", false, {}},
      {"P6\n1 1\n255\n", false, {}},  // not known by content
      {"hello", false, {}},
  };
  for (const Case& c : cases) {
    const TPictureFormat* f = FormatOfContent(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size());
    ASSERT_EQ(f != nullptr, c.known) << c.bytes;
    if (f) {
      EXPECT_EQ(f->Id, c.id);
    }
  }
  EXPECT_EQ(FormatOfContent(nullptr, 0), nullptr);
}

// A signature test needs only the header bytes it compares: those bytes alone are accepted, one
// fewer is refused, and a byte that differs from the header is refused.
TEST(FormatTable, SignaturesNeedJustTheBytesTheyCompare) {
  struct Case {
    TFormatId id;
    std::string header, other;  // the shortest accepted start; the same length refused
  };
  const Case cases[] = {
      {TFormatId::Bmp, "BM", "BN"},
      {TFormatId::Jpeg, "\xFF\xD8\xFF", "\xFF\xD8\xFE"},
      {TFormatId::Png, "\x89PNG\r\n\x1a\n", "\x89PNG\r\n\x1a\r"},
      {TFormatId::Tiff, std::string("II*\0", 4), std::string("II*\1", 4)},
      {TFormatId::Tiff, std::string("MM\0*", 4), std::string("MM\1*", 4)},
      // maker 10, any version, encoding 0 (none) or 1 (run lengths)
      {TFormatId::Pcx, std::string("\x0A\x05\x01", 3), std::string("\x0A\x05\x02", 3)},
      {TFormatId::Pcx, std::string("\x0A\x00\x00", 3), std::string("\x0B\x00\x00", 3)},
  };
  for (const Case& c : cases) {
    const TPictureFormat& f = FormatOf(c.id);
    ASSERT_NE(f.Signature, nullptr) << f.Name;
    const auto* bytes = reinterpret_cast<const uint8_t*>(c.header.data());
    EXPECT_TRUE(f.Signature(bytes, c.header.size())) << f.Name;
    EXPECT_FALSE(f.Signature(bytes, c.header.size() - 1)) << f.Name;
    EXPECT_FALSE(f.Signature(reinterpret_cast<const uint8_t*>(c.other.data()), c.other.size())) << f.Name;
  }
}

// A file whose row is read by content is read as the format its signature names: a fax file
// holding a TIFF picture reads as TIFF.
TEST(FormatTable, FaxFilesReadAsTheirSignatureSays) {
  // A one-pixel, 8-bit grey, uncompressed TIFF.
  const uint8_t tiff[] = {'I',  'I', 42, 0, 8, 0, 0, 0, 8,   0,        // 8 entries
                          0x00, 1,   3,  0, 1, 0, 0, 0, 1,   0, 0, 0,  // width 1
                          0x01, 1,   3,  0, 1, 0, 0, 0, 1,   0, 0, 0,  // height 1
                          0x02, 1,   3,  0, 1, 0, 0, 0, 8,   0, 0, 0,  // 8 bits
                          0x03, 1,   3,  0, 1, 0, 0, 0, 1,   0, 0, 0,  // uncompressed
                          0x06, 1,   3,  0, 1, 0, 0, 0, 1,   0, 0, 0,  // black is zero
                          0x11, 1,   4,  0, 1, 0, 0, 0, 110, 0, 0, 0,  // strip at 110
                          0x16, 1,   3,  0, 1, 0, 0, 0, 1,   0, 0, 0,  // one row a strip
                          0x17, 1,   4,  0, 1, 0, 0, 0, 1,   0, 0, 0,  // one byte
                          0,    0,   0,  0,                            // no next directory
                          0x80};
  const std::string name = "page.fax";
  TPictureRead read;
  ReadPictureAs(*FormatOfName(name), TPictureSource{name, tiff, sizeof tiff}, read, true);
  ASSERT_EQ(read.Image.Width, 1);
  ASSERT_EQ(read.Image.Pixels.size(), 1u);
  EXPECT_EQ(read.Image.Pixels[0] & 0xFFFFFFu, 0x808080u);

  // A picture of another format known by its content reads as that one; other bytes are refused.
  const uint8_t bmp[] = {
      'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  // file header
      40,  0,   0,  0, 1, 0, 0, 0, 1, 0, 0,  0, 1, 0, 24, 0, 0, 0,    0,    0,    4, 0, 0,
      0,   0,   0,  0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0x30, 0x20, 0x10, 0};  // one blue-green-red pixel and
                                                                                       // its padding
  TPictureRead asBitmap;
  ReadPictureAs(*FormatOfName(name), TPictureSource{name, bmp, sizeof bmp}, asBitmap, true);
  ASSERT_EQ(asBitmap.Image.Pixels.size(), 1u);
  EXPECT_EQ(asBitmap.Image.Pixels[0] & 0xFFFFFFu, 0x102030u);
  const uint8_t neither[] = {'n', 'o', 't', ' ', 'a', ' ', 'f', 'a', 'x'};
  TPictureRead refused;
  EXPECT_THROW(ReadPictureAs(*FormatOfName(name), TPictureSource{name, neither, sizeof neither}, refused, true),
               EInvalidGraphic);
}

TEST(FormatTable, RowsOfferedForOpeningAndSavingCanDoIt) {
  const TFormatList openLists[] = {
      TFormatList::EditorSelector, TFormatList::EditorPictureDialog,  TFormatList::ResizeDialog,
      TFormatList::DivideDialog,   TFormatList::NewAnimationDialog,   TFormatList::SlideSelector,
      TFormatList::SlideDialog,    TFormatList::DialogTypes,          TFormatList::Animations,
      TFormatList::Metafiles,      TFormatList::PictureDialogDefault, TFormatList::PaletteImages,
      TFormatList::PaletteTypes};
  for (TFormatList list : openLists)
    for (const std::string& e : ListedExtensions(list)) EXPECT_NE(FormatOfExtension(e), nullptr) << e;
  const TFormatList saveLists[] = {TFormatList::SaveAsFirstLine,    TFormatList::SaveAsSecondLine,
                                   TFormatList::DefaultExtensions,  TFormatList::SaveTabs,
                                   TFormatList::PageExportSelector, TFormatList::PageExportDialog,
                                   TFormatList::WebSlices};
  for (TFormatList list : saveLists)
    for (const std::string& e : ListedExtensions(list)) {
      const TPictureFormat* f = FormatOfExtension(e);
      ASSERT_NE(f, nullptr) << e;
      EXPECT_NE(f->Save, TSaveRoute::None) << e;
    }
  // Every row the document save writes through a writer has one.
  for (const TPictureFormat* f : PictureFormats())
    if (f->Save == TSaveRoute::Picture) {
      EXPECT_NE(f->Write, nullptr) << f->Name;
    }
  // The save tabs in order, each with the options page of its format.
  std::vector<std::string> names;
  std::vector<TOptionsPage> pages;
  for (const TPictureFormat* f : SaveTabFormats()) names.push_back(f->Name), pages.push_back(f->Page);
  EXPECT_EQ(names, (std::vector<std::string>{"BRML", "BMP", "PCX", "JPG", "TIF", "PNG", "TGA", "GIF"}));
  using P = TOptionsPage;
  EXPECT_EQ(pages, (std::vector<P>{P::None, P::Bmp, P::None, P::Jpeg, P::Tiff, P::Png, P::None, P::Gif}));
  const char* const defaults[] = {".BMP", ".PCX", ".JPG", ".TIF", ".PNG", ".GIF", "", ""};
  for (int32_t setting = -1; setting < 7; ++setting)
    EXPECT_EQ(DefaultSaveExtension(setting), setting < 0 ? "" : defaults[setting]) << setting;
}

// The file-type texts the open and save dialogs show, as the commands held them before.
TEST(FormatTable, FileFiltersAreTheOnesOffered) {
  const std::string conversionSelector =
      "Brightmere files|*.BMP *.PCX *.JPG *.PNG *.ICO *.CUR *.TIF *.TGA *.WMF *.EMF *.PCD *.AVI *.GIF *.EPS *.IMG "
      "*.DXF "
      "*.JPEG *.DICOM *.PSP *.DIB *.WBMP *.WPG *.SGI *.RGB *.JPE *.JFIF *.RLE *.PPM *.PBM *.PGM *.PSD *.CUT "
      "*.FAX;Bitmap File (BMP)|*.Bmp;BitMap File (PCX)|*.Pcx;BitMap File (JPG)|*.JPG;BitMap File (PNG)|*.Png;BitMap "
      "File (TIF)|*.Tif;BitMap File (GIF)|*.GIF;";
  const std::pair<TFileFilter, std::string> cases[] = {
      {TFileFilter::EditorSelector,
       "Brightmere files|*.BMP *.PCX *.JPG *.PNG *.ICO *.CUR *.TIF *.BRML *.TGA *.WMF *.EMF *.PCD *.AVI *.GIF *.EPS "
       "*.IMG *.DXF *.JPEG *.DICOM *.PSP *.DIB *.WBMP *.WPG *.SGI *.RGB *.JPE *.JFIF *.RLE *.PPM *.PBM *.PGM *.PSD "
       "*.CUT *.FAX;Brightmere Layer Files (BRML)|*.BRML;Animation Files (AVI,GIF)|*.AVI *.GIF;Bitmap File "
       "(BMP)|*.Bmp;BitMap File (PCX)|*.Pcx;BitMap File (JPG)|*.JPG;BitMap File (PNG)|*.Png;BitMap File "
       "(TIF)|*.Tif;BitMap File (GIF)|*.GIF;All files (*.*)|*.*;"},
      {TFileFilter::EditorPictureDialog,
       "Image files|*.BMP;*.PCX;*.PNG;*.JPG;*.TIF;*.TGA;*.BRML;*.WMF;*.EMF;*.WPG;*.PCD;*.EPS;*.IMG;*.PSP;*.RGB;*.AVI;"
       "*.GIF;*.DIB;*.ICO;*.JPE;*.JFIF;*.DICOM;*.DXF;*.SKN;*.RLE;*.PPM;*.PBM;*.PGM;*.PSD;*.CUT;*.FAX;*.CUR|"
       "BMP|*.BMP|JPG|*.JPG|GIF|*.GIF|PCX|*.PCX|TIF|*.TIF|PNG|*.PNG|Targa|*.TGA|Meta Files|*.WMF;*.EMF|"
       "Brightmere Layer Files (BRML)|*.BRML|Animation files (AVI,GIF)|*.AVI;*.GIF|All files (*.*)|*.*"},
      {TFileFilter::ConversionSelector, conversionSelector + "All files (*.*)|*.*;"},
      {TFileFilter::DivideSelector, conversionSelector + "All files (*.* )|*.*;"},
      {TFileFilter::NewAnimationDialog, "Image files|*.BMP;*.PCX;*.PNG;*.JPG;*.TIF;*.TGA;*.GIF|All files (*.*)|*.*"},
      {TFileFilter::PageExportSelector,
       "Image files|*.BMP *.PCX *.JPG *.PNG *.TIF *.TGA *.GIF;Bitmap File (BMP)|*.Bmp;BitMap File (PCX)|*.Pcx;BitMap "
       "File (JPG)|*.JPG;BitMap File (PNG)|*.Png;BitMap File (TIF)|*.Tif;BitMap File (GIF)|*.GIF;All files (*.*)|*.*;"},
      {TFileFilter::PageExportDialog,
       "Image files|*.BMP;*.PCX;*.PNG;*.JPG;*.TIF;*.TGA;*.GIF;*.PBM;*.PGM;*.PPM;*.JIF;*.DIB|All files (*.*)|*.*"},
      {TFileFilter::ResizeDialog,
       "Image files|*.BMP;*.PCX;*.PNG;*.JPG;*.TIF;*.TGA;*.WMF;*.WPG;*.PCD;*.EPS;*.IMG;*.AVI;*.GIF;*.DIB;*.ICO;*.DICOM;"
       "*.DXF;*.SKN;*.RLE;*.PPM;*.PBM;*.PGM;*.PSD;*.CUT;*.FAX|Animation files (AVI,GIF)|*.AVI;*.GIF|All files "
       "(*.*)|*.*"},
      {TFileFilter::DivideDialog,
       "Image files|*.BMP;*.PCX;*.PNG;*.JPG;*.TIF;*.TGA;*.WMF;*.PCD;*.AVI;*.GIF;*.DIB;*.ICO;*.SKN|"
       "Animation files (AVI,GIF)|*.AVI;*.GIF|All files (*.* )|*.*"},
      {TFileFilter::ConvertSelector,
       "Image files|*.BMP *.PCX *.JPG *.PNG *.ICO *.CUR *.TIF *.TGA *.GIF;Icon File (ICO)|*.ICO;Bitmap File "
       "(BMP)|*.Bmp;BitMap File (PCX)|*.Pcx;BitMap File (JPG)|*.JPG;BitMap File (PNG)|*.Png;BitMap File "
       "(TIF)|*.Tif;BitMap File (GIF)|*.GIF;All files (*.*)|*.*;"},
      {TFileFilter::ConvertDialog,
       "Image files|*.ICO;*.CUR;*.BMP;*.TGA;*.PCX;*.JPG;*.PNG;*.TIF;*.GIF|Icon File (ICO)|*.ICO;Bitmap File "
       "(BMP)|*.Bmp|BitMap File (PCX)|*.Pcx|BitMap File (JPG)|*.JPG|BitMap File (PNG)|*.Png|BitMap File "
       "(TIF)|*.Tif|Bitmap File (GIF)|*.GIF|All files (*.* )|*.*"},
      {TFileFilter::SlideSelector,
       "Brightmere files|*.BMP *.PCX *.JPG *.PNG *.ICO *.CUR *.TIF *.TGA *.GIF;Bitmap File (BMP)|*.Bmp;"
       "BitMap File (PCX)|*.Pcx;BitMap File (JPG)|*.JPG;BitMap File (PNG)|*.Png;BitMap File (TIF)|*.Tif;"
       "BitMap File (GIF)|*.GIF;All files (*.*)|*.*;"},
      {TFileFilter::SlideDialog,
       "Image files|*.BMP;*.PCX;*.PNG;*.JPG;*.TIF;*.TGA;*.WMF;*.GIF;*.ICO;*.CUR;*.TXT|BMP|*.BMP|JPG|*.JPG|GIF|*.GIF|"
       "PCX|*.PCX|TIF|*.TIF|PNG|*.PNG|Targa|*.TGA|All files (*.*)|*.*"},
      {TFileFilter::PictureDialogDefault,
       "All (*.bmp;*.ico;*.emf;*.wmf)|*.bmp;*.ico;*.emf;*.wmf|Bitmaps (*.bmp)|*.bmp|Icons (*.ico)|*.ico|"
       "Enhanced Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf"},
      {TFileFilter::PaletteSelector,
       "Palette Files|*.PAL *.LUT *.ACT;Image files|*.BMP *.PCX *.JPG *.PNG *.ICO *.CUR *.TIF *.TGA *.GIF;Bitmap File "
       "(BMP)|*.Bmp;BitMap File (PCX)|*.Pcx;BitMap File (JPG)|*.JPG;BitMap File (PNG)|*.Png;BitMap File (TIF)|*.Tif;"
       "BitMap File (GIF)|*.GIF;All files (*.*)|*.*;"},
      {TFileFilter::PaletteDialog,
       "All Palette files|*.BMP;*.PCX;*.JPG;*.PNG;*.TIF;*.GIF;*.PAL;*.LUT;*.ACT|Bitmap File (BMP)|*.Bmp|Bitmap File "
       "(PCX)|*.Pcx|Bitmap File (JPG)|*.JPG|Bitmap File (PNG)|*.Png|Bitmap File (TIF)|*.Tif|Bitmap File (GIF)|*.GIF|"
       "Palette files|*.PAL|All files (*.*)|*.*"},
      {TFileFilter::PaletteSaveSelector,
       "Palette File (PAL)|*.PAL;Bitmap File (BMP)|*.Bmp;BitMap File (PCX)|*.Pcx;BitMap File (JPG)|*.JPG;BitMap File "
       "(PNG)|*.Png;BitMap File (TIF)|*.Tif;BitMap File (GIF)|*.GIF;All files (*.*)|*.*;"},
      {TFileFilter::PaletteSaveDialog,
       "Palette File (PAL)|*.PAL|Bitmap File (BMP)|*.Bmp|BitMap File (PCX)|*.Pcx|BitMap File (JPG)|*.JPG|BitMap File "
       "(PNG)|*.Png|BitMap File (TIF)|*.Tif|Bitmap File (GIF)|*.GIF|All files (*.*)|*.*"},
  };
  for (const auto& [filter, text] : cases) EXPECT_EQ(FileFilter(filter), text) << int(filter);
  EXPECT_EQ(SaveAsFormatsText(),
            "You may only save images in *.BMP *.PCX *.JPG *.PNG *.TIF *.TGA *.GIF *.SKN\r"
            "*.EMF *.WMF *.EPS *.RLE *.DIB *.PBM *.FAX formats.");
}

// What each caller asks of a row's flags, as the lists the callers held.
TEST(FormatTable, FlagsGiveTheCallersLists) {
  // The formats an own extension names with the flag, in the table's order.
  auto named = [](uint32_t flag) {
    std::set<std::string> out;
    for (const TPictureFormat* f : PictureFormats())
      if (f->Has(flag)) out.insert(f->OwnExtension());
    return out;
  };
  using S = std::set<std::string>;
  EXPECT_EQ(named(fSlideShow), (S{".BMP", ".PCX", ".JPG", ".PNG", ".TIF", ".TGA", ".GIF"}));
  EXPECT_EQ(named(fAlbumView), (S{".WMF", ".BMP", ".PCX", ".JPG", ".PNG", ".TIF", ".GIF", ".ICO", ".CUR"}));
  EXPECT_EQ(named(fAlbumPrint), (S{".PCX", ".JPG", ".TGA", ".PNG", ".CUR", ".ICO", ".TIF", ".WMF"}));
  EXPECT_EQ(named(fPreviewPicture), (S{".BMP", ".PCX", ".GIF", ".JPG", ".TIF", ".PNG"}));
  EXPECT_EQ(named(fPreviewIcons), (S{".ICO", ".ANI", ".CUR"}));
  EXPECT_EQ(named(fPreviewAnimatedCursor), (S{".ANI"}));
  EXPECT_EQ(named(fSorryOnSave), (S{".PSD", ".CUT", ".DXF", ".DICOM"}));
  EXPECT_EQ(named(fSorryOnSaveAs), (S{".PSD", ".CUT"}));
  EXPECT_EQ(named(fShownWithoutExtension), (S{".CUR", ".IMG", ".EPSF", ".CUT", ".PSD", ".RGB", ".PSP"}));
  // A part of a listed extension is found, as in the lists the selectors held; nothing is in none.
  EXPECT_TRUE(ListedAs(".CU", fPreviewIcons));
  EXPECT_TRUE(ListedAs(".", fPreviewAnimatedCursor));
  EXPECT_FALSE(ListedAs("", fPreviewIcons));
  EXPECT_FALSE(ListedAs(".JPEG", fPreviewPicture));
  // The opener's ways of opening.
  const std::pair<const char*, TOpenRoute> routes[] = {
      {"a.gif", TOpenRoute::GifFrames}, {"a.tif", TOpenRoute::TiffPages},    {"a.TIFF", TOpenRoute::TiffPages},
      {"a.avi", TOpenRoute::AviFrames}, {"a.brml", TOpenRoute::LayeredFile}, {"a.dicom", TOpenRoute::MedicalImage},
      {"a.jpg", TOpenRoute::Picture},   {"a.fax", TOpenRoute::Picture},
  };
  for (const auto& [name, route] : routes) EXPECT_EQ(FormatOfName(name)->Open, route) << name;
}

// No file but the table holds a list of picture extensions or compares a name with one.
TEST(FormatTable, NoOtherRoomHoldsAnExtensionList) {
  std::string alternatives;
  for (const TPictureFormat* f : PictureFormats())
    for (const std::string& e : f->ExtensionList()) alternatives += (alternatives.empty() ? "" : "|") + e.substr(1);
  // Two picture extensions in one text, or a comparison of an extension with one.
  const std::regex list("\"[^\"\\n]*\\.(" + alternatives + ")\\b[^\"\\n]*\\.(" + alternatives + ")\\b[^\"\\n]*\"",
                        std::regex::icase);
  const std::regex compare("[=!]=\\s*\"\\.(" + alternatives + ")\"|\"\\.(" + alternatives + ")\"\\s*[=!]=",
                           std::regex::icase);
  // The program's own numbered work files (pictures, sounds and videos) are no picture formats.
  // The icon-library viewer shows the items of its own album by the kinds that album stores
  // (animated cursors, icon and cursor libraries, texts, icons, a few pictures): a player program
  // that keeps its file format's own item kinds, not a list of what the editor reads.
  const std::set<std::string> allowed = {"mainwindow/work_files.cpp", "players/iconviewer/icon_viewer_form.cpp"};
  const fs::path src = fs::path(BRM_SOURCE_ROOT) / "src";
  size_t scanned = 0;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
    const std::string rel = fs::relative(entry.path(), src).generic_string();
    if (rel.rfind("codecs/format_table.", 0) == 0 || allowed.count(rel)) continue;
    ++scanned;
    std::ifstream in(entry.path());
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
      const size_t code = line.find_first_not_of(" \t");
      if (code == std::string::npos || line.compare(code, 2, "//") == 0) continue;
      const std::string text = line.substr(0, line.find("  //"));
      EXPECT_FALSE(std::regex_search(text, list)) << rel << ":" << n << ": " << line;
      EXPECT_FALSE(std::regex_search(text, compare)) << rel << ":" << n << ": " << line;
    }
  }
  EXPECT_GT(scanned, 100u);
}

}  // namespace
}  // namespace brm
