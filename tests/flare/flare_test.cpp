// Lens flares, seen in frames captured by tesmar-capture: where the square
// lands and how big it is, hidden by what lies in front of the light, white
// without its image, drawn for a light that lights nothing, following an
// animated light.
#include "bin/bin_test_scenes.h"
#include "scene/scene_files.h"
#include "support/png_frame.h"

#include <FreeImage.h>
#include <gtest/gtest.h>

#include <cmath>

namespace {

const int W = 160, H = 120;
const float FOV_RADIANS = 0.7854f;  // 45 degrees as the ASE reader converts it
const Vec3 EYE = {0, 0, 400};

// The flare image: four quadrants of their own colour (bottom left, bottom
// right, top left, top right), so that its orientation shows.
const Pixel QUADRANT[4] = {{200, 40, 40, 255}, {40, 200, 40, 255}, {40, 40, 200, 255}, {200, 200, 40, 255}};

void WriteFlareImage(const std::string& path)
{
    const int side = 64;
    FIBITMAP* image = FreeImage_Allocate(side, side, 24);
    for (int y = 0; y < side; ++y) {  // scan line 0 is the bottom
        BYTE* line = FreeImage_GetScanLine(image, y);
        for (int x = 0; x < side; ++x) {
            const Pixel& c = QUADRANT[(y >= side / 2 ? 2 : 0) + (x >= side / 2 ? 1 : 0)];
            line[x * 3 + FI_RGBA_RED] = BYTE(c.r);
            line[x * 3 + FI_RGBA_GREEN] = BYTE(c.g);
            line[x * 3 + FI_RGBA_BLUE] = BYTE(c.b);
        }
    }
    EXPECT_TRUE(FreeImage_Save(FIF_JPEG, image, path.c_str(), JPEG_QUALITYSUPERB));
    FreeImage_Unload(image);
}

// Where a point in eye space lands, and the flare's half side there, in
// window pixels: the display's perspective with the camera's field of view.
struct Square {
    double x, y, half;
};
Square FlareOnScreen(Vec3 eyeSpace)
{
    double f = 1.0 / std::tan(FOV_RADIANS * 180.0 / 3.1416 / 2.0 * M_PI / 180.0);
    double aspect = double(W) / H;
    double depth = -eyeSpace[2];
    double x = (f / aspect * eyeSpace[0] / depth + 1) / 2 * W;
    double y = (f * eyeSpace[1] / depth + 1) / 2 * H;
    double half = f * 60.0 / depth / 2 * H;  // the same in x: the square stays square
    return {x, y, half};
}
// With the camera at EYE looking down -z, eye space is the scene shifted by -EYE.
Vec3 EyeSpace(Vec3 p) { return {p[0] - EYE[0], p[1] - EYE[1], p[2] - EYE[2]}; }

bool IsBackground(const Pixel& p) { return p.r < 6 && p.g < 6 && p.b < 6; }

AseScene FlareScene(Vec3 lightAt)
{
    AseScene s;
    s.lastFrame = 0;
    AseCamera camera;
    camera.position = EYE;
    camera.target = {0, 0, 0};
    camera.fovRadians = FOV_RADIANS;
    s.cameras = {camera};
    AseLight light;
    light.position = lightAt;
    light.flare = true;
    s.lights = {light};
    return s;
}

// A production of one scene, shown from the start, and its captured frames.
struct FlareProduction {
    TempDir dir{"flare"};

    FlareProduction(const std::string& sceneLine, bool withImage)
    {
        dir.Write("preconfig.txt", "LOAD DISPLAY " + std::to_string(W) + " " + std::to_string(H) + " 32 NO\n" +
                                       sceneLine + "\nLOAD SCRIPT data\\script.txt\n");
        dir.Write("data/script.txt", "0.0 SCENE flare FX_SHOW\n2.5 DEMO demo FX_STOP\n");
        dir.Write("data/texturas/.keep", "");
        dir.Write("data/escenas/.keep", "");
        if (withImage)
            WriteFlareImage(dir.File("data/texturas/flare1.jpg"));
    }
    explicit FlareProduction(const AseScene& scene, bool withImage = true)
        : FlareProduction("LOAD ESCENA_ASE data\\escenas\\flare.ase flare", withImage)
    {
        dir.Write("data/escenas/flare.ase", AseText(scene));
    }
    // The frame at `seconds` (60 frames a second).
    Image Frame(double seconds) const
    {
        std::string err;
        char args[64];
        snprintf(args, sizeof args, " --frame %.3f --out shots", seconds);
        EXPECT_EQ(RunCommand("'" + ToolPath("tesmar-capture") + "'" + args, dir.Path(), &err, nullptr, 120), 0) << err;
        char name[32];
        snprintf(name, sizeof name, "shots/%06ld.png", std::lround(seconds * 60));
        Image image = LoadPng(dir.File(name));
        EXPECT_EQ(image.width, W) << err;
        return image;
    }
};

void ExpectNear(const Pixel& p, const Pixel& want, int tolerance, const std::string& what)
{
    EXPECT_NEAR(p.r, want.r, tolerance) << what;
    EXPECT_NEAR(p.g, want.g, tolerance) << what;
    EXPECT_NEAR(p.b, want.b, tolerance) << what;
}

// The square's extent: lit two pixels inside each edge, background two outside.
void ExpectSquareAt(const Image& image, const Square& sq, bool (*lit)(const Pixel&), const std::string& what)
{
    int cx = int(sq.x), cy = int(sq.y);
    int in = int(sq.half) - 2, out = int(std::ceil(sq.half)) + 2;
    for (auto [dx, dy] : {std::pair{in, 0}, std::pair{-in, 0}, std::pair{0, in}, std::pair{0, -in}})
        EXPECT_TRUE(lit(image.At(cx + dx, cy + dy))) << what << " inside at " << dx << "," << dy;
    for (auto [dx, dy] : {std::pair{out, 0}, std::pair{-out, 0}, std::pair{0, out}, std::pair{0, -out}})
        EXPECT_TRUE(IsBackground(image.At(cx + dx, cy + dy))) << what << " outside at " << dx << "," << dy;
}

bool IsWhite(const Pixel& p) { return p.r == 255 && p.g == 255 && p.b == 255; }
bool IsNotBackground(const Pixel& p) { return !IsBackground(p); }

}  // namespace

TEST(Flare, TexturedSquareCentredOnTheLightWithHalfSide60InEyeSpace)
{
    const Vec3 light = {30, 20, 0};
    FlareProduction p(FlareScene(light));
    Image frame = p.Frame(0.5);
    ASSERT_EQ(frame.height, H);
    Square sq = FlareOnScreen(EyeSpace(light));
    ASSERT_GT(sq.half, 15);  // about 21.7 pixels at a distance of 400
    ExpectSquareAt(frame, sq, IsNotBackground, "flare");
    // Texture coordinate (0, 0) at the bottom left: the image stands upright.
    double q = sq.half / 2;
    ExpectNear(frame.At(int(sq.x - q), int(sq.y - q)), QUADRANT[0], 16, "bottom left");
    ExpectNear(frame.At(int(sq.x + q), int(sq.y - q)), QUADRANT[1], 16, "bottom right");
    ExpectNear(frame.At(int(sq.x - q), int(sq.y + q)), QUADRANT[2], 16, "top left");
    ExpectNear(frame.At(int(sq.x + q), int(sq.y + q)), QUADRANT[3], 16, "top right");
}

TEST(Flare, WhiteAndUntexturedWithoutItsImage)
{
    const Vec3 light = {-40, -10, 100};
    FlareProduction p(FlareScene(light), false);
    Image frame = p.Frame(0.5);
    ASSERT_EQ(frame.height, H);
    Square sq = FlareOnScreen(EyeSpace(light));
    ExpectSquareAt(frame, sq, IsWhite, "white flare");
    EXPECT_TRUE(IsWhite(frame.At(int(sq.x), int(sq.y))));
}

// An opaque blue quad nearer the eye covers the left half of the flare.
TEST(Flare, HiddenWhereGeometryLiesInFrontOfTheLight)
{
    const Vec3 light = {0, 0, 0};
    AseScene scene = FlareScene(light);
    AseMaterial blue;
    blue.name = "Blue";
    blue.ambient = {0, 0, 0};
    blue.diffuse = {0, 0, 1};
    blue.selfIllum = 1;
    blue.twoSided = true;
    scene.materials = {blue};
    scene.objects = {Quad("Wall", {-50, 0, 200}, 50, 50, 0, false)};  // x from -100 to 0, half-way to the eye
    FlareProduction p(scene, false);
    Image frame = p.Frame(0.5);
    ASSERT_EQ(frame.height, H);
    Square sq = FlareOnScreen(EyeSpace(light));
    int left = int(sq.x - sq.half / 2), right = int(sq.x + sq.half / 2), y = int(sq.y);
    ExpectNear(frame.At(left, y), {0, 0, 255, 255}, 2, "behind the wall: the wall");
    EXPECT_TRUE(IsWhite(frame.At(right, y))) << "beside the wall: the flare";
    EXPECT_TRUE(IsBackground(frame.At(int(sq.x + sq.half + 3), y)));
}

// A light numbered 7 drives no GL light, yet draws its flare: a BIN scene
// written here with such a light and a lit white quad that it cannot light.
TEST(Flare, LightNumberSevenLightsNothingButDrawsItsFlare)
{
    BoxRecorder boxes;
    FlareProduction p("LOAD ESCENA_BIN data\\escenas\\seven.bin flare", false);
    Scene s;
    SceneInfo info;
    info.frameSpeed = 30;
    s.SetInfo(info);
    s.InitMaterials(1);
    Material white;
    for (int k = 0; k < 4; ++k)
        white.info.ambient[k] = white.info.diffuse[k] = 1;
    s.SetMaterial(0, white);
    s.InitObjects(1);
    GeomObject quad;
    quad.InitVertices(4);
    const float x[4] = {-30, 30, 30, -30}, y[4] = {-30, -30, 30, 30};
    for (uint32_t i = 0; i < 4; ++i) {
        MeshVertex v;
        v.position[0] = x[i], v.position[1] = y[i];
        v.normal[2] = 1;
        v.faceUseCount = i == 0 || i == 2 ? 2 : 1;
        quad.SetVertex(i, v);
    }
    quad.InitFaces(2);
    const int32_t corners[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (uint32_t f = 0; f < 2; ++f) {
        MeshFace face;
        for (int k = 0; k < 3; ++k)
            face.vertexIndex[k] = corners[f][k];
        face.normal[2] = 1;
        quad.SetFace(f, face);
    }
    quad.InitTexVertices(0);
    quad.InitTexFaces(0);
    quad.center[0] = -100;  // well left of the flare
    s.SetObject(0, quad);
    s.InitCameras(1);
    Camera camera;
    CameraKey key;
    for (int a = 0; a < 3; ++a)
        key.position[a] = EYE[a];
    key.fieldOfView = FOV_RADIANS * 180 / 3.1416f;
    key.filled = 1;
    camera.SetKey(key);
    s.SetCamera(0, camera);
    s.InitLights(1);
    Light light;
    LightKey lk;
    lk.lightNumber = 7;
    lk.colour[0] = lk.colour[1] = lk.colour[2] = 1;
    lk.position[0] = 40, lk.position[2] = 50;  // in front of the quad's plane
    light.SetKey(lk);
    light.hasFlare = 1;
    s.SetLight(0, light);
    ASSERT_TRUE(WriteBinScene(s, p.dir.File("data/escenas/seven.bin").c_str(), false));
    s.Unload();

    Image frame = p.Frame(0.5);
    ASSERT_EQ(frame.height, H);
    Square sq = FlareOnScreen(EyeSpace({40, 0, 50}));
    ExpectSquareAt(frame, sq, IsWhite, "flare of light 7");
    // Lit by nothing, the white quad shows only the light model's ambient 0.2.
    Square onQuad = FlareOnScreen(EyeSpace({-100, 0, 0}));
    ExpectNear(frame.At(int(onQuad.x), int(onQuad.y)), {51, 51, 51, 255}, 2, "unlit quad");
}

// The light jumps from one half of its track to the other: the flare follows.
TEST(Flare, FollowsAnAnimatedLight)
{
    AseScene scene = FlareScene({0, 0, 0});
    scene.lastFrame = 59;  // two seconds at 30 frames a second
    const Vec3 first = {-50, 20, 0}, second = {50, -20, 0};
    for (int i = 0; i < 60; ++i)
        scene.lights[0].track.push_back(i < 30 ? first : second);
    FlareProduction p(scene, false);
    for (auto [seconds, at] : {std::pair{0.5, first}, std::pair{1.5, second}}) {
        SCOPED_TRACE(seconds);
        Image frame = p.Frame(seconds);
        ASSERT_EQ(frame.height, H);
        Square sq = FlareOnScreen(EyeSpace(at));
        ExpectSquareAt(frame, sq, IsWhite, "flare on the track");
        Vec3 other = at[0] < 0 ? second : first;
        Square away = FlareOnScreen(EyeSpace(other));
        EXPECT_TRUE(IsBackground(frame.At(int(away.x), int(away.y))));
    }
}
