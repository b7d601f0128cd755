// The object stack commands of the main window, which the layers palette's Objects panel and the
// document's object menu run on the active document: the selected objects of the tab shown go
// to the back, are deleted, or are drawn into the active image layer (and then deleted when
// asked). Objects of other tabs are never touched.
#pragma once

namespace brm {

class TEditTarget;

// Each selected object of the current tab in turn goes to the lowest place above the stamp and
// brush overlays, so that the one met last (the highest) ends lowest.
void SendObjectsToBack(TEditTarget& doc);
// Deletes every selected object of the current tab, the highest first; false when none was.
bool DeleteSelectedObjects(TEditTarget& doc);
// Draws the selected objects of the current tab into the active image layer, bottom first,
// deleting them afterwards with deleteAfter; marks the document modified and pushes one undo
// state however many objects were drawn.
void MergeSelectedObjects(TEditTarget& doc, bool deleteAfter);

}  // namespace brm
