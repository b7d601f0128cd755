#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/icon_test_util.h"
#include "files/icons/ani_reader.h"

namespace brm {
namespace {

using namespace icontest;

constexpr TColor32 kPaper = 0xFFC0C0C0u;
constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu;

struct AniSpec {
  std::vector<Bytes> frames;
  uint32_t steps = 0;
  std::vector<uint32_t> rates;
  std::vector<uint32_t> seq;
  bool seqFirst = false;  // "seq " before "rate"
  bool info = false;
  std::string inam, iart;
};

void PutChunk(Bytes& b, const char* tag, const Bytes& data, bool pad) {
  PutTag(b, tag);
  Put32(b, uint32_t(data.size()));
  b.insert(b.end(), data.begin(), data.end());
  if (pad && data.size() % 2) b.push_back(0);
}

Bytes Values(const std::vector<uint32_t>& v) {
  Bytes b;
  for (uint32_t x : v) Put32(b, x);
  return b;
}

Bytes Ani(const AniSpec& a) {
  Bytes body;
  PutTag(body, "ACON");
  if (a.info) {
    Bytes list;
    PutTag(list, "INFO");
    PutChunk(list, "INAM", Bytes(a.inam.begin(), a.inam.end()), true);
    if (!a.iart.empty()) PutChunk(list, "IART", Bytes(a.iart.begin(), a.iart.end()), true);
    PutChunk(body, "LIST", list, false);
  }
  PutChunk(body, "anih", Values({36, uint32_t(a.frames.size()), a.steps, 0, 0, 0, 0, 10, 1}), false);
  if (a.seqFirst && !a.seq.empty()) PutChunk(body, "seq ", Values(a.seq), false);
  if (!a.rates.empty()) PutChunk(body, "rate", Values(a.rates), false);
  if (!a.seqFirst && !a.seq.empty()) PutChunk(body, "seq ", Values(a.seq), false);
  Bytes fram;
  PutTag(fram, "fram");
  for (const Bytes& f : a.frames) PutChunk(fram, "icon", f, false);
  PutChunk(body, "LIST", fram, false);
  Bytes file;
  PutChunk(file, "RIFF", body, false);
  return file;
}

Bytes Frame(uint32_t colour, int size = 32) { return IconFile({Solid(size, size, 32, colour)}, 2); }

struct Reader {
  TIconPalette program{};
  TIconReaderContext ctx;
  std::vector<std::string> errors;
  TIconChain chain;
  Reader() {
    ctx.ProgramPalette = &program;
    ctx.PaperColor = kPaper;
    ctx.OnError = [this](const std::exception& e) { errors.push_back(e.what()); };
  }
  TAniReadResult Read(const Bytes& file) {
    TMemoryStream s(file);
    return ReadAniFrames(s, chain, ctx);
  }
  std::vector<TColor32> Colours() const {
    std::vector<TColor32> v;
    for (tMultiRec* r = chain.Head(); r; r = r->Next) v.push_back(r->Bitmap ? r->Bitmap->GetPixelS(5, 5) : 0);
    return v;
  }
};

// Rates then "seq ": every step keeps its rate; a repeated frame number shows a copy of that frame
// without a further "icon" chunk; the player shows each step for the previous step's rate.
TEST(AniReader, RatesSequenceAndPlayer) {
  AniSpec a;
  a.frames = {Frame(kRed), Frame(kGreen), Frame(kBlue)};
  a.steps = 4;
  a.rates = {5, 20, 5, 20};
  a.seq = {0, 1, 0, 2};
  Reader r;
  const TAniReadResult res = r.Read(Ani(a));
  EXPECT_TRUE(r.errors.empty());
  ASSERT_TRUE(res.HasThumbnail);
  EXPECT_EQ(r.Colours(), (std::vector<TColor32>{kRed, kGreen, kRed, kBlue}));
  std::vector<int32_t> rates, seq;
  for (tMultiRec* p = r.chain.Head(); p; p = p->Next) {
    rates.push_back(p->Rate);
    seq.push_back(p->SeqIndex);
  }
  EXPECT_EQ(rates, (std::vector<int32_t>{5, 20, 5, 20}));
  EXPECT_EQ(seq, (std::vector<int32_t>{0, 1, 0, 2}));
  EXPECT_EQ(res.FirstIconTag, (32u << 24) | (32u << 16) | 31u);
  EXPECT_EQ(res.Thumbnail.Left, 10);
  EXPECT_FALSE(res.Thumbnail.Stretch);

  TAniPlayer player(r.chain);
  EXPECT_EQ(player.Interval(), 100);  // the first tick comes after the timer's first interval
  player.Play();
  EXPECT_EQ(player.Current(), r.chain.Head());
  EXPECT_EQ(player.Tick(), r.chain.At(1));
  EXPECT_EQ(player.Interval(), 50);  // the second step shows for 50 ms
  EXPECT_EQ(player.Tick(), r.chain.At(2));
  EXPECT_EQ(player.Interval(), 200);  // the third for 200 ms
  player.Tick();
  EXPECT_EQ(player.Tick(), r.chain.Head());  // after the last comes the head
}

// A repeated frame is copied from the step that holds it, even when steps before it repeated
// other frames (so that chain positions and frame numbers differ).
TEST(AniReader, RepeatedFramesCopyTheRightFrame) {
  AniSpec a;
  a.frames = {Frame(kRed), Frame(kGreen)};
  a.steps = 4;
  a.rates = {10, 10, 10, 10};
  a.seq = {0, 0, 1, 1};
  Reader r;
  r.Read(Ani(a));
  EXPECT_TRUE(r.errors.empty());
  EXPECT_EQ(r.Colours(), (std::vector<TColor32>{kRed, kRed, kGreen, kGreen}));
}

TEST(AniReader, NoRateNoSequence) {
  AniSpec a;
  a.frames = {Frame(kRed), Frame(kGreen), Frame(kBlue)};
  a.steps = 3;
  Reader r;
  const TAniReadResult res = r.Read(Ani(a));
  EXPECT_TRUE(r.errors.empty());
  EXPECT_TRUE(res.HasThumbnail);
  EXPECT_EQ(r.Colours(), (std::vector<TColor32>{kRed, kGreen, kBlue}));
  for (tMultiRec* p = r.chain.Head(); p; p = p->Next) EXPECT_EQ(p->Rate, 10);
  TAniPlayer player(r.chain);
  player.Play();
  player.Tick();
  EXPECT_EQ(player.Interval(), 100);
}

// A "seq " chunk before "rate" is read as the steps' frame numbers; the rates stay 10.
TEST(AniReader, SequenceBeforeRate) {
  AniSpec a;
  a.frames = {Frame(kRed), Frame(kGreen)};
  a.steps = 3;
  a.seq = {0, 1, 0};
  a.rates = {7, 7, 7};
  a.seqFirst = true;
  Reader r;
  r.Read(Ani(a));
  EXPECT_TRUE(r.errors.empty());
  EXPECT_EQ(r.Colours(), (std::vector<TColor32>{kRed, kGreen, kRed}));
  for (tMultiRec* p = r.chain.Head(); p; p = p->Next) EXPECT_EQ(p->Rate, 10);
}

TEST(AniReader, TitleAndAuthorAreSkippedWithTheirPadding) {
  for (const std::string& title : {std::string("Hello"), std::string(), std::string("Even")}) {
    SCOPED_TRACE(title);
    AniSpec a;
    a.frames = {Frame(kGreen)};
    a.steps = 1;
    a.info = true;
    a.inam = title;
    a.iart = "Abc";
    Reader r;
    const TAniReadResult res = r.Read(Ani(a));
    EXPECT_TRUE(r.errors.empty());
    EXPECT_TRUE(res.HasThumbnail);
    EXPECT_EQ(r.Colours(), std::vector<TColor32>{kGreen});
  }
}

TEST(AniReader, FrameSizeChangesTheSelectorHeight) {
  for (int size : {48, 32}) {
    AniSpec a;
    a.frames = {Frame(kRed, size)};
    a.steps = 1;
    Reader r;
    const TAniReadResult res = r.Read(Ani(a));
    EXPECT_EQ(res.FrameWidth, size);
    EXPECT_EQ(res.HeightChange, size - 32);
    EXPECT_EQ(r.chain.Head()->Bitmap->Width(), size);
  }
}

TEST(AniReader, NotRiffShowsNothing) {
  Reader r;
  const TAniReadResult res = r.Read(Frame(kRed));
  EXPECT_FALSE(res.IsRiff);
  EXPECT_TRUE(r.errors.empty());
  EXPECT_TRUE(r.chain.Empty());
}

// Damaged files end with the read error; the steps built so far stay, no thumbnail is made.
TEST(AniReader, DamagedFilesEndWithAnError) {
  AniSpec a;
  a.frames = {Frame(kRed), Frame(kGreen), Frame(kBlue)};
  a.steps = 3;
  a.rates = {5, 5, 5};
  const Bytes good = Ani(a);
  struct Case {
    const char* what;
    Bytes file;
  };
  std::vector<Case> cases;
  cases.push_back({"cut inside the second frame", Bytes(good.begin(), good.end() - 5000)});
  // Without rates every step reads a frame of its own, so a huge step count runs out of frames.
  AniSpec plain = a;
  plain.rates.clear();
  Bytes bigSteps = Ani(plain);
  for (int k = 0; k < 4; ++k) bigSteps[12 + 8 + 8 + k] = 0xFF;  // anih step count 0xFFFFFFFF
  cases.push_back({"huge step count", bigSteps});
  Bytes bigChunk = good;
  const size_t icon = good.size() - 3 * (Frame(kRed).size() + 8);
  for (int k = 0; k < 4; ++k) bigChunk[icon + 4 + size_t(k)] = 0x7F;
  cases.push_back({"icon chunk larger than the file", bigChunk});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reader r;
    const TAniReadResult res = r.Read(c.file);
    EXPECT_FALSE(res.HasThumbnail);
    EXPECT_EQ(r.errors, std::vector<std::string>{"Stream read error"});
  }
  // A "rate" chunk claiming 2^31 bytes is refused before a step is made of it.
  {
    Bytes bigRate = good;
    const size_t rate = 12 + 8 + 36 + 4;  // the size field of the chunk after "anih"
    bigRate[rate] = 0;
    bigRate[rate + 1] = 0;
    bigRate[rate + 2] = 0;
    bigRate[rate + 3] = 0x80;
    SCOPED_TRACE("rate chunk of 2^31 bytes");
    Reader r;
    r.Read(bigRate);
    EXPECT_EQ(r.errors, std::vector<std::string>{"Stream read error"});
    EXPECT_TRUE(r.chain.Empty());
  }
  // With rates the steps are those the chunk gives; a larger step count stops there.
  Bytes rated = good;
  for (int k = 0; k < 4; ++k) rated[12 + 8 + 8 + k] = 0xFF;
  Reader r;
  EXPECT_TRUE(r.Read(rated).HasThumbnail);
  EXPECT_TRUE(r.errors.empty());
  EXPECT_EQ(r.chain.Count(), 3);
}

// Steps that all repeat one 256 x 256 frame: the copies made in all are bounded, and finding
// the frame a step repeats does not walk the chain again for every step.
TEST(AniReader, ManyRepeatsAreBounded) {
  AniSpec a;
  a.frames = {IconFile({Solid(256, 256, 32, kRed)}, 2)};
  a.steps = 300;
  a.rates.assign(300, 1);
  a.seq.assign(300, 0);
  Reader r;
  const TAniReadResult res = r.Read(Ani(a));
  EXPECT_FALSE(res.HasThumbnail);
  EXPECT_EQ(r.errors, std::vector<std::string>{"Invalid image"});
  EXPECT_EQ(r.chain.At(255)->Bitmap->GetPixelS(100, 100), kRed);
}

// What a frame's image does not paint is the paper colour at alpha 0: the part of a frame larger
// than its image, the rows of a cut image, and the whole of a frame whose header cannot be read.
TEST(AniReader, FramePixelsTheImageDoesNotPaint) {
  Bytes small = IconFile({Solid(16, 16, 32, kRed)}, 2);
  small[6] = small[7] = 32;  // the directory names a 32 x 32 frame
  const Bytes whole = Frame(kGreen);
  const Bytes cut(whole.begin(), whole.begin() + 22 + 40 + 10 * 128);  // rows 31 to 22
  Bytes headless = Frame(kBlue);
  headless[18] = headless[19] = 0xF0;  // the image offset points past the chunk
  AniSpec a;
  a.frames = {small, cut, headless};
  a.steps = 3;
  Reader r;
  const TAniReadResult res = r.Read(Ani(a));
  EXPECT_TRUE(res.Completed);
  const TColor32 paper = SetAlpha(kPaper, 0);
  ASSERT_EQ(r.chain.Count(), 3);
  const TMultiBitmap& first = *r.chain.At(0)->Bitmap;
  ASSERT_EQ(first.Width(), 32);
  EXPECT_EQ(first.GetPixelS(15, 15), kRed);
  EXPECT_EQ(first.GetPixelS(16, 3), paper);
  EXPECT_EQ(first.GetPixelS(3, 16), paper);
  EXPECT_EQ(first.GetPixelS(31, 31), paper);
  const TMultiBitmap& second = *r.chain.At(1)->Bitmap;
  EXPECT_EQ(second.GetPixelS(0, 22), kGreen);
  EXPECT_EQ(second.GetPixelS(31, 21), paper);
  EXPECT_EQ(second.GetPixelS(0, 0), paper);
  const TMultiBitmap& third = *r.chain.At(2)->Bitmap;
  ASSERT_EQ(third.Width(), 32);
  for (int32_t y = 0; y < 32; ++y)
    for (int32_t x = 0; x < 32; ++x) ASSERT_EQ(third.GetPixelS(x, y), paper) << x << "," << y;
  // The cut frame's pixel pass and the headless frame's header each report the end of the data.
  EXPECT_EQ(r.errors, (std::vector<std::string>{"Stream read error", "Stream read error"}));
}

}  // namespace
}  // namespace brm
