#include "files/icons/icon_extract.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

#include "files/icons/icon_library.h"
#include "files/icons/icon_object.h"
#include "files/icons/resource_file.h"
#include "platform/byte_order.h"
#include "platform/exceptions.h"
#include "platform/file_names.h"

namespace brm {

int32_t IconCellWidth = 0;
int32_t IconCellHeight = 0;

namespace {

void ReadExeAt(TStream& s, int64_t pos, void* buf, size_t count) {
  if (pos < 0 || pos > s.Size() || s.Seek(pos, soBeginning) != pos || s.Read(buf, count) != count) RaiseReadPastEnd();
}

std::string ChangeExtension(const std::string& fileName, const std::string& ext) {
  const size_t slash = fileName.find_last_of('/');
  const size_t dot = fileName.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return fileName + ext;
  return fileName.substr(0, dot) + ext;
}

// True when the extension (with its dot) is one of the list's whole items.
bool ExtensionListed(const std::string& ext, const std::string& list) {
  if (ext.size() < 2) return false;
  for (size_t at = list.find(ext); at != std::string::npos; at = list.find(ext, at + 1)) {
    const size_t end = at + ext.size();
    if (end == list.size() || list[end] == '.') return true;
  }
  return false;
}

// Reads the image of `size` bytes at `pos` into `icon` as a one-image icon: the header made from
// the 22 bytes of its group entry, then the image. The buffer is reused from image to image.
void ReadOneImageIcon(TStream& f, const uint8_t groupBytes[22], int64_t pos, size_t size, std::vector<uint8_t>& icon) {
  icon.resize(22 + size);
  std::memcpy(icon.data(), groupBytes, 22);
  MakeOneImageHeader(icon.data());
  if (size) ReadExeAt(f, pos, icon.data() + 22, size);
}

// Decodes one image into a new record at the end of the chain. The record's bitmap takes the
// entry's size (w x h) filled with the paper colour at alpha 0, then the image's own size as the
// decoder sets it, where whatever the image does not paint stays that colour.
void DecodeInto(TIconChain& chain, const std::vector<uint8_t>& icon, int32_t w, int32_t h, TIconReaderContext& context,
                int64_t& decoded) {
  // Many entries may name the same image; the pixels made in all are bounded.
  decoded += int64_t(w) * h;
  if (decoded > MaxDecodedPixels) throw EInvalidGraphic("Invalid image");
  IconCellWidth = std::max(IconCellWidth, w);
  IconCellHeight = std::max(IconCellHeight, h);
  tMultiRec* r = chain.Append();
  r->Bitmap = std::make_unique<TMultiBitmap>();
  r->DibSize = int32_t(icon.size() - 22);
  TByteViewStream s(icon.data(), icon.size());
  // The decoder sizes the new bitmap to the image and paints the unpainted part itself, so the
  // pixels are written once; only an image whose header cannot be read leaves it empty.
  DecodeIconToRecord(s, *r, context);
  if (r->Bitmap->Empty()) {
    r->Bitmap->SetSize(w, h);
    r->Bitmap->Clear(SetAlpha(context.PaperColor, 0));
  }
}

// Image size of an NE icon computed from its group entry, without any stored length.
int64_t EntryImageSize(int32_t w, int32_t h, int32_t c) { return IconImageSize(w, h, c); }

void ExtractNe(TStream& f, const std::string& fileName, TIconChain& chain, TIconReaderContext& context,
               TIconExtraction& out) {
  bool notNE = false;
  const uint32_t ne = FindNeHeader(f, &notNE);
  if (ne == 0) {
    if (notNE) throw EResourceError("Invalid image, must be a PE or NE.");
    return;  // not a program file at all: nothing to show
  }
  const TNeIconTable table = ReadNeIconTable(f, ne);
  const int64_t size = f.Size();
  int64_t decoded = 0;
  std::vector<uint8_t> icon;
  for (const auto& ic : table.Icons) {
    // Icon resources that no group entry covers are not shown.
    if (ic.GroupEntryOffset < 0) continue;
    uint8_t g[22];
    ReadGroupEntryBytes(f, ic.GroupEntryOffset, g);
    const int32_t w = g[6] ? g[6] : 256, h = g[7] ? g[7] : 256;  // 0 stands for 256
    uint8_t bits[2];
    ReadExeAt(f, ic.DibOffset + 14, bits, 2);
    int32_t c = LoadU16LE(g + 8);
    if (LoadU16LE(bits) == 32)
      c = 32;
    else if (c == 0)
      c = IconColourCode(LoadU16LE(bits));
    if (c > 256) c = 257;
    const int64_t n = EntryImageSize(w, h, c);
    if (ic.DibOffset + n > size) RaiseReadPastEnd();
    ReadOneImageIcon(f, g, ic.DibOffset, static_cast<size_t>(n), icon);
    out.CaptionSet = true;
    out.Caption = fileName;
    DecodeInto(chain, icon, w, h, context, decoded);
  }
}

void ExtractResources(TStream& f, const std::string& fileName, TIconChain& chain, TIconReaderContext& context,
                      const TIconProgress& progress, TIconExtraction& out) {
  // The icons are counted first; a file in which none can be counted (not a program, or one
  // without a new header or with a damaged resource table) shows nothing and says nothing.
  std::unique_ptr<TResourceFile> file;
  int32_t count = 0;
  try {
    file = std::make_unique<TResourceFile>(fileName.c_str());
    count = file->GroupIconCount();
  } catch (const Exception&) {
    count = 0;
  }
  if (count <= 0) return;
  TResourceFile& res = *file;
  const int64_t size = f.Size();
  int32_t position = 0;
  int64_t decoded = 0;
  std::vector<uint8_t> icon;
  for (int32_t group = 0;; ++group) {
    const uint32_t offset = res.GetGroupIconOffset(fileName.c_str(), group);
    ++position;
    if (progress && progress("Progress", "Loading Icon " + std::to_string(position), position, count)) {
      out.Cancelled = true;
      break;
    }
    if (offset == 0 || int64_t(offset) >= size) break;
    uint8_t g[22];
    ReadGroupEntryBytes(f, offset, g);
    const int32_t entries = g[4];
    for (int32_t k = 0; k < entries; ++k) {
      const int32_t w = g[6], h = g[7];
      const uint32_t imageSize = LoadU32LE(g + 14);
      const int32_t id = LoadU16LE(g + 18);
      const uint32_t at = res.GetIconOffset(fileName.c_str(), id - 1);
      // An entry whose image the file does not hold is passed over.
      if (at != 0 && imageSize >= 40 && int64_t(at) + imageSize <= size) {
        ReadOneImageIcon(f, g, at, imageSize, icon);
        DecodeInto(chain, icon, w ? w : 256, h ? h : 256, context, decoded);
      }
      // The next entry; nothing is read past the last one.
      if (k + 1 < entries) ReadGroupEntryBytes(f, int64_t(offset) + 14 * int64_t(k + 1), g);
    }
  }
  out.CaptionSet = true;
  out.Caption = ChangeExtension(fileName, ".ICL");
}

}  // namespace

TIconExtraction ExtractFileIcons(const std::string& fileName, int32_t previewWidth, TIconChain& chain,
                                 TIconReaderContext& context, const TIconProgress& progress) {
  TIconExtraction out;
  chain.Clear();
  try {
    const std::string ext = UpperExtension(fileName);
    const bool resourcePath = ExtensionListed(ext, ResourcePathExtensions);
    TReadOnlyFileStream f(fileName);
    if (resourcePath)
      ExtractResources(f, fileName, chain, context, progress, out);
    else
      ExtractNe(f, fileName, chain, context, out);
  } catch (const Exception& e) {
    if (context.OnError) context.OnError(e);
    out.Thumbnails.clear();
    return out;  // the records stay until the caller empties the chain
  }
  int32_t x = 10, y = 10;
  for (tMultiRec* r = chain.Head(); r; r = r->Next) {
    TIconThumbnail t;
    t.Picture = PictureOf(*r->Bitmap);
    t.Left = x;
    t.Top = y;
    t.Width = IconCellWidth + 4;
    t.Height = IconCellHeight + 4;
    t.Tag = IconTagWord(r->Width, r->Height, r->Colours);
    out.Thumbnails.push_back(std::move(t));
    x += IconCellWidth + 8;
    if (x >= previewWidth - (IconCellWidth + 18)) {
      x = 10;
      y += IconCellHeight + 8;
    }
  }
  chain.Clear();
  return out;
}

}  // namespace brm
