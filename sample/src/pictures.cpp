/*
 * Draws the sample's textures and layer images from formulas and saves them under two folders.
 * WritePictures calls one maker at a time and passes the finished image straight to Save, so the
 * images share no state. Most makers hand Pattern a function that turns a position in the unit
 * square into a colour; the flare computes its own pixels, and the text boards start from a blank
 * image. Stars, text and the progress bar go on after the background, because they add to pixels
 * already there.
 */
#include "pictures.h"

#include "glyphs.h"
#include "image.h"
#include "random.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

const float kPi = 3.14159265f;

// Calls `at` once per pixel, row by row, with the pixel's centre: in a 256-wide image u runs from
// 0.5/256 to 255.5/256. It stays strictly between 0 and 1, so makers can take int(u * 4) as a cell
// from 0 to 3 without a bounds check.
Image Pattern(int w, int h, const std::function<Rgb(float u, float v)>& at)
{
    Image image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.At(x, y) = at((x + 0.5f) / float(w), (y + 0.5f) / float(h));
    return image;
}

// Eased step from 0 at e0 to 1 at e1, flat outside them. The edges may be given in falling order,
// as Chrome does for its floor: with 0 and -0.6, x = -0.3 gives t = 0.5 and a result of 0.5. They
// must differ, since their difference is the divisor.
float Smooth(float e0, float e1, float x)
{
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// Distance from u to the nearest multiple of `step`, in units of u.
float LineDistance(float u, float step) { return std::fabs(u / step - std::round(u / step)) * step; }

Image Checker()
{
    return Pattern(256, 256, [](float u, float v) {
        // Four cells each way, coloured by the parity of column plus row: u = 0.3, v = 0.6 gives 1
        // + 2 = 3, so cell is 1 and takes the gold.
        int cell = (int(u * 4) + int(v * 4)) % 2;
        float grain = TileFractal(u * 16, v * 16, 16, 3, 11) * 0.15f;
        float edge = std::min(LineDistance(u, 0.25f), LineDistance(v, 0.25f));
        // Darkens to 0.65 right on a cell border and recovers to 1 within 0.02, about 5 pixels.
        float bevel = 1.0f - 0.35f * (1.0f - Smooth(0.0f, 0.02f, edge));
        Rgb a{0.78f, 0.62f, 0.26f}, b{0.10f, 0.14f, 0.38f};
        return (cell ? a : b) * ((0.9f + grain) * bevel);
    });
}

Image NeonGrid()
{
    return Pattern(256, 256, [](float u, float v) {
        float d = std::min(LineDistance(u, 0.25f), LineDistance(v, 0.25f));
        float fine = std::min(LineDistance(u, 0.0625f), LineDistance(v, 0.0625f));
        // Two bell curves on the same distance: a bright core that fades within about 2 pixels and
        // a weaker glow about 7 pixels wide.
        float line = std::exp(-d * d / 0.00004f) + 0.35f * std::exp(-d * d / 0.0008f);
        float thin = 0.25f * std::exp(-fine * fine / 0.00001f);
        float haze = TileFractal(u * 8, v * 8, 8, 3, 5) * 0.08f;
        return Rgb{0.02f, 0.03f, 0.08f} + Rgb{0.2f, 0.8f, 1.0f} * (line + thin) + Rgb{0.1f, 0.0f, 0.2f} * haze * 3;
    });
}

// A sphere map: a sky over a bright horizon and a dark floor, as a chrome ball sees them.
Image Chrome()
{
    return Pattern(256, 256, [](float u, float v) {
        float x = 2 * u - 1, y = 1 - 2 * v;
        float r = std::sqrt(x * x + y * y);
        // The corners lie up to 1.41 from the centre; capping r keeps the rim shading below from
        // falling under 0.75.
        if (r > 1)
            r = 1;
        float elevation = y;  // -1 floor .. 1 sky
        Rgb sky = Mix(Rgb{0.9f, 0.95f, 1.0f}, Rgb{0.15f, 0.3f, 0.8f}, Smooth(0.0f, 0.9f, elevation));
        Rgb ground = Mix(Rgb{0.5f, 0.35f, 0.25f}, Rgb{0.05f, 0.04f, 0.06f}, Smooth(0.0f, -0.6f, elevation));
        Rgb c = elevation > 0 ? sky : ground;
        // Sky and ground have different colours at elevation 0, so this bright band, centred just
        // above it, covers the step between them.
        c = c + Rgb{1, 0.9f, 0.7f} * std::exp(-std::pow((elevation - 0.02f) / 0.05f, 2.0f)) * 1.2f;
        float streak = std::exp(-std::pow((std::atan2(y, x) - 0.8f) / 0.15f, 2.0f)) * Smooth(0.3f, 0.8f, r);
        c = c + Rgb{1, 1, 1} * streak * 0.6f;
        return c * (0.75f + 0.25f * (1 - r * r));
    });
}

Image Marble()
{
    return Pattern(256, 256, [](float u, float v) {
        float n = TileFractal(u * 4, v * 4, 4, 5, 21);
        // Over the tile, u adds two whole turns and v one, so these terms bring the sine back to
        // the same value at opposite edges.
        float vein = std::fabs(std::sin((u * 2 + v + n * 2.5f) * kPi * 2));
        vein = std::pow(vein, 0.35f);
        return Mix(Rgb{0.35f, 0.1f, 0.4f}, Rgb{0.95f, 0.9f, 0.95f}, vein) * (0.85f + 0.15f * n);
    });
}

Image Panels()
{
    return Pattern(256, 256, [](float u, float v) {
        // Seams every 0.5 across and 0.25 down make eight panels, each 128 by 64 pixels.
        float seam = std::min(LineDistance(u, 0.5f), LineDistance(v, 0.25f));
        float groove = Smooth(0.004f, 0.012f, seam);
        float brushed = TileFractal(u * 64, v * 2, 64, 2, 31) * 0.2f;
        // The centres below sit 0.06 across and 0.04 down from the seams, which puts one rivet in
        // each corner of every panel.
        float rivet = 0;
        for (float cx : {0.06f, 0.44f, 0.56f, 0.94f})
            for (float cy : {0.04f, 0.21f, 0.29f, 0.46f, 0.54f, 0.71f, 0.79f, 0.96f}) {
                float d = std::hypot(u - cx, v - cy);
                rivet = std::max(rivet, 1 - Smooth(0.008f, 0.014f, d));
            }
        float light = 0.5f + 0.5f * std::sin(v * kPi * 8);
        Rgb base = Rgb{0.45f, 0.5f, 0.58f} * (0.8f + brushed) * (0.75f + 0.25f * light);
        Rgb glow = Rgb{1.0f, 0.45f, 0.1f} * std::exp(-std::pow(LineDistance(v, 0.5f) / 0.02f, 2.0f)) * 1.3f;
        return base * (0.3f + 0.7f * groove) + glow + Rgb{0.8f, 0.85f, 0.9f} * rivet * 0.6f;
    });
}

Image Flare()
{
    Image image(256, 256);
    float c = 128;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            float dx = (x + 0.5f - c) / c, dy = (y + 0.5f - c) / c;
            float r = std::sqrt(dx * dx + dy * dy);
            float a = std::atan2(dy, dx);
            float core = std::exp(-r * r * 60.0f);
            float halo = std::exp(-r * r * 6.0f) * 0.45f;
            // The absolute cosine peaks twice per period, so a * 3 gives six broad rays and a * 8
            // sixteen finer ones; the high powers narrow them to spikes.
            float rays = std::pow(std::fabs(std::cos(a * 3)), 40.0f) * std::exp(-r * 3.5f) * 0.8f +
                         std::pow(std::fabs(std::cos(a * 8 + 0.4f)), 60.0f) * std::exp(-r * 5) * 0.35f;
            float ring = std::exp(-std::pow((r - 0.72f) / 0.03f, 2.0f)) * 0.18f;
            // Reaches black at r = 1, so the square outline of the picture does not show when it
            // is added to the frame.
            float fade = 1 - Smooth(0.85f, 1.0f, r);
            Rgb v = Rgb{1, 1, 1} * core + Rgb{1.0f, 0.75f, 0.4f} * (halo + rays) + Rgb{0.4f, 0.7f, 1.0f} * ring;
            image.At(x, y) = v * fade;
        }
    return image;
}

// A higher sharpness makes a smaller dot. The white centre falls off four times as fast in the
// exponent as the colour: at sharpness 3 and half the radius, white is down to 0.05 while the
// colour is still 0.47.
Image Dot(Rgb colour, float sharpness)
{
    return Pattern(64, 64, [&](float u, float v) {
        float x = 2 * u - 1, y = 2 * v - 1, r2 = x * x + y * y;
        float fade = 1 - Smooth(0.8f, 1.0f, std::sqrt(r2));
        return (Rgb{1, 1, 1} * std::exp(-r2 * sharpness * 4) + colour * std::exp(-r2 * sharpness)) * fade;
    });
}

Image Spark()
{
    return Pattern(64, 64, [](float u, float v) {
        float x = 2 * u - 1, y = 2 * v - 1, r = std::sqrt(x * x + y * y);
        // Each product is one arm of a cross, thin along the axis with factor 14 and long along
        // the one with 2.5.
        float star = std::exp(-std::fabs(x) * 14) * std::exp(-std::fabs(y) * 2.5f) +
                     std::exp(-std::fabs(y) * 14) * std::exp(-std::fabs(x) * 2.5f);
        float fade = 1 - Smooth(0.8f, 1.0f, r);
        return (Rgb{1.0f, 0.6f, 0.2f} * star + Rgb{1, 1, 0.8f} * std::exp(-r * r * 40)) * fade;
    });
}

// Night sky with stars and a faint nebula, full-window background.
Image Sky()
{
    Image sky = Pattern(512, 512, [](float u, float v) {
        float n = TileFractal(u * 3, v * 3, 3, 5, 41);
        Rgb top{0.01f, 0.01f, 0.05f}, bottom{0.10f, 0.04f, 0.16f};
        Rgb c = Mix(top, bottom, v * v);
        float cloud = Smooth(0.45f, 0.8f, n) * 0.35f;
        return c + Mix(Rgb{0.1f, 0.2f, 0.6f}, Rgb{0.6f, 0.1f, 0.4f}, u) * cloud;
    });
    // The fixed seed and the x, y, brightness order of the draws settle the star field; an extra
    // draw inside the loop would move every later star.
    Random random(12345);
    for (int i = 0; i < 420; ++i) {
        float x = random.Next() * 512, y = random.Next() * 512, b = random.Next();
        // Cubing makes most stars faint: a draw of 0.5 becomes 0.125, and only draws above about
        // 0.84 pass the 0.6 test for a glow.
        b = b * b * b;
        sky.AddDisc(x, y, 0.5f + 1.1f * b, Rgb{0.8f + 0.2f * b, 0.85f, 1.0f} * (0.3f + 0.7f * b));
        if (b > 0.6f)
            sky.AddGlow(x, y, 4, Rgb{0.3f, 0.35f, 0.6f} * b * 0.5f);
    }
    return sky;
}

// Returns a copy with a glow of 1.6, which callers may alter before drawing, as the loading and
// scroller text do.
TextStyle Neon(float cell, Rgb colour, Rgb glow)
{
    TextStyle s;
    s.cell = cell;
    s.colour = colour;
    s.glow = 1.6f;
    s.glowColour = glow;
    return s;
}

Image LoadingScreen()
{
    Image image = Pattern(512, 512, [](float u, float v) {
        float r = std::hypot(u - 0.5f, v - 0.45f);
        float stripes = 0.5f + 0.5f * std::sin((u + v) * 90);
        return Rgb{0.03f, 0.03f, 0.08f} * (1.6f - r) + Rgb{0.02f, 0.02f, 0.05f} * stripes;
    });
    TextStyle title = Neon(11, Rgb{1, 0.95f, 0.85f}, Rgb{1.0f, 0.45f, 0.1f});
    DrawTextCentred(image, 256, 150, "TESMAR", title);
    TextStyle small = Neon(3, Rgb{0.7f, 0.85f, 1.0f}, Rgb{0.2f, 0.4f, 1.0f});
    DrawTextCentred(image, 256, 270, "a real-time demo player", small);
    TextStyle tiny = Neon(2.5f, Rgb{0.9f, 0.9f, 0.9f}, Rgb{0.4f, 0.4f, 0.4f});
    tiny.glow = 0.6f;
    DrawTextCentred(image, 256, 380, "loading...", tiny);
    // A progress bar frame.
    for (int x = 106; x < 406; ++x)
        for (int y : {410, 411, 424, 425})
            image.Add(x, y, Rgb{0.5f, 0.6f, 0.8f});
    for (int y = 410; y < 426; ++y)
        for (int x : {106, 107, 404, 405})
            image.Add(x, y, Rgb{0.5f, 0.6f, 0.8f});
    // The fill keeps a 2-pixel gap inside the frame and stops at x = 299, about two thirds of the
    // way; it is part of the still picture and does not move.
    for (int y = 414; y < 422; ++y)
        for (int x = 110; x < 300; ++x)
            image.Add(x, y, Rgb{1.0f, 0.5f, 0.15f} * (0.7f + 0.3f * std::sin(x * 0.3f)));
    return image;
}

// A 512 x 128 board (drawn additively, so black is clear). Boards are laid
// on screen with the picture's first row at the bottom, so they are stored
// upside down.
Image Board(const std::string& big, const std::string& small, Rgb colour, Rgb glow)
{
    Image image(512, 128);
    // Without a second line the big text is larger and centred: half of seven 12-pixel cells is
    // 42, so it is placed at 64 - 42 = 22.
    if (small.empty()) {
        DrawTextCentred(image, 256, 64 - 3.5f * 12, big, Neon(12, colour, glow));
    } else {
        DrawTextCentred(image, 256, 14, big, Neon(9, colour, glow));
        DrawTextCentred(image, 256, 90, small, Neon(3, Rgb{0.85f, 0.9f, 1.0f}, glow));
    }
    // The flip comes last, since the text above is placed with y counted from the top.
    image.FlipVertical();
    return image;
}

// A strip of text for a scrolling layer: shown 800 x 32 pixels, so the 1024-pixel
// picture is drawn widened to look right once squeezed. It wraps around seamlessly.
Image Scroller(const std::string& text)
{
    Image image(1024, 32);
    TextStyle s = Neon(2.8f, Rgb{1.0f, 0.9f, 0.7f}, Rgb{1.0f, 0.4f, 0.1f});
    s.widen = 1024.0f / 800.0f;
    s.glow = 1.2f;
    s.italic = true;
    DrawText(image, 8, 5, text, s);
    image.FlipVertical();
    return image;
}

// Multiplied over the frame at twice its value: mid grey leaves the picture as it
// is, darker edges make a vignette, faint lines a screen.
Image Vignette()
{
    return Pattern(256, 256, [](float u, float v) {
        float x = 2 * u - 1, y = 2 * v - 1;
        float r2 = x * x * 0.8f + y * y;
        // Gives 0.525 in the middle and 0.25 in the corners, which doubled on screen become 1.05
        // and 0.5.
        float k = 0.5f * (1.05f - 0.55f * Smooth(0.3f, 1.6f, r2));
        // Odd rows are 8 percent darker.
        float lines = 1.0f - 0.08f * (int(v * 256) % 2);
        return Rgb{k, k, k * 1.02f} * lines;
    });
}

// Multiplied into the frame (blend 8): a dark band behind a caption, clear elsewhere.
Image Band()
{
    return Pattern(64, 128, [](float, float v) {
        float d = std::fabs(v - 0.5f) * 2;
        // Stays at 0.15 over the middle 60 percent of the height, then rises to 1 at the top and
        // bottom edges, where multiplying changes nothing.
        float k = 0.15f + 0.85f * Smooth(0.6f, 1.0f, d);
        return Rgb{k, k, k};
    });
}

bool Save(const Image& image, const std::string& root, const char* name)
{
    return image.Save(root + "/" + name);
}

}  // namespace

bool WritePictures(const std::string& root)
{
    // The texture names saved here are repeated in the particle and scene definitions, so a
    // renamed file must be renamed there too.
    const std::string t = root + "/data/texturas", l = root + "/data/capas";
    // Using &= rather than && means a failed save does not stop the later ones; the result still
    // reports it.
    bool ok = true;
    ok &= Save(GlyphSheet(16), t, "font.jpg");
    ok &= Save(Flare(), t, "flare1.jpg");
    ok &= Save(Checker(), t, "cuadros.jpg");
    ok &= Save(NeonGrid(), t, "rejilla.jpg");
    ok &= Save(Chrome(), t, "cromo.jpg");
    ok &= Save(Marble(), t, "marmol.jpg");
    ok &= Save(Panels(), t, "paneles.jpg");
    ok &= Save(Dot(Rgb{0.3f, 0.6f, 1.0f}, 3), t, "punto.jpg");
    ok &= Save(Dot(Rgb{1.0f, 0.4f, 0.8f}, 5), t, "rosa.jpg");
    ok &= Save(Spark(), t, "chispa.jpg");
    ok &= Save(LoadingScreen(), l, "carga.jpg");
    ok &= Save(Sky(), l, "cielo.jpg");
    ok &= Save(Vignette(), l, "vineta.jpg");
    ok &= Save(Board("TESMAR", "", Rgb{1, 0.95f, 0.85f}, Rgb{1.0f, 0.45f, 0.1f}), l, "titulo.jpg");
    ok &= Save(Board("SCENES", "ASE and BIN scenes", Rgb{0.8f, 0.95f, 1}, Rgb{0.1f, 0.5f, 1}), l, "escenas.jpg");
    ok &= Save(Board("MUSIC", "synthesised at 120 bpm", Rgb{1, 0.85f, 1}, Rgb{0.8f, 0.2f, 0.9f}), l, "musica.jpg");
    ok &= Save(Board("PARTICLES", "helix ring column fall", Rgb{1, 1, 0.8f}, Rgb{1.0f, 0.6f, 0.1f}), l, "particulas.jpg");
    ok &= Save(Board("THE END", "all made by Tesmar", Rgb{1, 0.95f, 0.85f}, Rgb{1.0f, 0.3f, 0.2f}), l, "fin.jpg");
    ok &= Save(Image(64, 64, Rgb{1, 1, 1}), l, "blanco.jpg");
    ok &= Save(Band(), l, "banda.jpg");
    // The text ends with the separator used between its words, so its end reads on into its start
    // when the strip wraps.
    ok &= Save(Scroller("TESMAR * scenes * layers * particles * blur * "),
               l, "scroll.jpg");
    return ok;
}
