// Layers as captured frames show them: blending by alpha function, the
// rectangle's position, size and scale, the image's orientation by kind, and
// the passes a frame draws the layers in.
#include "layer_fixtures.h"
#include "support/production.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const Rgb kBlack = {0, 0, 0};

// LOAD LAYER2D of `image` (under data\texturas) as `kind`, named `name`.
std::string Load(const std::string& name, const std::string& kind, const std::string& image)
{
    return "LOAD LAYER2D data\\texturas\\" + image + " " + kind + " " + name + "\n";
}

std::string Set(const std::string& name, const std::string& what)
{
    return "SET LAYER2D " + name + " " + what + "\n";
}

// A BOARD whose rectangle is moved and sized: left edge x, top edge `top`
// pixels below the window's top, w x h.
std::string Board(const std::string& name, const std::string& image, int x, int top, int w, int h)
{
    return Load(name, "BOARD", image) + Set(name, "MOVE " + std::to_string(x) + " " + std::to_string(top)) +
           Set(name, "SIZE " + std::to_string(w) + " " + std::to_string(h));
}

std::string ShowAtStart(std::initializer_list<const char*> names)
{
    std::string script;
    for (const char* n : names)
        script += std::string("0.0 LAYER ") + n + " FX_SHOW\n";
    return script;
}

// Walking from (x, y) by (dx, dy) for at most `count` pixels, the first
// pixel whose colour is not `outside`, as the coordinate walked along; -1
// when there is none.
int FirstNot(const CapturedFrame& f, int x, int y, int dx, int dy, int count, Rgb outside)
{
    for (int i = 0; i < count; ++i, x += dx, y += dy)
        if (!Near(f.At(x, y), outside, 8))
            return dx != 0 ? x : y;
    return -1;
}

}  // namespace

// Eight boards side by side over a background B, all of colour C at alpha 0.5
// but the seventh (D, opaque): the first takes alpha function p (0 or 1) and
// so sets the blend function that the next four, whose functions give no
// pair of their own (20, -1, 255 read as -1, 200 read as -56), keep.
TEST(LayerDraw, BlendingByAlphaFunction)
{
    const Rgb B = {40, 60, 100}, C = {200, 120, 40}, D = {0, 0, 120};
    const int W = 320, H = 240;
    for (int p : {0, 1}) {
        SCOPED_TRACE("first board's alpha function " + std::to_string(p));
        std::string config = Load("fondo", "BACKGROUND", "b.bmp");
        const char* const names[] = {"primera", "f20", "fm1", "f255", "f200", "f69", "encima", "f99"};
        const char* const funcs[] = {p == 0 ? "0" : "1", "20", "-1", "255", "200", "6.9", nullptr, "99"};
        for (int i = 0; i < 8; ++i) {
            if (i == 6)
                config += Board("debajo", "d.bmp", 2 + 40 * i, 100, 36, 40);  // alpha 1, function 0
            const char* name = i == 6 ? "f355" : names[i];
            config += Board(name, "c.bmp", 2 + 40 * i, 100, 36, 40) + Set(name, "ALPHA 0.5") +
                      Set(name, std::string("ALPHA_FUNC ") + (i == 6 ? "355" : funcs[i]));
        }
        LayerProduction prod(W, H, config,
                             ShowAtStart({"fondo", "primera", "f20", "fm1", "f255", "f200", "f69", "debajo", "f355",
                                          "f99"}));
        prod.WriteUniformImages({{"b.bmp", B}, {"c.bmp", C}, {"d.bmp", D}});
        CapturedFrame f = prod.CaptureOne(1);
        ASSERT_FALSE(f.Empty());

        // The colour is dimmed by alpha; function 0 adds it, function 1
        // weighs it by the source alpha (0.5) once more.
        const Rgb kept = Add(B, Scale(C, p == 0 ? 0.5 : 0.25));
        const int y = 120;
        auto at = [&](int slot) { return f.At(2 + 40 * slot + 18, y); };
        EXPECT_TRUE(Near(at(0), kept)) << "function " << p;
        EXPECT_TRUE(Near(at(1), kept)) << "function 20 keeps the previous blend function";
        EXPECT_TRUE(Near(at(2), kept)) << "function -1";
        EXPECT_TRUE(Near(at(3), kept)) << "function 255 (-1 in 8 bits)";
        EXPECT_TRUE(Near(at(4), kept)) << "function 200 (-56 in 8 bits)";
        // 6.9 is function 6: source one, destination one minus source alpha.
        EXPECT_TRUE(Near(at(5), Add(Scale(C, 0.5), Scale(B, 0.5)))) << "function 6.9";
        // 355 is 99: the background pass, blending off, so the opaque board of
        // the main pass registered before it is added over it.
        EXPECT_TRUE(Near(at(6), Add(Scale(C, 0.5), D))) << "function 355 (99 in 8 bits)";
        // 99 covers what lies under it, still dimmed by its alpha.
        EXPECT_TRUE(Near(at(7), Scale(C, 0.5))) << "function 99";
        EXPECT_TRUE(Near(f.At(160, 40), B)) << "background";
        EXPECT_TRUE(Near(f.At(160, 200), B)) << "background";
    }
}

// A BOARD moved to 100 50 on a display 600 high: left edge at x 100, top edge
// at y 550 in GL coordinates, 512 x 128 as the preset makes it. SIZE keeps x1
// and y2 (the left and top edges). FX_RESIZE 2 0.5 scales about the centre.
TEST(LayerDraw, PositionSizeAndScale)
{
    const int W = 800, H = 600;
    const Rgb C = {200, 120, 40}, E = {40, 200, 80}, S = {60, 80, 220};
    std::string config = Load("tablero", "BOARD", "c.bmp") + Set("tablero", "MOVE 100 50") +
                         Load("medida", "BOARD", "e.bmp") + Set("medida", "SIZE 100 60") +
                         Board("escala", "s.bmp", 300, 400, 100, 80);
    LayerProduction prod(W, H, config,
                         ShowAtStart({"tablero", "medida", "escala"}) + "0.0 LAYER escala FX_RESIZE 2 0.5\n");
    prod.WriteUniformImages({{"c.bmp", C}, {"e.bmp", E}, {"s.bmp", S}});
    CapturedFrame f = prod.CaptureOne(1);
    ASSERT_FALSE(f.Empty());

    struct Edges {
        const char* what;
        Rgb colour;
        int left, right, bottom, top;  // covered pixels: left <= x < right, bottom <= y < top
    };
    const Edges cases[] = {
        // MOVE 100 50: x 100 .. 612, top edge 600 - 50, 128 high.
        {"MOVE", C, 100, 612, 550 - 128, 550},
        // The preset puts x1 at 20 and the top edge 150 below the window's top.
        {"SIZE", E, 20, 120, 450 - 60, 450},
        // 300 .. 400 by 120 .. 200, centre (350, 160), scaled (2, 0.5).
        {"FX_RESIZE", S, 350 - 100, 350 + 100, 160 - 20, 160 + 20},
    };
    for (const Edges& e : cases) {
        SCOPED_TRACE(e.what);
        int midX = (e.left + e.right) / 2, midY = (e.bottom + e.top) / 2;
        EXPECT_TRUE(Near(f.At(midX, midY), e.colour));
        EXPECT_EQ(FirstNot(f, e.left - 20, midY, 1, 0, 40, kBlack), e.left);
        EXPECT_EQ(FirstNot(f, e.right + 20, midY, -1, 0, 40, kBlack), e.right - 1);
        EXPECT_EQ(FirstNot(f, midX, e.bottom - 20, 0, 1, 40, kBlack), e.bottom);
        EXPECT_EQ(FirstNot(f, midX, e.top + 20, 0, -1, 40, kBlack), e.top - 1);
    }
}

// One image, T in its top half and U in its bottom half: a BACKGROUND shows it
// upright, a BOARD and an OVERLAY upside down. The overlay's image is white
// over black and blends as 2 x source x destination.
TEST(LayerDraw, BoardAndOverlayImagesAreUpsideDown)
{
    const int W = 320, H = 240;
    const Rgb T = {100, 20, 20}, U = {20, 20, 100}, White = {255, 255, 255};
    std::string config = Load("fondo", "BACKGROUND", "halves.bmp") + Board("tablero", "halves.bmp", 20, 20, 100, 100) +
                         Load("velo", "OVERLAY", "veil.bmp") + Set("velo", "SIZE 100 241") + Set("velo", "MOVE 200 0");
    LayerProduction prod(W, H, config, ShowAtStart({"fondo", "tablero", "velo"}));
    WriteImage(prod.dir.File("data/texturas/halves.bmp"), 64, 64, [&](int, int y) { return y < 32 ? T : U; });
    WriteImage(prod.dir.File("data/texturas/veil.bmp"), 64, 64, [&](int, int y) { return y < 32 ? White : kBlack; });
    CapturedFrame f = prod.CaptureOne(1);
    ASSERT_FALSE(f.Empty());

    // Background, away from the layers: T above the middle, U below.
    EXPECT_TRUE(Near(f.At(160, 200), T)) << "background top";
    EXPECT_TRUE(Near(f.At(160, 40), U)) << "background bottom";
    // The board (x 20..120, y 120..220) lies over the background's T half and
    // adds its image: U at its top, T at its bottom.
    EXPECT_TRUE(Near(f.At(70, 210), Add(T, U))) << "board top";
    EXPECT_TRUE(Near(f.At(70, 130), Add(T, T))) << "board bottom";
    // The overlay (x 200..300, the full height): its black half on top.
    EXPECT_TRUE(Near(f.At(250, 200), Modulate2(kBlack, T))) << "overlay top";
    EXPECT_TRUE(Near(f.At(250, 40), Modulate2(White, U))) << "overlay bottom";
}

// A background layer under a scene that keeps what lies under it, a main-pass
// board over the scene, an overlay over everything: registered first, the
// overlay is still drawn last.
TEST(LayerDraw, PassOrderAroundTheScene)
{
    const int W = 320, H = 240;
    const Rgb B = {0, 80, 0}, M = {0, 0, 128}, O = {64, 64, 64};
    std::string config = "LOAD ESCENA_ASE data\\escenas\\quad.ase quad\nSET ESCENA quad CLEAR NO\n" +
                         Load("velo", "OVERLAY", "o.bmp") + Set("velo", "SIZE 170 241") +
                         Load("fondo", "BACKGROUND", "b.bmp") + Board("tablero", "m.bmp", 140, 100, 40, 40);
    LayerProduction prod(W, H, config, "0.0 SCENE quad FX_SHOW\n" + ShowAtStart({"fondo", "tablero", "velo"}));
    prod.dir.Write("data/escenas/quad.ase", kQuadSceneAse);
    prod.WriteUniformImages({{"b.bmp", B}, {"m.bmp", M}, {"o.bmp", O}});
    CapturedFrame f = prod.CaptureOne(1);
    ASSERT_FALSE(f.Empty());

    // The red quad fills the middle of the view; (200, 120) is on it, outside
    // the board (x 140..180) and the overlay (x 0..170).
    Rgb q = f.At(200, 120);
    ASSERT_TRUE(IsRed({q.r, q.g, q.b, 255})) << q.r << " " << q.g << " " << q.b;
    EXPECT_TRUE(Near(f.At(300, 20), B)) << "the background layer shows where the scene draws nothing";
    EXPECT_TRUE(Near(f.At(175, 120), Add(q, M))) << "the board is added over the scene";
    EXPECT_TRUE(Near(f.At(50, 20), Modulate2(O, B))) << "the overlay over the background layer";
    EXPECT_TRUE(Near(f.At(125, 120), Modulate2(O, q))) << "the overlay over the scene";
    EXPECT_TRUE(Near(f.At(160, 120), Modulate2(O, Add(q, M)))) << "the overlay over the board";
}
