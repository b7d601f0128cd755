/*
 * Works on the disk folders behind the palettes' picture lists and turns listed files into images
 * for drawing. Listing and copying both build their paths by joining the folder and a bare file
 * name, so a returned path can go straight to the delete function or the picture cache. The cache
 * alone keeps state between calls.
 */
#include "palettes/folder_lists.h"

#include <QDir>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/exceptions.h"
#include "platform/file_paths.h"
#include "shared/shared_routines.h"

namespace brm {

std::vector<std::string> ListBitmapFiles(const std::string& folder) {
  std::vector<std::string> out;
  // QDir takes an empty path as the current directory, whose bitmaps would be listed instead.
  if (folder.empty()) return out;
  QDir dir(QString::fromStdString(folder));
  if (!dir.exists()) return out;
  const QStringList all = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
  for (const QString& name : all)
    if (name.endsWith(".bmp", Qt::CaseInsensitive)) out.push_back(JoinPath(folder, name.toStdString()));
  return out;
}

std::vector<std::string> CopyIntoFolder(const std::vector<std::string>& files, const std::string& folder) {
  int32_t error = 0;
  if (!DirExists(folder)) MakeDirectoryPath(folder, error);
  std::vector<std::string> out;
  for (const std::string& file : files) {
    std::error_code ec;
    if (file.empty() || !std::filesystem::is_regular_file(file, ec)) continue;
    const std::string target = JoinPath(folder, FileNameOf(file));
    // copy_options::none refuses an existing target, so a file of the same name stays as it is.
    std::filesystem::copy_file(file, target, std::filesystem::copy_options::none, ec);
    // Runs whatever the copy put in ec, so a name already in the folder still comes back with its
    // path.
    out.push_back(target);
  }
  return out;
}

bool DeleteListedFile(const std::string& fileName) {
  std::error_code ec;
  if (std::filesystem::remove(fileName, ec) && !ec) return true;
  // remove returns false with ec clear when the file did not exist; ENOENT then supplies the
  // reason for the message.
  const int code = ec ? ec.value() : ENOENT;
  ShowExceptionMessage(Exception("Cannot delete file \"" + fileName + "\". " + std::system_category().message(code)));
  return false;
}

std::string FileNameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

const QImage& TListPictureCache::Picture(const std::string& fileName) {
  const QString key = QString::fromStdString(fileName);
  auto it = cache_.find(key);
  if (it != cache_.end()) return *it;
  QImage image;
  try {
    TBitmap32 picture;
    picture.LoadFromFile(fileName);
    picture.AssignTo(image);
    image = image.convertToFormat(QImage::Format_RGB32);
  } catch (const std::exception&) {
    image = QImage();
  }
  // A null image is stored too, so an unreadable file is not tried again at each paint until
  // Forget drops its path. The reference points into the hash, so use it before the next call that
  // changes the cache.
  return *cache_.insert(key, image);
}

}  // namespace brm
