// The DICOM data-set walker: reads the elements from the start of the data set up to the pixel
// data, takes the image geometry and sample layout into the medical header record and stops at
// the first pixel sample.
#pragma once

#include <string>

#include "files/medical/medical_header.h"

namespace brm {

class MedicalSource;

// Clears Header, parses the file as DICOM and returns whether its samples can be read.
bool ReadDicomHeader(const MedicalSource& source, MedicalHeader& Header, const MedicalMessages& messages = {});
bool ReadDicomHeader(const std::string& FileName, MedicalHeader& Header, const MedicalMessages& messages = {});

}  // namespace brm
