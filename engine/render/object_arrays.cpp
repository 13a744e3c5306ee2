// Mesh objects from vertex arrays. One entry per corner of every drawn face
// (faces with a corner outside the vertex array are left out, as in
// immediate mode), with the values immediate mode sends for that corner:
//  - textured: the face's corner normal, the texture vertex of the texture
//    face's corner (the zero texture vertex for a bad index or a face past
//    the texture faces), and the vertex position;
//  - untextured: the vertex normal and position.
// Only positions (and untextured, normals) follow the vertices; they are
// refreshed after a deformation and nothing else is touched per draw.
#include "render/object_arrays.h"

#include <GL/glew.h>

#include "scene/corner_arrays.h"
#include "scene/scene.h"

#include <algorithm>
#include <cstdint>

namespace {

bool Textured(const GeomObject& o) { return o.textured && o.texFaces && o.texVertices; }

bool TwoUnits(const GeomObject& o) { return o.material && o.material->info.textureCount >= 2; }

void Unit1Tiling(const GeomObject& o, float tiling[2])
{
    tiling[0] = TwoUnits(o) ? o.material->maps[1].uTiling : 1.0f;
    tiling[1] = TwoUnits(o) ? o.material->maps[1].vTiling : 1.0f;
}

// True when the arrays still describe the object's mesh arrays and material.
bool StillDescribes(const CornerArrays& a, const GeomObject& o)
{
    float tiling[2];
    Unit1Tiling(o, tiling);
    return a.vertices == o.vertices && a.faces == o.faces && a.texVertices == o.texVertices &&
           a.texFaces == o.texFaces && a.vertexCount == o.vertexCount && a.faceCount == o.faceCount &&
           a.texVertexCount == o.texVertexCount && a.texFaceCount == o.texFaceCount && a.textured == Textured(o) &&
           a.twoUnits == TwoUnits(o) && a.unit1Tiling[0] == tiling[0] && a.unit1Tiling[1] == tiling[1];
}

bool HaveBufferObjects() { return GLEW_ARB_vertex_buffer_object && glGenBuffersARB && glBufferDataARB; }

size_t TexCoordsPerCorner(const CornerArrays& a) { return a.twoUnits ? 4 : 2; }

void GatherPositions(const GeomObject& o, CornerArrays& a)
{
    a.positions.resize(size_t(a.cornerCount) * 3);
    float* out = a.positions.data();
    for (uint32_t c = 0; c < a.cornerCount; ++c, out += 3)
        std::copy_n(o.vertices[a.cornerVertex[c]].position, 3, out);
}

void GatherVertexNormals(const GeomObject& o, CornerArrays& a)
{
    a.normals.resize(size_t(a.cornerCount) * 3);
    float* out = a.normals.data();
    for (uint32_t c = 0; c < a.cornerCount; ++c, out += 3)
        std::copy_n(o.vertices[a.cornerVertex[c]].normal, 3, out);
}

// Puts a client-side copy into its buffer object. A copy that no draw
// refreshes is freed once it is in the buffer.
void Upload(uint32_t& buffer, std::vector<float>& copy, bool keepCopy)
{
    if (buffer == 0)
        glGenBuffersARB(1, &buffer);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, buffer);
    glBufferDataARB(GL_ARRAY_BUFFER_ARB, GLsizeiptrARB(copy.size() * sizeof(float)), copy.data(),
                    keepCopy ? GL_STREAM_DRAW_ARB : GL_STATIC_DRAW_ARB);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    if (!keepCopy)
        std::vector<float>().swap(copy);
}

void UploadAll(CornerArrays& a)
{
    if (!HaveBufferObjects())
        return;
    Upload(a.positionBuffer, a.positions, false);
    Upload(a.normalBuffer, a.normals, false);
    if (a.textured)
        Upload(a.texBuffer, a.texCoords, false);
}

// After a deformation: what follows the vertices, into the copies and, with
// buffer objects, into the buffers (as a fresh store, so no draw in flight
// waits for it).
void Refresh(const GeomObject& o, CornerArrays& a)
{
    bool buffers = a.positionBuffer != 0;
    GatherPositions(o, a);
    if (buffers)
        Upload(a.positionBuffer, a.positions, true);
    if (!a.textured) {
        GatherVertexNormals(o, a);
        if (buffers)
            Upload(a.normalBuffer, a.normals, true);
    }
    if (a.cornerCount > 0 && !a.textured)
        std::copy_n(o.vertices[a.cornerVertex[a.cornerCount - 1]].normal, 3, a.lastNormal);
}

// Binds the buffer a client array comes from and gives its address: an
// offset into the buffer, or the copy itself without buffer objects.
const float* Source(uint32_t buffer, const std::vector<float>& copy, size_t offset = 0)
{
    if (buffer == 0)
        return copy.data() + offset;
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, buffer);
    return reinterpret_cast<const float*>(uintptr_t(offset * sizeof(float)));
}

}  // namespace

void PrepareCornerArrays(GeomObject& o)
{
    DropCornerArrays(o.cornerArrays);
    CornerArrays* a = new CornerArrays();
    o.cornerArrays = a;
    a->vertices = o.vertices;
    a->faces = o.faces;
    a->texVertices = o.texVertices;
    a->texFaces = o.texFaces;
    a->vertexCount = o.vertexCount;
    a->faceCount = o.faceCount;
    a->texVertexCount = o.texVertexCount;
    a->texFaceCount = o.texFaceCount;
    a->textured = Textured(o);
    a->twoUnits = TwoUnits(o);
    Unit1Tiling(o, a->unit1Tiling);
    if (!o.faces || !o.vertices)
        return;

    uint32_t drawn = 0;
    for (uint32_t i = 0; i < o.faceCount; ++i)
        drawn += CornersInside(o.faces[i], o.vertexCount) ? 1 : 0;
    a->cornerCount = drawn * 3;
    a->cornerVertex.resize(a->cornerCount);
    a->normals.resize(size_t(a->cornerCount) * 3);
    if (a->textured)
        a->texCoords.resize(size_t(a->cornerCount) * TexCoordsPerCorner(*a));

    uint32_t c = 0;
    float* normal = a->normals.data();
    float* tex = a->texCoords.data();
    const MeshVertex* first = o.vertices;
    ForEachDrawnCorner(o, [&](uint32_t i, int k, const MeshVertex& v) {
        a->cornerVertex[c++] = uint32_t(&v - first);
        const float* n = a->textured ? o.faces[i].cornerNormal[k] : v.normal;
        std::copy_n(n, 3, normal);
        normal += 3;
        if (!a->textured)
            return;
        const TexVertex& tv = TexCorner(o, i, k);
        *tex++ = tv.tiledU;
        *tex++ = tv.tiledV;
        if (a->twoUnits) {
            *tex++ = tv.u * a->unit1Tiling[0];
            *tex++ = tv.v * a->unit1Tiling[1];
        }
    });
    GatherPositions(o, *a);
    if (a->cornerCount > 0) {
        std::copy_n(&a->normals[size_t(a->cornerCount - 1) * 3], 3, a->lastNormal);
        if (a->textured)
            std::copy_n(&a->texCoords[(a->cornerCount - 1) * TexCoordsPerCorner(*a)], TexCoordsPerCorner(*a),
                        a->lastTexCoords);
    }
    UploadAll(*a);
}

void DrawCornerArrays(GeomObject& o, bool changed)
{
    if (!o.cornerArrays || !StillDescribes(*o.cornerArrays, o))
        PrepareCornerArrays(o);
    else if (changed)
        Refresh(o, *o.cornerArrays);
    const CornerArrays& a = *o.cornerArrays;
    if (a.cornerCount == 0)
        return;

    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, Source(a.positionBuffer, a.positions));
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, 0, Source(a.normalBuffer, a.normals));
    if (a.textured) {
        const GLsizei stride = GLsizei(TexCoordsPerCorner(a) * sizeof(float));
        glClientActiveTextureARB(GL_TEXTURE0_ARB);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, stride, Source(a.texBuffer, a.texCoords));
        if (a.twoUnits) {
            glClientActiveTextureARB(GL_TEXTURE1_ARB);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(2, GL_FLOAT, stride, Source(a.texBuffer, a.texCoords, 2));
        }
    }
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(a.cornerCount));

    // Everything else the engine draws is immediate mode: no array stays on.
    if (a.textured) {
        if (a.twoUnits) {
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
            glClientActiveTextureARB(GL_TEXTURE0_ARB);
        }
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    if (a.positionBuffer)
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);

    // An array draw leaves the current values undefined; immediate mode
    // leaves the last corner's, which an object without texture coordinates
    // drawn next still textures with.
    glNormal3fv(a.lastNormal);
    if (a.textured && a.twoUnits) {
        glMultiTexCoord2fARB(GL_TEXTURE0_ARB, a.lastTexCoords[0], a.lastTexCoords[1]);
        glMultiTexCoord2fARB(GL_TEXTURE1_ARB, a.lastTexCoords[2], a.lastTexCoords[3]);
    } else if (a.textured) {
        glTexCoord2f(a.lastTexCoords[0], a.lastTexCoords[1]);
    }
}
