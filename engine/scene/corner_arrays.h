#pragma once
// The vertex arrays the renderer draws an object from: one entry per corner
// of every face it draws, in face order, holding exactly the values the
// corner is drawn with. Plain data, owned by the GeomObject and freed with
// its mesh arrays; GL buffer names in it end with the GL context, like the
// textures.
#include "scene/scene.h"

#include <cstdint>
#include <vector>

struct CornerArrays {
    // What the arrays were built from: a change of any of it rebuilds them.
    const MeshVertex* vertices = nullptr;
    const MeshFace* faces = nullptr;
    const TexVertex* texVertices = nullptr;
    const TexFace* texFaces = nullptr;
    uint32_t vertexCount = 0, faceCount = 0, texVertexCount = 0, texFaceCount = 0;
    bool textured = false;
    bool twoUnits = false;            // texture coordinates for both units
    float unit1Tiling[2] = {1, 1};    // the second map's tiling, as drawn

    uint32_t cornerCount = 0;
    std::vector<uint32_t> cornerVertex;  // the vertex each corner's position comes from
    // Client-side copies: kept when there are no buffer objects, and for what
    // a deformation refreshes.
    std::vector<float> positions;  // 3 per corner
    std::vector<float> normals;    // 3 per corner: face corner normals, or vertex normals untextured
    std::vector<float> texCoords;  // 2 or 4 per corner: unit 0 (u, v), then unit 1 (u, v)
    uint32_t positionBuffer = 0, normalBuffer = 0, texBuffer = 0;  // 0: drawn from the copies

    // The last corner's values, which immediate mode leaves current after an
    // object and later drawing may read.
    float lastNormal[3] = {0, 0, 0};
    float lastTexCoords[4] = {0, 0, 0, 0};
};

// Frees an object's arrays (null is fine) and leaves the pointer null.
inline void DropCornerArrays(CornerArrays*& arrays)
{
    delete arrays;
    arrays = nullptr;
}
