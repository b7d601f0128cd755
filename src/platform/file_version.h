// Fixed version information of a program file: our stand-in for the system's version-information
// service. Reads the version resource of a 32-bit or 64-bit PE file.
#pragma once

#include <cstdint>
#include <string>

namespace brm {

// True when `path` is a PE file whose resources hold a version resource with a valid fixed part;
// then versionMS and versionLS receive its file version. Every other file gives false.
bool GetFileFixedVersion(const std::string& path, uint32_t& versionMS, uint32_t& versionLS);

}  // namespace brm
