/*
 * Turns literal lists of positions, normals and corner indices into a filled GeomObject. The
 * constructor stores the vertices first, then faces whose pointers are addresses in that vertex
 * array; AddTexture repeats the scheme for texture data. Neither prepares the mesh, so a test
 * calls PrepareMesh itself, after AddTexture if it wants baked coordinates.
 */
#pragma once
// Builds small GeomObjects through the checked vectors, the way the scene
// readers leave them, and releases them at the end of a test.
#include "scene/scene.h"

#include <array>
#include <vector>

using Vec3 = std::array<float, 3>;
using Corners = std::array<int32_t, 3>;

struct BuiltObject {
    GeomObject object;

    BuiltObject(const std::vector<Vec3>& positions, const std::vector<Corners>& corners,
                const std::vector<Vec3>& normals = {})
    {
        object.InitVertices(uint32_t(positions.size()));
        for (uint32_t i = 0; i < positions.size(); ++i) {
            MeshVertex v;
            for (int a = 0; a < 3; ++a) {
                v.position[a] = positions[i][a];
                // The normals list may be shorter than the positions; vertices past its end get a
                // zero normal.
                v.normal[a] = i < normals.size() ? normals[i][a] : 0.0f;
            }
            object.SetVertex(i, v);
        }
        object.InitFaces(uint32_t(corners.size()));
        for (uint32_t i = 0; i < corners.size(); ++i) {
            MeshFace f;
            for (int k = 0; k < 3; ++k) {
                // The cast lets one comparison reject negative corners too: -1 becomes 4294967295,
                // which is never below the vertex count.
                uint32_t index = uint32_t(corners[i][k]);
                f.vertexIndex[k] = corners[i][k];
                // Null past the end, like the readers: no pointer is formed outside the array.
                f.vertexPtr[k] = index < object.VertexCount() ? object.VertexAddress(index) : nullptr;
            }
            object.SetFace(i, f);
        }
    }

    void AddTexture(const std::vector<std::array<float, 2>>& uv, const std::vector<Corners>& corners)
    {
        // Corners here index uv, not the mesh vertices, and their number may differ from the face
        // count.
        object.InitTexVertices(uint32_t(uv.size()));
        for (uint32_t i = 0; i < uv.size(); ++i) {
            TexVertex t;
            t.u = uv[i][0];
            t.v = uv[i][1];
            object.SetTexVertex(i, t);
        }
        object.InitTexFaces(uint32_t(corners.size()));
        for (uint32_t i = 0; i < corners.size(); ++i) {
            TexFace f;
            for (int k = 0; k < 3; ++k) {
                uint32_t index = uint32_t(corners[i][k]);
                f.vertexIndex[k] = corners[i][k];
                f.vertexPtr[k] = index < object.TexVertexCount() ? object.TexVertexAddress(index) : nullptr;
            }
            object.SetTexFace(i, f);
        }
    }

    ~BuiltObject() { object.Release(); }
    // Faces hold addresses into this object's arrays, which the destructor releases, so copying
    // stays disabled.
    BuiltObject(const BuiltObject&) = delete;
    BuiltObject& operator=(const BuiltObject&) = delete;

    MeshVertex& V(uint32_t i) { return object.vertices[i]; }
    MeshFace& F(uint32_t i) { return object.faces[i]; }
};
