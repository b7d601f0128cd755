// Exporting album items into a folder, as both viewers do it: a progress window with Stop, a
// question before a file is replaced (with Yes to All), and the item's bytes written whole.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace brm::players {

class TProgressReport;

class TItemExport {
 public:
  // Shows the progress window for count items.
  TItemExport(QWidget* owner, int32_t count);
  ~TItemExport();
  TItemExport(const TItemExport&) = delete;
  TItemExport& operator=(const TItemExport&) = delete;

  bool Cancelled() const;
  // Names the item in the progress window and gives the user a moment to press Stop.
  void Announce(const std::string& name);
  // Writes the item to target. An empty target (a stored name that is no file name) is reported
  // and skipped; an existing file is replaced only when the user agrees. A failed write raises
  // EInOutError.
  void Write(const std::string& name, const std::string& target, const std::vector<uint8_t>& data);
  // Closes the progress window (before an error is shown over it).
  void Close();

 private:
  std::unique_ptr<TProgressReport> progress_;
  int lastAnswer_;
};

}  // namespace brm::players
