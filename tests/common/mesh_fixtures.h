// Mesh files for the tests, written line by line.
#pragma once

#include <string>
#include <vector>

namespace brm::test {

struct TMeshRecord {
  int X, Y;
  std::vector<int> List;
  std::vector<int> Polygon;
};

// A mesh file: the count line, the vertex count line, the records, the vertex positions and a
// last line after the closing "#". `eol` ends every line.
inline std::string MeshText(int count, const std::vector<TMeshRecord>& records,
                            const std::vector<std::pair<int, int>>& vertices, const std::string& eol = "\r\n") {
  std::string t = "made by hand" + eol + "[Number of Generators]" + eol + std::to_string(count) + eol;
  t += "[Number of vertices]" + eol + std::to_string(vertices.size()) + eol + "#" + eol;
  for (const TMeshRecord& r : records) {
    t += std::to_string(r.X) + eol + std::to_string(r.Y) + eol;
    for (int v : r.List) t += std::to_string(v) + eol;
    t += "#" + eol;
    for (int v : r.Polygon) t += std::to_string(v) + eol;
    t += "#" + eol;
  }
  t += "#" + eol + "[Positions Vertices]" + eol;
  for (const auto& [x, y] : vertices) t += std::to_string(x) + eol + std::to_string(y) + eol;
  t += "#" + eol + "end" + eol;
  return t;
}

// Two cells splitting the square at x = 500: cell 1 on the left, cell 2 on the right.
inline std::string TwoCellMesh(const std::string& eol = "\r\n") {
  return MeshText(2, {{250, 500, {2}, {1, 2, 5, 6}}, {750, 500, {1}, {2, 3, 4, 5}}},
                  {{0, 0}, {500, 0}, {1000, 0}, {1000, 1000}, {500, 1000}, {0, 1000}}, eol);
}

}  // namespace brm::test
