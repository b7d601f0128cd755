// The main window going away while a closed document window still waits for its deferred
// deletion: the document must let go of the window's parts before they are gone (under the
// address sanitizer a late release is a use after free).
#include "mainwindow/layered_document_fixture.h"

namespace brm {
namespace {

struct MainWindowTeardown : test::LayeredDocuments {};

TEST_F(MainWindowTeardown, AClosedDocumentStillWaitingForDeletionGoesBeforeTheWindow) {
  TChildForm* closed = NewDocument(20, 10, 2);
  ASSERT_NE(closed, nullptr);
  TChildForm* open = NewDocument(20, 10, 1);
  ASSERT_NE(open, nullptr);
  closed->Modified = false;
  ASSERT_TRUE(closed->close());
  // No event loop runs between the close and the window's end, so the deletion is still pending.
  form.reset();
  SUCCEED();
}

}  // namespace
}  // namespace brm
