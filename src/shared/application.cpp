/*
 * Puts one try block around each event delivery: notify passes Qt's own dispatch to the wrapper as
 * one callback and the message display as the other.
 */
#include "shared/application.h"

#include "shared/shared_routines.h"

namespace brm {

bool DeliverReportingFailures(const std::function<bool()>& deliver,
                              const std::function<void(const std::exception&)>& report) {
  try {
    return deliver();
  } catch (const std::exception& e) {
    // An exception thrown by report itself leaves this function.
    report(e);
    return false;
  }
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  return DeliverReportingFailures([&] { return QApplication::notify(receiver, event); },
                                  [](const std::exception& e) { ShowExceptionMessage(e); });
}

}  // namespace brm
