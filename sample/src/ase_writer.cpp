/*
 * Builds meshes from parametric surfaces and writes a whole scene as ASE text. The shape functions
 * hand Lattice a function from (u, v) to a position and a normal; it samples that on a grid and
 * joins the samples into triangles, and Append merges meshes into one. WriteAse opens a temporary
 * file, wraps it in Out and passes that to the writers for materials, objects, cameras and lights
 * in turn. Objects refer to materials by their index in the list, and tracks count time in ticks,
 * 160 to a frame.
 */
#include "ase_writer.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

Vec3 Normalised(Vec3 v)
{
    float l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A zero vector gives +Z instead of a division by zero, so a triangle without area still gets
    // a unit normal.
    return l > 0 ? v * (1.0f / l) : Vec3{0, 0, 1};
}

Vec3 Cross(Vec3 a, Vec3 b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

void Mesh::Append(const Mesh& other, Vec3 offset)
{
    // Taken before the positions grow: with 4 vertices already here, a face 0, 1, 2 of the other
    // mesh becomes 4, 5, 6.
    int base = int(positions.size());
    for (const Vec3& p : other.positions)
        positions.push_back(p + offset);
    normals.insert(normals.end(), other.normals.begin(), other.normals.end());
    uvs.insert(uvs.end(), other.uvs.begin(), other.uvs.end());
    for (auto f : other.faces)
        faces.push_back({f[0] + base, f[1] + base, f[2] + base});
}

static const float kPi = 3.14159265f;

// A (nu + 1) x (nv + 1) lattice of vertices from `at(u, v)` (u, v in 0..1) joined
// into quads; `flip` reverses the winding.
template <class At>
static Mesh Lattice(int nu, int nv, float tilesU, float tilesV, bool flip, At at)
{
    // nu and nv must be at least 1, as both divide. The last column has vertices of its own even
    // where a closed shape returns to its start, so u can run to 1 there without the texture
    // wrapping back.
    Mesh m;
    for (int j = 0; j <= nv; ++j)
        for (int i = 0; i <= nu; ++i) {
            float u = float(i) / float(nu), v = float(j) / float(nv);
            Vec3 p, n;
            at(u, v, &p, &n);
            m.positions.push_back(p);
            m.normals.push_back(n);
            m.uvs.push_back({u * tilesU, v * tilesV});
        }
    for (int j = 0; j < nv; ++j)
        for (int i = 0; i < nu; ++i) {
            // Corners of one quad, in turn around it: with nu = 4 a row holds 5 vertices, so i =
            // 1, j = 2 gives a = 11, b = 12, c = 17, d = 16. Both triangles share the diagonal
            // a-c.
            int a = j * (nu + 1) + i, b = a + 1, c = a + nu + 2, d = a + nu + 1;
            if (flip) {
                m.faces.push_back({a, c, b});
                m.faces.push_back({a, d, c});
            } else {
                m.faces.push_back({a, b, c});
                m.faces.push_back({a, c, d});
            }
        }
    return m;
}

Mesh Plane(float h, int cells, float z, float tiles)
{
    // Maps 0..1 to -h..h: with h = 10, u = 0.25 lands on x = -5. x along u and y along v make the
    // faces wind upwards.
    return Lattice(cells, cells, tiles, tiles, false, [&](float u, float v, Vec3* p, Vec3* n) {
        *p = {-h + 2 * h * u, -h + 2 * h * v, z};
        *n = {0, 0, 1};
    });
}

Mesh Box(Vec3 lo, Vec3 hi, int split, float tiles)
{
    // Each side is a lattice of its own, so vertices on the box's edges are repeated with
    // different normals and the edges stay sharp: 6 x 4 = 24 vertices for split 1.
    Mesh m;
    Vec3 mid = (lo + hi) * 0.5f, half = (hi - lo) * 0.5f;
    for (int axis = 0; axis < 3; ++axis)
        for (int sign = -1; sign <= 1; sign += 2) {
            int ua = (axis + 1) % 3, va = (axis + 2) % 3;
            // On the negative side the spanning axes swap, so every side winds outwards.
            if (sign < 0)
                std::swap(ua, va);
            m.Append(Lattice(split, split, tiles, tiles, false, [&](float u, float v, Vec3* p, Vec3* n) {
                Vec3 q = mid;
                q[axis] += half[axis] * float(sign);
                q[ua] += half[ua] * (2 * u - 1);
                q[va] += half[va] * (2 * v - 1);
                *p = q;
                Vec3 normal{0, 0, 0};
                normal[axis] = float(sign);
                *n = normal;
            }));
        }
    return m;
}

Mesh Torus(float R, float r, int around, int tube, float tiles)
{
    // u goes round the ring, with the tube's centre at distance R from the axis, and v round the
    // tube. At u = v = 0 these directions are +Y and +Z, whose cross product +X points outwards,
    // so no flip is needed.
    return Lattice(around, tube, tiles * 4, tiles, false, [&](float u, float v, Vec3* p, Vec3* n) {
        float a = 2 * kPi * u, b = 2 * kPi * v;
        Vec3 c{std::cos(a), std::sin(a), 0};
        *p = {(R + r * std::cos(b)) * c[0], (R + r * std::cos(b)) * c[1], r * std::sin(b)};
        *n = {std::cos(b) * c[0], std::cos(b) * c[1], std::sin(b)};
    });
}

Mesh Sphere(float radius, int around, int rings)
{
    // v runs down from the +Z pole, which would wind the faces inwards, hence the flip. At v = 0 a
    // whole row falls on the pole, so one triangle of each quad there has no area.
    return Lattice(around, rings, 2, 1, true, [&](float u, float v, Vec3* p, Vec3* n) {
        float th = kPi * v, ph = 2 * kPi * u;
        Vec3 d{std::sin(th) * std::cos(ph), std::sin(th) * std::sin(ph), std::cos(th)};
        *p = d * radius;
        *n = d;
    });
}

Mesh Cylinder(float radius, float z0, float z1, int around, int lengthwise, bool inside, float tu, float tv)
{
    // The winding and the normals turn together, so the two agree. z0 must lie below z1 for the
    // winding to hold; the ends stay open.
    return Lattice(around, lengthwise, tu, tv, inside, [&](float u, float v, Vec3* p, Vec3* n) {
        float a = 2 * kPi * u;
        *p = {radius * std::cos(a), radius * std::sin(a), z0 + (z1 - z0) * v};
        *n = Vec3{std::cos(a), std::sin(a), 0} * (inside ? -1.0f : 1.0f);
    });
}

namespace {

class Out {
public:
    // Does not own the file: WriteAse closes it. Arguments go on to fprintf as they are, so
    // strings are passed as c_str() and sizes need %zu.
    explicit Out(FILE* f) : f_(f) {}
    template <class... A>
    void operator()(const char* format, A... a) { fprintf(f_, format, a...); }

private:
    FILE* f_;
};

void WriteMaterial(Out& out, int index, const MaterialDef& m)
{
    out("\t*MATERIAL %d {\n\t\t*MATERIAL_NAME \"%s\"\n\t\t*MATERIAL_CLASS \"Standard\"\n", index, m.name.c_str());
    out("\t\t*MATERIAL_AMBIENT %.4f\t%.4f\t%.4f\n", m.ambient[0], m.ambient[1], m.ambient[2]);
    out("\t\t*MATERIAL_DIFFUSE %.4f\t%.4f\t%.4f\n", m.diffuse[0], m.diffuse[1], m.diffuse[2]);
    out("\t\t*MATERIAL_SPECULAR %.4f\t%.4f\t%.4f\n", m.specular[0], m.specular[1], m.specular[2]);
    out("\t\t*MATERIAL_SHINE 0.2500\n\t\t*MATERIAL_SHINESTRENGTH %.4f\n", m.shineStrength);
    out("\t\t*MATERIAL_TRANSPARENCY %.4f\n", m.transparency);
    if (m.twoSided)
        out("\t\t*MATERIAL_TWOSIDED\n");
    out("\t\t*MATERIAL_SELFILLUM %.4f\n", m.selfIllum);
    auto map = [&](const char* block, const std::string& bitmap, bool sphere, float tiling) {
        out("\t\t%s {\n\t\t\t*MAP_NAME \"%s\"\n\t\t\t*MAP_CLASS \"Bitmap\"\n", block, bitmap.c_str());
        out("\t\t\t*BITMAP \"%s\"\n\t\t\t*MAP_TYPE %s\n", bitmap.c_str(), sphere ? "Spherical" : "Screen");
        out("\t\t\t*UVW_U_OFFSET 0.0000\n\t\t\t*UVW_V_OFFSET 0.0000\n");
        out("\t\t\t*UVW_U_TILING %.4f\n\t\t\t*UVW_V_TILING %.4f\n\t\t}\n", tiling, tiling);
    };
    if (!m.bitmap.empty())
        map("*MAP_DIFFUSE", m.bitmap, m.sphereMap, m.tiling);
    // The second map goes into the reflection slot and is not tiled.
    if (!m.secondBitmap.empty())
        map("*MAP_REFLECT", m.secondBitmap, m.secondSphereMap, 1.0f);
    out("\t}\n");
}

void WriteObject(Out& out, const ObjectDef& o)
{
    const Mesh& m = o.mesh;
    // Vertices are written where they stand in the scene, so the node's own position is zero.
    out("*GEOMOBJECT {\n\t*NODE_NAME \"%s\"\n\t*NODE_TM {\n\t\t*NODE_NAME \"%s\"\n", o.name.c_str(), o.name.c_str());
    out("\t\t*TM_POS 0.0000\t0.0000\t0.0000\n\t}\n");
    out("\t*MESH {\n\t\t*TIMEVALUE 0\n\t\t*MESH_NUMVERTEX %zu\n\t\t*MESH_NUMFACES %zu\n", m.positions.size(), m.faces.size());
    out("\t\t*MESH_VERTEX_LIST {\n");
    for (size_t i = 0; i < m.positions.size(); ++i)
        out("\t\t\t*MESH_VERTEX %4zu\t%.4f\t%.4f\t%.4f\n", i, m.positions[i][0], m.positions[i][1], m.positions[i][2]);
    out("\t\t}\n\t\t*MESH_FACE_LIST {\n");
    for (size_t i = 0; i < m.faces.size(); ++i)
        out("\t\t\t*MESH_FACE %4zu:    A: %4d B: %4d C: %4d AB:    1 BC:    1 CA:    0\t *MESH_SMOOTHING 1 \t*MESH_MTLID 0\n",
            i, m.faces[i][0], m.faces[i][1], m.faces[i][2]);
    out("\t\t}\n");
    // Texture vertices are numbered like the mesh vertices, so the texture faces repeat the same
    // corners.
    if (!m.uvs.empty()) {
        out("\t\t*MESH_NUMTVERTEX %zu\n\t\t*MESH_TVERTLIST {\n", m.uvs.size());
        for (size_t i = 0; i < m.uvs.size(); ++i)
            out("\t\t\t*MESH_TVERT %zu\t%.4f\t%.4f\t0.0000\n", i, m.uvs[i][0], m.uvs[i][1]);
        out("\t\t}\n\t\t*MESH_NUMTVFACES %zu\n\t\t*MESH_TFACELIST {\n", m.faces.size());
        for (size_t i = 0; i < m.faces.size(); ++i)
            out("\t\t\t*MESH_TFACE %zu\t%d\t%d\t%d\n", i, m.faces[i][0], m.faces[i][1], m.faces[i][2]);
        out("\t\t}\n");
    }
    out("\t\t*MESH_NORMALS {\n");
    for (size_t i = 0; i < m.faces.size(); ++i) {
        const auto& f = m.faces[i];
        // Taken from the edges A to B and A to C, so a counter-clockwise face gets an outward
        // normal. The corner normals below come from the mesh and keep curved shapes smooth.
        Vec3 fn = Normalised(Cross(m.positions[f[1]] - m.positions[f[0]], m.positions[f[2]] - m.positions[f[0]]));
        out("\t\t\t*MESH_FACENORMAL %zu\t%.4f\t%.4f\t%.4f\n", i, fn[0], fn[1], fn[2]);
        for (int k : f)
            out("\t\t\t\t*MESH_VERTEXNORMAL %d\t%.4f\t%.4f\t%.4f\n", k, m.normals[k][0], m.normals[k][1], m.normals[k][2]);
    }
    out("\t\t}\n\t}\n\t*MATERIAL_REF %d\n}\n", o.material);
}

void WriteTrack(Out& out, const std::string& node, const std::vector<Vec3>& samples, int ticksPerFrame)
{
    out("\t*TM_ANIMATION {\n\t\t*NODE_NAME \"%s\"\n\t\t*CONTROL_POS_TRACK {\n", node.c_str());
    // Sample i falls on tick i * ticksPerFrame: with 160, frame 3 is at 480.
    for (size_t i = 0; i < samples.size(); ++i)
        out("\t\t\t*CONTROL_POS_SAMPLE %zu\t%.4f\t%.4f\t%.4f\n", i * size_t(ticksPerFrame), samples[i][0], samples[i][1], samples[i][2]);
    out("\t\t}\n\t}\n");
}

void WriteCamera(Out& out, const CameraDef& c)
{
    const char* n = c.name.c_str();
    out("*CAMERAOBJECT {\n\t*NODE_NAME \"%s\"\n\t*CAMERA_TYPE Target\n\t*NODE_TM {\n\t\t*NODE_NAME \"%s\"\n", n, n);
    // The first samples serve as the resting position, so eye and target must not be empty.
    out("\t\t*TM_POS %.4f\t%.4f\t%.4f\n\t}\n", c.eye[0][0], c.eye[0][1], c.eye[0][2]);
    out("\t*NODE_TM {\n\t\t*NODE_NAME \"%s.Target\"\n\t\t*TM_POS %.4f\t%.4f\t%.4f\n\t}\n", n, c.target[0][0], c.target[0][1], c.target[0][2]);
    out("\t*CAMERA_SETTINGS {\n\t\t*TIMEVALUE 0\n\t\t*CAMERA_NEAR 0.0000\n\t\t*CAMERA_FAR 1000.0000\n");
    out("\t\t*CAMERA_FOV %.4f\n\t\t*CAMERA_TDIST 160.0000\n\t}\n", c.fovRadians);
    if (c.eye.size() > 1)
        WriteTrack(out, c.name, c.eye, 160);
    if (c.target.size() > 1)
        WriteTrack(out, c.name + ".Target", c.target, 160);
    if (!c.fovTrack.empty()) {
        out("\t*CAMERA_ANIMATION {\n");
        for (size_t i = 0; i < c.fovTrack.size(); ++i)
            out("\t\t*CAMERA_SETTINGS {\n\t\t\t*TIMEVALUE %zu\n\t\t\t*CAMERA_FOV %.4f\n\t\t}\n", i * 160, c.fovTrack[i]);
        out("\t}\n");
    }
    out("}\n");
}

void WriteLight(Out& out, const LightDef& l)
{
    const char* n = l.name.c_str();
    out("*LIGHTOBJECT {\n\t*NODE_NAME \"%s\"\n\t*LIGHT_TYPE Omni\n\t*NODE_TM {\n\t\t*NODE_NAME \"%s\"\n", n, n);
    out("\t\t*TM_POS %.4f\t%.4f\t%.4f\n\t}\n", l.path[0][0], l.path[0][1], l.path[0][2]);
    // The player reads *LIGHT_USEGLOBAL 1 as "this light carries a lens flare".
    out("\t*LIGHT_SHADOWS Off\n\t*LIGHT_USEGLOBAL %d\n", l.flare ? 1 : 0);
    out("\t*LIGHT_SETTINGS {\n\t\t*TIMEVALUE 0\n\t\t*LIGHT_COLOR %.4f\t%.4f\t%.4f\n", l.colour[0], l.colour[1], l.colour[2]);
    out("\t\t*LIGHT_INTENS 1.0000\n\t}\n");
    if (l.path.size() > 1)
        WriteTrack(out, l.name, l.path, 160);
    out("}\n");
}

}  // namespace

bool WriteAse(const std::string& path, const SceneDef& s)
{
    // The scene is written beside its final name and renamed at the end, so no half-written scene
    // stands under the real name meanwhile.
    std::string temporary = path + ".part";
    FILE* f = fopen(temporary.c_str(), "wb");
    if (!f) {
        fprintf(stderr, "make-sample: cannot write %s\n", path.c_str());
        return false;
    }
    Out out(f);
    out("*3DSMAX_ASCIIEXPORT\t200\n*COMMENT \"Tesmar sample scene\"\n");
    out("*SCENE {\n\t*SCENE_FILENAME \"tesmar.max\"\n\t*SCENE_FIRSTFRAME 0\n\t*SCENE_LASTFRAME %d\n", s.lastFrame);
    // 30 frames of 160 ticks make 4800 ticks a second; the 160 must match the spacing the tracks
    // use.
    out("\t*SCENE_FRAMESPEED 30\n\t*SCENE_TICKSPERFRAME 160\n");
    out("\t*SCENE_BACKGROUND_STATIC %.4f\t%.4f\t%.4f\n", s.background[0], s.background[1], s.background[2]);
    out("\t*SCENE_AMBIENT_STATIC %.4f\t%.4f\t%.4f\n}\n", s.ambient[0], s.ambient[1], s.ambient[2]);
    out("*MATERIAL_LIST {\n\t*MATERIAL_COUNT %zu\n", s.materials.size());
    for (size_t i = 0; i < s.materials.size(); ++i)
        WriteMaterial(out, int(i), s.materials[i]);
    out("}\n");
    for (const ObjectDef& o : s.objects)
        WriteObject(out, o);
    for (const CameraDef& c : s.cameras)
        WriteCamera(out, c);
    for (const LightDef& l : s.lights)
        WriteLight(out, l);
    // Closing flushes what is still buffered, so the rename waits for it to succeed.
    bool ok = fclose(f) == 0 && std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok)
        fprintf(stderr, "make-sample: cannot write %s\n", path.c_str());
    return ok;
}
