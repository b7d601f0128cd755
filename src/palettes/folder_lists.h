// The picture folders of the pop-up palettes (brushes, patterns, clip art): listing their
// bitmaps, copying chosen files into them, and the thumbnails their owner-drawn lists show.
#pragma once

#include <QHash>
#include <QImage>
#include <QString>
#include <string>
#include <vector>

#include "raster/bitmap32.h"

namespace brm {

// The full paths of the "*.bmp" files of a folder (any case, any attribute), in the order the
// folder lists them; none when the folder does not exist.
std::vector<std::string> ListBitmapFiles(const std::string& folder);

// Copies each chosen file that exists into the folder under its own name, never over a file that
// is there already (a failed copy is not reported), and returns the folder's path of each, in
// order. The folder is made when missing (a failure is not reported either).
std::vector<std::string> CopyIntoFolder(const std::vector<std::string>& files, const std::string& folder);

// Deletes a listed file; a file that cannot be deleted is reported (ShowExceptionMessage) and
// false is returned, so that its entry stays in the list.
bool DeleteListedFile(const std::string& fileName);

// The file's name without its folder.
std::string FileNameOf(const std::string& path);

// Pictures of listed files as the lists draw them, read once per path. A file that is missing or
// cannot be read gives a null image (the item is left blank).
class TListPictureCache {
 public:
  const QImage& Picture(const std::string& fileName);
  void Forget(const std::string& fileName) { cache_.remove(QString::fromStdString(fileName)); }

 private:
  QHash<QString, QImage> cache_;
};

}  // namespace brm
