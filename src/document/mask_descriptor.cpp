/*
 * Turns a selection's shape into a comma-terminated text and back, and packs its alpha into a
 * double-width picture and back. ReadMaskDescriptor takes its fields through NextField, which
 * shortens the remaining text at each success, so fields must be read in the order
 * WriteMaskDescriptor puts them. The whole-picture functions size their target and leave the
 * pixels to the row functions.
 */
#include "document/mask_descriptor.h"

#include <charconv>

namespace brm {

namespace {

// The next field: the text up to the next comma as a whole number, removed with its comma. False
// when there is no comma or the field is not a number in range.
bool NextField(std::string_view& rest, int32_t& value) {
  const size_t comma = rest.find(',');
  if (comma == std::string_view::npos) return false;
  std::string_view field = rest.substr(0, comma);
  // from_chars accepts a leading minus but not a plus, so "+7" parses only because the sign is
  // dropped here.
  if (!field.empty() && field.front() == '+') field.remove_prefix(1);
  if (field.empty()) return false;
  int32_t v = 0;
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), v);
  // "12a" stops parsing before the "a", so the end test refuses it; on a refusal neither value nor
  // rest has changed.
  if (error != std::errc() || end != field.data() + field.size()) return false;
  value = v;
  rest.remove_prefix(comma + 1);
  return true;
}

}  // namespace

bool TMaskDescriptor::HasOutline() const {
  if (Shape == shapeEllipse) return Width >= 0 && Height >= 0;
  // A text cut short leaves fewer points than the announced count, which is how a partial polygon
  // is told apart.
  if (Shape == shapeRegion) return PointCount >= 0 && int32_t(Points.size()) == PointCount;
  return false;
}

std::string WriteMaskDescriptor(int32_t shape, int32_t width, int32_t height, const std::vector<TPoint>& points,
                                TPoint origin) {
  std::string text(kMaskDescriptorKey);
  text += ',';
  auto put = [&text](int64_t v) {
    text += std::to_string(v);
    text += ',';
  };
  put(shape);
  put(width);
  put(height);
  if (shape == shapeRegion) {
    put(int64_t(points.size()));
    for (const TPoint& p : points) {
      put(int64_t(p.X) - origin.X);
      put(int64_t(p.Y) - origin.Y);
    }
  }
  return text;
}

TMaskDescriptor ReadMaskDescriptor(std::string_view text, int32_t maxPoints) {
  TMaskDescriptor d;
  text = text.substr(0, kMaxMaskDescriptorLength);
  if (!text.starts_with(kMaskDescriptorKey)) return d;
  d.Present = true;
  // When the text is the key alone, the min keeps substr from being given a start past the end,
  // which would throw.
  std::string_view rest = text.substr(std::min<size_t>(text.size(), kMaskDescriptorKey.size() + 1));
  if (!NextField(rest, d.Shape)) return d;
  if (!NextField(rest, d.Width)) return d;
  if (!NextField(rest, d.Height)) return d;
  if (d.Shape != shapeRegion) return d;
  int32_t count = 0;
  if (!NextField(rest, count)) return d;
  // A count the selection cannot hold is damage: no outline at all.
  if (count < 0 || count > maxPoints) return d;
  d.PointCount = count;
  d.Points.reserve(size_t(count));
  for (int32_t i = 0; i < count; ++i) {
    TPoint p{0, 0};
    // A half-read pair is dropped; PointCount keeps the announced number, so HasOutline then gives
    // false.
    if (!NextField(rest, p.X) || !NextField(rest, p.Y)) break;
    d.Points.push_back(p);
  }
  return d;
}

void BuildMaskPictureRow(const TColor32* selection, int32_t w, TColor32* picture, bool opaque) {
  const TColor32 alpha = opaque ? 0xFF000000u : 0;
  for (int32_t x = 0; x < w; ++x) {
    const uint32_t a = selection[x] >> 24;
    picture[x] = selection[x] | alpha;
    picture[w + x] = 0xFF000000u | a << 16 | a << 8 | a;
  }
}

void BuildMaskPicture(const TBitmap32& selection, TBitmap32& picture) {
  const int32_t w = selection.Width(), h = selection.Height();
  picture.SetSize(2 * w, h);
  for (int32_t y = 0; y < h; ++y) BuildMaskPictureRow(selection.ScanLine(y), w, picture.ScanLine(y), false);
}

void SplitMaskPictureRow(const TColor32* picture, int32_t w, TColor32* selection) {
  for (int32_t x = 0; x < w; ++x) {
    const TColor32 m = picture[w + x];
    // The weights add up to 256, so a grey pixel gives back its own level: 128 x 256 >> 8 = 128.
    const uint32_t level = (61u * ((m >> 16) & 255) + 174u * ((m >> 8) & 255) + 21u * (m & 255)) >> 8;
    selection[x] = (picture[x] & 0x00FFFFFFu) | level << 24;
  }
}

bool SplitMaskPicture(const TBitmap32& picture, TBitmap32& selection) {
  const int32_t w = picture.Width() / 2, h = picture.Height();
  if (w < 1) return false;
  // The rows go into a separate bitmap, so picture stays intact while it is still being read.
  TBitmap32 left;
  left.SetSize(w, h);
  for (int32_t y = 0; y < h; ++y) SplitMaskPictureRow(picture.ScanLine(y), w, left.ScanLine(y));
  selection.Assign(&left);
  return true;
}

}  // namespace brm
