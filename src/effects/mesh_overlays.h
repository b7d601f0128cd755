// The mesh page's entries and what each lays over a picture: "Fuzzy Polygon" (a fresh cellular
// pattern), "Grid" (lines at the main window's grid spacing) and every mesh file found, each by
// its name without the extension. The effects dialog picks the target (its preview or its
// effect image) and calls ApplyMeshEntry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "raster/bitmap32.h"
#include "raster/mesh_overlay.h"

namespace brm {

class TMesh;

constexpr const char* kFuzzyPolygonEntry = "Fuzzy Polygon";
constexpr const char* kGridEntry = "Grid";

struct TMeshFileEntry {
  std::string Name;  // the file name without its extension
  std::string Path;
};

// The ".msh" files (extension matched without regard to case) of the user's data folder, then of
// the program's data beside the program; a name found twice is taken from the first folder. In
// name order within each folder.
std::vector<TMeshFileEntry> FindMeshFiles();
std::vector<TMeshFileEntry> FindMeshFilesIn(const std::vector<std::string>& folders);

// The page's list: the two built-in entries, then the mesh files.
std::vector<std::string> MeshListEntries(const std::vector<TMeshFileEntry>& files);

struct TMeshOverlayOptions {
  TColor LineColor = 0xC0C0C0;   // silver
  int32_t MeshSize = 50;         // "Size of Mesh:", 10..50
  int32_t GridX = 4, GridY = 4;  // the main window's grid spacing
};

// Lays the entry's net over `target`: the fuzzy polygons with new feature points (kept in
// `points`), the grid, or the mesh file of that name loaded by `mesh` and drawn into a copy of
// the target. A mesh file that does not load leaves that copy as the picture, so the line colour
// falls on the picture's dark parts. A mesh file with a line that is no number raises
// EConvertError (nothing is changed then). `workBitmap` ends as the overlay leaves it.
void ApplyMeshEntry(const std::string& entry, TBitmap32& target, TBitmap32& workBitmap, TMesh& mesh,
                    const std::vector<TMeshFileEntry>& files, const TMeshOverlayOptions& options,
                    TFeaturePoints& points);

}  // namespace brm
