// Test helpers for files and the outside programs that tests compare our results with.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace brm::testing_tools {

inline std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Runs a shell command; returns its standard output, and its exit status in `status`.
inline std::string RunTool(const std::string& command, int* status = nullptr) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) {
    if (status) *status = -1;
    return out;
  }
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int rc = pclose(p);
  if (status) *status = rc;
  return out;
}

inline bool HaveTool(const std::string& name) {
  int status = 0;
  RunTool("command -v " + name + " >/dev/null 2>&1", &status);
  return status == 0;
}

// The pixels of image `index` of a file as ImageMagick reads them, red, green, blue, alpha, with
// `options` applied before they are written; empty when ImageMagick refuses the file.
inline std::vector<uint8_t> MagickRgba(const std::string& file, int index, int32_t* w, int32_t* h,
                                       const std::string& options = "") {
  const std::string source = "'" + file + "[" + std::to_string(index) + "]'";
  const std::string dims = RunTool("identify -format '%w %h\\n' " + source + " 2>/dev/null");
  if (std::sscanf(dims.c_str(), "%d %d", w, h) != 2) return {};
  int status = 0;
  const std::string raw =
      RunTool("timeout 60 convert " + source + " " + options + " -depth 8 rgba:- 2>/dev/null", &status);
  if (status != 0) return {};
  return std::vector<uint8_t>(raw.begin(), raw.end());
}

}  // namespace brm::testing_tools
