// Cost of a frame: a textured scene of about 230 000 triangles with two
// lights, 800 x 600, drawn by the engine (vertex arrays, and immediate mode)
// against a minimal reference that draws the same triangles with one
// prepared vertex buffer per object and the same GL state (the engine's own
// state steps: fog, camera, lights, materials), the same pixels checked.
// Frames are timed to their completion (glFinish), in interleaved batches.
//
// Usage: bench_frame [rounds=7] [frames per batch=10]
//
// Other passes join as they exist: each scenario below is one way of
// drawing the frame, timed against the reference.
#include "ase_scene_generator.h"
#include "bench_table.h"

#include "platform/display.h"
#include "platform/gl_extensions.h"
#include "platform/message_box.h"
#include "render/gl_context.h"
#include "render/render.h"
#include "render/object_arrays.h"
#include "scene/ase_reader.h"
#include "scene/scene.h"

#include <GL/glew.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// One object of the reference: its corners' interleaved position, normal
// and texture coordinates, in one buffer object.
struct ReferenceObject {
    GLuint buffer = 0;
    // Counts vertices, not triangles, as glDrawArrays expects.
    GLsizei corners = 0;
    bool textured = false;
};

// The values immediate mode sends per corner, straight from the scene model.
ReferenceObject BuildReference(const GeomObject& o)
{
    ReferenceObject r;
    // The flag alone is not enough: both texture arrays must be there too. The result also picks
    // the kind of normal below.
    r.textured = o.textured && o.texFaces && o.texVertices;
    std::vector<float> data;
    ForEachDrawnCorner(o, [&](uint32_t i, int k, const MeshVertex& v) {
        data.insert(data.end(), v.position, v.position + 3);
        // Textured objects take the normal stored per face corner, the others the normal shared at
        // the vertex. Mixing them up would change the lighting and so fail the pixel check.
        const float* n = r.textured ? o.faces[i].cornerNormal[k] : v.normal;
        data.insert(data.end(), n, n + 3);
        // Texture coordinates are stored for untextured objects as well, so each corner is 8
        // floats (3 + 3 + 2) and one stride serves all the buffers.
        const TexVertex& tv = TexCorner(o, i, k);
        data.push_back(tv.tiledU);
        data.push_back(tv.tiledV);
        ++r.corners;
    });
    glGenBuffersARB(1, &r.buffer);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, r.buffer);
    glBufferDataARB(GL_ARRAY_BUFFER_ARB, GLsizeiptrARB(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW_ARB);
    // With a buffer left bound, GL would read later client array pointers as offsets into it, so
    // the binding goes back to 0.
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    return r;
}

// Scene::Draw's steps, with the objects drawn from the reference buffers.
void DrawReference(Scene& scene, const std::vector<ReferenceObject>& objects)
{
    // glClear obeys the depth mask: with depth writes off, the old depth values would survive the
    // clear.
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glClearColor(scene.info.background[0], scene.info.background[1], scene.info.background[2], 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene.ApplyFog();
    scene.ApplyCamera();
    glEnable(GL_LIGHTING);
    // GL_LIGHT1 to GL_LIGHT7 go off here and GL_LIGHT0 just after, so no light left on by earlier
    // drawing adds to this frame.
    for (int n = 0; n < 7; ++n)
        glDisable(GLenum(GL_LIGHT1 + n));
    glDisable(GL_LIGHT0);
    for (uint32_t i = 0; i < scene.lightCount; ++i)
        scene.lights[i].Apply(scene.currentFrame);
    // No object index matches -1, so the first object applies its material. After that a material
    // is applied only when it differs from the previous object's: references 0, 0, 1 cause two
    // calls.
    int32_t applied = -1;
    const GLsizei stride = 8 * sizeof(float);
    for (uint32_t i = 0; i < scene.objectCount; ++i) {
        const GeomObject& o = scene.objects[i];
        if (o.materialRef != applied) {
            scene.materials[o.materialRef].Apply();
            applied = o.materialRef;
        }
        glPushMatrix();
        glTranslatef(o.center[0], o.center[1], o.center[2]);
        const ReferenceObject& r = objects[i];
        // While this buffer is bound the pointers below are byte offsets into it: position at 0,
        // normal at 12, texture coordinates at 24, in steps of 32.
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, r.buffer);
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_FLOAT, stride, nullptr);
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, stride, reinterpret_cast<const void*>(3 * sizeof(float)));
        if (r.textured) {
            glClientActiveTextureARB(GL_TEXTURE0_ARB);
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            glTexCoordPointer(2, GL_FLOAT, stride, reinterpret_cast<const void*>(6 * sizeof(float)));
        }
        glDrawArrays(GL_TRIANGLES, 0, r.corners);
        // The arrays go off after each object, so an untextured one never reads the coordinate
        // pointer of the one before it.
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
        glPopMatrix();
    }
    // These settings outlast the frame: whichever path draws next starts with texturing, blending
    // and culling on and lighting off.
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glEnable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
}

// Returns the back buffer as RGBA bytes, bottom row first. Call it after drawing and before any
// buffer swap, which may leave the back buffer undefined.
std::vector<unsigned char> ReadFrame(const Display& d)
{
    std::vector<unsigned char> rgba(size_t(d.Width()) * d.Height() * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, GLsizei(d.Width()), GLsizei(d.Height()), GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

// A 64 x 64 texture; the loader goes by the contents, whatever the name says.
void WriteTexture(const std::string& path, int seed)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return;
    fprintf(f, "P6\n64 64\n255\n");
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // Red and green are ramps; green wraps at 256, so seed 1 at y = 63 gives 252 + 90 =
            // 342, stored as 86. Blue alternates between 30 and 230 in squares of 8 pixels.
            unsigned char p[3] = {(unsigned char)(x * 4), (unsigned char)(y * 4 + seed * 90),
                                  (unsigned char)(((x / 8 + y / 8) % 2) * 200 + 30)};
            fwrite(p, 1, 3, f);
        }
    fclose(f);
}

// One timed way of drawing. The draw function issues a whole frame but does not wait for it;
// callers add glFinish.
struct Scenario {
    const char* row;
    const char* note;
    std::function<void()> draw;
};

}  // namespace

// Builds the scene in a temporary folder, loads it, checks that each scenario gives the
// reference's pixels, and only then times them. A failed step or a pixel mismatch returns 1.
int main(int argc, char** argv)
{
    // A missing, non-numeric, zero or negative argument falls back to the default, so the
    // divisions by the frame count below never see zero.
    const int rounds = argc > 1 && atoi(argv[1]) > 0 ? atoi(argv[1]) : 7;
    const int frames = argc > 2 && atoi(argv[2]) > 0 ? atoi(argv[2]) : 10;
    SetMessageBoxStderrOnly(true);

    // mkdtemp writes the final name over the X's, so this has to be a writable array.
    char folder[] = "/tmp/tesmar-bench-frame-XXXXXX";
    if (!mkdtemp(folder)) {
        perror("mkdtemp");
        return 1;
    }
    const std::string dir = folder;
    // The process moves into the folder because the scene and texture paths below are relative.
    if (chdir(folder) != 0 || system("mkdir -p data/texturas") != 0) {
        perror(folder);
        return 1;
    }
    AseSceneShape shape;
    shape.columns = 130;
    shape.rows = 112;
    shape.lights = 2;
    FILE* f = fopen("frame.ase", "w");
    if (!f) {
        perror("frame.ase");
        return 1;
    }
    AseSceneWriter(f).Write(shape);
    // Closing flushes the buffered text; the reader opens the same file by name further down.
    fclose(f);
    WriteTexture("data/texturas/bench0.jpg", 0);
    WriteTexture("data/texturas/bench1.jpg", 1);

    Display display;
    display.Open(800, 600, 32, false);
    SetWindowInitialState(display);
    // The reference needs vertex buffer objects, so their absence ends the run even when the
    // engine's own check passes.
    if (!InitGLExtensions() || !GLEW_ARB_vertex_buffer_object) {
        fprintf(stderr, "bench_frame: missing GL extensions: %s\n", MissingGLExtensions());
        return 1;
    }
    Scene scene;
    AseReader reader;
    reader.Read("frame.ase", &scene);
    SetUpLoadedScene(scene, &display, "frame", SceneFormat::Ase);
    SetupEnvironmentMaps(nullptr, 0);
    // The grids in four columns and two rows, seen from above, still.
    for (uint32_t i = 0; i < scene.objectCount; ++i) {
        // Object 6, for example, lands in column 2, row 1: x = 330, z = 140. Both paths draw from
        // these centres.
        scene.objects[i].center[0] = float(i % 4) * 165.0f;
        scene.objects[i].center[2] = float(i / 4) * 140.0f;
    }
    if (scene.cameraCount > 0) {
        Camera& camera = scene.cameras[0];
        camera.sampleCount = 0;  // the key is the view; Unload still frees the samples
        // Centres span x 0 to 495 and z 0 to 140, so the target (247, 0, 70) is about their
        // middle.
        const float eye[3] = {247, 300, 230}, target[3] = {247, 0, 70};
        for (int a = 0; a < 3; ++a) {
            camera.key.position[a] = eye[a];
            camera.key.target[a] = target[a];
        }
        camera.key.fieldOfView = 70;
    }
    uint32_t triangles = 0;
    std::vector<ReferenceObject> reference;
    // The buffers are pushed in object order because DrawReference pairs objects[i] with
    // scene.objects[i].
    for (uint32_t i = 0; i < scene.objectCount; ++i) {
        triangles += scene.objects[i].faceCount;
        reference.push_back(BuildReference(scene.objects[i]));
    }
    printf("frame: %u objects, %u triangles, %u lights, %ux%u; %d rounds of %d frames\n", scene.objectCount,
           triangles, scene.lightCount, display.Width(), display.Height(), rounds, frames);

    // The submission mode is a setting that outlives the call, so it returns to vertex arrays
    // after each frame.
    auto drawEngine = [&](ObjectSubmission s) {
        SetObjectSubmission(s);
        scene.Draw();
        SetObjectSubmission(ObjectSubmission::VertexArrays);
    };
    auto drawReference = [&] { DrawReference(scene, reference); };
    std::vector<Scenario> scenarios = {
        {"frame: scene, vertex arrays / reference", "230 k textured triangles, 2 lights",
         [&] { drawEngine(ObjectSubmission::VertexArrays); }},
        {"frame: scene, immediate mode / reference", "the path kept selectable",
         [&] { drawEngine(ObjectSubmission::Immediate); }},
    };

    // The same pixels, or the comparison means nothing.
    drawReference();
    glFinish();
    std::vector<unsigned char> expected = ReadFrame(display);
    // Takes the first pixel read, a corner, as background and counts pixels whose red, green or
    // blue differs. A share near zero reveals an empty frame, which would pass the comparison
    // below without proving anything.
    size_t covered = 0;
    for (size_t i = 0; i < expected.size(); i += 4)
        covered += expected[i] != expected[0] || expected[i + 1] != expected[1] || expected[i + 2] != expected[2];
    printf("the scene covers %.0f%% of the frame\n", 100.0 * double(covered) / double(expected.size() / 4));
    for (const Scenario& s : scenarios) {
        s.draw();
        glFinish();
        std::vector<unsigned char> got = ReadFrame(display);
        // Counts bytes, alpha included, so one wrong pixel can add up to four.
        size_t differing = 0;
        for (size_t i = 0; i < got.size(); ++i)
            differing += got[i] != expected[i];
        printf("%s: %s\n", s.row, differing == 0 ? "same pixels as the reference" : "PIXELS DIFFER");
        if (differing != 0) {
            fprintf(stderr, "bench_frame: %zu bytes of the frame differ from the reference\n", differing);
            return 1;
        }
    }

    // Gives mean seconds per frame. glFinish sits inside the loop so that each frame completes
    // before the next starts, rather than queueing up.
    auto timeBatch = [&](const std::function<void()>& draw) {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < frames; ++i) {
            draw();
            glFinish();
        }
        return SecondsSince(start) / frames;
    };
    for (const Scenario& s : scenarios)  // warm-up
        timeBatch(s.draw);
    // The reference is warmed up as well, and these first times are thrown away.
    timeBatch(drawReference);
    std::vector<std::vector<double>> ratios(scenarios.size());
    std::vector<double> referenceMs;
    for (int r = 0; r < rounds; ++r) {
        // Each ratio uses the reference time of its own round, so slow drift in machine speed
        // largely cancels. With 10 ms for the reference and 12 ms for the engine the ratio is 1.2;
        // above 1 means slower than the reference.
        double ref = timeBatch(drawReference);
        referenceMs.push_back(ref * 1e3);
        for (size_t s = 0; s < scenarios.size(); ++s)
            ratios[s].push_back(timeBatch(scenarios[s].draw) / ref);
    }
    Spread ref = SpreadOf(referenceMs);
    printf("reference frame: %.2f ms median (%.2f to %.2f)\n", ref.median, ref.min, ref.max);
    for (size_t s = 0; s < scenarios.size(); ++s)
        PrintRatioRow(scenarios[s].row, ratios[s], scenarios[s].note);

    scene.Unload();
    // Leaves the folder before deleting it, since it is the current directory. A failure here is
    // reported but does not change the exit status.
    if (chdir("/") != 0 || system(("rm -rf '" + dir + "'").c_str()) != 0)
        fprintf(stderr, "bench_frame: could not remove %s\n", dir.c_str());
    return 0;
}
