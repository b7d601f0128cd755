// The editor's own layered file (extension ".BRML"): every image layer with its 32-bit pixels
// (raw deflate), then every object layer of the edit view with its geometry, style, text, font,
// texture and 3D mesh. Fixed-width little-endian fields, no signature.
#pragma once

#include "codecs/raw_deflate.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace brm {

class TChildForm;
class TBitmapLayer;

// Inflates a raw deflate stream into exactly `expected` bytes; raises EInOutError (the read
// error) when the stream is damaged or gives more or fewer bytes.
void InflateRawExact(const uint8_t* data, size_t size, uint8_t* out, size_t expected);
// Inflates a whole raw deflate stream of at most `limit` bytes; raises EInOutError (the read
// error) otherwise.
std::vector<uint8_t> InflateRawOrReadError(const uint8_t* data, size_t size, size_t limit);

// Mesh coordinates are stored as value x 10,000, rounded and clamped to 16 bits.
int16_t MeshValueToField(float value);
float MeshFieldToValue(int16_t field);

// The view layers of a document that are objects (index 2 upward of ImgView321).
int32_t ObjectLayerCount(const TChildForm& doc);

// The whole file of a document.
std::vector<uint8_t> EncodeLayeredFile(TChildForm& doc);
// Writes the file; raises EInOutError when it cannot be written.
void WriteLayeredFile(TChildForm& doc, const std::string& fileName);

// Called before each image layer is read with the layers read so far and the count; false stops
// the reading, leaving the layers read before (and no objects).
using TLayerProgress = std::function<bool(int32_t done, int32_t count)>;

// Reads a layered file held in memory into a new document window (no image layers yet). Raises
// EInOutError for a file it cannot hold (its layers together past the document budget of its
// bytes, DocumentFitsFile) or that ends early; such a file is refused before the window is
// changed, except for a pixel block that does not inflate, which leaves the layers and objects
// read before it. Each layer costs its pixels and its undo base state, in constant time.
void DecodeLayeredFile(TChildForm& doc, const uint8_t* data, size_t size, const TLayerProgress& progress = {});
void ReadLayeredFile(TChildForm& doc, const std::string& fileName, const TLayerProgress& progress = {});

// A new object layer of the edit view with its kind and location rectangle, on the document's
// current edit tab; its bitmap is of the rectangle's size, except for a picture object (kind 0),
// whose bitmap is left empty for its picture.
TBitmapLayer* CreateObjectLayer(TChildForm& doc, int32_t kind, float left, float top, float right, float bottom);

}  // namespace brm
