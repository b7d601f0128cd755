// The image pack: reading and writing pictures by the format table's row of the file name's
// extension (codecs/format_table.h says what decides), with one parameter record that says what a
// read found and what a write should produce.
//
// Reading fills a 32-bit top-down TRawImage and the record (samples, resolution, palette, GIF
// frames, TIFF pages). A file that cannot be read raises EInvalidGraphic (the reader's message,
// "Invalid image" when it has none) or EInOutError for a file that cannot be opened; the image
// and the record are then left exactly as they were.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "codecs/format_codecs.h"
#include "codecs/picture_io.h"
#include "codecs/picture_params.h"
#include "raster/bitmap32.h"

namespace brm {

// Whether the table's row of the name's extension has a reader, or a writer.
bool ImagePackCanRead(const std::string& fileName);
bool ImagePackCanWrite(const std::string& fileName);

// Reads the picture of a file (picture ImageIndex of a GIF or TIFF file) as its row's format.
void ReadImageFile(const std::string& fileName, TRawImage& image, TImagePackParams& params);
// The same into a bitmap: the decoded pixels become its memory, without a copy.
void ReadImageBitmap(const std::string& fileName, TBitmap32& picture, TImagePackParams& params);
// Reads a picture held in memory, without a name: the format is the first one recognised by its
// signature (format_table.h).
void ReadImageStream(const uint8_t* data, size_t size, TRawImage& image, TImagePackParams& params);
// Reads only what the record reports (size, depth, resolution, palette, frame and page counts, the
// GIF frames' reports), without giving the pixels.
void ReadImageParams(const std::string& fileName, TImagePackParams& params);

// Writes the picture in the format of the file name's extension with the record's options.
// Unknown extensions raise EInvalidGraphic("Unsupported format"), the read-only formats added at
// start (PSD, PDD, PCD, CUT) ESaveAborted, both before anything is written; a file that cannot
// be created raises EInOutError.
void WriteImageFile(const std::string& fileName, const TRawImage& image, const TImagePackParams& params);
// The same for a picture given by its pixels, which formats that store no alpha (JPEG) read in
// place; the others get a copy with every pixel made opaque, as saving a document wants.
void WriteOpaqueImageFile(const std::string& fileName, const uint32_t* pixels, int32_t width, int32_t height,
                          const TImagePackParams& params);

}  // namespace brm
