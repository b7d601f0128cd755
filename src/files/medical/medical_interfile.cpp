// Text headers: Interfile key/value lines and PAR data-description files. Both name a separate
// file that holds the samples.
#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "files/medical/medical_readers.h"
#include "files/medical/medical_source.h"

namespace brm {

namespace {

// Text headers are small; only this much of a file is taken as header text, so that a header
// glued to a large block of samples is not loaded whole.
constexpr int64_t kHeaderTextLimit = 1 << 20;

// The bytes of a text header, read without clearing them first.
struct THeaderText {
  std::unique_ptr<char[]> Bytes;
  size_t Size = 0;
  std::string_view View() const { return {Bytes.get(), Size}; }
};

// A short read is shown and the text read so far is returned; complete tells which.
THeaderText LoadHeaderText(const MedicalSource& source, const MedicalMessages& messages, bool& complete) {
  complete = true;
  THeaderText text;
  const size_t size = size_t(std::clamp<int64_t>(source.Size(), 0, kHeaderTextLimit));
  text.Bytes.reset(new char[std::max<size_t>(size, 1)]);
  text.Size = source.ReadAt(0, text.Bytes.get(), size);
  if (text.Size < size) {
    messages.Show("Disk error: Unable to read full input file.");
    complete = false;
  }
  return text;
}

// Lines end at a carriage return or a line feed, one of which is consumed; the file's last byte
// never belongs to a line. The lines are views into text, which must outlive them.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  if (text.empty()) return lines;
  const std::string_view all = text.substr(0, text.size() - 1);
  // The next carriage return and line feed, each searched for again only once passed.
  size_t pos = 0, cr = all.find('\r'), lf = all.find('\n');
  while (pos < all.size()) {
    if (cr < pos) cr = all.find('\r', pos);
    if (lf < pos) lf = all.find('\n', pos);
    const size_t end = std::min({cr, lf, all.size()});
    lines.push_back(all.substr(pos, end - pos));
    pos = end + 1;
  }
  return lines;
}

// Plain ASCII tests, whatever the process's locale says about other bytes.
constexpr bool IsAsciiAlnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The characters kept in a key, by byte value: the key scan passes over every byte of a line, and
// a header glued to its samples may end in a line as long as the samples.
constexpr std::array<bool, 256> kKeyChars = [] {
  std::array<bool, 256> keep{};
  for (int c = 0; c < 256; ++c)
    keep[size_t(c)] =
        IsAsciiAlnum(char(c)) || c == '(' || c == ')' || c == '+' || c == '-' || c == '/' || c == '[' || c == ']';
  return keep;
}();

bool IsKeyChar(char c) { return kKeyChars[uint8_t(c)]; }

char Upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

bool IsInterfileNumberChar(char c) {
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'E' || c == 'e';
}

std::string Upper(const std::string& s) {
  std::string out = s;
  for (char& c : out) c = Upper(c);
  return out;
}

// A value upper-cased without its blanks, for comparing with words of at most `longest`
// characters: it stops one character past that, since a longer value matches none of them.
std::string CompactUpper(std::string_view value, size_t longest) {
  std::string out;
  for (char c : value) {
    if (c == ' ' || c == '\t') continue;
    out.push_back(Upper(c));
    if (out.size() > longest) break;
  }
  return out;
}

std::string TrimRight(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  return s;
}

double ConvertOrOne(const std::string& text, const MedicalMessages& messages) {
  if (auto v = MedicalTextToFloat(text)) return *v;
  messages.Show("Unable to convert the string " + text + " to a number");
  return 1.0;
}

// The data file named by a header, kept inside the header's folder: a name that is absolute,
// carries a drive or climbs out with ".." is reduced to its last part.
std::string DataFileBeside(const std::string& headerName, const std::string& value) {
  std::string name = value;
  std::replace(name.begin(), name.end(), '\\', '/');
  std::vector<std::string> parts;
  bool unsafe = !name.empty() && name.front() == '/';
  if (name.size() >= 2 && name[1] == ':') unsafe = true;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    const std::string part = name.substr(start, end - start);
    if (part == "..") unsafe = true;
    if (!part.empty() && part != ".") parts.push_back(part);
    start = end + 1;
  }
  if (unsafe && !parts.empty()) {
    std::string last = parts.back();
    if (last.size() >= 2 && last[1] == ':') last = last.substr(2);
    parts.assign(1, last);
  }
  std::string joined;
  for (const std::string& part : parts) joined += (joined.empty() ? "" : "/") + part;
  const std::string folder = std::filesystem::path(headerName).parent_path().string();
  if (folder.empty()) return joined;
  if (joined.empty()) return folder;
  return folder + "/" + joined;
}

}  // namespace

bool ReadInterfileHeader(const MedicalSource& source, MedicalHeader& Header, std::string& FileName,
                         const MedicalMessages& messages) {
  ClearMedicalHeader(Header);
  const std::string original = FileName;
  bool found = false, isUnsigned = false, isFloat = false, complete = true;
  const THeaderText text = LoadHeaderText(source, messages, complete);

  for (const std::string_view line : SplitLines(text.View())) {
    if (line.empty()) continue;  // the gap between CR and LF, or a blank line
    std::string key;
    size_t i = 0;
    for (; i < line.size(); ++i) {
      const char c = line[i];
      if (c == ';' || c == '=') {
        ++i;
        break;
      }
      if (!IsKeyChar(c)) continue;
      key.push_back(Upper(c));
      if (key == "INTERFILE") {
        ++i;
        break;
      }
    }
    // The part of the value before a ";", viewed in place: a header glued to its samples may end
    // in a line as long as the samples.
    std::string_view value = line.substr(std::min(i, line.size()));
    value = value.substr(0, value.find(';'));
    const auto number = [&]() {
      std::string kept;
      for (char c : value)
        if (IsInterfileNumberChar(c)) kept.push_back(c);
      return ConvertOrOne(kept, messages);
    };
    const auto textValueAsWritten = [&]() {
      size_t s = 0;
      while (s < value.size() && value[s] == ' ') ++s;
      return std::string(value.substr(s));
    };

    bool endOfHeader = false;
    if (key == "INTERFILE") {
      found = true;
      Header.LittleEndian = 0;
    } else if (key == "DATASTARTINGBLOCK") {
      Header.ImageStart = MedicalClamp32(int64_t(MedicalRound(number())) * 2048);
    } else if (key == "DATAOFFSETINBYTES") {
      Header.ImageStart = MedicalRound(number());
    } else if (key == "MATRIXSIZE[1]" || key == "MATRIXSIZE[X]") {
      Header.DimX = MedicalRound(number());
    } else if (key == "MATRIXSIZE[2]" || key == "MATRIXSIZE[Y]") {
      Header.DimY = MedicalRound(number());
    } else if (key == "MATRIXSIZE[3]" || key == "MATRIXSIZE[Z]" || key == "NUMBEROFSLICES" ||
               key == "TOTALNUMBEROFIMAGES") {
      Header.DimZ = MedicalRound(number());
    } else if (key == "IMAGEDATABYTEORDER") {
      if (CompactUpper(value, 12) == "LITTLEENDIAN") Header.LittleEndian = 1;
    } else if (key == "NUMBERFORMAT") {
      const std::string format = CompactUpper(value, 15);
      if (format == "ASCII" || format == "BIT") {
        const std::string shown = TrimRight(Upper(textValueAsWritten()));
        messages.Show("This software can not convert " + shown + " data type.");
        return false;
      }
      if (format == "UNSIGNEDINTEGER") isUnsigned = true;
      if (format == "FLOAT" || format == "SHORTFLOAT" || format == "LONGFLOAT") isFloat = true;
    } else if (key == "NAMEOFDATAFILE") {
      FileName = DataFileBeside(FileName, TrimRight(textValueAsWritten()));
    } else if (key == "NUMBEROFBYTESPERPIXEL") {
      Header.BitsAllocated = MedicalClamp32(int64_t(MedicalRound(number())) * 8);
    } else if (key == "SCALINGFACTOR(MM/PIXEL)[1]" || key == "SCALINGFACTOR(MM/PIXEL)[X]") {
      Header.VoxelX = number();
    } else if (key == "SCALINGFACTOR(MM/PIXEL)[2]" || key == "SCALINGFACTOR(MM/PIXEL)[Y]") {
      Header.VoxelY = number();
    } else if (key == "SCALINGFACTOR(MM/PIXEL)[3]" || key == "SCALINGFACTOR(MM/PIXEL)[Z]" || key == "SLICETHICKNESS") {
      Header.VoxelZ = number();
    } else if (key == "ENDOFINTERFILE") {
      endOfHeader = true;
    }
    // The first line must carry the INTERFILE key.
    if (!found) return false;
    if (endOfHeader) break;
  }
  if (!found) return false;

  Header.BitsStored = Header.BitsAllocated;
  if (!isFloat && isUnsigned && Header.BitsStored == 16) {
    messages.Show(
        "Warning: this Interfile image uses UNSIGNED 16-bit data [values 0..65535]. Analyze specifies "
        "SIGNED 16-bit data [-32768..32767]. Some images may not transfer well. [A future version of "
        "this software will read unsigned 16-bit Interfile data.]");
    return false;
  }
  if (!isFloat && Header.BitsStored > 16) {
    const std::string bits = std::to_string(Header.BitsStored);
    messages.Show("WARNING: The image " + FileName + " is a " + bits +
                  "-bit integer data type. This software may display this as SIGNED data. Bits per voxel: " + bits);
    return false;
  }
  if (isFloat) Header.FloatData = 1;

  // Samples kept in the header's own file are checked here; a separate data file is checked by
  // the caller that can open it, but the sizes must describe an image either way.
  if (MedicalSliceBytes(Header) < 0 || Header.ImageStart < 0 ||
      (FileName == original && !MedicalSamplesFit(Header, source.Size()))) {
    messages.Show(kMedicalDataBeyondFile);
    return false;
  }
  // What was read is kept, but a header that could not be read whole is not trusted.
  return complete;
}

namespace {

// The numbers of a PAR line: skip to a character that starts a number, collect number
// characters until a blank follows them or the line ends, skipping any other character.
class ParNumbers {
 public:
  ParNumbers(const std::string& text, const MedicalMessages& messages) : text_(text), messages_(messages) {}

  float Next() {
    while (pos_ < text_.size() && !StartsNumber(text_[pos_])) ++pos_;
    std::string collected;
    for (; pos_ < text_.size(); ++pos_) {
      const char c = text_[pos_];
      if (IsInterfileNumberChar(c)) {
        collected.push_back(c);
      } else if ((c == ' ' || c == '\t') && !collected.empty()) {
        break;
      }
    }
    if (auto v = MedicalTextToFloat(collected)) return float(*v);
    messages_.Show("Unable to convert the string " + collected + " to a number");
    return 1.0f;
  }

 private:
  static bool StartsNumber(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'; }

  const std::string& text_;
  const MedicalMessages& messages_;
  size_t pos_ = 0;
};

}  // namespace

bool ReadParHeader(const MedicalSource& source, MedicalHeader& Header, std::string& FileName,
                   const MedicalMessages& messages) {
  ClearMedicalHeader(Header);
  bool found = false, firstSlope = true;
  int32_t scanX = 0, scanY = 0;
  bool complete = true;
  const THeaderText text = LoadHeaderText(source, messages, complete);

  for (const std::string_view view : SplitLines(text.View())) {
    if (view.empty()) continue;
    const std::string line(view);
    const char first = line[0];
    if (found && first == '#') continue;
    if (found && first != '.') {
      // An image-definition line: the ninth number is the slice's scaling slope.
      ParNumbers numbers(line, messages);
      float slope = 1.0f;
      for (int k = 0; k < 9; ++k) slope = numbers.Next();
      if (!firstSlope && slope != Header.ScaleSlope) {
        messages.Show("Warning: PAR file conversion is being aborted: scaling slope varies between slices.");
        return false;
      }
      firstSlope = false;
      Header.ScaleSlope = slope;
      continue;
    }
    // A general-information line: the key runs to ":" (or, inside the header, to "#").
    std::string key;
    size_t i = 0;
    for (; i < line.size(); ++i) {
      const char c = line[i];
      if (c == ':' || (found && c == '#')) {
        ++i;
        break;
      }
      if (IsKeyChar(c)) key.push_back(Upper(c));
    }
    const std::string rest = line.substr(std::min(i, line.size()));
    ParNumbers numbers(rest, messages);
    if (key == "DATADESCRIPTIONFILE") {
      found = true;
      Header.LittleEndian = 1;
      FileName = std::filesystem::path(FileName).replace_extension(".rec").string();
    } else if (key == "MAXNUMBEROFSLICES/LOCATIONS") {
      Header.DimZ = MedicalRound(numbers.Next());
    } else if (key == "FOV(APFHRL)[MM]") {
      Header.VoxelY = numbers.Next();
      Header.VoxelZ = numbers.Next();
      Header.VoxelX = numbers.Next();
    } else if (key == "SCANRESOLUTION(XY)") {
      scanX = MedicalRound(numbers.Next());
      scanY = MedicalRound(numbers.Next());
    } else if (key == "RECONRESOLUTION(XY)") {
      Header.DimX = MedicalRound(numbers.Next());
      Header.DimY = MedicalRound(numbers.Next());
    } else if (key == "MAXNUMBEROFDYNAMICS") {
      Header.DimT = MedicalRound(numbers.Next());
    } else if (key == "IMAGEPIXELSIZE[8OR16BITS]") {
      Header.BitsAllocated = MedicalRound(numbers.Next());
    }
    // The first line must be the data-description-file comment.
    if (!found) return false;
  }
  if (!found) return false;

  if (scanX > 0) Header.VoxelX = Header.VoxelX / scanX;
  if (scanY > 0) Header.VoxelY = Header.VoxelY / scanY;
  if (Header.DimZ > 0) Header.VoxelZ = Header.VoxelZ / Header.DimZ;
  Header.BitsStored = Header.BitsAllocated;
  if (MedicalSliceBytes(Header) < 0) {
    messages.Show(kMedicalDataBeyondFile);
    return false;
  }
  return complete;
}

bool ReadInterfileHeader(MedicalHeader& Header, std::string& FileName, const MedicalMessages& messages) {
  auto source = MedicalFileSource::Open(FileName);
  if (!source) return false;
  const std::string original = FileName;
  if (!ReadInterfileHeader(*source, Header, FileName, messages)) return false;
  return CheckMedicalSampleFile(original, FileName, Header, messages);
}

bool ReadParHeader(MedicalHeader& Header, std::string& FileName, const MedicalMessages& messages) {
  auto source = MedicalFileSource::Open(FileName);
  if (!source) return false;
  const std::string original = FileName;
  if (!ReadParHeader(*source, Header, FileName, messages)) return false;
  return CheckMedicalSampleFile(original, FileName, Header, messages);
}

std::string ResolveMedicalDataFile(const std::string& fileName) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::exists(fileName, ec)) return fileName;
  const fs::path path(fileName);
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  const std::string wanted = Upper(path.filename().string());
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (Upper(name) == wanted) return path.has_parent_path() ? (path.parent_path() / name).string() : name;
  }
  return fileName;
}

bool CheckMedicalSampleFile(const std::string& original, std::string& FileName, const MedicalHeader& Header,
                            const MedicalMessages& messages) {
  if (FileName == original) return true;
  FileName = ResolveMedicalDataFile(FileName);
  auto data = MedicalFileSource::Open(FileName);
  if (!data) {
    messages.Show("Unable to find the image " + FileName);
    return false;
  }
  if (!MedicalSamplesFit(Header, data->Size())) {
    messages.Show(kMedicalDataBeyondFile);
    return false;
  }
  return true;
}

}  // namespace brm
