/*
 * Finds mesh files in a list of folders, turns them into the names a list shows, and lays the net
 * chosen by such a name over a picture. The name ties the steps together: ApplyMeshEntry looks an
 * entry up by the Name that FindMeshFilesIn stored and MeshListEntries listed, so it needs the
 * same files vector. Nothing is kept here between calls; the bitmaps, points and mesh belong to
 * the caller.
 */
#include "effects/mesh_overlays.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "effects/mesh_component.h"
#include "platform/user_paths.h"
#include "raster/color32.h"

namespace brm {

namespace {

bool HasMeshExtension(const std::string& name) {
  // A file called just ".msh" is refused, so the name cut from it is never empty.
  if (name.size() <= 4) return false;
  std::string ext = name.substr(name.size() - 4);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return ext == ".msh";
}

}  // namespace

std::vector<TMeshFileEntry> FindMeshFilesIn(const std::vector<std::string>& folders) {
  std::vector<TMeshFileEntry> out;
  std::set<std::string> seen;
  for (const std::string& folder : folders) {
    std::vector<TMeshFileEntry> here;
    std::error_code ec;
    // A folder that is missing sets ec instead of throwing, so it adds no entries.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      if (!HasMeshExtension(name) || !it->is_regular_file(ec)) continue;
      here.push_back({name.substr(0, name.size() - 4), it->path().string()});
    }
    std::sort(here.begin(), here.end(), [](const auto& a, const auto& b) { return a.Name < b.Name; });
    // The comparison is by exact case: "Net" and "net" both stay.
    for (TMeshFileEntry& entry : here)
      if (seen.insert(entry.Name).second) out.push_back(std::move(entry));
  }
  return out;
}

std::vector<TMeshFileEntry> FindMeshFiles() { return FindMeshFilesIn(ProgramDataSearchPath()); }

std::vector<std::string> MeshListEntries(const std::vector<TMeshFileEntry>& files) {
  std::vector<std::string> entries{kFuzzyPolygonEntry, kGridEntry};
  for (const TMeshFileEntry& f : files) entries.push_back(f.Name);
  return entries;
}

void ApplyMeshEntry(const std::string& entry, TBitmap32& target, TBitmap32& workBitmap, TMesh& mesh,
                    const std::vector<TMeshFileEntry>& files, const TMeshOverlayOptions& options,
                    TFeaturePoints& points) {
  const TColor32 lineColor = Color32(options.LineColor);
  if (entry == kFuzzyPolygonEntry) {
    ScatterFeaturePoints(points);
    FuzzyPolygonOverlay(target, options.MeshSize, points, lineColor, &workBitmap);
    return;
  }
  if (entry == kGridEntry) {
    GridOverlay(target, options.GridX, options.GridY, options.LineColor);
    return;
  }
  TBitmap32 scratch;
  // The copy gives DrawMesh a bitmap of the target's size, while the target stays as it was until
  // MeshOverlay.
  scratch.Assign(&target);
  const auto file = std::find_if(files.begin(), files.end(), [&](const auto& f) { return f.Name == entry; });
  if (file != files.end() && mesh.LoadMesh(file->Path)) mesh.DrawMesh(scratch);
  MeshOverlay(target, scratch, lineColor, workBitmap);
}

}  // namespace brm
