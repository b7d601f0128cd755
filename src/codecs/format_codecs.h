// The readers and writers that the format table's rows hold: each turns one format's file into a
// picture and the parameter record, or a picture and the record into the file. Callers go
// through the table (format_table.h) or the image pack; these are declared for the table and for
// the writers that several rows share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "codecs/format_table.h"
#include "codecs/raster_formats.h"

namespace brm {

// Bits a palette index needs for n colours (1 to 8).
int PaletteIndexBits(size_t colours);
// The record takes the facts and the picture's size.
void TakePictureFacts(TImagePackParams& params, const TPictureFacts& facts, const TRawImage& image);

// A reader of a format that gives the picture and what its file says of itself, as a row reader.
template <TRawImage (*Decode)(const uint8_t*, size_t, TPictureFacts*)>
void ReadWithFacts(const TPictureFormat&, const TPictureSource& source, TPictureRead& read, bool) {
  TPictureFacts facts;
  read.Image = Decode(source.Data, source.Size, &facts);
  TakePictureFacts(read.Params, facts, read.Image);
}

// The plain readers with the facts their headers give (BMP, PNG, JPEG) and the skin file, a
// raw-deflated BMP file.
TRawImage DecodeBitmapFacts(const uint8_t* data, size_t size, TPictureFacts* facts);
TRawImage DecodePngFacts(const uint8_t* data, size_t size, TPictureFacts* facts);
TRawImage DecodeJpegFacts(const uint8_t* data, size_t size, TPictureFacts* facts);
TRawImage DecodeSkin(const uint8_t* data, size_t size, TPictureFacts* facts);

// Rows with more to report: every GIF frame, the TIFF pages and the chosen one, and the outside
// imaging library's formats (by the row's coder, after its signature test).
void ReadGifPicture(const TPictureFormat& format, const TPictureSource& source, TPictureRead& read, bool pixels);
void ReadTiffPicture(const TPictureFormat& format, const TPictureSource& source, TPictureRead& read, bool pixels);
void ReadLibraryPicture(const TPictureFormat& format, const TPictureSource& source, TPictureRead& read, bool pixels);
void ReadPostScriptPicture(const TPictureFormat& format, const TPictureSource& source, TPictureRead& read, bool pixels);

// A JPEG file written straight from 32-bit pixels (their alpha is not read), with the record's
// options: no copy of the picture is made.
void WriteJpegPixels(const std::string& fileName, const uint32_t* pixels, int32_t width, int32_t height,
                     const TImagePackParams& params);

// The writers, by format.
void WriteBitmapPicture(const std::string& fileName, const TRawImage& image, const TImagePackParams& params);
void WriteRleBitmapPicture(const std::string& fileName, const TRawImage& image, const TImagePackParams& params);
void WriteJpegPicture(const std::string& fileName, const TRawImage& image, const TImagePackParams& params);
void WritePngPicture(const std::string& fileName, const TRawImage& image, const TImagePackParams& params);
void WriteGifPicture(const std::string& fileName, const TRawImage& image, const TImagePackParams& params);
void WriteTiffPicture(const std::string& fileName, const TRawImage& image, const TImagePackParams& params);
void WriteFaxPicture(const std::string& fileName, const TRawImage& image, const TImagePackParams& params);
void WritePcxPicture(const std::string& fileName, const TRawImage& image, const TImagePackParams& params);
void WriteTgaPicture(const std::string& fileName, const TRawImage& image, const TImagePackParams& params);
void WritePixmapPicture(const std::string& fileName, const TRawImage& image, const TImagePackParams& params);
void WriteGraymapPicture(const std::string& fileName, const TRawImage& image, const TImagePackParams& params);
void WriteBitmapAnymapPicture(const std::string& fileName, const TRawImage& image, const TImagePackParams& params);
void WriteEpsPicture(const std::string& fileName, const TRawImage& image, const TImagePackParams& params);
void WriteWpgPicture(const std::string& fileName, const TRawImage& image, const TImagePackParams& params);
void WriteWmfPicture(const std::string& fileName, const TRawImage& image, const TImagePackParams& params);
void WriteEmfPicture(const std::string& fileName, const TRawImage& image, const TImagePackParams& params);
void WriteSkinPicture(const std::string& fileName, const TRawImage& image, const TImagePackParams& params);

// Refuses a picture no writer takes: no pixels, a side of 0, or more than MaxPicturePixels.
void CheckWritablePicture(const TRawImage& image);

// Writes the frames as one GIF file, each with its own colour table, delay, disposal and
// transparency from its record; the looping block from the first record's GifLoopCount.
void WriteGifAnimation(const std::string& fileName, const std::vector<TRawImage>& frames,
                       const std::vector<TImagePackParams>& frameParams);

}  // namespace brm
