/*
 * Loads an ASE text scene into a Scene. Read maps the file, lets CountNodes count the object,
 * camera and light sections to size the scene's arrays, then walks the tokens and hands each known
 * section to its reader, which fills local records and stores them in the scene. The section
 * readers share one reading position, `file`, and the allowances `entriesLeft` and `budget`, which
 * hold announced counts to what the text and the memory permit. The *SCENE section has to come
 * before the cameras and lights, because their tracks are sized from its last frame.
 */
#include "scene/ase_reader.h"

#include "platform/exit.h"
#include "platform/fixed_name.h"
#include "platform/log.h"
#include "scene/ase_scanner.h"
#include "scene/scene.h"
#include "scene/record_costs.h"
#include "scene/scene_arrays.h"

#include <cstdarg>
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

using namespace std::string_view_literals;

namespace {

// Every entry of a counted array (a vertex, face, texture vertex or texture
// face line, a material block) takes at least 10 characters of text, so a
// text of n bytes cannot fill more than n / 10 of them, all arrays together.
const size_t MIN_ENTRY_BYTES = 10;

// What each counted record costs, the scene set-up's copies included.
const size_t VERTEX_BYTES = SCENE_VERTEX_BYTES;
const size_t FACE_BYTES = SCENE_FACE_BYTES;
// Room set aside per frame of a camera or light track.
const size_t TRACK_RECORD_BYTES = sizeof(CameraKey) > sizeof(LightKey) ? sizeof(CameraKey) : sizeof(LightKey);

// The messages of cuts shown one by one; the rest are counted.
const uint32_t CUTS_SHOWN = 5;

// fgets limits of the lines the reader passes over.
const size_t LINE_LIMIT = 150;

// "%f %f %f" of a file point (x, y, z) into an engine point (x, z, -y).
// Values that do not match keep what the engine point held.
ASE_INLINE void ReadPoint(AseScanner& s, float point[3])
{
    // The file point "1 2 3" becomes (1, 3, -2). Each value is stored as soon as it matches, so "1
    // 2" alone sets x and z and leaves the engine's y as it was.
    float v;
    if (!s.ScanFloat(&v))
        return;
    point[0] = v;
    if (!s.ScanFloat(&v))
        return;
    point[2] = -v;
    if (s.ScanFloat(&v))
        point[1] = v;
}


// ReadPoint into `point`, then `copy` = `point`, without reading `point`
// back when all three values match (a load of values stored a moment before
// waits for them, and the old values may be far from the cache).
ASE_INLINE void ReadPointAndCopy(AseScanner& s, float point[3], float copy[3])
{
    // The nested tests fall outwards: a missing third value still stores z and x, a missing second
    // stores x alone. The memcpy then brings the values that did not match into `copy` too, so
    // both points end up equal in every case.
    float x, y, z;
    if (s.ScanFloat(&x)) {
        if (s.ScanFloat(&y)) {
            if (s.ScanFloat(&z)) {
                point[0] = copy[0] = x;
                point[1] = copy[1] = z;
                point[2] = copy[2] = -y;
                return;
            }
            point[2] = -y;
        }
        point[0] = x;
    }
    memcpy(copy, point, 3 * sizeof(float));
}

// Folds ASCII letters only and uses no locale: 'S' (0x53) gets bit 0x20 and compares as 's'
// (0x73). Other bytes must match exactly.
bool EqualsIgnoreCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = char(x | 0x20);
        if (y >= 'A' && y <= 'Z')
            y = char(y | 0x20);
        if (x != y)
            return false;
    }
    return true;
}

// The keys of a *GEOMOBJECT section the reader acts on.
enum class GeomKey {
    Other,
    Vertex,
    Face,
    TexVertex,
    TexFace,
    FaceNormal,
    NodeName,
    VertexCount,
    FaceCount,
    TexVertexCount,
    TexFaceCount,
    MaterialRef,
    Position,
};

// The records of an object's arrays the reader updates in place, checked
// once per array (when it is created) instead of per record.
struct MeshRoom {
    // A snapshot, not a view: it must be taken again after each array is created, as the count
    // keys of ReadGeomObject do. An index is compared as uint32_t, so a negative one turns huge
    // and fails the same single test.
    uint32_t vertices, faces, texVertices, texFaces;
    explicit MeshRoom(const GeomObject& object)
        : vertices(object.VertexRoom()), faces(object.FaceRoom()), texVertices(object.TexVertexRoom()),
          texFaces(object.TexFaceRoom())
    {
    }
};

// By length first: most tokens of a mesh are told apart without a compare.
GeomKey ClassifyGeomKey(std::string_view t)
{
    // The length includes the '*', and a new key must go under the case of its exact length or it
    // will not be found. Whole tokens are compared, so *MESH_FACENORMAL is not mistaken for
    // *MESH_FACE.
    switch (t.size()) {
    case 7:
        return t == "*TM_POS"sv ? GeomKey::Position : GeomKey::Other;
    case 10:
        return t == "*MESH_FACE"sv ? GeomKey::Face : t == "*NODE_NAME"sv ? GeomKey::NodeName : GeomKey::Other;
    case 11:
        return t == "*MESH_TVERT"sv   ? GeomKey::TexVertex
               : t == "*MESH_TFACE"sv ? GeomKey::TexFace
                                      : GeomKey::Other;
    case 12:
        return t == "*MESH_VERTEX"sv ? GeomKey::Vertex : GeomKey::Other;
    case 13:
        return t == "*MATERIAL_REF"sv ? GeomKey::MaterialRef : GeomKey::Other;
    case 14:
        return t == "*MESH_NUMFACES"sv ? GeomKey::FaceCount : GeomKey::Other;
    case 15:
        return t == "*MESH_NUMVERTEX"sv ? GeomKey::VertexCount : GeomKey::Other;
    case 16:
        return t == "*MESH_FACENORMAL"sv  ? GeomKey::FaceNormal
               : t == "*MESH_NUMTVERTEX"sv ? GeomKey::TexVertexCount
               : t == "*MESH_NUMTVFACES"sv ? GeomKey::TexFaceCount
                                           : GeomKey::Other;
    default:
        return GeomKey::Other;
    }
}

}  // namespace

AseReader::AseReader() : file(new AseScanner()) {}

AseReader::~AseReader()
{
    // Close ends in Rewind, which assigns through `file`, so the scanner may be deleted only
    // afterwards.
    Close();
    delete file;
}

void AseReader::Rewind()
{
    *file = mapped.Data() ? AseScanner(mapped.Data(), mapped.Data() + mapped.Size()) : AseScanner();
}

bool AseReader::Open(const char* fileName)
{
    // Drops an earlier mapping first. When the new file cannot be mapped, the scanner stays as
    // Close left it.
    Close();
    if (!mapped.Open(fileName))
        return false;
    Rewind();
    return true;
}

void AseReader::Close()
{
    // The mapping goes first, then Rewind builds the scanner anew from what `mapped` holds, so
    // that it does not keep a position in text that is gone.
    mapped.Close();
    Rewind();
}

void AseReader::ReportCut(bool limited, const char* format, ...)
{
    // Only limited messages count towards CUTS_SHOWN; an unlimited one is printed regardless and
    // leaves the counter alone. With 8 limited cuts, 5 are printed and Read sums up the other 3 at
    // its end.
    if (limited && ++cutsReported > CUTS_SHOWN)
        return;
    char what[256];
    va_list args;
    va_start(args, format);
    vsnprintf(what, sizeof what, format, args);
    va_end(args);
    fprintf(stderr, "tesmar: %s: %s\n", name, what);
}

// Cuts an announced count to what can follow it: the smallest of the count, the entries the text
// after `at` has room for, the entries not yet given to other arrays, and what the budget grants.
// In a 10000-byte file with the count at offset 2000, at most 800 entries pass, and only 300 if
// earlier arrays have used 700 of the file's 1000.
uint32_t AseReader::BoundedCount(int32_t count, size_t at, size_t recordBytes, const char* key)
{
    uint32_t n = uint32_t(count);  // a negative count is a huge one
    size_t rest = at < mapped.Size() ? (mapped.Size() - at) / MIN_ENTRY_BYTES : 0;
    size_t most = rest < entriesLeft ? rest : entriesLeft;
    uint32_t kept = n < most ? n : uint32_t(most);
    kept = budget->Take(kept, recordBytes);
    // The allowance is shared by the whole file, so many arrays that would each fit alone still
    // cannot add up to more than the text could hold.
    entriesLeft -= kept;
    if (kept != n) {
        LogFormat("]> ** AVISO ** Cuenta %d imposible en un fichero de %zu bytes: se reduce a %u.\n", count,
                  mapped.Size(), kept);
        ReportCut(true, "%s %d cut to %u: the file cannot hold more", key, count, kept);
    }
    return kept;
}

// The sections were really found in the text, so their number needs no bound from the file size,
// only one from the memory budget. The flag set on a cut lets the section readers drop the surplus
// without a further message.
uint32_t AseReader::SectionCount(uint32_t count, size_t recordBytes, const char* key)
{
    uint32_t kept = budget->Take(count, recordBytes);
    if (kept != count) {
        sectionsCut = true;
        ReportCut(true, "%u %s sections, only the first %u kept: more memory than the production's files may cost", count, key, kept);
    }
    return kept;
}

uint32_t AseReader::TrackSlots(int32_t lastFrame)
{
    // Frames run from 0 to lastFrame inclusive, so 100 needs 101 slots. The sum is made in 64 bits
    // because the largest int32_t plus 1 would overflow; a last frame of -1 or less gives no
    // track.
    int64_t wanted = int64_t(lastFrame) + 1;
    if (wanted <= 0)
        return 0;
    // Every camera or light allocates its track once, at one of the track
    // keys CountNodes counted: room is set aside for all those tracks at
    // once, so that every track sized from the same last frame gets the same
    // length, cut or not.
    if (uint64_t(wanted) > trackFrames) {
        // CountNodes sets announcedTracks to at least 1, so the division below is never by zero.
        const size_t perFrame = announcedTracks * TRACK_RECORD_BYTES;
        // Frames already paid for, plus those the remaining budget can pay for in all tracks at
        // once. With 200 bytes per frame and 20000 bytes left, 100 more frames are possible.
        uint64_t most = trackFrames + budget->LeftAboveReserve() / perFrame;
        uint64_t frames = uint64_t(wanted);
        if (frames > MAX_TRACK_FRAMES)
            frames = MAX_TRACK_FRAMES;
        if (frames > most)
            frames = most;
        // With the budget spent, `most` equals trackFrames and nothing further is taken. Otherwise
        // only the difference is charged, since the earlier frames were paid for by an earlier
        // call.
        if (frames > trackFrames) {
            budget->Take(uint32_t(frames - trackFrames), perFrame);
            trackFrames = uint32_t(frames);
        }
    }
    uint32_t slots = uint64_t(wanted) > trackFrames ? trackFrames : uint32_t(wanted);
    // One message stands for all tracks of the file, and it does not use up one of the messages
    // counted against CUTS_SHOWN.
    if (uint64_t(wanted) != slots && !tracksCutReported) {
        tracksCutReported = true;
        LogFormat("]> ** AVISO ** Ultimo frame %d demasiado grande: la animacion se limita a %u muestras.\n",
                  lastFrame, slots);
        ReportCut(false, "last frame %d: every animation track cut to %u frames (%zu tracks announced)", lastFrame, slots,
                  announcedTracks);
    }
    return slots;
}

// Reads one file from start to end; a file that cannot be opened ends the program through
// ExitDemo. With `shared`, several files draw on one memory budget; with null, this read gets a
// fresh budget of its own.
void AseReader::Read(const char* fileName, Scene* scene, ReadBudget* shared)
{
    LogLine("\n======================================== LECTOR ASE v0.5\n"
            "]> Comenzada la lectura del fichero .ASE\n");
    LogFormat("]> LEYENDO FICHERO ASE: [ %s ]\n", fileName);
    // Set before anything can report a cut, since ReportCut prints it. Only the pointer is kept,
    // which is why it is cleared again at the end of the read.
    name = fileName;
    if (!Open(fileName)) {
        LogFormat("]> ** ERROR ** El fichero [ %s ] no se encuentra. **\n", fileName);
        fprintf(stderr, "tesmar: cannot open the ASE scene \"%s\"\n", fileName);
        ExitDemo(EXIT_MISSING_FILE);
    }

    // The allowances and cut flags start afresh for each file and must be set before CountNodes,
    // which already draws on the budget when it sizes the arrays.
    ownBudget = ReadBudget();
    budget = shared ? shared : &ownBudget;
    budget->AddFile(mapped.Size());
    entriesLeft = mapped.Size() / MIN_ENTRY_BYTES;
    trackFrames = 0;
    announcedTracks = 0;
    tracksCutReported = false;
    sectionsCut = false;
    cutsReported = 0;
    CountNodes(scene);  // works on the text, not on the reading position

    for (;;) {
        std::string_view token = file->Token();
        if (token.empty())
            break;
        // Values, names and braces are passed over here. This also swallows closing braces that a
        // section reader leaves behind, as ReadLight does after a track.
        if (token[0] != '*')
            continue;
        if (token == "*GEOMOBJECT"sv)
            ReadGeomObject(scene);
        else if (token == "*MATERIAL_LIST"sv)
            ReadMaterials(scene);
        else if (token == "*CAMERAOBJECT"sv)
            ReadCamera(scene);
        else if (token == "*LIGHTOBJECT"sv)
            ReadLight(scene);
        else if (token == "*SCENE"sv)
            ReadSceneInfo(scene);
    }

    LogFormat("\n Leidos: %d Objetos - %d Materiales - %d Camaras - %d Luces.", int(scene->ObjectCount()),
              int(scene->MaterialCount()), int(scene->CameraCount()), int(scene->LightCount()));
    LogLine("\n FINALIZADA LA CARGA DEL FICHERO ASE.\n\n");
    if (cutsReported > CUTS_SHOWN)
        fprintf(stderr, "tesmar: %s: %u more cuts of the same kind\n", name, cutsReported - CUTS_SHOWN);
    Close();
    name = "";
    // The shared budget belongs to the caller, so the reader does not keep pointing at it after
    // the read.
    budget = &ownBudget;
}

namespace {

// Where the next '*' not followed by 'M' is, from p on, or end. Mesh lists
// put one or more '*' on every line, always before 'M' (*MESH_...): the
// section and track keys are among the few others. Byte by byte, and 64
// bytes at a time where the processor has AVX2 (then as fast as memchr).
const char* FindStarNotBeforeMByByte(const char* p, const char* end)
{
    // A '*' in the last byte counts as a hit, and testing for the end first keeps p[1] from
    // reading beyond the text.
    for (; p < end; ++p)
        if (*p == '*' && (p + 1 == end || p[1] != 'M'))
            return p;
    return end;
}

#if defined(__x86_64__) && defined(__GNUC__)
// Where this is not defined, #if takes it as 0 and only the byte search is built.
#define ASE_HAVE_AVX2_SCAN 1
// The attribute allows AVX2 instructions in this function alone, so it may be called only once the
// processor is known to have them; FindStarNotBeforeM checks that.
__attribute__((target("avx2"))) const char* FindStarNotBeforeMAvx2(const char* p, const char* end)
{
    const __m256i star = _mm256_set1_epi8('*');
    const __m256i m = _mm256_set1_epi8('M');
    // Bit i of the result is set when q[i] is '*' and q[i + 1] is not 'M'. The second load is
    // shifted by one byte, so a call reads 33 bytes. The lambda is a function of its own and needs
    // the target attribute too.
    auto hits32 = [&](const char* q) __attribute__((target("avx2"))) {
        __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
        __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + 1));
        return uint32_t(_mm256_movemask_epi8(_mm256_andnot_si256(_mm256_cmpeq_epi8(w, m), _mm256_cmpeq_epi8(v, star))));
    };
    // A round tests 64 positions, and the last of them looks at the byte after it, hence 65 bytes.
    while (end - p >= 65) {
        // The first block fills the low half and the second the high half, so the lowest set bit
        // is the earliest hit: a star at p + 40 gives bit 40. The second mask is widened before
        // the shift, which would otherwise exceed its 32 bits. The zero test must precede
        // __builtin_ctzll, which is undefined for 0.
        uint64_t hits = hits32(p) | uint64_t(hits32(p + 32)) << 32;
        if (hits)
            return p + __builtin_ctzll(hits);
        // Steps over the 64 tested positions only; the lookahead byte is tested itself in the next
        // round.
        p += 64;
    }
    return FindStarNotBeforeMByByte(p, end);
}
#endif

const char* FindStarNotBeforeM(const char* p, const char* end)
{
#if ASE_HAVE_AVX2_SCAN
    // The processor is asked once, at the first call, and the answer is kept.
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2)
        return FindStarNotBeforeMAvx2(p, end);
#endif
    return FindStarNotBeforeMByByte(p, end);
}

}  // namespace

// Must count sections by the same token rule as the loop in Read. A section missed here would find
// no slot later, and one counted too often would leave a slot unfilled.
void AseReader::CountNodes(Scene* scene)
{
    // One pass over the text, from one '*' that can start a key to the next
    // (see FindStarNotBeforeM). A section key counts when its '*' starts a token
    // (a blank before it, or a run of non-blanks before it that is a whole
    // number of maximal tokens, since longer runs are cut into pieces of
    // MAX_TOKEN) and a blank or the end follows it. The track keys count
    // wherever they occur, as a search of the text for them finds them.
    static const std::string_view keys[3] = {"*GEOMOBJECT"sv, "*CAMERAOBJECT"sv, "*LIGHTOBJECT"sv};
    static const std::string_view trackKeys[2] = {"*CONTROL_POS_TRACK"sv, "*CAMERA_ANIMATION"sv};
    uint32_t found[3] = {0, 0, 0};
    size_t tracks = 0;
    const char* text = mapped.Data();
    const char* end = text + mapped.Size();
    const char* runFrom = text;     // a run of non-blanks known to start here...
    const char* runKnownTo = text;  // ...and to go on without a blank up to here
    for (const char* star = FindStarNotBeforeM(text, end); star < end; star = FindStarNotBeforeM(star + 1, end)) {
        size_t room = size_t(end - star);
        for (std::string_view key : trackKeys)
            if (room >= key.size() && memcmp(star, key.data(), key.size()) == 0)
                ++tracks;
        for (int k = 0; k < 3; ++k) {
            size_t n = keys[k].size();
            if (room < n || memcmp(star, keys[k].data(), n) != 0)
                continue;
            // The text goes on after the key, as in "*LIGHTOBJECTS", so it is another word. No
            // other section key can match at the same star, hence break and not continue.
            if (room != n && !AseScanner::IsBlank(star[n]))
                break;
            if (star != text && !AseScanner::IsBlank(star[-1])) {
                const char* q = star;
                // Walks back to the start of the run, but not past the part already known to be
                // free of blanks. A long run holding many keys is therefore not walked again for
                // each of them.
                while (q > runKnownTo && !AseScanner::IsBlank(q[-1]))
                    --q;
                // If the walk stopped at runKnownTo without meeting a blank, the run is the one
                // seen before and starts at runFrom; otherwise it starts at q.
                const char* start = (q == runKnownTo && q != text && !AseScanner::IsBlank(q[-1])) ? runFrom : q;
                runFrom = start;
                runKnownTo = star;
                // In "abc*GEOMOBJECT" the star is 3 characters into its run, so the scanner
                // returns one longer token and the section does not count. At a distance of
                // exactly MAX_TOKEN the run is cut just before the star and it does.
                if (size_t(star - start) % AseScanner::MAX_TOKEN != 0)
                    break;
            }
            ++found[k];
            break;
        }
    }
    // At least 1, because TrackSlots divides by a size made from it.
    announcedTracks = tracks == 0 ? 1 : tracks;
    // The three calls draw on one budget, so when memory is short the cameras are served first,
    // then the objects, then the lights.
    scene->InitCameras(SectionCount(found[1], sizeof(Camera), "*CAMERAOBJECT"));
    scene->InitObjects(SectionCount(found[0], SCENE_OBJECT_BYTES, "*GEOMOBJECT"));
    scene->InitLights(SectionCount(found[2], sizeof(Light), "*LIGHTOBJECT"));
    objectsStored = 0;
    camerasStored = 0;
    lightsStored = 0;
}

void AseReader::ReadSceneInfo(Scene* scene)
{
    LogLine("]> - CARGANDO PARAMETROS ESCENA.\n");
    SceneInfo info;
    for (;;) {
        std::string_view token = file->Token();
        // The first "}" ends the section; depth is not counted, so a nested block would end it
        // early. Keys that did not occur leave the defaults of SceneInfo in place.
        if (token.empty() || token == "}"sv)
            break;
        if (token == "*SCENE_LASTFRAME"sv)
            file->ScanInt(&info.lastFrame);
        else if (token == "*SCENE_FRAMESPEED"sv)
            file->ScanInt(&info.frameSpeed);
        else if (token == "*SCENE_TICKSPERFRAME"sv)
            file->ScanInt(&info.ticksPerFrame);
        else if (token == "*SCENE_BACKGROUND_STATIC"sv)
            file->ScanFloats(info.background, 3);
        else if (token == "*SCENE_AMBIENT_STATIC"sv)
            file->ScanFloats(info.ambient, 3);
    }
    scene->SetInfo(info);
}

void AseReader::ReadMaterials(Scene* scene)
{
    LogLine("]> - CARGANDO MATERIALES.\n");
    // The search does not look at braces and also takes in the list's opening "{", so the depth
    // counted for each material below starts outside its own block. Without a count the scene's
    // materials are left untouched.
    for (;;) {
        std::string_view token = file->Token();
        if (token.empty())
            return;
        if (token == "*MATERIAL_COUNT"sv)
            break;
    }
    int32_t count = 0;
    file->ScanInt(&count);
    uint32_t materials = BoundedCount(count, file->Offset(mapped.Data()), sizeof(Material), "*MATERIAL_COUNT");
    scene->InitMaterials(materials);

    // Each round reads up to the brace that closes one material. Keys count at whatever depth they
    // stand, so a key repeated in a nested block replaces the value read before it.
    for (uint32_t m = 0; m < materials; ++m) {
        Material material;
        MaterialInfo props;
        uint32_t storage = m;  // until the file gives the material's number
        int depth = 0;
        bool sawToken = false;
        bool listClosed = false;
        bool mapsFull = false;  // a third *BITMAP came: the map keys after it are not ours
        for (;;) {
            std::string_view token = file->Token();
            if (token.empty())
                break;
            sawToken = true;
            if (token == "{"sv) {
                ++depth;
            } else if (token == "}"sv) {
                if (depth == 0) {
                    // The list closed with fewer materials than it announced.
                    listClosed = true;
                    break;
                }
                if (--depth == 0)
                    break;
            } else if (token[0] != '*') {
                continue;
            } else if (token == "*MATERIAL"sv) {
                int32_t number;
                // The file's number decides the slot, not the order: "*MATERIAL 5" goes to slot 5
                // even when it comes third.
                if (file->ScanInt(&number)) {
                    props.number = number;
                    storage = uint32_t(number);
                }
            } else if (token == "*MATERIAL_NAME"sv) {
                char name[100];
                file->QuotedString(name, sizeof name);
                CopyName(props.name, sizeof props.name, name);
            } else if (token == "*MATERIAL_AMBIENT"sv) {
                file->ScanFloats(props.ambient, 3);
            } else if (token == "*MATERIAL_DIFFUSE"sv) {
                file->ScanFloats(props.diffuse, 3);
            } else if (token == "*MATERIAL_SPECULAR"sv) {
                file->ScanFloats(props.specular, 3);
            } else if (token == "*MATERIAL_SHINESTRENGTH"sv) {
                float s;
                if (file->ScanFloat(&s))
                    props.shininess = 127.0f - s;
            } else if (token == "*MATERIAL_TWOSIDED"sv) {
                props.twoSided = 1;
            } else if (token == "*MATERIAL_TRANSPARENCY"sv) {
                float t;
                if (file->ScanFloat(&t)) {
                    // A transparency of 0.25 gives an alpha of 0.75 in all three colours. The
                    // colour keys read three values and leave the fourth alone, so the order of
                    // the keys does not matter.
                    float alpha = 1.0f - t;
                    props.ambient[3] = alpha;
                    props.diffuse[3] = alpha;
                    props.specular[3] = alpha;
                }
            } else if (token == "*MATERIAL_SELFILLUM"sv) {
                float s;
                if (file->ScanFloat(&s))
                    props.selfIllum[0] = props.selfIllum[1] = props.selfIllum[2] = s;
            } else if (token == "*BITMAP"sv) {
                char name[100];
                file->QuotedString(name, sizeof name);
                // The first two bitmaps become maps 0 and 1. From the third on, mapsFull makes the
                // map keys below ignore their values, which would otherwise change map 1.
                if (!mapsFull && props.textureCount < 2) {
                    Texture map;
                    CopyName(map.fileName, sizeof map.fileName, name);
                    material.SetMap(int(props.textureCount), map);
                    ++props.textureCount;
                } else {
                    mapsFull = true;
                }
            } else if (token == "*MAP_TYPE"sv) {
                std::string_view type = file->Token();
                if (!mapsFull && props.textureCount > 0) {
                    // A type belongs to the bitmap read last, so it must follow its *BITMAP. The
                    // map is fetched, changed and put back as a whole.
                    int i = int(props.textureCount) - 1;
                    Texture map = material.GetMap(i);
                    map.sphereMap = EqualsIgnoreCase(type, "Spherical"sv) ? 1 : 0;
                    material.SetMap(i, map);
                }
            } else if (token.size() == 13 && token.substr(0, 5) == "*UVW_"sv) {
                // The length and prefix test lets through other 13-character *UVW_ keys as well;
                // those give -1 and their value is skipped as an ordinary token.
                int which = token == "*UVW_U_TILING"sv   ? 0
                            : token == "*UVW_V_TILING"sv ? 1
                            : token == "*UVW_U_OFFSET"sv ? 2
                            : token == "*UVW_V_OFFSET"sv ? 3
                                                          : -1;
                float v;
                if (which >= 0 && file->ScanFloat(&v) && !mapsFull && props.textureCount > 0) {
                    int i = int(props.textureCount) - 1;
                    Texture map = material.GetMap(i);
                    // The V offset changes sign on the way in, the other three do not: 0.25 in the
                    // file is kept as -0.25.
                    if (which == 0)
                        map.uTiling = v;
                    else if (which == 1)
                        map.vTiling = v;
                    else if (which == 2)
                        map.uOffset = v;
                    else
                        map.vOffset = -v;
                    material.SetMap(i, map);
                }
            }
        }
        // Nothing is stored when the list closed early or the text ended before this material
        // began. A material cut off in the middle is stored with what was read.
        if (listClosed || !sawToken)
            break;
        material.SetInfo(props);
        scene->SetMaterial(storage, material);
    }
}

void AseReader::ReadGeomObject(Scene* scene)
{
    LogLine("]> - CARGANDO OBJETO.\n");
    // A local copy of the position stays in a register through the
    // object's hundreds of thousands of values.
    AseScanner s = *file;
    GeomObject object;
    // Stays -1 when the section has no readable *MATERIAL_REF.
    object.SetMaterialRef(-1);
    // Starts at 1, so the object's own "{" makes 2 and nested blocks 3 or more; the brace that
    // brings it back to 1 closes the object.
    int depth = 1;
    bool named = false;
    // The last key and its kind: the lists repeat one key line after line.
    AseScanner::Repeat lastKey;
    GeomKey lastKind = GeomKey::Other;
    // Kept apart from lastKey, so the vertex normal lines do not displace the key that the main
    // loop expects to repeat.
    AseScanner::Repeat lastVertexNormal;
    std::string_view lastFaceTail;
    MeshRoom room(object);
    for (;;) {
        bool same;
        std::string_view token = s.TokenRepeating(&lastKey, &same);
        GeomKey kind = lastKind;
        // When the key repeats, lastKind is still right and the classification is skipped. That
        // holds only while lastKey and lastKind describe the same token, so lastKey is cleared for
        // braces and values, which do not update lastKind.
        if (!same) {
            if (token.empty())
                break;  // truncated: keep what was read
            if (token.size() == 1 || token[0] != '*')
                lastKey = AseScanner::Repeat();  // only keys are taken again
            if (token.size() == 1) {
                if (token[0] == '{') {
                    ++depth;
                } else if (token[0] == '}') {
                    if (--depth == 1)
                        break;
                }
                continue;
            }
            if (token[0] != '*')
                continue;
            kind = ClassifyGeomKey(token);
            lastKind = kind;
        }

        switch (kind) {
        case GeomKey::Vertex: {
            int32_t index;
            if (s.ScanInt(&index)) {
                if (uint32_t(index) < room.vertices) {
                    ReadPoint(s, object.vertices[uint32_t(index)].position);
                } else {
                    // Taken when the index is outside the array, negative ones included. The
                    // access then goes through GetVertex and SetVertex, and the values are
                    // consumed from the text just as on the direct path.
                    MeshVertex vertex = object.GetVertex(uint32_t(index));
                    ReadPoint(s, vertex.position);
                    object.SetVertex(uint32_t(index), vertex);
                }
            }
            break;
        }
        case GeomKey::Face: {
            int32_t index;
            bool haveIndex = s.ScanInt(&index);
            // In "*MESH_FACE 12: A: 0 B: 1 C: 2" the colon follows the index directly, and the
            // blanks after it must go before the 'A' can match.
            if (haveIndex && s.Match(':'))
                s.SkipBlanks();
            auto readCorners = [&](MeshFace& face) ASE_INLINE_LAMBDA {
                static const char corner[3] = {'A', 'B', 'C'};
                for (int k = 0; k < 3; ++k) {
                    if (k > 0)
                        s.SkipBlanks();
                    // Stops at the first part that does not match; the corners after it keep the
                    // indices they had.
                    if (!s.Match(corner[k]) || !s.Match(':') || !s.ScanInt(&face.vertexIndex[k]))
                        break;
                }
                LinkFaceCorners(face, object.vertices, object.vertexCount);
            };
            if (haveIndex && uint32_t(index) < room.faces) {
                readCorners(object.faces[uint32_t(index)]);
            } else {
                // Without an index the corners are read into a face that is thrown away, only to
                // move past the text.
                MeshFace face = haveIndex ? object.GetFace(uint32_t(index)) : MeshFace();
                readCorners(face);
                if (haveIndex)
                    object.SetFace(uint32_t(index), face);
            }
            // The edge flags, smoothing group and material id: none is read.
            static const std::string_view faceKeys[2] = {"*MESH_SMOOTHING"sv, "*MESH_MTLID"sv};
            s.SkipIgnorableRestOfLine(faceKeys, 2, &lastFaceTail);
            break;
        }
        case GeomKey::TexVertex: {
            int32_t index;
            bool haveIndex = s.ScanInt(&index);
            if (haveIndex && uint32_t(index) < room.texVertices) {
                TexVertex& vertex = object.texVertices[uint32_t(index)];
                if (s.ScanFloat(&vertex.u))
                    s.ScanFloat(&vertex.v);  // w stays in the text and is skipped as a token
                break;
            }
            TexVertex vertex = haveIndex ? object.GetTexVertex(uint32_t(index)) : TexVertex();
            // Starts from the present values, so a coordinate that does not match is written back
            // unchanged.
            float uv[2] = {vertex.u, vertex.v};
            s.ScanFloats(uv, 2);
            if (haveIndex) {
                vertex.u = uv[0];
                vertex.v = uv[1];
                object.SetTexVertex(uint32_t(index), vertex);
            }
            break;
        }
        case GeomKey::TexFace: {
            int32_t index;
            bool haveIndex = s.ScanInt(&index);
            auto readCorners = [&](TexFace& face) ASE_INLINE_LAMBDA {
                // Texture faces list three plain numbers without corner letters; the work is done
                // in the loop condition, which ends at the first number that fails.
                for (int k = 0; k < 3 && s.ScanInt(&face.vertexIndex[k]); ++k) {
                }
                LinkFaceCorners(face, object.texVertices, object.texVertexCount);
            };
            if (haveIndex && uint32_t(index) < room.texFaces) {
                readCorners(object.texFaces[uint32_t(index)]);
            } else {
                TexFace face = haveIndex ? object.GetTexFace(uint32_t(index)) : TexFace();
                readCorners(face);
                if (haveIndex)
                    object.SetTexFace(uint32_t(index), face);
            }
            break;
        }
        case GeomKey::FaceNormal: {
            int32_t index;
            bool haveFace = s.ScanInt(&index);
            if (haveFace)
                s.SkipBlanks();
            // The face normal line and the three vertex normal lines after it.
            auto readNormals = [&](MeshFace& face) ASE_INLINE_LAMBDA {
                ReadPoint(s, face.normal);
                s.SkipLine(LINE_LIMIT);
                // Line k after the face normal belongs to corner k, whichever vertex it names. The
                // corner keeps its own normal, while the vertex normal is overwritten by each face
                // that shares the vertex and ends with the last one read.
                for (int k = 0; k < 3 && !s.AtEnd(); ++k) {
                    bool same;
                    s.TokenRepeating(&lastVertexNormal, &same);  // *MESH_VERTEXNORMAL, taken on trust
                    int32_t vertexIndex;
                    bool haveVertex = s.ScanInt(&vertexIndex);
                    float* corner = face.cornerNormal[k];
                    if (haveVertex && uint32_t(vertexIndex) < room.vertices) {
                        ReadPointAndCopy(s, object.vertices[uint32_t(vertexIndex)].normal, corner);
                    } else if (haveVertex) {
                        // A vertex outside the array takes the slow path through GetVertex and
                        // SetVertex; the corner still receives the normal.
                        MeshVertex vertex = object.GetVertex(uint32_t(vertexIndex));
                        ReadPoint(s, vertex.normal);
                        object.SetVertex(uint32_t(vertexIndex), vertex);
                        memcpy(corner, vertex.normal, 3 * sizeof(float));
                    } else {
                        ReadPoint(s, corner);
                    }
                    s.SkipLine(LINE_LIMIT);
                }
                LinkFaceCorners(face, object.vertices, object.vertexCount);
            };
            if (haveFace && uint32_t(index) < room.faces) {
                readNormals(object.faces[uint32_t(index)]);
            } else {
                MeshFace face = haveFace ? object.GetFace(uint32_t(index)) : MeshFace();
                readNormals(face);
                if (haveFace)
                    object.SetFace(uint32_t(index), face);
            }
            break;
        }
        case GeomKey::NodeName: {
            // Only the first *NODE_NAME names the object; later ones in its nested blocks are
            // passed over.
            if (!named) {
                char name[100];
                s.QuotedString(name, sizeof name);
                object.SetName(name);
                named = true;
            }
            break;
        }
        case GeomKey::VertexCount: {
            int32_t count = 0;
            // A missing number counts as 0. The offset is asked of `s`, because *file still stands
            // where the section began until the loop is over.
            s.ScanInt(&count);
            object.InitVertices(BoundedCount(count, s.Offset(mapped.Data()), VERTEX_BYTES, "*MESH_NUMVERTEX"));
            // The array has just been created, so the old room no longer describes it; the other
            // three counts do the same.
            room = MeshRoom(object);
            break;
        }
        case GeomKey::FaceCount: {
            int32_t count = 0;
            s.ScanInt(&count);
            object.InitFaces(BoundedCount(count, s.Offset(mapped.Data()), FACE_BYTES, "*MESH_NUMFACES"));
            room = MeshRoom(object);
            break;
        }
        case GeomKey::TexVertexCount: {
            int32_t count = 0;
            s.ScanInt(&count);
            object.InitTexVertices(BoundedCount(count, s.Offset(mapped.Data()), sizeof(TexVertex), "*MESH_NUMTVERTEX"));
            room = MeshRoom(object);
            break;
        }
        case GeomKey::TexFaceCount: {
            int32_t count = 0;
            s.ScanInt(&count);
            object.InitTexFaces(BoundedCount(count, s.Offset(mapped.Data()), sizeof(TexFace), "*MESH_NUMTVFACES"));
            room = MeshRoom(object);
            break;
        }
        case GeomKey::MaterialRef: {
            int32_t ref;
            if (s.ScanInt(&ref))
                object.SetMaterialRef(ref);
            break;
        }
        case GeomKey::Position: {
            // Read past and dropped: unlike a camera or a light, an object takes no position from
            // *TM_POS.
            float unused[3];
            s.ScanFloats(unused, 3);
            break;
        }
        case GeomKey::Other:
            break;
        }
        // *TM_ROTANGLE, *TM_ROTAXIS, *CONTROL_ROT_TRACK, *CONTROL_ROT_SAMPLE and
        // every other key: their values pass by as tokens.
    }
    *file = s;

    // objectsStored also counts refused objects, so the index is the section's place in the file.
    // When the slot exists, the object's arrays pass to the scene and must not be released here.
    uint32_t index = uint32_t(objectsStored);
    bool fits = scene->objectsReady && index < scene->ObjectCount();
    if (fits || !sectionsCut)  // beyond a cut (already reported) it goes quietly
        scene->SetObject(index, object);
    if (!fits)
        object.Release();  // refused: nothing else owns its arrays
    ++objectsStored;
}

void AseReader::ReadCamera(Scene* scene)
{
    LogLine("]> - CARGANDO CAMARA.\n");
    // Holds the file's last frame only if *SCENE was read before this camera.
    SceneInfo info = scene->GetInfo();
    Camera camera;
    CameraKey base;
    int depth = 0;
    bool positionRead = false;
    // Counts the position tracks: the first moves the camera, the second its target. Samples of
    // further tracks are read past.
    int track = 0;
    bool animation = false;
    uint32_t sample = 0;

    // Fetches slot i, carrying the static values (slot 0) or the slot before
    // it forward into a slot no track has set yet.
    auto fill = [&](uint32_t i) {
        // Relies on each track writing its slots from 0 upwards without a gap, so slot i - 1 is
        // filled before slot i is asked for. A later track finds the slot filled and changes just
        // its own value, leaving what the earlier tracks wrote.
        CameraKey slot = camera.GetSample(i);
        if (!slot.filled) {
            CameraKey from = i == 0 ? base : camera.GetSample(i - 1);
            memcpy(slot.position, from.position, sizeof slot.position);
            memcpy(slot.target, from.target, sizeof slot.target);
            slot.fieldOfView = from.fieldOfView;
            slot.filled = 1;
        }
        return slot;
    };
    auto allocate = [&]() {
        // Both kinds of track share one array, so the first track key allocates it and later ones
        // find it there. Without slots, samples are read and dropped.
        if (camera.SampleCount() != 0)
            return;
        uint32_t slots = TrackSlots(info.lastFrame);
        if (slots > 0)
            camera.AllocSamples(slots);
    };

    for (;;) {
        std::string_view token = file->Token();
        if (token.empty())
            break;
        if (token == "{"sv) {
            ++depth;
        } else if (token == "}"sv) {
            if (--depth == 0)
                break;
        } else if (token[0] != '*') {
            continue;
        } else if (token == "*CONTROL_POS_SAMPLE"sv) {
            if (track == 1 || track == 2) {
                // A sample beyond the array is read into a slot that is thrown away: with last
                // frame 100 there are 101 slots, and the 102nd sample is lost.
                bool inRange = sample < camera.SampleCount();
                CameraKey slot;
                if (inRange)
                    slot = fill(sample);
                // The tick is not used; samples are placed by their order in the track, one per
                // slot.
                int32_t tick;
                if (file->ScanInt(&tick)) {
                    file->SkipBlanks();
                    ReadPoint(*file, track == 1 ? slot.position : slot.target);
                }
                if (inRange)
                    camera.SetSample(sample, slot);
            }
            ++sample;
        } else if (token == "*TM_POS"sv) {
            // The second *NODE_TM of a target camera belongs to its target.
            ReadPoint(*file, positionRead ? base.target : base.position);
            positionRead = true;
        } else if (token == "*CAMERA_FOV"sv) {
            float radians;
            bool have = file->ScanFloat(&radians);
            // 0.7854 radians become 45 degrees.
            float degrees = have ? float(radians * 180 / 3.1416) : 0.0f;
            // Before *CAMERA_ANIMATION the angle is the camera's static one; after it, each angle
            // is the next sample of the animation.
            if (!animation) {
                if (have)
                    base.fieldOfView = degrees;
            } else {
                // Even an unreadable angle fills its slot, with the angle carried forward, so the
                // next slot has something to copy from.
                if (sample < camera.SampleCount()) {
                    CameraKey slot = fill(sample);
                    if (have)
                        slot.fieldOfView = degrees;
                    camera.SetSample(sample, slot);
                }
                ++sample;
            }
        } else if (token == "*CAMERA_ANIMATION"sv) {
            sample = 0;
            animation = true;
            allocate();
        } else if (token == "*CONTROL_POS_TRACK"sv) {
            LogLine("]>   - LEYENDO ANIMACION DE CAMARA.\n");
            sample = 0;
            allocate();
            ++track;
        }
    }

    // The static key is stored even when the camera has tracks.
    camera.SetKey(base);
    uint32_t index = uint32_t(camerasStored);
    bool fits = scene->camerasReady && index < scene->CameraCount();
    if (fits || !sectionsCut)
        scene->SetCamera(index, camera);
    // An accepted camera's samples now belong to the scene, so they are freed only on refusal.
    if (!fits && camera.SampleCount() != 0)
        delete[] camera.samples;  // refused: nothing else owns them
    ++camerasStored;
}

void AseReader::ReadLight(Scene* scene)
{
    LogLine("]> - CARGANDO LUZ.\n");
    Light light;
    LightKey key;
    key.lightNumber = lightsStored;
    // Reused for the whole track, so coordinates that do not match keep those of the sample
    // before.
    LightKey sampleRecord;
    // Tells which "}" ends the light, in place of a depth: the one met in state 2. Without a
    // track, a node block closes (0 to 1), the block with *LIGHT_COLOR sets 1 and closes (to 2),
    // and the next brace ends the section.
    int state = 0;
    uint32_t sample = 0;

    for (;;) {
        std::string_view token = file->Token();
        if (token.empty())
            break;
        if (token == "*CONTROL_POS_SAMPLE"sv) {
            int32_t tick;
            if (file->ScanInt(&tick)) {
                file->SkipBlanks();
                ReadPoint(*file, sampleRecord.position);
            }
            if (sample < light.SampleCount())
                light.SetSample(sample, sampleRecord);
            ++sample;
        } else if (token == "}"sv) {
            if (state == 2)
                break;
            ++state;
        } else if (token == "*TM_POS"sv) {
            ReadPoint(*file, key.position);
        } else if (token == "*LIGHT_COLOR"sv) {
            file->ScanFloats(key.colour, 3);
            // Set, not added, so the count is right whatever number of blocks closed before the
            // colour.
            state = 1;
        } else if (token == "*LIGHT_USEGLOBAL"sv) {
            int32_t use;
            // A value of 1 gives the light a flare, any other number takes it away.
            if (file->ScanInt(&use))
                light.hasFlare = use == 1 ? 1 : 0;
        } else if (token == "*CONTROL_POS_TRACK"sv) {
            SceneInfo info = scene->GetInfo();
            if (light.SampleCount() == 0) {
                uint32_t slots = TrackSlots(info.lastFrame);
                if (slots > 0)
                    light.AllocSamples(slots);
            }
            // The track's own closing brace now ends the light, so nothing after it is read as
            // part of the light; the braces left over pass by in Read's loop.
            state = 2;
            sample = 0;
            LogLine("]>   - LEYENDO ANIMACION DE LUZ.\n");
        } else {
            file->SkipLine(LINE_LIMIT);  // "{" and every other key with its values
        }
    }

    light.SetKey(key);
    // Same rule as for objects and cameras: the index is the section's place in the file, and the
    // samples belong to the scene only if the slot exists.
    uint32_t index = uint32_t(lightsStored);
    bool fits = scene->lightsReady && index < scene->LightCount();
    if (fits || !sectionsCut)
        scene->SetLight(index, light);
    if (!fits && light.SampleCount() != 0)
        delete[] light.samples;  // refused: nothing else owns them
    ++lightsStored;
}
