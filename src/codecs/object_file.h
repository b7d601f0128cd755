// The object file (".BRQ"): the vector, text, picture and 3D objects of a document as plain text,
// one value a line, lines ending in CR LF. Version 4.0 is written; 4.0, 3.0, 2.9 and the older
// headerless layout are read. This unit holds the format only: records of plain values, with no
// layers or windows; the object commands turn records into object layers and back.
//
// Every count read from a file is checked against its limit and against the lines left in the
// file before it is used; a refused or broken file raises EInOutError (code 106 for a value that
// is not a number or a count out of bounds, 100 for a file that ends too early). Records handed
// out before the error stay handed out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace brm {

constexpr const char* kObjectFileHeader40 = "Brightmere Object File - version 4.0";
constexpr const char* kObjectFileHeader30 = "Brightmere Object File - version 3.0";
constexpr const char* kObjectFileHeader29 = "Brightmere Object File - version 2.9";

// Limits of what a record may hold.
constexpr int32_t kObjectFileMaxPoints = 1001;  // points of a list (kind 3: pairs, twice this count)
constexpr int32_t kObjectFileMaxStrokes = 31;   // stroke lengths of a stroke drawing
constexpr int32_t kObjectFileMaxFaces = 101;    // faces of a 3D mesh
constexpr int32_t kObjectFileMaxPixels = 16384 * 16384;

// The I/O error codes the reader raises.
constexpr int32_t kObjectFileFormatError = 106;  // "Invalid file format!"
constexpr int32_t kObjectFileReadError = 100;    // "Disk read error! File may be damaged."

enum class TObjectFileVersion : uint8_t { Old, V29, V30, V40 };

struct TObjectFilePoint {
  int32_t X = 0, Y = 0;
  friend bool operator==(const TObjectFilePoint&, const TObjectFilePoint&) = default;
};

struct TObjectFileFace {
  int32_t VertexCount = 4;
  // 9 reals a face when the mesh has 30 faces, else 12: x, y, z of each vertex in turn.
  std::vector<double> Reals;
};

// One object as the file holds it. An old-layout record keeps its old kind in OldKind and the
// current kind it stands for in Kind (-1: no object is made of it).
struct TObjectRecord {
  int32_t Kind = 0;
  int32_t OldKind = -1;
  int32_t PointCount = 0;
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  // PointCount pairs (kind 3: twice as many).
  std::vector<TObjectFilePoint> Points;
  int32_t StrokeCount = 0;
  int32_t State = 0;
  uint32_t Color1 = 0, Color2 = 0;
  int32_t LineWidth = 1;
  int32_t FillAlpha = 0;
  int32_t ShapeStyle = 0;
  int32_t GradientStyle = 0;
  int32_t Angle = 0;
  int32_t ShadowDirection = 0;
  int32_t ShadowDepth = 0;
  int32_t PatternFill = 0;  // 1 on, any other value off
  int32_t GradientFill = 0;
  int32_t Hollow = 0;
  int32_t CentreX = 0, CentreY = 0;
  int32_t Opacity = 255;
  std::string Text;  // lines separated by CR
  std::string FontName;
  int32_t FontSize = 8;
  std::string PatternFile;
  int32_t Sides = 10;
  int32_t RadiusPercent = 50;
  int32_t TextAngle = 0;
  int32_t Width = 0, Height = 0;  // the size the object is placed at
  // Kind 0: the picture, row by row from the top.
  int32_t BitmapWidth = 0, BitmapHeight = 0;
  std::vector<uint32_t> Pixels;
  // Kind 12 (and old kind 8): one length a stroke.
  std::vector<int32_t> StrokeLengths;
  // Kind 25.
  std::vector<TObjectFileFace> Faces;
  std::string TextureFile;
};

// The 23-character form of a real: sign or blank, one digit, ".", 14 digits, "E", the
// exponent's sign and four digits (" 1.00000000000000E+0000").
std::string FormatObjectReal(double value);

// The current kind an old-layout kind stands for; -1 for the kinds that make no object (8, 11).
int32_t CurrentKindOfOldKind(int32_t oldKind);

// A whole version 4.0 file: the header, the count, the origin pair and the records.
std::string WriteObjectFile(int32_t originX, int32_t originY, const std::vector<TObjectRecord>& records);
// One record in the current layout, appended.
void AppendObjectRecord(std::string& out, const TObjectRecord& record);

// Reads an object file held in memory, record by record.
class TObjectFileReader {
 public:
  // Reads the header, the count and (4.0) the origin pair. polygonPoints is the number of points
  // the document's polygon buffer holds, which an old-layout record skips twice over after its
  // points (never past the end of the file).
  // The reader keeps its own copy of the text.
  explicit TObjectFileReader(std::string text, int32_t polygonPoints = 0);
  TObjectFileReader(const TObjectFileReader&) = delete;
  TObjectFileReader& operator=(const TObjectFileReader&) = delete;

  TObjectFileVersion Version() const { return Version_; }
  // 3.0 and 4.0 share the current record layout; the others use the old one.
  bool CurrentLayout() const { return Version_ == TObjectFileVersion::V30 || Version_ == TObjectFileVersion::V40; }
  // The records the file says it holds (1 for the headerless layout).
  int32_t Count() const { return Count_; }
  int32_t OriginX() const { return OriginX_; }
  int32_t OriginY() const { return OriginY_; }
  // The next record; false when every record has been read.
  bool Next(TObjectRecord& record);

  // The first values of the next record's outline: its kind line, point count and rectangle
  // (old layout: left and top 0, or as stored in 2.9), then (current layout) its points. Used
  // by the selection that takes its outline from a file.
  void ReadOutline(TObjectRecord& record);

  // The values one at a time, as the format reads them.
  int32_t ReadInteger();
  uint32_t ReadUnsigned();  // a colour or pixel: signed or unsigned 32-bit decimal
  double ReadReal();
  std::string ReadString();
  // Lines not yet read.
  size_t LinesLeft() const { return Lines_.size() - Line_; }

 private:
  void ReadCurrent(TObjectRecord& r);
  void ReadOld(TObjectRecord& r);
  // An old-layout record's size pair (its right and bottom), with the pair 2.9 adds after it.
  void ReadOldSize(TObjectRecord& r);
  void ReadPoints(TObjectRecord& r, int32_t pairs);
  // A count read from the file, refused beyond limit or when each item would need more than the
  // lines left (linesEach lines an item).
  int32_t ReadCount(int32_t limit, size_t linesEach);
  // The next number, refused below the smallest 32-bit integer or above highest.
  int64_t ReadWholeUpTo(int64_t highest);
  // The line holding the next number (blank lines skipped); raises at the end of the file.
  std::string_view NumberLine();

  std::string Text_;
  std::vector<std::string_view> Lines_;
  size_t Line_ = 0;
  TObjectFileVersion Version_ = TObjectFileVersion::Old;
  bool HeaderHasOne_ = false;  // an old file whose first line holds "1.0"
  int32_t Count_ = 0;
  int32_t Read_ = 0;
  int32_t OriginX_ = 0, OriginY_ = 0;
  int32_t PolygonPoints_ = 0;
};

}  // namespace brm
