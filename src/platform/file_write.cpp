#include "platform/file_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace brm {

bool ReplaceFileContents(const std::string& path, const void* data, size_t size, mode_t mode, int* error) {
  auto fail = [&](int code) {
    if (error) *error = code;
    return false;
  };
  std::string pattern = path + ".XXXXXX";
  std::vector<char> temp(pattern.begin(), pattern.end());
  temp.push_back(0);
  const int fd = mkstemp(temp.data());
  if (fd < 0) return fail(errno);
  const auto* bytes = static_cast<const char*>(data);
  size_t written = 0;
  int code = 0;
  while (written < size && code == 0) {
    const ssize_t n = write(fd, bytes + written, size - written);
    if (n < 0 && errno != EINTR) code = errno;
    if (n > 0) written += size_t(n);
  }
  if (code == 0 && fchmod(fd, mode) != 0) code = errno;
  if (code == 0 && fsync(fd) != 0) code = errno;
  if (close(fd) != 0 && code == 0) code = errno;
  if (code == 0 && rename(temp.data(), path.c_str()) != 0) code = errno;
  if (code != 0) {
    unlink(temp.data());
    return fail(code);
  }
  return true;
}

bool MakeDirectories(const std::string& path, mode_t mode) {
  if (path.empty()) return false;
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  const std::string::size_type slash = path.find_last_of('/');
  if (slash != std::string::npos && slash > 0 && !MakeDirectories(path.substr(0, slash), mode)) return false;
  if (mkdir(path.c_str(), mode) == 0) return true;
  return errno == EEXIST && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace brm
