// The owner-drawn list of drives, folders and files, in a flat view of one folder or a tree of
// the open folders of a path. Everything the list knows about an entry lives in the entry's text:
// kind letter, sort key, path (a folder chain in the tree view), "|", icon number, attributes, DOS
// date and time, size, open flag and tree level. Sorting the texts orders the entries.
//
// Paths are the host's: "/" separates and "/" is the one drive root, listed as the one drive.
// Names keep their case in the paths (the file system is case-sensitive); the text case applies
// to the names shown.
#pragma once

#include <QListWidget>
#include <QStyledItemDelegate>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace brm {

enum TspskinTreeListDetailItem : uint32_t {
  ldsDrives = 1,
  ldsSystemDirectories = 2,
  ldsDirectories = 4,
  ldsFiles = 8,
  ldsNewFile = 16,
  ldsdesktop = 32,
};
using TspskinTreeListDetails = uint32_t;

enum TspskinTreeFileDetailItem : uint32_t { fdsName = 1, fdsSize = 2, fdsDate = 4, fdsTime = 8, fdsAttr = 16 };
using TspskinTreeFileDetails = uint32_t;

enum TspskinTreeTextCase { tcLowerCase = 0, tcUpperCase = 1, tcAuto = 2, tcNone = 3 };
enum tspskintreefilelistOrder { flsNormal, flsInverted };
enum TspskinTreeSearchModeTypes { smsNormal, smsSubDirectories };

// File attributes as the entries carry them.
constexpr int32_t faReadOnly = 0x01, faHidden = 0x02, faSysFile = 0x04, faDirectory = 0x10, faArchive = 0x20;

struct TspskinItemInfo {
  int32_t Index = -1;
  std::string Name;
  std::string FullPath;
  char Kind = 0;
  uint8_t Icon = 0;
  int32_t Attr = 0;
  int64_t Time = 0;
  int64_t Size = 0;
};

// The icon number of a file name by its extension (9 when no group holds it).
int32_t FileIconNumber(const std::string& name);
// `name` in the given case (tcAuto: lower case, then upper case at the start and after a blank or "/").
std::string ApplyTextCase(const std::string& name, TspskinTreeTextCase textCase);
// The order of the list: case ignored, punctuation before digits before letters.
bool FileListTextLess(const std::string& a, const std::string& b);
// The packed DOS date and time of a moment of the file system (seconds since 1970, local time);
// 0 before 1980.
uint32_t DosDateTimeOf(int64_t unixSeconds);
// The folder chain of the tree view for a path of the given kind, and back.
std::string EncodeFolderChain(char kind, const std::string& path);
std::string DecodeFolderChain(const std::string& chain, char* lastKind);

// What DrawFileItem paints for one item, worked out before painting.
struct TFileItemDrawing {
  enum TIconSource { NoIcon, BuiltIn, Shell, ShellOfDirectory };
  TIconSource Source = NoIcon;
  int32_t IconNumber = 0;  // built-in icon "zicon" + number, when Source is BuiltIn
  std::string ShellPath;   // the path whose system icon is drawn
  QPoint IconPos;
  struct TText {
    QRect Rect;  // where the text is written (and clipped)
    std::string Text;
    bool RightAligned = false;
  };
  std::vector<TText> Texts;
  std::vector<int32_t> Lines;  // x of each vertical column line
  bool GreyText = false;
};

class TspSkinTreeFileList : public QListWidget {
  Q_OBJECT

 public:
  explicit TspSkinTreeFileList(QWidget* parent = nullptr);
  ~TspSkinTreeFileList() override;

  // Published properties.
  const std::string& Directory() const { return directory_; }
  void SetDirectory(const std::string& value);
  const std::string& FileMask() const { return fileMask_; }
  void SetFileMask(const std::string& mask);
  TspskinTreeListDetails ListDetails = ldsDrives | ldsSystemDirectories | ldsDirectories | ldsFiles;
  tspskintreefilelistOrder ListOrder = flsNormal;
  bool ShowSystemFiles = false;
  TspskinTreeTextCase TextCase() const { return textCase_; }
  void SetTextCase(TspskinTreeTextCase value);
  TspskinTreeSearchModeTypes SearchMode = smsNormal;
  TspskinTreeFileDetails FileDetails() const { return fileDetails_; }
  void SetFileDetails(TspskinTreeFileDetails value);
  bool TreeView = false;
  // False: added items go to the end of the list instead of their sorted place.
  bool Sorted = true;
  std::function<void()> OnChange;
  // Owner drawing: the handler receives the painter, index and text rectangle and usually forwards
  // them to DrawFileItem. Without a handler the list draws its items itself.
  std::function<void(QPainter&, int32_t, const QRect&, bool selected)> OnDrawItem;
  std::function<void()> OnListBoxDblClick;

  // Members hosts set in code.
  int32_t TreeLevel = 0;
  bool RootEntry = true;
  std::string BaseDirectory;
  bool DriveItems = true;
  bool UseGenericIcons = false;
  int32_t LastError = 0;
  // A form still loading or a disabled list only stores a new folder.
  bool Loading = false;
  // Height of one row.
  int32_t DefaultItemHeight = 18;

  void RereadDirectory();
  // Adds the drives to ListDetails, and outside the tree view the system folders too; false
  // removes them the same way. Nothing is listed again.
  void ShowDriveEntries(bool show);
  int32_t ChangeMaskAndDirectory(const std::string& mask, const std::string& folder);
  virtual void Change();

  // Items.
  int32_t Count() const { return int32_t(texts_.size()); }
  const std::string& ItemText(int32_t i) const;
  // Replaces the text of item i in place (its icon and open mark change without a new listing).
  void SetItemText(int32_t i, const std::string& text);
  void DeleteItem(int32_t i);
  // Inserts an item text as it stands at row i (clamped to the list), whatever the sorting.
  void InsertItemText(int32_t i, const std::string& text);
  void ClearItems();
  int32_t ItemIndex() const { return currentRow(); }
  void SetItemIndex(int32_t i) { setCurrentRow(i); }
  bool Selected(int32_t i) const;
  bool AddItem(char kind, const std::string& path, int32_t icon, int32_t attr, int64_t time, int64_t size, int32_t open,
               int32_t level);
  std::string FormatItem(char kind, const std::string& path, int32_t icon, int32_t attr, int64_t time, int64_t size,
                         int32_t open, int32_t level) const;
  char GetItemKind(int32_t i) const;
  char GetTreeItemKind(int32_t i) const;
  std::string GetItemPath(int32_t i) const;
  std::string GetItemName(int32_t i) const;
  int32_t GetItemIcon(int32_t i) const;
  int32_t GetItemAttr(int32_t i) const;
  int64_t GetItemTime(int32_t i) const;
  int64_t GetItemSize(int32_t i) const;
  int32_t GetItemOpen(int32_t i) const;
  int32_t GetItemLevel(int32_t i) const;
  bool GetItemInfo(int32_t i, TspskinItemInfo& info) const;
  bool NextSelectedFile(int32_t& index, TspskinItemInfo& info) const;

  // Presentation.
  std::array<std::string, 5> GetDetailTexts(int32_t i) const;
  int32_t GetColumnWidth(int32_t i) const;
  void SetColumnWidth(int32_t i, int32_t width);
  void UpdateHorizontalExtent();
  int32_t HorizontalExtent() const { return horizontalExtent_; }
  TFileItemDrawing PlanFileItem(int32_t index, const QRect& rect) const;
  void DrawFileItem(QPainter& painter, int32_t index, const QRect& rect, bool selected = false);
  // The system icon of a path, or a null icon when there is none (tests replace it).
  std::function<QIcon(const std::string&)> ShellIcon;
  // The built-in icon "zicon" + n; null when there is none.
  static QIcon BuiltInIcon(int32_t n);

  // Tree view.
  void BuildTree();
  void CollapseFolder();

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void ListDirectory(const std::string& target);
  void ListEntries(const std::string& folder, bool folders, bool recurse);
  void SetDirectoryTree(const std::string& value);
  void RewriteItem(int32_t i, int32_t icon, int32_t open);
  int32_t InsertSorted(const std::string& text);
  void ListAgain();
  size_t BarOf(const std::string& text) const;
  int64_t FieldOf(int32_t i, size_t offset, size_t width) const;

  std::string directory_;
  std::string fileMask_ = "*.*";
  TspskinTreeTextCase textCase_ = tcLowerCase;
  TspskinTreeFileDetails fileDetails_ = fdsName;
  std::array<int32_t, 5> columnWidths_{150, 75, 70, 90, 45};
  int32_t sequence_ = 0;
  int32_t horizontalExtent_ = 0;
  std::vector<std::string> texts_;
};

}  // namespace brm
