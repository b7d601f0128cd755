/*
 * Replaces files by writing a temporary file in the same folder and renaming it over the target,
 * so a failed write leaves the old file in place. ReplaceFileContents writes a memory block and
 * reports an errno; ReplaceFileWith lets a callback write the new file by name and raises
 * EInOutError. The remaining functions test for read-only files and create folder chains.
 */
#include "platform/file_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/exceptions.h"

namespace brm {

bool ReplaceFileContents(const std::string& path, const void* data, size_t size, mode_t mode, int* error) {
  auto fail = [&](int code) {
    if (error) *error = code;
    return false;
  };
  std::string pattern = path + ".XXXXXX";
  std::vector<char> temp(pattern.begin(), pattern.end());
  temp.push_back(0);
  // The temporary file must be in the target's folder because rename cannot cross file systems.
  const int fd = mkstemp(temp.data());
  if (fd < 0) return fail(errno);
  const auto* bytes = static_cast<const char*>(data);
  size_t written = 0;
  int code = 0;
  while (written < size && code == 0) {
    const ssize_t n = write(fd, bytes + written, size - written);
    // A call interrupted by a signal is retried; a short write advances the count and the loop
    // sends the rest.
    if (n < 0 && errno != EINTR) code = errno;
    if (n > 0) written += size_t(n);
  }
  // mkstemp creates the file with mode 0600, so the wanted mode is set explicitly.
  if (code == 0 && fchmod(fd, mode) != 0) code = errno;
  // The data is flushed before the rename, so the name should not come to point at contents not
  // yet stored.
  if (code == 0 && fsync(fd) != 0) code = errno;
  if (close(fd) != 0 && code == 0) code = errno;
  if (code == 0 && rename(temp.data(), path.c_str()) != 0) code = errno;
  if (code != 0) {
    unlink(temp.data());
    return fail(code);
  }
  return true;
}

namespace {

// The process's file-creation mask. Reading it means setting it, so two threads doing that at
// once could leave the mask at 0: the readers take turns.
mode_t CurrentUmask() {
  static std::mutex lock;
  std::lock_guard<std::mutex> hold(lock);
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

}  // namespace

void ReplaceFileWith(const std::string& path, const std::function<void(const std::string& newFile)>& write) {
  const std::string::size_type slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::string::size_type dot = name.find_last_of('.');
  // A leading dot marks a hidden name, not an extension. "pic.bmp" gets a temporary name like
  // ".pic.saving-XXXXXX.bmp", keeping the extension visible to the callback.
  const std::string ext = dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
  const std::string stem = name.substr(0, name.size() - ext.size());
  std::string pattern = folder + "." + stem + ".saving-XXXXXX" + ext;
  std::vector<char> temp(pattern.begin(), pattern.end());
  temp.push_back(0);
  const int fd = mkstemps(temp.data(), int(ext.size()));
  if (fd < 0) {
    const int code = errno;
    throw EInOutError(std::string("Cannot create file \"") + path + "\". " + strerror(code), code);
  }
  // The new file takes the old one's permissions, else those a plain new file would get.
  struct stat st {};
  mode_t mode;
  if (stat(path.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    mode = 0666 & ~CurrentUmask();
  }
  fchmod(fd, mode);
  close(fd);
  const std::string newFile(temp.data());
  try {
    write(newFile);
  } catch (...) {
    // The callback's exception is passed on after its partial file is removed; the target has not
    // been touched.
    unlink(newFile.c_str());
    throw;
  }
  // The callback wrote through its own handle, so the file is opened again to flush it.
  const int sync = open(newFile.c_str(), O_RDONLY | O_CLOEXEC);
  if (sync >= 0) {
    fsync(sync);
    close(sync);
  }
  if (rename(newFile.c_str(), path.c_str()) != 0) {
    const int code = errno;
    unlink(newFile.c_str());
    throw EInOutError(std::string("Cannot write file \"") + path + "\". " + strerror(code), code);
  }
}

bool ReadOnlyMode(mode_t mode) { return (mode & S_IWUSR) == 0; }

bool FileIsReadOnly(const std::string& path) {
  struct stat st {};
  // A missing file does not count as read-only.
  return stat(path.c_str(), &st) == 0 && ReadOnlyMode(st.st_mode);
}

bool MakeDirectories(const std::string& path, mode_t mode) {
  if (path.empty()) return false;
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  const std::string::size_type slash = path.find_last_of('/');
  // Parents are made first; a slash at position 0 is the root and ends the recursion.
  if (slash != std::string::npos && slash > 0 && !MakeDirectories(path.substr(0, slash), mode)) return false;
  if (mkdir(path.c_str(), mode) == 0) return true;
  // Another process may have created the folder since the first check, which is also a success.
  return errno == EEXIST && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace brm
