// BIN scene loading speed: a generated scene of about 50 MB as a BIN file,
// read into a Scene, against reading the same bytes into memory and against
// reading the ASE file it was converted from.
// Usage: bench_bin_load [runs=5] [objects=17]
#include "ase_scene_generator.h"

#include "platform/message_box.h"
#include "render/render.h"
#include "scene/ase_reader.h"
#include "scene/bin_scene_file.h"
#include "scene/scene.h"
#include "scene/scene_files.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// `runs` timings of `run` (which times its own measured part) after one
// warm-up, so that the file is in the page cache; sorted, best first.
std::vector<double> Measure(int runs, const std::function<double()>& run)
{
    // The warm-up's time is thrown away; the list holds exactly `runs` values.
    run();
    std::vector<double> t;
    for (int i = 0; i < runs; ++i)
        t.push_back(run());
    std::sort(t.begin(), t.end());
    return t;
}

double FileMegabytes(const std::string& path)
{
    // A file that cannot be examined counts as 0 MB. Megabytes are units of 1024 * 1024 bytes here
    // and in every MB/s figure.
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? double(st.st_size) / (1024.0 * 1024.0) : 0.0;
}

// Expects a non-empty list in ascending order, as Measure returns it: the first is the best, the
// last the worst, and the throughput comes from the best.
void Report(const char* what, const std::vector<double>& t, double megabytes)
{
    printf("%-44s best %7.1f ms  %6.0f MB/s   median %7.1f ms  worst %7.1f ms\n", what, t.front() * 1e3,
           megabytes / t.front(), t[t.size() / 2] * 1e3, t.back() * 1e3);
}

}  // namespace

int main(int argc, char** argv)
{
    // At least one run is kept, because Report and the closing ratios read the front of each list.
    int runs = std::max(1, argc > 1 ? atoi(argv[1]) : 5);
    AseSceneShape shape;
    shape.objects = argc > 2 ? atoi(argv[2]) : 17;
    SetMessageBoxStderrOnly(true);  // nothing may wait for a click

    char folder[] = "/tmp/tesmar-bench-bin-XXXXXX";
    if (!mkdtemp(folder)) {
        perror("mkdtemp");
        return 1;
    }
    std::string ase = std::string(folder) + "/bench.ase", bin = std::string(folder) + "/bench.bin";
    FILE* f = fopen(ase.c_str(), "w");
    if (!f) {
        perror(ase.c_str());
        return 1;
    }
    AseSceneWriter(f).Write(shape);
    // Has to precede the conversion, which opens the file by name and needs the buffered text
    // written out.
    fclose(f);

    // The BIN file, converted as a production's would be.
    Scene* scene = ReadAseScene(ase.c_str());
    // Done before the clock starts, so the write time covers WriteBinScene alone.
    PrepareSceneForWriting(*scene);
    auto start = Clock::now();
    bool written = WriteBinScene(*scene, bin.c_str(), false);
    double writeTime = Since(start);
    // Released ahead of the check on `written`, so the failing path frees the scene too.
    ReleaseScene(scene);
    if (!written)
        return 1;
    double binMb = FileMegabytes(bin), aseMb = FileMegabytes(ase);
    printf("scene: %d objects of %d vertices and %d faces, camera and light tracks of %d samples\n", shape.objects,
           shape.columns * shape.rows, 2 * (shape.columns - 1) * (shape.rows - 1), shape.lastFrame + 1);
    printf("BIN %.1f MB (written in %.1f ms), ASE %.1f MB; %d runs after a warm-up\n\n", binMb, writeTime * 1e3, aseMb,
           runs);

    std::vector<double> bytes = Measure(runs, [&] {
        auto start = Clock::now();
        FILE* in = fopen(bin.c_str(), "rb");
        // Dividing a byte count by a power of two is exact in a double, so multiplying back and
        // rounding restores the file's true size. Allocating and zeroing the buffer falls inside
        // the timed part.
        std::string data(size_t(binMb * 1024 * 1024 + 0.5), '\0');
        size_t n = in ? fread(data.data(), 1, data.size(), in) : 0;
        if (in)
            fclose(in);
        double t = Since(start);
        if (n != data.size())
            fprintf(stderr, "short read\n");
        return t;
    });
    // Turns a reader into a job for Measure. The returned lambda copies `read`, because the
    // parameter is only a reference to a temporary that ends with the calling statement.
    auto load = [](const std::function<void(Scene&)>& read, bool prepare) {
        return [read, prepare] {
            Scene s;
            auto start = Clock::now();
            read(s);
            // Runs before the clock is read, so the difference between the two BIN rows is the
            // cost of PrepareStoredMesh over all objects.
            if (prepare)
                for (uint32_t i = 0; i < s.objectCount; ++i)
                    if (s.objects)
                        s.objects[i].PrepareStoredMesh();
            double t = Since(start);
            // Frees the scene after t is taken, and each run starts with a new Scene.
            s.Unload();
            return t;
        };
    };
    // A new file object is made for each read, so no state passes from one run to the next.
    auto readBin = [&](Scene& s) { BinSceneFile().Read(bin.c_str(), &s); };
    auto readAse = [&](Scene& s) { AseReader().Read(ase.c_str(), &s); };
    std::vector<double> binRead = Measure(runs, load(readBin, false));
    std::vector<double> binPrepared = Measure(runs, load(readBin, true));
    std::vector<double> aseRead = Measure(runs, load(readAse, false));

    Report("reading the BIN file's bytes (fread)", bytes, binMb);
    Report("BinSceneFile::Read", binRead, binMb);
    Report("BinSceneFile::Read + PrepareStoredMesh", binPrepared, binMb);
    Report("AseReader::Read of the same scene (ASE MB/s)", aseRead, aseMb);
    // Best times are compared, and the first of each pair is the numerator: 40 ms over 20 ms
    // prints 2.00x.
    printf("\nBIN read / bytes read: %.2fx the time; ASE read / BIN read: %.2fx the time\n",
           binRead.front() / bytes.front(), aseRead.front() / binRead.front());

    unlink(ase.c_str());
    unlink(bin.c_str());
    rmdir(folder);
    return 0;
}
