// A jump replays the frames before it through the drawing's own sequence,
// undrawn: the sample production drawn for real from its first frame on the
// frame clock, and replayed from its configured state to several times, must
// leave every subsystem in the same state, field by field, and draw the same
// picture. Every record is listed whole below (structured bindings: a field
// added to one of them stops this test from building until it is listed).
#include "audio/music.h"
#include "config/config.h"
#include "core/demo.h"
#include "core/demo_state.h"
#include "core/dispatch.h"
#include "core/replay.h"
#include "layers/layer2d.h"
#include "particles/particle_system.h"
#include "platform/display.h"
#include "platform/frame_clock.h"
#include "platform/pbuffer.h"
#include "render/gl_context.h"
#include "scene/scene.h"
#include "support/test_demo.h"
#include "support/test_support.h"
#include "timeline/event_script.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Turns a running production into a map from field path to text, so two states can be compared as
// a whole and any difference named. StateOf walks the demo, its registries, its display and its
// script; Put renders a value by its type and hands records to the PutRecord overloads, which call
// Put again for each field. The first test draws frames in order, keeping the state and the
// picture at each checkpoint, then jumps to the same frames and compares both. The second compares
// jumps drawn off screen with one drawn on the window. Both tests work on the one demo that the
// fixture starts, so what one leaves in it is where the next begins.
const uint32_t kFps = 60;

// Every field as text, by its path: "scene[0].objects[3].deformPhase".
using Fields = std::map<std::string, std::string>;

// Declared ahead of Put because ordinary name lookup in a template sees only the functions
// declared above it. A new record type needs its overload declared here too.
void PutRecord(Fields& f, const std::string& at, const SceneInfo& r);
void PutRecord(Fields& f, const std::string& at, const Texture& r);
void PutRecord(Fields& f, const std::string& at, const MaterialInfo& r);
void PutRecord(Fields& f, const std::string& at, const Material& r);
void PutRecord(Fields& f, const std::string& at, const CameraKey& r);
void PutRecord(Fields& f, const std::string& at, const Camera& r);
void PutRecord(Fields& f, const std::string& at, const LightKey& r);
void PutRecord(Fields& f, const std::string& at, const Light& r);
void PutRecord(Fields& f, const std::string& at, const GeomObject& r);
void PutRecord(Fields& f, const std::string& at, const Timer& r);
void PutRecord(Fields& f, const std::string& at, const LayerKey& r);
void PutRecord(Fields& f, const std::string& at, const LayerTexCoord& r);
void PutRecord(Fields& f, const std::string& at, const Particle& r);
void PutRecord(Fields& f, const std::string& at, const ScriptEvent& r);

// The type picks the branch at compile time, and arrays and records come back here until plain
// values are left. An int[2] holding 7 and 9 at "a" gives "a[0]" = "7" and "a[1]" = "9".
template <typename T>
void Put(Fields& f, const std::string& at, const T& v)
{
    char text[64];
    // This test has to come before the one for arrays in general, or a name would be listed
    // character by character. Text ends at the first null or at the array's size, so an array
    // without a terminator is not read past its end, and bytes left over after the null do not
    // count as a difference.
    if constexpr (std::is_array_v<T> && std::is_same_v<std::remove_extent_t<T>, char>) {
        f[at] = std::string(v, strnlen(v, sizeof v));
    } else if constexpr (std::is_array_v<T>) {
        // An array of arrays adds one index per dimension, since the element is itself an array
        // when it reaches Put.
        for (size_t i = 0; i < std::extent_v<T>; ++i)
            Put(f, at + "[" + std::to_string(i) + "]", v[i]);
    } else if constexpr (std::is_floating_point_v<T>) {
        // Widening a float to double loses nothing, so values one bit apart still get different
        // text. It is stricter than comparing numbers in one case: 0.0 and -0.0 are equal as
        // numbers but differ here by the sign.
        snprintf(text, sizeof text, "%a", double(v));  // exact
        f[at] = text;
    } else if constexpr (std::is_integral_v<T>) {
        // Widening first makes one-byte integers come out as numbers, so a uint8_t of 1 is "1" and
        // not a control character. The signed and unsigned paths keep negative values and values
        // above the int64_t range intact.
        f[at] = std::is_signed_v<T> ? std::to_string(int64_t(v)) : std::to_string(uint64_t(v));
    } else if constexpr (std::is_pointer_v<T>) {
        // A pointer is compared by address: a replay has to leave the same block in place, and an
        // equal copy elsewhere counts as a difference. What it points to is not read here;
        // PutArray does that where a count is known.
        snprintf(text, sizeof text, "%p", static_cast<const void*>(v));
        f[at] = text;
    } else {
        // A type with no matching PutRecord overload stops the build here, so a new kind of record
        // cannot be passed over silently.
        PutRecord(f, at, v);
    }
}

// The elements of an array a record points to.
template <typename T>
void PutArray(Fields& f, const std::string& at, const T* array, uint32_t count)
{
    // A null array adds no entries, whatever its count says. If only one of the two states has the
    // array, Differences reports its elements as missing.
    for (uint32_t i = 0; array && i < count; ++i)
        Put(f, at + "[" + std::to_string(i) + "]", array[i]);
}

// Uses the names f and at from the scope around it and takes the path from the variable's own
// name, which is why the bindings below are named like the fields. Redefining at in an inner block
// sends the paths elsewhere, as StateOf does for the display and the script.
#define PUT(field) Put(f, at + "." #field, field)

void PutRecord(Fields& f, const std::string& at, const SceneInfo& r)
{
    // Bindings go by position, not by name, so the list has to follow the declaration order of the
    // struct. Swapping two names of the same type still builds but puts values under the wrong
    // paths.
    const auto& [name, lastFrame, frameSpeed, ticksPerFrame, background, ambient, fogColour, fogDensity, fogEnd,
                 fogStart, fogEnabled] = r;
    PUT(name), PUT(lastFrame), PUT(frameSpeed), PUT(ticksPerFrame), PUT(background), PUT(ambient);
    PUT(fogColour), PUT(fogDensity), PUT(fogEnd), PUT(fogStart), PUT(fogEnabled);
}

void PutRecord(Fields& f, const std::string& at, const Texture& r)
{
    const auto& [fileName, glName, loaded, sphereMap, uTiling, vTiling, uOffset, vOffset] = r;
    PUT(fileName), PUT(glName), PUT(loaded), PUT(sphereMap), PUT(uTiling), PUT(vTiling), PUT(uOffset), PUT(vOffset);
}

void PutRecord(Fields& f, const std::string& at, const MaterialInfo& r)
{
    const auto& [name, number, ambient, diffuse, specular, selfIllum, twoSided, textureCount, shininess,
                 blendMode] = r;
    PUT(name), PUT(number), PUT(ambient), PUT(diffuse), PUT(specular), PUT(selfIllum), PUT(twoSided);
    PUT(textureCount), PUT(shininess), PUT(blendMode);
}

void PutRecord(Fields& f, const std::string& at, const Material& r)
{
    // Nested records extend the path: a material's shininess ends up at
    // "scene[0].materials[1].info.shininess".
    const auto& [maps, info] = r;
    PUT(maps), PUT(info);
}

void PutRecord(Fields& f, const std::string& at, const CameraKey& r)
{
    const auto& [position, target, fieldOfView, filled] = r;
    PUT(position), PUT(target), PUT(fieldOfView), PUT(filled);
}

void PutRecord(Fields& f, const std::string& at, const Camera& r)
{
    // samples is a pointer, so it goes in as an address beside its count; the samples themselves
    // are not listed. The same holds for a light's samples.
    const auto& [samples, sampleCount, key, roll] = r;
    PUT(samples), PUT(sampleCount), PUT(key), PUT(roll);
}

void PutRecord(Fields& f, const std::string& at, const LightKey& r)
{
    const auto& [lightNumber, colour, position] = r;
    PUT(lightNumber), PUT(colour), PUT(position);
}

void PutRecord(Fields& f, const std::string& at, const Light& r)
{
    const auto& [samples, sampleCount, key, flareTexture, flareFile, hasFlare] = r;
    PUT(samples), PUT(sampleCount), PUT(key), PUT(flareTexture), PUT(flareFile), PUT(hasFlare);
}

void PutRecord(Fields& f, const std::string& at, const GeomObject& r)
{
    const auto& [vertices, verticesReady, vertexCount, faces, facesReady, faceCount, texVertices, texVerticesReady,
                 texVertexCount, texFaces, texFacesReady, texFaceCount, materialRef, material, name, savedVertices,
                 verticesSaved, deformPhase, textured, deformFlags, deformFrequency, deformAmplitude, deformOffset,
                 deformStep, spinAxis, spinAngle, spinSpeed, center, cornerArrays] = r;
    PUT(vertices), PUT(verticesReady), PUT(vertexCount), PUT(faces), PUT(facesReady), PUT(faceCount);
    PUT(texVertices), PUT(texVerticesReady), PUT(texVertexCount), PUT(texFaces), PUT(texFacesReady);
    PUT(texFaceCount), PUT(materialRef), PUT(material), PUT(name), PUT(savedVertices), PUT(verticesSaved);
    PUT(deformPhase), PUT(textured), PUT(deformFlags), PUT(deformFrequency), PUT(deformAmplitude);
    PUT(deformOffset), PUT(deformStep), PUT(spinAxis), PUT(spinAngle), PUT(spinSpeed), PUT(center);
    PUT(cornerArrays);
    // The shape a deformation left: every vertex's position and normal.
    for (uint32_t i = 0; vertices && i < vertexCount; ++i) {
        Put(f, at + ".vertices[" + std::to_string(i) + "].position", vertices[i].position);
        Put(f, at + ".vertices[" + std::to_string(i) + "].normal", vertices[i].normal);
    }
}

void PutRecord(Fields& f, const std::string& at, const Timer& r)
{
    // The start is compared as a raw count, so a timer restarted at another moment shows up even
    // if nothing visible has changed yet.
    const auto& [highResolution, startCount, secondsPerTick] = r;
    PUT(highResolution), PUT(startCount), PUT(secondsPerTick);
}

void PutRecord(Fields& f, const std::string& at, const LayerKey& r)
{
    const auto& [moveTargetX, moveTargetY, moveStepX, moveStepY, moveSteps, alphaFrom, alphaTo, alphaStep,
                 alphaSteps] = r;
    PUT(moveTargetX), PUT(moveTargetY), PUT(moveStepX), PUT(moveStepY), PUT(moveSteps), PUT(alphaFrom);
    PUT(alphaTo), PUT(alphaStep), PUT(alphaSteps);
}

void PutRecord(Fields& f, const std::string& at, const LayerTexCoord& r)
{
    const auto& [u, v] = r;
    PUT(u), PUT(v);
}

void PutRecord(Fields& f, const std::string& at, const Particle& r)
{
    const auto& [base, start, position, size, brightness, textureIndex, phase, speed, offsetZ] = r;
    PUT(base), PUT(start), PUT(position), PUT(size), PUT(brightness), PUT(textureIndex), PUT(phase), PUT(speed);
    PUT(offsetZ);
}

void PutRecord(Fields& f, const std::string& at, const ScriptEvent& r)
{
    const auto& [time, targetKind, targetName, fxCode, params, fieldsSet, paramsSet] = r;
    PUT(time), PUT(targetKind), PUT(targetName), PUT(fxCode), PUT(params), PUT(fieldsSet), PUT(paramsSet);
}

void PutScene(Fields& f, const std::string& at, const Scene& r)
{
    // The cast binds the base that holds the fields, because a structured binding needs all the
    // data members to be in one class. The number of names is thus checked against SceneRecord.
    const auto& [info, display, objects, objectCount, objectsReady, materials, materialCount, materialsReady,
                 cameras, cameraCount, camerasReady, lights, lightCount, lightsReady, currentCamera, currentFrame,
                 clearBackground, clockStarted, clock, visible, frameTimeMs, pbuffer, pbufferActive,
                 translucentStart, opaqueCount] = static_cast<const SceneRecord&>(r);
    PUT(info), PUT(display), PUT(objects), PUT(objectCount), PUT(objectsReady), PUT(materials);
    PUT(materialCount), PUT(materialsReady), PUT(cameras), PUT(cameraCount), PUT(camerasReady), PUT(lights);
    PUT(lightCount), PUT(lightsReady), PUT(currentCamera), PUT(currentFrame), PUT(clearBackground);
    PUT(clockStarted), PUT(clock), PUT(visible), PUT(frameTimeMs), PUT(pbuffer), PUT(pbufferActive);
    PUT(translucentStart), PUT(opaqueCount);
    // The PUT lines above record where each array lies and these record what it holds, so both a
    // reallocated array and a changed element are found.
    PutArray(f, at + ".objects", objects, objectCount);
    PutArray(f, at + ".materials", materials, materialCount);
    PutArray(f, at + ".cameras", cameras, cameraCount);
    PutArray(f, at + ".lights", lights, lightCount);
}

void PutLayer(Fields& f, const std::string& at, const Layer2D& r)
{
    const auto& [texture, keys, moveKeyCount, alphaKeyCount, currentMoveKey, currentAlphaKey, stepInterval,
                 stepTimer, started, remainingMoveSteps, remainingAlphaSteps, name, visible, x1, x2, y1, y2,
                 centreX, centreY, scaleX, scaleY, alpha, alphaFunc, texCoords, scrollSpeed] = r;
    PUT(texture), PUT(keys), PUT(moveKeyCount), PUT(alphaKeyCount), PUT(currentMoveKey), PUT(currentAlphaKey);
    PUT(stepInterval), PUT(stepTimer), PUT(started), PUT(remainingMoveSteps), PUT(remainingAlphaSteps);
    PUT(name), PUT(visible), PUT(x1), PUT(x2), PUT(y1), PUT(y2), PUT(centreX), PUT(centreY), PUT(scaleX);
    PUT(scaleY), PUT(alpha), PUT(alphaFunc), PUT(texCoords), PUT(scrollSpeed);
}

void PutParticleSystem(Fields& f, const std::string& at, const ParticleSystem& r)
{
    // Bound through its record base, as PutScene does. The particles are then listed one by one,
    // so a single particle out of step is named by its index.
    const auto& [textures, textureFiles, textureCount, particles, billboard, particleCount, sizeParameter, radius,
                 active, kind, scene, name, blendMode] = static_cast<const ParticleSystemRecord&>(r);
    PUT(textures), PUT(textureFiles), PUT(textureCount), PUT(particles), PUT(billboard), PUT(particleCount);
    PUT(sizeParameter), PUT(radius), PUT(active), PUT(kind), PUT(scene), PUT(name), PUT(blendMode);
    PutArray(f, at + ".particles", particles, particleCount);
}

// The whole production: the Demo's own fields, its display's and script's,
// and every scene, layer and particle system in registry order.
Fields StateOf(const Demo& demo)
{
    Fields f;
    const std::string at = "demo";
    const auto& [scenes, pbuffers, layers, particleSystems, display, blurEnabled, saturationEnabled, eventScript,
                 scriptPath, currentEvent, music, timer, readBudget] = demo;
    // The registries have their counts taken and their entries walked below, rather than being
    // passed to Put as records.
    Put(f, at + ".scenes.count", scenes.count), Put(f, at + ".pbuffers.count", pbuffers.count);
    Put(f, at + ".layers.count", layers.count), Put(f, at + ".particleSystems.count", particleSystems.count);
    PUT(display), PUT(blurEnabled), PUT(saturationEnabled), PUT(eventScript), PUT(scriptPath), PUT(currentEvent);
    PUT(music), PUT(timer);
    Put(f, at + ".readBudget.total", readBudget.Total()), Put(f, at + ".readBudget.left", readBudget.Left());
    // These entries go in as they stand in the registry, without being followed, while scenes,
    // layers and particle systems are dereferenced and listed in full.
    for (uint32_t i = 0; i < pbuffers.count; ++i)
        Put(f, at + ".pbuffers[" + std::to_string(i) + "]", pbuffers[i]);
    for (uint32_t i = 0; i < scenes.count; ++i)
        PutScene(f, "scene[" + std::to_string(i) + "]", *scenes[i]);
    for (uint32_t i = 0; i < layers.count; ++i)
        PutLayer(f, "layer[" + std::to_string(i) + "]", *layers[i]);
    for (uint32_t i = 0; i < particleSystems.count; ++i)
        PutParticleSystem(f, "particles[" + std::to_string(i) + "]", *particleSystems[i]);
    // The pointer is already recorded as "demo.display", so a null display is still compared; only
    // its fields are left out.
    if (display) {
        // Hides the outer at, so that PUT writes "display.width" and not "demo.width".
        const std::string at = "display";
        const auto& [width, height, bitsPerPixel, fieldOfView, nearPlane, farPlane, fullscreen, fontListBase,
                     fontTexture] = *display;
        PUT(width), PUT(height), PUT(bitsPerPixel), PUT(fieldOfView), PUT(nearPlane), PUT(farPlane);
        PUT(fullscreen), PUT(fontListBase), PUT(fontTexture);
    }
    if (eventScript) {
        const std::string at = "script";
        const auto& [events, capacity, count, recordedCount, cursor] = *eventScript;
        PUT(events), PUT(capacity), PUT(count), PUT(recordedCount), PUT(cursor);
    }
    return f;
}

#undef PUT

// The fields that differ (at most `most` of them), as "path: drawn / replayed".
std::string Differences(const Fields& drawn, const Fields& replayed, int most = 12)
{
    std::string out;
    int shown = 0, total = 0;
    // Counts every difference but writes out only the first ones, so the closing line can tell how
    // many were left out: with 15 differences and a limit of 12, it says "and 3 more".
    auto note = [&](const std::string& path, const std::string& a, const std::string& b) {
        if (++total <= most)
            out += "\n  " + path + ": " + a + " / " + b;
    };
    // The map is ordered, so differences come out by path as text, which puts "[10]" before "[2]".
    for (const auto& [path, value] : drawn) {
        auto it = replayed.find(path);
        if (it == replayed.end())
            note(path, value, "(missing)");
        else if (it->second != value)
            note(path, value, it->second);
    }
    // The first pass has covered every path in drawn, so this one looks only for paths that
    // replayed alone has, and no path is reported twice.
    for (const auto& [path, value] : replayed)
        if (!drawn.count(path))
            note(path, "(missing)", value);
    (void)shown;
    if (total > most)
        out += "\n  ... and " + std::to_string(total - most) + " more";
    return out;
}

using Picture = std::vector<unsigned char>;

Picture ReadFrame(uint32_t width, uint32_t height)
{
    // The cast comes first so that the whole product is worked out in size_t and not in 32 bits.
    Picture p(size_t(width) * height * 3);
    // By default GL pads each row to a multiple of 4 bytes. A row 201 pixels wide is 603 bytes and
    // would take 604, running past the end of a buffer sized without padding.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // The back buffer holds the frame just drawn until the buffers are swapped; after a swap its
    // content can't be relied on, so the picture has to be read before that.
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, GLsizei(width), GLsizei(height), GL_RGB, GL_UNSIGNED_BYTE, p.data());
    return p;
}

size_t DifferingBytes(const Picture& a, const Picture& b)
{
    // Pictures of different sizes count as wholly different, so the result is 0 only for the same
    // size and the same bytes.
    if (a.size() != b.size())
        return std::max(a.size(), b.size());
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i)
        n += a[i] != b[i];
    return n;
}

// The times replayed to, each with what it holds. Drawn for real, the run to
// the last takes about a minute on a software GL.
struct Checkpoint {
    double seconds;
    const char* what;
};
// Times have to ascend, each on a frame of its own. The drawing loop waits for one checkpoint at a
// time, by an exact frame number, so an entry at or before its predecessor's frame would never be
// met and the loop would not end by itself.
const Checkpoint kCheckpoints[] = {
    {6.55, "the square: camera 2, spins, two deformations, the title's keys, a ring of particles"},
    {21.3, "the square rolled by events, a helix of particles, a caption sliding"},
    {34.2, "the BIN tunnel through the blur, a deformation switched every quarter second"},
    {41.5, "the city over a sky that fades in, falling and ring particles, a strip scrolling"},
    {50.6, "the city through the blur again, columns of particles, camera 1"},
};

class ReplayState : public ::testing::Test {
protected:
    // The order matters: silent music, the frame clock and Demo::active are all in place before
    // StartDemo, so the production is on the frame clock from its very start.
    static void SetUpTestSuite()
    {
        folder = new TempDir("replay-state");
        // The demo runs on a copy, so anything written in its folder leaves the sample in the
        // source tree alone.
        fs::copy(SourcePath("sample"), folder->Path(), fs::copy_options::recursive);
        Music::SetOutputDisabled(true);  // the music follows the frame clock
        FrameClockStart(kFps);
        Demo::active = &demo;
        InFolder in(folder->Path());
        StartDemo(demo);
    }
    static void TearDownTestSuite()
    {
        // Shut down here and not left to the destructor of the static demo, which runs only after
        // all the tests, when the frame clock is stopped and Demo::active is null.
        demo.Shutdown();
        FrameClockStop();
        Demo::active = nullptr;
        delete folder;
        folder = nullptr;
    }
    static Demo demo;
    static TempDir* folder;
};
Demo ReplayState::demo;
TempDir* ReplayState::folder = nullptr;

TEST_F(ReplayState, ReplayedFramesLeaveWhatDrawnFramesLeave)
{
    ASSERT_NE(demo.display, nullptr);
    // A production that failed to load would have little state to compare, and the comparisons
    // below would pass while proving nothing.
    ASSERT_GE(demo.scenes.count, 3u);
    const uint32_t w = demo.display->Width(), h = demo.display->Height();
    // Saved before the first frame is drawn, because every replay below starts from it.
    DemoState configured;
    SaveDemoState(demo, &configured);

    // Drawn for real from the first frame, as the capture tool runs it; each
    // checkpoint is looked at right after its frame is drawn, before its
    // dispatch, where a jump leaves the production.
    std::vector<Fields> drawn;
    // Filled together with drawn, so index i in both belongs to kCheckpoints[i].
    std::vector<Picture> pictures;
    size_t next = 0;
    for (uint64_t n = 0; next < std::size(kCheckpoints); ++n) {
        // The clock is set before the drawing, so that everything in frame n sees the time n / 60
        // s.
        FrameClockSetFrame(n);
        demo.DrawFrame();
        // Adding 0.5 rounds to the nearest frame before the cast cuts the fraction off: 6.55 s is
        // frame 393 even if the product comes out just below it.
        if (n == uint64_t(kCheckpoints[next].seconds * kFps + 0.5)) {
            drawn.push_back(StateOf(demo));
            pictures.push_back(ReadFrame(w, h));
            ++next;
        }
        // Any result but 1 fails the test at once, so the loop can't run on past a production that
        // has ended. What the dispatch of frame 393 changes is not in that checkpoint's state and
        // first shows in frame 394.
        ASSERT_EQ(DispatchEvents(demo), 1) << "frame " << n;
    }

    // The same frames replayed from the configured state, later ones first
    // and then the earlier, with what one jump keeps for the next. A jump
    // puts the music, paused, where each frame starts.
    if (demo.music)
        demo.music->Pause();
    ReplayCache cache;
    // The frames come as 2052, 3036, 393, 2490, 1278, so jumps go both forward and back, and each
    // has to undo whatever the one before it left.
    for (size_t i : {size_t(2), size_t(4), size_t(0), size_t(3), size_t(1)}) {
        const Checkpoint& c = kCheckpoints[i];
        const uint64_t frame = uint64_t(c.seconds * kFps + 0.5);
        ReplayResult result = ReplayToFrame(demo, configured, frame, kFps, &cache);
        // Had the jump ended on another frame, the comparison below would list differences that
        // say nothing about the replay.
        ASSERT_EQ(result.frame, frame);
        const Fields replayed = StateOf(demo);
        EXPECT_EQ(replayed.size(), drawn[i].size());
        // Map equality covers paths and values alike. The list of differences is built only on
        // failure, since the macro evaluates the streamed message only then.
        EXPECT_TRUE(replayed == drawn[i]) << c.seconds << " s, " << c.what << ":" << Differences(drawn[i], replayed);
        // No tolerance: the same GL draws the same frame at the same size, so one differing byte
        // is a failure.
        EXPECT_EQ(DifferingBytes(ReadFrame(w, h), pictures[i]), 0u) << c.seconds << " s: the picture";
    }
}

// The frame a jump draws can go to an off-screen frame instead of the
// window: with the window's size and initial state, the same picture.
TEST_F(ReplayState, AJumpDrawsOntoAnOffScreenFrame)
{
    const uint32_t w = demo.display->Width(), h = demo.display->Height();
    DemoState configured;
    // Taken from the demo as it stands when this test begins. All three jumps below start from
    // this same state, which is what makes their pictures comparable.
    SaveDemoState(demo, &configured);
    const uint64_t frame = uint64_t(kCheckpoints[0].seconds * kFps + 0.5);
    ReplayCache cache;
    ReplayToFrame(demo, configured, frame, kFps, &cache);
    // The reference for everything below; it has to be copied now, as the later check of the
    // window compares against it.
    const Picture onWindow = ReadFrame(w, h);

    PBuffer offscreen(int32_t(w), int32_t(h), PBUFFER_DEPTH, "frame");
    offscreen.Create(true);
    // GL state belongs to the context that is current, so the initial state and the environment
    // maps are set up between this call and the return to the window. Without them the frame would
    // be drawn with the new context's defaults.
    offscreen.MakeCurrent();
    SetWindowInitialState(*demo.display);
    demo.SetupEnvironmentMaps();
    offscreen.window.MakeCurrent();

    ReplayToFrame(demo, configured, frame, kFps, &cache, &offscreen);
    Picture p(size_t(w) * h * 3);
    offscreen.MakeCurrent();
    // Pack alignment is also kept per context, so the value set by ReadFrame for the window does
    // not count on this surface.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, GLsizei(w), GLsizei(h), GL_RGB, GL_UNSIGNED_BYTE, p.data());
    // ReadFrame reads whatever is current, so the window has to be current again before it is
    // checked below.
    offscreen.window.MakeCurrent();
    EXPECT_EQ(DifferingBytes(p, onWindow), 0u);
    EXPECT_EQ(DifferingBytes(ReadFrame(w, h), onWindow), 0u) << "the window is left as it was";

    // At half the size in each direction, the same picture scaled: each pixel
    // near the window's pixel at twice its place, by a few levels on average
    // (edges and texture filtering differ; a picture drawn into a corner, or
    // not at all, differs by far more).
    const uint32_t hw = w / 2, hh = h / 2;
    PBuffer half(int32_t(hw), int32_t(hh), PBUFFER_DEPTH, "half");
    half.Create(true);
    half.MakeCurrent();
    SetWindowInitialState(*demo.display);
    // Comes after SetWindowInitialState, which is given the display with its full size, so that
    // half the size is what stands.
    glViewport(0, 0, GLsizei(hw), GLsizei(hh));
    demo.SetupEnvironmentMaps();
    ReplayToFrame(demo, configured, frame, kFps, &cache, &half);
    Picture small(size_t(hw) * hh * 3);
    half.MakeCurrent();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, GLsizei(hw), GLsizei(hh), GL_RGB, GL_UNSIGNED_BYTE, small.data());
    half.window.MakeCurrent();
    double difference = 0, level = 0;
    for (uint32_t y = 0; y < hh; ++y)
        for (uint32_t x = 0; x < hw; ++x)
            for (int c = 0; c < 3; ++c) {
                const int a = small[(size_t(y) * hw + x) * 3 + c];
                // Small pixel (x, y) is held against window pixel (2x + 1, 2y + 1), so (10, 3)
                // goes with (21, 7). The largest x is hw - 1, which gives 2 * hw - 1 and stays
                // inside the row even when w is odd.
                const int b = onWindow[(size_t(2 * y + 1) * w + 2 * x + 1) * 3 + c];
                difference += std::abs(a - b);
                level += b;
            }
    const double samples = double(hw) * hh * 3;
    // Two black pictures would differ by nothing, so the window's picture must have a mean level
    // above 20 of 255 for the next check to mean anything.
    EXPECT_GT(level / samples, 20.0) << "the frame shows something";
    // The mean over all pixels and channels, on the scale of 0 to 255: single edges may be far off
    // as long as the whole agrees.
    EXPECT_LT(difference / samples, 6.0);
}

}  // namespace
