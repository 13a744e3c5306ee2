#pragma once
// Drawing a mesh object from vertex arrays prepared once: the same
// triangles, in the same order, with the same per-vertex values as the
// immediate-mode batch, and the same current normal and texture coordinates
// left behind. Buffer objects hold the arrays where the GL has them.
#include "scene/scene.h"

#include <cstdint>

// Builds (or rebuilds) the object's arrays from what it holds now. Needs the
// GL context current when buffer objects are used.
void PrepareCornerArrays(GeomObject& object);

// Draws the object's faces; `changed` says its vertices moved since the
// arrays were filled (a deformation ran this draw), which refreshes what
// depends on them. Prepares the arrays first when they are missing or were
// built from other mesh arrays.
void DrawCornerArrays(GeomObject& object, bool changed);

// True when every corner of `face` names a vertex of the array: only those
// faces are drawn.
inline bool CornersInside(const MeshFace& face, uint32_t vertexCount)
{
    for (int k = 0; k < 3; ++k)
        if (face.vertexIndex[k] < 0 || uint32_t(face.vertexIndex[k]) >= vertexCount)
            return false;
    return true;
}

// The texture vertex of corner k of texture face `i`; a corner (or a whole
// texture face) outside its array reads a zero one instead.
inline const TexVertex& TexCorner(const GeomObject& o, uint32_t i, int k)
{
    static const TexVertex zero;
    if (i >= o.texFaceCount)
        return zero;
    int32_t index = o.texFaces[i].vertexIndex[k];
    if (index < 0 || uint32_t(index) >= o.texVertexCount)
        return zero;
    return o.texVertices[index];
}

// Calls corner(i, k, vertex) for corner k of every face i that is drawn, in
// drawing order: faces with a corner outside the vertex array are left out.
template <typename Corner>
void ForEachDrawnCorner(const GeomObject& o, Corner corner)
{
    for (uint32_t i = 0; i < o.faceCount; ++i) {
        const MeshFace& face = o.faces[i];
        if (!CornersInside(face, o.vertexCount))
            continue;
        for (int k = 0; k < 3; ++k)
            corner(i, k, o.vertices[face.vertexIndex[k]]);
    }
}
