/*
 * Pictures pass through 24-bit QImages on the way to the channel routines and come back as opaque
 * bitmaps. Splitting walks the channel table of the chosen set and makes one picture per entry;
 * combining checks the count and sizes of its inputs before it converts any of them.
 */
#include "effects/channels/channel_split.h"

#include <QImage>

#include "raster/color_models.h"

namespace brm {

namespace {

QImage Picture24(const TBitmap32& picture) {
  QImage image;
  picture.AssignTo(image);
  return image.convertToFormat(QImage::Format_RGB888);
}

// The 24-bit step carries no alpha, so the top byte of each pixel is set here. The pixel count is
// taken in 64 bits so that width times height cannot overflow.
void TakeOpaque(const QImage& image, TBitmap32& out) {
  out.Assign(image);
  uint32_t* p = out.Bits();
  for (int64_t i = 0, n = int64_t(out.Width()) * out.Height(); i < n; ++i) p[i] |= 0xFF000000u;
}

}  // namespace

// The tables are static, so the returned reference stays valid. Both RGB sets share the default
// table and differ only in ChannelsInColour.
const std::vector<TChannelSpec>& ChannelsOf(TChannelSet set) {
  static const std::vector<TChannelSpec> rgb = {{"Red", "(Red)", 1}, {"Green", "(Green)", 2}, {"Blue", "(Blue)", 3}};
  static const std::vector<TChannelSpec> cmyk = {
      {"Cyan", "(Cyan)", 10}, {"Magenta", "(Magenta)", 11}, {"Yellow", "(Yellow)", 12}, {"Black", "(Black)", 13}};
  static const std::vector<TChannelSpec> hsv = {
      {"Hue", "(Hue)", 4}, {"Saturation", "(Saturation)", 5}, {"Value", "(Value)", 6}};
  switch (set) {
    case TChannelSet::Cmyk: return cmyk;
    case TChannelSet::Hsv: return hsv;
    default: return rgb;
  }
}

bool ChannelsInColour(TChannelSet set) { return set == TChannelSet::RgbColor || set == TChannelSet::Hsv; }

std::vector<std::unique_ptr<TBitmap32>> SplitChannels(const TBitmap32& source, TChannelSet set) {
  const QImage image = Picture24(source);
  std::vector<std::unique_ptr<TBitmap32>> out;
  for (const TChannelSpec& channel : ChannelsOf(set)) {
    out.push_back(std::make_unique<TBitmap32>());
    TakeOpaque(ExtractChannel(channel.Code, ChannelsInColour(set), false, image), *out.back());
  }
  return out;
}

int32_t CombineInputs(TCombineMode mode) { return mode == TCombineMode::Cmyk ? 4 : 3; }

bool CombinePictures(TCombineMode mode, const std::vector<const TBitmap32*>& channels, TBitmap32& result) {
  const int32_t inputs = CombineInputs(mode);
  if (int32_t(channels.size()) < inputs) return false;
  for (int32_t i = 0; i < inputs; ++i) {
    const TBitmap32* c = channels[size_t(i)];
    // The null test comes first, and the pass for i = 0 vets channels[0] before later passes read
    // its size.
    if (!c || c->Width() != channels[0]->Width() || c->Height() != channels[0]->Height()) return false;
  }
  // For the three-input modes the fourth image stays null.
  QImage images[4];
  for (int32_t i = 0; i < inputs; ++i) images[i] = Picture24(*channels[size_t(i)]);
  TakeOpaque(CombineChannels(uint8_t(mode), images[0], images[1], images[2], images[3]), result);
  return true;
}

std::string CombinedCaption(const std::string& firstCaption) {
  std::string caption = firstCaption;
  // "Photo (Red)" loses "(Red)" but keeps the blank before it. A caption whose first ")" precedes
  // its first "(" is left whole.
  const size_t open = caption.find('('), close = caption.find(')');
  if (open != std::string::npos && close != std::string::npos && close > open) caption.erase(open, close - open + 1);
  return caption + " (Combined RGB)";
}

}  // namespace brm
