// One mesh object in one immediate-mode batch.
#include <GL/glew.h>

#include "scene/scene.h"

static bool CornersInside(const MeshFace& face, uint32_t vertexCount)
{
    for (int k = 0; k < 3; ++k)
        if (face.vertexIndex[k] < 0 || uint32_t(face.vertexIndex[k]) >= vertexCount)
            return false;
    return true;
}

// The texture vertex of corner k of texture face `i`; a corner (or a whole
// texture face) outside its array reads this one instead.
static const TexVertex safeTexVertex;

static const TexVertex& TexCorner(const GeomObject& o, uint32_t i, int k)
{
    if (i >= o.texFaceCount)
        return safeTexVertex;
    int32_t index = o.texFaces[i].vertexIndex[k];
    if (index < 0 || uint32_t(index) >= o.texVertexCount)
        return safeTexVertex;
    return o.texVertices[index];
}

// One GL_TRIANGLES batch of the faces whose corners all lie inside the
// vertex array, whatever the loader let through; `corner(i, k, vertex)` sends
// what comes before corner k's position.
template <typename Corner>
static void DrawFaces(const GeomObject& o, Corner corner)
{
    glBegin(GL_TRIANGLES);
    for (uint32_t i = 0; i < o.faceCount; ++i) {
        const MeshFace& face = o.faces[i];
        if (!CornersInside(face, o.vertexCount))
            continue;
        for (int k = 0; k < 3; ++k) {
            const MeshVertex& v = o.vertices[face.vertexIndex[k]];
            corner(i, k, v);
            glVertex3fv(v.position);
        }
    }
    glEnd();
}

void GeomObject::AdvanceShape()
{
    if (deformFlags != 0)
        Deform();
}

void GeomObject::Draw()
{
    AdvanceShape();
    if (!faces || !vertices || faceCount == 0)
        return;

    if (textured && texFaces && texVertices) {
        uint32_t maps = material ? material->info.textureCount : 0;
        float uTiling1 = maps >= 2 ? material->maps[1].uTiling : 1.0f;
        float vTiling1 = maps >= 2 ? material->maps[1].vTiling : 1.0f;
        DrawFaces(*this, [&](uint32_t i, int k, const MeshVertex&) {
            glNormal3fv(faces[i].cornerNormal[k]);
            const TexVertex& tv = TexCorner(*this, i, k);
            if (maps < 2) {
                glTexCoord2f(tv.tiledU, tv.tiledV);
            } else {
                glMultiTexCoord2fARB(GL_TEXTURE0_ARB, tv.tiledU, tv.tiledV);
                glMultiTexCoord2fARB(GL_TEXTURE1_ARB, tv.u * uTiling1, tv.v * vTiling1);
            }
        });
        return;
    }
    DrawFaces(*this, [](uint32_t, int, const MeshVertex& v) { glNormal3fv(v.normal); });
}
