/*
 * Checks the text format that stores drawing objects one value per line, by writing records,
 * splitting the text into lines and reading it back. Most tests follow one path: WriteObjectFile
 * builds the text, ObjectLines splits it so that single lines can be checked or replaced,
 * JoinObjectLines puts it together again, and ReadAllObjects or a TObjectFileReader turns it into
 * records. Offsets such as 4 + 8 rest on the current layout: four lines for header, count and
 * origin, then 32 lines for a record without points, strokes or other extra data. Layouts of older
 * versions are typed in by hand or made by editing current lines.
 */
#include "codecs/object_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/exceptions.h"

namespace brm {
namespace {

// The lines of a written file; every line must end in CR LF.
std::vector<std::string> ObjectLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // Searching on from just past the previous CR LF keeps empty lines as empty strings. For
  // "a\r\nb\r\n" start goes 0, 3, 6 and two lines come out.
  for (size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  // Text after the last CR LF is not returned, so it has to be reported here: "a\r\nb" leaves
  // start at 3 with a size of 4. An EXPECT is used because the fatal ASSERT macros only work in
  // functions returning void.
  EXPECT_EQ(start, text.size()) << "the last line has no CR LF";
  return lines;
}

// Puts the line end after every line, the last one included, so with the default it is the exact
// reverse of ObjectLines. Another eol gives the same file with different line ends.
std::string JoinObjectLines(const std::vector<std::string>& lines, const char* eol = "\r\n") {
  std::string text;
  for (const std::string& l : lines) text += l + eol;
  return text;
}

// Every record of a file.
std::vector<TObjectRecord> ReadAllObjects(const std::string& text, int32_t polygonPoints = 0) {
  // polygonPoints goes straight to the reader; it matters for old files that store the polygon
  // buffer's pairs. Errors from the constructor or from Next pass through to the caller, and the
  // records read so far are then lost, so a test that needs their number runs its own loop.
  TObjectFileReader reader(text, polygonPoints);
  std::vector<TObjectRecord> records;
  TObjectRecord r;
  while (reader.Next(r)) records.push_back(r);
  return records;
}

TObjectRecord MeshRecord(int32_t faces) {
  TObjectRecord r;
  r.Kind = 25;
  r.Right = r.Bottom = r.Width = r.Height = 40;
  for (int32_t f = 0; f < faces; ++f) {
    TObjectFileFace face;
    // Each face is given twelve reals whatever its vertex count, so with 30 faces the record holds
    // three more per face than the file takes. That lets the mesh test show that the writer
    // chooses the number.
    face.VertexCount = faces == 30 ? 3 : 4;
    // The value tells both the position and the face: real 5 of face 1 is 0.25 * 5 - 1 = 0.25. A
    // reader that slips by a line or a face therefore gets a different number.
    for (int32_t v = 0; v < 12; ++v) face.Reals.push_back(0.25 * v - f);
    r.Faces.push_back(face);
  }
  r.TextureFile = "bricks.bmp";
  return r;
}

// The 23 characters are a minus sign or a space, one digit, the point, 14 decimals, E, the
// exponent's sign and four exponent digits. The last case has 15 nines after the point, so
// rounding to 14 decimals carries over into the next power of ten.
TEST(ObjectFile, RealsTakeTwentyThreeCharacters) {
  struct Case {
    double value;
    const char* text;
  };
  for (const Case& c :
       {Case{1.0, " 1.00000000000000E+0000"}, Case{0.0, " 0.00000000000000E+0000"},
        Case{-2.5, "-2.50000000000000E+0000"}, Case{1234.5, " 1.23450000000000E+0003"},
        Case{-0.000125, "-1.25000000000000E-0004"}, Case{9.999999999999999, " 1.00000000000000E+0001"}}) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(FormatObjectReal(c.value), c.text);
    EXPECT_EQ(FormatObjectReal(c.value).size(), 23u);
  }
}

TEST(ObjectFile, ColoursAreWrittenUnsignedAndPixelsSigned) {
  TObjectRecord r;
  r.Kind = 0;
  r.Color1 = 0xFF000000u;
  r.Color2 = 0x80FFFFFFu;
  r.BitmapWidth = 2;
  r.BitmapHeight = 1;
  r.Pixels = {0xFF000000u, 0x00000001u};
  const std::vector<std::string> lines = ObjectLines(WriteObjectFile(0, 0, {r}));
  // Has to be fatal: the indexing and the step back from end() below would leave the vector if
  // lines were missing.
  ASSERT_GE(lines.size(), 4u + 32u + 4u);
  EXPECT_EQ(lines[4 + 8], "4278190080");
  EXPECT_EQ(lines[4 + 9], "2164260863");
  EXPECT_EQ((std::vector<std::string>(lines.end() - 4, lines.end())),
            (std::vector<std::string>{"2", "1", "-16777216", "1"}));
  // Read back, both spellings give the same 32 bits.
  const std::vector<TObjectRecord> back = ReadAllObjects(JoinObjectLines(lines));
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].Color1, 0xFF000000u);
  EXPECT_EQ(back[0].Pixels, r.Pixels);
}

TEST(ObjectFile, AMeshOfThirtyFacesWritesNineRealsAFaceAndOtherCountsTwelve) {
  for (const int32_t faces : {30, 6}) {
    SCOPED_TRACE(faces);
    const TObjectRecord mesh = MeshRecord(faces);
    const std::vector<std::string> lines = ObjectLines(WriteObjectFile(0, 0, {mesh}));
    // With 30 faces the file has 4 + 32 + 1 + 30 * 10 + 1 = 338 lines, with 6 faces 4 + 32 + 1 + 6
    // * 13 + 1 = 116. The extra line in each face is its vertex count.
    const size_t perFace = faces == 30 ? 9 : 12;
    // Header, count, origin, the 32 record lines, the face count, the faces, the texture.
    ASSERT_EQ(lines.size(), 4u + 32u + 1u + size_t(faces) * (1 + perFace) + 1u);
    EXPECT_EQ(lines[4 + 32], std::to_string(faces));
    EXPECT_EQ(lines[4 + 33], faces == 30 ? "3" : "4");
    EXPECT_EQ(lines[4 + 34], " 0.00000000000000E+0000");
    EXPECT_EQ(lines[4 + 35], " 2.50000000000000E-0001");
    EXPECT_EQ(lines.back(), "bricks.bmp");
    const std::vector<TObjectRecord> back = ReadAllObjects(JoinObjectLines(lines));
    ASSERT_EQ(back.size(), 1u);
    ASSERT_EQ(back[0].Faces.size(), size_t(faces));
    // Looks at the second face, since a wrong number of reals taken for the first one would only
    // show from there on.
    EXPECT_EQ(back[0].Faces[1].Reals.size(), perFace);
    EXPECT_DOUBLE_EQ(back[0].Faces[1].Reals[5], 0.25 * 5 - 1);
    EXPECT_EQ(back[0].TextureFile, "bricks.bmp");
  }
}

TEST(ObjectFile, EveryFieldOfTheCurrentLayoutComesBack) {
  TObjectRecord r;
  r.Kind = 12;
  r.PointCount = 3;
  r.Left = -5, r.Top = 7, r.Right = 60, r.Bottom = 90;
  r.Points = {{1, 2}, {-3, 4}, {50, 60}};
  r.StrokeCount = 2;
  r.StrokeLengths = {1, 2};
  r.State = 7;
  r.Color1 = 0x11223344u, r.Color2 = 0xFFEEDDCCu;
  r.LineWidth = 9, r.FillAlpha = 255, r.ShapeStyle = 4, r.GradientStyle = 3, r.Angle = 45;
  r.ShadowDirection = 6, r.ShadowDepth = 12, r.PatternFill = 1, r.GradientFill = 0, r.Hollow = 1;
  r.CentreX = 30, r.CentreY = 70, r.Opacity = 128;
  r.Text = "line one\rline two\rthree";
  r.FontName = "Liberation Sans";
  r.FontSize = 14;
  r.PatternFile = "/pat/a b.bmp";
  r.Sides = 6, r.RadiusPercent = 40, r.TextAngle = -90, r.Width = 65, r.Height = 83;
  for (const char* eol : {"\r\n", "\n"}) {
    SCOPED_TRACE(eol[0] == '\r' ? "CR LF" : "LF");
    // The same record is written twice, so a reader that takes a line too many or too few in the
    // first goes wrong in the second.
    std::vector<std::string> lines = ObjectLines(WriteObjectFile(-5, 7, {r, r}));
    // A text of several lines stays on one line: the lines after it keep their places.
    EXPECT_EQ(lines[4 + 6 + 6 + 17], "line one\x01line two\x01three");
    EXPECT_EQ(lines[4 + 6 + 6 + 18], "Liberation Sans");
    TObjectFileReader reader(JoinObjectLines(lines, eol));
    EXPECT_EQ(reader.Version(), TObjectFileVersion::V40);
    EXPECT_EQ(reader.Count(), 2);
    EXPECT_EQ(reader.OriginX(), -5);
    EXPECT_EQ(reader.OriginY(), 7);
    // One record serves all calls, so the second pass also shows that Next replaces the points and
    // strokes of the first rather than adding to them.
    TObjectRecord back;
    for (int32_t i = 0; i < 2; ++i) {
      ASSERT_TRUE(reader.Next(back));
      EXPECT_EQ(back.Points, r.Points);
      EXPECT_EQ(back.StrokeLengths, r.StrokeLengths);
      EXPECT_EQ(back.Text, r.Text);
      EXPECT_EQ(back.PatternFile, r.PatternFile);
      // 64-bit elements hold the signed fields and the unsigned colours alike; 0xFFEEDDCC does not
      // fit in 32 signed bits.
      EXPECT_EQ((std::vector<int64_t>{back.Kind,        back.PointCount,    back.Left,         back.Top,
                                      back.Right,       back.Bottom,        back.StrokeCount,  back.State,
                                      back.Color1,      back.Color2,        back.LineWidth,    back.FillAlpha,
                                      back.ShapeStyle,  back.GradientStyle, back.Angle,        back.ShadowDirection,
                                      back.ShadowDepth, back.PatternFill,   back.GradientFill, back.Hollow,
                                      back.CentreX,     back.CentreY,       back.Opacity,      back.FontSize,
                                      back.Sides,       back.RadiusPercent, back.TextAngle,    back.Width,
                                      back.Height}),
                (std::vector<int64_t>{12, 3,  -5, 7, 60, 90, 2,  7,   0x11223344, 0xFFEEDDCC, 9,  255, 4,  3, 45,
                                      6,  12, 1,  0, 1,  30, 70, 128, 14,         6,          40, -90, 65, 83}));
    }
    EXPECT_FALSE(reader.Next(back));
  }
}

// For kind 3 a PointCount of 2 means four pairs, or eight lines. Sides is not set here, so the 10
// is what a new record starts with; taking only two pairs would shift the fields after them by
// four lines.
TEST(ObjectFile, AStarHoldsTwicePointCountPairs) {
  TObjectRecord r;
  r.Kind = 3;
  r.PointCount = 2;
  r.Points = {{1, 1}, {2, 2}, {3, 3}, {4, 4}};
  const std::vector<TObjectRecord> back = ReadAllObjects(WriteObjectFile(0, 0, {r}));
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0].Points, r.Points);
  EXPECT_EQ(back[0].Sides, 10);  // the fields after the pairs are in their places
}

TEST(ObjectFile, OlderVersionsReadTheirOwnLayouts) {
  // Version 3.0: a count but no origin pair.
  {
    TObjectRecord r;
    r.Kind = 5;
    r.Right = 20;
    r.Bottom = 10;
    std::vector<std::string> lines = ObjectLines(WriteObjectFile(0, 0, {r}));
    lines[0] = kObjectFileHeader30;
    lines.erase(lines.begin() + 2, lines.begin() + 4);
    const std::vector<TObjectRecord> back = ReadAllObjects(JoinObjectLines(lines));
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].Kind, 5);
    EXPECT_EQ(back[0].Right, 20);
  }
  // Version 2.9: old records with left and top (read, then 0), stroke count, colours, line width
  // and two skipped values.
  {
    // After the count of 2, the first record reads: old kind 1, one point, size 30 by 20, the
    // skipped pair 7 and 8, the point (5, 6), no strokes, colours 255 and 65280, width 3 and two
    // skipped zeros. The second has no points but two strokes, of lengths 4 and 6. Had the first
    // taken a wrong number of lines, the second would start in the wrong place.
    const std::string text = JoinObjectLines({kObjectFileHeader29,
                                              "2",  //
                                              "1",
                                              "1",
                                              "30",
                                              "20",
                                              "7",
                                              "8",
                                              "5",
                                              "6",
                                              "0",  //
                                              "255",
                                              "65280",
                                              "3",
                                              "0",
                                              "0",  //
                                              "8",
                                              "0",
                                              "10",
                                              "10",
                                              "0",
                                              "0",
                                              "2",
                                              "4",
                                              "6",
                                              "1",
                                              "2",
                                              "1",
                                              "9",
                                              "9"});
    const std::vector<TObjectRecord> back = ReadAllObjects(text);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].OldKind, 1);
    EXPECT_EQ(back[0].Kind, 5);
    EXPECT_EQ((std::vector<int32_t>{back[0].Left, back[0].Top, back[0].Right, back[0].Bottom}),
              (std::vector<int32_t>{0, 0, 30, 20}));
    EXPECT_EQ(back[0].Points, (std::vector<TObjectFilePoint>{{5, 6}}));
    EXPECT_EQ(back[0].Color2, 65280u);
    EXPECT_EQ(back[0].LineWidth, 3);
    EXPECT_EQ(back[0].Width, 30);
    EXPECT_EQ(back[0].Height, 20);  // the old size is the width and the height
    EXPECT_EQ(back[1].OldKind, 8);
    EXPECT_EQ(back[1].Kind, -1);  // no object is made of it
    EXPECT_EQ(back[1].StrokeLengths, (std::vector<int32_t>{4, 6}));
    EXPECT_EQ(back[1].LineWidth, 1);
  }
  // Any other first line: one record without count; with "1.0" in it there is no stroke count
  // line unless the old kind is 8.
  {
    // Old kind 9, two points, size 40 by 30, the pairs (1, 2) and (3, 4), then at once the colours
    // 255 and 0 and the line width 2. Unlike in 2.9, no left and top pair follows the size.
    const std::string text = JoinObjectLines({"Picture objects 1.0", "9", "2", "40", "30", "1", "2", "3", "4",  //
                                              "255", "0", "2", "0", "0"});
    TObjectFileReader reader(text);
    EXPECT_EQ(reader.Version(), TObjectFileVersion::Old);
    EXPECT_EQ(reader.Count(), 1);
    TObjectRecord r;
    ASSERT_TRUE(reader.Next(r));
    EXPECT_EQ(r.Kind, 9);
    EXPECT_EQ(r.Points, (std::vector<TObjectFilePoint>{{1, 2}, {3, 4}}));
    EXPECT_EQ(r.Color1, 255u);
    EXPECT_EQ(r.LineWidth, 2);
    EXPECT_FALSE(reader.Next(r));
  }
  // Without "1.0" the stroke count is there; the polygon buffer's pairs are skipped twice, but
  // never past the end of the file.
  {
    // One polygon point skipped twice is two pairs, the four negative lines. The stroke count 0
    // comes next, then the colours 255 and 0 and the line width 2.
    const std::string text = JoinObjectLines({"old objects", "2", "1", "40", "30", "1", "2",  //
                                              "-1", "-2", "-3", "-4", "0", "255", "0", "2", "0", "0"});
    std::vector<TObjectRecord> back = ReadAllObjects(text, 1);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].Kind, 1);
    EXPECT_EQ(back[0].Points, (std::vector<TObjectFilePoint>{{1, 2}}));
    EXPECT_EQ(back[0].Color2, 0u);
    EXPECT_EQ(back[0].LineWidth, 2);
    // Skipping 100000 pairs twice would need 400000 lines, so the reader has to stop with an
    // error.
    EXPECT_THROW(ReadAllObjects(text, 100000), EInOutError);
  }
}

TEST(ObjectFile, BrokenFilesAreRefusedWithTheInputOutputError) {
  TObjectRecord picture;
  picture.Kind = 0;
  picture.BitmapWidth = picture.BitmapHeight = 2;
  picture.Pixels = {1, 2, 3, 4};
  const std::vector<std::string> good = ObjectLines(WriteObjectFile(0, 0, {picture, MeshRecord(6)}));
  const size_t first = 4;                // the first record's kind line
  const size_t second = first + 32 + 6;  // the second record's kind line
  struct Case {
    const char* what;
    size_t line;
    const char* value;
    int32_t code;
  };
  // Each case replaces one line of a good file of 154 lines. Some values break a fixed limit,
  // others only ask for more than the file holds: 900 points need 1800 lines, and a width of 60000
  // with the height of 2 needs 120000 pixels.
  for (const Case& c : {Case{"a word for a number", first + 1, "many", kObjectFileFormatError},
                        Case{"a count beyond the records left", 1, "1000000", kObjectFileFormatError},
                        Case{"a negative count", 1, "-1", kObjectFileFormatError},
                        Case{"a point count beyond its limit", first + 1, "1002", kObjectFileFormatError},
                        Case{"a point count beyond the lines left", first + 1, "900", kObjectFileFormatError},
                        Case{"a stroke count beyond its limit", first + 6, "256", kObjectFileFormatError},
                        Case{"a picture beyond the lines left", first + 32, "60000", kObjectFileFormatError},
                        Case{"102 faces", second + 32, "102", kObjectFileFormatError},
                        Case{"a face of five vertices", second + 33, "5", kObjectFileFormatError},
                        Case{"a real that is no number", second + 34, " 1.0E+0000x", kObjectFileFormatError},
                        Case{"a number past 32 bits", first + 2, "4294967296", kObjectFileFormatError}}) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> lines = good;
    lines[c.line] = c.value;
    try {
      ReadAllObjects(JoinObjectLines(lines));
      ADD_FAILURE() << "read";
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.ErrorCode, c.code);
    }
  }
  // A file cut off fails at its end, after handing out the records before the cut.
  const std::string whole = JoinObjectLines(good);
  // The first two cuts leave no complete record. The third removes the 12 characters of the
  // texture line and 18 from the mesh's last real, so the picture is handed out and the mesh
  // fails.
  for (const auto& [keep, before] :
       {std::pair{size_t(0), 0}, std::pair{size_t(30), 0}, std::pair{whole.size() - 30, 1}}) {
    SCOPED_TRACE(keep);
    // Declared outside the try block so that the count is still there after the exception.
    int32_t read = 0;
    try {
      TObjectFileReader reader(whole.substr(0, keep));
      TObjectRecord record;
      while (reader.Next(record)) ++read;
      ADD_FAILURE() << "read to the end";
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.ErrorCode, kObjectFileReadError);
    }
    EXPECT_EQ(read, before);
  }
}

TEST(ObjectFile, TheShapeOutlineReadsOnlyTheFirstRecordsGeometry) {
  TObjectRecord r;
  r.Kind = 13;
  r.PointCount = 2;
  r.Left = 10, r.Top = 20, r.Right = 30, r.Bottom = 40;
  r.Points = {{10, 20}, {30, 40}};
  r.StrokeCount = 3;
  TObjectFileReader reader(WriteObjectFile(0, 0, {r}));
  TObjectRecord outline;
  reader.ReadOutline(outline);
  EXPECT_EQ(outline.PointCount, 2);
  EXPECT_EQ(outline.Points, r.Points);
  EXPECT_EQ((std::vector<int32_t>{outline.Left, outline.Top, outline.Right, outline.Bottom, outline.StrokeCount}),
            (std::vector<int32_t>{10, 20, 30, 40, 3}));
  // A 2.9 file's outline is its size pair; the pair stored after it is passed over.
  TObjectFileReader old(
      JoinObjectLines({kObjectFileHeader29, "1", "9", "2", "30", "20", "7", "8", "1", "2", "3", "4", "0"}));
  EXPECT_FALSE(old.CurrentLayout());
  // Reuses the outline filled above, so the expected zeros for left and top also show that its old
  // 10 and 20 are overwritten.
  old.ReadOutline(outline);
  EXPECT_EQ((std::vector<int32_t>{outline.Left, outline.Top, outline.Right, outline.Bottom, outline.PointCount}),
            (std::vector<int32_t>{0, 0, 30, 20, 2}));
  // Of the eleven lines given, header, count, kind, point count, size pair and skipped pair make
  // eight lines...
  EXPECT_EQ(old.LinesLeft(), 5u);  // the points and what follows them
  // A picture file is no object file.
  EXPECT_THROW(
      {
        TObjectFileReader bmp(std::string("BM\x36\0\0\0\0\0\0\0\x36\0\0\0", 14));
        bmp.ReadOutline(outline);
      },
      EInOutError);
}

// The reader's limits are the largest values it takes: each count at its limit reads, one past it
// is refused; a file of records without points or strokes (32 lines each) reads in full.
TEST(ObjectFile, CountsAtTheirLimitsAreRead) {
  auto points = [](int32_t n) {
    std::vector<TObjectFilePoint> p;
    for (int32_t i = 0; i < n; ++i) p.push_back({i, -i});
    return p;
  };
  TObjectRecord polyline;
  polyline.Kind = 13;
  polyline.PointCount = kObjectFileMaxPoints;
  polyline.Points = points(kObjectFileMaxPoints);
  // No stroke lengths are given with this kind 13 record, and the count is expected back as it is;
  // the kind 12 record below has one length for each stroke.
  polyline.StrokeCount = 255;
  TObjectRecord star;
  star.Kind = 3;
  // A star stores two pairs for each point, so it is held to a limit of its own. The maximum is
  // odd, so half of it rounded up and doubled gives one pair more than a polyline may have, as
  // checked below.
  star.PointCount = (kObjectFileMaxPoints + 1) / 2;
  star.Points = points(2 * star.PointCount);
  TObjectRecord strokes;
  strokes.Kind = 12;
  strokes.StrokeCount = kObjectFileMaxStrokes;
  // Puts every length at its largest value as well, so the number of strokes and the length of
  // each are tried at their limits together.
  strokes.StrokeLengths.assign(size_t(kObjectFileMaxStrokes), kObjectFileMaxPoints);
  const TObjectRecord mesh = MeshRecord(kObjectFileMaxFaces);
  const std::vector<TObjectRecord> back = ReadAllObjects(WriteObjectFile(0, 0, {polyline, star, strokes, mesh}));
  ASSERT_EQ(back.size(), 4u);
  EXPECT_EQ(back[0].Points.size(), size_t(kObjectFileMaxPoints));
  EXPECT_EQ(back[0].StrokeCount, 255);
  EXPECT_EQ(back[1].Points.size(), size_t(kObjectFileMaxPoints + 1));
  EXPECT_EQ(back[2].StrokeLengths, strokes.StrokeLengths);
  EXPECT_EQ(back[3].Faces.size(), size_t(kObjectFileMaxFaces));

  // The reader refuses a count too large for the lines left, and these are the shortest records
  // there are. Five take 4 + 5 * 32 = 164 lines, so a check that expected even slightly longer
  // records would refuse a good file.
  for (int32_t n = 1; n <= 5; ++n) {
    SCOPED_TRACE(n);
    TObjectRecord plain;
    plain.Kind = 5;
    plain.Width = 9;
    EXPECT_EQ(ReadAllObjects(WriteObjectFile(0, 0, std::vector<TObjectRecord>(size_t(n), plain))).size(), size_t(n));
  }
}

// The last line may lack its line end, however short it is.
TEST(ObjectFile, TheLastLineNeedsNoLineEnd) {
  TObjectRecord r;
  r.Kind = 5;
  r.Width = 40;
  // The height is the last line of such a record. Lengths of one and two characters make sure that
  // a short rest without a line end is neither dropped nor cut.
  for (const int32_t height : {7, 83}) {
    SCOPED_TRACE(height);
    r.Height = height;
    std::string text = WriteObjectFile(0, 0, {r});
    // Makes sure that the two characters removed next are the line end and not digits of the
    // height.
    ASSERT_EQ(text.substr(text.size() - 2), "\r\n");
    text.resize(text.size() - 2);
    const std::vector<TObjectRecord> back = ReadAllObjects(text);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].Height, height);
  }
}

}  // namespace
}  // namespace brm
