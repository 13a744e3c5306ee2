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

void GeomObject::Draw()
{
    if (deformFlags != 0)
        Deform();
    if (!faces || !vertices || faceCount == 0)
        return;

    // Faces naming a vertex outside the array are skipped, whatever the loader
    // let through.
    if (textured && texFaces && texVertices) {
        uint32_t maps = material ? material->info.textureCount : 0;
        float uTiling1 = maps >= 2 ? material->maps[1].uTiling : 1.0f;
        float vTiling1 = maps >= 2 ? material->maps[1].vTiling : 1.0f;
        glBegin(GL_TRIANGLES);
        for (uint32_t i = 0; i < faceCount; ++i) {
            const MeshFace& face = faces[i];
            if (!CornersInside(face, vertexCount))
                continue;
            for (int k = 0; k < 3; ++k) {
                glNormal3fv(face.cornerNormal[k]);
                const TexVertex& tv = TexCorner(*this, i, k);
                if (maps < 2) {
                    glTexCoord2f(tv.tiledU, tv.tiledV);
                } else {
                    glMultiTexCoord2fARB(GL_TEXTURE0_ARB, tv.tiledU, tv.tiledV);
                    glMultiTexCoord2fARB(GL_TEXTURE1_ARB, tv.u * uTiling1, tv.v * vTiling1);
                }
                glVertex3fv(vertices[face.vertexIndex[k]].position);
            }
        }
        glEnd();
        return;
    }

    glBegin(GL_TRIANGLES);
    for (uint32_t i = 0; i < faceCount; ++i) {
        const MeshFace& face = faces[i];
        if (!CornersInside(face, vertexCount))
            continue;
        for (int k = 0; k < 3; ++k) {
            const MeshVertex& v = vertices[face.vertexIndex[k]];
            glNormal3fv(v.normal);
            glVertex3fv(v.position);
        }
    }
    glEnd();
}
