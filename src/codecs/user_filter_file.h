// The user filter file ("BRM3Filters.brm"): one named 5 x 5 convolution filter a line, 28 fields
// joined by single commas: the name, the 25 kernel values row by row, the bias and the divisor,
// all signed decimal integers. Lines end in CR LF; LF alone is read too.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace brm {

// What the page's controls show: the name, the kernel (row by row, the centre at index 12), the
// bias and the divisor.
struct TUserFilterValues {
  std::string Name;
  std::array<int32_t, 25> Kernel{};
  int32_t Bias = 0;
  int32_t Divisor = 1;
  friend bool operator==(const TUserFilterValues&, const TUserFilterValues&) = default;
};

// The fields of a new filter after its name: the identity kernel, bias 0, divisor 1.
constexpr const char* kNewFilterFields = ",0,0,0,0,0,0,0,0,0,0,0,0,1,0,0,0,0,0,0,0,0,0,0,0,0,0,1";

// The file's name and where it is: read from the user's data folder, else from the program's
// data beside the program; written to the user's data folder.
constexpr const char* UserFilterFileName = "BRM3Filters.brm";
std::string UserFilterReadPath();
std::string UserFilterWritePath();

// A name as a line stores it: a comma would end the name and shift every field, so it is
// written as a blank.
std::string FilterLineName(const std::string& name);
// The line of the given values.
std::string FilterLine(const TUserFilterValues& values);
// Reads a line into `values` field by field: the name up to the first comma, then each field up
// to the next comma as a decimal integer, the last to the end of the line. Stops at the first
// field that is missing or no integer, and at a 29th field; the fields read before it keep their
// new values, the rest their old ones. True when the whole line was read.
bool ParseFilterLine(const std::string& line, TUserFilterValues& values);

// The lines of the file at `fileName` into `lines`; false (and `lines` untouched) when the file
// does not exist. A read error raises EInOutError, the lines read before it in `lines`.
bool ReadFilterFileLines(const std::string& fileName, std::vector<std::string>& lines);

}  // namespace brm
