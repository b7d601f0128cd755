// The user's named 5 x 5 convolution filters and the file that keeps them ("BRM3Filters.brm").
//
// One filter a line, 28 fields joined by single commas: the name, the 25 kernel values row by
// row, the bias and the divisor, all signed decimal integers. The lines are kept whole, in file
// order (empty ones too); the values of one line at a time are shown for editing. The list holds
// no widget: the "User Defined" page binds its name edit, kernel spins, bias and divisor spins
// and filter list to it (Values, Lines, ItemIndex and the notifications below).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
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

class TUserFilterList {
 public:
  // The lines, in order; ItemIndex the selected one (-1: none).
  const std::vector<std::string>& Lines() const { return lines_; }
  int32_t ItemIndex() const { return itemIndex_; }
  // The line whose values Values shows and will be written back into (-1: none).
  int32_t EditedFilterIndex = -1;
  // The controls' values. The page writes every edit here.
  TUserFilterValues Values;

  // After Values changed by a selection (the page refreshes its controls).
  std::function<void()> OnValuesShown;
  // After a selection parsed outside loading (the page redraws its preview).
  std::function<void()> OnPreview;

  // Reads the file (nothing when it does not exist), selects the first line and shows it. A
  // read error is reported (ShowExceptionMessage); the lines read so far are kept, and the list
  // then writes no file.
  void LoadFilters(const std::string& fileName = UserFilterReadPath());
  // Writes the shown values back, then replaces the file with every line (CR LF after each) by
  // writing a new file and renaming it into place. A failure keeps the old file and is
  // reported; the result says whether the file was written.
  bool SaveFilters(const std::string& fileName = UserFilterWritePath());
  // Selection from the filter list: the shown values go back into their line, then the
  // selected line is shown. A line that does not parse leaves no line being edited.
  void Select(int32_t index);
  // Appends a new filter of this name with the identity values and selects it. An empty name
  // adds nothing.
  void Add(const std::string& name);
  // Removes the selected line and shows the one before it, writing nothing back. Without a
  // selection nothing happens.
  void Delete();
  // The current values as a line.
  void WriteBack();
  // True when the file could not be read whole: SaveFilters then leaves it alone.
  bool ReadFailed() const { return readFailed_; }

 private:
  void Show(int32_t index);
  std::vector<std::string> lines_;
  int32_t itemIndex_ = -1;
  bool loading_ = false;
  bool readFailed_ = false;
};

}  // namespace brm
