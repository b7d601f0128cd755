/*
 * Turns the inputs of a web effect into one HTML page and stores it on disk. WriteWebEffectPage
 * picks the writer for the effect, lets it fill a string in memory and saves that at the end, so a
 * writer that throws leaves the target file untouched. The writers send their lines through TLines
 * and escape picture names for the attribute or script string they land in. Those that need
 * picture dimensions reset a TWebSizes and measure before writing the tag. Pages name pictures
 * without their folder, so page and pictures belong in one directory.
 */
#include "publish/web/web_pages.h"

#include <QFile>
#include <QSaveFile>
#include <filesystem>
#include <sstream>

#include "codecs/picture_io.h"
#include "files/file_type.h"
#include "platform/exceptions.h"
#include "publish/print/jpeg_pdf.h"

namespace brm {

namespace {

// One page line: the text and CR LF.
class TLines {
 public:
  explicit TLines(std::ostream& out) : out_(out) {}
  // Returning the object lets calls be chained, as Head does. The line end is spelled out as CR
  // LF, and the file is later opened without text translation, so the bytes reach the disk as they
  // stand.
  TLines& operator()(const std::string& line) {
    out_ << line << "\r\n";
    return *this;
  }

 private:
  std::ostream& out_;
};

std::string Marker(const std::string& kind, const std::string& name, const std::string& part,
                   const std::string& created = "created") {
  return "<!-- " + kind + " " + name + " " + part + " " + created + " using Brightmere Pro -->";
}

// The value goes in unescaped, so a caller must pass text without double quotes or text that is
// already escaped, as UrlAttr returns.
std::string Attr(const std::string& name, const std::string& value) { return name + "=\"" + value + "\""; }

std::string Hex2(unsigned char c) {
  static const char* digits = "0123456789ABCDEF";
  return {digits[c >> 4], digits[c & 15]};
}

// The address of a picture as its own page names it, escaped for an attribute.
std::string UrlAttr(const std::string& path) { return WebHtmlText(WebUrl(WebFileNamePart(path))); }
// The address inside a JavaScript string.
std::string UrlJs(const std::string& path) { return WebJsString(WebUrl(WebFileNamePart(path))); }

void Head(TLines& line, const std::string& title) { line("<html>")("<head>")("<title>" + title + "</title>"); }

// The end every page shares: the body closed, its end marker, the page closed.
void EndPage(TLines& line, const std::string& marker) {
  line("</body>");
  line(Marker("End", marker, "body"));
  line("</html>");
}

// The result is dropped: if the picture cannot be measured, sizes keeps what it had. In a list, a
// picture of 320 by 200 followed by a missing file gives the second entry 320 by 200 as well.
void MeasureOrKeep(const std::string& file, TWebSizes& sizes) { MeasureWebImage(file, sizes); }

// Browser tests and the state object shared by the two slide-out pages.
void SlideoutState(TLines& line, int32_t left) {
  line("var ns6 = document.getElementById ? 1 : 0");
  line("var ie = document.all ? 1 : 0");
  line("var ns = document.layers ? 1 : 0");
  // The variable carries the same name as the id of the moved element, because the mover finds the
  // state through eval(layerName) and the element through the same string.
  line("var master = new Object(\"element\")");
  // curLeft and curTop are the script's own record of the position. They have to agree with left
  // and top in the page's style, otherwise the first step would make the element jump.
  line("master.curLeft = " + std::to_string(left) + ";");
  line("master.curTop = 10;");
  line("master.gapLeft = 0;");
  line("master.gapTop = 0;");
  line("master.timer = null;");
  line("");
}

// The mover and the pace setter of the slide-out pages; `braceOwnLine` puts the mover's opening
// brace on a line of its own.
void SlideoutMover(TLines& line, bool braceOwnLine, int32_t rearmMs) {
  // moveAlong makes one step towards the target and schedules itself again; setPace works out the
  // step size and starts it.
  if (braceOwnLine) {
    line("function moveAlong(layerName, paceLeft, paceTop, fromLeft, fromTop)");
    line("{");
  } else {
    line("function moveAlong(layerName, paceLeft, paceTop, fromLeft, fromTop) {");
  }
  // A pending timer is cancelled first, so a click during a slide replaces the old movement
  // instead of running beside it.
  line("  clearTimeout(eval(layerName).timer);");
  line("  if (eval(layerName).curLeft != fromLeft) {");
  // When less than one step is left, the position is set to the target itself. Without this a
  // fractional step would pass the target and swing around it.
  line(
      "    if ((Math.max(eval(layerName).curLeft, fromLeft) - Math.min(eval(layerName).curLeft, fromLeft)) < "
      "paceLeft) {");
  line("      eval(layerName).curLeft = fromLeft;");
  line("    } else if (eval(layerName).curLeft < fromLeft) {");
  line("      eval(layerName).curLeft = eval(layerName).curLeft + paceLeft;");
  line("    } else if (eval(layerName).curLeft > fromLeft) {");
  line("      eval(layerName).curLeft = eval(layerName).curLeft - paceLeft;");
  line("    }");
  line("    if (ns6) document.getElementById(layerName).style.left = eval(layerName).curLeft + \"px\";");
  line("    else if (ie) document.all(layerName).style.left = eval(layerName).curLeft;");
  line("    else if (ns) document.layers[layerName].left = eval(layerName).curLeft;");
  line("  }");
  // The same step for the vertical position. Both targets that expand passes are 10, which equals
  // curTop from the start, so on these pages the block finds nothing to move.
  line("  if (eval(layerName).curTop != fromTop) {");
  line("    if ((Math.max(eval(layerName).curTop, fromTop) - Math.min(eval(layerName).curTop, fromTop)) < paceTop) {");
  line("      eval(layerName).curTop = fromTop;");
  line("    } else if (eval(layerName).curTop < fromTop) {");
  line("      eval(layerName).curTop = eval(layerName).curTop + paceTop;");
  line("    } else if (eval(layerName).curTop > fromTop) {");
  line("      eval(layerName).curTop = eval(layerName).curTop - paceTop;");
  line("    }");
  line("    if (ns6) document.getElementById(layerName).style.top = eval(layerName).curTop + \"px\";");
  line("    else if (ie) document.all(layerName).style.top = eval(layerName).curTop;");
  line("    else if (ns) document.layers[layerName].top = eval(layerName).curTop;");
  line("  }");
  // The next call is rebuilt as source text, since a string given to setTimeout runs in the global
  // scope, where this function's arguments are unknown. The timer is set again after arrival too;
  // the comparisons above then skip the movement.
  line(
      "  eval(layerName).timer = setTimeout('moveAlong(\"' + layerName + '\",' + paceLeft + ',' + paceTop + ',' + "
      "fromLeft + ',' + fromTop + ')', " +
      std::to_string(rearmMs) + ");");
  line("}");
  line("");
  // motionSpeed is a number of steps, not pixels. For the menu, going from -120 to 0 with 10 gives
  // ten steps of 12 pixels, 30 ms apart. A click halfway, at -60, gives steps of 6, so the way
  // back takes ten steps as well.
  line("function setPace(layerName, fromLeft, fromTop, motionSpeed){");
  line(
      "  eval(layerName).gapLeft = (Math.max(eval(layerName).curLeft, fromLeft) - Math.min(eval(layerName).curLeft, "
      "fromLeft)) / motionSpeed;");
  line(
      "  eval(layerName).gapTop = (Math.max(eval(layerName).curTop, fromTop) - Math.min(eval(layerName).curTop, "
      "fromTop)) / motionSpeed;");
  line("  moveAlong(layerName, eval(layerName).gapLeft, eval(layerName).gapTop, fromLeft, fromTop);");
  line("}");
  line("");
}

// expandState starts at 0, the hidden position, so the page's style must place the element at
// hiddenLeft. A click moves to the other position and flips the state at once, without waiting for
// the movement to end. resetPicture goes into a script string as it is and must come escaped; when
// it is empty, the lines that set the picture are left out.
void SlideoutExpand(TLines& line, int32_t hiddenLeft, int32_t speed, const std::string& resetPicture) {
  const std::string s = std::to_string(speed);
  line("var expandState = 0");
  line("");
  line("function expand(){");
  line("  if (expandState == 0) {");
  line("    setPace(\"master\", 0, 10, " + s + ");");
  if (!resetPicture.empty()) line("    if (ie) document.menutop.src = \"" + resetPicture + "\";");
  line("    expandState = 1;");
  line("  } else {");
  line("    setPace(\"master\", " + std::to_string(hiddenLeft) + ", 10, " + s + ");");
  if (!resetPicture.empty()) line("    if (ie) document.menutop.src = \"" + resetPicture + "\";");
  line("    expandState = 0;");
  line("  }");
  line("}");
  line("");
}

void SlideoutFixY(TLines& line) {
  // Writes the style's top directly and leaves master.curTop at 10. moveAlong therefore sees no
  // vertical difference and does not write the top, so the two timers do not pull against each
  // other. With the page scrolled by 300 the element is put at 310.
  line("function FixY(){");
  line("  if (ns6) document.getElementById(\"master\").style.top = (window.pageYOffset+10) + \"px\";");
  line("  else if (ie) document.all(\"master\").style.top = document.body.scrollTop+10;");
  line("  else if (ns) document.layers[\"master\"].top = window.pageYOffset+10;");
  line("}");
  line("");
  line("setInterval(\"FixY()\",100);");
}

const char* kSlideoutBody =
    "<BODY bgcolor=\"#FFFFFF\" text=\"#000000\" link=\"#0000ff\" vlink=\"#800080\" alink=\"#ff0000\">";

// The stream's default format drops trailing zeros: 45 / 100.0 gives "0.45" and 100 / 100.0 gives
// "1", where std::to_string would write "0.450000".
std::string Decimal(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

}  // namespace

// Returns true when sizes was filled. An empty name, a name that is no regular file and a picture
// that raises an Exception give false and leave sizes untouched, which MeasureOrKeep relies on.
bool MeasureWebImage(const std::string& fileName, TWebSizes& sizes) {
  std::error_code ec;
  if (fileName.empty() || !std::filesystem::is_regular_file(fileName, ec)) return false;
  try {
    // A JPEG's size is read from its frame header, as decoding it would give; other pictures are
    // decoded.
    const std::vector<uint8_t> bytes = ReadPictureFileBytes(fileName);
    int32_t width = 0, height = 0;
    if (JpegFrameSize(bytes, width, height)) {
      sizes.Width = width;
      sizes.Height = height;
      return true;
    }
    const TRawImage image = LoadPictureStream(bytes.data(), bytes.size(), fileName);
    sizes.Width = image.Width;
    sizes.Height = image.Height;
    return true;
  } catch (const Exception&) {
    return false;  // a file that is no picture keeps the size the page had
  }
}

std::string WebFileNamePart(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string WebHtmlText(const std::string& text) { return XmlText(text); }

// Percent-encodes byte by byte, so a UTF-8 letter of two bytes becomes two escapes; "my cat.png"
// gives "my%20cat.png". Quotes, "&", "#", "%" and "/" are outside the plain set, so this takes a
// single file name and not a path whose slashes should survive.
std::string WebUrl(const std::string& name) {
  std::string r;
  r.reserve(name.size());
  for (const char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       std::string_view("-._~!$()*+,;=@").find(ch) != std::string_view::npos;
    if (plain) {
      r += ch;
    } else {
      r += '%';
      r += Hex2(c);
    }
  }
  return r;
}

// For text placed between script quotes. Applied after WebUrl, "my%20cat.png" becomes
// "my\x2520cat.png", which the script reads back as "my%20cat.png", since the escape takes exactly
// two digits. Bytes from 0x80 up pass through unchanged.
std::string WebJsString(const std::string& text) {
  std::string r;
  r.reserve(text.size());
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    // Quotes, the backslash, markup characters (so "</script>" cannot close the block) and "%"
    // (so that an address holding the string keeps it when the browser decodes it) as \xHH.
    if (c < 0x20 || std::string_view("\"'\\<>&%").find(ch) != std::string_view::npos) {
      r += "\\x";
      r += Hex2(c);
    } else {
      r += ch;
    }
  }
  return r;
}

// Puts "_Thumb" before the extension and raises the extension's ASCII letters: "/pics/cat.jpg"
// gives "/pics/cat_Thumb.JPG". The name stays in the picture's own folder. A dot in a folder name
// does not count, so "/my.pics/cat" gives "/my.pics/cat_Thumb".
std::string ThumbnailFileName(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  const bool hasExt = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const std::string stem = hasExt ? path.substr(0, dot) : path;
  std::string ext = hasExt ? path.substr(dot) : std::string();
  for (char& c : ext)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return stem + "_Thumb" + ext;
}

// The script loads both pictures ahead, and the mouse handlers then swap the src of the image
// named graphicholder, so that name must match in all three places. The first picture alone is
// measured, and the second is shown in the same width and height.
void WriteButtonRolloverPage(std::ostream& out, const TWebPageInputs& in, TWebSizes& sizes) {
  const std::string marker = "Button Rollover";
  sizes = TWebSizes{};
  MeasureOrKeep(in.FirstImage, sizes);
  TLines line(out);
  Head(line, "Button Rollover Example");
  line(Marker("Begin", marker, "header"));
  line("<script language=\"JavaScript\">");
  line("var BtnImg = new Image();");
  line("  BtnImg.src = \"" + UrlJs(in.FirstImage) + "\";");
  line("var BtnOverImg = new Image();");
  line("  BtnOverImg.src = \"" + UrlJs(in.MouseOverImage) + "\";");
  line("</script>");
  line(Marker("End", marker, "header"));
  line("</head>");
  line("<body>");
  line(Marker("Begin", marker, "body"));
  line("<a " + Attr("href", "Place Link Here.html") + " " +
       Attr("onmouseover", "document.graphicholder.src = BtnOverImg.src") + " " +
       Attr("onmouseout", "document.graphicholder.src = BtnImg.src") + ">");
  line("<img " + Attr("alt", "Place Hint Here") + " " + Attr("src", UrlAttr(in.FirstImage)) + " " +
       Attr("width", std::to_string(sizes.Width)) + " " + Attr("height", std::to_string(sizes.Height)) + " " +
       Attr("border", "0") + " " + Attr("align", "bottom") + " " + Attr("name", "graphicholder") + ">");
  line("</a>");
  line(Marker("End", marker, "body"));
  line("</body>");
  line("</html>");
}

void WriteRandomImagesPage(std::ostream& out, const TWebPageInputs& in, TWebSizes& sizes) {
  sizes = TWebSizes{};
  TLines line(out);
  Head(line, "Random Images Example");
  line(Marker("Begin", "Ramdom Images", "header"));
  line("<script language=\"JavaScript\">");
  line("var pictures = new Array(" + std::to_string(in.Images.size()) + ");");
  // The tags stand inside a double-quoted script string, so their attributes go without quotes.
  // That works because WebUrl leaves no space, quote or angle bracket in an address.
  for (size_t i = 0; i < in.Images.size(); ++i) {
    // sizes is not reset between pictures, so one that cannot be measured takes the size of the
    // one before it.
    MeasureOrKeep(in.Images[i], sizes);
    // The picture's address is escaped as an address and then as a JavaScript string.
    line("pictures [" + std::to_string(i) + "] = \"<img src=" + UrlJs(in.Images[i]) +
         " width=" + std::to_string(sizes.Width) + " height=" + std::to_string(sizes.Height) + ">\";");
  }
  // Advances the global seed and returns an index from 0 to n - 1. The lowest 16 bits are dropped,
  // so the value before the remainder lies between 0 and 32767. The seed has to be set before the
  // first call, which the second script block makes.
  line("function random(n) {");
  line("  seed = (0x015a4e35 * seed) % 0x7fffffff;");
  line("  return (seed >> 16) % n;");
  line("}");
  line("var now = new Date()");
  line("var seed = now.getTime() % 0xffffffff");
  line("</script>");
  line("<script language=\"JavaScript\">");
  // Without pictures the page would show the word "undefined": it then shows nothing.
  line(std::string(in.Images.empty() ? "if (pictures.length > 0) " : "") +
       "document.write(pictures[random(pictures.length)]);");
  line("</script>");
  line(Marker("End", "Random Images", "header"));
  line("</head>");
  line("<body>");
  line("</body>");
  line("</html>");
}

void WriteSlideShowPage(std::ostream& out, const TWebPageInputs& in, TWebSizes& /*sizes*/) {
  const std::string marker = "Slide Show";
  TLines line(out);
  Head(line, "Slide Show Example");
  line(Marker("Begin", marker, "header"));
  line("<center>");
  line("<script language=\"JavaScript\">");
  // Called with new, this turns its arguments into numbered entries and a length, so the picture
  // list can be written as plain arguments, one on a line.
  line("function initArray() {");
  line("  this.length = initArray.arguments.length;");
  line("  for (var i = 0; i < this.length; i++) {");
  line("    this[i] = initArray.arguments[i];");
  line("  }");
  line("}");
  line("var currentslide = 0;");
  if (in.Images.empty()) {
    line("var pictures = new initArray(");
    line(");");
  } else {
    line("var pictures = new initArray(");
    for (size_t i = 0; i < in.Images.size(); ++i)
      line("\"" + UrlJs(in.Images[i]) + "\"" + (i + 1 < in.Images.size() ? "," : ");"));
  }
  // Without pictures the image would ask for a file named "undefined": none is written then.
  line(std::string(in.Images.empty() ? "if (pictures.length > 0) " : "") +
       "document.write('<img name=\"jscriptimg\" src=\"'+pictures[0]+'\">');");
  line("");
  // newslide is a step of -1 or 1. Outside the list the step is taken back after the alert: with
  // three pictures, Next on index 2 gives 3, and currentslide returns to 2.
  line("function ChangeImage(newslide) {");
  line("  var tempslide = currentslide+newslide;");
  line("  if (tempslide < 0 || tempslide > pictures.length-1) {");
  line("    alert(\"No more slides.\");");
  line("    tempslide = tempslide-newslide;");
  line("  }");
  line("  else document.jscriptimg.src = pictures[tempslide];");
  line("  currentslide = tempslide;");
  line("}");
  line("</script>");
  line("</center>");
  line(Marker("End", marker, "header"));
  line("</head>");
  line("<body>");
  line(Marker("Begin", marker, "body"));
  line("<center>");
  line("<p>");
  line("<form>");
  line("<input " + Attr("type", "button") + " " + Attr("value", "Previous") + " " + Attr("onclick", "ChangeImage(-1)") +
       ">");
  line("<input " + Attr("type", "button") + " " + Attr("value", "Next") + " " + Attr("onclick", "ChangeImage(1)") +
       ">");
  line("</p>");
  line("</form>");
  line("</center>");
  line(Marker("End", marker, "body"));
  line("</body>");
  line("</html>");
}

// Keeps the picture near the lower right corner of the window by recomputing its position on a
// timer. In the page, setVariables chooses the expressions and style names for the browser at
// hand, checkLocation evaluates them on each round, and evalMove applies the result.
void WriteWatermarkPage(std::ostream& out, const TWebPageInputs& in, TWebSizes& sizes) {
  const std::string marker = "Watermark";
  sizes = TWebSizes{};
  MeasureOrKeep(in.FirstImage, sizes);
  const std::string w = std::to_string(sizes.Width), h = std::to_string(sizes.Height);
  TLines line(out);
  Head(line, "Watermark Example");
  line(Marker("Begin", marker, "header"));
  line("<script language=\"JavaScript\">");
  line("");
  line("function setVariables() {");
  line("  imgwidth=" + w + ";");
  line("  imgheight=" + h + ";");
  // Browsers of today all call themselves "Netscape": the standard model is tried first.
  line("  if (document.getElementById) {");
  line("    w3c=1;");
  line("    innerW=\"window.innerWidth\";");
  line("    innerH=\"window.innerHeight\";");
  line("    offsetX=\"window.pageXOffset\";");
  line("    offsetY=\"window.pageYOffset\";");
  line("  }");
  line("  else if (navigator.appName == \"Netscape\") {");
  line("    w3c=0;");
  // evalMove joins these pieces into an assignment: in this branch to document.watermark.left, in
  // the last one to watermark.style.pixelLeft.
  line("    horz=\".left\";");
  line("    vert=\".top\";");
  line("    docStyle=\"document.\";");
  line("    styleDoc=\"\";");
  line("    innerW=\"window.innerWidth\";");
  line("    innerH=\"window.innerHeight\";");
  line("    offsetX=\"window.pageXOffset\";");
  line("    offsetY=\"window.pageYOffset\";");
  line("  }");
  line("  else {");
  line("    w3c=0;");
  line("    horz=\".pixelLeft\";");
  line("    vert=\".pixelTop\";");
  line("    docStyle=\"\";");
  line("    styleDoc=\".style\";");
  line("    innerW=\"document.body.clientWidth\";");
  line("    innerH=\"document.body.clientHeight\";");
  line("    offsetX=\"document.body.scrollLeft\";");
  line("    offsetY=\"document.body.scrollTop\";");
  line("  }");
  line("}");
  line("");
  line("function checkLocation() {");
  line("  objectXY=\"watermark\";");
  line("  var availableX=eval(innerW);");
  line("  var availableY=eval(innerH);");
  line("  var currentX=eval(offsetX);");
  line("  var currentY=eval(offsetY);");
  // Leaves 30 pixels to the right of the picture and 20 below it. In a window of 1000 by 800
  // without scrolling, a picture of 100 by 50 goes to 870 and 730.
  line("  x=availableX-(imgwidth+30)+currentX;  // change this value to move watermark image");
  line("  y=availableY-(imgheight+20)+currentY; // change this value to move watermark image");
  line("  evalMove();");
  line("  setTimeout(\"checkLocation()\",10);");
  line("}");
  line("");
  line("function evalMove() {");
  line("  if (w3c) {");
  line("    document.getElementById(objectXY).style.left=x+\"px\";");
  line("    document.getElementById(objectXY).style.top=y+\"px\";");
  line("  }");
  line("  else {");
  line("    eval(docStyle + objectXY + styleDoc + horz + \"=\" + x);");
  line("    eval(docStyle + objectXY + styleDoc + vert + \"=\" + y);");
  line("  }");
  line("}");
  line("</script>");
  line(Marker("End", marker, "header", "Created"));
  line("</head>");
  line(Marker("Begin", marker, "body"));
  // setVariables has to run before checkLocation, which evaluates the names it sets.
  line("<body " + Attr("onload", "setVariables(); checkLocation();") + ">");
  line("<div " + Attr("id", "watermark") + " " +
       Attr("style", "position:absolute; visibility:show; left:" + w + "px; top:-50px; z-index:2") + ">");
  line("<table><td>");
  line("<img " + Attr("src", UrlAttr(in.FirstImage)) + " " + Attr("width", w) + " " + Attr("height", h) + " " +
       Attr("border", "0") + "></td>");
  line("</table>");
  line("</div>");
  EndPage(line, marker);
}

void WriteSlideoutImagePage(std::ostream& out, const TWebPageInputs& in, TWebSizes& sizes) {
  const std::string marker = "Slideout Image";
  sizes = TWebSizes{};
  MeasureOrKeep(in.SlideoutImage, sizes);
  // A negative left pushes the picture out of the window: a visible width of 20 and a picture 320
  // wide give -300, which leaves the rightmost 20 pixels in view. The style, SlideoutState and
  // SlideoutExpand must get this same value.
  const int32_t left = in.VisibleWidth - sizes.Width;
  const std::string w = std::to_string(sizes.Width), h = std::to_string(sizes.Height);
  TLines line(out);
  Head(line, "Slideout Image Example");
  line(Marker("Begin", marker, "header"));
  line("<style " + Attr("type", "text/css") + ">");
  line("#master {position:absolute; width: " + w + "px; top: 10px; left: " + std::to_string(left) +
       "px; z-index:2; visibility:visible;}");
  line("</style>");
  line("");
  line("<script language = \"javascript\">");
  SlideoutState(line, left);
  // The mover waits 60 ms between steps and expand asks for 30 of them, so the 300 pixels of that
  // example go in steps of 10.
  SlideoutMover(line, true, 60);
  SlideoutExpand(line, left, 30, UrlJs(in.SlideoutImage));
  if (in.FixScroll) SlideoutFixY(line);
  line("</script>");
  line(Marker("End", marker, "header", "Created"));
  line("</head>");
  line(Marker("Begin", marker, "body"));
  line(kSlideoutBody);
  line("<div " + Attr("id", "master") + ">");
  // The value is written on two scales: 45 gives 45 for the Alpha filter and 0.45 for opacity. A
  // higher number makes the picture more solid.
  const int32_t t = in.Transparency;
  line("<a " + Attr("href", "javascript:expand()") + " " + Attr("onfocus", "this.blur()") + "><img " +
       Attr("name", "menutop") + " " + Attr("border", "0") + " " +
       Attr("style", "filter:Alpha(opacity=" + std::to_string(t) + "); opacity:" + Decimal(t / 100.0) + ";") + " " +
       Attr("width", w) + " " + Attr("height", h) + " " + Attr("src", UrlAttr(in.SlideoutImage)) + "></a>");
  line("</div>");
  EndPage(line, marker);
}

// The tab picture gets a fixed box of 18 by 120, so nothing is measured. The links take 120
// pixels, and shifting the whole block by -120 leaves the tab, placed at 120, at the window's left
// edge. That number recurs in the styles, SlideoutState and SlideoutExpand and has to change in
// step.
void WriteSlideoutMenuPage(std::ostream& out, const TWebPageInputs& in, TWebSizes& /*sizes*/) {
  const std::string marker = "Slideout Menu";
  TLines line(out);
  Head(line, "Slideout Menu Example");
  line(Marker("Begin", marker, "header"));
  line("<style " + Attr("type", "text/css") + ">");
  line("#master {position:absolute; width: 200px; top: 10px; left: -120px; z-index:2; visibility:visible;}");
  // The links' nested tables grow wider than their 120 pixels and reach over the tab: the tab is
  // stacked above them so that it can still be clicked.
  line("#menu   {position:absolute; width: 18px; top: 0px; left: 120px; z-index:6; visibility:visible;}");
  line("#top\t   {position:absolute; width: 120px; top: 0px; left: 0px; z-index:5; visibility:visible;}");
  line("#screen {position:absolute; width: 120px; top: 6px; left: 0px; z-index:5; visibility:visible;}");
  line("#screenlinks\t{position:absolute; width: 120px; top: 6px; left: 0px; z-index:5; visibility:visible;}");
  line("");
  line(".NavJump {font-family: arial; font-size: 10pt; color: #808080; text-decoration: none;}");
  line("a:link.NavJump {color : #808080;}");
  line("a:visited.NavJump {color : #808080;}");
  line("a:active.NavJump {text-decoration: none; color: #C0C0C0;}");
  line("a:hover.NavJump {text-decoration: none; color: #C0C0C0;}");
  line("</style>");
  line("");
  line("<script language = \"javascript\">");
  SlideoutState(line, -120);
  SlideoutMover(line, false, 30);
  SlideoutExpand(line, -120, 10, std::string());
  // The menu follows scrolling unconditionally; FixScroll is not read here.
  SlideoutFixY(line);
  line("</script>");
  line(Marker("End", marker, "header", "Created"));
  line("</head>");
  line(Marker("Begin", marker, "body"));
  line(kSlideoutBody);
  line("<div " + Attr("id", "master") + ">");
  line("<div " + Attr("id", "menu") + ">");
  line("<table " + Attr("border", "0") + " " + Attr("width", "18") + " " + Attr("cellspacing", "0") + " " +
       Attr("cellpadding", "0") + ">");
  line("<tr>");
  line("<td " + Attr("width", "100%") + "><a " + Attr("href", "javascript:expand()") + " " +
       Attr("onfocus", "this.blur()") + "><img " + Attr("name", "menutop") + " " + Attr("border", "0") + " " +
       Attr("width", "18") + " " + Attr("height", "120") + " " + Attr("src", UrlAttr(in.FirstImage)) + "></a></td>");
  line("</tr>");
  line("</table>");
  line("</div>");
  line("<div " + Attr("id", "top") + "></div>");
  line("<div " + Attr("id", "screen") + "></div>");
  line("<div " + Attr("id", "screenlinks") + ">");
  line("<table " + Attr("border", "0") + " " + Attr("width", "120") + " " + Attr("cellspacing", "0") + " " +
       Attr("cellpadding", "5") + ">");
  line("<tr " + Attr("bordercolor", "#FF6633") + ">");
  line("<td>");
  line("<table " + Attr("border", "0") + " " + Attr("width", "120") + " " + Attr("cellspacing", "0") + " " +
       Attr("cellpadding", "5") + " " + Attr("bgcolor", "#808080") + ">");
  line("<tr>");
  line("<td>");
  line("<table " + Attr("border", "0") + " " + Attr("width", "120") + " " + Attr("cellspacing", "1") + " " +
       Attr("cellpadding", "5") + ">");
  for (int i = 1; i <= 3; ++i) {
    const std::string n = std::to_string(i);
    line("<tr " + Attr("bgcolor", "#FF9933") + "><td><a " + Attr("class", "NavJump") + " " +
         Attr("href", "your_link_here" + n + ".html") + "><b>Menu Item " + n + "</b></a></td></tr>");
  }
  line("</table>");
  line("</td>");
  line("</tr>");
  line("</table>");
  line("</td>");
  line("</tr>");
  line("</table>");
  line("</div>");
  line("</div>");
  EndPage(line, marker);
}

void WriteZoomImagePage(std::ostream& out, const TWebPageInputs& in, TWebSizes& sizes) {
  const std::string marker = "Zoom Image";
  sizes = TWebSizes{};
  MeasureOrKeep(in.FirstImage, sizes);
  TLines line(out);
  Head(line, "Zoom Image Example");
  line(Marker("Begin", marker, "header"));
  line("<script language=\"JavaScript\">");
  line("var zoomwin=\"\";");
  line("var navappname=navigator.appName.indexOf(\"Netscape\");");
  line("var navappver=parseInt(navigator.appVersion);");
  line("");
  line("function zoom(pname) {");
  line("  if ((navappname != -1 && navappver >= 3) || navappver >= 4) {");
  // While the zoom window is open, a further click changes nothing; once it has been closed, a new
  // one is made.
  line("    if (!zoomwin || zoomwin.closed) {");
  line("      var zoomwidth=" + std::to_string(sizes.Width) + "*2;  // change zoom window width");
  line("      var zoomheight=" + std::to_string(sizes.Height) + "*2;  // change zoom window height");
  // The window leaves room around the picture: one of 320 by 200 is drawn at 640 by 400 in a
  // window of 660 by 425.
  line(
      "      zoomwin=window.open(\"\",\"zoomindex\",'width='+ (zoomwidth+20)+ ',height='+ (zoomheight+25)+ "
      "',resizable');");
  line(
      "      zoomwin.document.write('<html><body><img src=\"'+pname+'\" width=\"'+zoomwidth+'\" "
      "height=\"'+zoomheight+'\" border=\"0\"></body></html>');");
  line("      zoomwin.document.close();");
  line("    }");
  line("  }");
  line("}");
  line("</script>");
  line(Marker("End", marker, "header"));
  line("</head>");
  line("<body>");
  line(Marker("Begin", marker, "body"));
  // The address passes three readers: the HTML parser, the browser's percent-decoding of a script
  // address, and the script itself. WebUrl, WebJsString and WebHtmlText are applied in that order,
  // so that "my cat.png" reaches zoom as "my%20cat.png", still encoded for use as an image
  // address.
  line("<a " + Attr("href", WebHtmlText("JavaScript: zoom('" + UrlJs(in.FirstImage) + "')")) + " " +
       Attr("onmouseover", "window.status='Click to zoom in'; return true;") + " " +
       Attr("onmouseout", "window.status=''") + "><img " + Attr("src", UrlAttr(in.FirstImage)) + " " +
       Attr("border", "0") + " " + Attr("alt", "Click to zoom in") + " " +
       Attr("onload", "w=this.width; h=this.height;") + "></a>");
  line(Marker("End", marker, "body"));
  line("</body>");
  line("</html>");
}

// Lays the pictures out in a table, row by row, with a link from each thumbnail to its original.
// The thumbnail files are plain copies, and the width and height attributes do the shrinking.
// Copies are made while the page is being built, so after a failed copy the earlier ones stay on
// disk though no page is written.
void WriteThumbnailAlbumPage(std::ostream& out, const TWebPageInputs& in, TWebSizes& /*sizes*/) {
  const std::string marker = "Thumbnail Album";
  const int32_t columns = std::max(1, in.Columns);
  const auto count = static_cast<int32_t>(in.Images.size());
  // Rounds up: 7 pictures in 3 columns give 2 full rows and 1 more. The division needs the lower
  // bound of one column set above.
  const int32_t rows = count / columns + (count % columns != 0 ? 1 : 0);
  TLines line(out);
  Head(line, "Thumbnail Example");
  line("</head>");
  line("<body>");
  line(Marker("Begin", marker, "body"));
  line("<table " + Attr("border", in.ThumbBorder ? "1" : "0") + " " + Attr("cellpadding", "5") + " " +
       Attr("cellspacing", "5") + " " + Attr("width", "100%") + " " + Attr("align", "center") + ">");
  line("<caption>Thumbnail Album</caption>");
  int32_t k = 0;
  for (int32_t r = 0; r < rows; ++r) {
    line("<tr>");
    for (int32_t c = 0; c < columns; ++c) {
      // k numbers the cells from 1 across the rows, so picture k sits at index k - 1.
      ++k;
      std::string href, src, caption;
      if (k <= count) {
        const std::string& file = in.Images[static_cast<size_t>(k - 1)];
        const std::string thumb = ThumbnailFileName(file);
        // A picture that no longer exists is still named by the page; one that exists but cannot
        // be copied is an error.
        std::error_code ec;
        // A thumbnail that is already there is kept. The test in front matters for the error too,
        // because copy_file also returns false when skip_existing makes it skip.
        if (std::filesystem::exists(file, ec) && !std::filesystem::exists(thumb, ec) &&
            !std::filesystem::copy_file(file, thumb, std::filesystem::copy_options::skip_existing, ec))
          throw EInOutError("Cannot copy " + file + " to " + thumb + ": " + ec.message(), ec.value());
        href = UrlAttr(file);
        src = UrlAttr(thumb);
        caption = WebHtmlText(WebFileNamePart(file));
      }
      line("<td><center>Image " + std::to_string(k) + "<br /><a " + Attr("href", href) + "><img " + Attr("src", src) +
           " " + Attr("width", std::to_string(in.ThumbWidth)) + " " + Attr("height", std::to_string(in.ThumbHeight)) +
           " " + Attr("align", "absmiddle") + " " + Attr("border", "0") + "></a><br />" + caption + "</center></td>");
    }
    line("</tr>");
  }
  line("</table>");
  line(Marker("End", marker, "body"));
  line("</body>");
  line("</html>");
}

void WriteWebEffectPage(TWebEffect effect, const std::string& fileName, const TWebPageInputs& in) {
  std::ostringstream page;
  TWebSizes sizes;
  switch (effect) {
    case TWebEffect::ButtonRollover: WriteButtonRolloverPage(page, in, sizes); break;
    case TWebEffect::RandomImages: WriteRandomImagesPage(page, in, sizes); break;
    case TWebEffect::SlideShow: WriteSlideShowPage(page, in, sizes); break;
    case TWebEffect::SlideoutMenu: WriteSlideoutMenuPage(page, in, sizes); break;
    case TWebEffect::SlideoutImage: WriteSlideoutImagePage(page, in, sizes); break;
    case TWebEffect::Watermark: WriteWatermarkPage(page, in, sizes); break;
    case TWebEffect::ZoomImage: WriteZoomImagePage(page, in, sizes); break;
    case TWebEffect::ThumbnailAlbum: WriteThumbnailAlbumPage(page, in, sizes); break;
  }
  const std::string bytes = page.str();
  // QSaveFile writes to a temporary file and puts it in the target's place at commit. If opening,
  // writing or committing fails, an existing page keeps its old content. A short write counts as a
  // failure, so commit is not reached with part of a page.
  QSaveFile file(QString::fromStdString(fileName));
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()) ||
      !file.commit())
    throw EInOutError("Cannot write " + fileName + ": " + file.errorString().toStdString(), 29);
}

}  // namespace brm
