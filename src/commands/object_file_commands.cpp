// The object-file commands (see object_file_commands.h).
#include "commands/object_file_commands.h"

#include <sys/stat.h>

#include <QFileInfo>
#include <QGuiApplication>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>

#include "codecs/format_table.h"
#include "commands/command_table.h"
#include "commands/file_menu.h"
#include "document/document_host.h"
#include "document/edit_target.h"
#include "document/painting_host.h"
#include "document/tool_state.h"
#include "platform/arith.h"
#include "platform/exceptions.h"
#include "platform/file_names.h"
#include "platform/file_paths.h"
#include "platform/file_write.h"
#include "raster/text_render.h"
#include "shared/dialogs/ask.h"
#include "shared/shared_routines.h"

namespace brm {

// Counts are clamped to the layer's limits when a record is filled, and PlaceRecord copies a
// record's faces into the layer without a bound of its own. Both directions therefore need the two
// sets of limits to be equal.
static_assert(kObjectFileMaxPoints == kMaxObjectPoints && kObjectFileMaxStrokes == kMaxStrokes &&
                  kObjectFileMaxFaces == kMeshMaxFaces,
              "the object file's limits are the object layer's");

namespace {

// The largest object file read: far beyond any picture object the editor makes.
constexpr long kLargestObjectFile = 512L * 1024 * 1024;

// False for a folder as well as for a missing name, so callers can skip both with one test.
bool IsFile(const std::string& name) { return QFileInfo(QString::fromStdString(name)).isFile(); }

// A name without extension gets ".BRQ".
std::string WithObjectExtension(const std::string& name) { return FileExtension(name).empty() ? name + ".BRQ" : name; }

// Returns the file's bytes unchanged, or throws EInOutError when it cannot be opened, is too large
// or breaks off with a read error. The unique_ptr closes the file on the throwing paths too.
std::string ReadWholeFile(const std::string& name) {
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(name.c_str(), "rb"), &std::fclose);
  if (!f) {
    // errno is read straight after the failed fopen, before another call can overwrite it.
    const int32_t code = IOErrorCodeFromErrno(errno);
    throw EInOutError(IOErrorText(code), code);
  }
  // A file past the limit is refused before any of it is read; the count while reading still
  // holds for files that grow or report no size.
  struct stat st {};
  // A failing fstat is no error here: the check is skipped and the count in the loop takes over. A
  // file of exactly the limit, 536870912 bytes, still passes.
  if (fstat(fileno(f.get()), &st) == 0 && st.st_size > kLargestObjectFile)
    throw EInOutError(IOErrorText(kObjectFileFormatError), kObjectFileFormatError);
  std::string text;
  char buffer[65536];
  // fread returns 0 both at the end of the file and on an error, which is why ferror is asked
  // after the loop.
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f.get())) > 0;) {
    text.append(buffer, n);
    // Checked after each block, so the text exceeds the limit by at most one buffer of 65536 bytes
    // before reading stops.
    if (long(text.size()) > kLargestObjectFile)
      throw EInOutError(IOErrorText(kObjectFileFormatError), kObjectFileFormatError);
  }
  if (std::ferror(f.get())) throw EInOutError(IOErrorText(kObjectFileReadError), kObjectFileReadError);
  return text;
}

TRect TruncatedRect(const TFloatRect& l) { return {Trunc(l.Left), Trunc(l.Top), Trunc(l.Right), Trunc(l.Bottom)}; }

// The kind, rectangle, points and size of a floating piece or a selection outline, which is
// written alone; the origin pair is its top-left, never beyond 2000.
template <class TOutlineLayer>
TObjectRecord OutlineRecord(const TOutlineLayer& layer, int32_t kind, int32_t& originX, int32_t& originY) {
  // Unlike RecordOfObject, this writes the rectangle and points as the layer holds them, without
  // taking off a scroll offset. The points pushed match PointCount, which is clamped first so that
  // a bad count cannot run past the points a record may hold.
  TObjectRecord r;
  const TRect l = TruncatedRect(layer.Location());
  originX = std::min(2000, l.Left);
  originY = std::min(2000, l.Top);
  r.Kind = kind;
  r.PointCount = std::clamp(layer.PointCount, 0, kMaxObjectPoints);
  r.Left = l.Left, r.Top = l.Top, r.Right = l.Right, r.Bottom = l.Bottom;
  for (int32_t i = 0; i < r.PointCount; ++i) r.Points.push_back({layer.Points[size_t(i)].X, layer.Points[size_t(i)].Y});
  r.Width = l.Right - l.Left;
  r.Height = l.Bottom - l.Top;
  return r;
}

// A point read from a file, as the layer's point, its base point and its float copy.
template <class TOutlineLayer>
void SetReadPoint(TOutlineLayer& layer, size_t i, const TPoint& p) {
  layer.Points[i] = p;
  layer.BasePoints[i] = p;
  layer.PointsF[i] = {double(p.X), double(p.Y)};
}

// The fixed style lines of a floating piece and a selection outline.
void FixedStyle(TObjectRecord& r, int32_t strokes, int32_t state, int32_t lineWidth, int32_t centreX, int32_t centreY) {
  // Sets style fields only. Kind, rectangle, points and size from OutlineRecord stay as they are,
  // and text, pixels and stroke lengths are left to the caller.
  r.StrokeCount = strokes;
  r.State = state;
  r.Color1 = 0;
  r.Color2 = 16777215;
  r.LineWidth = lineWidth;
  r.FillAlpha = r.ShapeStyle = r.GradientStyle = r.Angle = r.ShadowDirection = r.ShadowDepth = 0;
  r.PatternFill = r.GradientFill = r.Hollow = 0;
  r.CentreX = centreX;
  r.CentreY = centreY;
  r.Opacity = 255;
  r.FontName = "MS Sans Serif";
  r.FontSize = 8;
  r.PatternFile = " ";
  r.Sides = 10;
  r.RadiusPercent = 50;
  r.TextAngle = 0;
}

// The pieces of the document that are no objects: overlays, the floating selection, markers.
bool IsSavedObject(const TEditTarget& doc, const TBitmapLayer* layer) {
  // A null layer gives false, so the result of a dynamic_cast can be passed in directly and layers
  // of other types drop out.
  return layer && layer != doc.FloatingLayer && layer != doc.BrushOverlay && layer != doc.StampOverlay &&
         layer != doc.CloneMarker && layer != doc.LightLayer;
}

// Collects the fields common to the kinds first, then adds what the kind needs: pixels for 0,
// stroke lengths for 12, faces and texture name for 25. For kind 25 it also changes the document,
// setting MeshValueCount.
TObjectRecord RecordOfObject(TEditTarget& doc, TBitmapLayer& o) {
  TObjectRecord r;
  const TBitmap32& b = *o.Bitmap();
  r.Kind = o.ObjectKind;
  // Changes the kind that is written but not the layer's own; the local kind below still comes
  // from the layer and decides how its points and data are read.
  if (doc.TextObjectPending && doc.ToolTag(tiText) == 0) r.Kind = 15;
  const int32_t kind = o.ObjectKind;
  // For kind 3 the count is of point pairs, so its limit is half the slots: a count of 4 reads 8
  // points, and doubling can never pass the slot array.
  const int32_t n = std::clamp(o.PointCount, 0, kind == 3 ? kObjectPointSlots / 2 : kMaxObjectPoints);
  r.PointCount = n;
  const TRect l = TruncatedRect(o.Location());
  // Rectangle and points share one base, the view's scroll when the object was placed, so that
  // reading puts every point back inside its rectangle.
  r.Left = l.Left - o.ScrollX;
  r.Right = l.Right - o.ScrollX;
  r.Top = l.Top - o.ScrollY;
  r.Bottom = l.Bottom - o.ScrollY;
  const int32_t pairs = kind == 3 ? 2 * n : n;
  r.Points.reserve(size_t(pairs));
  int32_t minX = 65000, minY = 65000, maxX = 0, maxY = 0;
  for (int32_t i = 0; i < pairs; ++i) {
    const TPoint p = o.Points[size_t(i)];
    minX = std::min(minX, p.X), maxX = std::max(maxX, p.X);
    minY = std::min(minY, p.Y), maxY = std::max(maxY, p.Y);
    r.Points.push_back({p.X - o.ScrollX, p.Y - o.ScrollY});
  }
  // Kinds 12 and 13 take their size from the extent of the points, not from the rectangle: X
  // values from 40 to 100 give a Width of 60. The points are measured before the scroll is taken
  // off, which makes no difference to a distance.
  if ((kind == 12 || kind == 13) && pairs > 0) {
    r.Width = maxX - minX;
    r.Height = maxY - minY;
  } else {
    // The float size is cut once here, while Left and Right were cut separately. With edges 0.6
    // and 10.5 the rectangle runs from 0 to 10, but Width is 9, so the two need not agree.
    const TFloatRect& f = o.Location();
    r.Width = Trunc(f.Right - f.Left);
    r.Height = Trunc(f.Bottom - f.Top);
  }
  // The count is in the low byte: 0x0103 counts as 3. The tighter limit for kind 12 matters
  // because the count is used below as the number of stroke lengths to copy.
  r.StrokeCount = int32_t(std::min<uint32_t>(o.StrokeCount & 0xFF, kind == 12 ? uint32_t(kMaxStrokes) : 255u));
  r.State = o.ShapeCode;
  r.Color1 = o.Color1;
  r.Color2 = o.Color2;
  r.LineWidth = b.linewidth();
  r.FillAlpha = o.FillAlpha;
  r.ShapeStyle = b.ShapeKind;
  r.GradientStyle = b.GradientStyle;
  r.Angle = b.GradientAngle;
  r.ShadowDirection = b.ShadowDirection;
  r.ShadowDepth = b.ShadowDistance;
  r.PatternFill = b.UsePattern ? 1 : 0;
  r.GradientFill = b.UseGradient ? 1 : 0;
  r.Hollow = b.Hollow ? 1 : 0;
  r.CentreX = b.GradientCenter.X;
  r.CentreY = b.GradientCenter.Y;
  r.Opacity = o.Opacity();
  r.Text = doc.TabIndex() == tabImage ? doc.TypedText : o.Text;
  r.FontName = o.Bitmap()->Font().Name();
  r.FontSize = o.Bitmap()->Font().Size();
  r.PatternFile = b.PatternFile;
  r.Sides = o.Sides;
  r.RadiusPercent = o.RadiusPercent;
  r.TextAngle = o.TextAngle;
  if (kind == 0) {
    r.BitmapWidth = b.Width();
    r.BitmapHeight = b.Height();
    // Both factors are widened before multiplying, so the pixel count of a large picture is not
    // computed in 32 bits.
    r.Pixels.assign(b.Bits(), b.Bits() + size_t(b.Width()) * size_t(b.Height()));
  } else if (kind == 12) {
    r.StrokeLengths.assign(o.StrokeLengths.begin(), o.StrokeLengths.begin() + r.StrokeCount);
  } else if (kind == 25) {
    const int32_t faces = std::clamp(o.Mesh.FaceCount, 0, kMeshMaxFaces);
    // A mesh of 30 faces stores 9 values a face, three vertices of three coordinates; other meshes
    // store 12, four vertices. Value 7 is thus vertex 2, coordinate 1. PlaceRecord applies the
    // same rule when reading, so the two must change together.
    doc.MeshValueCount = faces == 30 ? 9 : 12;
    r.Faces.resize(size_t(faces));
    for (int32_t i = 0; i < faces; ++i) {
      const MeshFace& face = o.Mesh.ModelFaces[size_t(i)];
      r.Faces[size_t(i)].VertexCount = face.VertexCount;
      for (int32_t v = 0; v < doc.MeshValueCount; ++v) r.Faces[size_t(i)].Reals.push_back(face.Vertices[v / 3][v % 3]);
    }
    r.TextureFile = o.MeshName;
  }
  return r;
}

// The layer and view state an object takes from the record's style lines.
void TakeRecordStyle(TEditTarget& doc, TBitmapLayer& o, const TObjectRecord& r) {
  // Applies the style to three places: the layer, its bitmap and, for the typed text, the
  // document. PlaceRecord uses it for records of the current layout only.
  TBitmap32& b = *o.Bitmap();
  o.StrokeCount = uint32_t(r.StrokeCount) & 0xFF;
  o.ShapeCode = r.State;
  o.Color1 = r.Color1;
  o.Color2 = r.Color2;
  o.LineWidth = r.LineWidth;
  o.FillAlpha = r.FillAlpha;
  b.ShapeKind = r.ShapeStyle;
  b.GradientStyle = r.GradientStyle;
  b.GradientAngle = r.Angle;
  b.ShadowDirection = r.ShadowDirection;
  b.ShadowDistance = r.ShadowDepth;
  // The three flags count as set only for exactly 1; another number in the file turns them off.
  b.UsePattern = r.PatternFill == 1;
  b.UseGradient = r.GradientFill == 1;
  b.Hollow = r.Hollow == 1;
  b.GradientCenter = {r.CentreX, r.CentreY};
  o.SetOpacity(r.Opacity);
  o.Text = r.Text;
  doc.TypedText = r.Text;
  // The option font goes in first and supplies what the record does not carry; the record's name
  // and size then replace its own. In the other order Assign would overwrite them.
  if (doc.Painting) b.Font().Assign(doc.Painting->Options().Font);
  b.Font().SetName(r.FontName);
  b.Font().SetSize(r.FontSize);
  // A pattern that cannot be loaded leaves the object without it, keeping the name.
  try {
    b.SetPatternFile(r.PatternFile);
  } catch (const Exception&) {
    b.PatternFile = r.PatternFile;
  }
  o.Sides = r.Sides;
  o.RadiusPercent = r.RadiusPercent;
  o.TextAngle = r.TextAngle;
  // Clamped before the cast to 16 bits, where 70000 would wrap to 4464 and -1 would become 65535.
  // The layer's LineWidth above keeps the number as read.
  b.Setlinewidth(uint16_t(std::clamp(r.LineWidth, 0, 65535)));
}

// The tool fields are set after the button press, so that both end at 6 whatever the press leaves
// in them.
void TakePointerTool(TEditTarget& doc) {
  doc.Host()->PressToolButton(tiPointer);
  doc.CurrentTool = doc.ToolVariant = 6;
}

// The view's top-left in image pixels and its scroll positions.
struct TPlacement {
  // Origin is where new objects are put; Scroll is kept unscaled for the layer's ScrollX and
  // ScrollY, which RecordOfObject later subtracts.
  TPoint Origin;
  TPoint Scroll;
};

TPlacement PlacementOf(const TEditTarget& doc) {
  const TPoint scroll = doc.ScrollPosition();
  // A zoom of zero or less counts as 1, which avoids dividing by zero. A scroll of 300 at zoom 2
  // gives an origin of 150.
  const double z = doc.Zoom > 0 ? doc.Zoom : 1.0;
  return {{Trunc(scroll.X / z), Trunc(scroll.Y / z)}, scroll};
}

// One record as a new object layer of the document; nullptr for a record that makes none.
TBitmapLayer* PlaceRecord(TCommandHost& host, TEditTarget& doc, const TObjectRecord& r, const TPlacement& at) {
  // Works in stages: create the layer from a bounded rectangle, fill points and style, build the
  // picture by kind, then show and place it. A null result is no error; the caller goes on with
  // the next record.
  if (r.Kind < 0) return nullptr;
  // A scene object is made in its dialog; a file's record of one can only be a picture.
  const int32_t kind = r.Kind == 18 ? 0 : r.Kind;
  // OldKind of zero or more marks a record of the old layout. It gives the layer its points,
  // stroke count, colours and line width, and skips the rebuilding of pixels, faces and text
  // below.
  const bool old = r.OldKind >= 0;
  TRect rect{r.Left, r.Top, r.Right, r.Bottom};
  // This old kind takes the background's size, centred on the record's Left and Top. With Left 500
  // and a background 400 wide the rectangle runs from 300 to 700; adding the full width, not twice
  // the half, keeps odd sizes exact.
  if (old && r.OldKind == 6 && doc.ImageLayerCount() > 0) {
    const TBitmap32& background = *doc.ImageLayer(0)->Bitmap();
    const int32_t w = background.Width(), h = background.Height();
    rect = {r.Left - w / 2, r.Top - h / 2, r.Left - w / 2 + w, r.Top - h / 2 + h};
  }
  if (old && r.OldKind == 12 && doc.Painting) doc.Painting->Build3DObject(&doc);
  // The layer's first picture is the view under the rectangle: never more than the view holds,
  // whatever size the file claims (the place comes from the record afterwards).
  const TBitmap32* view = doc.DrawBitmap();
  // A missing or empty view counts as one pixel, so the lower bound of the clamps below never
  // exceeds the upper one, which std::clamp requires.
  const int32_t viewW = view ? std::max(view->Width(), 1) : 1, viewH = view ? std::max(view->Height(), 1) : 1;
  // With a view 800 wide, a claimed width of 5000 becomes 800 and one of -5000 becomes -800: a
  // reversed rectangle keeps its direction.
  const TSize bounded{std::clamp(rect.Right - rect.Left, -viewW, viewW),
                      std::clamp(rect.Bottom - rect.Top, -viewH, viewH)};
  rect.Right = rect.Left + bounded.cx;
  rect.Bottom = rect.Top + bounded.cy;
  TBitmapLayer* o = doc.CreateObjectLayer(kind, rect);
  if (!o) return nullptr;
  o->PointCount = r.PointCount;
  for (size_t i = 0; i < r.Points.size() && i < size_t(kObjectPointSlots); ++i) {
    TPoint p{r.Points[i].X, r.Points[i].Y};
    // Moves a point from the record's base to the new place. With a saved Left of 20 and an origin
    // of 50, a point at 30 goes to 60, still 10 from the left edge. Kind 3 keeps its points as
    // read.
    if (kind != 3) p = {p.X - r.Left + at.Origin.X, p.Y - r.Top + at.Origin.Y};
    SetReadPoint(*o, i, p);
  }
  // LOB_VISIBLE is left out while the picture is being built; the options set after the branches
  // add it.
  o->SetLayerOptions(LOB_GDI_OVERLAY | LOB_MOUSE_EVENTS);
  TBitmap32& b = *o->Bitmap();
  if (old) {
    o->StrokeCount = uint32_t(r.StrokeCount) & 0xFF;
    o->Color1 = r.Color1;
    o->Color2 = r.Color2;
    o->LineWidth = r.LineWidth;
    b.Setlinewidth(uint16_t(std::clamp(r.LineWidth, 0, 65535)));
  } else {
    TakeRecordStyle(doc, *o, r);
    // Wipes the piece of the view that the new layer started with, before the branches below draw
    // the object's own content. Old records skip this and keep that picture.
    b.Clear(0);
  }
  // The size is set before the copy so that the bitmap has room, and the copy relies on Pixels
  // holding no more than BitmapWidth times BitmapHeight values. The base bitmap, where there is
  // one, receives the same picture.
  if (kind == 0 && !old) {
    b.SetSize(r.BitmapWidth, r.BitmapHeight);
    std::copy(r.Pixels.begin(), r.Pixels.end(), b.Bits());
    if (o->BaseBitmap) o->BaseBitmap->Assign(&b);
  } else if (kind == 12) {
    o->SetSelected(true);
    TakePointerTool(doc);
    // Stops at the shorter of the two lists, so lengths beyond the layer's own array are dropped.
    for (size_t s = 0; s < r.StrokeLengths.size() && s < o->StrokeLengths.size(); ++s)
      o->StrokeLengths[s] = r.StrokeLengths[s];
  } else if (kind == 25 && !old) {
    const int32_t faces = int32_t(r.Faces.size());
    doc.MeshValueCount = faces == 30 ? 9 : 12;
    o->Mesh.FaceCount = faces;
    for (int32_t i = 0; i < faces; ++i) {
      MeshFace& face = o->Mesh.ModelFaces[size_t(i)];
      face.VertexCount = r.Faces[size_t(i)].VertexCount;
      // The bound of 12 keeps v / 3 within four vertices, however many values the record holds for
      // the face.
      for (size_t v = 0; v < r.Faces[size_t(i)].Reals.size() && v < 12; ++v)
        face.Vertices[v / 3][v % 3] = float(r.Faces[size_t(i)].Reals[v]);
    }
    o->MeshName = r.TextureFile;
    o->Mesh.Position[0] = o->Mesh.Position[1] = 0;
    o->Mesh.Position[2] = -10;
    o->SetSelected(true);
    TakePointerTool(doc);
    // The bitmap gets its size before the mesh is rendered into it: at least one pixel, at most
    // the view. A saved Width of 0 becomes 1.
    b.SetSize(std::clamp(r.Width, 1, viewW), std::clamp(r.Height, 1, viewH));
    host.RenderObjectMesh(doc, *o);
  } else if ((kind == 15 || kind == 16) && !old) {
    // The painting options take over the record's radius and angle too, so they match the text
    // object just read.
    if (doc.Painting) {
      doc.Painting->Options().TextRadius = r.RadiusPercent;
      doc.Painting->Options().TextAngle = r.TextAngle;
    }
    o->SecondParam = r.TextAngle;
    b.SetSize(std::clamp(r.Width, 0, viewW), std::clamp(r.Height, 0, viewH));
    if (TBitmap32* draw = doc.DrawBitmap()) draw->Font().Assign(b.Font());
    TRect measured = rect;
    doc.MeasureText(b, r.Text, measured, kind);
    // Holds only until the end of the method, where the saved Width and Height give the final
    // rectangle.
    o->SetLocation({float(measured.Left), float(measured.Top), float(measured.Right), float(measured.Bottom)});
    if (kind == 15) {
      // A text measured as empty still gets one pixel, so that drawing and the copy to the base
      // bitmap have a picture to work on.
      if (b.Empty()) b.SetSize(1, 1);
      RenderText(b, 0, 0, r.Text, 0, r.Color1, r.Color2, r.Hollow == 1);
      if (!o->BaseBitmap) o->BaseBitmap = std::make_unique<TBitmap32>();
      o->BaseBitmap->Assign(&b);
    } else {
      TRect bounds{};
      DrawFilledText(b, r.RadiusPercent, r.TextAngle, r.Text, 1, r.Color1, r.Color2, false, bounds);
    }
  }
  // Shown, taking the mouse, selected and placed at the view's top-left at its saved size.
  o->Zoom = doc.Zoom;
  o->SetLayerOptions(LOB_VISIBLE | LOB_GDI_OVERLAY | LOB_MOUSE_EVENTS);
  doc.AttachObjectLayerEvents(*o);
  o->SetSelected(true);
  if (doc.Painting) {
    const TPaintingOptions& opts = doc.Painting->Options();
    o->GridX = opts.GridX;
    o->GridY = opts.GridY;
    o->SnapToGrid = opts.SnapToGridItem;
  }
  // The size comes from the record, not from the bitmap, which may have been cut down to the view.
  // An origin of 150 and a Width of 60 give 150 to 210. The scroll set next is the base a later
  // save takes off again.
  o->SetLocation({float(at.Origin.X), float(at.Origin.Y), float(at.Origin.X + r.Width), float(at.Origin.Y + r.Height)});
  o->ScrollX = at.Scroll.X;
  o->ScrollY = at.Scroll.Y;
  // Pending events run here, between two objects of a file, so the layer has to be complete and
  // placed before this call.
  doc.Host()->ProcessMessages();
  return o;
}

}  // namespace

// The three sources exclude one another: a floating piece or a selection outline is returned
// alone, and the object layers are looked at only when there is neither. The origin starts at zero
// and stays so when nothing is written.
std::vector<TObjectRecord> ObjectRecordsOf(TEditTarget& doc, bool withImage, int32_t& originX, int32_t& originY) {
  std::vector<TObjectRecord> records;
  originX = originY = 0;
  if (TBitmapLayer* floating = doc.FloatingLayer) {
    TObjectRecord r = OutlineRecord(*floating, 0, originX, originY);
    FixedStyle(r, 0, 8, 5, 55, 50);
    const TBitmap32& b = *floating->Bitmap();
    r.BitmapWidth = b.Width();
    r.BitmapHeight = b.Height();
    r.Pixels.assign(b.Bits(), b.Bits() + size_t(b.Width()) * size_t(b.Height()));
    records.push_back(std::move(r));
    return records;
  }
  if (TRubberbandLayer* band = doc.RubberBand) {
    TObjectRecord r = OutlineRecord(*band, 12, originX, originY);
    FixedStyle(r, 1, 7, 1, 50, 55);
    r.Text = "as";
    // The outline is one stroke holding the whole point list, which has to agree with the stroke
    // count of 1 above: 37 points give the single length 37.
    r.StrokeLengths = {r.PointCount};
    records.push_back(std::move(r));
    return records;
  }
  TLayerCollection* layers = doc.ViewLayers();
  if (!layers) return records;
  std::vector<TBitmapLayer*> objects;
  // Starts at 2 to pass over the two overlays at the bottom of the view, and keeps the view's
  // order.
  for (int32_t i = 2; i < layers->Count(); ++i)
    if (auto* o = dynamic_cast<TBitmapLayer*>(layers->Items(i)); IsSavedObject(doc, o)) objects.push_back(o);
  // The reference object: the last counted one (the selected ones, every one with the image)
  // that is no 3D object.
  TBitmapLayer* reference = nullptr;
  for (TBitmapLayer* o : objects)
    if ((o->Selected() || withImage) && o->ObjectKind != 25) reference = o;
  // Starting at 2000 limits the origin to 2000, as OutlineRecord does for the pieces written
  // alone.
  int32_t minLeft = 2000, minTop = 2000;
  // Without the image, a selected object that belongs to another tab is left out unless it is the
  // reference object.
  for (TBitmapLayer* o : objects) {
    // With the image every object is kept: a deselected one would be lost with the picture.
    const bool written = withImage || (o->Selected() && (o->OwnTab == tabObjects || o == reference));
    if (!written) continue;
    records.push_back(RecordOfObject(doc, *o));
    minLeft = std::min(minLeft, records.back().Left);
    minTop = std::min(minTop, records.back().Top);
  }
  // Without records the origin stays 0, 0 instead of taking the start value 2000.
  if (!records.empty()) originX = minLeft, originY = minTop;
  return records;
}

// Errors derived from Exception end here as a message, so SaveImageandObjects1Click, which calls
// this, is not told whether the objects were written.
void SaveObject1Click(TCommandHost& host) {
  try {
    TEditTarget* doc = host.ActiveTarget();
    const bool withImage = host.ObjectsWithImage();
    std::string name;
    if (withImage) {
      if (!doc) return;
      name = ReplaceExtension(doc->FileName(), ".brq");
    } else {
      TSaveRequest request;
      request.Title = "Save Object as...";
      request.InitialDir = host.ObjectFolder();
      request.FileName = "UNTITLED.BRQ";
      const bool selector = host.UsesFileSelectors();
      request.Filter = FileFilter(selector ? TFileFilter::ObjectSaveSelector : TFileFilter::ObjectFileDialog);
      if (!host.ChooseSaveName(request) || request.FileName.empty()) return;
      name = request.FileName;
      if (!selector) host.SetObjectFolder(ExtractDir(name));
    }
    name = WithObjectExtension(name);
    // Asked after the extension is added, so the question concerns the name really written: "tree"
    // is checked as "tree.BRQ".
    if (FileExistsAny(name) && !AskYesNo("Save Object", "Replace existing: " + name + "?")) return;
    if (!doc) return;
    int32_t originX = 0, originY = 0;
    const std::vector<TObjectRecord> records = ObjectRecordsOf(*doc, withImage, originX, originY);
    // The whole text is built in memory before the file is touched; an error while collecting the
    // records leaves an existing file as it was.
    const std::string text = WriteObjectFile(originX, originY, records);
    int error = 0;
    if (!ReplaceFileContents(name, text.data(), text.size(), 0644, &error)) {
      const int32_t code = IOErrorCodeFromErrno(error);
      throw EInOutError(IOErrorText(code), code);
    }
  } catch (const Exception& e) {
    ShowExceptionMessage(e);
  }
}

// A file that cannot be opened, or that the reader refuses on construction, throws before anything
// in the document changes. Errors after that point go through finish first.
void ReadObjectFileInto(TCommandHost& host, TEditTarget& doc, const std::string& fileName) {
  TObjectFileReader reader(ReadWholeFile(fileName), doc.PointCount);
  const TPlacement at = PlacementOf(doc);
  TBitmapLayer* last = nullptr;
  // The old selection is cleared only once a first record has been read, so a file without records
  // leaves it alone. Objects placed later must not clear it again, or the earlier ones of the same
  // file would be deselected.
  bool first = true;
  // What follows each file, also when it broke off: the objects read so far stay, the pointer
  // tool takes them.
  auto finish = [&] {
    if (last && doc.Painting) doc.Painting->WorkImage().Assign(last->Bitmap());
    doc.ShowArrowCursor();
    doc.SetSurfaceVisible(false);
    TakePointerTool(doc);
    if (last && last->ObjectKind == 12)
      doc.ShowObjectProperties(0, 0, last);
    else
      doc.UpdateToolState();
    doc.RepaintView();
  };
  try {
    TObjectRecord r;
    while (reader.Next(r)) {
      if (first) {
        first = false;
        if (TLayerCollection* layers = doc.ViewLayers())
          for (int32_t i = 0; i < layers->Count(); ++i) {
            if (auto* o = dynamic_cast<TBitmapLayer*>(layers->Items(i))) o->SetSelected(false);
            if (auto* band = dynamic_cast<TRubberbandLayer*>(layers->Items(i))) band->SetSelected(false);
          }
      }
      if (TBitmapLayer* o = PlaceRecord(host, doc, r, at)) last = o;
    }
  } catch (...) {
    // Runs the same closing steps as a complete read, then passes the original exception on with
    // its type unchanged.
    finish();
    throw;
  }
  finish();
}

// One try block covers the whole list, so the first file that fails ends the loop and the names
// after it are not read.
void LoadObjectFiles(TCommandHost& host, TEditTarget* doc) {
  try {
    std::vector<std::string> names;
    if (host.ObjectsWithImage()) {
      if (!doc) return;
      const std::string name = ReplaceExtension(doc->FileName(), ".brq");
      // An image without an object file beside it is the ordinary case and gives no message.
      if (!IsFile(name)) return;
      names.push_back(name);
    } else {
      if (!host.ChooseOpenFiles("Open Object...", host.ObjectFolder(), FileFilter(TFileFilter::ObjectOpenSelector),
                                FileFilter(TFileFilter::ObjectFileDialog), true, names))
        return;
      if (!host.UsesFileSelectors() && !names.empty()) host.SetObjectFolder(ExtractDir(names.front()));
    }
    for (std::string name : names) {
      name = WithObjectExtension(name);
      // Names with a different extension are passed over silently: "tree" was completed to
      // "tree.BRQ" above, but "tree.txt" is skipped. The extension is compared in upper case, so
      // ".brq" passes too.
      if (UpperExtension(name) != ".BRQ" || !IsFile(name) || !doc) continue;
      ReadObjectFileInto(host, *doc, name);
    }
  } catch (const Exception& e) {
    ShowExceptionMessage(e);
  }
}

void LoadObject1Click(TCommandHost& host) { LoadObjectFiles(host, host.ActiveTarget()); }

void SaveImageandObjects1Click(TCommandHost& host) {
  TEditTarget* doc = host.ActiveTarget();
  if (!doc || doc->IsAnimation != 0) return;
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  // The flag makes SaveObject1Click take its name from the document and write unselected objects
  // too. It has to be set before that call and must not outlast this command, or a plain Save
  // Object would behave the same way.
  host.SetObjectsWithImage(true);
  struct TRestore {
    TCommandHost& Host;
    // The destructor clears the flag and the wait cursor on the early return below as well as when
    // a save throws.
    ~TRestore() {
      Host.SetObjectsWithImage(false);
      QGuiApplication::restoreOverrideCursor();
    }
  } restore{host};
  SaveActiveDocument(host, smSave);
  // The objects go beside the picture's file: a picture that was never saved has none.
  if (ExtractDir(doc->FileName()).empty()) return;
  SaveObject1Click(host);
  // Deselects the objects whether or not their file was written, as after a declined replacement.
  if (TLayerCollection* layers = doc->ViewLayers())
    for (int32_t i = 2; i < layers->Count(); ++i)
      if (auto* o = dynamic_cast<TBitmapLayer*>(layers->Items(i)); IsSavedObject(*doc, o)) o->SetSelected(false);
  doc->RepaintView();
}

void ShapeFromObjectFile(TCommandHost& host, TEditTarget& doc) {
  TRubberbandLayer* band = doc.RubberBand;
  if (!band) return;
  // After this call the local band pointer is dangling, so both users return at once.
  auto drop = [&doc] {
    delete doc.RubberBand;
    doc.RubberBand = nullptr;
    doc.RepaintView();
  };
  std::vector<std::string> names;
  if (!host.ChooseOpenFiles("Open Object...", host.ObjectFolder(), FileFilter(TFileFilter::ShapeSelector),
                            FileFilter(TFileFilter::ShapeDialog), true, names)) {
    drop();
    return;
  }
  if (!host.UsesFileSelectors() && !names.empty()) host.SetObjectFolder(ExtractDir(names.front()));
  // Taken before the loop, which moves the outline to 0, 0. With several files chosen, each is
  // positioned against the original rectangle and the last one read stays.
  const TRect reference = TruncatedRect(band->Location());
  try {
    for (std::string name : names) {
      name = WithObjectExtension(name);
      if (!IsFile(name)) continue;
      TObjectFileReader reader(ReadWholeFile(name), doc.PointCount);
      TObjectRecord r;
      reader.ReadOutline(r);
      const TPoint scroll = doc.ScrollPosition();
      band->SetLocation({0.0f, 0.0f, float(r.Right - r.Left), float(r.Bottom - r.Top)});
      band->Zoom = band->OldZoom = doc.Zoom;
      band->ScrollX = scroll.X;
      band->ScrollY = scroll.Y;
      doc.AttachBandEvents(*band);
      band->PointCount = r.PointCount;
      if (reader.CurrentLayout()) {
        for (size_t i = 0; i < r.Points.size() && i < band->Points.size(); ++i) {
          // Shifts the outline so that its top-left falls on the old one: a point at 30 with a
          // record Left of 20 and a reference Left of 100 goes to 110.
          const TPoint p{r.Points[i].X + reference.Left - r.Left, r.Points[i].Y + reference.Top - r.Top};
          SetReadPoint(*band, i, p);
        }
        band->StrokeCount = uint8_t(r.StrokeCount);
        band->ShapeCode = 6;
        band->SetLayerOptions(LOB_VISIBLE | LOB_GDI_OVERLAY | LOB_MOUSE_EVENTS);
      }
    }
  } catch (const Exception&) {
    // A failure drops the outline without a message, even if an earlier file of the list had been
    // read.
    drop();
    return;
  }
  doc.RepaintView();
}

bool SaveObjectAllowed(const TCommandState& state) {
  const TEditTarget* doc = state.Active;
  if (!doc || doc->TabIndex() != tabObjects || !doc->ViewLayers()) return false;
  const TLayerCollection* layers = doc->ViewLayers();
  // Walks from the top down and lets the first selected object decide: a selected 3D object
  // beneath another selected object does not disable the command.
  for (int32_t i = layers->Count() - 1; i >= 1; --i)
    if (auto* o = dynamic_cast<TBitmapLayer*>(layers->Items(i)); o && o->Selected())
      return o->ObjectKind != 25 && o->ObjectKind != 30;
  return false;
}

// Compares positions, so it depends on the order of the tab constants: a tab placed before
// tabObjects would be allowed as well.
bool OpenObjectAllowed(const TCommandState& state) { return state.Active && state.Active->TabIndex() <= tabObjects; }

bool SaveImageWithObjectsAllowed(const TCommandState& state) {
  return state.Active && state.Active->ViewLayers() && state.Active->ViewLayers()->Count() > 2;
}

}  // namespace brm
