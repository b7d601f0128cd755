// The object-file commands: Edit > "Save Object", "Open Object" and "Save Image with Objects",
// the object file that comes with an opened image, and the scissor's "Shape" outline read from an
// object file. They turn the document's object layers into object-file records and back.
#pragma once

#include <string>
#include <vector>

#include "codecs/object_file.h"

namespace brm {

class TCommandHost;
class TEditTarget;
struct TCommandState;

// The records Save Object writes for a document, and the origin pair before them: the floating
// text or cut-out, else the selection outline, else the selected object layers (every object
// layer when withImage).
std::vector<TObjectRecord> ObjectRecordsOf(TEditTarget& doc, bool withImage, int32_t& originX, int32_t& originY);

// Edit > "Save Object": asks for the name (none with the image's object file), asks before
// replacing a file, and writes the new file beside it before it takes the old one's place.
void SaveObject1Click(TCommandHost& host);
// Edit > "Open Object" on the active document.
void LoadObject1Click(TCommandHost& host);
// Open Object on a given document: with the host's image flag set, the object file named like
// the document with ".brq", when there is one; else the files chosen. Errors are reported.
void LoadObjectFiles(TCommandHost& host, TEditTarget* doc);
// Reads one object file into a document as new object layers; the file's errors pass on, the
// objects read before the error stay.
void ReadObjectFileInto(TCommandHost& host, TEditTarget& doc, const std::string& fileName);
// Edit > "Save Image with Objects".
void SaveImageandObjects1Click(TCommandHost& host);
// The scissor's "Shape" variant: the outline of the first object of the chosen object files
// becomes the document's selection outline; Cancel or a file that cannot be read drops it.
void ShapeFromObjectFile(TCommandHost& host, TEditTarget& doc);

// The items' enabling rules: "Save Object" on the Objects tab while the topmost selected object
// is no 3D object or light marker; "Open Object" on the Image and Objects tabs; "Save Image with
// Objects" while the view holds more than its two overlays.
bool SaveObjectAllowed(const TCommandState& state);
bool OpenObjectAllowed(const TCommandState& state);
bool SaveImageWithObjectsAllowed(const TCommandState& state);

}  // namespace brm
