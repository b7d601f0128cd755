// The readers of the scanner formats other than DICOM. Each clears the record, fills it from the
// header and returns whether the samples can be read; a header that fails the reader's checks or
// whose sizes pass the end of the file shows its message and is not readable. The overloads that
// take a file name open the file read-only themselves; the others read bytes already at hand.
#pragma once

#include <string>

#include "files/medical/medical_header.h"

namespace brm {

class MedicalSource;

// ECAT 7 (files beginning "MATRIX").
bool ReadEcatHeader(const std::string& FileName, MedicalHeader& Header, const MedicalMessages& messages = {});
bool ReadEcatHeader(const MedicalSource& source, MedicalHeader& Header, const MedicalMessages& messages = {});

// Interfile key/value text headers; FileName becomes the data file named by the header.
bool ReadInterfileHeader(const MedicalSource& source, MedicalHeader& Header, std::string& FileName,
                         const MedicalMessages& messages = {});
bool ReadInterfileHeader(MedicalHeader& Header, std::string& FileName, const MedicalMessages& messages = {});

// PAR text headers; FileName becomes the matching ".rec" file.
bool ReadParHeader(const MedicalSource& source, MedicalHeader& Header, std::string& FileName,
                   const MedicalMessages& messages = {});
bool ReadParHeader(MedicalHeader& Header, std::string& FileName, const MedicalMessages& messages = {});

// GE Genesis Signa, Siemens Magnetom Vision and Picker fixed binary headers (big-endian samples).
bool ReadGenesisHeader(const MedicalSource& source, MedicalHeader& Header, const MedicalMessages& messages = {});
bool ReadGenesisHeader(MedicalHeader& Header, const std::string& FileName, const MedicalMessages& messages = {});
bool ReadVisionHeader(const MedicalSource& source, MedicalHeader& Header, const MedicalMessages& messages = {});
bool ReadVisionHeader(MedicalHeader& Header, const std::string& FileName, const MedicalMessages& messages = {});
bool ReadPickerHeader(const MedicalSource& source, MedicalHeader& Header, const MedicalMessages& messages = {});
bool ReadPickerHeader(MedicalHeader& Header, const std::string& FileName, const MedicalMessages& messages = {});

// The file that holds the samples of a text header, resolved on disk: a name that does not exist
// as written is looked up in its folder without regard to case (headers written on systems that
// ignore case often name "DATA.IMG" for "data.img"). Returns the name unchanged when nothing fits.
std::string ResolveMedicalDataFile(const std::string& fileName);

// After a text header has replaced the file name (original is the header's own name): resolves
// the new name, and checks that the file exists and holds the first slice. Shows "Unable to find
// the image" or the too-small message and returns false when it does not.
bool CheckMedicalSampleFile(const std::string& original, std::string& FileName, const MedicalHeader& Header,
                            const MedicalMessages& messages);

}  // namespace brm
