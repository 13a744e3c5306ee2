#pragma once
// Small hand-made scenes for the renderer tests, built through the scene
// model's checked vectors, and what the tests read back from a drawn frame.
#include "config/config.h"
#include "core/demo.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "scene/scene.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <GL/glew.h>
#include <GL/glu.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using Vec3 = std::array<float, 3>;

// A counter that moves only when a test says so (microsecond ticks).
struct FakeClock {
    static inline int64_t counter = 0;
    static bool Frequency(int64_t* f)
    {
        *f = 1000000;
        return true;
    }
    static int64_t Counter() { return counter; }
    static uint32_t Ticks() { return uint32_t(counter / 1000); }
    static inline const TimeSource source = {Frequency, Counter, Ticks};

    FakeClock()
    {
        counter = 1000000;
        SetTimeSource(&source);
    }
    ~FakeClock() { SetTimeSource(nullptr); }
    void AdvanceMs(double ms) { counter += int64_t(ms * 1000.0); }
};

// A material that shows exactly `colour` wherever it is drawn: no ambient or
// diffuse reflection, the colour as emission, alpha as given.
inline MaterialInfo ShowsColour(Vec3 colour, float alpha = 1.0f)
{
    MaterialInfo m;
    for (int k = 0; k < 3; ++k) {
        m.ambient[k] = 0.0f;
        m.diffuse[k] = colour[k];
        m.specular[k] = 0.0f;
        m.selfIllum[k] = 1.0f;
    }
    m.ambient[3] = alpha;
    m.diffuse[3] = 1.0f;
    m.specular[3] = 1.0f;
    m.shininess = 0.0f;
    return m;
}

// A material lit by the scene's lights: white ambient-and-diffuse, no emission.
inline MaterialInfo LitWhite()
{
    MaterialInfo m;
    for (int k = 0; k < 4; ++k) {
        m.ambient[k] = 1.0f;
        m.diffuse[k] = 1.0f;
        m.specular[k] = k == 3 ? 1.0f : 0.0f;
    }
    m.shininess = 0.0f;
    return m;
}

// An axis-aligned rectangle in the plane z = 0 around its centre, which the
// renderer translates it to. Faces +z (counter-clockwise seen from +z), or
// -z when `facingAway`.
inline GeomObject Rectangle(Vec3 centre, float halfWidth, float halfHeight, int32_t materialRef,
                            bool facingAway = false)
{
    GeomObject o;
    o.SetMaterialRef(materialRef);
    const float x[4] = {-halfWidth, halfWidth, halfWidth, -halfWidth};
    const float y[4] = {-halfHeight, -halfHeight, halfHeight, halfHeight};
    float nz = facingAway ? -1.0f : 1.0f;
    o.InitVertices(4);
    for (uint32_t i = 0; i < 4; ++i) {
        MeshVertex v;
        v.position[0] = x[i];
        v.position[1] = y[i];
        v.position[2] = 0.0f;
        v.normal[2] = nz;
        o.SetVertex(i, v);
    }
    const int32_t front[2][3] = {{0, 1, 2}, {0, 2, 3}};
    const int32_t back[2][3] = {{0, 2, 1}, {0, 3, 2}};
    o.InitFaces(2);
    for (uint32_t i = 0; i < 2; ++i) {
        MeshFace f;
        for (int k = 0; k < 3; ++k) {
            f.vertexIndex[k] = facingAway ? back[i][k] : front[i][k];
            f.vertexPtr[k] = o.VertexAddress(uint32_t(f.vertexIndex[k]));
            f.cornerNormal[k][2] = nz;
        }
        f.normal[2] = nz;
        o.SetFace(i, f);
    }
    for (int k = 0; k < 3; ++k)
        o.center[k] = centre[k];
    return o;
}

inline Material MakeMaterial(const MaterialInfo& info)
{
    Material m;
    m.SetInfo(info);
    return m;
}

inline CameraKey Key(Vec3 position, Vec3 target, float fieldOfView)
{
    CameraKey k;
    for (int a = 0; a < 3; ++a) {
        k.position[a] = position[a];
        k.target[a] = target[a];
    }
    k.fieldOfView = fieldOfView;
    k.filled = 1;
    return k;
}

inline Camera StaticCamera(Vec3 position, Vec3 target, float fieldOfView)
{
    Camera c;
    c.SetKey(Key(position, target, fieldOfView));
    return c;
}

// A scene drawn into the test window; unloaded at the end of the test.
struct TestScene {
    Scene scene;
    TestScene(const std::vector<MaterialInfo>& materials, const std::vector<GeomObject>& objects,
              const std::vector<Camera>& cameras = {}, const std::vector<Light>& lights = {})
    {
        std::vector<Material> full;
        for (const MaterialInfo& info : materials)
            full.push_back(MakeMaterial(info));
        Build(full, objects, cameras, lights);
    }
    TestScene(const std::vector<Material>& materials, const std::vector<GeomObject>& objects,
              const std::vector<Camera>& cameras = {}, const std::vector<Light>& lights = {})
    {
        Build(materials, objects, cameras, lights);
    }
    ~TestScene() { scene.Unload(); }
    Scene* operator->() { return &scene; }

private:
    void Build(const std::vector<Material>& materials, const std::vector<GeomObject>& objects,
               const std::vector<Camera>& cameras, const std::vector<Light>& lights)
    {
        scene.SetDisplay(TestDisplay());
        scene.InitMaterials(uint32_t(materials.size()));
        for (uint32_t i = 0; i < materials.size(); ++i)
            scene.SetMaterial(i, materials[i]);
        scene.InitObjects(uint32_t(objects.size()));
        for (uint32_t i = 0; i < objects.size(); ++i)
            scene.SetObject(i, objects[i]);
        scene.LinkMaterials();
        scene.InitCameras(uint32_t(cameras.size()));
        for (uint32_t i = 0; i < cameras.size(); ++i)
            scene.SetCamera(i, cameras[i]);
        scene.InitLights(uint32_t(lights.size()));
        for (uint32_t i = 0; i < lights.size(); ++i)
            scene.SetLight(i, lights[i]);
    }
};

// The whole back buffer, read once after drawing.
struct Frame {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;

    static Frame Read()
    {
        Frame f;
        Display* d = TestDisplay();
        f.width = int(d->Width());
        f.height = int(d->Height());
        f.rgba.resize(size_t(f.width) * f.height * 4);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, f.width, f.height, GL_RGBA, GL_UNSIGNED_BYTE, f.rgba.data());
        return f;
    }
    Pixel At(int x, int y) const
    {
        const unsigned char* p = &rgba[(size_t(y) * width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    Pixel At(const std::array<double, 2>& xy) const { return At(int(xy[0]), int(xy[1])); }

    // Centre of the pixels whose red is above 128 and green and blue below;
    // count 0 when there are none.
    struct Centroid {
        double x = 0, y = 0;
        int count = 0;
    };
    Centroid RedCentroid() const
    {
        Centroid c;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                Pixel p = At(x, y);
                if (p.r > 128 && p.g < 64 && p.b < 64) {
                    c.x += x + 0.5;
                    c.y += y + 0.5;
                    ++c.count;
                }
            }
        if (c.count) {
            c.x /= c.count;
            c.y /= c.count;
        }
        return c;
    }
};

// Where `point` lands in the test window seen from `eye` towards `target`
// with a vertical field of view of `fieldOfView` degrees (the display's
// near and far planes).
inline std::array<double, 2> Project(Vec3 point, Vec3 eye, Vec3 target, float fieldOfView)
{
    Display* d = TestDisplay();
    double projection[16], view[16];
    GLint viewport[4] = {0, 0, GLint(d->Width()), GLint(d->Height())};
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluPerspective(fieldOfView, double(d->Width()) / d->Height(), d->nearPlane, d->farPlane);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    gluLookAt(eye[0], eye[1], eye[2], target[0], target[1], target[2], 0, 1, 0);
    glGetDoublev(GL_MODELVIEW_MATRIX, view);
    glPopMatrix();
    double x, y, z;
    gluProject(point[0], point[1], point[2], view, projection, viewport, &x, &y, &z);
    return {x, y};
}

// The window as the frame composition hands it to a scene: the display's
// perspective and the modelview current.
inline void PrepareWindow(float fieldOfView = 70.0f)
{
    Display* d = TestDisplay();
    glViewport(0, 0, GLsizei(d->Width()), GLsizei(d->Height()));
    d->SetFieldOfView(fieldOfView);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Registers scenes in a Demo for configuration lines and the frame
// composition, and unregisters them before the Demo goes.
struct DemoWith {
    Demo demo;
    explicit DemoWith(std::vector<Scene*> scenes)
    {
        demo.display = TestDisplay();
        for (Scene* s : scenes)
            demo.scenes[demo.scenes.count++] = s;
    }
    ~DemoWith()
    {
        demo.scenes.count = 0;
        demo.display = nullptr;
    }
    void Run(const char* line)
    {
        std::string copy = line;
        ExecuteConfigLine(demo, copy.data());
    }
};

// Looking down -z from (0, 0, 100), and where a point lands seen so.
inline Camera Front() { return StaticCamera({0, 0, 100}, {0, 0, 0}, 60.0f); }
inline std::array<double, 2> Seen(Vec3 p) { return Project(p, {0, 0, 100}, {0, 0, 0}, 60.0f); }

inline void ExpectPixel(const Pixel& p, int r, int g, int b, const std::string& what, int tolerance = 4)
{
    EXPECT_NEAR(p.r, r, tolerance) << what;
    EXPECT_NEAR(p.g, g, tolerance) << what;
    EXPECT_NEAR(p.b, b, tolerance) << what;
}
