// Mesh files (".msh"): a net of polygon cells around generator points, as text with one value a
// line. Coordinates are thousandths of the picture's width and height, x to the right and y
// upward (0 at the bottom). In order:
//   any lines, "[Number of Generators]", the cell count N;
//   any lines, "[Number of vertices]", the vertex count (checked, not used further);
//   any lines, "#", then the generator records, each: x and y, a list of integers ended by "#",
//   the cell's polygon (vertex numbers from 1) ended by "#"; a "#" where the next record's x
//   would be ends the records;
//   any lines, "[Positions Vertices]", then x and y of vertex 1, 2, ... until "#", which must be
//   followed by at least one more line.
// Markers are compared whole and case-sensitively; lines end in CR LF or LF alone.
//
// The file comes from outside: every count is held to the mesh's fixed capacities and every
// polygon entry must name a vertex of the file, so a read never goes past an array.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace brm {

struct TMeshPoint {
  int32_t X = 0, Y = 0;
};

// One cell: its generator, its colour, its list of integers (kept, drawn by nothing) and its
// polygon ring (vertex numbers in drawing order, the first repeated at the end, then 0).
struct TMeshCell {
  static constexpr int32_t kMaxList = 149;
  static constexpr int32_t kMaxPolygon = 99;
  TMeshPoint Generator;
  int32_t Color = 0xFFFFFF;  // TColor: red in the low byte; white after a load
  int32_t ListCount = 0;
  std::array<int32_t, kMaxList> List{};
  int32_t PolygonCount = 0;  // vertices of the polygon, without the repeated first one
  std::array<int32_t, kMaxPolygon + 2> Ring{};
};

// Everything a mesh holds, in arrays of fixed capacity: a load allocates nothing per cell.
struct TMeshData {
  static constexpr int32_t kMaxCells = 1000;
  static constexpr int32_t kMaxVertices = 2000;
  int32_t CellCount = 0;                         // the count line of the file; records beyond it are not drawn
  int32_t RecordCount = 0;                       // generator records the file holds (cells 1..RecordCount filled)
  int32_t VertexCount = 0;                       // vertices read from the positions section
  std::array<TMeshCell, kMaxCells + 1> Cells{};  // index 1..kMaxCells
  std::array<TMeshPoint, kMaxVertices + 1> Vertices{};  // index 1..kMaxVertices
};

// How a read ended.
struct TMeshReadResult {
  bool Ok = false;
  bool OverLimit = false;  // refused for a count or index beyond its limit (else: a missing marker)
  std::string Message;     // the user's message when not Ok
};

// Reads mesh text into `mesh` (which is cleared first). A missing marker or "#" gives
// "Error: \"<marker>\" expected, but end of file found. Mesh could not be loaded"; a count or
// index beyond the capacities "Error: <what> exceeds <limit>. Mesh could not be loaded". A line
// that is no integer where a number is expected raises EConvertError. On failure `mesh` holds
// whatever was read and is for the caller to throw away.
TMeshReadResult ReadMeshText(const std::string& text, TMeshData& mesh);

// Reads the file at `fileName`; a file that cannot be opened raises EInOutError.
TMeshReadResult ReadMeshFile(const std::string& fileName, TMeshData& mesh);

// The text of the "end of file" message for a missing marker.
std::string MeshMissingMessage(const std::string& marker);
// The text of the message for a count or index beyond its limit.
std::string MeshLimitMessage(const std::string& what, const std::string& limit);

}  // namespace brm
