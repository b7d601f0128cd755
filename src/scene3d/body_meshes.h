// The simple bodies of the 3D object tool (cube, cone, sphere, pyramid) as quad meshes sized by a
// box, and the texture they are painted with. Every face is wound so that the renderer's normal,
// (P1 - P0) x (P2 - P0), points out of the body: the side facing the eye is the one drawn.
#pragma once

#include <QImage>
#include <cstdint>

#include "raster/bitmap_layer_mesh.h"

namespace brm {

// The bodies by the tool's variant.
enum T3DBody : int32_t { bdCube = 0, bdCone = 1, bdSphere = 2, bdPyramid = 3 };

// The unit body's faces scaled to a box w wide, h high and d deep: each vertex (x, y, z) of the
// unit body becomes (x w f, y h f, z d f) with the body's own factor f (the sphere is as deep as
// it is wide, whatever d says). Sets the faces and the face count; the rest of the mesh stays.
// False (mesh untouched) for a variant that is no body.
bool BuildBodyMesh(Mesh3D& mesh, int32_t variant, int32_t w, int32_t h, int32_t d);

// A texture picture made at least 128 pixels wide and high: the picture at the top-left, black
// where it adds. A larger picture is returned as it is.
QImage PadTexture(const QImage& picture);
// The renderer's 128 x 128 texture of a picture: padded as above, then resampled to 128 x 128
// with the Lanczos3 filter. A null picture gives a null texture.
QImage TextureFromPicture(const QImage& picture);

}  // namespace brm
