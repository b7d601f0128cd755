/*
 * Walks a DICOM data set element by element and turns it into a MedicalHeader that says where the
 * samples lie and how to read them. DicomParser::Run finds the start, then calls ReadElement until
 * the pixel data sets done_ or a failure stops it. ReadElement works out each element's byte order
 * and length, and Handle takes the values of known tags and reports how much of the value is still
 * unread. Header.LittleEndian is live state: it steers every number read during the walk, and
 * Finish gives it its final meaning for the samples. The geometry is checked only after Finish has
 * corrected it.
 */
#include "files/medical/dicom_header.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "files/medical/medical_source.h"

namespace brm {

namespace {

// Value representations whose length is a 32-bit value after two reserved bytes.
constexpr const char* kLongVRs[] = {"OB", "UN", "OW", "SQ", "OD", "OF", "OL", "OV", "SV", "UC", "UR", "UT", "UV"};
// Value representations with a 16-bit length, as found in the first two bytes of the field.
constexpr const char* kShortVRs[] = {"AE", "AS", "AT", "CS", "DA", "DS", "DT", "FL", "FD", "IS", "LO",
                                     "LT", "PN", "SH", "SL", "SS", "ST", "TM", "UI", "UL", "US"};
// The same, found in the last two bytes (read in the other byte order); AE and AS are not taken.
constexpr const char* kShortVRsSwapped[] = {"AT", "CS", "DA", "DS", "DT", "FL", "FD", "IS", "LO", "LT",
                                            "PN", "SH", "SL", "SS", "ST", "TM", "UI", "UL", "US"};

// Compares two bytes with the first two characters of each entry, case included. The caller picks
// the byte order by the order of the arguments.
template <size_t N>
bool Spells(uint8_t a, uint8_t b, const char* const (&list)[N]) {
  for (const char* vr : list)
    if (uint8_t(vr[0]) == a && uint8_t(vr[1]) == b) return true;
  return false;
}

// Values are read as text up to this many bytes; the rest of a longer value is passed over.
constexpr uint32_t kTextLimit = 65535;

// Uses only the low 16 bits of v: 0x1000 (4096) becomes 0x0010 (16).
uint16_t Swap16(uint32_t v) { return uint16_t(((v & 0xFF) << 8) | ((v >> 8) & 0xFF)); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsNumberChar(char c) { return IsDigit(c) || c == '+' || c == '-' || c == '.' || c == 'E' || c == 'e'; }

// Holds references to the header and the messages, so both must outlive the parser. One instance
// serves one Run, because the flags below are not reset.
class DicomParser {
 public:
  DicomParser(const MedicalSource& source, MedicalHeader& header, const MedicalMessages& messages)
      : header_(header), messages_(messages), reader_(source), fileSize_(source.Size()) {}

  bool Run();

 private:
  // Stop means the whole parse has failed and Run returns false; a normal end is signalled by
  // done_ together with Go.
  enum class Act { Go, Stop };

  bool FindStart(int64_t& start);
  Act ReadElement();
  // length goes in as the size of the value and comes back as the part not yet consumed, which
  // ReadElement then passes over. A case that moves the position must lower length to match, or
  // the walk loses its place.
  Act Handle(uint16_t group, uint16_t element, uint32_t& length);
  void Finish();

  // The value of the current element read as raw bytes (at most kTextLimit of them); the
  // position moves past the whole value. False when the value passes the end of the file.
  bool ReadValue(uint32_t length, std::string& bytes);
  // The sum is made in 64 bits, so even a length near 4 GB cannot wrap round and seem to fit.
  bool ValueFits(uint32_t length) const { return reader_.Position() + int64_t(length) <= fileSize_; }
  // Consumes a 16-bit value at the start of the element's value; the rest of the value stays
  // in length to be passed over. False when the read passes the end of the file.
  bool ReadU16Value(uint32_t& length, uint16_t& value, bool& have);
  bool ConsumeList(uint32_t& length);
  bool ReadDecimalPair(uint32_t& length, double& first, double& second);
  bool ReadIntegerText(uint32_t& length, int32_t& target, bool& valid);
  void TransferSyntax(const std::string& t);

  MedicalHeader& header_;
  const MedicalMessages& messages_;
  MedicalBufferedReader reader_;
  int64_t fileSize_;

  // Whether the four bytes after a tag may spell a value representation; when they spell none,
  // they are still taken as a plain 32-bit length.
  bool explicit_ = false;
  // Allows the guesses about encoding and byte order that are made on the first element only.
  bool firstElement_ = true;
  // Set when the transfer syntax settles the samples' byte order; otherwise the order found during
  // the walk stands.
  bool syntaxKnown_ = false;
  bool bigEndianSyntax_ = false;
  // Lengths keep only their low 16 bits while this is set.
  bool geLengths_ = false;
  // Set when a bit depth makes sense only with its bytes exchanged; Finish then swaps the stored
  // numbers.
  bool swapFix_ = false;
  bool done_ = false;
  // Cleared for data that cannot be decoded. The walk still goes on to the pixel data before it
  // fails.
  bool readable_ = true;
  bool pixelDataSeen_ = false;
};

// Tries the magic at offset 128, then at 0, and last accepts a bare data set whose first group
// number is plausible in either byte order. For example, the bytes 00 08 read as 0x0800, which is
// above 8, and swap to group 8, which is accepted.
bool DicomParser::FindStart(int64_t& start) {
  uint8_t magic[4];
  reader_.Seek(128);
  if (reader_.Read(magic, 4) == 4 && std::memcmp(magic, "DICM", 4) == 0) {
    start = 132;
    return true;
  }
  reader_.Seek(0);
  if (reader_.Read(magic, 4) == 4 && std::memcmp(magic, "DICM", 4) == 0) {
    start = 4;
    return true;
  }
  reader_.Seek(0);
  uint16_t group = 0;
  if (!reader_.ReadU16(group, 1)) return false;
  if (group > 8) {
    group = Swap16(group);
    bigEndianSyntax_ = true;
  }
  if (!(group < 5 || group == 8)) return false;
  start = 0;
  return true;
}

bool DicomParser::ReadValue(uint32_t length, std::string& bytes) {
  if (!ValueFits(length)) return false;
  const int64_t end = reader_.Position() + int64_t(length);
  bytes.resize(std::min(length, kTextLimit));
  // Shrinks the string to the bytes really read, so callers can compare its size with length to
  // detect a partial value.
  bytes.resize(reader_.Read(reinterpret_cast<uint8_t*>(bytes.data()), bytes.size()));
  reader_.Seek(end);
  return true;
}

bool DicomParser::ReadU16Value(uint32_t& length, uint16_t& value, bool& have) {
  have = false;
  if (length < 2) return true;  // an empty value leaves the field as it is
  if (!reader_.ReadU16(value, header_.LittleEndian)) return false;
  have = true;
  length -= 2;
  return true;
}

// Skips a value whole and zeroes length, which also spares it the 65535-byte limit that
// ReadElement puts on what is left over.
bool DicomParser::ConsumeList(uint32_t& length) {
  if (!ValueFits(length)) return false;
  reader_.Seek(reader_.Position() + int64_t(length));
  length = 0;
  return true;
}

// Keeps only digits and signs, so a padded " 12 " gives 12. When the text is incomplete or does
// not convert, target keeps its old value, valid is false and the walk continues; false is
// returned only when the value passes the end of the file.
bool DicomParser::ReadIntegerText(uint32_t& length, int32_t& target, bool& valid) {
  std::string raw;
  valid = false;
  if (!ReadValue(length, raw)) return false;
  const bool complete = raw.size() == length;
  length = 0;
  std::string kept;
  for (char c : raw)
    if (c == '+' || c == '-' || IsDigit(c)) kept.push_back(c);
  if (!complete) return true;
  if (auto v = MedicalTextToInt(kept)) {
    target = *v;
    valid = true;
  }
  return true;
}

// Splits text such as "0.5\0.25" into 0.5 and 0.25. An empty value leaves the defaults 1.0 and
// 2.0, and a single number leaves second at 2.0. Text that does not convert is reported but does
// not stop the walk.
bool DicomParser::ReadDecimalPair(uint32_t& length, double& first, double& second) {
  first = 1.0;
  second = 2.0;
  if (length == 0) return true;
  std::string text;
  if (!ReadValue(length, text)) return false;
  length = 0;
  // Blanks everything but number characters and separators, so stray bytes end a number instead of
  // joining it.
  for (char& c : text)
    if (!(IsNumberChar(c) || c == '/' || c == '\\')) c = ' ';
  // First number: number characters up to and including the first digit, then on while they last.
  std::string collected;
  size_t i = 0;
  for (; i < text.size(); ++i) {
    if (!IsNumberChar(text[i])) continue;
    // Signs or points before the first digit are kept even when blanks follow them, so "- 5" is
    // collected as "-5".
    collected.push_back(text[i]);
    if (IsDigit(text[i])) {
      ++i;
      break;
    }
  }
  while (i < text.size() && IsNumberChar(text[i])) collected.push_back(text[i++]);
  if (auto v = MedicalTextToFloat(collected)) {
    first = *v;
  } else {
    messages_.Show("Unable to convert the string " + collected + " to a real number");
    first = 1.0;
    return true;
  }
  // Second number: every remaining number character after the one that ended the first.
  if (i < text.size()) {
    std::string rest;
    bool digit = false;
    // Starts at i + 1 because text[i] is the character that ended the first number.
    for (size_t k = i + 1; k < text.size(); ++k) {
      if (IsNumberChar(text[k])) {
        rest.push_back(text[k]);
        digit = digit || IsDigit(text[k]);
      }
    }
    // Without a digit, as with a lone sign or point, there is no second number and the default
    // stays without a message.
    if (digit) {
      if (auto v = MedicalTextToFloat(rest))
        second = *v;
      else
        messages_.Show("Unable to convert the string " + rest + " to a real number");
    }
  }
  return true;
}

// Tells the syntaxes apart by the character at index 18: "1.2.840.10008.1.2.1" has 19 characters
// and its last, '1', selects the first case. Handle has already turned padding and other odd bytes
// into dots.
void DicomParser::TransferSyntax(const std::string& t) {
  // This identifier has 18 characters, so the length test below returns right after it.
  if (t == "1.2.840.113619.5.2") {
    geLengths_ = true;
    syntaxKnown_ = true;
    bigEndianSyntax_ = true;
  }
  // Plain "1.2.840.10008.1.2" has 17 characters, 18 with its padding byte, and ends here; the
  // flags stay as the walk found them.
  if (t.size() < 19) return;
  switch (t[18]) {
    case '1':
      syntaxKnown_ = true;
      explicit_ = true;
      bigEndianSyntax_ = false;
      break;
    case '2':
      syntaxKnown_ = true;
      explicit_ = true;
      bigEndianSyntax_ = true;
      break;
    case '4':
      if (t.size() < 21) messages_.Show("Unknown Transfer Syntax: JPEG?");
      readable_ = false;
      break;
    // Keeps the file readable, but makes the walk continue through the pixel data to find the
    // fragments.
    case '5': header_.RleCompressed = 1; break;
    default:
      messages_.Show(std::string("Unable to extract unknown data type: ") + t[16]);
      readable_ = false;
      break;
  }
}

DicomParser::Act DicomParser::Handle(uint16_t group, uint16_t element, uint32_t& length) {
  const uint32_t tag = (uint32_t(group) << 16) | element;
  // The offset at which the element's value begins, taken before any case reads from it.
  const int32_t position = MedicalClamp32(reader_.Position());
  uint16_t value = 0;
  bool have = false;
  double first = 0, second = 0;

  if (group == 0xFFFC) {  // data-set trailing padding
    // A padding length that does not fit is left to ReadElement, which retries it with 16 bits.
    if (ValueFits(length)) ConsumeList(length);
    return Act::Go;
  }

  switch (tag) {
    case 0x00020010: {  // transfer syntax
      std::string raw;
      if (!ReadValue(length, raw)) return Act::Stop;
      length = 0;
      for (char& c : raw)
        if (!(c == ' ' || c == '+' || c == '-' || IsDigit(c) || IsLetter(c))) c = '.';
      TransferSyntax(raw);
      return Act::Go;
    }
    // Only the offset is recorded; length stays untouched, so ReadElement passes over the text
    // itself.
    case 0x00080020: header_.StudyDatePos = position; return Act::Go;
    case 0x00100010: header_.PatientNamePos = position; return Act::Go;
    case 0x00180050:
      if (!ReadDecimalPair(length, first, second)) return Act::Stop;
      header_.VoxelZ = first;
      return Act::Go;
    // Values of no use here, some of them long tables. ConsumeList skips them so that a large one
    // does not end the walk.
    case 0x00181310:
    case 0x00280009:
    case 0x00281101:
    case 0x00281102:
    case 0x00281103:
    case 0x00281201:
    case 0x00281202:
    case 0x00281203:
    case 0x00540080: return ConsumeList(length) ? Act::Go : Act::Stop;
    case 0x00200012:
    case 0x00200013: {
      bool valid = false;
      int32_t& target = element == 0x0012 ? header_.SeriesNumber : header_.ImageNumber;
      return ReadIntegerText(length, target, valid) ? Act::Go : Act::Stop;
    }
    case 0x00280002:
      if (!ReadU16Value(length, value, have)) return Act::Stop;
      if (have) header_.SamplesPerPixel = value;
      return Act::Go;
    case 0x00280004: {
      std::string raw;
      if (!ReadValue(length, raw)) return Act::Stop;
      length = 0;
      // Dropping all but letters and digits removes padding, so "MONOCHROME2 " still matches.
      std::string kept;
      for (char c : raw)
        if (IsLetter(c) || IsDigit(c)) kept.push_back(c);
      if (kept == "MONOCHROME1")
        header_.Photometric = 1;
      else if (kept == "MONOCHROME2")
        header_.Photometric = 2;
      else if (!kept.empty() && kept[0] == 'Y')
        header_.Photometric = 4;
      else
        header_.Photometric = 3;
      return Act::Go;
    }
    case 0x00280006:
      if (!ReadU16Value(length, value, have)) return Act::Stop;
      if (have) header_.PlanarConfig = value;
      return Act::Go;
    case 0x00280008: {
      bool valid = false;
      if (!ReadIntegerText(length, header_.DimZ, valid)) return Act::Stop;
      // The frame count is at least 1, so a text of "0" gives one slice.
      if (header_.DimZ < 1) header_.DimZ = 1;
      return Act::Go;
    }
    case 0x00280010:
      if (!ReadU16Value(length, value, have)) return Act::Stop;
      if (have) header_.DimY = value;
      return Act::Go;
    case 0x00280011:
      if (!ReadU16Value(length, value, have)) return Act::Stop;
      if (have) header_.DimX = value;
      return Act::Go;
    case 0x00280030:
      if (!ReadDecimalPair(length, first, second)) return Act::Stop;
      header_.VoxelY = first;
      header_.VoxelX = second;
      return Act::Go;
    case 0x00280100: {
      if (!ReadU16Value(length, value, have)) return Act::Stop;
      if (!have) return Act::Go;
      // Read in the wrong order, 16 appears as 4096 (0x1000), and its swap gives 16 again. The
      // value is stored unswapped because Finish swaps all such fields together.
      const uint16_t swapped = Swap16(value);
      if (value == 8 || value == 12 || value == 16) {
        header_.BitsAllocated = value;
      } else if (swapped == 8 || swapped == 12 || swapped == 16) {
        header_.BitsAllocated = value;
        swapFix_ = true;
      } else if (readable_) {
        messages_.Show("This software can only read 8, 12 and 16 bit DICOM files. This file allocates " +
                       std::to_string(value) + " bits per voxel.");
        readable_ = false;
      }
      return Act::Go;
    }
    case 0x00280101: {
      if (!ReadU16Value(length, value, have)) return Act::Stop;
      if (!have) return Act::Go;
      const uint16_t swapped = Swap16(value);
      // Depths are rounded up to whole bytes: 12 stored bits become 16.
      if (value <= 8) {
        header_.BitsStored = 8;
      } else if (value <= 16) {
        header_.BitsStored = 16;
      } else if (swapped == 8 || swapped == 12 || swapped == 16) {
        header_.BitsStored = value;
        swapFix_ = true;
      } else if (readable_) {
        messages_.Show("This software can only read 8, 12 and 16 bit DICOM files. This file stores " +
                       std::to_string(value) + " bits per voxel.");
        header_.BitsStored = value;
        readable_ = false;
      }
      return Act::Go;
    }
    // The value is read and dropped; only a failed read has an effect.
    case 0x00280102: return ReadU16Value(length, value, have) ? Act::Go : Act::Stop;
    case 0x00281050:
      if (!ReadDecimalPair(length, first, second)) return Act::Stop;
      header_.ViewWindowCenter = MedicalRound(first);
      return Act::Go;
    case 0x00281051:
      if (!ReadDecimalPair(length, first, second)) return Act::Stop;
      header_.ViewWindowWidth = MedicalRound(first);
      return Act::Go;
    case 0x00281053:
      if (!ReadDecimalPair(length, first, second)) return Act::Stop;
      header_.ScaleSlope = float(first);
      return Act::Go;
    case 0x7FE00000:
      // Nothing past this point can help an unreadable file; ReadElement sees done_ without
      // readable_ and stops.
      if (!readable_) done_ = true;
      return Act::Go;
    case 0x7FE00010:
      // Uncompressed samples begin right here, so the walk ends with the position on the first
      // one. With RLE it goes on into the items.
      if (!header_.RleCompressed) done_ = true;
      pixelDataSeen_ = true;
      header_.PixelDataLength = MedicalClamp32(length);
      // Keeps ReadElement from skipping the samples or, with RLE, the fragments inside the value.
      length = 0;
      return Act::Go;
    case 0xFFFEE000:
      // Only the items of the encapsulated pixel data are fragments; items of sequences
      // before it are entered or passed over like any other element.
      if (pixelDataSeen_) {
        // FragmentOffset stays with the first item that fits, while FragmentLength grows to the
        // longest item met: lengths 0, 500 and 300 leave 500.
        if (header_.FragmentOffset == 0 && ValueFits(length)) {
          header_.FragmentOffset = position;
          header_.FragmentLength = MedicalClamp32(length);
        }
        if (int64_t(length) > header_.FragmentLength || header_.FragmentLength < 0)
          header_.FragmentLength = MedicalClamp32(length);
      }
      if (ValueFits(length)) ConsumeList(length);
      return Act::Go;
    case 0xFFFEE0DD:
      // Delimiters met before the pixel data only close earlier sequences and must not end the
      // walk.
      if (header_.RleCompressed && pixelDataSeen_) done_ = true;
      return Act::Go;
    default: return Act::Go;
  }
}

// Reads one element: tag, optional value representation, length, then the value through Handle.
// The loop repeats only when the byte order has been corrected and the element must be read again
// from its start.
DicomParser::Act DicomParser::ReadElement() {
  const int64_t elementStart = reader_.Position();
  bool firstRead = true;
  for (;;) {
    uint16_t group = 0, element = 0;
    uint32_t v = 0;
    if (!reader_.ReadU16(group, header_.LittleEndian)) return Act::Stop;
    // Group 8 read in the wrong order shows as 0x0800. This catches a data set whose byte order
    // differs from that of the elements before it.
    if (firstRead && group == 0x0800) {
      header_.LittleEndian = header_.LittleEndian == 1 ? 0 : 1;
      reader_.Seek(elementStart);
      firstRead = false;
      if (!reader_.ReadU16(group, header_.LittleEndian)) return Act::Stop;
    }
    if (!reader_.ReadU16(element, header_.LittleEndian)) return Act::Stop;
    if (!reader_.ReadU32(v, header_.LittleEndian)) return Act::Stop;
    // b0 is the lowest byte of v, so it is the first byte in the file when reading little-endian
    // and the last when reading big-endian.
    const uint8_t b0 = uint8_t(v), b1 = uint8_t(v >> 8), b2 = uint8_t(v >> 16), b3 = uint8_t(v >> 24);
    if (explicit_ && v == 13) v = 10;

    uint32_t length = v;
    // Items and delimiters (group FFFE) carry no value representation in any encoding: their
    // field is always the length, even when its bytes happen to spell one.
    if ((explicit_ || firstElement_) && group != 0xFFFE) {
      // The four bytes just read hold the representation and the reserved bytes, so the real
      // length is the next 32-bit number.
      if (Spells(b0, b1, kLongVRs) || Spells(b3, b2, kLongVRs)) {
        if (!reader_.ReadU32(length, header_.LittleEndian)) return Act::Stop;
        if (firstElement_) explicit_ = true;
      } else if (Spells(b0, b1, kShortVRs)) {
        // "UL" followed by 04 00, read little-endian, gives b2 = 4 and b3 = 0, so length is 4.
        length = header_.LittleEndian == 1 ? b2 + 256u * b3 : 256u * b2 + b3;
        if (firstElement_) explicit_ = true;
      } else if (Spells(b3, b2, kShortVRsSwapped)) {
        // "UL" followed by 00 04, read big-endian, puts the letters in b3 and b2 and leaves b1 = 0
        // and b0 = 4: again length 4.
        length = header_.LittleEndian == 1 ? 256u * b0 + b1 : b0 + 256u * b1;
        if (firstElement_) explicit_ = true;
      }
    }

    // Byte-order repair on the first element: a length of 4 read the wrong way round.
    if (firstElement_ && length == 0x04000000) {
      if (header_.LittleEndian == 0) messages_.Show("Switching to little endian");
      header_.LittleEndian = header_.LittleEndian == 0 ? 1 : 0;
      // Cleared before the retry so that the order is flipped here at most once.
      firstElement_ = false;
      reader_.Seek(elementStart);
      continue;
    }

    // An undefined length has no size to skip. With 0 the walk steps inside and reads the nested
    // items as elements of their own.
    if (length == 0xFFFFFFFFu) length = 0;
    if (geLengths_) length &= 0xFFFF;
    firstElement_ = false;

    if (Handle(group, element, length) == Act::Stop) return Act::Stop;
    if (done_ && !readable_) return Act::Stop;

    int64_t position = reader_.Position();
    // A length that runs past the end of the file gets a second chance with its low 16 bits alone.
    if (position + int64_t(length) > fileSize_) length &= 0xFFFF;
    if (length > 0xFFFF) {
      messages_.Show("Very large DICOM header: is this really a DICOM file? " + std::to_string(position));
      return Act::Stop;
    }
    // Once done_ is set the position must stay put, because Run takes it as the start of the
    // image.
    if (!done_ && length != 0) {
      if (position + int64_t(length) > fileSize_) {
        messages_.Show("Error: Dicom header exceeds file size.");
        return Act::Stop;
      }
      reader_.Seek(position + int64_t(length));
    }
    return Act::Go;
  }
}

void DicomParser::Finish() {
  // Applied only now: the transfer syntax describes the data after its own element, and changing
  // the order at once would misread the elements still to come.
  if (syntaxKnown_) header_.LittleEndian = bigEndianSyntax_ ? 0 : 1;
  if (swapFix_) {
    // Dimensions read in the wrong order were stored as read: 512 (0x0200) arrives as 2 and is
    // turned back here.
    header_.DimX = Swap16(uint32_t(header_.DimX));
    header_.DimY = Swap16(uint32_t(header_.DimY));
    if (header_.DimZ != 1) header_.DimZ = Swap16(uint32_t(header_.DimZ));
    header_.SamplesPerPixel = Swap16(uint32_t(header_.SamplesPerPixel));
    header_.BitsAllocated = Swap16(uint32_t(header_.BitsAllocated));
    header_.BitsStored = Swap16(uint32_t(header_.BitsStored));
  }
}

bool DicomParser::Run() {
  int64_t start = 0;
  if (!FindStart(start)) return false;
  reader_.Seek(start);
  while (!done_) {
    if (ReadElement() == Act::Stop) return false;
  }
  const int64_t imageStart = reader_.Position();
  // ImageStart is a 32-bit field, so samples that begin beyond 2 GB are refused.
  if (imageStart > 0x7FFFFFFF) return false;
  header_.ImageStart = int32_t(imageStart);
  // Must come before the size checks, which need the corrected dimensions and depths.
  Finish();
  if (!readable_) return false;
  if (MedicalSliceBytes(header_) < 0) return false;
  if (header_.RleCompressed) {
    // The samples are decoded from the fragments, which must have been found.
    return header_.FragmentOffset > 0;
  }
  if (!MedicalSamplesFit(header_, fileSize_)) {
    messages_.Show("Error: Dicom header exceeds file size.");
    return false;
  }
  // The first image must lie within the pixel data element, not run on into what follows it.
  // GE private lengths keep only 16 bits and say nothing about the image's size.
  if (!geLengths_ && int64_t(header_.PixelDataLength) < MedicalSliceBytes(header_)) {
    messages_.Show(kMedicalDataBeyondFile);
    return false;
  }
  return true;
}

}  // namespace

bool ReadDicomHeader(const MedicalSource& source, MedicalHeader& Header, const MedicalMessages& messages) {
  ClearMedicalHeader(Header);
  // Has to follow the clearing and precede Run, since the parser takes its starting byte order
  // from this field.
  Header.LittleEndian = 1;
  DicomParser parser(source, Header, messages);
  return parser.Run();
}

bool ReadDicomHeader(const std::string& FileName, MedicalHeader& Header, const MedicalMessages& messages) {
  auto source = MedicalFileSource::Open(FileName);
  // A file that cannot be opened gives false without a message.
  if (!source) return false;
  return ReadDicomHeader(*source, Header, messages);
}

}  // namespace brm
