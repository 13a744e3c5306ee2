/*
 * Loads a scene from a little-endian binary file and writes one back, as a header, materials,
 * objects, cameras and lights in that fixed order. The field lists serve both directions, so a
 * changed offset moves the reader and the writer together. Read maps the file and hands it to
 * SceneReader, whose single cursor runs through the sections and checks each count before the
 * scene allocates for it. Write sends the scene through RecordWriter into a replacement that is
 * committed only when no write failed. On the way it can gather the map images into one folder,
 * where a failed copy is counted but does not fail the scene.
 */
#include "scene/bin_scene_file.h"

#include "platform/file_replacement.h"
#include "platform/fixed_name.h"
#include "platform/little_endian.h"
#include "platform/mapped_file.h"
#include "platform/paths.h"
#include "platform/read_budget.h"
#include "platform/log.h"
#include "scene/record_costs.h"
#include "scene/scene.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

// Kept with backslashes because this text goes into the map names stored in the file; GatherImage
// passes it through ResolvePath before it checks the disk.
const char* const BIN_IMAGES_DIR = "data\\texturas\\scenes";

namespace {

const char* const PREFIX = "[BIN IMP/EXP v0.9b]";

// The least a counted element takes in the file, for bounding counts.
const size_t MIN_OBJECT_BYTES = 12 + 4 + 4 + 4 + 4 + 4;  // centre, four empty counts, material reference
// A key and an empty sample count.
const size_t MIN_CAMERA_BYTES = BIN_CAMERA_KEY_SIZE + 4;
// A key, the flare byte and an empty sample count.
const size_t MIN_LIGHT_BYTES = BIN_LIGHT_KEY_SIZE + 1 + 4;
// Track uses sizeof(Key) both as the stride in the file and as the memory charged per sample.
// Padding or a new member in either struct would shift every sample after the first, so the build
// stops instead.
static_assert(sizeof(CameraKey) == BIN_CAMERA_KEY_SIZE && sizeof(LightKey) == BIN_LIGHT_KEY_SIZE,
              "a track sample is as long as its key in the file");

// ---------------------------------------------------------------- fields
//
// Each record's layout is written once, as a list of fields at their
// offsets, walked by RecordEncoder or RecordDecoder (platform/little_endian.h).

using Encoder = RecordEncoder;
using Decoder = RecordDecoder;

// Non-const references for the decoder; the encoder only reads them.
template <class Io>
void HeaderFields(Io& io, SceneInfo& h)
{
    // Bytes that no field names are passed over when decoding and go out as zeros, because
    // RecordWriter::Put clears its buffer first.
    io.Text(0, BIN_NAME_FIELD_SIZE, h.name, sizeof h.name);
    io.I32(256, h.lastFrame);
    io.I32(260, h.frameSpeed);
    io.I32(264, h.ticksPerFrame);
    io.Floats(268, h.background, 3);
    io.Floats(280, h.ambient, 3);
    io.Floats(292, h.fogColour, 4);
    io.Floats(308, &h.fogDensity, 1);
    // The end of the fog comes before its start in the file, so these two offsets are not in the
    // order one would expect.
    io.Floats(312, &h.fogEnd, 1);
    io.Floats(316, &h.fogStart, 1);
    io.Byte(320, h.fogEnabled);
}

template <class Io>
void MaterialInfoFields(Io& io, MaterialInfo& m)
{
    io.Text(0, 80, m.name, sizeof m.name);
    io.I32(80, m.number);
    io.Floats(84, m.ambient, 4);
    io.Floats(100, m.diffuse, 4);
    io.Floats(116, m.specular, 4);
    io.Floats(132, m.selfIllum, 3);
    io.Byte(144, m.twoSided);
    // This count also tells how many map records follow this one in the file. It starts at 148
    // because the flag at 144 is a single byte and the three bytes after it carry nothing.
    io.U32(148, m.textureCount);
    io.Floats(152, &m.shininess, 1);
    io.I32(156, m.blendMode);
}

template <class Io>
void MapFields(Io& io, Texture& t)
{
    io.Text(0, BIN_NAME_FIELD_SIZE, t.fileName, sizeof t.fileName);
    // The flag takes the last byte before the floats at 256, so the name field has to end before
    // it.
    io.Byte(255, t.sphereMap);
    io.Floats(256, &t.uTiling, 1);
    io.Floats(260, &t.vTiling, 1);
    io.Floats(264, &t.uOffset, 1);
    io.Floats(268, &t.vOffset, 1);
}

template <class Io>
void VertexFields(Io& io, MeshVertex& v)
{
    // Shared by reading and writing, but the reader replaces faceNormalFill after decoding. The
    // slot at 48 is not decoded, so nothing from the file ends up in a pointer.
    io.Floats(0, v.position, 3);
    io.Floats(12, v.reserved, 4);
    io.Floats(28, v.normal, 3);
    io.U32(40, v.faceUseCount);
    io.U32(44, v.faceNormalFill);
    // 48: the list's slot
}

template <class Io>
void FaceFields(Io& io, MeshFace& f)
{
    // The indices lie at 0, 4 and 8. The 12 bytes after them are skipped here, and the reader
    // works out the corner addresses from the indices instead.
    for (int k = 0; k < 3; ++k)
        io.I32(4 * size_t(k), f.vertexIndex[k]);
    // 12: the corners' slots
    io.Floats(24, f.normal, 3);
    // One normal of three floats per corner, at 36, 48 and 60, so the last one ends at byte 72.
    for (int k = 0; k < 3; ++k)
        io.Floats(36 + 12 * size_t(k), f.cornerNormal[k], 3);
}

template <class Io>
void TexVertexFields(Io& io, TexVertex& t)
{
    io.Floats(0, &t.u, 1);
    io.Floats(4, &t.v, 1);
    io.Floats(8, &t.tiledU, 1);
    io.Floats(12, &t.tiledV, 1);
}

template <class Io>
void TexFaceFields(Io& io, TexFace& t)
{
    // Same start as a mesh face, but the indices count into the texture vertices, not the mesh
    // vertices.
    for (int k = 0; k < 3; ++k)
        io.I32(4 * size_t(k), t.vertexIndex[k]);
    // 12: the corners' slots
}

template <class Io>
void CameraKeyFields(Io& io, CameraKey& k)
{
    // Used for the camera's own key and for its samples alike, so both have the same layout in the
    // file.
    io.Floats(0, k.position, 3);
    io.Floats(12, k.target, 3);
    io.Floats(24, &k.fieldOfView, 1);
    io.Byte(28, k.filled);
}

template <class Io>
void LightKeyFields(Io& io, LightKey& k)
{
    // Serves the light's key and its samples. The flare byte is not part of it, since it follows
    // only the key and not the samples.
    io.I32(0, k.lightNumber);
    io.Floats(4, k.colour, 4);
    io.Floats(20, k.position, 4);
}

// ---------------------------------------------------------------- reading

// The file's bytes, taken record by record, never past the end.
class RecordCursor {
public:
    // The cursor only points into the mapping, so the mapped file must stay open for as long as
    // records are taken.
    RecordCursor(const char* data, size_t size)
        : begin(reinterpret_cast<const unsigned char*>(data)), at(begin), end(begin + size)
    {
    }
    // The next n bytes, or null (taking nothing) when fewer are left.
    const unsigned char* Take(size_t n)
    {
        // Compares sizes instead of forming at + n, which could point far outside the mapping for
        // a large n. It also keeps at from passing end, which the unsigned result of Remaining
        // relies on.
        if (Remaining() < n)
            return nullptr;
        const unsigned char* record = at;
        at += n;
        return record;
    }
    size_t Remaining() const { return size_t(end - at); }
    size_t Offset() const { return size_t(at - begin); }
    size_t Size() const { return size_t(end - begin); }

private:
    const unsigned char* begin;
    const unsigned char* at;
    const unsigned char* end;
};

// The bytes must be non-null and hold the whole record, as nothing is checked here. Members that
// the field list does not name keep whatever a default-constructed Record gives them.
template <class Record, class Fields>
Record Decode(const unsigned char* bytes, Fields fields)
{
    Record r;
    Decoder d{bytes};
    fields(d, r);
    return r;
}

// Corner addresses from indices, null for an index outside the array.
template <class Element>
Element* CornerAddress(Element* array, uint32_t count, int32_t index)
{
    // The cast turns a negative index into a large number, so one comparison covers both ends.
    // With 8 vertices, index 7 gives the last one, while 8 and -1 (4294967295 after the cast) give
    // null.
    return array && uint32_t(index) < count ? &array[index] : nullptr;
}

// Fills the scene section by section. The methods return false once something is wrong, and that
// false travels up unchanged, so the problem text and offset still describe the first failure when
// Read prints them.
class SceneReader {
public:
    SceneReader(const MappedFile& mapped, Scene* scene, ReadBudget& budget)
        : in(mapped.Data(), mapped.Size()), scene(scene), budget(budget)
    {
    }

    // The order is the file's order: each section begins where the one before left the cursor, and
    // && stops at the first that fails.
    bool ReadAll() { return Header() && Materials() && Objects() && Cameras() && Lights(); }
    const std::string& Problem() const { return problem; }
    size_t ProblemOffset() const { return problemOffset; }
    size_t Left() const { return in.Remaining(); }

private:
    RecordCursor in;
    Scene* scene;
    ReadBudget& budget;
    std::string problem;
    size_t problemOffset = 0;

    // Returns false so that callers can write return Fail(...). The attribute counts the hidden
    // this as argument 1, which makes the format argument 2.
    bool Fail(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        char text[256];
        va_list args;
        va_start(args, format);
        // A message longer than the buffer is cut, not overrun.
        vsnprintf(text, sizeof text, format, args);
        va_end(args);
        problem = text;
        // A failed Take does not move the cursor, so for a short file this is where the missing
        // record would begin. For a refused count it is the byte just after the count.
        problemOffset = in.Offset();
        return false;
    }

    // A count, refused when the rest of the file could not hold that many
    // elements of at least minBytes each, or the budget that many records of
    // recordBytes each (which it then holds).
    bool Count(const char* what, uint32_t* n, size_t minBytes, size_t recordBytes)
    {
        // When this succeeds for records of exactly minBytes, the next n calls to Take cannot
        // fail, and several loops below use their result unchecked for that reason. Where minBytes
        // is only a lower bound, as for objects, cameras and lights, each record must still be
        // checked.
        const unsigned char* bytes = in.Take(4);
        if (!bytes)
            return Fail("the file ends before the %s count", what);
        *n = ReadU32LE(bytes);
        // Dividing avoids an overflow that n * minBytes could have. With 100 bytes left and
        // objects of at least 32 bytes, 3 are accepted and 4 are refused.
        if (*n > in.Remaining() / minBytes)
            return Fail("the %s count is %u, more than the %zu bytes left can hold", what, *n, in.Remaining());
        // A record can take more room in memory than in the file, so a count that fits the file
        // may still be too costly. This comes before the caller allocates anything.
        if (!budget.TakeBytes(size_t(*n) * recordBytes))
            return Fail("the %s count is %u, more memory than the production's files may cost", what, *n);
        return true;
    }

    bool Header()
    {
        const unsigned char* bytes = in.Take(BIN_HEADER_SIZE);
        if (!bytes)
            return Fail("the file is shorter than the %zu-byte scene header", size_t(BIN_HEADER_SIZE));
        scene->SetInfo(Decode<SceneInfo>(bytes, [](Decoder& d, SceneInfo& h) { HeaderFields(d, h); }));
        return true;
    }

    bool Materials()
    {
        uint32_t n = 0;
        if (!Count("material", &n, BIN_MATERIAL_INFO_SIZE, sizeof(Material)))
            return false;
        scene->InitMaterials(n);
        LogFormat("%s - Cargando %d materiales.\n", PREFIX, int(n));
        // InitMaterials gives no result that is looked at here; a count that differs from n is
        // taken as a failed allocation. The other Init calls and AllocSamples are checked in the
        // same way.
        if (scene->materialCount != n)
            return Fail("no memory for %u materials", n);
        for (uint32_t i = 0; i < n; ++i) {
            Material material;
            // Count only allowed for the info records. The maps of earlier materials have used up
            // bytes since then, so this can run out even though the count was accepted.
            const unsigned char* bytes = in.Take(BIN_MATERIAL_INFO_SIZE);
            if (!bytes)
                return Fail("the file ends inside material %u", i);
            material.info = Decode<MaterialInfo>(bytes, [](Decoder& d, MaterialInfo& m) { MaterialInfoFields(d, m); });
            uint32_t maps = material.info.textureCount;
            // Checked once for the whole list, so Take in the loop below cannot return null.
            if (maps > in.Remaining() / BIN_MAP_SIZE)
                return Fail("material %u has %u maps, but only %zu bytes are left", i, maps, in.Remaining());
            // A material holds two maps: further entries are passed over.
            for (uint32_t j = 0; j < maps; ++j) {
                const unsigned char* map = in.Take(BIN_MAP_SIZE);
                // All entries are taken but only two are stored. Skipping the Take for the rest
                // would leave the cursor inside the map list, and the next material would be
                // decoded from map data.
                if (j < 2)
                    material.maps[j] = Decode<Texture>(map, [](Decoder& d, Texture& t) { MapFields(d, t); });
            }
            if (maps > 2) {
                LogFormat("%s - Material [ %u ]: %u texturas, se usan las dos primeras.\n", PREFIX, i, maps);
                // Lowered so that the count matches the maps held: a material with 5 maps in the
                // file moves the cursor by 5 records and ends up with a count of 2.
                material.info.textureCount = 2;
            }
            // Reached only when the info and its maps were read, so a material cut short is
            // dropped, while those before it stay in the scene.
            scene->SetMaterial(i, material);
        }
        return true;
    }

    bool Objects()
    {
        uint32_t n = 0;
        if (!Count("object", &n, MIN_OBJECT_BYTES, SCENE_OBJECT_BYTES))
            return false;
        LogFormat("%s - Cargando %d objetos.\n", PREFIX, int(n));
        if (n == 0)
            return true;  // the object vector stays not ready
        scene->InitObjects(n);
        if (scene->objectCount != n)
            return Fail("no memory for %u objects", n);
        for (uint32_t k = 0; k < n; ++k) {
            GeomObject object;
            object.SetMaterialRef(-1);  // until the file gives it
            bool whole = Object(k, object);
            // Stored even when cut short: its arrays are consistent, and the
            // scene then owns them.
            scene->SetObject(k, object);
            if (!whole)
                return false;
        }
        return true;
    }

    // Fills the object in file order. The vertices must come before the faces, and the texture
    // vertices before the texture faces, because the corner addresses point into the arrays just
    // loaded. It can fail between arrays but not while filling one, which is why a half-read
    // object can still be stored.
    bool Object(uint32_t k, GeomObject& object)
    {
        const unsigned char* bytes = in.Take(12);
        if (!bytes)
            return Fail("the file ends inside object %u", k);
        Decoder{bytes}.Floats(0, object.center, 3);

        uint32_t n = 0;
        if (!Count("vertex", &n, BIN_VERTEX_SIZE, SCENE_VERTEX_BYTES))
            return false;
        object.InitVertices(n);
        if (object.vertexCount != n)
            return Fail("no memory for %u vertices", n);
        for (uint32_t i = 0; i < n; ++i) {
            // No null check is needed, as Count has made sure that n vertices of this size are
            // left. The face and texture loops below rest on the same promise.
            MeshVertex v = Decode<MeshVertex>(in.Take(BIN_VERTEX_SIZE), [](Decoder& d, MeshVertex& r) { VertexFields(d, r); });
            // The stored value is dropped, so the fill starts from zero whatever was saved;
            // faceUseCount is kept as read.
            v.faceNormalFill = 0;
            object.SetVertex(i, v);
        }

        if (!Count("face", &n, BIN_FACE_SIZE, SCENE_FACE_BYTES))
            return false;
        object.InitFaces(n);
        if (object.faceCount != n)
            return Fail("no memory for %u faces", n);
        for (uint32_t i = 0; i < n; ++i) {
            MeshFace f = Decode<MeshFace>(in.Take(BIN_FACE_SIZE), [](Decoder& d, MeshFace& r) { FaceFields(d, r); });
            // An index out of range is kept as it is and only its address becomes null, so users
            // of vertexPtr have to test it. The addresses hold only while the vertex array stays
            // where it is.
            for (int c = 0; c < 3; ++c)
                f.vertexPtr[c] = CornerAddress(object.vertices, object.vertexCount, f.vertexIndex[c]);
            object.SetFace(i, f);
        }

        if (!Count("texture vertex", &n, BIN_TEX_VERTEX_SIZE, sizeof(TexVertex)))
            return false;
        object.InitTexVertices(n);
        if (object.texVertexCount != n)
            return Fail("no memory for %u texture vertices", n);
        for (uint32_t i = 0; i < n; ++i)
            object.SetTexVertex(i, Decode<TexVertex>(in.Take(BIN_TEX_VERTEX_SIZE),
                                                     [](Decoder& d, TexVertex& r) { TexVertexFields(d, r); }));

        if (!Count("texture face", &n, BIN_TEX_FACE_SIZE, sizeof(TexFace)))
            return false;
        object.InitTexFaces(n);
        if (object.texFaceCount != n)
            return Fail("no memory for %u texture faces", n);
        for (uint32_t i = 0; i < n; ++i) {
            TexFace t = Decode<TexFace>(in.Take(BIN_TEX_FACE_SIZE), [](Decoder& d, TexFace& r) { TexFaceFields(d, r); });
            // These corners point into texVertices and are bounded by its own count, which may
            // differ from the number of mesh vertices.
            for (int c = 0; c < 3; ++c)
                t.vertexPtr[c] = CornerAddress(object.texVertices, object.texVertexCount, t.vertexIndex[c]);
            object.SetTexFace(i, t);
        }

        bytes = in.Take(4);
        if (!bytes)
            return Fail("the file ends before the material reference of object %u", k);
        // The cast brings back negative values: -1 lies in the file as 4294967295 and becomes -1
        // again.
        object.SetMaterialRef(int32_t(ReadU32LE(bytes)));
        return true;
    }

    // A camera's or a light's samples: the count, then records the size of its key.
    template <class Holder, class Fields>
    bool Track(const char* what, Holder& holder, Fields fields)
    {
        using Key = decltype(holder.key);
        // The key type is taken from the holder, so one body serves cameras and lights. The holder
        // only needs key, sampleCount, AllocSamples and SetSample.
        uint32_t samples = 0;
        if (!Count((std::string(what) + " sample").c_str(), &samples, sizeof(Key), sizeof(Key)))
            return false;
        // With no samples nothing is allocated, and the holder stays as it was constructed.
        if (samples > 0) {
            holder.AllocSamples(samples);
            if (holder.sampleCount != samples)
                return Fail("no memory for %u %s samples", samples, what);
        }
        for (uint32_t i = 0; i < samples; ++i)
            holder.SetSample(i, Decode<Key>(in.Take(sizeof(Key)), fields));
        return true;
    }

    bool Cameras()
    {
        uint32_t n = 0;
        if (!Count("camera", &n, MIN_CAMERA_BYTES, sizeof(Camera)))
            return false;
        scene->InitCameras(n);
        LogFormat("%s - Cargando %d camaras.\n", PREFIX, int(n));
        if (scene->cameraCount != n)
            return Fail("no memory for %u cameras", n);
        for (uint32_t i = 0; i < n; ++i) {
            Camera camera;
            // The minimum size used for the count leaves out the samples, so a long track in an
            // earlier camera can leave too few bytes here.
            const unsigned char* key = in.Take(BIN_CAMERA_KEY_SIZE);
            if (!key)
                return Fail("the file ends inside camera %u", i);
            camera.SetKey(Decode<CameraKey>(key, [](Decoder& d, CameraKey& k) { CameraKeyFields(d, k); }));
            // The samples are read into the local camera first. If they fail, this camera never
            // reaches the scene, unlike an object that is cut short.
            if (!Track("camera", camera, [](Decoder& d, CameraKey& k) { CameraKeyFields(d, k); }))
                return false;
            scene->SetCamera(i, camera);
        }
        return true;
    }

    bool Lights()
    {
        uint32_t n = 0;
        if (!Count("light", &n, MIN_LIGHT_BYTES, sizeof(Light)))
            return false;
        scene->InitLights(n);
        LogFormat("%s - Cargando %d luces.\n", PREFIX, int(n));
        if (scene->lightCount != n)
            return Fail("no memory for %u lights", n);
        for (uint32_t i = 0; i < n; ++i) {
            Light light;
            // The key and its flare byte are taken in one step, so a file that ends between them
            // is caught by the single check below.
            const unsigned char* key = in.Take(BIN_LIGHT_KEY_SIZE + 1);
            if (!key)
                return Fail("the file ends inside light %u", i);
            light.SetKey(Decode<LightKey>(key, [](Decoder& d, LightKey& k) { LightKeyFields(d, k); }));
            // Any non-zero byte counts as 1, so hasFlare holds only 0 or 1 after loading.
            light.hasFlare = key[BIN_LIGHT_KEY_SIZE] != 0 ? 1 : 0;  // the byte right after the key
            if (!Track("light", light, [](Decoder& d, LightKey& k) { LightKeyFields(d, k); }))
                return false;
            scene->SetLight(i, light);
        }
        return true;
    }
};

// ---------------------------------------------------------------- writing

class RecordWriter {
public:
    // Borrows the stream and does not close it; Write sees to that through its FileReplacement.
    explicit RecordWriter(FILE* out) : out(out) {}

    // The record is passed by value because the field lists take non-const references, while the
    // scene being written is const.
    template <class Record, class Fields>
    void Put(size_t size, Record record, Fields fields)
    {
        // The size passed in must not exceed BIN_HEADER_SIZE. A new record longer than the header
        // would need a larger buffer here.
        unsigned char bytes[BIN_HEADER_SIZE] = {};  // the largest record; zeros where nothing is stored
        Encoder e{bytes};
        fields(e, record);
        Raw(bytes, size);
    }
    void Count(uint32_t n)
    {
        unsigned char bytes[4];
        WriteU32LE(bytes, n);
        Raw(bytes, 4);
    }
    void Raw(const void* bytes, size_t n)
    {
        // After the first failure nothing more is written, so WriteScene can run to its end
        // without testing each call, and the caller looks at error once. EIO stands in when errno
        // was not set, so that a failure never looks like 0.
        if (error == 0 && fwrite(bytes, 1, n, out) != n)
            error = errno ? errno : EIO;
    }
    int error = 0;  // the first failure's errno

private:
    FILE* out;
};

// Both separators count, whichever comes last: "a\\b/c.tga" gives "c.tga". A name ending in a
// separator gives an empty string, which GatherImage refuses.
std::string BaseName(const char* name)
{
    const char* cut = name;
    for (const char* p = name; *p; ++p)
        if (*p == '\\' || *p == '/')
            cut = p + 1;
    return cut;
}

bool SameFile(const std::string& a, const std::string& b)
{
    struct stat sa, sb;
    // Device and inode together identify a file, so two different paths to one file, for instance
    // through a link, compare equal. If either path cannot be examined, the answer is false.
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool ReadWhole(const std::string& path, std::string* bytes)
{
    FILE* f = fopen(path.c_str(), "rb");
    return f && ReadAndCloseStream(f, bytes);
}

// Gathers one map image into BIN_IMAGES_DIR; returns the name the map gets
// in the file: the gathered copy's, or its own when it was not gathered (so
// that it still names its image). Every outcome gets its line in the copy log.
std::string GatherImage(const char* outputName, const char* oldName, FILE* copyLog, uint32_t* failures)
{
    auto logLine = [copyLog](const std::string& text) {
        // Without a log, because none was wanted or it could not be opened, the line is dropped
        // and the gathering goes on.
        if (copyLog)
            fputs(text.c_str(), copyLog);
    };
    std::string base = BaseName(oldName);
    std::string newName = std::string(BIN_IMAGES_DIR) + "\\" + base;
    // A name longer than the field could not be stored whole, and the map would then point to a
    // file that does not exist.
    if (base.empty() || base == "." || base == ".." || newName.size() > BIN_NAME_FIELD_SIZE) {
        fprintf(stderr, "tesmar: BIN scene \"%s\": the map image \"%s\" has no usable file name to gather; "
                        "the map keeps its name\n", outputName, oldName);
        logLine(std::string("Copiando ") + oldName + " ... ERROR: nombre de imagen no valido\n");
        ++*failures;
        return oldName;
    }
    // The line is left open on purpose: "OK" or an error text completes it further down, so each
    // path from here on has to log one of them.
    logLine(std::string("Copiando ") + oldName + " -> " + newName + " ...");
    LogFormat("%s - [NORMALIZANDO] - Copiando [%s] -> [%s]\n", PREFIX, oldName, newName.c_str());

    std::string source = ResolvePath(oldName);
    std::string destination = ResolvePath(newName.c_str());
    // Common end of the failures below: it reports on stderr, completes the log line, counts the
    // failure and returns the old name.
    auto refuse = [&](const std::string& why, const char* logText) {
        fprintf(stderr, "tesmar: BIN scene \"%s\": %s; the map keeps its name\n", outputName, why.c_str());
        logLine(logText);
        ++*failures;
        return std::string(oldName);
    };
    // The source first: a missing image is named as such, whatever the
    // scenes folder holds.
    FILE* in = OpenDataFile(oldName, "rb");
    if (!in)
        return refuse("the image \"" + std::string(oldName) + "\" cannot be read (" + strerror(errno) +
                          "), so it is not copied",
                      " ERROR: no se pudo copiar\n");
    // The stream was opened only to prove that the image can be read; CopyTexture opens it again
    // for the copy.
    fclose(in);
    struct stat st;
    if (stat(destination.c_str(), &st) == 0) {
        // Already there: the same file, or a copy of it, is kept as it is;
        // another image of that name is never replaced.
        // (Compared only when it is a file: a device could be read for ever.)
        std::string a, b;
        // The cheap identity test goes first, so an image that already lies in the folder is not
        // read twice just to be compared with itself.
        if (SameFile(source, destination) ||
            (S_ISREG(st.st_mode) && ReadWhole(source, &a) && ReadWhole(destination, &b) && a == b)) {
            logLine("OK\n");
            return newName;
        }
        return refuse("\"" + destination + "\" already holds another image, so \"" + oldName + "\" is not copied",
                      " ERROR: ya existe otra imagen con ese nombre\n");
    }
    int error = 0;
    // If a file of that name turned up after the stat above, the copy fails instead of replacing
    // it, since CopyTexture creates its destination exclusively.
    if (!BinSceneFile::CopyTexture(oldName, newName.c_str(), true, &error))
        return refuse("cannot copy \"" + std::string(oldName) + "\" to \"" + destination + "\" (" +
                          strerror(error ? error : EIO) + ")",
                      " ERROR: no se pudo copiar\n");
    logLine("OK\n");
    return newName;
}

// The sequence of Put, Count and Raw calls has to mirror what SceneReader takes, as the file holds
// no tags to find a section by. An array whose pointer is null is written with count 0, whatever
// its count member says.
void WriteScene(RecordWriter& w, const Scene& scene, bool copyTextures, const char* outputName, FILE* copyLog,
                uint32_t* failures)
{
    LogFormat("%s - Escribiendo cabecera de escena.\n", PREFIX);
    w.Put(BIN_HEADER_SIZE, scene.info, [](Encoder& e, SceneInfo& h) { HeaderFields(e, h); });

    uint32_t materials = scene.materials ? scene.materialCount : 0;
    LogFormat("%s - Escribiendo %d materiales.\n", PREFIX, int(materials));
    w.Count(materials);
    for (uint32_t i = 0; i < materials; ++i) {
        LogFormat("%s - Escribiendo material [ %d ]\n", PREFIX, int(i));
        // A copy, so that limiting the count changes the file and not the scene. The count written
        // must equal the number of maps that follow.
        MaterialInfo info = scene.materials[i].info;
        info.textureCount = std::min(info.textureCount, 2u);  // as CountMapImages counts
        w.Put(BIN_MATERIAL_INFO_SIZE, info, [](Encoder& e, MaterialInfo& m) { MaterialInfoFields(e, m); });
        for (uint32_t j = 0; j < info.textureCount; ++j) {
            // Also a copy: the gathered name goes into the file, while the scene in memory keeps
            // the old one.
            Texture map = scene.materials[i].maps[j];
            if (copyTextures) {
                std::string name = GatherImage(outputName, map.fileName, copyLog, failures);
                CopyName(map.fileName, name.c_str());
            }
            LogFormat("%s - Escribiendo material [ %d ] - Textura [ %d ] [ %s ]\n", PREFIX, int(i), int(j), map.fileName);
            w.Put(BIN_MAP_SIZE, map, [](Encoder& e, Texture& t) { MapFields(e, t); });
        }
    }

    uint32_t objects = scene.objects ? scene.objectCount : 0;
    LogFormat("%s - Escribiendo %d objetos.\n", PREFIX, int(objects));
    w.Count(objects);
    for (uint32_t k = 0; k < objects; ++k) {
        LogFormat("%s - Escribiendo objeto [ %d ]\n", PREFIX, int(k));
        const GeomObject& o = scene.objects[k];
        unsigned char centre[12] = {};
        Encoder{centre}.Floats(0, o.center, 3);
        w.Raw(centre, sizeof centre);
        // Writes one counted array, with the count taken as 0 for a null pointer so that the loop
        // never touches it. The size must be the one the reader passes to Count for the same
        // array.
        auto array = [&w](const auto* elements, uint32_t count, size_t size, auto fields) {
            uint32_t n = elements ? count : 0;
            w.Count(n);
            for (uint32_t i = 0; i < n; ++i)
                w.Put(size, elements[i], fields);
        };
        array(o.vertices, o.vertexCount, BIN_VERTEX_SIZE, [](Encoder& e, MeshVertex& v) { VertexFields(e, v); });
        array(o.faces, o.faceCount, BIN_FACE_SIZE, [](Encoder& e, MeshFace& f) { FaceFields(e, f); });
        array(o.texVertices, o.texVertexCount, BIN_TEX_VERTEX_SIZE, [](Encoder& e, TexVertex& t) { TexVertexFields(e, t); });
        array(o.texFaces, o.texFaceCount, BIN_TEX_FACE_SIZE, [](Encoder& e, TexFace& t) { TexFaceFields(e, t); });
        // Not a count: this only reuses the 32-bit write. A reference of -1 goes out as
        // 4294967295, and the reader casts it back.
        w.Count(uint32_t(o.materialRef));
    }

    uint32_t cameras = scene.cameras ? scene.cameraCount : 0;
    LogFormat("%s - Escribiendo %d camaras.\n", PREFIX, int(cameras));
    w.Count(cameras);
    for (uint32_t i = 0; i < cameras; ++i) {
        LogFormat("%s - Escribiendo camara [ %d ]\n", PREFIX, int(i));
        const Camera& c = scene.cameras[i];
        // One field list for the key and the samples, matching the reader, which decodes both
        // alike.
        auto key = [](Encoder& e, CameraKey& k) { CameraKeyFields(e, k); };
        w.Put(BIN_CAMERA_KEY_SIZE, c.key, key);
        uint32_t samples = c.samples ? c.sampleCount : 0;
        w.Count(samples);
        for (uint32_t s = 0; s < samples; ++s)
            w.Put(BIN_CAMERA_KEY_SIZE, c.samples[s], key);
    }

    uint32_t lights = scene.lights ? scene.lightCount : 0;
    LogFormat("%s - Escribiendo %d luces.\n", PREFIX, int(lights));
    w.Count(lights);
    for (uint32_t i = 0; i < lights; ++i) {
        LogFormat("%s - Escribiendo luz [ %d ].\n", PREFIX, int(i));
        const Light& l = scene.lights[i];
        auto key = [](Encoder& e, LightKey& k) { LightKeyFields(e, k); };
        w.Put(BIN_LIGHT_KEY_SIZE, l.key, key);
        // Reduced to 0 or 1 and written as a single byte straight after the key, where the reader
        // expects it.
        uint8_t flare = l.hasFlare ? 1 : 0;
        w.Raw(&flare, 1);
        uint32_t samples = l.samples ? l.sampleCount : 0;
        w.Count(samples);
        for (uint32_t s = 0; s < samples; ++s)
            w.Put(BIN_LIGHT_KEY_SIZE, l.samples[s], key);
    }
}

}  // namespace

uint32_t CountMapImages(const Scene& scene)
{
    // Counts map entries, not different images: materials with 1, 0 and 5 textures give 3, and an
    // image used twice counts twice. Without materials the result is 0, which makes Write skip the
    // copy log.
    uint32_t maps = 0;
    for (uint32_t i = 0; scene.materials && i < scene.materialCount; ++i)
        maps += std::min(scene.materials[i].info.textureCount, 2u);  // what a material holds
    return maps;
}

BinReadResult BinSceneFile::Read(const char* fileName, Scene* scene, ReadBudget* shared)
{
    LogFormat("%s - Abriendo fichero BINARIO [ %s ] para lectura.\n", PREFIX, fileName);
    MappedFile mapped;
    if (!mapped.Open(fileName)) {
        LogFormat("%s - ERROR: no se pudo abrir [ %s ].\n", PREFIX, fileName);
        return BinReadResult::CannotOpen;
    }
    ReadBudget own;
    // With a shared budget, several files draw on the same allowance; without one, this file is
    // measured on its own.
    ReadBudget& budget = shared ? *shared : own;
    // Has to come before the reader runs, since the first section already draws on the budget.
    budget.AddFile(mapped.Size());
    SceneReader reader(mapped, scene, budget);
    if (!reader.ReadAll()) {
        fprintf(stderr,
                "tesmar: the BIN scene \"%s\" is damaged or is not a BIN scene: %s (at byte %zu of %zu); "
                "the scene keeps what was read before that\n",
                fileName, reader.Problem().c_str(), reader.ProblemOffset(), mapped.Size());
        LogFormat("%s - ERROR: fichero [ %s ] incompleto o no valido.\n", PREFIX, fileName);
        return BinReadResult::Damaged;
    }
    // Extra bytes lead to a warning only: every section was read, so the result is still Complete.
    if (reader.Left() > 0)
        fprintf(stderr, "tesmar: the BIN scene \"%s\" has %zu bytes after its last light; they are ignored\n", fileName,
                reader.Left());
    return BinReadResult::Complete;
}

bool BinSceneFile::Write(const char* fileName, const Scene& scene)
{
    std::string target = ResolvePath(fileName);
    FILE* copyLog = nullptr;
    // Reset on each call, so afterwards it tells how many images of this scene could not be
    // gathered. Write can return true with a value above 0.
    copyFailures = 0;
    // A scene without images gathers nothing and gets no log.
    if (copyTextures && CountMapImages(scene) > 0) {
        // Appended to the full name, so "a.bin" gets its log in "a.bin.TXT" beside it.
        std::string logName = target + ".TXT";
        copyLog = fopen(logName.c_str(), "w");
        // A missing log does not stop the write; copyLog stays null and the lines are dropped.
        if (!copyLog)
            fprintf(stderr, "tesmar: cannot write the copy log \"%s\": %s\n", logName.c_str(), strerror(errno));
    }
    LogFormat("%s - Abriendo fichero [ %s ] para escritura.\n", PREFIX, fileName);

    FileReplacement replacement;
    file = replacement.Begin(target);
    int error = file ? 0 : replacement.Error();
    if (file) {
        // This 65536-byte buffer must outlive the stream's use of it, and setvbuf has to come
        // before the first write to the stream.
        std::vector<char> buffer(1 << 16);
        setvbuf(file, buffer.data(), _IOFBF, buffer.size());
        RecordWriter writer(file);
        WriteScene(writer, scene, copyTextures != 0, fileName, copyLog, &copyFailures);
        error = writer.error;
        // Commit is tried only after an error-free write, so a partly written scene does not take
        // the target's place. Its own failure is reported like a write error.
        if (error == 0 && !replacement.Commit())
            error = replacement.Error();
        replacement.Abandon();  // closes the stream before its buffer goes
        // The stream is closed by now, so the member must not go on pointing to it.
        file = nullptr;
    }
    if (copyLog)
        fclose(copyLog);
    if (error != 0) {
        fprintf(stderr, "tesmar: cannot write the BIN scene \"%s\": %s; the file was left as it was\n", target.c_str(),
                strerror(error));
        return false;
    }
    return true;
}

bool BinSceneFile::CopyTexture(const char* source, const char* destination, bool binary, int* error)
{
    // Gives the code below a place to store the error when the caller passed null, so that it
    // needs no further test.
    int ignored = 0;
    if (!error)
        error = &ignored;
    *error = 0;
    // The source is opened before the destination, so a missing image does not leave an empty file
    // behind.
    FILE* in = OpenDataFile(source, binary ? "rb" : "r");
    if (!in) {
        *error = errno;
        LogLine("[ERROR] (normalizando...) Fichero origen no se pudo abrir.\n");
        return false;
    }
    // "x": an existing destination is never opened, so never truncated.
    FILE* out = OpenDataFile(destination, binary ? "wbx" : "wx");
    if (!out) {
        *error = errno;
        LogLine("[ERROR] (normalizando...) Fichero destino no se pudo abrir.\n");
        fclose(in);
        return false;
    }
    char block[2048];
    bool ok = true;
    size_t n;
    // Each round writes just what was read: 5000 bytes go out as 2048, 2048 and 904. The loop ends
    // on a short write or when nothing more is read, and only ferror tells a read error from the
    // end of the file.
    while (ok && (n = fread(block, 1, sizeof block, in)) > 0)
        ok = fwrite(block, 1, n, out) == n;
    // errno is picked up before the fclose calls, which could change it.
    if (!ok || ferror(in))
        *error = errno ? errno : EIO;
    ok = ok && !ferror(in);
    fclose(in);
    // Buffered data may reach the disk only here, so a full disk can show up first in this call.
    // An earlier error is kept, because ok is already false then.
    if (fclose(out) != 0 && ok) {
        *error = errno;
        ok = false;
    }
    // A partial copy left behind would be taken for another image by the next GatherImage, which
    // would then refuse to copy. This point is reached only after this call has created the
    // destination, so a file that was there before is not removed.
    if (!ok)
        remove(ResolvePath(destination).c_str());
    return ok;
}
