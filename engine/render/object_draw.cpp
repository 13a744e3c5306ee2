// One mesh object: from its prepared vertex arrays, or, when chosen, in one
// immediate-mode batch sending every corner's values call by call. Both draw
// the same triangles with the same values (render/object_arrays.cpp).
#include <GL/glew.h>

#include "render/object_arrays.h"
#include "render/render.h"
#include "scene/corner_arrays.h"
#include "scene/scene.h"

static ObjectSubmission submission = ObjectSubmission::VertexArrays;

void SetObjectSubmission(ObjectSubmission s) { submission = s; }

ObjectSubmission CurrentObjectSubmission() { return submission; }

// One GL_TRIANGLES batch of the faces whose corners all lie inside the
// vertex array, whatever the loader let through; `corner(i, k, vertex)` sends
// what comes before corner k's position.
template <typename Corner>
static void DrawFaces(const GeomObject& o, Corner corner)
{
    glBegin(GL_TRIANGLES);
    ForEachDrawnCorner(o, [&](uint32_t i, int k, const MeshVertex& v) {
        corner(i, k, v);
        glVertex3fv(v.position);
    });
    glEnd();
}

static void DrawImmediate(GeomObject& o);

void GeomObject::StepShape()
{
    if (deformFlags == 0)
        return;
    Deform();
    MarkShapeChanged(cornerArrays);  // the next submission refreshes the arrays from the new shape
}

void GeomObject::Submit()
{
    if (!faces || !vertices || faceCount == 0)
        return;
    if (submission == ObjectSubmission::VertexArrays)
        DrawCornerArrays(*this, deformFlags != 0);
    else
        DrawImmediate(*this);
    // Arrays filled before this deformation no longer show the vertices: the
    // next draw from them refreshes them (dropping them would leave their GL
    // buffers behind every frame).
    if (submission == ObjectSubmission::Immediate && deformFlags != 0)
        MarkShapeChanged(cornerArrays);
}

void GeomObject::Draw()
{
    StepShape();
    Submit();
}

static void DrawImmediate(GeomObject& o)
{
    const MeshFace* faces = o.faces;
    const Material* material = o.material;

    if (o.textured && o.texFaces && o.texVertices) {
        uint32_t maps = material ? material->info.textureCount : 0;
        float uTiling1 = maps >= 2 ? material->maps[1].uTiling : 1.0f;
        float vTiling1 = maps >= 2 ? material->maps[1].vTiling : 1.0f;
        DrawFaces(o, [&](uint32_t i, int k, const MeshVertex&) {
            glNormal3fv(faces[i].cornerNormal[k]);
            const TexVertex& tv = TexCorner(o, i, k);
            if (maps < 2) {
                glTexCoord2f(tv.tiledU, tv.tiledV);
            } else {
                glMultiTexCoord2fARB(GL_TEXTURE0_ARB, tv.tiledU, tv.tiledV);
                glMultiTexCoord2fARB(GL_TEXTURE1_ARB, tv.u * uTiling1, tv.v * vTiling1);
            }
        });
        return;
    }
    DrawFaces(o, [](uint32_t, int, const MeshVertex& v) { glNormal3fv(v.normal); });
}
