/*
 * Edits a list of filter lines kept as text, with Values as the working copy of one line. Select
 * first writes Values back into the line named by EditedFilterIndex, then Show parses the new line
 * into Values and notifies the page. An edit therefore reaches its line at the next selection or
 * save.
 */
#include "effects/user_filters.h"

#include "platform/exceptions.h"
#include "platform/file_paths.h"
#include "platform/file_write.h"
#include "raster/effects.h"
#include "shared/shared_routines.h"

namespace brm {

void ApplyUserFilter(const TUserFilterValues& values, TBitmap32& dst, const TBitmap32& src) {
  // In place the size is already right, and the source pixels must not be disturbed before they
  // are read.
  if (&dst != &src) dst.SetSize(src.Width(), src.Height());
  Convolve(dst, src, values.Kernel.data(), values.Divisor, values.Bias);
}

void TUserFilterList::LoadFilters(const std::string& fileName) {
  lines_.clear();
  itemIndex_ = -1;
  readFailed_ = false;
  try {
    ReadFilterFileLines(fileName, lines_);
  } catch (const Exception& e) {
    // The lines read are kept; the file is not written over with them.
    readFailed_ = true;
    ShowExceptionMessage(e);
  }
  if (lines_.empty()) return;
  // Holds back OnPreview during the first selection; OnValuesShown still runs.
  loading_ = true;
  Select(0);
  loading_ = false;
}

bool TUserFilterList::SaveFilters(const std::string& fileName) {
  // Comes before the check below, so the lines in memory take the last edits even when the file is
  // left alone.
  WriteBack();
  if (readFailed_) return false;
  std::string text;
  for (const std::string& line : lines_) text += line + "\r\n";
  try {
    const std::string::size_type slash = fileName.find_last_of('/');
    // A bare file name has no folder to create, and a slash at position 0 means the root.
    if (slash != std::string::npos && slash > 0) MakeDirectories(fileName.substr(0, slash), 0700);
    int error = 0;
    if (!ReplaceFileContents(fileName, text.data(), text.size(), 0644, &error))
      throw EInOutError(IOErrorText(IOErrorCodeFromErrno(error)), IOErrorCodeFromErrno(error));
    return true;
  } catch (const std::exception& e) {
    ShowExceptionMessage(e);
    return false;
  }
}

void TUserFilterList::WriteBack() {
  if (EditedFilterIndex >= 0 && EditedFilterIndex < int32_t(lines_.size()))
    lines_[size_t(EditedFilterIndex)] = FilterLine(Values);
}

void TUserFilterList::Select(int32_t index) {
  WriteBack();
  Show(index);
}

void TUserFilterList::Show(int32_t index) {
  itemIndex_ = index >= 0 && index < int32_t(lines_.size()) ? index : -1;
  if (itemIndex_ < 0) return;
  const bool whole = ParseFilterLine(lines_[size_t(itemIndex_)], Values);
  if (OnValuesShown) OnValuesShown();
  if (!loading_ && OnPreview) OnPreview();
  // A line that did not parse is not written back over with half-read values.
  EditedFilterIndex = whole ? itemIndex_ : -1;
}

void TUserFilterList::Add(const std::string& name) {
  if (name.empty()) return;
  lines_.push_back(FilterLineName(name) + kNewFilterFields);
  // Writes the previous filter back before showing the new last line.
  Select(int32_t(lines_.size()) - 1);
}

void TUserFilterList::Delete() {
  if (itemIndex_ < 0 || itemIndex_ >= int32_t(lines_.size())) return;
  lines_.erase(lines_.begin() + itemIndex_);
  const int32_t before = itemIndex_ - 1;
  EditedFilterIndex = -1;
  Show(before);
}

}  // namespace brm
