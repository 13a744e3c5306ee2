/*
 * Streams the text straight to a FILE* with no scene built in memory, so the order of the calls is
 * the order of the file. Write puts out the header and materials, then runs Object, CameraObject
 * and LightObject, which pass each line through Line or Printf. All values come from formulas over
 * indices, so equal shapes give equal text and timings of different runs can be compared. The
 * caller opens the stream and must close or flush it before anything reads the file.
 */
#pragma once
// Writes a large ASE scene laid out the way 3ds Max exports it: a scene
// block, a material list with bitmaps, grid-shaped mesh objects with
// vertices, faces, texture vertices, texture faces and normals, a target
// camera with a position track and an omni light with a position track.
#include <cmath>
#include <cstdio>
#include <string>

// The defaults give 120 * 100 = 12000 vertices and 2 * 119 * 99 = 23562 faces an object, 188496
// faces over 8 objects. Columns and rows must be at least 2: a single line of vertices has no
// cells, and the texture coordinates divide by the count less one.
struct AseSceneShape {
    int objects = 8;
    int columns = 120;  // grid vertices per row
    int rows = 100;     // grid rows
    // Inclusive, so 300 gives 301 samples in each position track.
    int lastFrame = 300;
    int lights = 1;     // omni lights, side by side
};

class AseSceneWriter {
public:
    // The stream is borrowed: it must be open for writing and outlive the writer, which never
    // closes it.
    explicit AseSceneWriter(FILE* f) : file(f) {}

    void Write(const AseSceneShape& shape)
    {
        Line("*3DSMAX_ASCIIEXPORT\t200");
        Line("*COMMENT \"AsciiExport Version  2,00 - generated benchmark scene\"");
        Line("*SCENE {");
        Line("\t*SCENE_FILENAME \"bench.max\"");
        Line("\t*SCENE_FIRSTFRAME 0");
        Printf("\t*SCENE_LASTFRAME %d\n", shape.lastFrame);
        Line("\t*SCENE_FRAMESPEED 30");
        // The position tracks step their sample times by 160 per frame, so this value and the
        // factor in the track loops have to change together.
        Line("\t*SCENE_TICKSPERFRAME 160");
        Line("\t*SCENE_BACKGROUND_STATIC 0.0000\t0.0000\t0.0000");
        Line("\t*SCENE_AMBIENT_STATIC 0.1000\t0.1000\t0.1000");
        Line("}");
        Materials();
        for (int o = 0; o < shape.objects; ++o)
            Object(o, shape);
        CameraObject(shape.lastFrame);
        for (int l = 0; l < shape.lights; ++l)
            LightObject(l, shape.lastFrame);
    }

private:
    FILE* file;

    // The text goes through fputs, so a percent sign in it is written as it stands. The newline is
    // added here, whereas the formats given to Printf carry their own.
    void Line(const char* text)
    {
        fputs(text, file);
        fputc('\n', file);
    }

    // Arguments are handed on to C varargs, so they must be plain ints, doubles or char pointers
    // that match the format.
    template <class... Args>
    void Printf(const char* format, Args... args)
    {
        fprintf(file, format, args...);
    }

    void Materials()
    {
        Line("*MATERIAL_LIST {");
        Line("\t*MATERIAL_COUNT 2");
        // The count of two is tied to the MATERIAL_COUNT line above and to the o % 2 by which
        // objects choose their material.
        for (int m = 0; m < 2; ++m) {
            Printf("\t*MATERIAL %d {\n", m);
            Printf("\t\t*MATERIAL_NAME \"Material #%d\"\n", m);
            Line("\t\t*MATERIAL_CLASS \"Standard\"");
            Line("\t\t*MATERIAL_AMBIENT 0.1791\t0.0654\t0.0654");
            Line("\t\t*MATERIAL_DIFFUSE 0.5373\t0.1961\t0.1961");
            Line("\t\t*MATERIAL_SPECULAR 0.9000\t0.9000\t0.9000");
            Line("\t\t*MATERIAL_SHINE 0.1000");
            Line("\t\t*MATERIAL_SHINESTRENGTH 0.0000");
            // The first material is written opaque and the second half transparent, so a scene
            // with two or more objects uses both kinds.
            Printf("\t\t*MATERIAL_TRANSPARENCY %.4f\n", m == 0 ? 0.0 : 0.5);
            Line("\t\t*MATERIAL_WIRESIZE 1.0000");
            Line("\t\t*MATERIAL_SHADING Blinn");
            Line("\t\t*MATERIAL_SELFILLUM 0.0000");
            Line("\t\t*MAP_DIFFUSE {");
            Line("\t\t\t*MAP_NAME \"Map #1\"");
            Line("\t\t\t*MAP_CLASS \"Bitmap\"");
            Line("\t\t\t*MAP_SUBNO 1");
            Line("\t\t\t*MAP_AMOUNT 1.0000");
            // The escapes leave single backslashes in the file, as in data\texturas\bench0.jpg.
            Printf("\t\t\t*BITMAP \"data\\texturas\\bench%d.jpg\"\n", m);
            Line("\t\t\t*MAP_TYPE Screen");
            Line("\t\t\t*UVW_U_OFFSET 0.0000");
            Line("\t\t\t*UVW_V_OFFSET 0.0000");
            Line("\t\t\t*UVW_U_TILING 1.0000");
            Line("\t\t\t*UVW_V_TILING 1.0000");
            Line("\t\t\t*UVW_ANGLE 0.0000");
            Line("\t\t\t*UVW_BLUR 1.0000");
            Line("\t\t\t*BITMAP_FILTER Pyramidal");
            Line("\t\t}");
            Line("\t}");
        }
        Line("}");
    }

    // Stays within -10 and 10. The object number shifts both phases, so the grids differ in shape
    // and in their digits.
    static double Height(int o, int x, int y) { return 10.0 * sin(0.11 * x + o) * cos(0.07 * y - o); }

    void Object(int o, const AseSceneShape& shape)
    {
        const int cols = shape.columns, rows = shape.rows;
        const int vertices = cols * rows;
        // Each cell between four neighbouring vertices becomes two triangles: 3 columns by 2 rows
        // is 6 vertices, 2 cells and 4 faces.
        const int faces = 2 * (cols - 1) * (rows - 1);
        Line("*GEOMOBJECT {");
        Printf("\t*NODE_NAME \"Grid%02d\"\n", o);
        Line("\t*NODE_TM {");
        Printf("\t\t*NODE_NAME \"Grid%02d\"\n", o);
        Line("\t\t*INHERIT_POS 0 0 0");
        Line("\t\t*INHERIT_ROT 0 0 0");
        Line("\t\t*INHERIT_SCL 0 0 0");
        Line("\t\t*TM_ROW0 1.0000\t0.0000\t0.0000");
        Line("\t\t*TM_ROW1 0.0000\t1.0000\t0.0000");
        Line("\t\t*TM_ROW2 0.0000\t0.0000\t1.0000");
        // The vertices below already contain this offset: object 2 has 300.0000 here and its first
        // vertex also lies at x = 300. A default grid is 119 * 1.2537 = 149.19 wide, so neighbours
        // 150 apart do not overlap.
        Printf("\t\t*TM_ROW3 %.4f\t0.0000\t0.0000\n", o * 150.0);
        Printf("\t\t*TM_POS %.4f\t0.0000\t0.0000\n", o * 150.0);
        Line("\t\t*TM_ROTAXIS 0.0000\t0.0000\t0.0000");
        Line("\t\t*TM_ROTANGLE 0.0000");
        Line("\t\t*TM_SCALE 1.0000\t1.0000\t1.0000");
        Line("\t\t*TM_SCALEAXIS 0.0000\t0.0000\t0.0000");
        Line("\t\t*TM_SCALEAXISANG 0.0000");
        Line("\t}");
        Line("\t*MESH {");
        Line("\t\t*TIMEVALUE 0");
        Printf("\t\t*MESH_NUMVERTEX %d\n", vertices);
        Printf("\t\t*MESH_NUMFACES %d\n", faces);
        Line("\t\t*MESH_VERTEX_LIST {");
        // Vertices are numbered row by row as y * cols + x, and the face lists compute their
        // corners by the same rule. With 120 columns, x = 3 in row 2 is vertex 243.
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < cols; ++x)
                Printf("\t\t\t*MESH_VERTEX %5d\t%.4f\t%.4f\t%.4f\n", y * cols + x, o * 150.0 + x * 1.2537,
                       y * -1.1731 + 40.0, Height(o, x, y));
        Line("\t\t}");
        Line("\t\t*MESH_FACE_LIST {");
        int f = 0;
        for (int y = 0; y + 1 < rows; ++y)
            for (int x = 0; x + 1 < cols; ++x) {
                // In the first cell of a 120-column grid a, b, c, d are 0, 1, 120, 121, giving the
                // faces 0 120 121 and 121 1 0. Both run in the same winding direction, and their
                // shared diagonal a-d is edge CA in each, the one edge written as 0.
                int a = y * cols + x, b = a + 1, c = a + cols, d = c + 1;
                Printf("\t\t\t*MESH_FACE %5d:    A: %5d B: %5d C: %5d AB:    1 BC:    1 CA:    0\t *MESH_SMOOTHING 1 "
                       "\t*MESH_MTLID %d\n",
                       f++, a, c, d, o % 2);
                Printf("\t\t\t*MESH_FACE %5d:    A: %5d B: %5d C: %5d AB:    1 BC:    1 CA:    0\t *MESH_SMOOTHING 1 "
                       "\t*MESH_MTLID %d\n",
                       f++, d, b, a, o % 2);
            }
        Line("\t\t}");
        // One texture vertex is written for each mesh vertex under the same index, which lets the
        // texture faces reuse the mesh corners. The coordinates run from 0 at the first column or
        // row to exactly 1 at the last.
        Printf("\t\t*MESH_NUMTVERTEX %d\n", vertices);
        Line("\t\t*MESH_TVERTLIST {");
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < cols; ++x)
                Printf("\t\t\t*MESH_TVERT %d\t%.4f\t%.4f\t0.0000\n", y * cols + x, double(x) / (cols - 1),
                       double(y) / (rows - 1));
        Line("\t\t}");
        Printf("\t\t*MESH_NUMTVFACES %d\n", faces);
        Line("\t\t*MESH_TFACELIST {");
        // Numbering starts again because texture face f describes the corners of mesh face f. The
        // cells and their two triangles must therefore be visited in the same order as in the face
        // list.
        f = 0;
        for (int y = 0; y + 1 < rows; ++y)
            for (int x = 0; x + 1 < cols; ++x) {
                int a = y * cols + x, b = a + 1, c = a + cols, d = c + 1;
                Printf("\t\t\t*MESH_TFACE %d\t%d\t%d\t%d\n", f++, a, c, d);
                Printf("\t\t\t*MESH_TFACE %d\t%d\t%d\t%d\n", f++, d, b, a);
            }
        Line("\t\t}");
        Line("\t\t*MESH_NUMCVERTEX 0");
        Line("\t\t*MESH_NORMALS {");
        f = 0;
        for (int y = 0; y + 1 < rows; ++y)
            for (int x = 0; x + 1 < cols; ++x) {
                int a = y * cols + x, b = a + 1, c = a + cols, d = c + 1;
                // The same two triangles in the same corner order as the face list, so that each
                // normal block lines up with its face number and vertex indices.
                int corners[2][3] = {{a, c, d}, {d, b, a}};
                for (int t = 0; t < 2; ++t) {
                    // Close to unit length, since x and y stay within 0.05, but not derived from
                    // Height: the normals supply varied text and do not match the surface.
                    double nx = 0.05 * sin(0.3 * x + t), ny = 0.05 * cos(0.2 * y), nz = 0.9975;
                    Printf("\t\t\t*MESH_FACENORMAL %d\t%.4f\t%.4f\t%.4f\n", f++, nx, ny, nz);
                    // The small shift by k gives the three corners different normals, so a vertex
                    // shared by several faces appears with more than one normal.
                    for (int k = 0; k < 3; ++k)
                        Printf("\t\t\t\t*MESH_VERTEXNORMAL %d\t%.4f\t%.4f\t%.4f\n", corners[t][k], nx + 0.001 * k,
                               ny - 0.001 * k, nz);
                }
            }
        Line("\t\t}");
        Line("\t}");
        Line("\t*PROP_MOTIONBLUR 0");
        Line("\t*PROP_CASTSHADOW 1");
        Line("\t*PROP_RECVSHADOW 1");
        // The same index as the MESH_MTLID on each face of this object.
        Printf("\t*MATERIAL_REF %d\n", o % 2);
        Line("}");
    }

    void CameraObject(int lastFrame)
    {
        Line("*CAMERAOBJECT {");
        Line("\t*NODE_NAME \"Camera01\"");
        Line("\t*CAMERA_TYPE Target");
        Line("\t*NODE_TM {");
        Line("\t\t*NODE_NAME \"Camera01\"");
        Line("\t\t*TM_POS -65.8677\t16.1213\t20.0000");
        Line("\t}");
        // A second transform block holds the aim point under the camera's name plus ".Target". It
        // is fixed; the track below is written for the camera alone.
        Line("\t*NODE_TM {");
        Line("\t\t*NODE_NAME \"Camera01.Target\"");
        Line("\t\t*TM_POS 14.4292\t28.2159\t0.0000");
        Line("\t}");
        Line("\t*CAMERA_SETTINGS {");
        Line("\t\t*TIMEVALUE 0");
        Line("\t\t*CAMERA_NEAR 0.0000");
        Line("\t\t*CAMERA_FAR 1000.0000");
        Line("\t\t*CAMERA_FOV 0.7854");
        Line("\t\t*CAMERA_TDIST 166.7347");
        Line("\t}");
        Line("\t*TM_ANIMATION {");
        Line("\t\t*NODE_NAME \"Camera01\"");
        Line("\t\t*CONTROL_POS_TRACK {");
        // Frame 0 repeats the camera's TM_POS. Frame 300 is written at time 48000 with x =
        // -65.8677 + 150 = 84.1323 and z = 50.
        for (int i = 0; i <= lastFrame; ++i)
            Printf("\t\t\t*CONTROL_POS_SAMPLE %d\t%.4f\t16.1213\t%.4f\n", i * 160, -65.8677 + i * 0.5, 20.0 + i * 0.1);
        Line("\t\t}");
        Line("\t}");
        Line("}");
    }

    void LightObject(int l, int lastFrame)
    {
        Line("*LIGHTOBJECT {");
        // Names count from 1 while l counts from 0, so the first light is Omni01. The same name
        // has to appear in all three places of the block.
        Printf("\t*NODE_NAME \"Omni%02d\"\n", l + 1);
        Line("\t*LIGHT_TYPE Omni");
        Line("\t*NODE_TM {");
        Printf("\t\t*NODE_NAME \"Omni%02d\"\n", l + 1);
        Printf("\t\t*TM_POS %.4f\t0.0000\t100.0000\n", l * 600.0);
        Line("\t}");
        Line("\t*LIGHT_SHADOWS Off");
        Line("\t*LIGHT_USELIGHT 1");
        Line("\t*LIGHT_SPOTSHAPE Circle");
        Line("\t*LIGHT_USEGLOBAL 0");
        Line("\t*LIGHT_ABSMAPBIAS 0");
        Line("\t*LIGHT_OVERSHOOT 0");
        Line("\t*LIGHT_SETTINGS {");
        Line("\t\t*TIMEVALUE 0");
        Line("\t\t*LIGHT_COLOR 1.0000\t0.9000\t0.8000");
        Line("\t\t*LIGHT_INTENS 1.0000");
        Line("\t}");
        Line("\t*TM_ANIMATION {");
        Printf("\t\t*NODE_NAME \"Omni%02d\"\n", l + 1);
        Line("\t\t*CONTROL_POS_TRACK {");
        // Each light starts at its own TM_POS and drifts 0.25 a frame, 75 units over 300 frames,
        // well short of the 600 between neighbouring lights.
        for (int i = 0; i <= lastFrame; ++i)
            Printf("\t\t\t*CONTROL_POS_SAMPLE %d\t%.4f\t0.0000\t100.0000\n", i * 160, l * 600.0 + i * 0.25);
        Line("\t\t}");
        Line("\t}");
        Line("}");
    }
};
