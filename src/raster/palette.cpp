/*
 * Keeps the program palette and a model of an indexed screen's colour table, and reads and writes
 * palette files. A file is read whole into memory and parsed into a local table of 256 entries,
 * and only then does it reach ProgramPalette, so a failed load leaves the old colours. On a
 * display of at most 256 colours, SetProgramPalette passes its entries on to the screen table,
 * from which CreateSystemPalette and CreateSystemPalette16 build new palettes. The loaders do not
 * do this, so their caller has to realize the palette. A static object at the end creates
 * ProgramPalette before main and relies on the tables defined above it.
 */
#include "raster/palette.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cerrno>
#include <cmath>

#include "platform/exceptions.h"
#include "platform/file_paths.h"
#include "platform/file_write.h"

namespace brm {

namespace {

constexpr int32_t kMalformed = 106;              // "Invalid file format!"
// Checked before the buffer is allocated, so a huge file picked by mistake costs no memory.
constexpr off_t kLargestPaletteFile = 16 << 20;  // no palette file comes near this

[[noreturn]] void RaiseIO(int32_t code) { throw EInOutError(IOErrorText(code), code); }

// Type and size are asked of the open descriptor, not of the name, so they belong to the very file
// that is read. Any failure is thrown as EInOutError. Bytes added to the file after the size was
// taken are not read.
std::vector<uint8_t> ReadWholeFile(const std::string& fileName) {
  int fd = open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) RaiseIO(IOErrorCodeFromErrno(errno));
  // Closes the descriptor on every way out, the throws below included. The error code is worked
  // out from errno before the unwinding reaches this close.
  struct TCloser {
    int fd;
    ~TCloser() { close(fd); }
  } closer{fd};
  struct stat st {};
  if (fstat(fd, &st) != 0) RaiseIO(IOErrorCodeFromErrno(errno));
  if (S_ISDIR(st.st_mode)) RaiseIO(5);
  if (!S_ISREG(st.st_mode) || st.st_size > kLargestPaletteFile) RaiseIO(kMalformed);
  std::vector<uint8_t> data(size_t(st.st_size));
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = read(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) RaiseIO(IOErrorCodeFromErrno(errno));
    if (n == 0) break;  // the file shrank meanwhile
    done += size_t(n);
  }
  // Cuts the buffer to what was really read, since ReadPaletteData and ReadPlanarPaletteData
  // recognise some layouts by the exact size.
  data.resize(done);
  return data;
}

// Only the first 16 entries have set colours; the other 240 remain black, because the table type
// has 256 places.
TPaletteEntries MakeDefault16() {
  TPaletteEntries t{};
  const uint8_t rgb[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                              {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {128, 128, 128},
                              {192, 192, 192}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                              {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
  for (int i = 0; i < 16; ++i) t[size_t(i)] = {rgb[i][0], rgb[i][1], rgb[i][2], 0};
  return t;
}

TPaletteEntries MakeGreyRamp() {
  TPaletteEntries t{};
  for (int i = 0; i < 256; ++i) t[size_t(i)] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
  return t;
}

// Fills ten entries at each end, 0 to 9 and 246 to 255. The 236 between them start black and are
// the ones RealizeScreenPalette may change.
TPaletteEntries MakeSystemEntries() {
  TPaletteEntries t{};
  const uint8_t low[10][3] = {{0, 0, 0},     {128, 0, 0},   {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
                              {128, 0, 128}, {0, 128, 128}, {192, 192, 192}, {192, 220, 192}, {166, 202, 240}};
  const uint8_t high[10][3] = {{255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},   {0, 255, 0},
                               {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255}, {255, 255, 255}};
  for (int i = 0; i < 10; ++i) {
    t[size_t(i)] = {low[i][0], low[i][1], low[i][2], 0};
    t[size_t(246 + i)] = {high[i][0], high[i][1], high[i][2], 0};
  }
  return t;
}

// The palette the screen shows now (a palette device's hardware table).
TPaletteEntries& ScreenPalette() {
  // Built on first use, so it is ready even when paletteStart asks for it before main. Callers get
  // a reference to the one shared table, and RealizeScreenPalette writes through it.
  static TPaletteEntries screen = MakeSystemEntries();
  return screen;
}

// Reads a text palette as the class library's text files do: numbers separated by blanks and line
// ends, a line skipped by ReadLn.
class TTextReader {
 public:
  explicit TTextReader(const std::vector<uint8_t>& data) : data_(data) {}
  // Ends a line at a line feed and drops one carriage return before it, so both common line ends
  // work. At the end of the data it returns an empty string and raises nothing.
  std::string ReadLine() {
    std::string line;
    while (pos_ < data_.size() && data_[pos_] != '\n') line += char(data_[pos_++]);
    if (pos_ < data_.size()) ++pos_;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
  }
  void SkipLine() { ReadLine(); }
  // Blanks and line ends before the number are skipped, so it may stand on a later line. The
  // character after the number is left unread, which is why callers use SkipLine to finish the
  // line.
  int32_t ReadInteger() {
    while (pos_ < data_.size() && data_[pos_] <= ' ') ++pos_;
    if (pos_ >= data_.size()) RaiseIO(kMalformed);  // a number is missing
    bool negative = false;
    // Either sign is consumed here, but only a minus sets the flag.
    if (data_[pos_] == '+' || data_[pos_] == '-') negative = data_[pos_++] == '-';
    int64_t value = 0;
    size_t digits = 0;
    while (pos_ < data_.size() && data_[pos_] >= '0' && data_[pos_] <= '9') {
      value = value * 10 + (data_[pos_++] - '0');
      // Tested after each digit, so a long run of digits cannot overflow the 64-bit value. The
      // limit is one above INT32_MAX to let -2147483648 through.
      if (value > int64_t(INT32_MAX) + 1) RaiseIO(kMalformed);
      ++digits;
    }
    // Refuses a sign with no digits and a number that runs into other text, such as 12a.
    if (digits == 0 || (pos_ < data_.size() && data_[pos_] > ' ')) RaiseIO(kMalformed);
    if (negative) value = -value;
    // Catches 2147483648 without a minus, which the looser limit in the loop let pass.
    if (value > INT32_MAX) RaiseIO(kMalformed);
    return int32_t(value);
  }

 private:
  // Only a reference is held, so the byte vector must outlive the reader.
  const std::vector<uint8_t>& data_;
  size_t pos_ = 0;
};

}  // namespace

const TPaletteEntries DefaultPalette16 = MakeDefault16();
const TPaletteEntries GreyRampPalette = MakeGreyRamp();
const TPaletteEntries FactoryPalette256 = {{
    {0x00, 0x00, 0x00, 0}, {0x80, 0x00, 0x00, 0}, {0x00, 0x80, 0x00, 0}, {0x80, 0x80, 0x00, 0}, {0x00, 0x00, 0x80, 0},
    {0x80, 0x00, 0x80, 0}, {0x00, 0x80, 0x80, 0}, {0x80, 0x80, 0x80, 0}, {0xC0, 0xC0, 0xC0, 0}, {0xFF, 0x00, 0x00, 0},
    {0x00, 0xFF, 0x00, 0}, {0xFF, 0xFF, 0x00, 0}, {0x00, 0x00, 0xFF, 0}, {0xFF, 0x00, 0xFF, 0}, {0x00, 0xFF, 0xFF, 0},
    {0xFF, 0xFF, 0xFF, 0}, {0x00, 0x00, 0xC3, 0}, {0x00, 0x00, 0xCF, 0}, {0x00, 0x00, 0xDB, 0}, {0x00, 0x00, 0xE7, 0},
    {0x00, 0x00, 0xF3, 0}, {0x00, 0x00, 0xFF, 0}, {0x17, 0x17, 0xFF, 0}, {0x2F, 0x2F, 0xFF, 0}, {0x53, 0x53, 0xFF, 0},
    {0x67, 0x6B, 0xFF, 0}, {0x7F, 0x7F, 0xFF, 0}, {0x8B, 0x8B, 0xFF, 0}, {0x97, 0x97, 0xFF, 0}, {0xA3, 0xA3, 0xFF, 0},
    {0xAF, 0xAF, 0xFF, 0}, {0xBB, 0xBB, 0xFF, 0}, {0xC7, 0xC7, 0xFF, 0}, {0xC7, 0xCF, 0xFF, 0}, {0xDB, 0xDB, 0xFF, 0},
    {0xE7, 0xE7, 0xFF, 0}, {0xF3, 0xF3, 0xFF, 0}, {0xF7, 0xFB, 0xFF, 0}, {0x53, 0x2B, 0x2B, 0}, {0x5F, 0x37, 0x37, 0},
    {0x6B, 0x43, 0x43, 0}, {0x77, 0x4F, 0x4F, 0}, {0x7F, 0x57, 0x57, 0}, {0x8B, 0x63, 0x63, 0}, {0x97, 0x6F, 0x6F, 0},
    {0xA7, 0x7F, 0x7F, 0}, {0xB3, 0x8B, 0x8B, 0}, {0xBF, 0x97, 0x97, 0}, {0xCF, 0xA7, 0xA7, 0}, {0xDB, 0xB3, 0xB3, 0},
    {0xE7, 0xBF, 0xBF, 0}, {0xEF, 0xC7, 0xC7, 0}, {0xF7, 0xCF, 0xCF, 0}, {0x2B, 0x2B, 0x53, 0}, {0x37, 0x37, 0x5F, 0},
    {0x43, 0x43, 0x6B, 0}, {0x4F, 0x4F, 0x77, 0}, {0x5B, 0x5B, 0x83, 0}, {0x67, 0x67, 0x8F, 0}, {0x73, 0x73, 0x9B, 0},
    {0x7F, 0x7F, 0xA7, 0}, {0x8B, 0x8B, 0xB3, 0}, {0x97, 0x97, 0xBF, 0}, {0xA3, 0xA3, 0xCB, 0}, {0xAF, 0xAF, 0xD7, 0},
    {0xBB, 0xBB, 0xE3, 0}, {0xC3, 0xC3, 0xEB, 0}, {0xD3, 0xD3, 0xFB, 0}, {0x2F, 0x53, 0x2F, 0}, {0x3B, 0x5F, 0x3B, 0},
    {0x47, 0x6B, 0x47, 0}, {0x53, 0x77, 0x53, 0}, {0x5F, 0x83, 0x5F, 0}, {0x6B, 0x8F, 0x6B, 0}, {0x77, 0x9B, 0x77, 0},
    {0x83, 0xA7, 0x83, 0}, {0x8F, 0xB3, 0x8F, 0}, {0x9B, 0xBF, 0x9B, 0}, {0xA7, 0xCB, 0xA7, 0}, {0xB3, 0xD7, 0xB3, 0},
    {0xBF, 0xE3, 0xBF, 0}, {0xCB, 0xEF, 0xCB, 0}, {0xD7, 0xFB, 0xD7, 0}, {0x97, 0x6F, 0x87, 0}, {0xA7, 0x7F, 0x97, 0},
    {0xB7, 0x8F, 0xA7, 0}, {0xC3, 0x9B, 0xB3, 0}, {0xD3, 0xAB, 0xC3, 0}, {0xDF, 0xB7, 0xCF, 0}, {0xEB, 0xC3, 0xDB, 0},
    {0x6F, 0x97, 0x8B, 0}, {0x7B, 0xA3, 0x93, 0}, {0x87, 0xAF, 0x9F, 0}, {0x93, 0xBB, 0xAB, 0}, {0x9F, 0xC7, 0xB7, 0},
    {0xB3, 0xDB, 0xCB, 0}, {0xBF, 0xE7, 0xD7, 0}, {0xCB, 0xF3, 0xE3, 0}, {0x9B, 0x6F, 0x0B, 0}, {0xA3, 0x7B, 0x0F, 0},
    {0xAF, 0x87, 0x13, 0}, {0xB7, 0x8F, 0x17, 0}, {0xC3, 0x9B, 0x1B, 0}, {0xCF, 0xA7, 0x17, 0}, {0xDB, 0xB3, 0x1B, 0},
    {0xE7, 0xBF, 0x23, 0}, {0xF3, 0xCB, 0x2B, 0}, {0xFF, 0xD7, 0x37, 0}, {0xFF, 0xF3, 0xFF, 0}, {0xFF, 0xEB, 0xFF, 0},
    {0xFF, 0xDF, 0xFF, 0}, {0xFF, 0xD3, 0xFF, 0}, {0xFF, 0xC7, 0xFF, 0}, {0xFF, 0xB7, 0xFF, 0}, {0xFF, 0xA3, 0xFF, 0},
    {0xFF, 0x97, 0xFF, 0}, {0xFF, 0x83, 0xFF, 0}, {0xFF, 0x6B, 0xFF, 0}, {0xFF, 0x4B, 0xFF, 0}, {0xE7, 0x00, 0xE7, 0},
    {0xD7, 0x00, 0xD7, 0}, {0xC7, 0x00, 0xC3, 0}, {0xB7, 0x00, 0xB7, 0}, {0xA7, 0x00, 0xA3, 0}, {0x97, 0x00, 0x97, 0},
    {0x8B, 0x00, 0x8B, 0}, {0x77, 0x00, 0x77, 0}, {0x67, 0x00, 0x67, 0}, {0x53, 0x00, 0x4F, 0}, {0x33, 0x00, 0x2F, 0},
    {0xFF, 0xFF, 0xEB, 0}, {0xFF, 0xFF, 0xE7, 0}, {0xFF, 0xFF, 0xDF, 0}, {0xFF, 0xFF, 0xD3, 0}, {0xFF, 0xFF, 0xBB, 0},
    {0xFF, 0xFF, 0x9B, 0}, {0xFF, 0xFF, 0x3F, 0}, {0xF7, 0xF3, 0x00, 0}, {0xEB, 0xE7, 0x00, 0}, {0xDF, 0xDF, 0x00, 0},
    {0xD3, 0xD3, 0x00, 0}, {0xC7, 0xC7, 0x00, 0}, {0xBB, 0xBB, 0x00, 0}, {0xAF, 0xB3, 0x00, 0}, {0xA7, 0xA7, 0x00, 0},
    {0x97, 0x9B, 0x00, 0}, {0x8F, 0x97, 0x00, 0}, {0x7F, 0x7F, 0x00, 0}, {0x77, 0x77, 0x00, 0}, {0x5F, 0x5F, 0x00, 0},
    {0x47, 0x47, 0x00, 0}, {0x33, 0x33, 0x00, 0}, {0xF7, 0xFF, 0xFF, 0}, {0xE7, 0xFF, 0xFF, 0}, {0xDB, 0xFF, 0xFF, 0},
    {0xC7, 0xFF, 0xFF, 0}, {0xBB, 0xFF, 0xFF, 0}, {0x97, 0xFF, 0xFF, 0}, {0x7F, 0xFF, 0xFF, 0}, {0x53, 0xFF, 0xFF, 0},
    {0x00, 0xEF, 0xEF, 0}, {0x00, 0xE3, 0xE3, 0}, {0x00, 0xD7, 0xD7, 0}, {0x00, 0xCB, 0xCB, 0}, {0x00, 0xBF, 0xBF, 0},
    {0x00, 0xB3, 0xB3, 0}, {0x00, 0xA3, 0xA3, 0}, {0x00, 0x93, 0x97, 0}, {0x00, 0x83, 0x8B, 0}, {0x00, 0x7B, 0x7B, 0},
    {0x00, 0x6B, 0x67, 0}, {0x00, 0x5B, 0x5B, 0}, {0x00, 0x4B, 0x47, 0}, {0x00, 0x23, 0x23, 0}, {0xF3, 0xFF, 0xF3, 0},
    {0xE7, 0xFF, 0xDF, 0}, {0xD7, 0xFF, 0xD7, 0}, {0xCF, 0xFF, 0xC3, 0}, {0xBB, 0xFF, 0xBB, 0}, {0xA3, 0xFF, 0xA3, 0},
    {0x87, 0xFF, 0x87, 0}, {0x67, 0xFF, 0x67, 0}, {0x37, 0xFF, 0x37, 0}, {0x00, 0xFF, 0x0B, 0}, {0x00, 0xF3, 0x00, 0},
    {0x00, 0xEB, 0x00, 0}, {0x00, 0xE3, 0x00, 0}, {0x00, 0xD7, 0x00, 0}, {0x00, 0xCB, 0x00, 0}, {0x00, 0xBF, 0x00, 0},
    {0x00, 0xB3, 0x00, 0}, {0x00, 0xA7, 0x00, 0}, {0x00, 0x9F, 0x00, 0}, {0x00, 0x93, 0x00, 0}, {0x00, 0x87, 0x00, 0},
    {0x00, 0x7F, 0x00, 0}, {0x00, 0x77, 0x00, 0}, {0x00, 0x6F, 0x00, 0}, {0x00, 0x67, 0x00, 0}, {0x00, 0x5F, 0x00, 0},
    {0x00, 0x53, 0x00, 0}, {0x00, 0x47, 0x00, 0}, {0x00, 0x37, 0x00, 0}, {0x00, 0x23, 0x00, 0}, {0xFF, 0xF3, 0xF7, 0},
    {0xFF, 0xEB, 0xEB, 0}, {0xFF, 0xDF, 0xDF, 0}, {0xFF, 0xD3, 0xD3, 0}, {0xFF, 0xC3, 0xC3, 0}, {0xFF, 0xAF, 0xAF, 0},
    {0xFF, 0x9B, 0x9B, 0}, {0xFF, 0x8B, 0x8B, 0}, {0xFF, 0x77, 0x77, 0}, {0xFF, 0x67, 0x67, 0}, {0xFF, 0x53, 0x53, 0},
    {0xFF, 0x43, 0x43, 0}, {0xFF, 0x2F, 0x2F, 0}, {0xFF, 0x17, 0x17, 0}, {0x47, 0x00, 0x00, 0}, {0x57, 0x00, 0x00, 0},
    {0x67, 0x00, 0x00, 0}, {0x73, 0x00, 0x00, 0}, {0x7F, 0x00, 0x00, 0}, {0x8B, 0x00, 0x00, 0}, {0x97, 0x00, 0x00, 0},
    {0xA3, 0x00, 0x00, 0}, {0xAF, 0x00, 0x00, 0}, {0xBB, 0x00, 0x00, 0}, {0xC3, 0x00, 0x00, 0}, {0xCF, 0x00, 0x00, 0},
    {0xDB, 0x00, 0x00, 0}, {0xE7, 0x00, 0x00, 0}, {0xF3, 0x00, 0x00, 0}, {0x54, 0x00, 0x7C, 0}, {0x69, 0x00, 0x9B, 0},
    {0x7E, 0x00, 0xBA, 0}, {0x93, 0x00, 0xD9, 0}, {0xAA, 0x00, 0xF0, 0}, {0xB6, 0x24, 0xFF, 0}, {0xC2, 0x48, 0xFF, 0},
    {0xCE, 0x6C, 0xFF, 0}, {0xDA, 0x90, 0xFF, 0}, {0xE6, 0xB4, 0xFF, 0}, {0xF0, 0xF0, 0xF0, 0}, {0xDC, 0xDC, 0xDC, 0},
    {0xC8, 0xC8, 0xC8, 0}, {0xB4, 0xB4, 0xB4, 0}, {0xA0, 0xA0, 0xA0, 0}, {0x80, 0x80, 0x80, 0}, {0xFF, 0x00, 0x00, 0},
    {0x00, 0xFF, 0x00, 0}, {0xFF, 0xFF, 0x00, 0}, {0x00, 0x00, 0xFF, 0}, {0xFF, 0x00, 0xFF, 0}, {0x00, 0xFF, 0xFF, 0},
    {0xFF, 0xFF, 0xFF, 0},
}};
// A changeable copy of the constant factory table. SetProgramPalette falls back on this one, so
// changes made here show up there.
TPaletteEntries DefaultPalette256 = FactoryPalette256;

// Without a running GUI application or a primary screen the depth stays at 32 bits, which counts
// as true colour. A depth of 8 or less gives 256.
int32_t DisplayColorCount() {
  int bits = 32;
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    if (QScreen* screen = QGuiApplication::primaryScreen()) bits = screen->depth();
  return bits <= 8 ? 256 : 16777216;
}

HPALETTE ProgramPalette;
int32_t DisplayColors = 16777216;
// Copied once at start; a later change of DisplayColors does not carry over.
int32_t ProgramPaletteSize = DisplayColors;

// A separate constant table, so it keeps the starting colours even after RealizeScreenPalette has
// changed the screen's.
const TPaletteEntries& SystemPaletteEntries() {
  static const TPaletteEntries entries = MakeSystemEntries();
  return entries;
}

// The old palette is let go first and the new one handed over only when complete, so a false
// result always leaves palette empty. Exceptions, such as a failed allocation, end here as false.
bool CreateSystemPalette(HPALETTE& palette) {
  palette.reset();
  try {
    auto made = std::make_shared<TLogPalette>();
    made->palPalEntry.assign(ScreenPalette().begin(), ScreenPalette().end());
    for (TPaletteEntry& e : made->palPalEntry) e.peFlags = 0;
    palette = std::move(made);
    return true;
  } catch (...) {
    return false;
  }
}

bool CreateSystemPalette16(HPALETTE& palette) {
  palette.reset();
  try {
    auto made = std::make_shared<TLogPalette>();
    // Takes the first 16 screen entries: ten reserved colours and then 10 to 15, which are black
    // until a palette has been realized.
    made->palPalEntry.assign(ScreenPalette().begin(), ScreenPalette().begin() + 16);
    for (TPaletteEntry& e : made->palPalEntry) e.peFlags = 0;
    palette = std::move(made);
    return true;
  } catch (...) {
    return false;
  }
}

// Returns true only when at least one screen entry really changed. It needs ProgramPalette to
// exist even when another palette is passed.
bool RealizeScreenPalette(const HPALETTE& palette, bool forceBackground) {
  if (!ProgramPalette || !palette) return false;
  // Only a palette device has a table to change; a true-colour screen shows every colour as is.
  if (DisplayColors > 256) return false;
  TPaletteEntries& screen = ScreenPalette();
  bool changed = false;
  // The reserved colours at both ends stay; the others take the palette's entries. A background
  // palette only fills entries nobody else claimed, which on this single-program screen are all.
  (void)forceBackground;
  // Entries keep their index on the way to the screen. A palette of 16 entries therefore reaches
  // only 10 to 15, and the rest of the screen table stays.
  for (size_t i = 10; i < 246 && i < palette->palPalEntry.size(); ++i) {
    TPaletteEntry e = palette->palPalEntry[i];
    // Cleared before the comparison, so a difference in flags alone does not count as a change.
    e.peFlags = 0;
    if (!(screen[i] == e)) {
      screen[i] = e;
      changed = true;
    }
  }
  return changed;
}

bool RealizeProgramPalette() { return RealizeScreenPalette(ProgramPalette, false); }

// The size is recorded even when there is no palette to fill. The entries argument is used only
// for a count of 256.
void SetProgramPalette(const TPaletteEntries& entries, int32_t count) {
  ProgramPaletteSize = count;
  if (!ProgramPalette) return;
  // A count of 16 takes the fixed 16-colour table and any other count, such as 16777216, the
  // default one. Each source has 256 places, so the palette gets 256 entries even for 16 colours.
  const TPaletteEntries& source = count == 16 ? DefaultPalette16 : count == 256 ? entries : DefaultPalette256;
  ProgramPalette->palPalEntry.assign(source.begin(), source.end());
  RealizeProgramPalette();
}

// Compares squared distances in red, green and blue, and returns -1 when there is no palette or it
// is empty.
int32_t NearestPaletteIndex(TColor color) {
  if (!ProgramPalette || ProgramPalette->palPalEntry.empty()) return -1;
  int32_t rgb = ColorToRGB(color);
  // Red is the lowest byte of the colour, so 0x0000FF is pure red.
  int r = rgb & 0xFF, g = (rgb >> 8) & 0xFF, b = (rgb >> 16) & 0xFF;
  int32_t best = 0;
  int64_t bestDistance = INT64_MAX;
  for (size_t i = 0; i < ProgramPalette->palPalEntry.size(); ++i) {
    const TPaletteEntry& e = ProgramPalette->palPalEntry[i];
    int64_t d = int64_t(e.peRed - r) * (e.peRed - r) + int64_t(e.peGreen - g) * (e.peGreen - g) +
                int64_t(e.peBlue - b) * (e.peBlue - b);
    // The strict comparison keeps the lowest index among equals. The factory table has pure red at
    // 9 and again near its end, and 9 is returned.
    if (d < bestDistance) bestDistance = d, best = int32_t(i);
  }
  return best;
}

// A bad index or a missing palette gives 0, which a caller cannot tell from a black entry.
TColor PaletteIndexColor(int32_t index) {
  if (!ProgramPalette || index < 0 || size_t(index) >= ProgramPalette->palPalEntry.size()) return 0;
  const TPaletteEntry& e = ProgramPalette->palPalEntry[size_t(index)];
  return TColor(e.peRed) | TColor(e.peGreen) << 8 | TColor(e.peBlue) << 16;
}

// The size is tested first, so 768 bytes are taken as plain RGB triples even if the first byte is
// R. Entries the data does not cover keep the caller's values, and text without the JASC-PAL
// heading changes nothing and raises nothing. An error may come after some entries are already
// written, so pass a table that can be thrown away, as LoadPalette does.
void ReadPaletteData(const std::vector<uint8_t>& data, TPaletteEntries& entries) {
  if (data.size() == 768) {
    for (size_t i = 0; i < 256; ++i) entries[i] = {data[i * 3], data[i * 3 + 1], data[i * 3 + 2], 0};
  } else if (!data.empty() && data[0] == 'R') {
    // RIFF palette: "RIFF", size, "PAL ", "data", chunk size (its low half at 16), version,
    // count, then the records at 24. The count comes from the chunk size and must fit both the
    // file and the table.
    if (data.size() < 18) RaiseIO(kMalformed);
    int32_t chunk = int32_t(data[16]) | int32_t(data[17]) << 8;
    // Four bytes of the chunk are version and count, and each record takes four more: a chunk size
    // of 1028 gives 256 records.
    int32_t count = (chunk - 4) / 4;
    if (count > 0) {
      // The size test stands before the subtraction, which is unsigned and would wrap to a huge
      // number for data shorter than 24 bytes.
      if (count > 256 || data.size() < 24 || size_t(count) * 4 > data.size() - 24) RaiseIO(kMalformed);
      // The records are found from the end of the data. For 256 records in 1048 bytes this gives
      // 24, right behind the header.
      size_t first = data.size() - size_t(count) * 4;
      for (size_t i = 0; i < size_t(count); ++i) {
        const uint8_t* p = &data[first + i * 4];
        entries[i] = {p[0], p[1], p[2], 0};
      }
    }
  } else {
    TTextReader text(data);
    std::string first = text.ReadLine();
    for (char& c : first)
      if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if (first == "JASC-PAL") {
      // Passes over the version line without checking it.
      text.SkipLine();
      int32_t count = text.ReadInteger();
      text.SkipLine();
      // Keeps the index inside the table. A count of zero or below passes, and the loop then reads
      // nothing.
      if (count > 256) RaiseIO(kMalformed);
      for (int32_t i = 0; i < count; ++i) {
        int32_t r = text.ReadInteger();
        int32_t g = text.ReadInteger();
        int32_t b = text.ReadInteger();
        // Anything after the third number is ignored, so a line with a fourth value still reads
        // correctly.
        text.SkipLine();
        // Only the low eight bits of each number are kept: 256 becomes 0.
        entries[size_t(i)] = {uint8_t(r), uint8_t(g), uint8_t(b), 0};
      }
    }
  }
}

// Throws on an unreadable or malformed file, before ProgramPalette is touched. On success the
// pointer moves to a new palette object, so whoever still shares the old one keeps the old
// colours.
void LoadPalette(const std::string& fileName) {
  std::vector<uint8_t> data = ReadWholeFile(fileName);
  HPALETTE fresh;
  if (!CreateSystemPalette(fresh)) throw EOutOfMemory();
  TPaletteEntries entries{};
  // Gives the entries a short file does not set the screen's current colours instead of black.
  std::copy(fresh->palPalEntry.begin(), fresh->palPalEntry.end(), entries.begin());
  ReadPaletteData(data, entries);
  // Only a file read whole replaces the program palette.
  fresh->palPalEntry.assign(entries.begin(), entries.end());
  ProgramPalette = std::move(fresh);
}

// Unlike ReadPaletteData it blanks the table first, so entries the data does not set end up black.
void ReadPlanarPaletteData(const std::vector<uint8_t>& data, TPaletteEntries& table) {
  table = TPaletteEntries{};
  if (data.size() == 768 || data.size() == 800 || data.size() == 970) {
    // The colours are the last 768 bytes, so 800 bytes skip a lead of 32 and 970 skip 202. They
    // lie in planes: 256 reds, then 256 greens, then 256 blues.
    const uint8_t* planes = data.data() + data.size() - 768;
    for (size_t i = 0; i < 256; ++i) table[i] = {planes[i], planes[256 + i], planes[512 + i], 0};
    return;
  }
  // Other sizes are read as text in groups of four numbers: index, red, green, blue. An asterisk
  // starts a comment up to the line end, L switches to 16-bit colour values and S back to 8-bit
  // ones.
  bool wide = false, inComment = false, hasNumber = false;
  uint32_t number = 0;
  int field = 0;
  uint8_t index = 0, red = 0, green = 0;
  for (uint8_t c : data) {
    if (inComment) {
      // The line end that closes a comment goes on through the tests below, so it also finishes a
      // number written directly before the asterisk.
      if (c != '\r' && c != '\n') continue;
      inComment = false;
    }
    if (c == '*') {
      inComment = true;
    } else if (c == 'L' || c == 'l') {
      wide = true;
    } else if (c == 'S' || c == 's') {
      wide = false;
    } else if (c >= '0' && c <= '9') {
      number = number * 10 + uint32_t(c - '0');  // wraps; only the low bits are kept anyway
      hasNumber = true;
    } else if (hasNumber) {
      // Wide values are scaled down, 65535 to 255, but the index never is. Without L only the low
      // byte counts, so 300 becomes 44.
      uint8_t value = uint8_t(field == 0 || !wide ? number : number / 256);
      switch (field) {
        case 0: index = value; break;
        case 1: red = value; break;
        case 2: green = value; break;
        // An entry is stored only when its fourth number is finished; an incomplete group leaves
        // the table alone.
        default: table[index] = {red, green, value, 0}; break;
      }
      field = (field + 1) % 4;
      number = 0;
      hasNumber = false;
    }
  }
}

// A missing file is passed over in silence, where LoadPalette throws. The existing palette object
// is refilled in place, so everyone who shares it sees the new colours.
void LoadPlanarPalette(const std::string& fileName) {
  if (!FileExistsAny(fileName)) return;
  std::vector<uint8_t> data = ReadWholeFile(fileName);
  TPaletteEntries table{};
  ReadPlanarPaletteData(data, table);
  if (!ProgramPalette) return;
  ProgramPalette->palPalEntry.assign(table.begin(), table.end());
}

// The table words hold red in bits 16 to 23 and blue lowest, the reverse of TColor. The shortest
// of table, palette and 256 sets the count, and palette entries beyond it are left alone.
void SetPaletteColors(const HPALETTE& palette, const std::vector<uint32_t>& table) {
  if (!palette) return;
  const size_t count = std::min({table.size(), palette->palPalEntry.size(), size_t(256)});
  for (size_t e = 0; e < count; ++e) {
    const uint32_t v = table[e];
    palette->palPalEntry[e] = TPaletteEntry{uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v), 0};
  }
}

// Writes exactly 256 lines to match the count in the heading: missing entries come out as 0 0 0,
// and those past 256 are dropped.
std::string PaletteText(const std::vector<TPaletteEntry>& entries) {
  std::string text = "JASC-PAL\r\n0100\r\n256\r\n";
  // The longest line, 255 255 255 with its line end, takes 13 characters, so the text never has to
  // grow.
  text.reserve(text.size() + 256 * 13);
  for (size_t i = 0; i < 256; ++i) {
    const TPaletteEntry e = i < entries.size() ? entries[i] : TPaletteEntry{};
    text += std::to_string(e.peRed) + ' ' + std::to_string(e.peGreen) + ' ' + std::to_string(e.peBlue) + "\r\n";
  }
  return text;
}

// The whole text is built before any file is touched. The callback fills the file whose name
// ReplaceFileWith hands it, and reports failure by throwing.
void WritePaletteFile(const std::string& fileName, const std::vector<TPaletteEntry>& entries) {
  const std::string text = PaletteText(entries);
  ReplaceFileWith(fileName, [&](const std::string& newFile) {
    // There is no O_CREAT, so the file has to exist by the time the callback runs.
    const int fd = open(newFile.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) RaiseIO(IOErrorCodeFromErrno(errno));
    size_t done = 0;
    while (done < text.size()) {
      const ssize_t n = write(fd, text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        // errno is saved because close may change it. A write that returns 0 sets no errno and is
        // reported as a full disk.
        const int code = n < 0 ? errno : ENOSPC;
        close(fd);
        RaiseIO(IOErrorCodeFromErrno(code));
      }
      done += size_t(n);
    }
    // Some file systems report a failed write only on close, so its result counts as well.
    if (close(fd) != 0) RaiseIO(IOErrorCodeFromErrno(errno));
  });
}

// Fills both ends of the range, with start at the lower index even when from is greater than to. A
// channel going from 0 to 100 over entries 10 to 14 gets 0, 25, 50, 75, 100.
void PaletteRamp(std::vector<TPaletteEntry>& entries, int32_t from, int32_t to, TColor start, TColor end) {
  if (entries.empty()) return;
  const int32_t last = int32_t(std::min(entries.size(), size_t(256))) - 1;
  from = std::clamp(from, 0, last);
  to = std::clamp(to, 0, last);
  const int32_t low = std::min(from, to), high = std::max(from, to);
  // At least one step, so a range of a single entry does not divide by zero; that entry simply
  // gets the start colour.
  const int32_t steps = std::max(1, high - low);
  float channel[3] = {float(start & 0xFF), float((start >> 8) & 0xFF), float((start >> 16) & 0xFF)};
  const float target[3] = {float(end & 0xFF), float((end >> 8) & 0xFF), float((end >> 16) & 0xFF)};
  float step[3];
  // The step is a size without sign; the loop below adds or subtracts it for each channel,
  // depending on which side of the target the channel lies.
  for (int c = 0; c < 3; ++c) step[c] = std::abs(channel[c] - target[c]) / float(steps);
  auto byte = [](float v) { return uint8_t(std::clamp(int32_t(v), 0, 255)); };
  for (int32_t i = low; i <= high; ++i) {
    entries[size_t(i)] = {byte(channel[0]), byte(channel[1]), byte(channel[2]), 0};
    for (int c = 0; c < 3; ++c) {
      if (channel[c] < target[c])
        channel[c] += step[c];
      else if (channel[c] > target[c])
        channel[c] -= step[c];
    }
  }
}

namespace {
// The palette exists from the program's start: the system palette filled with the default table.
struct TPaletteStart {
  // Runs before main, after the globals above in this file are set up. The starting size of
  // 16777216 selects the full default table, and if no palette could be created, SetProgramPalette
  // only records the size.
  TPaletteStart() {
    CreateSystemPalette(ProgramPalette);
    SetProgramPalette(DefaultPalette256, ProgramPaletteSize);
  }
} paletteStart;
}  // namespace

}  // namespace brm
