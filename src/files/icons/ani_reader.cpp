#include "files/icons/ani_reader.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/exceptions.h"

namespace brm {

namespace {

constexpr uint32_t FourCC(const char (&s)[5]) {
  return uint32_t(uint8_t(s[0])) | (uint32_t(uint8_t(s[1])) << 8) | (uint32_t(uint8_t(s[2])) << 16) |
         (uint32_t(uint8_t(s[3])) << 24);
}

constexpr uint32_t kRiff = FourCC("RIFF"), kList = FourCC("LIST"), kInam = FourCC("INAM"), kIart = FourCC("IART"),
                   kRate = FourCC("rate"), kSeq = FourCC("seq "), kFram = FourCC("fram");

// Moves forward by count bytes; a move past the end of the data fails as a short read would.
void Skip(TStream& s, int64_t count) {
  const int64_t to = s.Position() + count;
  if (to > s.Size()) throw EReadError("Stream read error");
  s.SetPosition(to);
}

void SkipString(TStream& s) {
  const uint32_t size = s.ReadU32();
  Skip(s, (int64_t(size) + 1) & ~int64_t(1));  // RIFF pads to an even length
}

}  // namespace

TAniReadResult ReadAniFrames(TStream& s, TIconChain& chain, TIconReaderContext& context) {
  TAniReadResult result;
  chain.Clear();
  try {
    s.SetPosition(0);
    uint8_t sig[4];
    if (s.Read(sig, 4) != 4 ||
        kRiff != (uint32_t(sig[0]) | (uint32_t(sig[1]) << 8) | (uint32_t(sig[2]) << 16) | (uint32_t(sig[3]) << 24)))
      return result;
    result.IsRiff = true;
    s.ReadU32();  // size
    s.ReadU32();  // form type
    uint32_t tag = s.ReadU32();
    if (tag == kList) {
      s.ReadU32();  // size
      s.ReadU32();  // "INFO"
      tag = s.ReadU32();
      if (tag == kInam) {
        SkipString(s);
        tag = s.ReadU32();
      }
      if (tag == kIart) {
        SkipString(s);
        tag = s.ReadU32();
      }
    }
    // The tag reached is the "anih" header.
    s.ReadU32();  // chunk size
    s.ReadU32();  // header size
    s.ReadU32();  // frame count
    const uint32_t stepCount = s.ReadU32();
    for (int i = 0; i < 6; ++i) s.ReadU32();
    result.StepCount = int32_t(std::min<uint32_t>(stepCount, INT32_MAX));

    const uint32_t t = s.ReadU32();
    if (t == kList) {
      s.ReadU32();
      // Every step of such a file reads a frame of at least 8 bytes, so no more steps than the
      // file can hold are made.
      const int64_t most = (s.Size() - s.Position()) / 8 + 1;
      const int64_t steps = std::min<int64_t>(stepCount, most);
      for (int64_t i = 0; i < steps; ++i) {
        tMultiRec* r = chain.Append();
        r->SeqIndex = -1;
        r->Rate = 10;
      }
    } else {
      const uint32_t chunkSize = s.ReadU32();
      // A chunk claiming more bytes than the file holds is refused before any step is made.
      if (int64_t(chunkSize) > s.Size() - s.Position()) throw EReadError("Stream read error");
      const uint32_t n = chunkSize / 4;
      for (uint32_t i = 0; i < n; ++i) {
        const int32_t v = int32_t(s.ReadU32());
        tMultiRec* r = chain.Append();
        if (t == kRate) {
          r->Rate = v;
          r->SeqIndex = -1;
        } else {
          r->SeqIndex = v;
          r->Rate = 10;
        }
      }
      const uint32_t next = s.ReadU32();
      const uint32_t size = s.ReadU32();
      if (next == kSeq) {
        tMultiRec* r = chain.Head();
        for (uint32_t i = 0; i < size / 4 && r; ++i, r = r->Next) r->SeqIndex = int32_t(s.ReadU32());
      }
    }
    while (s.ReadU32() != kFram) {
    }

    int32_t framesRead = 0;
    // The first step (in chain order) showing each frame number: the one a repeat copies.
    std::unordered_map<int32_t, tMultiRec*> firstWithSeq;
    int64_t decoded = 0;
    int64_t walked = 0;
    std::vector<uint8_t> frame;  // the current "icon" chunk; its memory serves every frame
    for (tMultiRec* r = chain.Head(); r && walked < int64_t(stepCount); r = r->Next, ++walked) {
      // A step that repeats a frame already read shows a copy of the record holding that frame.
      const tMultiRec* source = nullptr;
      if (r->SeqIndex < framesRead) {
        const auto found = firstWithSeq.find(r->SeqIndex);
        if (found != firstWithSeq.end()) source = found->second;
      }
      decoded += int64_t(std::max(result.FrameWidth, 1)) * std::max(result.FrameHeight, 1);
      if (decoded > MaxDecodedPixels) throw EInvalidGraphic("Invalid image");
      if (source) {
        r->Bitmap = std::make_unique<TMultiBitmap>();
        r->Bitmap->Assign(source->Bitmap.get());
        r->Width = result.FrameWidth;
        r->Height = result.FrameHeight;
        r->Colours = source->Colours;
        firstWithSeq.emplace(r->SeqIndex, r);
        continue;
      }
      s.ReadU32();  // "icon"
      const uint32_t size = s.ReadU32();
      if (int64_t(size) > s.Size() - s.Position()) throw EReadError("Stream read error");
      r->DibSize = int32_t(std::min<uint32_t>(size, INT32_MAX));
      frame.resize(size);
      s.ReadBuffer(frame.data(), size);
      TByteViewStream icon(frame.data(), frame.size());
      r->SeqIndex = framesRead++;
      if (r == chain.Head()) {
        // The frame size comes from the first frame's icon directory (0 stands for 256).
        if (frame.size() < 8) throw EReadError("Stream read error");
        result.FrameWidth = frame[6] ? frame[6] : 256;
        result.FrameHeight = frame[7] ? frame[7] : 256;
        result.HeightChange = result.FrameHeight - 32;
      }
      r->Bitmap = std::make_unique<TMultiBitmap>();
      r->Bitmap->SetSize(result.FrameWidth, result.FrameHeight);
      r->Width = result.FrameWidth;
      r->Height = result.FrameHeight;
      // The bitmap starts as the paper colour at alpha 0; the decoder gives that colour to what
      // the image does not paint, so no pixel is written twice.
      DecodeAniIconToRecord(icon, *r, context, true);
      firstWithSeq.emplace(r->SeqIndex, r);
    }
    result.Completed = true;
  } catch (const Exception& e) {
    if (context.OnError) context.OnError(e);
    return result;
  }
  if (tMultiRec* head = chain.Head(); head && head->Bitmap) {
    result.HasThumbnail = true;
    result.Thumbnail.Picture = PictureOf(*head->Bitmap);
    result.Thumbnail.Left = 10;
    result.Thumbnail.Top = 10;
    result.Thumbnail.Tag = IconTagWord(head->Width, head->Height, head->Colours);
    result.FirstIconTag = result.Thumbnail.Tag;
  }
  return result;
}

TAniReadResult ReadAniFrames(const std::string& fileName, TIconChain& chain, TIconReaderContext& context) {
  chain.Clear();
  std::unique_ptr<TFileStream> f;
  try {
    f = std::make_unique<TFileStream>(fileName, fmOpenRead);
  } catch (const Exception& e) {
    if (context.OnError) context.OnError(e);
    return {};
  }
  return ReadAniFrames(*f, chain, context);
}

void TAniPlayer::Play() {
  current_ = chain_.Head();
  running_ = current_ != nullptr;
}

tMultiRec* TAniPlayer::Tick() {
  if (!current_) return nullptr;
  // Jiffies times ten, kept within what a timer takes.
  const int64_t ms = int64_t(current_->Rate) * 10;
  interval_ = int32_t(std::clamp<int64_t>(ms, 1, INT32_MAX));
  current_ = current_->Next ? current_->Next : chain_.Head();
  return current_;
}

}  // namespace brm
