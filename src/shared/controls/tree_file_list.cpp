/*
 * Lists the subfolders and files of a folder, flat or as an expandable tree, keeping one text per
 * row in texts_, parallel to the widget's rows. FormatItem packs kind, sort key, path and
 * fixed-width details into that text and the GetItem functions unpack it, so sorting the texts
 * orders the list. A change of mask, case or folder ends in ListDirectory, which moves the
 * process's working folder and fills rows through ListEntries and AddItem. In tree mode BuildTree
 * and SetDirectoryTree add one level at a time and CollapseFolder removes rows again, guided by
 * directory_ and TreeLevel, which must agree.
 */
#include "shared/controls/tree_file_list.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDateTime>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include <dirent.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "platform/file_write.h"
#include "shared/shared_routines.h"

namespace brm {

namespace {

// The tail behind the path: "|", icon character, attributes 6, time 11, size 11, open 1, level 1.
constexpr size_t kTailLength = 1 + 1 + 6 + 11 + 11 + 1 + 1;
// One kind letter and a 15-character sort key stand before the path.
constexpr size_t kPrefixLength = 16;
// The neutral sort key of tree rows. DecodeFolderChain skips exactly 15 characters behind an "H",
// so the length here and the number there must stay equal.
const std::string kTreeKey(15, '0');

// Groups of dotted extensions, each padded with "." to 4 characters; the first group holding the
// file's extension gives its icon.
struct TExtGroup {
  const char* Extensions;
  int32_t Icon;
};
// The position of a group matters: FileIconNumber finds it in ExtTable and reads the icon at the
// same index here.
const TExtGroup kExtGroups[] = {
    {"COM EXE LNK", 10},
    {"TIF BMP GEM IMG ST PNG JPG IFF", 18},
    {"CGM CDR CDT EPS WPG AI DHP DXF HPG TEO WMF", 11},
    {"ZIP LZH CAB", 12},
    {"XLC PIC CHT SHW", 13},
    {"XLS WKS WK1 WK2 WQ1", 14},
    {"PUB CHP", 15},
    {"DBF DB DIF PB", 16},
    {"BAK TMP $$$ OLD", 17},
    {"TXT ASC DOC WRI WP WP5 WP6", 19},
    {"VOC WAV MID SNG CMF ORG", 21},
    {"HLP", 22},
    {"DLL SYS BIN DRV 386 CFG", 23},
    {"FNT CHR GFT FON SFP", 24},
    {"FLI AVI", 25},
    {"PAS BAS C CPP", 26},
    {"ANI", 31},
    {"ICL", 32},
    {"ICO ICC", 33},
    {"HTM HTML", 34},
    {"BAT", 35},
    {"MSG", 36},
    {"PIF", 37},
    {"REG", 38},
    {"MOV", 39},
    {"GIF", 40},
    {"GRP", 41},
    {"PCX", 42},
    {"INI INF", 43},
};

// Built on the first call and kept, one text per group in the order of kExtGroups. "PAS BAS C CPP"
// becomes ".PAS.BAS.C...CPP", so a padded key such as ".C.." cannot match inside ".CPP".
const std::vector<std::string>& ExtTable() {
  static const std::vector<std::string> table = [] {
    std::vector<std::string> groups;
    for (const TExtGroup& g : kExtGroups) {
      std::string text, word;
      // The added blank ends the last word, which would otherwise never be appended.
      std::string all = std::string(g.Extensions) + " ";
      for (char c : all) {
        if (c != ' ') {
          word += c;
          continue;
        }
        std::string dotted = "." + word;
        while (dotted.size() < 4) dotted += '.';
        text += dotted;
        word.clear();
      }
      groups.push_back(text);
    }
    return groups;
  }();
  return table;
}

std::string Upper(std::string s) {
  // The cast keeps bytes from 0x80 up non-negative; toupper is undefined for other negative
  // values. Case changes byte by byte, so the length stays the same.
  for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
std::string Lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Zero-padded to `width`; a negative value has "-" in place of the first character. A value too
// wide for the field is held at the widest value of the field.
std::string Padded(int64_t value, size_t width) {
  // Subtracting in unsigned arithmetic also gives the right magnitude for the smallest int64_t,
  // whose plain negation would overflow.
  uint64_t magnitude = value < 0 ? 0 - uint64_t(value) : uint64_t(value);
  std::string digits = std::to_string(magnitude);
  const size_t room = value < 0 ? width - 1 : width;
  if (digits.size() > room) digits = std::string(room, '9');
  // Padded(-5, 6) builds "000005" and then overwrites the first zero, giving "-00005". The sign
  // never costs a digit, because room left one place free for it.
  std::string out = std::string(width - digits.size(), '0') + digits;
  if (value < 0) out[0] = '-';
  return out;
}

// Undoes Padded: "-00005" gives -5. Text with any character that is not a digit behind the sign
// gives 0, as does empty text.
int64_t ParseField(const std::string& text) {
  bool negative = !text.empty() && text[0] == '-';
  int64_t value = 0;
  for (size_t i = negative ? 1 : 0; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return 0;
    value = value * 10 + (text[i] - '0');
  }
  return negative ? -value : value;
}

// "/a/b" -> "/a", "/a" -> "/": the parent folder, the root kept whole.
std::string ParentFolder(const std::string& folder) {
  if (folder.size() <= 1) return "/";
  std::string trimmed = folder;
  // A closing slash goes first, so that "/a/b/" is cut at the same place as "/a/b".
  if (trimmed.back() == '/') trimmed.pop_back();
  return ExtractDir(trimmed);
}

// Closing slashes are ignored: "/a/b/" gives "b". The root gives an empty text, and a path without
// a slash comes back whole.
std::string LastComponent(const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  const size_t slash = trimmed.rfind('/');
  return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

// True when `path` is `folder` or lies below it.
bool InsideFolder(const std::string& path, const std::string& folder) {
  if (path == folder) return true;
  // The closing slash in the lead keeps "/ab" from counting as inside "/a". An empty folder
  // contains nothing but an empty path.
  const std::string lead = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  return !lead.empty() && path.compare(0, lead.size(), lead) == 0;
}

// DOS-style wildcards: "*" any run, "?" one character, case ignored; "*.*" matches every name.
bool MaskMatches(const std::string& mask, const std::string& name) {
  if (mask == "*.*" || mask == "*") return true;
  // starM and starN remember the last "*" and where its run ends in the name, so a mismatch needs
  // only a return to that star, without recursion.
  size_t m = 0, n = 0, starM = std::string::npos, starN = 0;
  auto same = [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  };
  while (n < name.size()) {
    // A "*" in the mask is kept out of the literal comparison, so it stays a wildcard even when
    // the name itself contains "*".
    if (m < mask.size() && (mask[m] == '?' || (mask[m] != '*' && same(mask[m], name[n])))) {
      ++m;
      ++n;
    } else if (m < mask.size() && mask[m] == '*') {
      starM = m++;
      starN = n;
    } else if (starM != std::string::npos) {
      // The last star takes in one more character and the rest of the mask is tried again. With
      // "*.txt" and "a.b.txt" the first "." fails against "b", the star grows to "a.b", and ".txt"
      // then matches the end.
      m = starM + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

struct TEntry {
  std::string Name;
  bool Folder = false;
  bool Link = false;
  int32_t Attr = 0;
  uint32_t Time = 0;
  int64_t Size = 0;
};

// The entries of a folder ("." and ".." skipped); false when it cannot be read.
bool ReadFolder(const std::string& folder, std::vector<TEntry>& entries) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return false;
  while (dirent* d = readdir(dir)) {
    TEntry e;
    e.Name = d->d_name;
    if (e.Name == "." || e.Name == "..") continue;
    const std::string full = JoinPath(folder, e.Name);
    struct stat st {};
    struct stat lst {};
    // lstat looks at the entry itself and stat at what it points to. A link to a folder therefore
    // has both Folder and Link set, which lets ListEntries show it without searching it.
    const bool haveLink = lstat(full.c_str(), &lst) == 0;
    e.Link = haveLink && S_ISLNK(lst.st_mode);
    if (stat(full.c_str(), &st) != 0) {
      // Neither call could describe the entry, for instance because it was deleted after readdir
      // returned it, so it is left out.
      if (!haveLink) continue;
      st = lst;  // a dangling link is listed as what it is
    }
    e.Folder = S_ISDIR(st.st_mode);
    e.Attr = e.Folder ? faDirectory : faArchive;
    if (e.Name[0] == '.') e.Attr |= faHidden;
    if (ReadOnlyMode(st.st_mode)) e.Attr |= faReadOnly;
    e.Time = DosDateTimeOf(int64_t(st.st_mtime));
    e.Size = e.Folder ? 0 : int64_t(st.st_size);
    entries.push_back(std::move(e));
  }
  closedir(dir);
  return true;
}

// Each class gets its own range above the byte values, so classes never mix: "_" weighs 0x5F, "9"
// 0x139, "A" and "a" both 0x241. The tree order relies on "|" and "/" weighing less than letters
// and digits.
int CharWeight(unsigned char c) {
  // Punctuation and symbols first (by code), then digits, then letters with case ignored, then
  // the rest of the byte range.
  if (std::isdigit(c)) return 0x100 + c;
  if (std::isalpha(c)) return 0x200 + std::toupper(c);
  if (c >= 0x80) return 0x300 + c;
  return c;
}

}  // namespace

// The extension is cut or padded to the 4-character form of the table: "page.html" gives ".HTM"
// and icon 34, "main.c" gives ".C.." and icon 26. No extension, a closing dot or an unknown
// extension gives 9.
int32_t FileIconNumber(const std::string& name) {
  const size_t dot = name.rfind('.');
  std::string ext = dot == std::string::npos ? "" : Upper(name.substr(dot + 1));
  if (ext.empty()) return 9;
  std::string key = "." + ext;
  if (key.size() > 4) key.resize(4);
  while (key.size() < 4) key += '.';
  for (size_t g = 0; g < ExtTable().size(); ++g)
    if (ExtTable()[g].find(key) != std::string::npos) return kExtGroups[g].Icon;
  return 9;
}

std::string ApplyTextCase(const std::string& name, TspskinTreeTextCase textCase) {
  switch (textCase) {
    case tcLowerCase: return Lower(name);
    case tcUpperCase: return Upper(name);
    // Everything goes to lower case, then the first letter and each letter behind a blank or slash
    // is raised: "my FILE.TXT" becomes "My File.txt".
    case tcAuto: {
      std::string out = Lower(name);
      for (size_t i = 0; i < out.size(); ++i)
        if (i == 0 || out[i - 1] == ' ' || out[i - 1] == '/')
          out[i] = char(std::toupper(static_cast<unsigned char>(out[i])));
      return out;
    }
    case tcNone: break;
  }
  return name;
}

// Compares by CharWeight, then by length, then by bytes. Only identical texts count as equal,
// which the search for duplicates in AddItem depends on.
bool FileListTextLess(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const int wa = CharWeight(static_cast<unsigned char>(a[i])), wb = CharWeight(static_cast<unsigned char>(b[i]));
    if (wa != wb) return wa < wb;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;  // texts that differ only in case keep a fixed order
}

// Packs local time into 32 bits: year from 1980, month and day in the upper half, hour, minute and
// half seconds in the lower. 2 January 2000, 03:04:06 gives 10274 above and 6275 below. The year
// has seven bits, so years outside 1980 to 2107 give 0, and odd seconds round down.
uint32_t DosDateTimeOf(int64_t unixSeconds) {
  const time_t t = time_t(unixSeconds);
  struct tm local {};
  if (localtime_r(&t, &local) == nullptr) return 0;
  const int year = local.tm_year + 1900;
  if (year < 1980 || year > 2107) return 0;
  const uint32_t date = uint32_t((year - 1980) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday);
  const uint32_t clock = uint32_t(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2);
  return date << 16 | clock;
}

// Puts a kind letter behind each slash so that plain text order becomes tree order. Folder "/a/b"
// becomes "/Ga/Gb/", and file "/a/b.txt" becomes "/Ga/H", 15 zeros and "b.txt". Since "G" sorts
// before "H", the subfolders of a folder come before its files.
std::string EncodeFolderChain(char kind, const std::string& path) {
  if (kind == 'B') return path + "/B";
  if (kind != 'G' && kind != 'H') return path;
  std::string out;
  const size_t last = path.rfind('/');
  for (size_t i = 0; i < path.size(); ++i) {
    out += path[i];
    if (path[i] != '/') continue;
    if (kind == 'H' && i == last)
      out += "H" + kTreeKey;
    else
      out += 'G';
  }
  // The closing slash separates a folder from siblings whose names begin alike: everything below
  // "/Ga/" shares that lead, while "/Gab/" does not.
  if (kind == 'G') out += '/';
  return out;
}

// Reverses EncodeFolderChain and reports the kind letter of the last component. From "/Ga/Gb/" it
// takes off the closing slash, then drops one letter behind each slash, leaving "/a/b" and "G". A
// chain without inner slashes reports "D".
std::string DecodeFolderChain(const std::string& chain, char* lastKind) {
  std::string rest = chain;
  if (!rest.empty() && rest.back() == '/') rest.pop_back();
  std::string result;
  char kind = 'D';
  size_t slash;
  while ((slash = rest.find('/')) != std::string::npos) {
    result += rest.substr(0, slash + 1);
    rest.erase(0, slash + 1);
    if (rest.empty()) break;
    kind = rest[0];
    rest.erase(0, 1);
    if (kind == 'H') rest.erase(0, std::min<size_t>(15, rest.size()));
  }
  // "Desktop/B" leaves "Desktop/" once its letter is taken, so the slash that was added in
  // encoding goes too.
  if (kind == 'B' && !result.empty() && result.back() == '/') result.pop_back();
  if (lastKind != nullptr) *lastKind = kind;
  return result + rest;
}

// Paints the items through the list's own drawing.
class TFileListDelegate : public QStyledItemDelegate {
 public:
  // The list is also the Qt parent, so it deletes the delegate and list_ stays valid for the
  // delegate's life.
  explicit TFileListDelegate(TspSkinTreeFileList* list) : QStyledItemDelegate(list), list_(list) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const bool selected = option.state & QStyle::State_Selected;
    // The highlight is painted before either drawing routine, so an OnDrawItem handler draws on
    // top of it.
    if (selected) painter->fillRect(option.rect, option.palette.highlight());
    if (list_->OnDrawItem)
      list_->OnDrawItem(*painter, index.row(), option.rect, selected);
    else
      list_->DrawFileItem(*painter, index.row(), option.rect, selected);
  }
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    return {list_->HorizontalExtent(), list_->DefaultItemHeight};
  }

 private:
  TspSkinTreeFileList* list_;
};

TspSkinTreeFileList::TspSkinTreeFileList(QWidget* parent) : QListWidget(parent) {
  resize(121, 97);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setItemDelegate(new TFileListDelegate(this));
  // Qt may then measure one row for all of them, which holds because sizeHint gives the same size
  // for every index.
  setUniformItemSizes(true);
  std::error_code ec;
  const std::string cwd = [] {
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string("/");
  }();
  directory_ = cwd;
  BaseDirectory = cwd;
  ShellIcon = [](const std::string& path) -> QIcon {
    // Without a QApplication, as in a program with no widgets, the result is an empty icon. The
    // check stands before the static provider, so that is not created too early.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return {};
    static QFileIconProvider provider;
    return provider.icon(QFileInfo(QString::fromStdString(path)));
  };
}

TspSkinTreeFileList::~TspSkinTreeFileList() = default;

// Maps icon numbers 6 to 46 to pictures of the current style. Numbers in that range without a case
// of their own show the plain file icon; those outside give an empty one.
QIcon TspSkinTreeFileList::BuiltInIcon(int32_t n) {
  if (n < 6 || n > 46) return {};
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) return {};
  QStyle* style = QApplication::style();
  QStyle::StandardPixmap pixmap = QStyle::SP_FileIcon;
  switch (n) {
    case 6: pixmap = QStyle::SP_DriveHDIcon; break;
    case 7: pixmap = QStyle::SP_FileDialogToParent; break;
    case 8:
    case 27: pixmap = QStyle::SP_DirClosedIcon; break;
    case 29:
    case 30: pixmap = QStyle::SP_DirOpenIcon; break;
    case 10:
    case 28: pixmap = QStyle::SP_ComputerIcon; break;
    case 45: pixmap = QStyle::SP_DesktopIcon; break;
    case 44: pixmap = QStyle::SP_FileIcon; break;
    case 12: pixmap = QStyle::SP_DriveFDIcon; break;
    case 18:
    case 40:
    case 42: pixmap = QStyle::SP_FileDialogContentsView; break;
    case 21:
    case 25:
    case 39: pixmap = QStyle::SP_MediaPlay; break;
    default: break;
  }
  return style->standardIcon(pixmap);
}

// An index out of range gives a shared empty text, so the getters built on this return 0 or an
// empty text instead of failing. The reference is good only until texts_ changes.
const std::string& TspSkinTreeFileList::ItemText(int32_t i) const {
  static const std::string empty;
  return i >= 0 && i < Count() ? texts_[size_t(i)] : empty;
}

// Replaces the text in place without sorting again, so the new text must belong at the same
// position.
void TspSkinTreeFileList::SetItemText(int32_t i, const std::string& text) {
  if (i < 0 || i >= Count()) return;
  texts_[size_t(i)] = text;
  if (QListWidgetItem* it = item(i)) it->setText(QString::fromStdString(GetItemName(i)));
  viewport()->update();
}

void TspSkinTreeFileList::DeleteItem(int32_t i) {
  if (i < 0 || i >= Count()) return;
  texts_.erase(texts_.begin() + i);
  // takeItem hands the row over to the caller, so it must be deleted here. The text and the row go
  // together to keep the indexes equal.
  delete takeItem(i);
}

// An index outside the list is moved to the nearest end. The text goes in before the caption is
// set, because GetItemName reads it from texts_.
void TspSkinTreeFileList::InsertItemText(int32_t i, const std::string& text) {
  const int32_t row = std::clamp(i, 0, Count());
  texts_.insert(texts_.begin() + row, text);
  insertItem(row, QString());
  item(row)->setText(QString::fromStdString(GetItemName(row)));
}

void TspSkinTreeFileList::ClearItems() {
  texts_.clear();
  clear();
}

bool TspSkinTreeFileList::Selected(int32_t i) const {
  const QListWidgetItem* it = item(i);
  return it != nullptr && it->isSelected();
}

int32_t TspSkinTreeFileList::InsertSorted(const std::string& text) {
  if (!Sorted) {
    InsertItemText(Count(), text);
    return Count() - 1;
  }
  // The binary search needs texts_ already in FileListTextLess order. Among equal texts the new
  // one lands first, so a duplicate is always the next row.
  const auto at = std::lower_bound(texts_.begin(), texts_.end(), text, FileListTextLess);
  const int32_t row = int32_t(at - texts_.begin());
  texts_.insert(at, text);
  insertItem(row, QString());
  item(row)->setText(QString::fromStdString(GetItemName(row)));
  return row;
}

std::string TspSkinTreeFileList::FormatItem(char kind, const std::string& path, int32_t icon, int32_t attr,
                                            int64_t time, int64_t size, int32_t open, int32_t level) const {
  // The first four digits are the sequence number, held at 9999; the zeros fill the key to 15.
  // During normal listing sequence_ is 0, so rows of one kind sort by path, and the inverted order
  // sets it per row.
  std::string key = Padded(std::min(sequence_, 9999), 4) + "00000000000";
  std::string stored = path;
  if (TreeView) {
    if (kind == 'H')
      kind = 'G', stored = EncodeFolderChain('H', path);
    else
      stored = EncodeFolderChain(kind, path);
    key = kTreeKey;
  }
  std::string text;
  text.reserve(kPrefixLength + stored.size() + kTailLength);
  text += kind;
  text += key.substr(0, 15);
  text += stored;
  text += '|';
  // The icon number takes a single byte, so only 0 to 255 survive.
  text += char(uint8_t(icon));
  text += Padded(attr, 6);
  text += Padded(time, 11);
  text += Padded(size, 11);
  text += Padded(std::clamp(open, 0, 9), 1);
  // The level has one digit: anything deeper than 9 is stored as 9.
  text += Padded(std::clamp(level, 0, 9), 1);
  return text;
}

bool TspSkinTreeFileList::AddItem(char kind, const std::string& path, int32_t icon, int32_t attr, int64_t time,
                                  int64_t size, int32_t open, int32_t level) {
  // A new row always starts closed, whatever the caller passed; RewriteItem marks it open later.
  // Kind "B" keeps its values.
  if (kind != 'B' && icon == 29) {
    icon = 8;
    open = 0;
  }
  const std::string text = FormatItem(kind, path, icon, attr, time, size, open, level);
  const int32_t row = InsertSorted(text);
  // A file that fits two masks of the list arrives twice with the same text. The new row is then
  // dropped and the older one stays. In an unsorted list the new row is the last, so no duplicate
  // is found.
  if (row + 1 < Count() && texts_[size_t(row + 1)] == text) DeleteItem(row);
  return true;
}

size_t TspSkinTreeFileList::BarOf(const std::string& text) const {
  // The tail has a fixed width, so a "|" inside a name cannot be taken for the separator.
  if (text.size() < kPrefixLength + kTailLength) return std::string::npos;
  const size_t bar = text.size() - kTailLength;
  return text[bar] == '|' ? bar : std::string::npos;
}

// Reads a number at a distance from the "|": attributes at 2, time at 8, size at 19, open at 30,
// level at 31, with the icon byte at 1. These distances mirror the order and widths in FormatItem
// and must change with it.
int64_t TspSkinTreeFileList::FieldOf(int32_t i, size_t offset, size_t width) const {
  const std::string& text = ItemText(i);
  const size_t bar = BarOf(text);
  if (bar == std::string::npos) return 0;
  return ParseField(text.substr(bar + offset, width));
}

char TspSkinTreeFileList::GetItemKind(int32_t i) const {
  const std::string& text = ItemText(i);
  return text.empty() ? 0 : text[0];
}

// In the tree the first letter cannot tell files from folders, so the kind comes from the last
// letter of the encoded path. In the flat list the first letter is enough.
char TspSkinTreeFileList::GetTreeItemKind(int32_t i) const {
  const std::string& text = ItemText(i);
  const size_t bar = BarOf(text);
  if (bar == std::string::npos) return 0;
  if (!TreeView) return text[0];
  if (text[0] == 'D' || text[0] == 'A') return 'D';
  char kind = 'D';
  DecodeFolderChain(text.substr(kPrefixLength, bar - kPrefixLength), &kind);
  return kind;
}

std::string TspSkinTreeFileList::GetItemPath(int32_t i) const {
  const std::string& text = ItemText(i);
  const size_t bar = BarOf(text);
  if (bar == std::string::npos) return "";
  const std::string stored = text.substr(kPrefixLength, bar - kPrefixLength);
  if (!TreeView || text[0] == 'D' || text[0] == 'A') return stored;
  return DecodeFolderChain(stored, nullptr);
}

// Files and folders show their last component in the chosen case. Other entries, such as ".." or
// "Desktop", show their stored path unchanged.
std::string TspSkinTreeFileList::GetItemName(int32_t i) const {
  const std::string path = GetItemPath(i);
  const char kind = TreeView ? GetTreeItemKind(i) : GetItemKind(i);
  if (kind == 'G' || kind == 'H') return ApplyTextCase(LastComponent(path), textCase_);
  return path;
}

int32_t TspSkinTreeFileList::GetItemIcon(int32_t i) const {
  const std::string& text = ItemText(i);
  const size_t bar = BarOf(text);
  return bar == std::string::npos ? 0 : int32_t(uint8_t(text[bar + 1]));
}
int32_t TspSkinTreeFileList::GetItemAttr(int32_t i) const { return int32_t(FieldOf(i, 2, 6)); }
int64_t TspSkinTreeFileList::GetItemTime(int32_t i) const { return FieldOf(i, 8, 11); }
int64_t TspSkinTreeFileList::GetItemSize(int32_t i) const { return FieldOf(i, 19, 11); }
int32_t TspSkinTreeFileList::GetItemOpen(int32_t i) const { return int32_t(FieldOf(i, 30, 1)); }
int32_t TspSkinTreeFileList::GetItemLevel(int32_t i) const { return int32_t(FieldOf(i, 31, 1)); }

bool TspSkinTreeFileList::GetItemInfo(int32_t i, TspskinItemInfo& info) const {
  // Cleared before any check, so a false result never leaves details of an earlier item.
  info = TspskinItemInfo{};
  if (i < 0 || i >= Count() || BarOf(ItemText(i)) == std::string::npos) return false;
  info.Index = i;
  info.Kind = TreeView ? GetTreeItemKind(i) : GetItemKind(i);
  info.Time = GetItemTime(i);
  info.Attr = GetItemAttr(i);
  info.Icon = uint8_t(GetItemIcon(i));
  info.Size = GetItemSize(i);
  info.Name = GetItemName(i);
  const bool entry = info.Kind == 'G' || info.Kind == 'H';
  if (SearchMode == smsSubDirectories || !entry)
    info.FullPath = info.Name;
  else if (TreeView)
    info.FullPath = GetItemPath(i);
  else
    info.FullPath = JoinPath(directory_, LastComponent(GetItemPath(i)));
  return true;
}

// Steps through the selected files and folders: start with index 0 and call again with the same
// variable until it returns false. index moves past each row looked at, and info.Index is -1 when
// nothing is left.
bool TspSkinTreeFileList::NextSelectedFile(int32_t& index, TspskinItemInfo& info) const {
  info.Index = -1;
  while (index >= 0 && index < Count()) {
    const int32_t i = index++;
    const char kind = GetItemKind(i);
    if (Selected(i) && (kind == 'G' || kind == 'H')) return GetItemInfo(i, info);
  }
  return false;
}

void TspSkinTreeFileList::SetFileMask(const std::string& mask) {
  if (mask == fileMask_) return;
  fileMask_ = mask;
  ListAgain();
}

void TspSkinTreeFileList::SetTextCase(TspskinTreeTextCase value) {
  textCase_ = value;
  // Captions are made when rows are inserted, so a new case shows only after listing again.
  ListAgain();
}

void TspSkinTreeFileList::SetFileDetails(TspskinTreeFileDetails value) {
  if (value == fileDetails_) return;
  fileDetails_ = value;
  UpdateHorizontalExtent();
  viewport()->update();
}

void TspSkinTreeFileList::ListAgain() {
  if (TreeView)
    BuildTree();
  else
    RereadDirectory();
}

void TspSkinTreeFileList::Change() {
  if (OnChange) OnChange();
}

void TspSkinTreeFileList::SetDirectory(const std::string& value) {
  if (value.empty()) return;
  if (directory_.empty()) directory_ = value;
  // The host has one drive, so no folder lies on another drive than the current one.
  if (Loading || !isEnabled()) {
    directory_ = value;
    return;
  }
  if (TreeView)
    SetDirectoryTree(value);
  else
    ListDirectory(value);
}

void TspSkinTreeFileList::RereadDirectory() {
  // Cleared before the early return, so a caller reading LastError does not see the failure of an
  // earlier listing.
  LastError = 0;
  if (Loading || !isEnabled()) return;
  ListDirectory(directory_);
}

// Changes only the flags; the rows follow at the next listing.
void TspSkinTreeFileList::ShowDriveEntries(bool show) {
  const uint32_t entries = TreeView ? uint32_t(ldsDrives) : uint32_t(ldsDrives | ldsSystemDirectories);
  if (show)
    ListDetails |= entries;
  else
    ListDetails &= ~entries;
}

// Sets mask and folder directly instead of through the setters, so both changes cost one listing.
// An empty argument, or a mask that differs only in case, leaves the old value. Returns 0 or the
// error of the attempt.
int32_t TspSkinTreeFileList::ChangeMaskAndDirectory(const std::string& mask, const std::string& folder) {
  const std::string oldMask = fileMask_, oldFolder = directory_;
  if (!mask.empty() && Upper(mask) != Upper(fileMask_)) fileMask_ = mask;
  if (!folder.empty() && folder != directory_) directory_ = folder;
  setUpdatesEnabled(false);
  if (TreeView)
    BuildTree();
  else
    RereadDirectory();
  const int32_t error = LastError;
  if (error != 0) {
    // Back to the mask and folder that could be shown, listed again.
    fileMask_ = oldMask;
    directory_ = oldFolder;
    if (TreeView)
      BuildTree();
    else
      RereadDirectory();
    // Listing the old folder again has overwritten LastError, so the error of the failed attempt
    // is put back.
    LastError = error;
  }
  setUpdatesEnabled(true);
  return error;
}

// Adds the folders first if asked, then the files that fit any mask, then searches below. The
// recursive call passes false for folders, so a search shows files only. A folder that cannot be
// read is passed over silently.
void TspSkinTreeFileList::ListEntries(const std::string& folder, bool folders, bool recurse) {
  std::vector<TEntry> entries;
  if (!ReadFolder(folder, entries)) return;
  if (folders) {
    for (const TEntry& e : entries)
      if (e.Folder && (ShowSystemFiles || (e.Attr & faHidden) == 0))
        AddItem('G', JoinPath(folder, e.Name), 8, e.Attr, e.Time, 0, 0, TreeLevel);
  }
  if ((ListDetails & ldsFiles) == 0) return;
  // Masks are counted from 1, and the first empty one ends the list. The entries read above serve
  // every mask, so the folder is read once.
  for (int32_t n = 1;; ++n) {
    const std::string mask = NthListItem(fileMask_, n, "");
    if (mask.empty()) break;
    for (const TEntry& e : entries) {
      if (e.Folder || (!ShowSystemFiles && (e.Attr & faHidden) != 0) || !MaskMatches(mask, e.Name)) continue;
      AddItem('H', JoinPath(folder, e.Name), FileIconNumber(e.Name), e.Attr, e.Time, e.Size, 0, TreeLevel);
    }
  }
  if (!recurse) return;
  // Linked folders are not entered, so a link that points up the tree cannot loop the search.
  for (const TEntry& e : entries)
    if (e.Folder && !e.Link && (ShowSystemFiles || (e.Attr & faHidden) == 0))
      ListEntries(JoinPath(folder, e.Name), false, true);
}

// Enters target, makes the resulting folder directory_ and adds its rows at TreeLevel. The flat
// list is emptied first; the tree keeps its rows and gains one more level. The process's working
// folder stays changed afterwards.
void TspSkinTreeFileList::ListDirectory(const std::string& target) {
  const bool cursor = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
  if (cursor) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  setUpdatesEnabled(false);
  sequence_ = 0;
  if (!TreeView) ClearItems();

  const std::string left = directory_;
  char buffer[4096];
  const std::string remembered = getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string("/");
  int error = 0;
  // Entering directory_ first makes a relative target count from there: from "/a/b", ".." leads to
  // "/a". getcwd then supplies the absolute path.
  if (chdir(directory_.c_str()) != 0) {
    error = errno;
  } else {
    if (chdir(target.c_str()) != 0) {
      error = errno;
      if (chdir(directory_.c_str()) != 0) error = error ? error : errno;
    }
  }
  // After a failure the process goes back to the folder it was in on entry, or to the root if that
  // fails too. That folder is the one listed below, while LastError carries the failure.
  if (error != 0 && chdir(remembered.c_str()) != 0) (void)chdir("/");
  directory_ = getcwd(buffer, sizeof buffer) != nullptr ? std::string(buffer) : std::string("/");
  LastError = error != 0 ? IOErrorCodeFromErrno(error) : 0;

  if (ListDetails & ldsNewFile) AddItem('A', "NEW", 9, 0, 0, 0, 0, TreeLevel);
  if (ListDetails & ldsdesktop) AddItem('B', "Desktop", 45, 0, 0, 0, 0, TreeLevel);
  const bool drives = (ListDetails & ldsDrives) && DriveItems;
  if (drives) AddItem('D', "/", 2, 0, 0, 0, 0, TreeLevel);
  // The flat list offers ".." below the root if RootEntry is set or the path contains
  // BaseDirectory, case ignored.
  if (!TreeView && directory_ != "/" &&
      (RootEntry || Upper(directory_).find(Upper(BaseDirectory)) != std::string::npos)) {
    // The one drive is the root folder: with the drives listed, a root entry would repeat it.
    if (RootEntry && !drives) AddItem('E', "/", 6, 0, 0, 0, 0, TreeLevel);
    AddItem('F', "..", 7, 0, 0, 0, 0, TreeLevel);
  }
  if (SearchMode == smsNormal)
    ListEntries(directory_, (ListDetails & ldsDirectories) != 0, false);
  else if (ListDetails & ldsFiles)
    ListEntries(directory_, false, true);

  // On the way up, the folder just left is looked for and made current: going from "/a/b" to ".."
  // marks "b". The name gets the same case treatment as the captions it is compared with.
  if (target == ".." || target == "/") {
    const std::string name = ApplyTextCase(LastComponent(left), textCase_);
    for (int32_t i = 0; i < Count(); ++i) {
      if (GetItemKind(i) != 'G' || GetItemName(i) != name) continue;
      if (selectionMode() == QAbstractItemView::MultiSelection ||
          selectionMode() == QAbstractItemView::ExtendedSelection)
        setCurrentRow(i, QItemSelectionModel::NoUpdate);
      else
        SetItemIndex(i);
      break;
    }
  }

  // Reverses the files by giving them falling sequence numbers and sorting again: three files get
  // 3, 2 and 1, so the last comes first. Other rows keep their text, and their kind letter still
  // holds them apart from the files.
  if (ListOrder == flsInverted && !TreeView) {
    const int32_t n = Count();
    for (int32_t i = 0; i < n; ++i) {
      if (GetItemKind(i) != 'H') continue;
      sequence_ = n - i;
      texts_[size_t(i)] = FormatItem('H', GetItemPath(i), GetItemIcon(i), GetItemAttr(i), GetItemTime(i),
                                     GetItemSize(i), GetItemOpen(i), GetItemLevel(i));
    }
    sequence_ = 0;
    std::stable_sort(texts_.begin(), texts_.end(), FileListTextLess);
    // Only the texts were sorted, not the widget's rows, so each caption is written anew to match.
    for (int32_t i = 0; i < n; ++i) item(i)->setText(QString::fromStdString(GetItemName(i)));
  }

  UpdateHorizontalExtent();
  setUpdatesEnabled(true);
  if (cursor) QGuiApplication::restoreOverrideCursor();
  Change();
}

void TspSkinTreeFileList::RewriteItem(int32_t i, int32_t icon, int32_t open) {
  // In the tree the kind must come from the encoded path: the first letter of a file is "G", and
  // using it would encode the file again as a folder. Icon and open mark stand behind the path, so
  // the row keeps its place in the order.
  const char kind = TreeView ? GetTreeItemKind(i) : GetItemKind(i);
  const int32_t saved = sequence_;
  SetItemText(
      i, FormatItem(kind, GetItemPath(i), icon, GetItemAttr(i), GetItemTime(i), GetItemSize(i), open, GetItemLevel(i)));
  sequence_ = saved;
}

// Handles three moves: ".." closes the current folder and steps up, "/" closes every folder on the
// way to the root, and any other value opens or closes the current row. Rows added here take the
// TreeLevel in force on entry.
void TspSkinTreeFileList::SetDirectoryTree(const std::string& value) {
  setUpdatesEnabled(false);
  if (value == "..") {
    CollapseFolder();
    TreeLevel = std::max(0, TreeLevel - 1);
    directory_ = ParentFolder(directory_);
    Change();
  } else if (value == "/" && directory_ != "/") {
    // Closes one folder per round from the deepest upwards, with level 1 so that only top-level
    // rows are kept. The loop ends because ParentFolder shortens the path until "/" is left.
    while (directory_.size() > 1) {
      TreeLevel = 1;
      CollapseFolder();
      directory_ = ParentFolder(directory_);
    }
    Change();
  } else {
    const int32_t cur = ItemIndex();
    if (Count() > 0 && cur >= 0 && GetItemKind(cur) == 'G' && GetTreeItemKind(cur) == 'G') {
      if (GetItemOpen(cur) == 1 && Selected(cur)) {
        // CollapseFolder works on directory_, so the folder to close is set first and its parent
        // only afterwards. Nothing is read from disk in this case.
        directory_ = value;
        CollapseFolder();
        directory_ = ParentFolder(value);
        setUpdatesEnabled(true);
        Change();
        return;
      }
      if (Selected(cur)) RewriteItem(cur, 29, 1);
    }
    ListDirectory(value);
  }
  setUpdatesEnabled(true);
}

void TspSkinTreeFileList::CollapseFolder() {
  const int32_t top = indexAt(QPoint(1, 1)).row();
  setUpdatesEnabled(false);
  // Runs backwards, because deleting a row shifts those behind it. The row of directory_ itself
  // stays and gets the closed icon; rows below it at TreeLevel or deeper are deleted.
  for (int32_t i = Count() - 1; i >= 0; --i) {
    if (GetItemKind(i) == 'D' || GetItemKind(i) == 'A') continue;
    const std::string path = GetItemPath(i);
    if (!InsideFolder(path, directory_)) continue;
    if (path == directory_)
      RewriteItem(i, 8, 0);
    else if (GetItemLevel(i) >= TreeLevel)
      DeleteItem(i);
  }
  if (top >= 0 && top < Count()) scrollToItem(item(top), QAbstractItemView::PositionAtTop);
  setUpdatesEnabled(true);
}

void TspSkinTreeFileList::BuildTree() {
  setUpdatesEnabled(false);
  // The scroll position and current row must be read before ClearItems empties the list.
  const int32_t top = indexAt(QPoint(1, 1)).row();
  const int32_t current = ItemIndex();
  ClearItems();
  TreeLevel = 0;
  std::string path = directory_;
  if (!DirExists(path)) path = "/";
  int32_t shown = -1;
  // Switches the open state of a folder's row, found with case ignored. Rows were just added
  // closed, so this opens them, and shown ends as the last folder opened.
  auto mark = [&](const std::string& wanted) {
    for (int32_t i = 0; i < Count(); ++i) {
      if (GetItemKind(i) != 'G' || GetTreeItemKind(i) != 'G') continue;
      if (Upper(GetItemPath(i)) != Upper(wanted)) continue;
      const bool open = GetItemOpen(i) == 1;
      RewriteItem(i, open ? 8 : 29, open ? 0 : 1);
      if (!open) shown = i;
      break;
    }
  };
  // The root first, then every folder of the path down to the last one, each one level deeper.
  size_t slash = 0;
  // For "/a/b" the first round lists "/" at level 0, the second lists "/a/" at level 1 and opens
  // "/a". The last folder has no closing slash, so it is listed after the loop, at level 2. Each
  // parent must be listed before its child can be marked.
  while (slash != std::string::npos && slash < path.size()) {
    const std::string prefix = path.substr(0, slash + 1);
    ListDirectory(prefix);
    if (prefix.size() > 1) mark(prefix.substr(0, prefix.size() - 1));
    ++TreeLevel;
    slash = path.find('/', slash + 1);
  }
  if (path.back() != '/') {
    ListDirectory(path);
    mark(path);
  }
  // Scrolls only if a row was current before: to the last opened folder, or else to the row that
  // stood at the top.
  if (current >= 0 && current < Count()) {
    const int32_t row = shown >= 0 ? shown : top;
    if (row >= 0 && row < Count()) scrollToItem(item(row), QAbstractItemView::PositionAtTop);
  }
  setUpdatesEnabled(true);
}

}  // namespace brm
