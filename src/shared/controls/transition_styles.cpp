/*
 * Draws single frames of numbered transitions from the old image, held on the screen, to a new
 * picture. TransitionQuantities turns a percentage into pixel extents, and ApplyTransitionStyle
 * uses them to draw pieces, build a clip region or change pixels directly, depending on the
 * style's kind. Its result must then go to FinishTransitionFrame with the same frame quantities,
 * because the last piece or the clipped picture is drawn only there. The irregular styles also
 * share the random generator's running state, so the number and order of draws affect what
 * appears.
 */
#include "shared/controls/transition_styles.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/arith.h"
#include "raster/bitmap32.h"
#include "raster/gradient.h"
#include "raster/random.h"

namespace brm {

namespace {

TCanvasRect CR(const TRect& r) { return {r.Left, r.Top, r.Right, r.Bottom}; }

// One piece of a copy style along one axis: destination and source edges, and whether the
// destination's edges are exchanged (a mirrored copy).
struct TSpan {
  int32_t dl, dr, sl, sr;
  bool mirrored = false;
};

// The pieces of horizontal copy style k (1..17) for the extent x of a side of length W; the last
// piece is the one left for the finishing step.
std::vector<TSpan> AxisPieces(int32_t k, int32_t W, int32_t x) {
  // With equal source and destination the picture stays in place and is merely uncovered; the
  // other helper fits the whole side into the given span. For W = 100 and x = 30, style 1 squeezes
  // 0..100 into 70..100, while style 3 slides it in unscaled at 70..170.
  auto same = [](int32_t l, int32_t r) { return TSpan{l, r, l, r}; };
  auto whole = [W](int32_t l, int32_t r) { return TSpan{l, r, 0, W}; };
  // The curl's strip: narrow at both ends of the run, a tenth of the side in between.
  int32_t f = W / 10;
  // For W = 100 the strip is 5 wide at x = 10, 10 wide at x = 50 and 5 wide again at x = 90. It
  // therefore grows from nothing and vanishes at the end.
  if (x < W / 5)
    f = x / 2;
  else if (x + W / 5 > W)
    f = (W - x) / 2;
  switch (k) {
    case 1: return {whole(W - x, W)};
    case 2: return {whole(0, x)};
    case 3: return {whole(W - x, 2 * W - x)};
    case 4: return {whole(x - W, x)};
    case 5: return {same(0, x)};
    case 6: return {same(W - x, W)};
    // The source grows while the destination shrinks to the side: with W = 100 and x = 25, the
    // first 25 pixels are stretched over 0..175, and at x = 100 both are 0..100.
    case 7: return {{0, 2 * W - x, 0, x}};
    case 8: return {{x - W, W, W - x, W}};
    case 9: return {{x - W, 2 * W - x, (W - x) / 2, (W + x) / 2}};
    case 10: return {whole((W - x) / 2, (W + x) / 2)};
    case 11: return {same((W - x) / 2, (W + x) / 2)};
    case 12: return {same(0, x / 2 + 1), same(W - x / 2 - 1, W)};
    case 13: return {{0, x / 2 + 1, 0, W / 2 + 1}, {W - x / 2 - 1, W, W / 2, W}};
    // The extra pixel makes the halves overlap. With W = x = 101 they are 0..51 and 50..101;
    // without it column 50 would stay uncovered.
    case 14: return {{x, x + f, x + f, x + 2 * f, true}, same(0, x)};
    case 15: return {{W - x - f, W - x, W - x - 2 * f, W - x - f, true}, same(W - x, W)};
    // The strip ahead of the edge shows the picture beyond it reversed: for W = 100 and x = 50,
    // 50..60 is filled from 60..70. The uncovered part comes last because the finishing step
    // cannot mirror.
    case 16: return {same(0, x), {x, W, x, x + W / 20}};
    case 17: return {same(W - x, W), {0, W - x, W - x - W / 20, W - x}};
  }
  return {};
}

struct TPiece {
  TRect D, S;
  bool mirrored = false;
};

// Rectangle pieces of copy styles 35..57.
std::vector<TPiece> BoxPieces(int32_t style, int32_t W, int32_t H, int32_t x, int32_t y) {
  const TRect whole{0, 0, W, H};
  // The box is centred and grows both ways: W = 100 and x = 40 give 30..70 across.
  const TRect C{(W - x) / 2, (H - y) / 2, (W + x) / 2, (H + y) / 2};
  auto w = [&](TRect d) { return TPiece{d, whole}; };
  auto s = [](TRect d) { return TPiece{d, d}; };
  const int32_t x2 = x / 2, y2 = y / 2, W2 = W / 2, H2 = H / 2;
  switch (style) {
    case 35: return {w({W - x, H - y, W, H})};
    case 36: return {w({W - x, 0, W, y})};
    case 37: return {w({0, 0, x, y})};
    case 38: return {w({0, H - y, x, H})};
    case 39: return {w({W - x, H - y, 2 * W - x, 2 * H - y})};
    case 40: return {w({W - x, y - H, 2 * W - x, y})};
    case 41: return {w({x - W, y - H, x, y})};
    case 42: return {w({x - W, H - y, x, 2 * H - y})};
    case 43: return {s({0, 0, x, y})};
    case 44: return {s({0, H - y, x, H})};
    case 45: return {s({W - x, H - y, W, H})};
    case 46: return {s({W - x, 0, W, y})};
    case 47: return {{{0, 0, 2 * W - x, 2 * H - y}, {0, 0, x, y}}};
    case 48: return {{{0, y - H, 2 * W - x, H}, {0, H - y, x, H}}};
    // The corner of the picture seen so far is enlarged past the frame and settles to natural size
    // as x and y reach W and H.
    case 49: return {{{x - W, y - H, W, H}, {W - x, H - y, W, H}}};
    case 50: return {{{x - W, 0, W, 2 * H - y}, {W - x, 0, W, y}}};
    case 51: return {{{x - W, y - H, 2 * W - x, 2 * H - y}, C}};
    case 52: return {w(C)};
    case 53: return {s(C)};
    // Four bars grow inwards from the edges. They overlap in the corners, which does no harm
    // because each copies every pixel to its own place.
    case 54: return {s({0, 0, W, y2}), s({0, H - y2, W, H}), s({0, 0, x2, H}), s({W - x2, 0, W, H})};
    case 55:
      return {s({0, 0, x2 + 1, y2 + 1}), s({0, H - y2 - 1, x2 + 1, H}), s({W - x2 - 1, H - y2 - 1, W, H}),
              s({W - x2 - 1, 0, W, y2 + 1})};
    case 56:
      // Each quarter of the picture is squeezed into its own corner and grows towards the centre.
      return {{{0, 0, x2 + 1, y2 + 1}, {0, 0, W2 + 1, H2 + 1}},
              {{0, H - y2, x2 + 1, H}, {0, H2 + 1, W2 + 1, H}},
              {{W - x2, H - y2, W, H}, {W2 + 1, H2 + 1, W, H}},
              {{W - x2, 0, W, y2 + 1}, {W2 + 1, 0, W, H2 + 1}}};
    case 57:
      // The quarters keep their size and slide in from four sides: top left from the left, top
      // right from above, bottom right from the right and bottom left from below. For W = 100 the
      // first runs from -50..1 to 0..51.
      return {{{(x - W) / 2, 0, x2 + 1, H2 + 1}, {0, 0, W2 + 1, H2 + 1}},
              {{W2 - 1, (y - H) / 2, W, y2 + 1}, {W2 - 1, 0, W, H2 + 1}},
              {{W - x2, H2 - 1, W + (W - x) / 2, H}, {W2 + 1, H2 - 1, W, H}},
              {{0, H - y2, W2 + 1, H + (H - y) / 2}, {0, H2 + 1, W2 + 1, H}}};
  }
  return {};
}

std::vector<TPiece> CopyPieces(int32_t style, const TTransitionFrame& q) {
  if (style >= 35) return BoxPieces(style, q.W, q.H, q.x, q.y);
  std::vector<TPiece> out;
  const bool vertical = style >= 18;
  // Styles 18 to 34 are styles 1 to 17 turned to the other axis, so style 18 uses the formula of
  // style 1 with H and y.
  const int32_t k = vertical ? style - 17 : style;
  for (const TSpan& s : AxisPieces(k, vertical ? q.H : q.W, vertical ? q.y : q.x)) {
    if (vertical)
      out.push_back({{0, s.dl, q.W, s.dr}, {0, s.sl, q.W, s.sr}, s.mirrored});
    else
      out.push_back({{s.dl, 0, s.dr, q.H}, {s.sl, 0, s.sr, q.H}, s.mirrored});
  }
  return out;
}

// A mirrored piece: the source is cut to the picture, and the destination's edges along the
// style's axis are exchanged (left := right + 1, right := left - 1), which the canvas copies as a
// reflection.
void CopyMirrored(TBitmap32& screen, TRect D, const TBitmap32& picture, TRect S, bool vertical) {
  // Only the source is cut, so if the picture is smaller than the frame, what remains is stretched
  // over the full strip. D is a copy, and the exchange below leaves the caller's rectangle as it
  // was.
  IntersectRect(S, S, picture.BoundsRect());
  if (vertical)
    D = {D.Left, D.Bottom + 1, D.Right, D.Top - 1};
  else
    D = {D.Right + 1, D.Top, D.Left - 1, D.Bottom};
  if (S.Width() <= 0 || S.Height() <= 0) return;
  CopyPiece(screen, D, picture, S);
}

// Unites many rectangles in a balanced order, so that thousands of small bars stay cheap.
TRegion UniteRects(const std::vector<TCanvasRect>& rects) {
  // An empty list must leave here, since the last line reads the first element.
  if (rects.empty()) return TRegion();
  std::vector<TRegion> level;
  level.reserve(rects.size());
  for (const TCanvasRect& r : rects) level.push_back(TRegion::FromRect(r));
  while (level.size() > 1) {
    std::vector<TRegion> next;
    next.reserve(level.size() / 2 + 1);
    for (size_t i = 0; i + 1 < level.size(); i += 2) next.push_back(level[i].Unite(level[i + 1]));
    // An odd region out is carried to the next round unpaired, so five regions become three, then
    // two, then one.
    if (level.size() % 2) next.push_back(level.back());
    level.swap(next);
  }
  return level.front();
}

// Blinds: bars 5 pixels high every 10 pixels, closing from one side in a first phase and the rows
// between in a second one (extent above the side).
void BlindRows(std::vector<TCanvasRect>& out, int32_t a, int32_t g, int32_t kind, int32_t W, int32_t H) {
  // The extent a runs to 2W for the two-phase kinds. Kinds 1 and 2 close both sets of rows from
  // the right or from the left; kinds 4 and 5 change sides between the phases. Kind 3 fills both
  // sets at once from opposite sides and is given at most W.
  if (kind == 0) return;
  if (a <= W) {
    // An extent within one margin of the side snaps to it, so the bars are seen fully closed
    // before the second phase: with W = 100 and g = 3, 98 becomes 100.
    if (a + g > W) a = W;
    for (int32_t r = 0; r < H + 5; r += 10) {
      if (kind == 1 || kind == 5) out.push_back({W - a, r, W, r + 5});
      if (kind == 2 || kind == 4) out.push_back({0, r, a, r + 5});
      if (kind == 3) {
        out.push_back({W - a, r, W, r + 5});
        out.push_back({0, r + 5, a, r + 10});
      }
    }
  } else {
    for (int32_t r = 5; r < H + 5; r += 10) {
      // The first set is now full, and only the rows between still grow. With W = 100 and a = 130
      // they cover 70..100 from the right or 0..30 from the left.
      out.push_back({0, r - 5, W, r});
      if (kind == 1 || kind == 4) out.push_back({2 * W - a, r, W, r + 5});
      if (kind == 2 || kind == 5) out.push_back({0, r, a - W, r + 5});
    }
  }
}

// This is BlindRows with the axes exchanged: kinds 1 and 5 start at the bottom, 2 and 4 at the
// top. Changes to the phases or the snapping belong in both functions.
void BlindColumns(std::vector<TCanvasRect>& out, int32_t b, int32_t g, int32_t kind, int32_t W, int32_t H) {
  if (kind == 0) return;
  if (b <= H) {
    if (b + g > H) b = H;
    for (int32_t c = 0; c < W + 5; c += 10) {
      if (kind == 1 || kind == 5) out.push_back({c, H - b, c + 5, H});
      if (kind == 2 || kind == 4) out.push_back({c, 0, c + 5, b});
      if (kind == 3) {
        out.push_back({c, H - b, c + 5, H});
        out.push_back({c + 5, 0, c + 10, b});
      }
    }
  } else {
    for (int32_t c = 5; c < W + 5; c += 10) {
      out.push_back({c - 5, 0, c, H});
      if (kind == 1 || kind == 4) out.push_back({c, 2 * H - b, c + 5, H});
      if (kind == 2 || kind == 5) out.push_back({c, 0, c + 5, b - H});
    }
  }
}

TRegion Blinds(int32_t a, int32_t b, int32_t g, int32_t rowKind, int32_t colKind, const TTransitionFrame& q) {
  std::vector<TCanvasRect> rects;
  // A kind of 0 adds no bars, so one call serves rows alone, columns alone or the union of both.
  BlindRows(rects, a, g, rowKind, q.W, q.H);
  BlindColumns(rects, b, g, colKind, q.W, q.H);
  return UniteRects(rects);
}

// Jagged strips: each strip's edge is moved by the difference of two random draws.
int32_t Jitter(int32_t side, int32_t extent) {
  // At full extent the edge must be straight, or gaps would remain along the far side. No random
  // numbers are drawn in that case.
  if (extent >= side) return 0;
  // The draws are separate statements because C++ does not fix the order of two calls within one
  // subtraction, and the sign of the result depends on it.
  const int32_t a = Random(side / 7);
  const int32_t b = Random(side / 7);
  return a - b;
}

TRegion Jagged(int32_t rowKind, int32_t colKind, const TTransitionFrame& q) {
  const int32_t W = q.W, H = q.H, x = q.x, y = q.y;
  std::vector<TCanvasRect> rects;
  if (rowKind != 0) {
    // Strips start every 5 pixels but are 5 to 9 high, so they overlap when H is not a multiple of
    // 5. With H = 103 each is 8 high and the last one covers 100..108, past the bottom edge.
    const int32_t h = 5 + H % 5;
    for (int32_t r = 0; r < H; r += 5) {
      const int32_t J = Jitter(W, x);
      switch (rowKind) {
        case 1: rects.push_back({W - x + J, r, W, r + h}); break;
        case 2: rects.push_back({0, r, x + J, r + h}); break;
        case 3: {
          // The second edge gets its own jitter. With W = 100, x = 40, J = 6 and J2 = -4, the
          // strip reaches from 33 to 68 around the middle.
          const int32_t J2 = Jitter(W, x);
          rects.push_back({(W - x + J) / 2, r, W / 2, r + h});
          rects.push_back({W / 2, r, (W + x + J2) / 2, r + h});
          break;
        }
        case 4: {
          const int32_t J2 = Jitter(W, x);
          rects.push_back({W - (x + J) / 2, r, W, r + h});
          rects.push_back({0, r, (x + J2) / 2, r + h});
          break;
        }
      }
    }
  }
  // If both kinds are set, the columns are added to the row strips, and their draws follow those
  // of the rows in the random sequence.
  if (colKind != 0) {
    const int32_t w = 5 + W % 5;
    for (int32_t c = 0; c < W; c += 5) {
      const int32_t J = Jitter(H, y);
      switch (colKind) {
        case 1: rects.push_back({c, H - y + J, c + w, H}); break;
        case 2: rects.push_back({c, 0, c + w, y + J}); break;
        case 3: {
          const int32_t J2 = Jitter(H, y);
          rects.push_back({c, (H - y + J) / 2, c + w, H / 2});
          rects.push_back({c, H / 2, c + w, (H + y + J2) / 2});
          break;
        }
        case 4: {
          const int32_t J2 = Jitter(H, y);
          rects.push_back({c, H - (y + J) / 2, c + w, H});
          rects.push_back({c, 0, c + w, (y + J2) / 2});
          break;
        }
      }
    }
  }
  return UniteRects(rects);
}

// Blocks scattered ahead of a straight edge: more of them near the edge than far from it.
bool BlockShown(int32_t i, int32_t e, int32_t f) {
  const int32_t draw = Random(i);
  // With e = 100 and f = 5, blocks 1 to 15 appear on a draw of 0 or 1, and blocks 16 to 20 only on
  // 0.
  return i <= (3 * e / f) / 4 ? draw <= 1 : draw == 0;
}

TRegion Blocks(bool rows, int32_t mode, const TTransitionFrame& q) {
  const int32_t W = q.W, H = q.H, x = q.x, y = q.y;
  std::vector<TCanvasRect> rects;
  if (rows) {
    // The scatter reaches a tenth of the side ahead of the edge, and becomes 0 once the edge has
    // arrived so that no blocks are added.
    const int32_t e = x < W ? W / 10 : 0;
    // The minimum of 2 keeps the loop step f / 2 at 1 or more; a smaller f would never advance.
    const int32_t f = std::max(2, e / 20);
    const int32_t n = e / f;
    for (int32_t r = 0; r < H; r += f / 2) {
      rects.push_back(mode == 1 ? TCanvasRect{W - x, r, W, r + f} : TCanvasRect{0, r, x, r + f});
      for (int32_t i = n; i >= 1; --i) {
        if (!BlockShown(i, e, f)) continue;
        if (mode == 1)
          rects.push_back({W - x - i * f, r, W - x - i * f + f, r + f});
        else
          rects.push_back({x + (i - 1) * f, r, x + i * f, r + f});
      }
    }
  } else {
    const int32_t e = y < H ? H / 10 : 0;
    const int32_t f = std::max(2, e / 20);
    const int32_t n = e / f;
    for (int32_t c = 0; c < W; c += f / 2) {
      rects.push_back(mode == 1 ? TCanvasRect{c, H - y, c + f, H} : TCanvasRect{c, 0, c + f, y});
      for (int32_t i = n; i >= 1; --i) {
        if (!BlockShown(i, e, f)) continue;
        if (mode == 1)
          rects.push_back({c, H - y - i * f, c + f, H - y - i * f + f});
        else
          rects.push_back({c, y + (i - 1) * f, c + f, y + i * f});
      }
    }
  }
  return UniteRects(rects);
}

// The unit of styles 127 and 128: the margin m halved when above 1. A margin of 0 (small frames
// with a small step) is taken as 1 so that the grid has a step and a cell size.
int32_t GridUnit(int32_t m) {
  int32_t r = std::max(m, 1);
  if (r > 1) r /= 2;
  return r;
}

TRegion RandomSquares(const TTransitionFrame& q) {
  const int32_t r = GridUnit(q.m);
  // The same seed for each frame of a given size repeats the same draws, so with an unchanged grid
  // a square visible at 30 percent stays visible at 40. Drawing for each cell, shown or not, keeps
  // the sequence aligned. The unsigned product wraps instead of overflowing.
  RandSeed = uint32_t(q.W) * uint32_t(q.H);
  std::vector<TCanvasRect> rects;
  for (int32_t cx = 0; cx < q.W; cx += r)
    for (int32_t cy = 0; cy < q.H; cy += r)
      if (Random(100) < q.p) rects.push_back({cx - r, cy - r, cx + r, cy + r});
  return UniteRects(rects);
}

TRegion GrowingBoxes(const TTransitionFrame& q) {
  // The floor of 1 avoids a division by zero below.
  const int32_t m = std::max(q.m, 1);
  const int32_t xs = q.x / m, ys = q.y / m;
  const int32_t r = GridUnit(q.m);
  // Boxes grow around grid points until they touch. For W = 900 and m = 10, r is 5 and the points
  // are 180 apart; at x = 900 the half width is 90, exactly half that distance.
  const int32_t cw = q.W / r, ch = q.H / r;
  std::vector<TCanvasRect> rects;
  for (int32_t i = r; i >= 0; --i)
    for (int32_t j = r; j >= 0; --j) rects.push_back({j * cw - xs, i * ch - ys, j * cw + xs, i * ch + ys});
  return UniteRects(rects);
}

TCanvasPoint Turned(TCanvasPoint pt, int32_t kx, int32_t ky, double a) {
  const double dx = pt.X - kx, dy = pt.Y - ky;
  return {kx + Round(std::cos(a) * dx - std::sin(a) * dy), ky + Round(std::sin(a) * dx + std::cos(a) * dy)};
}

TRegion TurnedPolygon(std::vector<TCanvasPoint> pts, const TTransitionFrame& q) {
  const int32_t kx = q.W / 2, ky = q.H / 2;
  // The full run is one whole turn, so 25 percent is a quarter turn and at 100 percent the shape
  // is upright again.
  const double a = q.p * M_PI / 50.0;
  for (TCanvasPoint& pt : pts) pt = Turned(pt, kx, ky, a);
  return TRegion::FromPolygon(pts, true);
}

TRegion Fan(const TTransitionFrame& q, bool clockwise) {
  const int32_t kx = q.W / 2, ky = q.H / 2;
  // The radius is the distance from the centre to a corner, rounded up, so that spokes can reach
  // the corners.
  const int32_t R = int32_t(std::ceil(std::sqrt(double(kx) * kx + double(ky) * ky)));
  std::vector<TCanvasPoint> pts{{kx, ky}};
  for (int32_t k = 0; k < q.p; ++k) {
    // Spokes start straight up and follow every 3.6 degrees. At p = 25 the last one, k = 24,
    // stands at 86.4 degrees; with one spoke the polygon has no area yet.
    const double t = -M_PI / 2 + (clockwise ? 1 : -1) * k * M_PI / 50.0;
    pts.push_back({Round(std::cos(t) * R) + kx, Round(std::sin(t) * R) + ky});
  }
  return TRegion::FromPolygon(pts, true);
}

TRegion Triangle(TCanvasPoint a, TCanvasPoint b, TCanvasPoint c) { return TRegion::FromPolygon({a, b, c}, true); }

TRegion RoundRect(int32_t l, int32_t t, int32_t r, int32_t b, int32_t cw, int32_t ch) {
  return TRegion::FromRoundRect({l, t, r, b}, cw, ch);
}

TRegion StyleRegion(int32_t style, const TTransitionFrame& q) {
  const int32_t W = q.W, H = q.H, x = q.x, y = q.y, m = q.m;
  static constexpr int32_t kBlindKinds[4] = {1, 2, 4, 5};
  static constexpr int32_t kJaggedKinds[4] = {1, 2, 3, 4};
  // Most of this shape lies outside the frame, and only its curved right end is seen. The doubled
  // extent brings the tip to the far side at half the run, leaving the second half for the
  // corners.
  if (style == 58) return RoundRect(-2 * W, -5, 2 * x, H + 5, 2 * W, 2 * W);
  if (style == 59) return RoundRect(W - 2 * x, -5, 3 * W, H + 5, 2 * W, 2 * W);
  // The doubled extent gives each phase of the blinds half of the run. Style 64 passes x itself
  // because kind 3 has a single phase.
  if (style >= 60 && style <= 63) return Blinds(2 * x, 0, m, kBlindKinds[style - 60], 0, q);
  if (style == 64) return Blinds(x, 0, 0, 3, 0, q);
  if (style >= 65 && style <= 68) return Jagged(kJaggedKinds[style - 65], 0, q);
  if (style == 69) return RoundRect(-5, -2 * H, W + 5, 2 * y, 2 * H, 2 * H);
  if (style == 70) return RoundRect(-5, H - 2 * y, W + 5, 3 * H, 2 * H, 2 * H);
  if (style >= 71 && style <= 74) return Blinds(0, 2 * y, m, 0, kBlindKinds[style - 71], q);
  if (style == 75) return Blinds(0, y, 0, 0, 3, q);
  if (style >= 76 && style <= 79) return Jagged(0, kJaggedKinds[style - 76], q);
  if (style == 80) return RoundRect(-2 * W, -2 * H, 2 * x, 2 * y, 2 * W, 2 * H);
  if (style == 81) return RoundRect(W - 2 * x, -2 * H, 3 * W, 2 * y, 2 * W, 2 * H);
  if (style == 82) return RoundRect(-2 * W, H - 2 * y, 2 * x, 3 * H, 2 * W, 2 * H);
  if (style == 83) return RoundRect(W - 2 * x, H - 2 * y, 3 * W, 3 * H, 2 * H, 2 * H);
  // The box grows to twice the frame so that its rounded corners, taking nine tenths of its width
  // and height, move out of sight.
  if (style == 84) return RoundRect(W / 2 - x, H / 2 - y, W / 2 + x, H / 2 + y, 9 * x / 5, 9 * y / 5);
  if (style == 85) {
    // The frame combined by exclusive or with the rounded rectangle.
    const TRegion frame = TRegion::FromRect({0, 0, W, H});
    // The rounded shape starts at twice the frame's size and shrinks to the centre, so the picture
    // closes in from the borders. The part of the shape outside the frame is in the region too.
    const TRegion rr = RoundRect(x - W / 2, y - H / 2, 3 * W / 2 - x, 3 * H / 2 - y, 9 * (W - x) / 5, 9 * (H - y) / 5);
    return frame.Subtract(rr).Unite(rr.Subtract(frame));
  }
  if (style >= 86 && style <= 93) {
    static constexpr int32_t kinds[8][2] = {{1, 1}, {1, 2}, {2, 1}, {2, 2}, {4, 4}, {4, 5}, {5, 4}, {5, 5}};
    return Blinds(2 * x, 2 * y, m, kinds[style - 86][0], kinds[style - 86][1], q);
  }
  if (style >= 94 && style <= 97) {
    static constexpr int32_t kinds[4][2] = {{1, 3}, {2, 3}, {3, 1}, {3, 2}};
    // One axis uses kind 3, which has no second phase, so the extents are not doubled and the
    // other axis stays in its first phase as well.
    return Blinds(x, y, m, kinds[style - 94][0], kinds[style - 94][1], q);
  }
  if (style == 98) return Blinds(x, y, 0, 3, 3, q);
  // Only spots covered both from the right or bottom and from the left or top are shown, which
  // delays the filling compared with either set alone.
  if (style == 99) return Blinds(2 * x, 2 * y, m, 1, 1, q).Intersect(Blinds(2 * x, 2 * y, m, 2, 2, q));
  if (style >= 100 && style <= 109) {
    static constexpr int32_t kinds[10][2] = {{1, 1}, {1, 2}, {2, 1}, {2, 2}, {1, 3},
                                             {2, 3}, {3, 1}, {3, 2}, {3, 3}, {4, 4}};
    return Jagged(kinds[style - 100][0], kinds[style - 100][1], q);
  }
  // The legs grow to twice the sides because only then does the slanted edge pass through the
  // opposite corner (W, H) and cover the frame.
  if (style == 110) return Triangle({0, 0}, {2 * x, 0}, {0, 2 * y});
  if (style == 111) return Triangle({W, 0}, {W - 2 * x, 0}, {W, 2 * y});
  if (style == 112) return Triangle({0, H}, {2 * x, H}, {0, H - 2 * y});
  if (style == 113) return Triangle({W, H}, {W - 2 * x, H}, {W, H - 2 * y});
  // Each triangle opens over its own half of the frame; at x = W they meet along the diagonal from
  // the top left to the bottom right.
  if (style == 114) return Triangle({0, H}, {0, 0}, {x, H}).Unite(Triangle({W, H}, {W, 0}, {W - x, 0}));
  if (style == 115) return Triangle({W, 0}, {0, 0}, {W, y}).Unite(Triangle({W, H}, {0, H}, {0, H - y}));
  if (style == 116) {
    const TCanvasPoint K{W / 2, H / 2};
    // Four vanes share the centre and each widens clockwise along its own side: the left one
    // upwards, the top one to the right, the right one downwards and the bottom one to the left.
    return Triangle(K, {0, H}, {0, H - y})
        .Unite(Triangle({0, 0}, {x, 0}, K))
        .Unite(Triangle({W - x, H}, K, {W, H}))
        .Unite(Triangle(K, {W, 0}, {W, y}));
  }
  if (style == 117) {
    // Each of the hundred cells has a triangle whose legs reach two cell widths and heights,
    // enough to cover the cell's far corner: for W = 500 a cell is 50 wide and the leg ends at
    // 100.
    const int32_t x5 = x / 5, y5 = MulDiv(x5, H, W);
    TRegion out;
    for (int32_t i = 0; i <= 9; ++i)
      for (int32_t j = 0; j <= 9; ++j) {
        const int32_t L = j * W / 10, T = i * H / 10;
        out = out.Unite(Triangle({L, T}, {L + x5, T}, {L, T + y5}));
      }
    return out;
  }
  // Odd styles advance from the right or bottom, even ones from the left or top.
  if (style >= 123 && style <= 126) return Blocks(style <= 124, style % 2 == 1 ? 1 : 2, q);
  if (style == 127) return RandomSquares(q);
  if (style == 128) return GrowingBoxes(q);
  const int32_t kx = W / 2, ky = H / 2;
  // Four long tips at twice the extents alternate with four inner corners at half of them, giving
  // a star that turns as it grows.
  if (style == 129)
    return TurnedPolygon({{kx - 2 * x, ky},
                          {kx - x / 2, ky - y / 2},
                          {kx, ky - 2 * y},
                          {kx + x / 2, ky - y / 2},
                          {kx + 2 * x, ky},
                          {kx + x / 2, ky + y / 2},
                          {kx, ky + 2 * y},
                          {kx - x / 2, ky + y / 2}},
                         q);
  if (style == 130)
    return TurnedPolygon(
        {{kx - x / 2, ky - y / 2}, {kx + x / 2, ky - y / 2}, {kx + x / 2, ky + y / 2}, {kx - x / 2, ky + y / 2}}, q);
  if (style == 131) return Fan(q, true);
  if (style == 132) return Fan(q, false);
  return TRegion();
}

// Cross-fade: every colour byte becomes (100 - p) s div 100 + p n div 100.
void CrossFade(const TTransitionFrame& q, const TBitmap32& picture, TBitmap32& screen) {
  const int32_t w = std::min(picture.Width(), screen.Width()), h = std::min(picture.Height(), screen.Height());
  const uint32_t p = uint32_t(q.p), rp = 100 - p;
  for (int32_t r = 0; r < h; ++r) {
    const TColor32* n = picture.ScanLine(r);
    TColor32* s = screen.ScanLine(r);
    for (int32_t c = 0; c < w; ++c) {
      // The screen keeps its own top byte; only the three lower bytes are blended.
      uint32_t out = s[c] & 0xFF000000u;
      for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t sb = (s[c] >> shift) & 0xFF, nb = (n[c] >> shift) & 0xFF;
        // The old image is read from the screen and overwritten, so a second call on the same
        // content would blend twice. Each term is cut to an integer by itself: 255 with 255 at 50
        // percent gives 127 + 127 = 254, and no sum can spill into the next byte.
        out |= (rp * sb / 100 + p * nb / 100) << shift;
      }
      s[c] = out;
    }
  }
}

// The new picture turned about a pivot by a quarter turn at 0 percent, none at 100.
void Rotate(const TTransitionFrame& q, int32_t px, int32_t py, const TBitmap32& picture, TBitmap32& screen) {
  const double a = (100 - q.p) * M_PI / 200.0;
  const double ca = std::cos(a), sa = std::sin(a);
  const int32_t w = std::min(picture.Width(), screen.Width()), h = std::min(picture.Height(), screen.Height());
  for (int32_t r = 0; r < h; ++r) {
    TColor32* s = screen.ScanLine(r);
    const double dy = r - py;
    for (int32_t c = 0; c < w; ++c) {
      const double dx = c - px;
      // The source position is computed from the screen pixel rather than the reverse, so the
      // turned picture has no holes.
      const int32_t sx = px + Round(dx * ca - dy * sa);
      const int32_t sy = py + Round(dx * sa + dy * ca);
      // Pixels whose source falls outside keep the old image, which therefore shows around the
      // turning picture.
      if (sx >= 0 && sy >= 0 && sx < w && sy < h) s[c] = picture.GetPixel(sx, sy);
    }
  }
}

}  // namespace

// The kind decides which path both drawing steps take, so a new style number needs its range here
// as well as its shape. Numbers in no range, including negative ones, give None.
TTransitionKind TransitionKind(int32_t style) {
  if (style == 0) return TTransitionKind::Custom;
  if (style >= 1 && style <= 57) return TTransitionKind::Copy;
  if ((style >= 58 && style <= 117) || (style >= 123 && style <= 132)) return TTransitionKind::Region;
  if (style >= 118 && style <= 122) return TTransitionKind::Pixel;
  return TTransitionKind::None;
}

std::string TransitionStyleName(int32_t style) {
  static constexpr const char* kCopyNames[18] = {
      "",       "Tilt", "Tilt",        "Slide",       "Slide",  "Reveal Wipe", "Reveal Wipe", "Motion",   "Motion",
      "Motion", "Tilt", "Reveal Wipe", "Reveal Wipe", "Motion", "Curl",        "Curl",        "Assemble", "Assemble"};
  if (style == 0) return "Custom";
  if (style >= 1 && style <= 17) return kCopyNames[style];
  if (style >= 18 && style <= 34) return kCopyNames[style - 17];
  switch (style) {
    case 35:
    case 36:
    case 37:
    case 38: return "Grow";
    case 39:
    case 40:
    case 41:
    case 42:
    case 57: return "Slide";
    case 43:
    case 44:
    case 45:
    case 46:
    case 53:
    case 54: return "Reveal Wipe";
    case 47:
    case 48:
    case 49:
    case 50: return "Motion";
    case 51: return "Zoom In";
    case 52: return "Zoom Out";
    case 55: return "Cross Wipe";
    case 56: return "Cross Motion";
    case 58:
    case 59:
    case 69:
    case 70:
    case 80:
    case 81:
    case 82:
    case 83:
    case 84:
    case 85: return "Bullet";
    case 110:
    case 111:
    case 112:
    case 113: return "Reveal Wipe";
    case 114:
    case 115: return "Scissor Wipe";
    case 116: return "PinWheel";
    case 117: return "Triangle Wipe";
    case 118: return "Fade";
    case 119:
    case 120:
    case 121:
    case 122: return "Rotate";
  }
  if ((style >= 60 && style <= 64) || (style >= 71 && style <= 75) || (style >= 86 && style <= 99)) return "Blinds";
  if ((style >= 65 && style <= 68) || (style >= 76 && style <= 79) || (style >= 100 && style <= 109)) return "Dissolve";
  // Styles 123 to 132 can be drawn but have no name, so they end here together with unknown
  // numbers.
  return "-";
}

TTransitionFrame TransitionQuantities(int32_t W, int32_t H, int32_t progress, int32_t step) {
  TTransitionFrame q;
  q.W = W;
  q.H = H;
  q.p = progress;
  // An empty frame leaves before MulDiv would divide by a side of 0.
  if (W <= 0 || H <= 0) return q;
  if (W >= H) {
    // The longer side takes the percentage and the other extent follows from it, which keeps x and
    // y in the frame's proportion: 200 by 100 at 33 percent gives 66 and 33.
    q.x = MulDiv(W, progress, 100);
    q.y = MulDiv(q.x, H, W);
  } else {
    q.y = MulDiv(H, progress, 100);
    q.x = MulDiv(q.y, W, H);
  }
  // The margin is step ninetieths of the longer side, so step 3 on 900 pixels is 30.
  q.m = MulDiv(std::max(W, H), step, 90);
  return q;
}

void CopyPiece(TBitmap32& dst, const TRect& D, const TBitmap32& src, const TRect& S) {
  if (!dst.Canvas() || !src.Canvas()) return;
  // Only equal edges count as empty. Exchanged edges must pass, because CopyMirrored uses them to
  // ask for a reflection.
  if (D.Left == D.Right || D.Top == D.Bottom || S.Left == S.Right || S.Top == S.Bottom) return;
  dst.Canvas()->StretchCopy(CR(D), *src.Canvas(), CR(S));
}

TTransitionResult ApplyTransitionStyle(int32_t style, const TTransitionFrame& q, const TBitmap32& picture,
                                       TBitmap32& screen, const TInvalidateRect& invalidate) {
  TTransitionResult out;
  out.Kind = TransitionKind(style);
  // The whole frame is the answer unless a copy style replaces it with its last piece.
  out.D = out.S = {0, 0, q.W, q.H};
  switch (out.Kind) {
    case TTransitionKind::Copy: {
      const std::vector<TPiece> pieces = CopyPieces(style, q);
      const bool vertical = style >= 18 && style <= 34;
      // At 0 percent the frame shows only the old image, so no earlier piece is drawn either.
      for (size_t i = 0; q.p > 0 && i + 1 < pieces.size(); ++i) {
        const TPiece& pc = pieces[i];
        if (pc.mirrored)
          CopyMirrored(screen, pc.D, picture, pc.S, vertical);
        else
          CopyPiece(screen, pc.D, picture, pc.S);
        // The rectangle is reported with its edges in normal order even for a mirrored piece. The
        // callback may be empty.
        if (invalidate) invalidate(pc.D);
      }
      if (!pieces.empty()) {
        // The result has no mirrored flag here, so a style must keep its mirrored pieces ahead of
        // the last one.
        out.D = pieces.back().D;
        out.S = pieces.back().S;
      }
      break;
    }
    // Nothing is drawn yet; the region becomes the clip of the finishing step.
    case TTransitionKind::Region: out.Region = StyleRegion(style, q); break;
    case TTransitionKind::Pixel:
      // These styles write to the screen at once. The pivots lie just outside the frame's corners,
      // so with images of the frame's size the quarter turn at 0 percent puts the picture entirely
      // out of view.
      if (style == 118)
        CrossFade(q, picture, screen);
      else if (style == 119)
        Rotate(q, -1, -1, picture, screen);
      else if (style == 120)
        Rotate(q, -1, q.H, picture, screen);
      else if (style == 121)
        Rotate(q, q.W, -1, picture, screen);
      else
        Rotate(q, q.W, q.H, picture, screen);
      break;
    case TTransitionKind::Custom:
    case TTransitionKind::None: break;
  }
  return out;
}

void FinishTransitionFrame(const TTransitionResult& result, const TTransitionFrame& q, const TBitmap32& picture,
                           TBitmap32& screen) {
  if (!screen.Canvas() || !picture.Canvas()) return;
  const TRect whole{0, 0, picture.Width(), picture.Height()};
  // Each kind ends with a plain copy, Custom and None included, so rounding or random edges of the
  // style cannot leave old pixels within the picture's area.
  if (q.p >= 100) {
    CopyPiece(screen, whole, picture, whole);
    return;
  }
  if (q.p <= 0) return;
  if (result.Kind == TTransitionKind::Copy) {
    CopyPiece(screen, result.D, picture, result.S);
  } else if (result.Kind == TTransitionKind::Region) {
    // An empty region means that no part of the picture is visible yet, so the old image stays.
    if (result.Region.IsEmpty()) return;
    screen.Canvas()->SetClipRegion(result.Region);
    CopyPiece(screen, whole, picture, whole);
    // The clip belongs to the screen's canvas and would otherwise confine whatever is drawn there
    // next.
    screen.Canvas()->ClearClip();
  }
}

}  // namespace brm
