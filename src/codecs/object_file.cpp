// The object file's text: values one a line, CR LF line ends. See object_file.h.
#include "codecs/object_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

#include "platform/exceptions.h"
#include "platform/file_paths.h"

namespace brm {

namespace {

// Turns object records into text and back with one value a line and no names or tags, so the order
// of the lines alone says what a value means. WriteObjectFile puts out the header, the record
// count and the origin, then passes the records to AppendObjectRecord. TObjectFileReader splits
// the text once, picks the record layout from the first line, and moves a single line position
// forward as Next hands out records. Writer and reader must therefore change together: one value
// more or less on either side shifts everything after it.
[[noreturn]] void ObjectFileFails(int32_t code) { throw EInOutError(IOErrorText(code), code); }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The lines of a text: a line ends at CR (a LF right after it belongs to the same end) or at a
// lone LF, which files edited elsewhere use.
std::vector<std::string_view> SplitObjectLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    // An empty line is kept as an empty view, since it may be a stored empty string: "a", CR LF,
    // CR LF, "b" gives three lines.
    lines.push_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // A text that ends in a line break adds no empty line after it, so LinesLeft counts real lines
  // only.
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// A whole line as a decimal integer (blanks around it allowed); false when it is none.
bool ParseWhole(std::string_view s, int64_t& value) {
  s = TrimBlanks(s);
  // from_chars takes a minus sign but no plus, so the plus is taken off first.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // Digits followed by anything else, such as "12x", are refused, and so is a value too large for
  // 64 bits.
  return ec == std::errc() && end == s.data() + s.size();
}

// A text stored on one line: its line breaks become the byte 1, which reading turns back.
std::string OneLineText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      out.push_back('\x01');
      // CR LF counts as one break, so "a", CR LF, "b" is stored as "a", byte 1, "b" and TextOfLine
      // gives back "a", CR, "b". A lone LF also comes back as CR.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string TextOfLine(std::string_view line) {
  std::string text(line);
  for (char& c : text)
    if (c == '\x01') c = '\r';
  return text;
}

// Any other string field: a line break inside it would shift every later value, so it is cut
// at the first one.
std::string FieldLine(const std::string& s) { return s.substr(0, s.find_first_of("\r\n")); }

void PutLine(std::string& out, std::string_view s) {
  out.append(s);
  out.append("\r\n");
}
void PutInt(std::string& out, int64_t v) { PutLine(out, std::to_string(v)); }

}  // namespace

std::string FormatObjectReal(double value) {
  // Infinities and NaN are written as zero, because ReadReal refuses them; negative zero loses its
  // sign here too.
  if (!std::isfinite(value) || value == 0) value = 0;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.14E", std::fabs(value));
  // buffer: "d.ddddddddddddddE+xx"; the exponent takes four digits.
  const std::string s = buffer;
  // Only the exponent is rewritten, to get a fixed width: -1234.5 prints as
  // "1.23450000000000E+03", the exponent is read as 3, and the result is
  // "-1.23450000000000E+0003".
  const size_t e = s.find('E');
  const int exponent = std::atoi(s.c_str() + e + 1);
  char exp[16];
  std::snprintf(exp, sizeof exp, "E%c%04d", exponent < 0 ? '-' : '+', std::abs(exponent));
  return std::string(value < 0 ? "-" : " ") + s.substr(0, e) + exp;
}

// Old kind 2 becomes 1 and old kind 12 becomes 25, for example. A number outside 1 to 12 is not
// refused but becomes kind 1.
int32_t CurrentKindOfOldKind(int32_t oldKind) {
  switch (oldKind) {
    case 1: return 5;
    case 2: return 1;
    case 3: return 2;
    case 4: return 3;
    case 5: return 13;
    case 6: return 20;
    case 7: return 15;
    case 8: return -1;
    case 9: return 9;
    case 10: return 10;
    case 11: return -1;
    case 12: return 25;
    default: return 1;
  }
}

// The order of these lines must match ReadCurrent exactly. PointCount and StrokeCount are written
// as they stand, not taken from the lists, so the caller has to keep them in step with Points
// (twice PointCount for kind 3) and StrokeLengths.
void AppendObjectRecord(std::string& out, const TObjectRecord& r) {
  PutInt(out, r.Kind);
  PutInt(out, r.PointCount);
  PutInt(out, r.Left);
  PutInt(out, r.Top);
  PutInt(out, r.Right);
  PutInt(out, r.Bottom);
  for (const TObjectFilePoint& p : r.Points) {
    PutInt(out, p.X);
    PutInt(out, p.Y);
  }
  PutInt(out, r.StrokeCount);
  PutInt(out, r.State);
  PutInt(out, r.Color1);
  PutInt(out, r.Color2);
  PutInt(out, r.LineWidth);
  PutInt(out, r.FillAlpha);
  PutInt(out, r.ShapeStyle);
  PutInt(out, r.GradientStyle);
  PutInt(out, r.Angle);
  PutInt(out, r.ShadowDirection);
  PutInt(out, r.ShadowDepth);
  PutInt(out, r.PatternFill);
  PutInt(out, r.GradientFill);
  PutInt(out, r.Hollow);
  PutInt(out, r.CentreX);
  PutInt(out, r.CentreY);
  PutInt(out, r.Opacity);
  PutLine(out, OneLineText(r.Text));
  PutLine(out, FieldLine(r.FontName));
  PutInt(out, r.FontSize);
  PutLine(out, FieldLine(r.PatternFile));
  PutInt(out, r.Sides);
  PutInt(out, r.RadiusPercent);
  PutInt(out, r.TextAngle);
  PutInt(out, r.Width);
  PutInt(out, r.Height);
  if (r.Kind == 0) {
    PutInt(out, r.BitmapWidth);
    PutInt(out, r.BitmapHeight);
    // Pixels go out as signed numbers, so 0xFFFFFFFF is written as -1; ReadUnsigned turns that
    // back into the same 32 bits.
    for (uint32_t pixel : r.Pixels) PutInt(out, int32_t(pixel));
  } else if (r.Kind == 12) {
    for (int32_t length : r.StrokeLengths) PutInt(out, length);
  } else if (r.Kind == 25) {
    const size_t faces = r.Faces.size();
    // The face count alone decides how many reals a face has, and ReadCurrent applies the same
    // test.
    const size_t reals = faces == 30 ? 9 : 12;
    PutInt(out, int64_t(faces));
    for (const TObjectFileFace& f : r.Faces) {
      PutInt(out, f.VertexCount);
      // A face with too few reals is filled up with zeros and surplus ones are dropped, which
      // keeps the number of lines a face takes fixed.
      for (size_t i = 0; i < reals; ++i) PutLine(out, FormatObjectReal(i < f.Reals.size() ? f.Reals[i] : 0.0));
    }
    PutLine(out, FieldLine(r.TextureFile));
  }
}

std::string WriteObjectFile(int32_t originX, int32_t originY, const std::vector<TObjectRecord>& records) {
  std::string out;
  PutLine(out, kObjectFileHeader40);
  PutInt(out, int64_t(records.size()));
  PutInt(out, originX);
  PutInt(out, originY);
  for (const TObjectRecord& r : records) AppendObjectRecord(out, r);
  return out;
}

// ---------------------------------------------------------------- reading

TObjectFileReader::TObjectFileReader(std::string text, int32_t polygonPoints)
    : Text_(std::move(text)), Lines_(SplitObjectLines(Text_)), PolygonPoints_(polygonPoints < 0 ? 0 : polygonPoints) {
  // Lines_ holds views into Text_, so Text_ has to be declared before it and must not change
  // afterwards. The first line is used up whatever it says; one that matches no known header
  // exactly leaves Version_ at Old.
  const std::string header = ReadString();
  if (header == kObjectFileHeader40)
    Version_ = TObjectFileVersion::V40;
  else if (header == kObjectFileHeader30)
    Version_ = TObjectFileVersion::V30;
  else if (header == kObjectFileHeader29)
    Version_ = TObjectFileVersion::V29;
  // ReadOld needs this later, to know whether a stroke count line is present.
  HeaderHasOne_ = header.find("1.0") != std::string::npos;
  if (Version_ == TObjectFileVersion::Old) {
    // The old layout stores no record count, so exactly one record is offered.
    Count_ = 1;
    return;
  }
  // The shortest record takes 11 lines (old layout) or 32 (current layout).
  Count_ = ReadCount(std::numeric_limits<int32_t>::max(), Version_ == TObjectFileVersion::V29 ? 11 : 32);
  if (Version_ == TObjectFileVersion::V40) {
    OriginX_ = ReadInteger();
    OriginY_ = ReadInteger();
  }
}

std::string_view TObjectFileReader::NumberLine() {
  while (Line_ < Lines_.size() && TrimBlanks(Lines_[Line_]).empty()) ++Line_;
  // Running out of lines raises the read error, while a line that is there but holds no number
  // raises the format error in the callers.
  if (Line_ >= Lines_.size()) ObjectFileFails(kObjectFileReadError);
  return Lines_[Line_++];
}

// The value is parsed in 64 bits and then held to the range, so one function serves signed and
// unsigned fields. With the unsigned limit, both -1 and 4294967295 end up as 0xFFFFFFFF.
int64_t TObjectFileReader::ReadWholeUpTo(int64_t highest) {
  int64_t v = 0;
  if (!ParseWhole(NumberLine(), v) || v < std::numeric_limits<int32_t>::min() || v > highest)
    ObjectFileFails(kObjectFileFormatError);
  return v;
}

int32_t TObjectFileReader::ReadInteger() { return int32_t(ReadWholeUpTo(std::numeric_limits<int32_t>::max())); }

uint32_t TObjectFileReader::ReadUnsigned() { return uint32_t(ReadWholeUpTo(std::numeric_limits<uint32_t>::max())); }

double TObjectFileReader::ReadReal() {
  std::string_view s = TrimBlanks(NumberLine());
  // The blank FormatObjectReal puts before positive values is already trimmed; a plus must go as
  // well, since from_chars refuses it.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  double v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // from_chars accepts words such as "inf" and "nan", hence the separate test for a finite value.
  if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v))
    ObjectFileFails(kObjectFileFormatError);
  return v;
}

std::string TObjectFileReader::ReadString() {
  // Every string has its line, an empty one too: a file without it was cut off.
  if (Line_ >= Lines_.size()) ObjectFileFails(kObjectFileReadError);
  return std::string(Lines_[Line_++]);
}

int32_t TObjectFileReader::ReadCount(int32_t limit, size_t linesEach) {
  const int32_t n = ReadInteger();
  // The product is taken in 64 bits so that it cannot wrap. A count of 100 at 2 lines each is
  // refused when 150 lines are left; with linesEach 0 only the limit applies.
  if (n < 0 || n > limit || uint64_t(n) * linesEach > LinesLeft()) ObjectFileFails(kObjectFileFormatError);
  return n;
}

void TObjectFileReader::ReadPoints(TObjectRecord& r, int32_t pairs) {
  // ReadCount allowed for two lines a point, but kind 3 passes twice its count here and needs
  // four, so the lines are checked again before the list is sized.
  if (uint64_t(pairs) * 2 > LinesLeft()) ObjectFileFails(kObjectFileFormatError);
  r.Points.resize(size_t(pairs));
  for (TObjectFilePoint& p : r.Points) {
    p.X = ReadInteger();
    p.Y = ReadInteger();
  }
}

bool TObjectFileReader::Next(TObjectRecord& record) {
  if (Read_ >= Count_) return false;
  // The record is counted before it is read, so one that raises is not offered again.
  ++Read_;
  // The reset gives fields the old layout does not store their defaults, such as Opacity 255, and
  // clears the lists of the record before.
  record = TObjectRecord();
  if (CurrentLayout())
    ReadCurrent(record);
  else
    ReadOld(record);
  return true;
}

void TObjectFileReader::ReadCurrent(TObjectRecord& r) {
  r.Kind = ReadInteger();
  // Kind 3 stores two pairs per count, so its limit is halved: (1001 + 1) / 2 = 501 counts, or
  // 1002 points.
  r.PointCount = ReadCount(r.Kind == 3 ? (kObjectFileMaxPoints + 1) / 2 : kObjectFileMaxPoints, 2);
  r.Left = ReadInteger();
  r.Top = ReadInteger();
  r.Right = ReadInteger();
  r.Bottom = ReadInteger();
  ReadPoints(r, r.Kind == 3 ? 2 * r.PointCount : r.PointCount);
  // Only kind 12 has stroke lengths further on, so it gets the strict limit; for other kinds the
  // number is merely kept.
  r.StrokeCount = ReadCount(r.Kind == 12 ? kObjectFileMaxStrokes : 255, 0);
  r.State = ReadInteger();
  r.Color1 = ReadUnsigned();
  r.Color2 = ReadUnsigned();
  r.LineWidth = ReadInteger();
  r.FillAlpha = ReadInteger();
  r.ShapeStyle = ReadInteger();
  r.GradientStyle = ReadInteger();
  r.Angle = ReadInteger();
  r.ShadowDirection = ReadInteger();
  r.ShadowDepth = ReadInteger();
  r.PatternFill = ReadInteger();
  r.GradientFill = ReadInteger();
  r.Hollow = ReadInteger();
  r.CentreX = ReadInteger();
  r.CentreY = ReadInteger();
  r.Opacity = ReadInteger();
  r.Text = TextOfLine(ReadString());
  r.FontName = ReadString();
  r.FontSize = ReadInteger();
  r.PatternFile = ReadString();
  r.Sides = ReadInteger();
  r.RadiusPercent = ReadInteger();
  r.TextAngle = ReadInteger();
  r.Width = ReadInteger();
  r.Height = ReadInteger();
  if (r.Kind == 0) {
    r.BitmapWidth = ReadInteger();
    r.BitmapHeight = ReadInteger();
    const int64_t pixels = int64_t(r.BitmapWidth) * r.BitmapHeight;
    // The signs are tested one by one because two negative sides would give a positive product.
    // The product itself fits in 64 bits for any two 32-bit sides.
    if (r.BitmapWidth < 0 || r.BitmapHeight < 0 || pixels > kObjectFileMaxPixels || uint64_t(pixels) > LinesLeft())
      ObjectFileFails(kObjectFileFormatError);
    r.Pixels.resize(size_t(pixels));
    for (uint32_t& pixel : r.Pixels) pixel = ReadUnsigned();
  } else if (r.Kind == 12) {
    r.StrokeLengths.resize(size_t(r.StrokeCount));
    for (int32_t& length : r.StrokeLengths) {
      length = ReadInteger();
      if (length < 0 || length > kObjectFileMaxPoints) ObjectFileFails(kObjectFileFormatError);
    }
  } else if (r.Kind == 25) {
    const int32_t faces = ReadCount(kObjectFileMaxFaces, 10);
    const size_t reals = faces == 30 ? 9 : 12;
    // The first check assumed the smallest face, 10 lines. Twelve faces pass it with 120 lines
    // left but really need 12 * 13 = 156, so the exact need is checked before the faces are
    // allocated.
    if (uint64_t(faces) * (reals + 1) > LinesLeft()) ObjectFileFails(kObjectFileFormatError);
    r.Faces.resize(size_t(faces));
    for (TObjectFileFace& f : r.Faces) {
      f.VertexCount = ReadInteger();
      if (f.VertexCount != 3 && f.VertexCount != 4) ObjectFileFails(kObjectFileFormatError);
      f.Reals.resize(reals);
      for (double& v : f.Reals) v = ReadReal();
    }
    r.TextureFile = ReadString();
  }
}

void TObjectFileReader::ReadOld(TObjectRecord& r) {
  r.OldKind = ReadInteger();
  // A record of kind -1 is still read to its end, so that the line position stays right; the
  // caller decides what to do with it.
  r.Kind = CurrentKindOfOldKind(r.OldKind);
  r.PointCount = ReadCount(r.OldKind == 4 ? (kObjectFileMaxPoints + 1) / 2 : kObjectFileMaxPoints, 2);
  ReadOldSize(r);
  r.Left = r.Top = 0;
  r.Width = r.Right;
  r.Height = r.Bottom;
  if (r.OldKind == 4) {
    ReadPoints(r, 2 * r.PointCount);
  } else {
    ReadPoints(r, r.PointCount);
    // Pairs the old writer left behind its points: twice the polygon buffer's count, never
    // past the end of the file.
    const uint64_t skip = std::min<uint64_t>(uint64_t(PolygonPoints_) * 4, LinesLeft());
    Line_ += size_t(skip);
  }
  // Files whose first line holds "1.0" have no stroke count line, except for old kind 8, which
  // needs the count for the lengths that follow.
  if (!HeaderHasOne_ || r.OldKind == 8) r.StrokeCount = ReadCount(255, 0);
  if (r.OldKind == 8) {
    if (uint64_t(r.StrokeCount) > LinesLeft()) ObjectFileFails(kObjectFileFormatError);
    r.StrokeLengths.resize(size_t(r.StrokeCount));
    for (int32_t& length : r.StrokeLengths) length = ReadInteger();
  }
  r.Color1 = ReadUnsigned();
  r.Color2 = ReadUnsigned();
  r.LineWidth = ReadInteger();
  // Two stored values are read and dropped, so that the next record starts on its own first line.
  ReadInteger();
  ReadInteger();
}

void TObjectFileReader::ReadOldSize(TObjectRecord& r) {
  r.Right = ReadInteger();
  r.Bottom = ReadInteger();
  // 2.9 stores a second pair, which nothing reads.
  if (Version_ == TObjectFileVersion::V29) {
    ReadInteger();
    ReadInteger();
  }
}

// Stops after the outline and leaves Read_ alone, so a later Next on the same reader would start
// in the middle of this record. The kind is skipped as well, and r.Kind stays 0.
void TObjectFileReader::ReadOutline(TObjectRecord& r) {
  r = TObjectRecord();
  ReadInteger();  // the kind
  const bool current = CurrentLayout();
  // The old layout's points are not read here, so its count is held to the limit only.
  r.PointCount = ReadCount(kObjectFileMaxPoints, current ? 2 : 0);
  if (current) {
    r.Left = ReadInteger();
    r.Top = ReadInteger();
    r.Right = ReadInteger();
    r.Bottom = ReadInteger();
    ReadPoints(r, r.PointCount);
    r.StrokeCount = ReadCount(255, 0);
  } else {
    ReadOldSize(r);
  }
}

}  // namespace brm
