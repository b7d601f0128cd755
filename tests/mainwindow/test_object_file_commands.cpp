// The object file through the main window and real document windows: Edit > "Save Object",
// "Open Object", "Save Image with Objects", the object file that comes with an opened image and
// the scissor's "Shape" outline.
#include <unistd.h>
#include <QAction>
#include <QMdiArea>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "codecs/object_file.h"
#include "commands/command_table.h"
#include "mainwindow/layered_document_fixture.h"
#include "platform/file_paths.h"
#include "platform/user_paths.h"
#include "raster/rubberband_layer.h"

namespace brm {
namespace {

struct ObjectFileCommands : test::LayeredDocuments {
  // The save dialog answers with `name` (and records what it was asked); the open dialog with
  // `names`.
  std::vector<TSaveRequest> saveAsked;
  std::vector<TOpenRequest> openAsked;
  void AnswerSave(const std::string& name) {
    form->SaveDialog = [this, name](TSaveRequest& r) {
      saveAsked.push_back(r);
      r.FileName = name;
      return true;
    };
  }
  void AnswerOpen(const std::vector<std::string>& names) {
    form->OpenPictureDialog = [this, names](TOpenRequest& r) {
      openAsked.push_back(r);
      r.Files = names;
      return !names.empty();
    };
  }
  static std::string FileText(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // A rectangle object of a new document: its place, the tab it belongs to and whether it is
  // selected.
  struct TPlacedObject {
    TRect place;
    int32_t tab = tabObjects;
    bool selected = true;
  };
  // A new document on the Objects tab holding these rectangle objects; nullptr when one could
  // not be made.
  TChildForm* DocumentWithObjects(int32_t width, int32_t height, const std::vector<TPlacedObject>& objects) {
    TChildForm* doc = NewDocument(width, height, 1);
    if (!doc) return nullptr;
    doc->SetTabIndex(tabObjects);
    for (const TPlacedObject& o : objects) {
      TBitmapLayer* layer = doc->CreateObjectLayer(5, o.place);
      if (!layer) return nullptr;
      layer->OwnTab = layer->CurrentTab = o.tab;
      layer->SetSelected(o.selected);
    }
    return doc;
  }
  // Runs Save Object into `name` and gives the file's head after its title line: the object
  // count and the origin pair (empty when the file is shorter).
  std::vector<std::string> SavedObjectHead(const std::string& name) {
    AnswerSave(name);
    form->SaveObject1Click();
    const std::vector<std::string> lines = Lines(FileText(name));
    if (lines.size() < 4) return {};
    return {lines.begin() + 1, lines.begin() + 4};
  }
  static void PutFile(const std::string& name, const std::string& text) {
    std::ofstream(name, std::ios::binary) << text;
  }
  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", start)) {
      lines.push_back(text.substr(start, end - start));
      start = end + 2;
    }
    return lines;
  }
  // The object layers of the view (index 2 up), bottom first.
  static std::vector<TBitmapLayer*> Objects(TChildForm& doc) {
    std::vector<TBitmapLayer*> found;
    TLayerCollection* layers = doc.ImgView321->Layers();
    for (int32_t i = 2; i < layers->Count(); ++i)
      if (auto* o = dynamic_cast<TBitmapLayer*>(layers->Items(i)); o && o != doc.FloatingLayer) found.push_back(o);
    return found;
  }
  static TRect Place(const TBitmapLayer& o) {
    const TFloatRect& l = o.Location();
    return {int32_t(l.Left), int32_t(l.Top), int32_t(l.Right), int32_t(l.Bottom)};
  }
  std::vector<std::string> Alerts() const { return prompts.Texts(TPromptKind::Alert); }
};

TEST_F(ObjectFileCommands, AFloatingCutOutIsSavedAsOnePictureRecordWithTheFixedStyleLines) {
  TChildForm* doc = NewDocument(20, 20, 1);
  ASSERT_NE(doc, nullptr);
  auto* cut = new TBitmapLayer(doc->ImgView321->Layers());
  cut->SetLocation({3, 4, 5, 5});
  cut->Bitmap()->SetSize(2, 1);
  cut->Bitmap()->SetPixel(0, 0, 0xFF000000u);
  cut->Bitmap()->SetPixel(1, 0, 0x80FF0000u);
  cut->PointCount = 2;
  cut->Points[0] = {3, 4};
  cut->Points[1] = {5, 5};
  doc->FloatingLayer = cut;
  AnswerSave(env / "cut");
  form->SaveObject1Click();
  ASSERT_EQ(saveAsked.size(), 1u);
  EXPECT_EQ(saveAsked[0].Title, "Save Object as...");
  EXPECT_EQ(saveAsked[0].FileName, "UNTITLED.BRQ");
  EXPECT_EQ(saveAsked[0].InitialDir, JoinPath(UserDataDir(), "Objects"));
  EXPECT_EQ(saveAsked[0].Filter, "Object file|*.BRQ|All files (*.*)|*.*");
  // A name without extension is written as ".BRQ"; the folder chosen is remembered.
  EXPECT_EQ(form->ObjectDir, env.Root());
  const std::vector<std::string> expected = {"Brightmere Object File - version 4.0",
                                             "1",
                                             "3",
                                             "4",  // header, count, origin
                                             "0",
                                             "2",
                                             "3",
                                             "4",
                                             "5",
                                             "5",
                                             "3",
                                             "4",
                                             "5",
                                             "5",  // kind, n, rectangle, points
                                             "0",
                                             "8",
                                             "0",
                                             "16777215",
                                             "5",
                                             "0",
                                             "0",
                                             "0",
                                             "0",
                                             "0",
                                             "0",
                                             "0",
                                             "0",
                                             "0",  // strokes .. hollow
                                             "55",
                                             "50",
                                             "255",
                                             "",
                                             "MS Sans Serif",
                                             "8",
                                             " ",
                                             "10",
                                             "50",
                                             "0",  // centre .. text angle
                                             "2",
                                             "1",
                                             "2",
                                             "1",
                                             "-16777216",
                                             "-2130771968"};  // size, picture
  EXPECT_EQ(Lines(FileText(env / "cut.BRQ")), expected);
  EXPECT_TRUE(Alerts().empty());
}

// On a first run the user's objects folder does not exist yet; the save and open dialogs make it
// so that they open there. A folder the user chose and that has gone is not made again.
TEST_F(ObjectFileCommands, TheDialogsOpenInTheUsersObjectsFolderMadeOnFirstUse) {
  TChildForm* doc = NewDocument(20, 20, 1);
  ASSERT_NE(doc, nullptr);
  const std::string objects = JoinPath(UserDataDir(), "Objects");
  std::filesystem::remove_all(objects);
  ASSERT_EQ(form->ObjectDir, objects);
  std::vector<std::string> started;
  form->SaveDialog = [&](TSaveRequest& r) {
    started.push_back(r.InitialDir);
    EXPECT_TRUE(std::filesystem::is_directory(r.InitialDir)) << r.InitialDir;
    return false;
  };
  form->OpenPictureDialog = [&](TOpenRequest& r) {
    started.push_back(r.InitialDir);
    EXPECT_TRUE(std::filesystem::is_directory(r.InitialDir)) << r.InitialDir;
    return false;
  };
  form->SaveObject1Click();
  std::filesystem::remove_all(objects);
  form->LoadObject1Click();
  EXPECT_EQ(started, std::vector<std::string>({objects, objects}));

  const std::string gone = env / "gone";
  form->ObjectDir = gone;
  form->SaveDialog = [&](TSaveRequest& r) {
    started.push_back(r.InitialDir);
    return false;
  };
  form->SaveObject1Click();
  EXPECT_EQ(started.back(), gone);
  EXPECT_FALSE(std::filesystem::exists(gone));
}

TEST_F(ObjectFileCommands, ASelectionOutlineIsSavedAsOneStrokeDrawingOfAllItsPoints) {
  TChildForm* doc = NewDocument(40, 40, 1);
  ASSERT_NE(doc, nullptr);
  auto* band = new TRubberbandLayer(doc->ImgView321->Layers());
  band->SetLocation({5, 6, 25, 26});
  band->PointCount = 3;
  band->Points[0] = {5, 6};
  band->Points[1] = {25, 6};
  band->Points[2] = {15, 26};
  doc->RubberBand = band;
  AnswerSave(env / "outline.brq");
  form->SaveObject1Click();
  const std::vector<std::string> expected = {"Brightmere Object File - version 4.0",
                                             "1",
                                             "5",
                                             "6",  // header, count, origin
                                             "12",
                                             "3",
                                             "5",
                                             "6",
                                             "25",
                                             "26",
                                             "5",
                                             "6",
                                             "25",
                                             "6",
                                             "15",
                                             "26",  // kind, n, rectangle, points
                                             "1",
                                             "7",
                                             "0",
                                             "16777215",
                                             "1",
                                             "0",
                                             "0",
                                             "0",
                                             "0",
                                             "0",
                                             "0",
                                             "0",
                                             "0",
                                             "0",  // strokes .. hollow
                                             "50",
                                             "55",
                                             "255",
                                             "as",
                                             "MS Sans Serif",
                                             "8",
                                             " ",
                                             "10",
                                             "50",
                                             "0",  // centre .. text angle
                                             "20",
                                             "20",
                                             "3"};  // size, the one stroke's length
  EXPECT_EQ(Lines(FileText(env / "outline.brq")), expected);
  EXPECT_TRUE(Alerts().empty());
}

TEST_F(ObjectFileCommands, ThreeSavedObjectsReopenAtTheVisibleTopLeftWithTheirPointsInside) {
  TChildForm* doc = NewDocument(200, 150, 1);
  ASSERT_NE(doc, nullptr);
  doc->SetTabIndex(tabObjects);
  TBitmapLayer* box = doc->CreateObjectLayer(5, {10, 10, 50, 40});
  doc->Points[0] = {120, 60}, doc->Points[1] = {140, 80}, doc->Points[2] = {130, 95};
  doc->PointCount = 4;
  TBitmapLayer* freehand = doc->CreateObjectLayer(13, {120, 60, 140, 95});
  TBitmapLayer* circle = doc->CreateObjectLayer(1, {60, 20, 100, 70});
  ASSERT_TRUE(box && freehand && circle);
  // The circle was placed while the view was scrolled by (7, 3): rectangle and points carry it.
  circle->ScrollX = 7, circle->ScrollY = 3;
  circle->SetLocation({67, 23, 107, 73});
  circle->PointCount = 2;
  circle->Points[0] = {67, 23}, circle->Points[1] = {107, 73};
  for (TBitmapLayer* o : {box, freehand, circle}) o->SetSelected(true);
  AnswerSave(env / "three.brq");
  form->SaveObject1Click();
  const std::vector<std::string> lines = Lines(FileText(env / "three.brq"));
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ((std::vector<std::string>(lines.begin() + 1, lines.begin() + 4)),
            (std::vector<std::string>{"3", "10", "10"}));

  // Opened into a second document, scrolled nowhere: three objects at (0, 0) in their sizes.
  TChildForm* second = NewDocument(300, 200, 1);
  ASSERT_NE(second, nullptr);
  const size_t before = Objects(*second).size();
  AnswerOpen({env / "three.brq"});
  form->LoadObject1Click();
  ASSERT_EQ(openAsked.size(), 1u);
  EXPECT_EQ(openAsked[0].Title, "Open Object...");
  EXPECT_TRUE(openAsked[0].MultiSelect);
  EXPECT_TRUE(Alerts().empty()) << Alerts().front();
  const std::vector<TBitmapLayer*> objects = Objects(*second);
  ASSERT_EQ(objects.size(), before + 3);
  struct Expect {
    int32_t kind;
    TRect place;
  };
  const Expect expected[] = {{5, {0, 0, 40, 30}}, {13, {0, 0, 20, 35}}, {1, {0, 0, 40, 50}}};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const TBitmapLayer& o = *objects[before + i];
    EXPECT_EQ(o.ObjectKind, expected[i].kind);
    EXPECT_EQ(Place(o), expected[i].place);
    EXPECT_TRUE(o.Selected());
    EXPECT_TRUE(o.Visible());
    // The rectangle's points are unused; the freehand's and the circle's lie inside.
    for (int32_t k = 0; i > 0 && k < o.PointCount; ++k) {
      const TPoint p = o.Points[size_t(k)];
      EXPECT_TRUE(p.X >= 0 && p.X <= expected[i].place.Right && p.Y >= 0 && p.Y <= expected[i].place.Bottom)
          << "point " << k << " at " << p.X << "," << p.Y;
    }
  }
  EXPECT_EQ(objects[before + 1]->Points[2], (TPoint{10, 35}));
  EXPECT_EQ(objects[before + 2]->Points[1], (TPoint{40, 50}));
  EXPECT_TRUE(form->DockableForm == nullptr || second->ToolDown(tiPointer));
  // The pointer tool takes the objects read: it is the document's tool and variant.
  EXPECT_EQ(second->CurrentTool, tiPointer);
  EXPECT_EQ(second->ToolVariant, 6);
}

// Each of an object's fill switches (pattern, gradient, hollow) travels in its own field: objects
// that differ in one switch alone come back with that switch alone.
TEST_F(ObjectFileCommands, EachFillSwitchIsSavedAndReadBackOnItsOwn) {
  TChildForm* doc = NewDocument(200, 150, 1);
  ASSERT_NE(doc, nullptr);
  doc->SetTabIndex(tabObjects);
  struct Switches {
    bool pattern, gradient, hollow;
  };
  const Switches cases[] = {{true, false, false}, {false, true, false}, {false, false, true}, {false, false, false}};
  for (size_t i = 0; i < std::size(cases); ++i) {
    const int32_t x = 10 + int32_t(i) * 40;
    TBitmapLayer* box = doc->CreateObjectLayer(5, {x, 10, x + 30, 40});
    ASSERT_NE(box, nullptr);
    box->Bitmap()->UsePattern = cases[i].pattern;
    box->Bitmap()->UseGradient = cases[i].gradient;
    box->Bitmap()->Hollow = cases[i].hollow;
    box->SetSelected(true);
  }
  AnswerSave(env / "switches.brq");
  form->SaveObject1Click();

  TChildForm* second = NewDocument(300, 200, 1);
  ASSERT_NE(second, nullptr);
  const size_t before = Objects(*second).size();
  AnswerOpen({env / "switches.brq"});
  form->LoadObject1Click();
  const std::vector<TBitmapLayer*> objects = Objects(*second);
  ASSERT_EQ(objects.size(), before + std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    const TBitmap32& b = *objects[before + i]->Bitmap();
    EXPECT_EQ(b.UsePattern, cases[i].pattern);
    EXPECT_EQ(b.UseGradient, cases[i].gradient);
    EXPECT_EQ(b.Hollow, cases[i].hollow);
  }
}

// A 3D object's faces are written vertex by vertex, each vertex's x, y and z in turn.
TEST_F(ObjectFileCommands, AMeshIsSavedVertexByVertex) {
  TChildForm* doc = NewDocument(200, 150, 1);
  ASSERT_NE(doc, nullptr);
  doc->SetTabIndex(tabObjects);
  TBitmapLayer* body = doc->CreateObjectLayer(5, {20, 20, 80, 80});
  ASSERT_NE(body, nullptr);
  body->ObjectKind = 25;
  test::SquareMesh(body->Mesh);
  std::vector<double> expected;
  for (int v = 0; v < 4; ++v)
    for (int c = 0; c < 3; ++c) {
      // Every coordinate apart, and exact in a float.
      body->Mesh.ModelFaces[0].Vertices[v][c] = float(v * 3 + c) * 0.25f - 1.0f;
      expected.push_back(double(v * 3 + c) * 0.25 - 1.0);
    }
  body->SetSelected(true);
  AnswerSave(env / "mesh.brq");
  form->SaveObject1Click();
  TObjectFileReader reader(FileText(env / "mesh.brq"));
  TObjectRecord record;
  ASSERT_TRUE(reader.Next(record));
  EXPECT_EQ(record.Kind, 25);
  ASSERT_EQ(record.Faces.size(), 1u);
  EXPECT_EQ(record.Faces[0].VertexCount, 4);
  EXPECT_EQ(record.Faces[0].Reals, expected);
}

TEST_F(ObjectFileCommands, OldFilesMakeTheirObjectsButKindsEightAndElevenMakeNone) {
  TChildForm* doc = NewDocument(100, 80, 1);
  ASSERT_NE(doc, nullptr);
  // Version 2.9: a rectangle, an old kind 8 and an old kind 11 (which would recolour nothing).
  PutFile(env / "old.brq", std::string("Brightmere Object File - version 2.9\r\n3\r\n") +
                               "1\r\n1\r\n30\r\n20\r\n7\r\n8\r\n5\r\n6\r\n0\r\n255\r\n65280\r\n3\r\n0\r\n0\r\n" +
                               "8\r\n0\r\n10\r\n10\r\n0\r\n0\r\n2\r\n4\r\n6\r\n1\r\n2\r\n1\r\n9\r\n9\r\n" +
                               "11\r\n0\r\n10\r\n10\r\n0\r\n0\r\n0\r\n16711680\r\n16711680\r\n4\r\n0\r\n0\r\n");
  // A first line of no header with "1.0": one record, no count, no stroke count line.
  PutFile(env / "older.brq", "Objects 1.0\r\n9\r\n2\r\n40\r\n30\r\n1\r\n2\r\n3\r\n4\r\n255\r\n0\r\n2\r\n0\r\n0\r\n");
  const size_t before = Objects(*doc).size();
  AnswerOpen({env / "old.brq", env / "older.brq"});
  form->LoadObject1Click();
  EXPECT_TRUE(Alerts().empty()) << Alerts().front();
  const std::vector<TBitmapLayer*> objects = Objects(*doc);
  ASSERT_EQ(objects.size(), before + 2);
  EXPECT_EQ(objects[before]->ObjectKind, 5);
  EXPECT_EQ(Place(*objects[before]), (TRect{0, 0, 30, 20}));
  EXPECT_EQ(objects[before]->Color2, 65280u);
  EXPECT_EQ(objects[before]->LineWidth, 3);  // kind 11's line width reached no object
  EXPECT_EQ(objects[before + 1]->ObjectKind, 9);
  EXPECT_EQ(Place(*objects[before + 1]), (TRect{0, 0, 40, 30}));
  EXPECT_EQ(objects[before + 1]->LineWidth, 2);
}

// An old file's stamp (old kind 6) becomes a picture object as large as the background, whatever
// rectangle the record names; like every object read, it is placed at the view's top-left at the
// record's size.
TEST_F(ObjectFileCommands, AnOldStampIsAPictureAsLargeAsTheBackground) {
  TChildForm* doc = NewDocument(100, 80, 1);
  ASSERT_NE(doc, nullptr);
  PutFile(env / "stamp.brq",
          "Brightmere Object File - version 2.9\r\n1\r\n"
          "6\r\n0\r\n30\r\n20\r\n7\r\n8\r\n0\r\n255\r\n65280\r\n3\r\n0\r\n0\r\n");
  const size_t before = Objects(*doc).size();
  AnswerOpen({env / "stamp.brq"});
  form->LoadObject1Click();
  EXPECT_TRUE(Alerts().empty()) << Alerts().front();
  const std::vector<TBitmapLayer*> objects = Objects(*doc);
  ASSERT_EQ(objects.size(), before + 1);
  const TBitmapLayer& stamp = *objects[before];
  EXPECT_EQ(stamp.ObjectKind, 0);
  EXPECT_EQ(stamp.Bitmap()->Width(), 100);
  EXPECT_EQ(stamp.Bitmap()->Height(), 80);
  EXPECT_EQ(Place(stamp), (TRect{0, 0, 30, 20}));
}

// Opening objects deselects what the document held, selected or not: afterwards only the objects
// read are selected.
TEST_F(ObjectFileCommands, OpenedObjectsAreTheOnlySelectedOnes) {
  TChildForm* doc =
      DocumentWithObjects(120, 90, {{{10, 10, 50, 40}, tabObjects, true}, {{60, 10, 100, 40}, tabObjects, false}});
  ASSERT_NE(doc, nullptr);
  const std::vector<TBitmapLayer*> held = Objects(*doc);
  PutFile(env / "one.brq", std::string("Brightmere Object File - version 2.9\r\n1\r\n") +
                               "1\r\n1\r\n30\r\n20\r\n7\r\n8\r\n5\r\n6\r\n0\r\n255\r\n65280\r\n3\r\n0\r\n0\r\n");
  AnswerOpen({env / "one.brq"});
  form->LoadObject1Click();
  EXPECT_TRUE(Alerts().empty()) << Alerts().front();
  const std::vector<TBitmapLayer*> objects = Objects(*doc);
  ASSERT_EQ(objects.size(), held.size() + 1);
  for (size_t i = 0; i < held.size(); ++i) {
    EXPECT_EQ(objects[i], held[i]);
    EXPECT_FALSE(objects[i]->Selected()) << "held object " << i;
  }
  EXPECT_TRUE(objects.back()->Selected());
}

// A 3D object read from a file takes its faces value by value and is put 10 units into the scene;
// a mesh of 30 faces carries 9 values a face, any other count 12.
TEST_F(ObjectFileCommands, AMeshReadFromAFileTakesItsFacesAndStandsTenUnitsDeep) {
  TChildForm* doc = NewDocument(200, 150, 1);
  ASSERT_NE(doc, nullptr);
  struct Case {
    int32_t faces;
    uint8_t values;
  } cases[] = {{6, 12}, {30, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.faces);
    TObjectRecord mesh;
    mesh.Kind = 25;
    mesh.Right = mesh.Bottom = 40;
    mesh.Width = mesh.Height = 40;
    mesh.TextureFile = "bricks.bmp";
    for (int32_t f = 0; f < c.faces; ++f) {
      TObjectFileFace face{4, {}};
      for (int v = 0; v < c.values; ++v) face.Reals.push_back(f + v * 0.25);  // every value apart
      mesh.Faces.push_back(face);
    }
    PutFile(env / "mesh.brq", WriteObjectFile(0, 0, {mesh}));
    doc->MeshValueCount = 0;
    const size_t before = Objects(*doc).size();
    AnswerOpen({env / "mesh.brq"});
    form->LoadObject1Click();
    EXPECT_TRUE(Alerts().empty()) << Alerts().front();
    const std::vector<TBitmapLayer*> objects = Objects(*doc);
    ASSERT_EQ(objects.size(), before + 1);
    const TBitmapLayer& o = *objects.back();
    EXPECT_EQ(o.ObjectKind, 25);
    EXPECT_EQ(doc->MeshValueCount, c.values);
    ASSERT_EQ(o.Mesh.FaceCount, c.faces);
    for (int32_t f : {0, c.faces - 1}) {
      const MeshFace& face = o.Mesh.ModelFaces[size_t(f)];
      EXPECT_EQ(face.VertexCount, 4);
      for (int v = 0; v < c.values; ++v)
        EXPECT_FLOAT_EQ(face.Vertices[v / 3][v % 3], float(f + v * 0.25)) << "face " << f << " value " << v;
    }
    EXPECT_EQ(o.MeshName, "bricks.bmp");
    EXPECT_FLOAT_EQ(o.Mesh.Position[0], 0.0f);
    EXPECT_FLOAT_EQ(o.Mesh.Position[1], 0.0f);
    EXPECT_FLOAT_EQ(o.Mesh.Position[2], -10.0f);
    EXPECT_EQ(doc->CurrentTool, tiPointer);
  }
}

// A stroke drawing read from a file keeps the length of each of its strokes.
TEST_F(ObjectFileCommands, AStrokeDrawingReadFromAFileKeepsItsStrokeLengths) {
  TChildForm* doc = NewDocument(200, 150, 1);
  ASSERT_NE(doc, nullptr);
  TObjectRecord r;
  r.Kind = 12;
  r.Right = 50, r.Bottom = 40;
  r.Width = 50, r.Height = 40;
  r.PointCount = 5;
  r.Points = {{0, 0}, {10, 10}, {20, 5}, {30, 30}, {40, 35}};
  r.StrokeCount = 2;
  r.StrokeLengths = {2, 3};
  PutFile(env / "strokes.brq", WriteObjectFile(0, 0, {r}));
  const size_t before = Objects(*doc).size();
  AnswerOpen({env / "strokes.brq"});
  form->LoadObject1Click();
  EXPECT_TRUE(Alerts().empty()) << Alerts().front();
  const std::vector<TBitmapLayer*> objects = Objects(*doc);
  ASSERT_EQ(objects.size(), before + 1);
  const TBitmapLayer& o = *objects.back();
  EXPECT_EQ(o.ObjectKind, 12);
  EXPECT_EQ(o.StrokeCount, 2u);
  EXPECT_EQ(o.StrokeLengths[0], 2);
  EXPECT_EQ(o.StrokeLengths[1], 3);
  EXPECT_EQ(o.StrokeLengths[2], 0);
}

// Text objects read from a file are drawn again from their text: kind 15 as lines of text over
// colour 2 (or over nothing when hollow), kept as the object's source copy; kind 16 along its
// circle at the file's height.
TEST_F(ObjectFileCommands, TextObjectsReadFromAFileAreDrawnFromTheirText) {
  TChildForm* doc = NewDocument(200, 150, 1);
  ASSERT_NE(doc, nullptr);
  const TColor32 ink = 0xFFFF0000u, paper = 0xFF00FF00u;
  struct Case {
    int32_t kind;
    int32_t hollow;
  } cases[] = {{15, 0}, {15, 1}, {16, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind * 10 + c.hollow);
    TObjectRecord r;
    r.Kind = c.kind;
    r.Right = 120, r.Bottom = 60;
    r.Width = 120, r.Height = 60;
    r.Text = "MMM";
    r.FontName = "Arial";
    r.FontSize = 20;
    r.Color1 = ink;
    r.Color2 = paper;
    r.Hollow = c.hollow;
    r.RadiusPercent = 0;
    PutFile(env / "text.brq", WriteObjectFile(0, 0, {r}));
    const size_t before = Objects(*doc).size();
    AnswerOpen({env / "text.brq"});
    form->LoadObject1Click();
    EXPECT_TRUE(Alerts().empty()) << Alerts().front();
    const std::vector<TBitmapLayer*> objects = Objects(*doc);
    ASSERT_EQ(objects.size(), before + 1);
    const TBitmapLayer& o = *objects.back();
    EXPECT_EQ(o.ObjectKind, c.kind);
    const TBitmap32& b = *o.Bitmap();
    ASSERT_FALSE(b.Empty());
    size_t inked = 0;
    for (int32_t y = 0; y < b.Height(); ++y)
      for (int32_t x = 0; x < b.Width(); ++x) inked += (b.GetPixel(x, y) & 0xFFFFFF) == (ink & 0xFFFFFF);
    EXPECT_GT(inked, 10u);
    if (c.kind == 15) {
      // Sized to the text, not to the file's box; the corner is background.
      EXPECT_LT(b.Height(), 60);
      EXPECT_EQ(b.GetPixel(0, 0), c.hollow ? 0u : paper);
      ASSERT_NE(o.BaseBitmap, nullptr);
      ASSERT_EQ(o.BaseBitmap->Width(), b.Width());
      ASSERT_EQ(o.BaseBitmap->Height(), b.Height());
      EXPECT_TRUE(std::equal(b.Bits(), b.Bits() + size_t(b.Width()) * size_t(b.Height()), o.BaseBitmap->Bits()));
    } else {
      EXPECT_EQ(b.Height(), 60);  // the file's height: the circle is not cut to the text
    }
  }
}

TEST_F(ObjectFileCommands, ANameWithoutExtensionOpensTheObjectFileAndOtherFilesAreSkipped) {
  TChildForm* doc = NewDocument(100, 80, 1);
  ASSERT_NE(doc, nullptr);
  TObjectRecord r;
  r.Kind = 5;
  r.Right = 30, r.Bottom = 20, r.Width = 30, r.Height = 20;
  PutFile(env / "shape.BRQ", WriteObjectFile(0, 0, {r}));
  PutFile(env / "shape.txt", WriteObjectFile(0, 0, {r}));
  const size_t before = Objects(*doc).size();
  AnswerOpen({env / "shape", env / "shape.txt", env / "missing.brq"});
  form->LoadObject1Click();
  EXPECT_TRUE(Alerts().empty());
  EXPECT_EQ(Objects(*doc).size(), before + 1);
}

TEST_F(ObjectFileCommands, NoToReplaceExistingKeepsTheFile) {
  TChildForm* doc = NewDocument(100, 80, 1);
  ASSERT_NE(doc, nullptr);
  doc->SetTabIndex(tabObjects);
  doc->CreateObjectLayer(5, {10, 10, 50, 40})->SetSelected(true);
  PutFile(env / "kept.brq", "kept");
  AnswerSave(env / "kept.brq");
  prompts.Answers = {mrNo};
  form->SaveObject1Click();
  ASSERT_EQ(prompts.Records.size(), 1u);
  EXPECT_EQ(prompts.Records[0].Caption, "Save Object");
  EXPECT_EQ(prompts.Records[0].Text, "Replace existing: " + (env / "kept.brq") + "?");
  EXPECT_EQ(FileText(env / "kept.brq"), "kept");
  // Yes replaces it.
  prompts.Answers = {mrYes};
  form->SaveObject1Click();
  EXPECT_EQ(Lines(FileText(env / "kept.brq")).front(), "Brightmere Object File - version 4.0");
  // A file that cannot be written leaves the old one whole and reports the error.
  PutFile(env / "locked.brq", "old");
  std::filesystem::permissions(env.Root(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  AnswerSave(env / "locked.brq");
  prompts.Answers = {mrYes};
  form->SaveObject1Click();
  std::filesystem::permissions(env.Root(), std::filesystem::perms::owner_all);
  if (geteuid() != 0) {
    EXPECT_EQ(FileText(env / "locked.brq"), "old");
    EXPECT_FALSE(Alerts().empty());
  }
}

TEST_F(ObjectFileCommands, BrokenFilesGiveTheErrorAndKeepTheObjectsReadBeforeIt) {
  TChildForm* doc = NewDocument(100, 80, 1);
  ASSERT_NE(doc, nullptr);
  TObjectRecord good;
  good.Kind = 5;
  good.Right = good.Bottom = good.Width = good.Height = 10;
  TObjectRecord mesh;
  mesh.Kind = 25;
  mesh.Width = mesh.Height = 10;
  mesh.Faces.resize(101, TObjectFileFace{4, std::vector<double>(12, 1.0)});
  std::string tooMany = WriteObjectFile(0, 0, {good, mesh});
  const size_t faces = tooMany.find("\r\n101\r\n");
  ASSERT_NE(faces, std::string::npos);
  tooMany.replace(faces, 7, "\r\n102\r\n");
  // A picture first, so that the file still has lines for both records when its end is cut off.
  TObjectRecord tile;
  tile.BitmapWidth = tile.BitmapHeight = 6;
  tile.Pixels.assign(36, 0xFF00FF00u);
  tile.Width = tile.Height = 6;
  const std::string whole = WriteObjectFile(0, 0, {tile, good});
  TObjectRecord picture;
  picture.BitmapWidth = picture.BitmapHeight = 1;
  picture.Pixels = {5};
  std::string hugePicture = WriteObjectFile(0, 0, {picture});
  ASSERT_EQ(hugePicture.substr(hugePicture.size() - 9), "1\r\n1\r\n5\r\n");
  hugePicture.replace(hugePicture.size() - 9, 6, "100000\r\n100000\r\n");
  struct Case {
    const char* what;
    std::string text;
    size_t kept;
    uintmax_t size = 0;  // when set, the file is padded with zero bytes to this size
  };
  const Case cases[] = {
      {"102 faces", tooMany, 1},
      {"a cut-off file", whole.substr(0, whole.size() - 20), 1},
      {"a huge count", "Brightmere Object File - version 4.0\r\n2000000000\r\n0\r\n0\r\n", 0},
      {"a huge picture", hugePicture, 0},
      // Beyond 512 MiB a file is not read at all, however good its first records are.
      {"a file over 512 MiB", WriteObjectFile(0, 0, {good}), 0, (uintmax_t(512) << 20) + 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    prompts.Records.clear();
    PutFile(env / "broken.brq", c.text);
    if (c.size) std::filesystem::resize_file(env / "broken.brq", c.size);
    const size_t before = Objects(*doc).size();
    AnswerOpen({env / "broken.brq"});
    form->LoadObject1Click();
    ASSERT_EQ(Alerts().size(), 1u);
    EXPECT_TRUE(Alerts()[0] == "Invalid file format!" || Alerts()[0] == "Disk read error! File may be damaged.")
        << Alerts()[0];
    EXPECT_EQ(Objects(*doc).size(), before + c.kept);
  }
}

TEST_F(ObjectFileCommands, SaveImageWithObjectsWritesThemBesideThePictureAndOpeningReadsThemBack) {
  TChildForm* doc = NewDocument(120, 90, 1);
  ASSERT_NE(doc, nullptr);
  AnswerSave(env / "pic.bmp");
  form->ToolButton4Click();  // Save As: the picture gets its file
  ASSERT_EQ(doc->windowTitle().toStdString(), env / "pic.bmp");
  doc->SetTabIndex(tabObjects);
  TBitmapLayer* a = doc->CreateObjectLayer(5, {10, 10, 50, 40});
  TBitmapLayer* b = doc->CreateObjectLayer(1, {20, 30, 60, 80});
  a->SetSelected(true);
  b->SetSelected(false);  // kept with the picture all the same
  saveAsked.clear();
  form->SaveImageandObjects1Click();
  EXPECT_TRUE(saveAsked.empty());  // no dialog: the name is the picture's
  EXPECT_FALSE(form->OpeningWithImage);
  const std::vector<std::string> lines = Lines(FileText(env / "pic.brq"));
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[1], "2");
  EXPECT_FALSE(a->Selected());
  // Opening the picture brings its objects.
  form->OpenImageFile(env / "pic.bmp");
  TChildForm* opened = form->NewDocument;
  ASSERT_NE(opened, nullptr);
  ASSERT_NE(opened, doc);
  const std::vector<TBitmapLayer*> objects = Objects(*opened);
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(Place(*objects[0]), (TRect{0, 0, 40, 30}));
  EXPECT_EQ(Place(*objects[1]), (TRect{0, 0, 40, 50}));
  // Once the file is there, saving again asks before replacing it; No keeps it as it was.
  form->MDIClient->setActiveSubWindow(doc);
  doc->CreateObjectLayer(5, {0, 0, 10, 10});
  prompts.DefaultQuestionAnswer = mrNo;
  form->SaveImageandObjects1Click();
  const std::vector<std::string> questions = prompts.Texts(TPromptKind::Question);
  EXPECT_NE(std::find(questions.begin(), questions.end(), "Replace existing: " + (env / "pic.brq") + "?"),
            questions.end());
  EXPECT_EQ(Lines(FileText(env / "pic.brq"))[1], "2");
}

TEST_F(ObjectFileCommands, TheScissorShapeTakesTheOutlineOfTheFirstObjectAndDropsItForAPicture) {
  TChildForm* doc = NewDocument(100, 80, 1);
  ASSERT_NE(doc, nullptr);
  TObjectRecord r;
  r.Kind = 13;
  r.PointCount = 3;
  r.Left = 20, r.Top = 30, r.Right = 60, r.Bottom = 70;
  r.Points = {{20, 30}, {60, 30}, {40, 70}};
  PutFile(env / "outline.BRQ", WriteObjectFile(20, 30, {r}));
  auto band = [&] {
    auto* b = new TRubberbandLayer(doc->ImgView321->Layers());
    b->SetLocation({5, 6, 25, 26});
    doc->RubberBand = b;
    return b;
  };
  band();
  AnswerOpen({env / "outline"});
  form->button1Click();
  ASSERT_NE(doc->RubberBand, nullptr);
  EXPECT_EQ(doc->RubberBand->ShapeCode, 6);
  EXPECT_EQ(doc->RubberBand->PointCount, 3);
  EXPECT_EQ(doc->RubberBand->Points[0], (TPoint{5, 6}));
  EXPECT_EQ(doc->RubberBand->Points[2], (TPoint{25, 46}));
  const TFloatRect l = doc->RubberBand->Location();
  EXPECT_EQ((TRect{int32_t(l.Left), int32_t(l.Top), int32_t(l.Right), int32_t(l.Bottom)}), (TRect{0, 0, 40, 40}));
  // A picture chosen through the offered "*.BMP" is no object file: the outline is dropped.
  PutFile(env / "picture.bmp", std::string("BM\x36\0\0\0\0\0\0\0\x36\0\0\0", 14));
  AnswerOpen({env / "picture.bmp"});
  form->button1Click();
  EXPECT_EQ(doc->RubberBand, nullptr);
  // Cancel drops it too.
  band();
  AnswerOpen({});
  form->button1Click();
  EXPECT_EQ(doc->RubberBand, nullptr);
  EXPECT_TRUE(Alerts().empty());
}

TEST_F(ObjectFileCommands, TheEditMenuOffersTheObjectItemsByTheirRules) {
  const TCommand* save = FindCommand("SaveObject1");
  const TCommand* open = FindCommand("LoadObject1");
  const TCommand* withImage = FindCommand("SaveImageandObjects1");
  ASSERT_TRUE(save && open && withImage);
  EXPECT_STREQ(open->Shortcut, "Ctrl+Alt+O");
  EXPECT_EQ(open->Place, TCommandPlace::Edit);
  TChildForm* doc = NewDocument(100, 80, 1);
  ASSERT_NE(doc, nullptr);
  TCommandState state = form->CurrentCommandState();
  EXPECT_TRUE(open->Enabled(state));
  EXPECT_FALSE(save->Enabled(state));  // the Image tab
  doc->SetTabIndex(tabObjects);
  TBitmapLayer* box = doc->CreateObjectLayer(5, {10, 10, 50, 40});
  box->SetSelected(true);
  state = form->CurrentCommandState();
  EXPECT_TRUE(save->Enabled(state));
  EXPECT_TRUE(withImage->Enabled(state));
  box->ObjectKind = 25;  // the topmost selected object is a 3D object
  EXPECT_FALSE(save->Enabled(form->CurrentCommandState()));
  doc->SetTabIndex(tabMask);
  EXPECT_FALSE(open->Enabled(form->CurrentCommandState()));
}

// The version 4.0 origin pair is the smallest left and top of the written rectangles, but never
// more than 2000: objects that all lie further out give 2000.
TEST_F(ObjectFileCommands, TheOriginPairIsTheSmallestCornerCutAtTwoThousand) {
  struct Case {
    std::vector<TRect> places;
    std::string x, y;
  } cases[] = {
      {{{2100, 2300, 2140, 2330}}, "2000", "2000"},
      {{{2001, 2001, 2041, 2031}, {2600, 2500, 2650, 2550}}, "2000", "2000"},
      {{{1990, 2300, 2030, 2340}, {2050, 2010, 2090, 2040}}, "1990", "2000"},
  };
  int32_t n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    std::vector<TPlacedObject> objects;
    for (const TRect& r : c.places) objects.push_back({r});
    ASSERT_NE(DocumentWithObjects(100, 80, objects), nullptr);
    EXPECT_EQ(SavedObjectHead(env / ("far" + std::to_string(n++) + ".brq")),
              (std::vector<std::string>{std::to_string(c.places.size()), c.x, c.y}));
  }
}

// A floating cut-out or a selection outline is written alone; its origin pair is its own left and
// top, each cut at 2000 as the objects' corner is.
TEST_F(ObjectFileCommands, AFloatingPieceOrOutlineFarOutHasItsOriginCutAtTwoThousand) {
  struct Case {
    bool outline;
    TFloatRect place;
    std::string x, y;
  } cases[] = {
      {false, {2100, 2300, 2140, 2330}, "2000", "2000"}, {false, {2001, 1990, 2005, 1995}, "2000", "1990"},
      {true, {2001, 2001, 2041, 2031}, "2000", "2000"},  {true, {1999, 2500, 2040, 2550}, "1999", "2000"},
      {true, {2000, 7, 2010, 9}, "2000", "7"},
  };
  int32_t n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    TChildForm* doc = NewDocument(60, 40, 1);
    ASSERT_NE(doc, nullptr);
    const TPoint corner{int32_t(c.place.Left), int32_t(c.place.Top)};
    if (c.outline) {
      auto* band = new TRubberbandLayer(doc->ImgView321->Layers());
      band->SetLocation(c.place);
      band->PointCount = 1;
      band->Points[0] = corner;
      doc->RubberBand = band;
    } else {
      auto* cut = new TBitmapLayer(doc->ImgView321->Layers());
      cut->SetLocation(c.place);
      cut->Bitmap()->SetSize(1, 1);
      cut->PointCount = 1;
      cut->Points[0] = corner;
      doc->FloatingLayer = cut;
    }
    EXPECT_EQ(SavedObjectHead(env / ("piece" + std::to_string(n++) + ".brq")),
              (std::vector<std::string>{"1", c.x, c.y}));
  }
}

// Save Object writes the selected objects of the Objects tab and, of the selected ones elsewhere,
// only the last: the reference object. Nothing unselected is written.
TEST_F(ObjectFileCommands, SaveObjectWritesTheSelectedObjectsOfTheObjectsTabAndTheLastSelectedOne) {
  struct Case {
    std::vector<TPlacedObject> objects;
    std::vector<std::string> head;  // count, then the origin pair
  } cases[] = {
      {{{{10, 10, 50, 40}, tabObjects, true}, {{60, 20, 100, 70}, tabImage, true}}, {"2", "10", "10"}},
      {{{{10, 10, 50, 40}, tabObjects, false}, {{60, 20, 100, 70}, tabImage, true}}, {"1", "60", "20"}},
      {{{{10, 10, 50, 40}, tabImage, true}, {{60, 20, 100, 70}, tabObjects, true}}, {"1", "60", "20"}},
      {{{{60, 20, 100, 70}, tabImage, true}, {{10, 10, 50, 40}, tabImage, false}}, {"1", "60", "20"}},
  };
  int32_t n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    ASSERT_NE(DocumentWithObjects(200, 150, c.objects), nullptr);
    EXPECT_EQ(SavedObjectHead(env / ("chosen" + std::to_string(n++) + ".brq")), c.head);
  }
}

}  // namespace
}  // namespace brm
