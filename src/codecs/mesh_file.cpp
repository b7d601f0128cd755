/*
 * Turns the line-based text of a mesh into a filled TMeshData, or into a result that says why it
 * was refused. One reader walks the text front to back, so the sections must come in the order in
 * which ReadMeshText looks for them. Missing markers and passed limits travel inside as a
 * TMeshRefusal and come out as a result, while a malformed number leaves as an EConvertError. The
 * mesh's counts are set only once the whole text has passed its checks, so a failed read leaves
 * them at zero.
 */
#include "codecs/mesh_file.h"

#include <fstream>
#include <iterator>

#include "platform/exceptions.h"
#include "platform/file_paths.h"
#include "platform/textconv.h"

namespace brm {

namespace {

// The lines of the text one at a time; a final line break ends the last line rather than
// starting an empty one.
class TLineReader {
 public:
  // Keeps a reference, not a copy: the text must outlive the reader.
  explicit TLineReader(const std::string& text) : text_(text) {}
  bool Eof() const { return pos_ >= text_.size(); }
  // At the end of the text this returns an empty string instead of failing, so a caller that must
  // tell the end from a blank line tests Eof first.
  std::string Next() {
    const size_t end = text_.find('\n', pos_);
    std::string line = text_.substr(pos_, end == std::string::npos ? std::string::npos : end - pos_);
    pos_ = end == std::string::npos ? text_.size() : end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
  }

 private:
  const std::string& text_;
  size_t pos_ = 0;
};

// A failed read: the message the user sees.
struct TMeshRefusal {
  std::string Message;
  bool OverLimit = false;
};

// The exception is no TMeshRefusal, so it passes the catch in ReadMeshText and reaches the caller.
int32_t MeshNumber(const std::string& line) {
  int32_t value = 0;
  if (!TryStrToInt(line, value)) throw EConvertError("'" + line + "' is not a valid integer value");
  return value;
}

// Skips lines up to and including `marker`.
void SkipTo(TLineReader& in, const std::string& marker) {
  while (!in.Eof())
    if (in.Next() == marker) return;
  throw TMeshRefusal{MeshMissingMessage(marker)};
}

// The next line, which must exist: an end of file there is a missing "#".
std::string NextBeforeHash(TLineReader& in) {
  if (in.Eof()) throw TMeshRefusal{MeshMissingMessage("#")};
  return in.Next();
}

// The reading loops pass the count as it would be after the next entry, before storing it: with
// 149 list entries in place, 150 is refused and nothing is written past the array.
void CheckCount(int32_t count, int32_t limit, const char* what) {
  if (count < 0 || count > limit) throw TMeshRefusal{MeshLimitMessage(what, std::to_string(limit)), true};
}

}  // namespace

std::string MeshMissingMessage(const std::string& marker) {
  return "Error: \"" + marker + "\" expected, but end of file found. Mesh could not be loaded";
}

std::string MeshLimitMessage(const std::string& what, const std::string& limit) {
  return "Error: " + what + " exceeds " + limit + ". Mesh could not be loaded";
}

TMeshReadResult ReadMeshText(const std::string& text, TMeshData& mesh) {
  mesh.CellCount = mesh.RecordCount = mesh.VertexCount = 0;
  TLineReader in(text);
  try {
    SkipTo(in, "[Number of Generators]");
    const int32_t cells = MeshNumber(in.Next());
    CheckCount(cells, TMeshData::kMaxCells, "number of generators");
    SkipTo(in, "[Number of vertices]");
    CheckCount(MeshNumber(in.Next()), TMeshData::kMaxVertices, "number of vertices");
    SkipTo(in, "#");
    int32_t records = 0;
    for (;;) {
      const std::string first = NextBeforeHash(in);
      if (first == "#") break;
      CheckCount(records + 1, TMeshData::kMaxCells, "number of generators");
      TMeshCell& cell = mesh.Cells[size_t(++records)];
      // The mesh may hold an earlier load, and the counts below must grow from zero.
      cell = TMeshCell{};
      cell.Generator.X = MeshNumber(first);
      cell.Generator.Y = MeshNumber(NextBeforeHash(in));
      for (std::string line = NextBeforeHash(in); line != "#"; line = NextBeforeHash(in)) {
        CheckCount(cell.ListCount + 1, TMeshCell::kMaxList, "number of list entries");
        cell.List[size_t(cell.ListCount++)] = MeshNumber(line);
      }
      for (std::string line = NextBeforeHash(in); line != "#"; line = NextBeforeHash(in)) {
        CheckCount(cell.PolygonCount + 1, TMeshCell::kMaxPolygon, "number of polygon vertices");
        cell.Ring[size_t(cell.PolygonCount++)] = MeshNumber(line);
      }
      // Closes the ring: vertices 5, 7, 9 become 5, 7, 9, 5, 0, and an empty polygon gives 0, 0. A
      // full polygon of 99 puts its final 0 at index 100, the last slot.
      cell.Ring[size_t(cell.PolygonCount)] = cell.PolygonCount > 0 ? cell.Ring[0] : 0;
      cell.Ring[size_t(cell.PolygonCount + (cell.PolygonCount > 0 ? 1 : 0))] = 0;
    }
    SkipTo(in, "[Positions Vertices]");
    int32_t vertices = 0;
    for (;;) {
      const std::string first = NextBeforeHash(in);
      if (first == "#") {
        // The section's "#" must be followed by another line.
        if (in.Eof()) throw TMeshRefusal{MeshMissingMessage("#")};
        break;
      }
      CheckCount(vertices + 1, TMeshData::kMaxVertices, "number of vertices");
      TMeshPoint& p = mesh.Vertices[size_t(++vertices)];
      p.X = MeshNumber(first);
      p.Y = MeshNumber(NextBeforeHash(in));
    }
    // Every polygon entry names a vertex of this file.
    for (int32_t c = 1; c <= records; ++c) {
      // This check has to wait until here: the records precede the positions, so the number of
      // vertices is not known while they are read.
      const TMeshCell& cell = mesh.Cells[size_t(c)];
      for (int32_t k = 0; k < cell.PolygonCount; ++k) {
        const int32_t v = cell.Ring[size_t(k)];
        if (v < 1 || v > vertices)
          throw TMeshRefusal{MeshLimitMessage("vertex index " + std::to_string(v), std::to_string(vertices)), true};
      }
    }
    // With 5 cells declared and 3 records read, cells 4 and 5 are blanked so that they show
    // nothing of an earlier load.
    for (int32_t c = records + 1; c <= cells; ++c) mesh.Cells[size_t(c)] = TMeshCell{};
    mesh.CellCount = cells;
    mesh.RecordCount = records;
    mesh.VertexCount = vertices;
    return {true, false, {}};
  } catch (const TMeshRefusal& refusal) {
    mesh.CellCount = mesh.RecordCount = mesh.VertexCount = 0;
    return {false, refusal.OverLimit, refusal.Message};
  }
}

TMeshReadResult ReadMeshFile(const std::string& fileName, TMeshData& mesh) {
  // Binary mode leaves line ends as they are; TLineReader drops the CR.
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw EInOutError(IOErrorText(2), 2);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) throw EInOutError(IOErrorText(100), 100);
  return ReadMeshText(text, mesh);
}

}  // namespace brm
