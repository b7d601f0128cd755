/*
 * Feeds mesh texts to the reader and checks both what it reports and what it leaves in the mesh.
 * The fixtures build the text in memory, so only the last test reaches for a path. A read can end
 * in three ways that callers must tell apart: a result with Ok set, a result with Ok false and a
 * message, or an exception. Missing markers and exceeded capacities come back as results,
 * separated by OverLimit, while a malformed number or an absent file is thrown.
 */
#include "codecs/mesh_file.h"

#include <gtest/gtest.h>

#include "common/mesh_fixtures.h"
#include "platform/exceptions.h"

namespace brm {
namespace {

using test::MeshText;
using test::TMeshRecord;
using test::TwoCellMesh;

TEST(MeshFile, ReadsCellsListsRingsAndVertices) {
  for (const char* eol : {"\r\n", "\n"}) {
    auto mesh = std::make_unique<TMeshData>();
    const TMeshReadResult r = ReadMeshText(TwoCellMesh(eol), *mesh);
    ASSERT_TRUE(r.Ok) << r.Message;
    EXPECT_EQ(mesh->CellCount, 2);
    EXPECT_EQ(mesh->VertexCount, 6);
    // Cells and vertices are numbered from 1, so the second cell is Cells[2]; positions inside
    // List and Ring start at 0.
    const TMeshCell& right = mesh->Cells[2];
    EXPECT_EQ(right.Generator.X, 750);
    EXPECT_EQ(right.Generator.Y, 500);
    ASSERT_EQ(right.ListCount, 1);
    EXPECT_EQ(right.List[0], 1);
    // The ring repeats its first vertex and ends with 0.
    ASSERT_EQ(right.PolygonCount, 4);
    // PolygonCount is 4 because the closing copy is not counted: vertices 2, 3, 4, 5 fill slots 0
    // to 3, the repeated 2 is in slot 4 and the terminator in slot 5.
    EXPECT_EQ((std::vector<int>(right.Ring.begin(), right.Ring.begin() + 6)), (std::vector<int>{2, 3, 4, 5, 2, 0}));
    EXPECT_EQ(mesh->Vertices[4].X, 1000);
    EXPECT_EQ(mesh->Vertices[4].Y, 1000);
    EXPECT_EQ(mesh->Cells[1].Color, 0xFFFFFF);
  }
}

TEST(MeshFile, MissingSectionsNameTheirMarker) {
  const std::string full = TwoCellMesh("\n");
  struct TCase {
    std::string text;
    std::string marker;
  };
  // Each text stops at a different stage, and the error must name the marker being waited for
  // there. In the last case the closing "#" is present, but with nothing after it the reader still
  // reports it as missing.
  const std::vector<TCase> cases = {
      {"", "[Number of Generators]"},
      {"[number of generators]\n2\n", "[Number of Generators]"},  // compared case-sensitively
      {full.substr(0, full.find("[Number of vertices]")), "[Number of vertices]"},
      {"[Number of Generators]\n2\n[Number of vertices]\n6\n", "#"},
      {"[Number of Generators]\n2\n[Number of vertices]\n6\n#\n250\n500\n2\n", "#"},  // list not ended
      {full.substr(0, full.find("[Positions Vertices]")), "[Positions Vertices]"},
      {full.substr(0, full.rfind("#\nend")), "#"},  // vertex section not ended
      {full.substr(0, full.rfind("end\n")), "#"},   // its "#" on the last line
  };
  for (const TCase& c : cases) {
    auto mesh = std::make_unique<TMeshData>();
    const TMeshReadResult r = ReadMeshText(c.text, *mesh);
    EXPECT_FALSE(r.Ok) << c.text;
    EXPECT_FALSE(r.OverLimit);
    EXPECT_EQ(r.Message, "Error: \"" + c.marker + "\" expected, but end of file found. Mesh could not be loaded")
        << c.text;
    // Most of these texts declare two generators before they break off, yet a failed read must not
    // leave that count behind.
    EXPECT_EQ(mesh->CellCount, 0);
  }
  // Spells the message out in full once, independent of the concatenation used in the loop.
  auto mesh = std::make_unique<TMeshData>();
  EXPECT_EQ(ReadMeshText("", *mesh).Message,
            "Error: \"[Number of Generators]\" expected, but end of file found. Mesh could not be loaded");
}

TEST(MeshFile, CountAboveTheRecordsLeavesTheMissingCellsEmpty) {
  auto mesh = std::make_unique<TMeshData>();
  // Records followed directly by "#" and then the positions; the count names five cells.
  const TMeshReadResult r =
      ReadMeshText(MeshText(5, {{250, 500, {}, {1, 2, 3}}}, {{0, 0}, {1000, 0}, {0, 1000}}), *mesh);
  ASSERT_TRUE(r.Ok) << r.Message;
  // CellCount keeps the declared 5 although one record was read, so code looping up to it has to
  // accept cells with a PolygonCount of 0.
  EXPECT_EQ(mesh->CellCount, 5);
  EXPECT_EQ(mesh->RecordCount, 1);
  for (int c = 2; c <= 5; ++c) EXPECT_EQ(mesh->Cells[size_t(c)].PolygonCount, 0) << c;
}

TEST(MeshFile, CountsAndIndexesBeyondTheCapacitiesAreRefused) {
  const std::vector<std::pair<int, int>> triangle = {{0, 0}, {1000, 0}, {0, 1000}};
  // Paired with a declared count of 1000, these 1001 records show that the records themselves are
  // limited, not just the number in the header.
  std::vector<TMeshRecord> many(1001, TMeshRecord{1, 1, {}, {1, 2, 3}});
  std::vector<std::pair<int, int>> tooManyVertices(2001, {0, 0});
  struct TCase {
    std::string text;
    std::string message;
  };
  // Sizes go one past their capacity, such as 150 list entries against 149. Values below the range
  // share the wording of those above it: a count of -1 "exceeds 1000", and vertex index 0 "exceeds
  // 3" because the triangle has vertices 1 to 3.
  const std::vector<TCase> cases = {
      {MeshText(1001, {}, triangle), "Error: number of generators exceeds 1000. Mesh could not be loaded"},
      {MeshText(-1, {}, triangle), "Error: number of generators exceeds 1000. Mesh could not be loaded"},
      {MeshText(1000, many, triangle), "Error: number of generators exceeds 1000. Mesh could not be loaded"},
      {MeshText(1, {{1, 1, std::vector<int>(150, 7), {1, 2, 3}}}, triangle),
       "Error: number of list entries exceeds 149. Mesh could not be loaded"},
      {MeshText(1, {{1, 1, {}, std::vector<int>(100, 1)}}, triangle),
       "Error: number of polygon vertices exceeds 99. Mesh could not be loaded"},
      {MeshText(1, {}, tooManyVertices), "Error: number of vertices exceeds 2000. Mesh could not be loaded"},
      {MeshText(1, {{1, 1, {}, {1, 2, 4}}}, triangle), "Error: vertex index 4 exceeds 3. Mesh could not be loaded"},
      {MeshText(1, {{1, 1, {}, {0, 1, 2}}}, triangle), "Error: vertex index 0 exceeds 3. Mesh could not be loaded"},
  };
  for (const TCase& c : cases) {
    auto mesh = std::make_unique<TMeshData>();
    const TMeshReadResult r = ReadMeshText(c.text, *mesh);
    EXPECT_FALSE(r.Ok);
    EXPECT_TRUE(r.OverLimit);
    EXPECT_EQ(r.Message, c.message);
  }
  // At the capacities the file loads.
  std::vector<TMeshRecord> full(1000, TMeshRecord{1, 1, std::vector<int>(149, 2), std::vector<int>(99, 3)});
  auto mesh = std::make_unique<TMeshData>();
  const TMeshReadResult r = ReadMeshText(MeshText(1000, full, triangle), *mesh);
  EXPECT_TRUE(r.Ok) << r.Message;
  // The 99 vertices occupy slots 0 to 98, so the closing copy lands in slot 99 and the terminator
  // in slot 100; a full ring needs 101 slots.
  EXPECT_EQ(mesh->Cells[1000].Ring[99], 3);
  EXPECT_EQ(mesh->Cells[1000].Ring[100], 0);
}

TEST(MeshFile, ANonNumberRaisesTheConversionError) {
  std::string text = TwoCellMesh("\n");
  text.replace(text.find("750"), 3, "7x0");
  auto mesh = std::make_unique<TMeshData>();
  // Caught by hand because the message matters too: it quotes the whole text "7x0", so the leading
  // 7 is not accepted as a number.
  try {
    ReadMeshText(text, *mesh);
    ADD_FAILURE() << "no conversion error";
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'7x0' is not a valid integer value");
  }
}

TEST(MeshFile, AMissingFileRaises) {
  auto mesh = std::make_unique<TMeshData>();
  EXPECT_THROW(ReadMeshFile("/nonexistent/folder/a.msh", *mesh), EInOutError);
}

}  // namespace
}  // namespace brm
