/*
 * Turns plain description structs into ASE text, so that a test can state a scene in engine
 * coordinates and get the matching export file. AseText walks one AseScene in a fixed order
 * (header, materials, objects, cameras, lights), and positions and normals pass through FilePoint
 * on the way out. Quad supplies a ready-made object for that scene. The functions at the end read,
 * patch and check fields in a file's bytes held in a string, and share no state with the text
 * writer.
 */
#pragma once
// Scenes for the BIN file tests: ASE text written from a description in the
// engine's frame, scenes built through the model, and reading a file's bytes.
#include "platform/little_endian.h"
#include "scene/scene.h"
#include "support/test_support.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using Vec3 = std::array<float, 3>;

struct AseMap {
    std::string bitmap;
    float uOffset = 0, vOffset = 0, uTiling = 1, vTiling = 1;
};

struct AseMaterial {
    std::string name;
    Vec3 ambient{1, 1, 1}, diffuse{1, 1, 1}, specular{0, 0, 0};
    float transparency = 0;
    float selfIllum = 0;
    float shineStrength = 0;
    bool twoSided = false;
    std::vector<AseMap> maps;
};

struct AseObject {
    std::string name;
    std::vector<Vec3> vertices;  // engine frame (y up)
    std::vector<std::array<int, 3>> faces;
    // When not empty this needs an entry for every index used in faces, because the same indices
    // are written again as the texture faces. Empty leaves out the texture vertex and texture face
    // blocks.
    std::vector<std::array<float, 2>> texVertices;  // one per vertex, texture faces = faces
    // Index into AseScene::materials, whose order gives the written ids. A negative value leaves
    // out the *MATERIAL_REF line, while 0 refers to the first material.
    int materialRef = -1;
    // The vertex normal the file gives every corner; none means the face's own normal.
    bool oddVertexNormals = false;
    // Read only when oddVertexNormals is set. It is given in the engine's frame and written
    // without being made unit length.
    Vec3 vertexNormal{0, 0, 0};
};

struct AseCamera {
    Vec3 position, target;
    // 0.7854 radians is about 45 degrees.
    float fovRadians = 0.7854f;
    // One position per frame from frame 0; empty writes no position track.
    std::vector<Vec3> track;
};

struct AseLight {
    Vec3 position;
    Vec3 colour{1, 1, 1};
    bool flare = false;
    std::vector<Vec3> track;
};

struct AseScene {
    // Written as given, not worked out from the tracks: a track that covers frames 0 to 4 needs
    // five positions.
    int lastFrame = 4;
    Vec3 background{0, 0, 0};
    std::vector<AseMaterial> materials;
    std::vector<AseObject> objects;
    std::vector<AseCamera> cameras;
    std::vector<AseLight> lights;
};

inline Vec3 Cross(Vec3 a, Vec3 b) { return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]}; }
inline Vec3 Minus(Vec3 a, Vec3 b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline Vec3 Unit(Vec3 v)
{
    // A zero vector comes back unchanged instead of being divided by zero, so a face with no area
    // gets a normal of zeros, not NaN.
    float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    return l > 0 ? Vec3{v[0] / l, v[1] / l, v[2] / l} : v;
}

// A file point: the engine's (x, y, z) is the file's (x, -z, y).
inline std::string FilePoint(Vec3 p)
{
    // Engine (1, 2, 3) becomes 1, -3, 2. This is a pure rotation, so it keeps the winding of faces
    // and serves for normals as well as points.
    char s[96];
    snprintf(s, sizeof s, "%.4f\t%.4f\t%.4f", p[0], -p[2], p[1]);
    return s;
}

inline std::string AseText(const AseScene& scene)
{
    std::string t = "*3DSMAX_ASCIIEXPORT\t200\n*SCENE {\n\t*SCENE_FIRSTFRAME 0\n";
    t += "\t*SCENE_LASTFRAME " + std::to_string(scene.lastFrame) + "\n\t*SCENE_FRAMESPEED 30\n";
    // The position tracks below space their samples by this same 160, so the two must change
    // together.
    t += "\t*SCENE_TICKSPERFRAME 160\n";
    // Scratch space that each snprintf below overwrites, so its text has to be appended to t
    // before the next use. Names and bitmap paths are joined as strings instead, which keeps their
    // length free of this limit.
    char line[256];
    snprintf(line, sizeof line, "\t*SCENE_BACKGROUND_STATIC %.4f\t%.4f\t%.4f\n", scene.background[0], scene.background[1],
             scene.background[2]);
    t += line;
    t += "\t*SCENE_AMBIENT_STATIC 0.1000\t0.1000\t0.1000\n}\n";
    if (!scene.materials.empty()) {
        t += "*MATERIAL_LIST {\n\t*MATERIAL_COUNT " + std::to_string(scene.materials.size()) + "\n";
        for (size_t m = 0; m < scene.materials.size(); ++m) {
            const AseMaterial& mat = scene.materials[m];
            t += "\t*MATERIAL " + std::to_string(m) + " {\n\t\t*MATERIAL_NAME \"" + mat.name + "\"\n";
            auto colour = [&](const char* key, Vec3 c) {
                snprintf(line, sizeof line, "\t\t%s %.4f\t%.4f\t%.4f\n", key, c[0], c[1], c[2]);
                t += line;
            };
            colour("*MATERIAL_AMBIENT", mat.ambient);
            colour("*MATERIAL_DIFFUSE", mat.diffuse);
            colour("*MATERIAL_SPECULAR", mat.specular);
            snprintf(line, sizeof line, "\t\t*MATERIAL_SHINESTRENGTH %.4f\n\t\t*MATERIAL_TRANSPARENCY %.4f\n",
                     mat.shineStrength, mat.transparency);
            t += line;
            // The key carries no value: its presence alone marks the material as two-sided.
            if (mat.twoSided)
                t += "\t\t*MATERIAL_TWOSIDED\n";
            snprintf(line, sizeof line, "\t\t*MATERIAL_SELFILLUM %.4f\n", mat.selfIllum);
            t += line;
            for (const AseMap& map : mat.maps) {
                t += "\t\t*MAP_DIFFUSE {\n\t\t\t*MAP_CLASS \"Bitmap\"\n\t\t\t*BITMAP \"" + map.bitmap + "\"\n";
                snprintf(line, sizeof line,
                         "\t\t\t*MAP_TYPE Screen\n\t\t\t*UVW_U_OFFSET %.4f\n\t\t\t*UVW_V_OFFSET %.4f\n"
                         "\t\t\t*UVW_U_TILING %.4f\n\t\t\t*UVW_V_TILING %.4f\n\t\t}\n",
                         map.uOffset, map.vOffset, map.uTiling, map.vTiling);
                t += line;
            }
            t += "\t}\n";
        }
        t += "}\n";
    }
    for (const AseObject& o : scene.objects) {
        t += "*GEOMOBJECT {\n\t*NODE_NAME \"" + o.name + "\"\n\t*MESH {\n\t\t*TIMEVALUE 0\n";
        t += "\t\t*MESH_NUMVERTEX " + std::to_string(o.vertices.size()) + "\n";
        t += "\t\t*MESH_NUMFACES " + std::to_string(o.faces.size()) + "\n\t\t*MESH_VERTEX_LIST {\n";
        for (size_t i = 0; i < o.vertices.size(); ++i)
            t += "\t\t\t*MESH_VERTEX " + std::to_string(i) + "\t" + FilePoint(o.vertices[i]) + "\n";
        t += "\t\t}\n\t\t*MESH_FACE_LIST {\n";
        for (size_t i = 0; i < o.faces.size(); ++i) {
            snprintf(line, sizeof line, "\t\t\t*MESH_FACE %zu:\tA:\t%d B:\t%d C:\t%d AB:\t1 BC:\t1 CA:\t1\t*MESH_MTLID 0\n", i,
                     o.faces[i][0], o.faces[i][1], o.faces[i][2]);
            t += line;
        }
        t += "\t\t}\n";
        if (!o.texVertices.empty()) {
            t += "\t\t*MESH_NUMTVERTEX " + std::to_string(o.texVertices.size()) + "\n\t\t*MESH_TVERTLIST {\n";
            for (size_t i = 0; i < o.texVertices.size(); ++i) {
                snprintf(line, sizeof line, "\t\t\t*MESH_TVERT %zu\t%.4f\t%.4f\t0.0000\n", i, o.texVertices[i][0],
                         o.texVertices[i][1]);
                t += line;
            }
            t += "\t\t}\n\t\t*MESH_NUMTVFACES " + std::to_string(o.faces.size()) + "\n\t\t*MESH_TFACELIST {\n";
            for (size_t i = 0; i < o.faces.size(); ++i) {
                snprintf(line, sizeof line, "\t\t\t*MESH_TFACE %zu\t%d\t%d\t%d\n", i, o.faces[i][0], o.faces[i][1],
                         o.faces[i][2]);
                t += line;
            }
            t += "\t\t}\n";
        }
        t += "\t\t*MESH_NORMALS {\n";
        for (size_t i = 0; i < o.faces.size(); ++i) {
            const auto& f = o.faces[i];
            // The normal follows the winding: corners that run counter-clockwise seen from the
            // front give one that points at the viewer. The indices are used unchecked, so each
            // must be within vertices. For a Quad the result is (0, 0, 1), which FilePoint writes
            // as 0, -1, 0.
            Vec3 n = Unit(Cross(Minus(o.vertices[f[1]], o.vertices[f[0]]), Minus(o.vertices[f[2]], o.vertices[f[0]])));
            t += "\t\t\t*MESH_FACENORMAL " + std::to_string(i) + "\t" + FilePoint(n) + "\n";
            // Corners are labelled with their vertex index, so a vertex shared by two faces is
            // listed under both, each time with that face's normal unless oddVertexNormals is set.
            for (int k = 0; k < 3; ++k)
                t += "\t\t\t\t*MESH_VERTEXNORMAL " + std::to_string(f[k]) + "\t" +
                     FilePoint(o.oddVertexNormals ? o.vertexNormal : n) + "\n";
        }
        t += "\t\t}\n\t}\n";
        if (o.materialRef >= 0)
            t += "\t*MATERIAL_REF " + std::to_string(o.materialRef) + "\n";
        t += "}\n";
    }
    for (const AseCamera& c : scene.cameras) {
        t += "*CAMERAOBJECT {\n\t*NODE_NAME \"Camera\"\n\t*CAMERA_TYPE Target\n";
        // The camera and its target are two *NODE_TM blocks, told apart by the ".Target" ending of
        // the node name.
        t += "\t*NODE_TM {\n\t\t*NODE_NAME \"Camera\"\n\t\t*TM_POS " + FilePoint(c.position) + "\n\t}\n";
        t += "\t*NODE_TM {\n\t\t*NODE_NAME \"Camera.Target\"\n\t\t*TM_POS " + FilePoint(c.target) + "\n\t}\n";
        snprintf(line, sizeof line, "\t*CAMERA_SETTINGS {\n\t\t*TIMEVALUE 0\n\t\t*CAMERA_FOV %.4f\n\t}\n", c.fovRadians);
        t += line;
        if (!c.track.empty()) {
            t += "\t*CONTROL_POS_TRACK {\n";
            // The sample's time is in ticks: the third position, i = 2, is stamped 320, which is
            // frame 2.
            for (size_t i = 0; i < c.track.size(); ++i)
                t += "\t\t*CONTROL_POS_SAMPLE " + std::to_string(i * 160) + "\t" + FilePoint(c.track[i]) + "\n";
            t += "\t}\n";
        }
        t += "}\n";
    }
    for (const AseLight& l : scene.lights) {
        t += "*LIGHTOBJECT {\n\t*NODE_NAME \"Omni\"\n\t*LIGHT_TYPE Omni\n";
        t += "\t*NODE_TM {\n\t\t*NODE_NAME \"Omni\"\n\t\t*TM_POS " + FilePoint(l.position) + "\n\t}\n";
        // The flare choice travels in the *LIGHT_USEGLOBAL flag, 1 for a light with a flare.
        t += std::string("\t*LIGHT_USEGLOBAL ") + (l.flare ? "1" : "0") + "\n";
        snprintf(line, sizeof line, "\t*LIGHT_SETTINGS {\n\t\t*TIMEVALUE 0\n\t\t*LIGHT_COLOR %.4f\t%.4f\t%.4f\n\t}\n",
                 l.colour[0], l.colour[1], l.colour[2]);
        t += line;
        if (!l.track.empty()) {
            t += "\t*CONTROL_POS_TRACK {\n";
            for (size_t i = 0; i < l.track.size(); ++i)
                t += "\t\t*CONTROL_POS_SAMPLE " + std::to_string(i * 160) + "\t" + FilePoint(l.track[i]) + "\n";
            t += "\t}\n";
        }
        t += "}\n";
    }
    return t;
}

// A rectangle in the plane z = zPlane (engine frame), facing +z, with texture
// coordinates 0..1 across it.
inline AseObject Quad(const std::string& name, Vec3 centre, float halfWidth, float halfHeight, int materialRef,
                      bool textured = true)
{
    AseObject o;
    o.name = name;
    o.materialRef = materialRef;
    // Corner signs, counter-clockwise from the lower left as seen from +z. With half sizes 2 and 1
    // around the origin the corners are (-2, -1), (2, -1), (2, 1) and (-2, 1), and (sign + 1) / 2
    // turns the same signs into texture coordinates 0 or 1.
    const float x[4] = {-1, 1, 1, -1}, y[4] = {-1, -1, 1, 1};
    for (int i = 0; i < 4; ++i) {
        o.vertices.push_back({centre[0] + x[i] * halfWidth, centre[1] + y[i] * halfHeight, centre[2]});
        if (textured)
            o.texVertices.push_back({(x[i] + 1) / 2, (y[i] + 1) / 2});
    }
    // Both triangles share the diagonal from 0 to 2 and keep the corner order, which is what makes
    // their computed normals face +z.
    o.faces = {{0, 1, 2}, {0, 2, 3}};
    return o;
}

// Little-endian fields of a file's bytes, by offset.
inline uint32_t U32At(const std::string& b, size_t at) { return ReadU32LE(b.data() + at); }
// The same four bytes taken as signed, so FF FF FF FF reads as -1. As with the other field
// functions, the offset is not checked: at + 4 must not pass the end of the string.
inline int32_t I32At(const std::string& b, size_t at) { return int32_t(U32At(b, at)); }
inline float F32At(const std::string& b, size_t at) { return ReadF32LE(b.data() + at); }
// Overwrites four bytes in place and never lengthens the string.
inline void PutU32At(std::string& b, size_t at, uint32_t v) { WriteU32LE(&b[at], v); }
// The range excludes to, so from 4 to 8 checks bytes 4, 5, 6 and 7, and an empty range counts as
// all zero.
inline bool AllZero(const std::string& b, size_t from, size_t to)
{
    for (size_t i = from; i < to; ++i)
        if (b[i] != 0)
            return false;
    return true;
}
