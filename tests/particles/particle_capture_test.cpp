// Particle systems as the user sees them: small productions captured frame by
// frame with tesmar-capture, and the pixels where the rules put the quads.
#include "particle_fixtures.h"

#include <functional>

namespace {

const int kWidth = 160;
const int kHeight = 120;

// A production in a temporary folder: a window, scenes, particle files and
// a script that shows everything at 0 s and stops the demo at 1 s.
struct Production {
    TempDir dir{"particle_capture"};
    std::string config = "LOAD DISPLAY " + std::to_string(kWidth) + " " + std::to_string(kHeight) + " 32 NO\n";
    std::string script;

    void AddScene(const std::string& name, const SceneSetup& contents)
    {
        dir.Write("data/escenas/" + name + ".ase", SceneAse(contents));
        config += "LOAD ESCENA_ASE data\\escenas\\" + name + ".ase " + name + "\n";
        script += "0.0 SCENE " + name + " FX_SHOW\n";
    }
    void AddParticles(const std::string& name, const std::string& bytes, bool shown = true)
    {
        dir.Write("data/particulas/" + name + ".par", bytes);
        config += "LOAD PARTICULAS data\\particulas\\" + name + ".par " + name + "\n";
        if (shown)
            script += "0.0 PARTICLE " + name + " FX_SHOW\n";
    }
    void AddImage(const std::string& name, int r, int g, int b)
    {
        dir.Write("data/texturas/" + name, SolidTga(r, g, b));
    }

    // The frame at `seconds` (60 frames a second).
    Image Capture(double seconds, std::string* err = nullptr, int* status = nullptr)
    {
        char arg[64];
        snprintf(arg, sizeof arg, "--frame %.4f", seconds);
        Run(arg, err, status);
        return Frame(std::lround(seconds * 60));
    }

    // Frames first to last.
    std::vector<Image> Frames(long first, long last)
    {
        char arg[64];
        snprintf(arg, sizeof arg, "--from %.6f --to %.6f", (first - 0.5) / 60, (last + 0.5) / 60);
        Run(arg);
        std::vector<Image> frames;
        for (long n = first; n <= last; ++n)
            frames.push_back(Frame(n));
        return frames;
    }

private:
    void Run(const std::string& args, std::string* err = nullptr, int* status = nullptr)
    {
        dir.Write("preconfig.txt", config + "LOAD SCRIPT data\\script.txt\n");
        dir.Write("data/script.txt", script + "1.0 DEMO demo FX_STOP\n");
        std::string errors;
        int rc = RunCommand("'" + ToolPath("tesmar-capture") + "' --out shot " + args, dir.Path(), &errors, nullptr,
                            120);
        if (err)
            *err = errors;
        if (status)
            *status = rc;
        else
            EXPECT_EQ(rc, 0) << errors;
    }
    Image Frame(long n) const
    {
        char frame[32];
        snprintf(frame, sizeof frame, "shot/%06ld.png", n);
        return LoadPng(dir.File(frame));
    }
};

// Particles drawn as the file says; of any kind but 1 to 4, they stay there.
std::string StillParticles(std::vector<Particle> particles, uint32_t blendMode = 0, uint8_t billboard = 1,
                           std::vector<std::string> images = {}, uint32_t kind = 0)
{
    ParticleFileContents contents;
    contents.kind = kind;
    contents.blendMode = blendMode;
    contents.billboard = billboard;
    contents.images = images;
    contents.particles = particles;
    return EncodeContents(contents);
}

View ViewOf(const SceneSetup& s) { return View{s.eye, s.target, AseDegrees(s.fovRadians), kWidth, kHeight}; }

Pixel At(const Image& image, std::array<double, 2> xy)
{
    return image.At(int(std::floor(xy[0])), int(std::floor(xy[1])));
}

// A square of half side h pixels about c, facing the viewer: colour inside
// (the four corners as well as the middle, so it is the screen-aligned
// square and not a turned one), `outside` just beyond each side.
void ExpectScreenSquare(const Image& image, std::array<double, 2> c, double h, Pixel inside, Pixel outside,
                        const std::string& what)
{
    const double in = h - 2, out = h + 2;
    const double corners[5][2] = {{0, 0}, {-in, -in}, {in, -in}, {in, in}, {-in, in}};
    for (const auto& d : corners) {
        Pixel p = At(image, {c[0] + d[0], c[1] + d[1]});
        EXPECT_TRUE(Near(p, inside.r, inside.g, inside.b))
            << what << " inside at (" << d[0] << ", " << d[1] << "): " << Show(p);
    }
    const double sides[4][2] = {{-out, 0}, {out, 0}, {0, -out}, {0, out}};
    for (const auto& d : sides) {
        Pixel p = At(image, {c[0] + d[0], c[1] + d[1]});
        EXPECT_TRUE(Near(p, outside.r, outside.g, outside.b))
            << what << " outside at (" << d[0] << ", " << d[1] << "): " << Show(p);
    }
}

int CountPixels(const Image& image, const std::function<bool(const Pixel&)>& which)
{
    int n = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            n += which(image.At(x, y)) ? 1 : 0;
    return n;
}

const Pixel kBlack = {0, 0, 0, 255};
const Pixel kWhite = {255, 255, 255, 255};

}  // namespace

// Under a camera looking down and across the scene, each billboard is an
// upright square on screen about where its centre projects, its side the
// particle's size at its depth.
TEST(ParticleCapture, BillboardsFaceTheViewerUnderATurnedCamera)
{
    Production p;
    SceneSetup scene;
    scene.eye = {60, 40, 80};
    p.AddScene("vista", scene);
    const std::vector<Particle> particles = {MakeParticle({0, 0, 0}, 8), MakeParticle({-25, 10, -10}, 6)};
    p.AddParticles("copos", StillParticles(particles, 0, 1, {}, 5));
    Image frame = p.Capture(0.1);
    ASSERT_EQ(frame.width, kWidth);
    View view = ViewOf(scene);
    for (size_t i = 0; i < particles.size(); ++i) {
        const Particle& q = particles[i];
        Vec3 eye = view.ToEye({q.position[0], q.position[1], q.position[2]});
        ExpectScreenSquare(frame, view.EyeToWindow(eye), q.size * view.Scale(eye[2]), kWhite, kBlack,
                           "particle " + std::to_string(i));
    }
}

// A helix particle of radius 10 and speed 1 from phase 9.5, shown at 0 s:
// it moves in the dispatch of every frame from frame 0 on, so frames 1, 2
// and 3 draw it at heights 9, 11 and -10 (its phase restarted at 0), and
// round the Y axis by 6 * phase "degrees" of 3.1415 / 180.
TEST(ParticleCapture, HelixDrawnWhereEachUpdatePutsIt)
{
    Production p;
    SceneSetup scene;
    p.AddScene("vista", scene);
    ParticleFileContents contents;
    contents.kind = EMITTER_HELIX;
    contents.radius = 10;
    Particle q = MakeParticle({0, 0, 0}, 3);
    q.phase = 9.5f;
    q.speed = 1;
    contents.particles = {q};
    p.AddParticles("espiral", EncodeContents(contents));
    std::vector<Image> frames = p.Frames(1, 3);
    const struct {
        double phase, y;
    } drawn[] = {{9.5, 9}, {10.5, 11}, {0, -10}};
    View view = ViewOf(scene);
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_EQ(frames[i].width, kWidth) << "frame " << i + 1;
        double a = 6 * drawn[i].phase * 3.1415 / 180;
        Vec3 at = {std::sin(a) * 10, drawn[i].y, std::cos(a) * 10};
        Vec3 eye = view.ToEye(at);
        ExpectScreenSquare(frames[i], view.EyeToWindow(eye), 3 * view.Scale(eye[2]), kWhite, kBlack,
                           "frame " + std::to_string(i + 1));
    }
}

// Without the billboard flag a quad lies in the world's XY plane: seen along
// the X axis it is edge-on and leaves nothing on screen; seen along Z it is
// the same square a billboard makes.
TEST(ParticleCapture, QuadsInTheWorldPlaneVanishEdgeOn)
{
    struct Case {
        const char* what;
        uint8_t billboard;
        Vec3 eye;
        bool seen;
    };
    const Case cases[] = {
        {"world quad seen edge-on", 0, {100, 0, 0}, false},
        {"billboard from the same camera", 1, {100, 0, 0}, true},
        {"world quad seen face-on", 0, {0, 0, 100}, true},
    };
    for (const Case& c : cases) {
        Production p;
        SceneSetup scene;
        scene.eye = c.eye;
        p.AddScene("lado", scene);
        p.AddParticles("placa", StillParticles({MakeParticle({0, 0, 0}, 10)}, 0, c.billboard));
        Image frame = p.Capture(0.1);
        ASSERT_EQ(frame.width, kWidth) << c.what;
        int lit = CountPixels(frame, [](const Pixel& q) { return q.r > 8 || q.g > 8 || q.b > 8; });
        if (!c.seen) {
            EXPECT_EQ(lit, 0) << c.what;
            continue;
        }
        View view = ViewOf(scene);
        Vec3 eye = view.ToEye({0, 0, 0});
        double h = 10 * view.Scale(eye[2]);
        ExpectScreenSquare(frame, view.EyeToWindow(eye), h, kWhite, kBlack, c.what);
        EXPECT_NEAR(lit, 4 * h * h, 4 * 2 * h + 4) << c.what;
    }
}

// Blend mode 8 multiplies the picture by the image alone: the particle's
// brightness does not dim it. The other modes take the brightness as colour
// and alpha, and a number past the table keeps the function in force.
TEST(ParticleCapture, BlendModeEightDrawsAtFullColour)
{
    Production p;
    SceneSetup scene;
    scene.background = {0.2, 0.4, 0.8};
    p.AddScene("cielo", scene);
    const int tex[3] = {200, 150, 100};
    p.AddImage("ocre.tga", tex[0], tex[1], tex[2]);
    const std::vector<std::string> images = {"data\\texturas\\ocre.tga"};
    p.AddParticles("multiplica",
                   StillParticles({MakeParticle({-30, 10, 0}, 6, 0.25f), MakeParticle({-10, 10, 0}, 6, 1.0f)}, 8, 1,
                                  images));
    p.AddParticles("sigue", StillParticles({MakeParticle({10, 10, 0}, 6, 0.5f)}, 11, 1, images));
    p.AddParticles("suma", StillParticles({MakeParticle({30, 10, 0}, 6, 0.5f)}, 1, 1, images));
    Image frame = p.Capture(0.1);
    ASSERT_EQ(frame.width, kWidth);

    const double dst[3] = {0.2 * 255, 0.4 * 255, 0.8 * 255};
    View view = ViewOf(scene);
    struct Expect {
        const char* what;
        Vec3 at;
        double colour;  // the glColor the quad is drawn with
        int mode;       // blend function in force: 8 (DST_COLOR, ZERO) or 1 (SRC_ALPHA, ONE)
    };
    const Expect expects[] = {
        {"mode 8, brightness 0.25", {-30, 10, 0}, 1.0, 8},
        {"mode 8, brightness 1", {-10, 10, 0}, 1.0, 8},
        {"mode 11 after mode 8, brightness 0.5", {10, 10, 0}, 0.5, 8},
        {"mode 1, brightness 0.5", {30, 10, 0}, 0.5, 1},
    };
    Pixel sky = At(frame, {2, 2});
    EXPECT_TRUE(Near(sky, 51, 102, 204)) << Show(sky);
    for (const Expect& e : expects) {
        int want[3];
        for (int k = 0; k < 3; ++k) {
            double src = e.colour * tex[k] / 255.0;  // the image modulated by the colour
            double out = e.mode == 8 ? src * dst[k] : dst[k] + e.colour * src * 255.0;
            want[k] = int(std::lround(std::min(out, 255.0)));
        }
        Pixel got = At(frame, view.ToWindow(e.at));
        EXPECT_TRUE(Near(got, want[0], want[1], want[2]))
            << e.what << ": " << Show(got) << " instead of (" << want[0] << ", " << want[1] << ", " << want[2] << ")";
    }
}

// The depth test stays on, depth writes go off: a wall hides the particles
// behind it, and particles never hide each other (a nearer one drawn first
// does not hide a farther one drawn after it: they add up).
TEST(ParticleCapture, SceneGeometryHidesParticlesButParticlesDoNotHideEachOther)
{
    Production p;
    SceneSetup scene;
    scene.wall = true;
    scene.x0 = -60;
    scene.x1 = 0;
    scene.y0 = -40;
    scene.y1 = 40;
    p.AddScene("muro", scene);
    const Particle behind = MakeParticle({-20, -10, -10}, 6, 1.0f);
    const Particle before = MakeParticle({-20, 20, 10}, 6, 0.5f);
    const Particle nearer = MakeParticle({25, 0, 10}, 6, 0.25f);
    const Particle farther = MakeParticle({34, 0, 0}, 6, 0.5f);
    p.AddParticles("chispas", StillParticles({behind, before, nearer, farther}));
    Image frame = p.Capture(0.1);
    ASSERT_EQ(frame.width, kWidth);
    View view = ViewOf(scene);
    auto centre = [&](const Particle& q) { return view.ToWindow({q.position[0], q.position[1], q.position[2]}); };
    auto half = [&](const Particle& q) {
        return q.size * view.Scale(view.ToEye({q.position[0], q.position[1], q.position[2]})[2]);
    };

    Pixel hidden = At(frame, centre(behind));
    EXPECT_TRUE(Near(hidden, 0, 255, 0)) << "behind the wall: " << Show(hidden);
    Pixel front = At(frame, centre(before));
    EXPECT_TRUE(Near(front, 128, 255, 128)) << "before the wall: " << Show(front);

    // Where the two quads overlap on screen, both colours add up.
    double nearRight = centre(nearer)[0] + half(nearer), farLeft = centre(farther)[0] - half(farther);
    ASSERT_LT(farLeft + 2, nearRight - 2) << "the quads overlap on screen";
    double y = centre(nearer)[1];
    const struct {
        const char* what;
        double x;
        int level;
    } samples[] = {
        {"nearer only", centre(nearer)[0] - half(nearer) + 2, 64},
        {"both", (farLeft + nearRight) / 2, 64 + 128},
        {"farther only", centre(farther)[0] + half(farther) - 2, 128},
    };
    for (const auto& s : samples) {
        Pixel q = At(frame, {s.x, y});
        EXPECT_TRUE(Near(q, s.level, s.level, s.level)) << s.what << ": " << Show(q);
    }
}

// A system tied to a scene by SET PARTICULAS .. ESCENA is drawn through that
// scene's camera; one without a scene through the camera of the last scene
// drawn (here "b"), with each camera's own field of view.
TEST(ParticleCapture, TiedSystemsUseTheirScenesCameraOthersTheLastScenes)
{
    Production p;
    SceneSetup a, b;
    a.eye = {0, 0, 100};
    a.fovRadians = 0.7854f;
    b.eye = {100, 0, 0};
    b.fovRadians = 1.0f;
    p.AddScene("a", a);
    p.AddScene("b", b);
    p.AddImage("rojo.tga", 255, 0, 0);
    const Particle loose = MakeParticle({0, 15, 30}, 4);
    const Particle tied = MakeParticle({30, 15, 0}, 4);
    p.AddParticles("libre", StillParticles({loose}));
    p.AddParticles("atada", StillParticles({tied}, 0, 1, {"data\\texturas\\rojo.tga"}));
    p.config += "SET PARTICULAS atada ESCENA A\n";
    Image frame = p.Capture(0.1);
    ASSERT_EQ(frame.width, kWidth);

    View viewA = ViewOf(a), viewB = ViewOf(b);
    auto where = [](const View& v, const Particle& q) {
        Vec3 e = v.ToEye({q.position[0], q.position[1], q.position[2]});
        return std::make_pair(v.EyeToWindow(e), q.size * v.Scale(e[2]));
    };
    auto [looseAt, looseHalf] = where(viewB, loose);
    auto [tiedAt, tiedHalf] = where(viewA, tied);
    ExpectScreenSquare(frame, looseAt, looseHalf, kWhite, kBlack, "without a scene, through b");
    ExpectScreenSquare(frame, tiedAt, tiedHalf, {255, 0, 0, 255}, kBlack, "tied to a");
    // Nothing where the other cameras would have put them.
    Pixel looseThroughA = At(frame, viewA.ToWindow({0, 15, 30}));
    Pixel tiedThroughB = At(frame, viewB.ToWindow({30, 15, 0}));
    EXPECT_TRUE(Near(looseThroughA, 0, 0, 0)) << Show(looseThroughA);
    EXPECT_TRUE(Near(tiedThroughB, 0, 0, 0)) << Show(tiedThroughB);
}

// A production with damaged particle files plays on: each file is reported
// on stderr by the name the configuration gives it, the scene and the sound
// systems are drawn, and a particle whose image index is past the file's
// images is drawn untextured, in its colour alone.
TEST(ParticleCapture, DamagedFilesAreReportedAndThePlayGoesOn)
{
    Production p;
    SceneSetup scene;
    scene.background = {0.2, 0.4, 0.8};
    p.AddScene("intro", scene);
    p.AddImage("rojo.tga", 255, 0, 0);
    const std::string image = "data\\texturas\\rojo.tga";
    // Out of sight (behind the camera), whatever of them is drawn.
    const Particle away = MakeParticle({0, 0, 500}, 1);
    const std::vector<DamagedFile> damaged = DamagedFiles({away, away, away}, image);
    for (const DamagedFile& d : damaged) {
        std::string name = d.file.substr(0, d.file.size() - 4);
        if (d.missing) {
            p.config += "LOAD PARTICULAS data\\particulas\\" + d.file + " " + name + "\n";
            p.script += "0.0 PARTICLE " + name + " FX_SHOW\n";
        } else {
            p.AddParticles(name, d.bytes);
        }
    }
    // Blend mode 6 with alpha 1 lays the colour down as it is.
    p.AddParticles("bueno", StillParticles({MakeParticle({-20, 0, 0}, 6)}, 6, 1, {image}));
    Particle pastImages = MakeParticle({20, 0, 0}, 6, 1.0f, 5);
    p.AddParticles("sin_imagen", StillParticles({pastImages}, 6, 1, {image}));

    std::string err;
    int status = -1;
    Image frame = p.Capture(0.1, &err, &status);
    EXPECT_EQ(status, 0) << err;
    for (const DamagedFile& d : damaged)
        EXPECT_NE(err.find("tesmar: particle file \"data\\particulas\\" + d.file + "\": " + d.message),
                  std::string::npos)
            << d.file << "\n"
            << err;
    EXPECT_NE(err.find("tesmar: particle file \"data\\particulas\\sin_imagen.par\": the image index of 1 of its "
                       "particles is not below its image count 1 (the first is particle 0, index 5)"),
              std::string::npos)
        << err;
    ASSERT_EQ(frame.width, kWidth);
    View view = ViewOf(scene);
    const Pixel sky = {51, 102, 204, 255};
    ExpectScreenSquare(frame, view.ToWindow({-20, 0, 0}), 6 * view.Scale(-100), {255, 0, 0, 255}, sky, "textured");
    ExpectScreenSquare(frame, view.ToWindow({20, 0, 0}), 6 * view.Scale(-100), kWhite, sky, "index past the images");
    EXPECT_TRUE(Near(frame.At(2, 2), 51, 102, 204)) << Show(frame.At(2, 2));
}
