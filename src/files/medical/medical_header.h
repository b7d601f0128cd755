// The record that every medical-image header reader fills, and the entry that recognises a file's
// kind by its content and hands it to the right reader. The image opener reads the raw samples
// afterwards, from the file the record (and the possibly replaced file name) points at.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace brm {

class MedicalSource;

struct MedicalHeader {
  int32_t DimX = 1;               // samples per row
  int32_t DimY = 1;               // rows
  int32_t DimZ = 1;               // slices or frames in the file
  int32_t DimT = 1;               // volumes
  double VoxelX = 1.0;            // column spacing, mm
  double VoxelY = 1.0;            // row spacing, mm
  double VoxelZ = 1.0;            // slice thickness or spacing, mm
  uint8_t FloatData = 0;          // samples are floating point
  uint8_t RleCompressed = 0;      // DICOM RLE transfer syntax
  uint8_t GenesisCompressed = 0;  // GE Genesis compressed pixel data
  float ScaleSlope = 1.0f;
  int32_t FragmentLength = 0;  // largest encapsulated item seen
  int32_t FragmentOffset = 0;  // file offset of the first encapsulated item's data
  int32_t SeriesNumber = 0;
  int32_t ImageNumber = 0;
  int32_t Photometric = 2;  // 1 MONOCHROME1, 2 MONOCHROME2, 3 other, 4 a YBR kind
  int32_t SamplesPerPixel = 1;
  int32_t PlanarConfig = 1;
  int32_t ImageStart = 0;       // file offset of the first sample
  int32_t LittleEndian = 0;     // 1: samples are little-endian
  int32_t BitsAllocated = 16;   // 8, 12 (two samples in three bytes) or 16
  int32_t BitsStored = 16;      // normalised to 8 or 16
  int32_t PixelDataLength = 0;  // length of the DICOM pixel-data element; left alone by a clear
  int32_t ViewWindowWidth = 0;
  int32_t ViewWindowCenter = 0;
  int32_t GenesisPackedValue = 0;
  int32_t PatientNamePos = 0;  // DICOM: offset of the patient-name value
  int32_t StudyDatePos = 0;    // DICOM: offset of the study-date value
};

// Sets every field but PixelDataLength to its default.
void ClearMedicalHeader(MedicalHeader& header);

// How the readers reach the user. ShowMessage is a plain message with one OK button; AskOkAbort
// asks a question with OK and Abort and returns true for OK. Either may be left empty: messages
// are then dropped and questions answered with OK.
struct MedicalMessages {
  std::function<void(const std::string&)> ShowMessage;
  std::function<bool(const std::string&)> AskOkAbort;

  void Show(const std::string& text) const {
    if (ShowMessage) ShowMessage(text);
  }
  bool Ask(const std::string& text) const { return AskOkAbort ? AskOkAbort(text) : true; }
};

// Recognises the file by its content, fills Header and returns whether the samples can be read.
// Interfile and PAR headers replace FileName by the name of the file that holds the samples.
bool ReadMedicalHeader(std::string& FileName, MedicalHeader& Header, const MedicalMessages& messages = {});

// The same over bytes already at hand. FileName is only used to form the sample file's name; the
// file system is not touched, so a sample file other than the source itself is not checked here.
bool ReadMedicalHeader(const MedicalSource& source, std::string& FileName, MedicalHeader& Header,
                       const MedicalMessages& messages = {});

// Bytes that the first slice's samples take as the record describes them, or -1 when the record
// describes no image (a dimension below 1, an impossible sample width).
int64_t MedicalSliceBytes(const MedicalHeader& header);
// True when the first slice lies wholly inside a file of fileSize bytes from ImageStart on.
bool MedicalSamplesFit(const MedicalHeader& header, int64_t fileSize);

// The text shown when a header's sizes describe no image, or one that passes the end of the file
// that holds the samples, and the reader has no message of its own for it.
extern const char* const kMedicalDataBeyondFile;

}  // namespace brm
