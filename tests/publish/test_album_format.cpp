#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

#include <zlib.h>

#include "common/outside_tools.h"
#include "platform/exceptions.h"
#include "publish/album/album_format.h"

namespace brm {
namespace {

namespace fs = std::filesystem;

class AlbumTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("brm_album_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::string p = (dir_ / name).string();
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return p;
  }
  static std::vector<uint8_t> Read(const std::string& p) { return testing_tools::ReadFileBytes(p); }
  static std::string Run(const std::string& command) { return testing_tools::RunTool(command); }
  fs::path dir_;
};

std::vector<uint8_t> RandomBytes(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = uint8_t(gen() % 7);  // compressible but not trivial
  return v;
}

TEST_F(AlbumTest, LayoutOfTwoItems) {
  std::vector<uint8_t> program(1000, 0x90);
  program[0] = 0x7F;
  std::string player = Write("player", program);
  std::vector<uint8_t> a = RandomBytes(5000, 1), b = RandomBytes(3000, 2);
  std::string name60(56, 'n');
  name60 += ".txt";  // 60 characters
  std::string fa = Write("a.bmp", a), fb = Write(name60, b);

  AlbumTrailer t;
  t.Title = std::string(50, 'T');
  t.ExportFolder = std::string(128, 'E');
  t.SlideDelay = 7;
  t.Options = aoShowExport | aoSelfRunning;
  t.LoopCount = 3;
  t.WindowWidth = 640;
  t.WindowHeight = 480;
  std::string album = (dir_ / "album").string();
  WriteAlbum(player, album, {{fa, 118, 40, afVcrPause}, {fb, 0, 5, 0}}, t);

  std::vector<uint8_t> bytes = Read(album);
  size_t d1 = DeflateRaw(a.data(), a.size()).size(), d2 = DeflateRaw(b.data(), b.size()).size();
  ASSERT_EQ(bytes.size(), program.size() + d1 + d2 + 603);
  EXPECT_TRUE(std::equal(program.begin(), program.end(), bytes.begin()));  // program unchanged
  size_t L = bytes.size();
  EXPECT_EQ(bytes[L - 469], 0x85);

  AlbumReader reader;
  ASSERT_TRUE(reader.Open(album));
  ASSERT_EQ(reader.Entries().size(), 2u);
  EXPECT_EQ(reader.Trailer().EntryCount, 2u);
  EXPECT_EQ(reader.Entries()[0].DataOffset, program.size());
  EXPECT_EQ(reader.Entries()[1].DataOffset, program.size() + d1);
  EXPECT_EQ(reader.Entries()[0].Name, "a.bmp");
  EXPECT_EQ(reader.Entries()[0].Effect, 118);
  EXPECT_EQ(reader.Entries()[0].StepDelay, 40);
  EXPECT_EQ(reader.Entries()[0].Flags, afVcrPause);
  // The 60-character name keeps its first 49 characters behind a length byte of 49.
  size_t entry2 = L - 469 - 67;
  EXPECT_EQ(bytes[entry2], 49);
  EXPECT_EQ(reader.Entries()[1].Name, name60.substr(0, 49));
  EXPECT_EQ(reader.Trailer().Title, std::string(49, 'T'));
  EXPECT_EQ(reader.Trailer().ExportFolder, std::string(127, 'E'));
  EXPECT_EQ(reader.Trailer().WindowWidth, 640);
  EXPECT_EQ(reader.Trailer().LoopCount, 3);
  EXPECT_EQ(reader.Trailer().Options, aoShowExport | aoSelfRunning);
  // Items are raw deflate streams: no zlib header, and they inflate to the originals.
  uint8_t first = bytes[program.size()];
  EXPECT_FALSE(first == 0x78);
  EXPECT_EQ(reader.ReadItem(0), a);
  EXPECT_EQ(reader.ReadItem(1), b);
}

// zlib's own inflate in raw mode (no header, no checksum), apart from the album code.
std::vector<uint8_t> ZlibRawInflate(const uint8_t* p, size_t n) {
  z_stream zs{};
  EXPECT_EQ(inflateInit2(&zs, -15), Z_OK);
  std::vector<uint8_t> out(1 << 20);
  zs.next_in = const_cast<Bytef*>(p);
  zs.avail_in = uInt(n);
  zs.next_out = out.data();
  zs.avail_out = uInt(out.size());
  int rc = inflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  inflateEnd(&zs);
  if (rc != Z_STREAM_END) out.clear();
  return out;
}

// Every field at its offset in the bytes of the file, read without the album code; three items.
TEST_F(AlbumTest, FieldsLieAtTheirOffsets) {
  std::vector<uint8_t> program(777, 0xCC);
  std::string player = Write("player", program);
  std::vector<std::vector<uint8_t>> data = {RandomBytes(900, 7), std::vector<uint8_t>(), RandomBytes(3000, 8)};
  std::string text = "A text item\r\nsecond line\r\n";
  data[1].assign(text.begin(), text.end());
  std::vector<AlbumItemSource> items = {{Write("one.bmp", data[0]), 118, 40, afVcrPause},
                                        {Write("notes.txt", data[1]), 3, 100, afClearPrevious | afReverse},
                                        {Write("three.gif", data[2]), 255, 0, 0}};
  AlbumTrailer t;
  t.Title = "My Title";
  t.Date = "1 May 2026";
  t.StatusText = "Status";
  t.Author = "Author";
  t.ExportFolder = "/home/me/out";
  t.MusicFile = "song.wav";
  t.SlideDelay = 100;
  t.Options = aoScreenSaver | aoCenterPictures;
  t.LoopCount = 0x1234;
  t.WindowWidth = 800;
  t.WindowHeight = 0xABCD;
  t.EntryCount = 99;  // set by the writer
  std::string album = (dir_ / "three").string();
  WriteAlbum(player, album, items, t);
  std::vector<uint8_t> b = Read(album);
  const size_t L = b.size();
  auto u16 = [&](size_t at) { return unsigned(b[at] | b[at + 1] << 8); };
  auto u32 = [&](size_t at) { return uint32_t(u16(at)) | uint32_t(u16(at + 2)) << 16; };
  auto text_at = [&](size_t at) { return std::string(reinterpret_cast<const char*>(&b[at + 1]), b[at]); };

  const size_t tr = L - 469;
  EXPECT_EQ(b[tr], 0x85);
  EXPECT_EQ(text_at(tr + 1), "My Title");
  EXPECT_EQ(text_at(tr + 51), "1 May 2026");
  EXPECT_EQ(text_at(tr + 101), "Status");
  EXPECT_EQ(text_at(tr + 229), "Author");
  EXPECT_EQ(text_at(tr + 279), "/home/me/out");
  EXPECT_EQ(text_at(tr + 407), "song.wav");
  EXPECT_EQ(b[tr + 457], 100);
  EXPECT_EQ(b[tr + 458], aoScreenSaver | aoCenterPictures);
  EXPECT_EQ(u16(tr + 459), 0x1234u);
  EXPECT_EQ(u16(tr + 461), 800u);
  EXPECT_EQ(u16(tr + 463), 0xABCDu);
  EXPECT_EQ(u32(tr + 465), 3u);
  // Our reader gives back every field from its own offset.
  AlbumReader reader;
  ASSERT_TRUE(reader.Open(album));
  const AlbumTrailer& r = reader.Trailer();
  EXPECT_EQ(r.Title, t.Title);
  EXPECT_EQ(r.Date, t.Date);
  EXPECT_EQ(r.StatusText, t.StatusText);
  EXPECT_EQ(r.Author, t.Author);
  EXPECT_EQ(r.ExportFolder, t.ExportFolder);
  EXPECT_EQ(r.MusicFile, t.MusicFile);
  EXPECT_EQ(r.SlideDelay, t.SlideDelay);
  EXPECT_EQ(r.Options, t.Options);
  EXPECT_EQ(r.LoopCount, t.LoopCount);
  EXPECT_EQ(r.WindowWidth, t.WindowWidth);
  EXPECT_EQ(r.WindowHeight, t.WindowHeight);
  EXPECT_EQ(r.EntryCount, 3u);
  ASSERT_EQ(reader.Entries().size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(reader.Entries()[i].Effect, items[i].Effect) << i;
    EXPECT_EQ(reader.Entries()[i].StepDelay, items[i].StepDelay) << i;
    EXPECT_EQ(reader.Entries()[i].Flags, items[i].Flags) << i;
  }

  // The entry table lies 3 x 67 = 201 bytes before the trailer; the items follow the program
  // back to back and inflate (raw deflate, no header) to the files byte for byte.
  size_t offset = program.size();
  for (size_t i = 0; i < 3; ++i) {
    const size_t e = L - 469 - 201 + 67 * i;
    SCOPED_TRACE(i);
    EXPECT_EQ(text_at(e), std::vector<std::string>({"one.bmp", "notes.txt", "three.gif"})[i]);
    EXPECT_EQ(u32(e + 50), offset);
    const uint32_t size = u32(e + 54);
    EXPECT_EQ(b[e + 58], items[i].Effect);
    EXPECT_EQ(b[e + 59], items[i].StepDelay);
    EXPECT_EQ(b[e + 60], items[i].Flags);
    for (size_t r = 61; r < 67; ++r) EXPECT_EQ(b[e + r], 0) << "reserved byte " << r;
    ASSERT_LE(offset + size, L - 469 - 201);
    EXPECT_NE(b[offset] & 0x0F, 0x08);  // not a zlib header (deflate method 8)
    EXPECT_EQ(ZlibRawInflate(&b[offset], size), data[i]);
    offset += size;
  }
  EXPECT_EQ(offset, L - 469 - 201);  // nothing between the last item and the table
}

TEST_F(AlbumTest, ProgramWithoutAlbumAndDamagedTables) {
  std::string plain = Write("plain", std::vector<uint8_t>(2000, 1));
  AlbumReader reader;
  EXPECT_FALSE(reader.Open(plain));
  EXPECT_FALSE(reader.Open(Write("tiny", {0x85})));

  // An empty album (EntryCount 0) reads as an empty list.
  std::string empty = (dir_ / "empty").string();
  WriteAlbum(plain, empty, {}, AlbumTrailer{});
  ASSERT_TRUE(reader.Open(empty));
  EXPECT_TRUE(reader.Entries().empty());

  // A count the file cannot hold is refused.
  std::vector<uint8_t> xData = RandomBytes(100, 3), yData = RandomBytes(200, 6);
  std::string item = Write("x.txt", xData), item2 = Write("y.txt", yData);
  std::string album = (dir_ / "album").string();
  WriteAlbum(plain, album, {{item}}, AlbumTrailer{});
  std::vector<uint8_t> bytes = Read(album);
  size_t L = bytes.size();
  auto lying = bytes;
  lying[L - 4] = 0xFF;  // EntryCount high byte
  EXPECT_FALSE(reader.Open(Write("lying_count", lying)));
  // An entry whose data lie outside the item area fails when its item is read; the album and
  // its other items stay readable.
  std::string album2 = (dir_ / "album2").string();
  WriteAlbum(plain, album2, {{item}, {item2}}, AlbumTrailer{});
  std::vector<uint8_t> two = Read(album2);
  size_t L2 = two.size(), entry1 = L2 - 469 - 2 * 67;
  for (auto [field, value] : {std::pair<size_t, uint8_t>{54 + 2, 0x7F},     // DataSize far beyond the file
                              std::pair<size_t, uint8_t>{50 + 3, 0x40}}) {  // DataOffset far beyond the file
    lying = two;
    lying[entry1 + field] = value;
    ASSERT_TRUE(reader.Open(Write("lying_entry", lying)));
    ASSERT_EQ(reader.Entries().size(), 2u);
    EXPECT_THROW(reader.ReadItem(0), EInOutError);
    EXPECT_EQ(reader.ReadItem(1), yData);
  }
  // Data reaching into the entry table are refused too.
  lying = two;
  uint32_t size1 = uint32_t(L2 - 469 - 2 * 67) - 2000 + 1;  // item 0 starts at 2000
  for (int i = 0; i < 4; ++i) lying[entry1 + 54 + size_t(i)] = uint8_t(size1 >> (8 * i));
  ASSERT_TRUE(reader.Open(Write("into_table", lying)));
  EXPECT_THROW(reader.ReadItem(0), EInOutError);
  // Damaged item data fail only when the item is read.
  auto broken = bytes;
  for (size_t i = 2000; i < 2010 && i < L - 536; ++i) broken[i] = 0xFF;
  ASSERT_TRUE(reader.Open(Write("broken", broken)));
  EXPECT_THROW(reader.ReadItem(0), Exception);
}

// The reader's own file errors: a missing file raises, a folder holds no album, and an album cut
// short or removed after it was opened fails the read of an item instead of returning part of it.
TEST_F(AlbumTest, FileErrorsWhenOpeningAndReading) {
  AlbumReader reader;
  EXPECT_THROW(reader.Open((dir_ / "missing").string()), EInOutError);
  fs::create_directories(dir_ / "folder");
  EXPECT_FALSE(reader.Open((dir_ / "folder").string()));

  const std::string plain = Write("plain", std::vector<uint8_t>(3000, 2));
  const std::vector<uint8_t> data = RandomBytes(70000, 11);
  const std::string item = Write("item.bin", data);
  const std::string album = (dir_ / "album").string();
  WriteAlbum(plain, album, {{item}, {item}}, AlbumTrailer{});
  ASSERT_TRUE(reader.Open(album));
  ASSERT_EQ(reader.Entries().size(), 2u);
  EXPECT_EQ(reader.ReadItem(1), data);
  // Cut inside the second item: the first still reads whole, the second fails.
  const AlbumEntry second = reader.Entries()[1];
  fs::resize_file(album, second.DataOffset + second.DataSize / 2);
  EXPECT_EQ(reader.ReadItem(0), data);
  try {
    reader.ReadItem(1);
    ADD_FAILURE() << "a cut item was read";
  } catch (const EInOutError& e) {
    EXPECT_STREQ(e.what(), "Read beyond end of file");
  }
  fs::remove(album);
  EXPECT_THROW(reader.ReadItem(0), EInOutError);
}

// A damaged length byte never takes a text past its own field: each field reads at most its size
// less one, from its own bytes, also the last field before the end of the trailer and entry.
TEST_F(AlbumTest, DamagedTextLengthsStayInsideTheirFields) {
  AlbumTrailer t;
  t.Title = "T";
  t.WindowWidth = 0x4142;
  std::vector<uint8_t> tr = EncodeAlbumTrailer(t);
  for (size_t i = 1; i < 457; ++i) tr[i] = uint8_t('a' + i % 26);
  const struct {
    size_t at, size;
    std::string AlbumTrailer::*field;
  } kFields[] = {{1, 50, &AlbumTrailer::Title},           {51, 50, &AlbumTrailer::Date},
                 {101, 128, &AlbumTrailer::StatusText},   {229, 50, &AlbumTrailer::Author},
                 {279, 128, &AlbumTrailer::ExportFolder}, {407, 50, &AlbumTrailer::MusicFile}};
  for (const auto& f : kFields) tr[f.at] = 0xFF;
  // Only the trailer's own bytes: anything read beyond them is a fault the sanitizer reports.
  auto exact = std::make_unique<uint8_t[]>(kAlbumTrailerSize);
  std::copy(tr.begin(), tr.end(), exact.get());
  const AlbumTrailer r = DecodeAlbumTrailer(exact.get());
  for (const auto& f : kFields) {
    SCOPED_TRACE(f.at);
    EXPECT_EQ(r.*f.field, std::string(reinterpret_cast<const char*>(&tr[f.at + 1]), f.size - 1));
  }
  EXPECT_EQ(r.WindowWidth, 0x4142);

  AlbumEntry e;
  e.Name = "n";
  e.DataSize = 0x01020304;
  e.Flags = 0xFF & ~afVcrPause;
  std::vector<uint8_t> eb = EncodeAlbumEntry(e);
  EXPECT_EQ(eb[60], afClearPrevious | afReverse);  // only the three flag bits are stored
  eb[0] = 50;                                      // one past the longest name
  for (size_t i = 1; i < 50; ++i) eb[i] = uint8_t('A' + i % 26);
  auto exactEntry = std::make_unique<uint8_t[]>(kAlbumEntrySize);
  std::copy(eb.begin(), eb.end(), exactEntry.get());
  const AlbumEntry re = DecodeAlbumEntry(exactEntry.get());
  EXPECT_EQ(re.Name, std::string(reinterpret_cast<const char*>(&eb[1]), 49));
  EXPECT_EQ(re.DataSize, 0x01020304u);
}

// Texts are stored in the ANSI code page, one byte a character, and read back as written: the
// status line the builder proposes ("Copyright ©...") and accented names among them.
TEST_F(AlbumTest, TextsAreStoredInTheAnsiCodePageAndReadBackAsWritten) {
  const struct {
    std::string text;
    std::vector<uint8_t> stored;  // the field's length byte and characters
    std::string readBack;
  } kCases[] = {
      {"Copyright \u00A92024",
       {15, 'C', 'o', 'p', 'y', 'r', 'i', 'g', 'h', 't', ' ', 0xA9, '2', '0', '2', '4'},
       "Copyright \u00A92024"},
      {"Caf\u00E9 Br\u00FCcke", {11, 'C', 'a', 'f', 0xE9, ' ', 'B', 'r', 0xFC, 'c', 'k', 'e'}, "Caf\u00E9 Br\u00FCcke"},
      {"\u20AC\u2122", {2, 0x80, 0x99}, "\u20AC\u2122"},             // the code page's own signs
      {"\u0142\U0001F600x", {3, '?', '?', 'x'}, "??x"},              // characters it lacks
      {std::string("a\xC3(b", 4), {4, 'a', '?', '(', 'b'}, "a?(b"},  // no valid UTF-8
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.readBack);
    AlbumTrailer t;
    t.StatusText = c.text;
    t.Title = c.text;
    const std::vector<uint8_t> tr = EncodeAlbumTrailer(t);
    EXPECT_EQ(std::vector<uint8_t>(tr.begin() + 101, tr.begin() + 101 + std::ptrdiff_t(c.stored.size())), c.stored);
    EXPECT_EQ(std::vector<uint8_t>(tr.begin() + 1, tr.begin() + 1 + std::ptrdiff_t(c.stored.size())), c.stored);
    const AlbumTrailer back = DecodeAlbumTrailer(tr.data());
    EXPECT_EQ(back.StatusText, c.readBack);
    EXPECT_EQ(back.Title, c.readBack);
    AlbumEntry e;
    e.Name = c.text;
    EXPECT_EQ(DecodeAlbumEntry(EncodeAlbumEntry(e).data()).Name, c.readBack);
  }
  // A long accented title is cut to 49 characters, each one byte.
  std::string long60;
  for (int i = 0; i < 60; ++i) long60 += "\u00E9";
  AlbumTrailer t;
  t.Title = long60;
  const std::vector<uint8_t> tr = EncodeAlbumTrailer(t);
  EXPECT_EQ(tr[1], 49);
  EXPECT_EQ(DecodeAlbumTrailer(tr.data()).Title, long60.substr(0, 49 * 2));
}

// Files that cannot be read stop the build with a file error.
TEST_F(AlbumTest, UnreadableItemsRaiseFileErrors) {
  std::string plain = Write("plain", std::vector<uint8_t>(100, 1));
  std::string album = (dir_ / "album").string();
  fs::create_directories(dir_ / "folder");
  for (const fs::path& item : {dir_ / "missing.bmp", dir_ / "folder"})
    EXPECT_THROW(WriteAlbum(plain, album, {{item.string()}}, AlbumTrailer{}), EInOutError) << item;
  EXPECT_THROW(WriteAlbum((dir_ / "no_player").string(), album, {}, AlbumTrailer{}), EInOutError);
}

// The stored name is the file-name part of the path; a backslash is part of a name here.
TEST_F(AlbumTest, StoredNameIsTheFileNamePart) {
  std::string plain = Write("plain", std::vector<uint8_t>(100, 1));
  std::string item = Write("slide\\one.bmp", RandomBytes(50, 9));
  std::string album = (dir_ / "album").string();
  WriteAlbum(plain, album, {{item}}, AlbumTrailer{});
  AlbumReader reader;
  ASSERT_TRUE(reader.Open(album));
  EXPECT_EQ(reader.Entries()[0].Name, "slide\\one.bmp");
}

// A read-only installed player gives a copy that its owner can write and run.
TEST_F(AlbumTest, CopyOfAReadOnlyPlayerIsWritable) {
  std::string player = Write("player", std::vector<uint8_t>(300, 7));
  fs::permissions(player, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  std::string album = (dir_ / "album").string();
  WriteAlbum(player, album, {}, AlbumTrailer{});
  fs::perms p = fs::status(album).permissions();
  EXPECT_NE(p & fs::perms::owner_write, fs::perms::none);
  EXPECT_NE(p & fs::perms::owner_exec, fs::perms::none);
  AlbumReader reader;
  EXPECT_TRUE(reader.Open(album));
}

TEST_F(AlbumTest, ExportStaysInsideTheFolder) {
  std::string plain = Write("plain", std::vector<uint8_t>(100, 1));
  std::string item = Write("pic.bmp", RandomBytes(300, 4));
  std::string album = (dir_ / "album").string();
  WriteAlbum(plain, album, {{item}}, AlbumTrailer{});
  // Plant a name that climbs out of the folder.
  std::vector<uint8_t> bytes = Read(album);
  size_t entry = bytes.size() - 469 - 67;
  std::string evil = "../../evil.bmp";
  bytes[entry] = uint8_t(evil.size());
  std::copy(evil.begin(), evil.end(), bytes.begin() + entry + 1);
  std::string planted = Write("planted", bytes);
  fs::create_directories(dir_ / "out");
  AlbumReader reader;
  ASSERT_TRUE(reader.Open(planted));
  std::string written = reader.ExportItem(0, (dir_ / "out").string());
  EXPECT_EQ(fs::path(written), dir_ / "out" / "evil.bmp");
  EXPECT_FALSE(fs::exists(dir_.parent_path() / "evil.bmp"));
  EXPECT_EQ(Read(written), Read(item));
}

TEST_F(AlbumTest, SlideLines) {
  EXPECT_EQ(NewSlideLine("/p/a.bmp"), "/p/a.bmp|0|5|0");
  SlideEntry s = ParseSlideLine("/p/a.bmp|118|40|2");
  EXPECT_EQ(s.Path, "/p/a.bmp");
  EXPECT_EQ(s.Effect, 118);
  EXPECT_EQ(s.StepDelay, 40);
  EXPECT_EQ(s.Flags, 2);
  EXPECT_EQ(FormatSlideLine(s), "/p/a.bmp|118|40|2");
  EXPECT_EQ(ParseSlideLine("/p/b|300|5|15").Effect, 300 & 0xFF);  // low 8 bits
  EXPECT_EQ(ParseSlideLine("/p/b|300|5|15").Flags, 7);            // bits 0 to 2
  // A file name that holds "|" keeps it; the numbers are the last three fields.
  SlideEntry bar = ParseSlideLine("/p/a|b.bmp|118|40|6");
  EXPECT_EQ(bar.Path, "/p/a|b.bmp");
  EXPECT_EQ(bar.Effect, 118);
  EXPECT_EQ(bar.StepDelay, 40);
  EXPECT_EQ(bar.Flags, 6);
  EXPECT_EQ(ParseSlideLine(NewSlideLine("/p/x|y|z.gif")).Path, "/p/x|y|z.gif");
  EXPECT_EQ(ParseSlideLine(NewSlideLine("/p/x|y|z.gif")).StepDelay, 5);
}

// A real program copied and appended to still runs and finds its own data, started from
// another folder and through a symbolic link.
TEST_F(AlbumTest, PlayerFindsItsOwnData) {
  std::vector<uint8_t> pic = RandomBytes(4000, 5);
  std::string item = Write("slide.bmp", pic);
  std::string copy = (dir_ / "viewer").string();
  AlbumTrailer t;
  t.Title = "Holiday";
  WriteAlbum(BRM_ALBUM_PROBE, copy, {{item}}, t);
  fs::create_directories(dir_ / "elsewhere");
  fs::create_symlink(copy, dir_ / "elsewhere" / "link");
  std::string expect = "title=Holiday\nslide.bmp 4000\n";
  EXPECT_EQ(Run("cd / && '" + copy + "'"), expect);
  EXPECT_EQ(Run("cd '" + (dir_ / "elsewhere").string() + "' && ./link"), expect);
  // The unmodified probe has no album.
  EXPECT_EQ(Run("'" + std::string(BRM_ALBUM_PROBE) + "'"), "no album\n");
}

TEST_F(AlbumTest, ProgressRunsWithinALargeFile) {
  const std::string player = Write("player", RandomBytes(100, 1));
  // 1 MiB + 1 byte: four full pieces of 256 KiB and one byte more.
  const std::string big = Write("big.bmp", RandomBytes((size_t(1) << 20) + 1, 2));
  const std::string small = Write("small.bmp", RandomBytes(10, 3));
  int calls = 0;
  WriteAlbum(player, (dir_ / "album").string(), {{big, 0, 5, 0}, {small, 0, 5, 0}}, AlbumTrailer{}, [&] { ++calls; });
  // Before each item, after each piece read (5 of the large file, 1 of the small one), and at the end.
  EXPECT_EQ(calls, 2 + 5 + 1 + 1);
  AlbumReader reader;
  ASSERT_TRUE(reader.Open((dir_ / "album").string()));
  EXPECT_EQ(reader.ReadItem(0), Read(big));
  EXPECT_EQ(reader.ReadItem(1), Read(small));
}

}  // namespace
}  // namespace brm
