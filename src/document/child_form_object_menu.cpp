// The document's object menu: a right click on an object of the Image or Objects tab opens it;
// its items run the main tool bar's picture commands and the layers palette's object buttons.
#include <QAction>
#include <QMenu>

#include "document/child_form.h"
#include "document/document_host.h"

namespace brm {

// Builds the context menu from a table that pairs an object name and a caption with a member
// function, then wires each action's triggered signal to that function on this form. The click
// handlers keep no state and do no work of their own: each passes a button name to Host_, either
// as a tool bar command or as a button of the object panel. A new item therefore needs a table row
// and a handler that forwards to the host.
void TChildForm::BuildObjectMenu() {
  PopupMenu2 = new QMenu(this);
  PopupMenu2->setObjectName("PopupMenu2");
  struct TItem {
    const char* name;
    const char* caption;
    void (TChildForm::*handler)();
  };
  const TItem items[] = {{"FlipHorizontal1", "Flip Horizontal", &TChildForm::FlipHorizontal1Click},
                         {"FlipVertical1", "Flip Vertical", &TChildForm::FlipVertical1Click},
                         {"Rotate1", "Rotate", &TChildForm::Rotate1Click},
                         {"Invert1", "Invert", &TChildForm::Invert1Click},
                         {"Clear1", "Effects", &TChildForm::Clear1Click},
                         {nullptr, "-", nullptr},
                         {"BringtoFront1", "Bring to Front", &TChildForm::BringtoFront1Click},
                         {"SendtoBack1", "Send to Back", &TChildForm::SendtoBack1Click},
                         {"Place1", "Paste", &TChildForm::Place1Click},
                         {"PasteandDelete1", "Paste and Delete", &TChildForm::PasteandDelete1Click},
                         {"Delete1", "Delete", &TChildForm::Delete1Click}};
  for (const TItem& item : items) {
    // A row without a handler marks a separator; its caption is not read.
    if (!item.handler) {
      PopupMenu2->addSeparator();
      continue;
    }
    QAction* action = PopupMenu2->addAction(item.caption);
    action->setObjectName(item.name);
    // Copied out so the lambda holds the pointer by value: the table is gone by the time an item
    // is clicked.
    const auto handler = item.handler;
    QObject::connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
  }
}

void TChildForm::FlipHorizontal1Click() { Host_->RunCommand("ToolButton10"); }
void TChildForm::FlipVertical1Click() { Host_->RunCommand("ToolButton11"); }
void TChildForm::Rotate1Click() { Host_->RunCommand("ToolButton7"); }
void TChildForm::Invert1Click() { Host_->RunCommand("ToolButton8"); }
// Despite its name, this is the item captioned "Effects".
void TChildForm::Clear1Click() { Host_->RunCommand("ToolButton12"); }
void TChildForm::BringtoFront1Click() { Host_->ObjectPanelButton("SpeedButton6"); }
void TChildForm::SendtoBack1Click() { Host_->ObjectPanelButton("SpeedButton12"); }
void TChildForm::Place1Click() { Host_->ObjectPanelButton("SpeedButton41"); }
void TChildForm::PasteandDelete1Click() { Host_->ObjectPanelButton("SpeedButton26"); }
void TChildForm::Delete1Click() { Host_->ObjectPanelButton("SpeedButton7"); }

}  // namespace brm
