#include "codecs/user_filter_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/exceptions.h"
#include "platform/file_paths.h"
#include "platform/textconv.h"
#include "platform/user_paths.h"

namespace brm {

namespace {

// The whole file as text; a missing file is no text. Raises EInOutError on a read error, with
// what was read so far in `text`.
bool ReadTextFile(const std::string& fileName, std::string& text) {
  const int fd = open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return false;
    throw EInOutError(IOErrorText(IOErrorCodeFromErrno(errno)), IOErrorCodeFromErrno(errno));
  }
  char buffer[65536];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      const int code = IOErrorCodeFromErrno(errno);
      close(fd);
      throw EInOutError(IOErrorText(code), code);
    }
    text.append(buffer, size_t(n));
  }
  close(fd);
  return true;
}

// Lines ended by CR LF or LF alone; a final line break ends the last line.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t end = text.find('\n', pos);
    std::string line = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    pos = end == std::string::npos ? text.size() : end + 1;
  }
  return lines;
}

}  // namespace

std::string UserFilterReadPath() { return FindProgramDataFile(UserFilterFileName); }

std::string UserFilterWritePath() { return UserDataDir() + "/" + UserFilterFileName; }

std::string FilterLineName(const std::string& name) {
  std::string out = name;
  std::replace(out.begin(), out.end(), ',', ' ');
  return out;
}

std::string FilterLine(const TUserFilterValues& values) {
  std::string line = FilterLineName(values.Name);
  for (int32_t v : values.Kernel) line += "," + std::to_string(v);
  line += "," + std::to_string(values.Bias) + "," + std::to_string(values.Divisor);
  return line;
}

bool ParseFilterLine(const std::string& line, TUserFilterValues& values) {
  size_t comma = line.find(',');
  values.Name = line.substr(0, comma);
  if (comma == std::string::npos) return false;
  size_t pos = comma + 1;
  // Fields 2 to 27 each end at a comma; the divisor runs to the end of the line.
  for (int32_t field = 0; field < 26; ++field) {
    comma = line.find(',', pos);
    if (comma == std::string::npos) return false;
    int32_t value = 0;
    if (!TryDecimalToInt(line.substr(pos, comma - pos), value)) return false;
    if (field < 25)
      values.Kernel[size_t(field)] = value;
    else
      values.Bias = value;
    pos = comma + 1;
  }
  int32_t divisor = 0;
  if (!TryDecimalToInt(line.substr(pos), divisor)) return false;
  values.Divisor = divisor;
  return true;
}

bool ReadFilterFileLines(const std::string& fileName, std::vector<std::string>& lines) {
  std::string text;
  try {
    if (!ReadTextFile(fileName, text)) return false;
  } catch (...) {
    lines = SplitLines(text);
    throw;
  }
  lines = SplitLines(text);
  return true;
}

}  // namespace brm
