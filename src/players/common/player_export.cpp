/*
 * Drives an export one item at a time: the owner calls Announce, checks Cancelled, then calls
 * Write. The progress window lives from construction to Close, after which Announce does nothing
 * and Cancelled is false.
 */
#include "players/common/player_export.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include "platform/alerts.h"
#include "platform/exceptions.h"
#include "platform/file_paths.h"
#include "platform/file_write.h"
#include "players/common/player_dialogs.h"
#include "shared/dialogs/alert.h"

namespace brm::players {

TItemExport::TItemExport(QWidget* owner, int32_t count)
    : progress_(std::make_unique<TProgressReport>(owner)), lastAnswer_(mrNo) {
  progress_->Start(count);
  progress_->show();
}

TItemExport::~TItemExport() = default;

bool TItemExport::Cancelled() const { return progress_ && progress_->Cancelled; }

void TItemExport::Announce(const std::string& name) {
  if (!progress_) return;
  progress_->Step("Exporting", name, 1);
  QElapsedTimer waited;
  waited.start();
  // Runs at least once and for about 100 ms per item, so the window repaints and a click on Stop
  // gets through; a confirmed cancel ends it early.
  do {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  } while (waited.elapsed() < 100 && !progress_->Cancelled);
}

void TItemExport::Write(const std::string& name, const std::string& target, const std::vector<uint8_t>& data) {
  if (target.empty()) {
    ShowAlert("Exporting", "The name \"" + name + "\" is not a file name; the item is not exported.");
    return;
  }
  // Yes to All is remembered for this object's lifetime, while a plain Yes or No holds for one
  // file.
  if (FileExistsAny(target) && lastAnswer_ != mrYesToAll) {
    lastAnswer_ = AskAllYesNo("Exporting", "The file " + target + " already exists on system. " + "Overwrite?");
    if (lastAnswer_ == mrNo) return;
  }
  int error = 0;
  if (!ReplaceFileContents(target, data.data(), data.size(), 0644, &error))
    throw EInOutError("Cannot create file " + target, error ? IOErrorCodeFromErrno(error) : 5);
}

void TItemExport::Close() { progress_.reset(); }

}  // namespace brm::players
