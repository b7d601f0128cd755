#pragma once
// The programs' application object and its report of failures that no command caught.

#include <QApplication>
#include <exception>
#include <functional>

class QEvent;
class QObject;

namespace brm {

// Runs one event's delivery; an exception that escapes it goes to `report` and the event counts
// as not handled. Exceptions that are not std::exception pass on.
bool DeliverReportingFailures(const std::function<bool()>& deliver,
                              const std::function<void(const std::exception&)>& report);

// The application object of the editor and the players. An exception that escapes an event
// handler (a command that ran out of memory, a failure nothing nearer catches) is shown with
// ShowExceptionMessage and the message loop goes on, instead of the program ending and taking
// every open document with it.
class TApplication : public QApplication {
 public:
  TApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace brm
