// The user's named 5 x 5 convolution filters as the effects dialog edits them. The lines of the
// filter file are kept whole, in file order (empty ones too); the values of one line at a time
// are shown for editing. The list holds
// no widget: the "User Defined" page binds its name edit, kernel spins, bias and divisor spins
// and filter list to it (Values, Lines, ItemIndex and the notifications below).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "codecs/user_filter_file.h"
#include "raster/bitmap32.h"

namespace brm {

// The apply step: the filter's kernel, divisor and bias convolve `src` into `dst` (which takes
// src's size; it may be src itself).
void ApplyUserFilter(const TUserFilterValues& values, TBitmap32& dst, const TBitmap32& src);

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
