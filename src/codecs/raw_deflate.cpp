// Raw deflate streams (no zlib or gzip wrapper), as the album and the layered file store them.
#include "codecs/raw_deflate.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "platform/exceptions.h"
#include "platform/huge_pages.h"

namespace brm {

std::vector<uint8_t> DeflateRaw(const uint8_t* data, size_t size) {
  z_stream zs{};
  // windowBits -15: a raw deflate stream with no header and no checksum.
  if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw EOutOfMemory();
  std::vector<uint8_t> out(deflateBound(&zs, uLong(size)) + 16);
  // zlib counts in 32 bits: files of 4 GiB and more go in pieces.
  constexpr size_t kPiece = size_t(1) << 30;
  size_t inLeft = size, outLeft = out.size();
  zs.next_in = const_cast<Bytef*>(data);
  zs.next_out = out.data();
  int rc = Z_OK;
  do {
    if (zs.avail_in == 0 && inLeft > 0) {
      zs.avail_in = uInt(std::min(inLeft, kPiece));
      inLeft -= zs.avail_in;
    }
    if (zs.avail_out == 0 && outLeft > 0) {
      zs.avail_out = uInt(std::min(outLeft, kPiece));
      outLeft -= zs.avail_out;
    }
    rc = deflate(&zs, inLeft == 0 ? Z_FINISH : Z_NO_FLUSH);
  } while (rc == Z_OK);
  size_t produced = size_t(zs.next_out - out.data());
  deflateEnd(&zs);
  if (rc != Z_STREAM_END) throw Exception("Compression failed");
  out.resize(produced);
  return out;
}

size_t MaxRawInflatedSize(size_t size) {
  // The densest deflate code is a length of 258 bytes in two bits (a one-bit literal/length code
  // and a one-bit distance code): 1032 bytes a byte. Every stream starts with a three-bit block
  // header and a literal, whose bytes round this up; the 258 covers them.
  constexpr size_t kRatio = 1032, kSlack = 258;
  return size > (SIZE_MAX - kSlack) / kRatio ? SIZE_MAX : size * kRatio + kSlack;
}

std::vector<uint8_t> InflateRaw(const uint8_t* data, size_t size, size_t maxOutput) {
  z_stream zs{};
  if (inflateInit2(&zs, -15) != Z_OK) throw EOutOfMemory();
  // The stream is inflated through a small buffer that stays in the cache and appended to the
  // result, whose memory is reserved (never cleared) and grows by doubling on huge pages, so the
  // output is written once and its pages cost few faults. The result may hold one byte more than
  // the limit, so that a stream longer than the limit shows as such.
  const size_t room = maxOutput == SIZE_MAX ? maxOutput : maxOutput + 1;
  // The buffer and the first reservation are no larger than what the stream can give, so a short
  // stream (a small item, a damaged one) allocates little. The buffer stays below the size from
  // which the allocator maps fresh pages for every call (128 KB by default).
  const size_t most = std::min(room, MaxRawInflatedSize(size));
  const size_t chunkSize = std::min(kRawInflateBuffer, most);
  const std::unique_ptr<uint8_t[]> chunk = std::make_unique_for_overwrite<uint8_t[]>(chunkSize);
  std::vector<uint8_t> out;
  ReserveLarge(out, std::min(most, std::max<size_t>(size_t(65536), size * 4)));
  zs.next_in = const_cast<Bytef*>(data);
  zs.avail_in = uInt(size);
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    if (out.size() >= room) break;
    const size_t space = std::min(chunkSize, room - out.size());
    zs.next_out = chunk.get();
    zs.avail_out = uInt(space);
    rc = inflate(&zs, Z_NO_FLUSH);
    if (rc == Z_BUF_ERROR && zs.avail_in == 0) {  // all input used, no progress: it was cut short
      inflateEnd(&zs);
      throw Exception("Data error: the item ends early");
    }
    if (rc != Z_OK && rc != Z_STREAM_END) {
      inflateEnd(&zs);
      throw Exception("Data error: the item does not inflate");
    }
    const size_t got = space - zs.avail_out;
    if (out.size() + got > out.capacity())
      ReserveLarge(out, std::min(room, std::max(out.size() + got, out.capacity() * 2)));
    out.insert(out.end(), chunk.get(), chunk.get() + got);
    if (rc == Z_OK && got == 0 && zs.avail_in == 0) {  // input ended before the stream did
      inflateEnd(&zs);
      throw Exception("Data error: the item ends early");
    }
  }
  inflateEnd(&zs);
  if (out.size() > maxOutput || rc != Z_STREAM_END) throw Exception("Data error: the item inflates past its limit");
  return out;
}

}  // namespace brm
