// ASE reading speed: a generated scene of several tens of megabytes read into
// a Scene, and the same file read by the Open Asset Import Library for
// comparison. Usage: bench_ase_read [runs] [objects]
#include "ase_scene_generator.h"
#include "bench_table.h"

#include "platform/message_box.h"
#include "scene/ase_reader.h"
#include "scene/scene.h"

#ifdef TESMAR_HAVE_ASSIMP
#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// One run: the work reports the time of the part that is measured (the
// read, not the freeing of what it built).
using Run = std::function<double()>;

// Returns seconds as a double; the prints multiply by 1e3 for milliseconds. The steady clock keeps
// a change of the system time during a run out of the figure.
double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// `runs` timings after one warm-up run (the file is then in the page cache),
// sorted: the best is the figure, the rest shows the machine's spread.
struct Timings {
    std::vector<double> sorted;
    double Best() const { return sorted.front(); }
    // With an even count this is the upper of the two middle timings: 4 runs give index 2, the
    // third fastest, and 5 runs also give index 2, the true middle. Best and Worst read the ends,
    // so all three need at least one timing in ascending order.
    double Median() const { return sorted[sorted.size() / 2]; }
    double Worst() const { return sorted.back(); }
};

Timings Measure(int runs, const Run& run)
{
    // The result is dropped, so the work is called runs + 1 times in all, and anything it captures
    // by reference is left as the last run set it.
    run();
    Timings t;
    for (int i = 0; i < runs; ++i)
        t.sorted.push_back(run());
    std::sort(t.sorted.begin(), t.sorted.end());
    return t;
}

// The floor for any reader: the file mapped and every line end found, one
// thread, nothing built.
double MemchrPass(const std::string& path, size_t* lines)
{
    // The clock starts before the open and is read after the unmapping, so system calls and page
    // faults count as part of the floor.
    auto start = Clock::now();
    int fd = open(path.c_str(), O_RDONLY);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0)
        return 0;
    size_t size = size_t(st.st_size);
    void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    // The mapping stays valid after its descriptor is closed.
    close(fd);
    if (map == MAP_FAILED)
        return 0;
    const char* p = static_cast<const char*>(map);
    const char* end = p + size;
    size_t n = 0;
    // Each search starts one past the newline just found. For "a\nb\n" the hits are at 0+1 and
    // 0+3, after which p equals end, the length is 0 and memchr returns null, leaving n at 2. A
    // last line without a newline is not counted.
    while ((p = static_cast<const char*>(memchr(p, '\n', size_t(end - p)))) != nullptr) {
        ++n;
        ++p;
    }
    munmap(map, size);
    *lines = n;
    return Since(start);
}

double ReadOnce(const std::string& path)
{
    AseReader reader;
    Scene scene;
    auto start = Clock::now();
    reader.Read(path.c_str(), &scene);
    // Taken before Unload, so that this figure covers the same work as the read timings in main.
    double t = Since(start);
    scene.Unload();
    return t;
}

}  // namespace

int main(int argc, char** argv)
{
    // Text that is not a number becomes 0 through atoi and is raised to 1 below, because Timings
    // cannot give a best or a median of an empty list.
    int runs = argc > 1 ? atoi(argv[1]) : 5;
    AseSceneShape shape;
    if (argc > 2)
        shape.objects = atoi(argv[2]);
    if (runs < 1)
        runs = 1;
    SetMessageBoxStderrOnly(true);  // nothing may wait for a click

    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char folder[] = "/tmp/tesmar-bench-ase-XXXXXX";
    if (!mkdtemp(folder)) {
        perror("mkdtemp");
        return 1;
    }
    std::string path = std::string(folder) + "/bench.ase";
    FILE* f = fopen(path.c_str(), "w");
    if (!f) {
        perror(path.c_str());
        return 1;
    }
    AseSceneWriter(f).Write(shape);
    // Closing flushes the stream; the size taken next and every later read depend on the text
    // being on file by then.
    fclose(f);
    struct stat st;
    stat(path.c_str(), &st);
    double megabytes = double(st.st_size) / (1024.0 * 1024.0);
    printf("scene: %s, %.1f MB (%d objects of %d vertices and %d faces, camera and light tracks of %d samples)\n",
           path.c_str(), megabytes, shape.objects, shape.columns * shape.rows,
           2 * (shape.columns - 1) * (shape.rows - 1), shape.lastFrame + 1);

    // Filled by the read lambda through its reference capture and printed once Measure has
    // returned.
    uint32_t objects = 0, vertices = 0, faces = 0;
    double load = Measure(runs, [&] {
        AseReader reader;
        auto start = Clock::now();
        reader.Open(path.c_str());
        return Since(start);
    }).Best();
    // Open stays outside the clock here, so this figure holds the counting alone, page faults of
    // the new mapping included.
    double count = Measure(runs, [&] {
        AseReader reader;
        Scene scene;
        reader.Open(path.c_str());
        auto start = Clock::now();
        reader.CountNodes(&scene);
        double t = Since(start);
        scene.Unload();
        return t;
    }).Best();
    Timings read = Measure(runs, [&] {
        AseReader reader;
        Scene scene;
        auto start = Clock::now();
        reader.Read(path.c_str(), &scene);
        double t = Since(start);
        objects = scene.ObjectCount();
        // The lambda runs several times, so the sums restart each time. With the default 8 objects
        // of 12000 vertices every run ends at 96000 instead of adding to the run before.
        vertices = faces = 0;
        for (uint32_t i = 0; i < objects; ++i) {
            vertices += scene.Object(i).VertexCount();
            faces += scene.Object(i).FaceCount();
        }
        scene.Unload();
        return t;
    });
    printf("tesmar AseReader::Read: %.1f ms, %.0f MB/s  (median %.1f ms, worst %.1f ms; %u objects, %u vertices, %u "
           "faces)\n",
           read.Best() * 1e3, megabytes / read.Best(), read.Median() * 1e3, read.Worst() * 1e3, objects, vertices,
           faces);
    printf("  of which mapping the file %.1f ms, counting pass %.1f ms (it touches every page first)\n", load * 1e3,
           count * 1e3);

#ifdef TESMAR_HAVE_ASSIMP
    unsigned meshes = 0, assimpVertices = 0;
    Timings assimp = Measure(runs, [&] {
        Assimp::Importer importer;
        auto start = Clock::now();
        // Flags of 0 ask for no post-processing. The returned scene belongs to the importer and is
        // freed with it when the lambda ends, after t was taken.
        const aiScene* scene = importer.ReadFile(path, 0);
        double t = Since(start);
        meshes = assimpVertices = 0;
        // ReadFile returns null on failure; the counts then stay 0 and the message goes to stderr,
        // clear of the table on stdout.
        if (scene) {
            meshes = scene->mNumMeshes;
            for (unsigned i = 0; i < scene->mNumMeshes; ++i)
                assimpVertices += scene->mMeshes[i]->mNumVertices;
        } else {
            fprintf(stderr, "assimp: %s\n", importer.GetErrorString());
        }
        return t;
    });
    printf("assimp ReadFile (no post-processing): %.1f ms, %.0f MB/s  (median %.1f ms, worst %.1f ms; %u meshes, %u "
           "vertices)\n",
           assimp.Best() * 1e3, megabytes / assimp.Best(), assimp.Median() * 1e3, assimp.Worst() * 1e3, meshes,
           assimpVertices);
    // Both read the same file, so the ratio of throughputs is the inverse ratio of times: 300 ms
    // against 100 ms prints 3.00x.
    printf("ratio: %.2fx assimp's throughput (best against best; %.2fx median against median)\n",
           assimp.Best() / read.Best(), assimp.Median() / read.Median());
#else
    printf("assimp not found at configure time: no comparison\n");
#endif

    // The summary rows: the three in turn, round after round.
    std::vector<double> overMemchr, assimpOver;
    size_t lines = 0;
    for (int r = 0; r < runs; ++r) {
        double read = ReadOnce(path);
        // Here the reader is the numerator, so 1 would mean as fast as the bare pass and larger is
        // slower. The assimp ratio below has the reader as denominator, so there larger means a
        // faster reader.
        overMemchr.push_back(read / MemchrPass(path, &lines));
#ifdef TESMAR_HAVE_ASSIMP
        Assimp::Importer importer;
        auto start = Clock::now();
        importer.ReadFile(path, 0);
        assimpOver.push_back(Since(start) / read);
#endif
    }
    char note[128];
    snprintf(note, sizeof note, "%.0f MB, %zu lines, in process", megabytes, lines);
    PrintRatioRow("ASE load: AseReader::Read / mmap + memchr pass", overMemchr, note);
    // Stays empty in a build without Assimp, which then prints no such row.
    if (!assimpOver.empty())
        PrintRatioRow("ASE load: assimp ReadFile / AseReader::Read", assimpOver, "speed-up over assimp");

    // rmdir removes only an empty folder, so the file goes first.
    unlink(path.c_str());
    rmdir(folder);
    return 0;
}
