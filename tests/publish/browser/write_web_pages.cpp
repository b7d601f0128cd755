// Writes every web effect page into a folder, as "Apply" writes them, for the browser check:
// the pictures they name, each page once with plain picture names and once with hostile ones.
// Prints what it wrote as JSON: per page its file, effect, pictures and the size it measured.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "codecs/picture_io.h"
#include "platform/exceptions.h"
#include "publish/web/web_pages.h"

namespace {

using brm::TWebEffect;

// One solid-colour picture to write: the last four characters of name pick the file format, and
// width and height come back in the JSON as the size a page should have measured. The first two
// plain pictures are both 64 x 32, so only the hostile set, 44 x 22 against 46 x 26, shows which
// of the two was measured.
struct TPicture {
  std::string name;
  int32_t width, height;
  uint32_t colour;
};

// Plain names, then names that try to leave an attribute, a script string or the script block.
const TPicture kPlain[] = {
    {"up.png", 64, 32, 0xFF3366CCu},     {"over.png", 64, 32, 0xFFCC6633u},   {"slide1.png", 40, 30, 0xFF11AA11u},
    {"slide2.jpg", 48, 36, 0xFFAA1111u}, {"slide3.bmp", 56, 42, 0xFF1111AAu},
};
// Every name ends in .png and none holds a slash, which would make it a path into another folder.
// The "%41" and "&amp;" would name a different file if a page let them be decoded.
const TPicture kHostile[] = {
    {"a\"><script>x<script>.png", 44, 22, 0xFF3366CCu},
    {"b'); window.pwned=1; ('\\%41 &amp;.png", 46, 26, 0xFFCC6633u},
    {"c\"><img src=q onerror=window.pwned=2>.png", 50, 28, 0xFF11AA11u},
    {"d' onmouseover='window.pwned=3.png", 52, 30, 0xFFAA1111u},
};

void WritePicture(const std::string& folder, const TPicture& p) {
  std::vector<uint32_t> px(static_cast<size_t>(p.width) * static_cast<size_t>(p.height), p.colour);
  const std::string path = folder + "/" + p.name;
  // Needs a name of at least four characters, since a shorter one wraps the subtraction and substr
  // throws. Any ending other than .jpg and .bmp is written as PNG.
  const std::string ext = p.name.substr(p.name.size() - 4);
  if (ext == ".jpg")
    brm::SaveJpegFile(path, px.data(), p.width, p.height, brm::TJpegWriteOptions{});
  else if (ext == ".bmp")
    brm::SaveBitmapFile(path, px.data(), p.width, p.height);
  else
    brm::SavePngFile(path, px.data(), p.width, p.height);
}

std::string JsonString(const std::string& s) {
  std::string r = "\"";
  for (const char ch : s) {
    // Where char is signed, a byte from 0x80 up would be negative and pass for a control character
    // below; as unsigned it is copied through, so UTF-8 names survive.
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      r += '\\';
      r += ch;
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      r += buf;
    } else {
      r += ch;
    }
  }
  return r + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  const struct {
    TWebEffect effect;
    const char* name;
  } effects[] = {
      {TWebEffect::ButtonRollover, "button"},  {TWebEffect::RandomImages, "random"},
      {TWebEffect::SlideShow, "slides"},       {TWebEffect::SlideoutMenu, "menu"},
      {TWebEffect::SlideoutImage, "slideout"}, {TWebEffect::Watermark, "watermark"},
      {TWebEffect::ZoomImage, "zoom"},         {TWebEffect::ThumbnailAlbum, "album"},
  };
  try {
    // The JSON is gathered here and printed only after the last page, so a failure caught below
    // leaves standard output empty.
    std::string json = "[";
    for (const bool hostile : {false, true}) {
      const TPicture* set = hostile ? kHostile : kPlain;
      const size_t count = hostile ? std::size(kHostile) : std::size(kPlain);
      for (size_t i = 0; i < count; ++i) WritePicture(folder, set[i]);
      // The indices used below, up to 4 for the plain set and 3 for the hostile one, already lie
      // within their set, so the remainder changes none of them.
      auto path = [&](size_t i) { return folder + "/" + set[i % count].name; };
      brm::TWebPageInputs in;
      in.FirstImage = path(0);
      in.MouseOverImage = path(1);
      in.SlideoutImage = path(1);
      in.Images = hostile ? std::vector<std::string>{path(0), path(1), path(2), path(3)}
                          : std::vector<std::string>{path(2), path(3), path(4)};
      in.VisibleWidth = 20;
      in.FixScroll = true;
      in.Transparency = 70;
      in.Columns = 2;
      in.ThumbWidth = 40;
      in.ThumbHeight = 30;
      for (const auto& e : effects) {
        const std::string page = std::string(hostile ? "hostile-" : "") + e.name + ".html";
        brm::WriteWebEffectPage(e.effect, folder + "/" + page, in);
        // The picture whose size the page measured, where it measures one.
        const TPicture& measured = e.effect == TWebEffect::SlideoutImage ? set[1] : set[0];
        // A length of 1 means only the opening bracket is there, so the first entry gets no comma.
        if (json.size() > 1) json += ",";
        json += "\n{\"page\":" + JsonString(page) + ",\"effect\":" + JsonString(e.name) +
                ",\"hostile\":" + (hostile ? "true" : "false") + ",\"width\":" + std::to_string(measured.width) +
                ",\"height\":" + std::to_string(measured.height) + ",\"images\":[";
        // Cuts the folder and its slash off again, leaving the bare names as they stand in the
        // sets.
        for (size_t i = 0; i < in.Images.size(); ++i)
          json += (i ? "," : "") + JsonString(in.Images[i].substr(folder.size() + 1));
        json += "]}";
      }
    }
    // The pages of a list left empty.
    for (const auto& e : effects) {
      if (e.effect != TWebEffect::RandomImages && e.effect != TWebEffect::SlideShow &&
          e.effect != TWebEffect::ThumbnailAlbum)
        continue;
      const std::string page = std::string("empty-") + e.name + ".html";
      brm::WriteWebEffectPage(e.effect, folder + "/" + page, brm::TWebPageInputs{});
      // The comma needs no test here, because the loops above have already added sixteen entries.
      json += ",\n{\"page\":" + JsonString(page) + ",\"effect\":" + JsonString(e.name) +
              ",\"hostile\":false,\"width\":50,\"height\":50,\"images\":[]}";
    }
    std::printf("%s\n]\n", json.c_str());
  } catch (const brm::Exception& e) {
    std::fprintf(stderr, "%s\n", e.Message().c_str());
    return 1;
  }
  return 0;
}
