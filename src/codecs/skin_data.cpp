#include "codecs/skin_data.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <fstream>

#include "platform/textconv.h"

namespace brm {

namespace {

bool SafeName(const std::string& name) {
  return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

std::string TrimSkinText(const std::string& text) {
  size_t a = text.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  size_t b = text.find_last_not_of(" \t\r");
  return text.substr(a, b - a + 1);
}

// The picture of exactly that file. QImage::load on a missing name tries the name with every
// suffix the image plug-ins know, a dozen or more opens each time; a skin names its files whole.
QImage LoadPicture(const std::string& path) {
  const QString name = QString::fromStdString(path);
  QFile file(name);
  if (!QFileInfo(name).isFile() || !file.open(QIODevice::ReadOnly)) return QImage();
  // Over an open file the reader tries the suffix's format first, then what the bytes are.
  QImageReader reader(&file);
  return reader.read();
}

}  // namespace

void TSkinData::Clear() {
  Pictures.clear();
  Colors.clear();
}

bool TSkinData::LoadFromFolder(const std::string& folder) {
  Clear();
  std::ifstream list(folder + "/pictures.lst");
  if (!list) return false;
  std::string line;
  while (std::getline(list, line)) {
    line = TrimSkinText(line);
    if (line.empty() || line[0] == ';') continue;
    Pictures.push_back(SafeName(line) ? LoadPicture(folder + "/" + line) : QImage());
  }
  std::ifstream colors(folder + "/colors.lst");
  while (colors && std::getline(colors, line)) {
    line = TrimSkinText(line);
    std::string::size_type eq = line.find('=');
    if (line.empty() || line[0] == ';' || eq == std::string::npos) continue;
    std::string name = TrimSkinText(line.substr(0, eq));
    std::string value = TrimSkinText(line.substr(eq + 1));
    int32_t rgb = 0;
    if (value.size() == 7 && value[0] == '#' && TryHexToInt(value.substr(1), rgb))
      Colors[name] = ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
  }
  return true;
}

QImage TSkinData::Picture(int32_t index) const {
  if (index < 0 || index >= PictureCount()) return QImage();
  return Pictures[size_t(index)];
}

int32_t TSkinData::Color(const std::string& name, int32_t fallback) const {
  auto it = Colors.find(name);
  return it == Colors.end() ? fallback : it->second;
}

}  // namespace brm
