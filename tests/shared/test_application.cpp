// The application's report of exceptions that escape an event handler.
#include "shared/application.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include "platform/alerts.h"
#include "platform/exceptions.h"
#include "platform/file_paths.h"
#include "shared/shared_routines.h"

namespace brm {
namespace {

const QEvent::Type kFail = QEvent::Type(QEvent::User + 7);

// A window whose handler throws what it is told for the failing event and counts the others.
struct FailingWindow : QWidget {
  std::function<void()> Fail;
  int Handled = 0;
  bool event(QEvent* e) override {
    if (e->type() == kFail) {
      Fail();
      return true;
    }
    if (e->type() == QEvent::User) {
      ++Handled;
      return true;
    }
    return QWidget::event(e);
  }
};

// Each failure thrown inside a real window's handler comes out of Qt's delivery, is shown as the
// program's alert with its own text, and the window goes on handling events.
TEST(ApplicationReport, AFailureInAHandlerIsShownAndTheWindowGoesOn) {
  struct Case {
    const char* name;
    std::function<void()> fail;
    std::string text;
  };
  const std::string memory = ExceptionMessageText(EOutOfMemory());
  for (const Case& c :
       {Case{"out of memory", [] { throw EOutOfMemory("Can't allocate the DIB handle"); }, memory},
        Case{"refused allocation", [] { throw std::bad_alloc(); }, memory},
        Case{"input/output", [] { throw EInOutError("x", 2); }, IOErrorText(2)},
        Case{"plain", [] { throw std::runtime_error("The file is damaged"); }, "The file is damaged"}}) {
    SCOPED_TRACE(c.name);
    TPromptRecorder prompts;
    FailingWindow window;
    window.Fail = c.fail;
    QEvent failing(kFail);
    const bool handled = DeliverReportingFailures([&] { return QCoreApplication::sendEvent(&window, &failing); },
                                                  [](const std::exception& e) { ShowExceptionMessage(e); });
    EXPECT_FALSE(handled);
    ASSERT_EQ(prompts.Records.size(), 1u);
    EXPECT_EQ(prompts.Records[0].Caption, AppTitle);
    EXPECT_EQ(prompts.Records[0].Text, c.text);

    QEvent next(QEvent::User);
    EXPECT_TRUE(DeliverReportingFailures([&] { return QCoreApplication::sendEvent(&window, &next); },
                                         [](const std::exception&) { ADD_FAILURE() << "nothing failed"; }));
    EXPECT_EQ(window.Handled, 1);
  }
}

// What is no std::exception is not the report's to swallow.
TEST(ApplicationReport, OtherThrownValuesPassOn) {
  bool reported = false;
  EXPECT_THROW(DeliverReportingFailures([]() -> bool { throw 42; }, [&](const std::exception&) { reported = true; }),
               int);
  EXPECT_FALSE(reported);
}

}  // namespace
}  // namespace brm
