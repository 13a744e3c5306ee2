// Mesh set-up run once per object after its scene is read (centring, the
// per-vertex face-normal lists, the baked texture coordinates, the saved
// shape), the normals the deformations recompute, and the release of an
// object's arrays.
//
// Corner references. Scene files can name vertices or texture vertices past
// the end of their arrays. The preparation rebuilds every corner address from
// its index and leaves it null when the index is outside its array, so that
// no later pass needs to look at indices again:
//  - a face with any corner outside `vertices` is left out of the mesh: all
//    three `vertexPtr` are null, it adds to no vertex's face list, its normal
//    is zero whenever normals are recomputed, and drawing skips it;
//  - a texture-face corner outside `texVertices` has a null `vertexPtr`: it
//    is not baked, and drawing gives that corner texture coordinates (0, 0).
//    Faces past the last texture face have no texture corners at all.
#include "scene/scene.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

bool InRange(int32_t index, uint32_t count) { return uint32_t(index) < count; }

// Rebuilds the corner addresses from the indices (see the note above).
void LinkPreparedCorners(GeomObject& object)
{
    if (object.faces) {
        for (uint32_t i = 0; i < object.faceCount; ++i) {
            MeshFace& face = object.faces[i];
            bool inside = object.vertices != nullptr;
            for (int k = 0; k < 3; ++k)
                inside = inside && InRange(face.vertexIndex[k], object.vertexCount);
            for (int k = 0; k < 3; ++k)
                face.vertexPtr[k] = inside ? &object.vertices[face.vertexIndex[k]] : nullptr;
        }
    }
    if (object.texFaces) {
        for (uint32_t i = 0; i < object.texFaceCount; ++i) {
            TexFace& face = object.texFaces[i];
            for (int k = 0; k < 3; ++k)
                face.vertexPtr[k] = object.texVertices && InRange(face.vertexIndex[k], object.texVertexCount)
                                        ? &object.texVertices[face.vertexIndex[k]]
                                        : nullptr;
        }
    }
}

// How many corners of the mesh's faces name each vertex, after LinkPreparedCorners
// (a corner named twice counts twice); empty without vertices.
std::vector<uint32_t> CornerUses(const GeomObject& object)
{
    std::vector<uint32_t> uses(object.vertices ? object.vertexCount : 0, 0);
    if (object.vertices && object.faces)
        for (uint32_t i = 0; i < object.faceCount; ++i)
            for (const MeshVertex* v : object.faces[i].vertexPtr)
                if (v)
                    ++uses[uint32_t(v - object.vertices)];
    return uses;
}

// Allocates every vertex's list with room for its faceUseCount entries and
// appends the normal of each face at each of its corners. An append never
// goes past a list's room, whatever the counts say.
void FillFaceNormalLists(GeomObject& object)
{
    if (!object.vertices)
        return;
    for (uint32_t i = 0; i < object.vertexCount; ++i) {
        MeshVertex& v = object.vertices[i];
        v.faceNormals = v.faceUseCount ? new float*[v.faceUseCount] : nullptr;
        v.faceNormalFill = 0;
    }
    if (!object.faces)
        return;
    for (uint32_t i = 0; i < object.faceCount; ++i) {
        MeshFace& face = object.faces[i];
        for (int k = 0; k < 3; ++k) {
            MeshVertex* v = face.vertexPtr[k];
            if (v && v->faceNormalFill < v->faceUseCount)
                v->faceNormals[v->faceNormalFill++] = face.normal;
        }
    }
}

void SetTextured(GeomObject& object)
{
    object.textured = object.texVertexCount != 0 && object.texFaceCount != 0 && object.material != nullptr;
}

// Texture face i belongs to face i; the first map's tiling and offset are
// baked into the texture vertices its corners name.
void BakeTexCoords(GeomObject& object)
{
    if (!object.textured || !object.texFaces)
        return;
    const Texture& map = object.material->maps[0];
    uint32_t n = std::min(object.faceCount, object.texFaceCount);
    for (uint32_t i = 0; i < n; ++i) {
        for (int k = 0; k < 3; ++k) {
            TexVertex* tv = object.texFaces[i].vertexPtr[k];
            if (!tv)
                continue;
            tv->tiledU = map.uTiling * tv->u + map.uOffset;
            tv->tiledV = map.vTiling * tv->v + map.vOffset;
        }
    }
}

}  // namespace

void GeomObject::CenterOnBounds()
{
    // The start values cancel out for an object without vertices: centre 0.
    float lo[3] = {1e8f, 1e8f, 1e8f};
    float hi[3] = {-1e8f, -1e8f, -1e8f};
    uint32_t n = vertices ? vertexCount : 0;
    for (uint32_t i = 0; i < n; ++i) {
        const float* p = vertices[i].position;
        for (int a = 0; a < 3; ++a) {
            if (p[a] > hi[a])
                hi[a] = p[a];
            if (p[a] < lo[a])
                lo[a] = p[a];
        }
    }
    for (int a = 0; a < 3; ++a)
        center[a] = (lo[a] + hi[a]) / 2;
    for (uint32_t i = 0; i < n; ++i)
        for (int a = 0; a < 3; ++a)
            vertices[i].position[a] -= center[a];
}

void GeomObject::PrepareMesh()
{
    LinkPreparedCorners(*this);
    SetTextured(*this);
    std::vector<uint32_t> uses = CornerUses(*this);
    for (uint32_t i = 0; i < uses.size(); ++i)
        vertices[i].faceUseCount = uses[i];
    FillFaceNormalLists(*this);
    BakeTexCoords(*this);
    // The vertex normals stay as the scene file gave them.
}

void GeomObject::PrepareStoredMesh()
{
    LinkPreparedCorners(*this);
    SetTextured(*this);
    // The stored counts size the lists, but never beyond the corners that
    // really name a vertex: a damaged count can neither overrun a list nor
    // ask for an absurd allocation. faceUseCount stays the capacity.
    std::vector<uint32_t> uses = CornerUses(*this);
    for (uint32_t i = 0; i < uses.size(); ++i)
        vertices[i].faceUseCount = std::min(vertices[i].faceUseCount, uses[i]);
    FillFaceNormalLists(*this);
    BakeTexCoords(*this);
    AverageVertexNormals();
}

void GeomObject::SaveVertices()
{
    delete[] savedVertices;  // null unless saved before
    uint32_t n = vertices ? vertexCount : 0;
    savedVertices = new MeshVertex[n];
    std::copy_n(vertices, n, savedVertices);  // shares the face-normal lists
    verticesSaved = 1;
}

void GeomObject::ComputeFaceNormals()
{
    if (!faces)
        return;
    for (uint32_t i = 0; i < faceCount; ++i) {
        MeshFace& face = faces[i];
        float* out = face.normal;
        if (!face.vertexPtr[0] || !face.vertexPtr[1] || !face.vertexPtr[2]) {
            out[0] = out[1] = out[2] = 0.0f;
            continue;
        }
        const float* p0 = face.vertexPtr[0]->position;
        const float* p1 = face.vertexPtr[1]->position;
        const float* p2 = face.vertexPtr[2]->position;
        double e1[3] = {double(p1[0]) - p0[0], double(p1[1]) - p0[1], double(p1[2]) - p0[2]};
        double e2[3] = {double(p2[0]) - p0[0], double(p2[1]) - p0[1], double(p2[2]) - p0[2]};
        double n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
        double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        // A degenerate face (two equal corners, or all in a line) has no
        // direction: it gets a zero normal rather than 0/0.
        if (!(length > 0.0) || !std::isfinite(length)) {
            out[0] = out[1] = out[2] = 0.0f;
            continue;
        }
        out[0] = float(n[0] / length);
        out[1] = float(n[1] / length);
        out[2] = float(n[2] / length);
    }
}

void GeomObject::AverageVertexNormals()
{
    if (!vertices)
        return;
    for (uint32_t i = 0; i < vertexCount; ++i) {
        MeshVertex& v = vertices[i];
        // Only filled entries are read. A vertex no face uses keeps the
        // normal it has; zero face normals (degenerate faces) only shorten
        // the average, they never make it NaN.
        uint32_t n = std::min(v.faceNormalFill, v.faceUseCount);
        if (n == 0 || !v.faceNormals)
            continue;
        float sum[3] = {0.0f, 0.0f, 0.0f};
        for (uint32_t j = 0; j < n; ++j) {
            const float* fn = v.faceNormals[j];
            sum[0] += fn[0];
            sum[1] += fn[1];
            sum[2] += fn[2];
        }
        v.normal[0] = sum[0] / float(n);
        v.normal[1] = sum[1] / float(n);
        v.normal[2] = sum[2] / float(n);
    }
}

