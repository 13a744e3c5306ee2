#pragma once
// A small production for tesmar-check, and the places of its findings.
#include "support/production.h"
#include "support/sound_files.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

// A clean production: a scene with one object and one camera, two seconds of
// music and a script that stops the demo at 1.5 s.
inline const char* const kConfig =
    "// check fixture\n"                                      // 1
    "LOAD DISPLAY 320 240 32 NO\n"                            // 2
    "LOAD SOUND data\\musica\\tema.wav\n"                     // 3
    "LOAD ESCENA_ASE data\\escenas\\quad.ase quad\n"          // 4
    "SET ESCENA quad FOG 10 100 0.5 0.1 0.1 0.2\n"            // 5
    "LOAD SCRIPT data\\script.txt\n";                         // 6
inline const char* const kScript =
    "0.0 SCENE quad FX_SHOW\n"                    // 1
    "0.5 SCENE quad FX_ROTATE_OBJ 0 1 0 1 0\n"    // 2
    "1.0 SCENE Quad FX_CHANGE_CAM 0\n"            // 3
    "1.5 DEMO demo FX_STOP\n";                    // 4
inline const char* const kConfigFile = "preconfig.txt";
inline const char* const kScriptFile = "data/script.txt";

// Where a finding is, what kind it is and how grave.
struct Place {
    std::string file;
    int line;
    std::string kind;
    std::string severity = "warning";
    bool operator==(const Place& o) const
    {
        return file == o.file && line == o.line && kind == o.kind && severity == o.severity;
    }
};

inline std::ostream& operator<<(std::ostream& os, const Place& p)
{
    return os << p.file << ":" << p.line << " " << p.severity << " " << p.kind;
}

struct Output {
    int status = -1;
    std::string out, err;
};

// A production folder holding the clean files, with `config` and `script`
// in place of theirs.
struct CheckedProduction {
    TempDir dir{"check"};
    CheckedProduction(const std::string& config = kConfig, const std::string& script = kScript)
    {
        dir.Write("preconfig.txt", config);
        dir.Write("data/script.txt", script);
        dir.Write("data/escenas/quad.ase", kQuadSceneAse);
        dir.Write("data/vacio.par", std::string(25, '\0'));  // a particle file without particles
        EXPECT_TRUE(WriteToneWav(dir.File("data/musica/tema.wav"), 22050, 1, 2.0, 440.0, 0.5));
    }
    Output Run(const std::string& args = "", const std::string& where = "") const
    {
        Output o;
        o.status = RunCommand("'" + ToolPath("tesmar-check") + "' " + args, where.empty() ? dir.Path() : where, &o.err,
                              &o.out);
        return o;
    }
};

// The places of "file:line: severity: message [kind]" lines, and their messages.
inline std::vector<Place> Places(const std::string& out, std::vector<std::string>* messages = nullptr)
{
    std::vector<Place> places;
    size_t start = 0;
    for (size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = out.substr(start, end - start);
        size_t c1 = line.find(':'), c2 = c1 == std::string::npos ? c1 : line.find(": ", c1 + 1);
        size_t c3 = c2 == std::string::npos ? c2 : line.find(": ", c2 + 2);
        size_t open = line.rfind(" [");
        if (c1 == std::string::npos || c3 == std::string::npos || open == std::string::npos || line.back() != ']')
            continue;
        places.push_back({line.substr(0, c1), atoi(line.substr(c1 + 1, c2 - c1 - 1).c_str()),
                          line.substr(open + 2, line.size() - open - 3), line.substr(c2 + 2, c3 - c2 - 2)});
        if (messages)
            messages->push_back(line.substr(c3 + 2, open - c3 - 2));
    }
    return places;
}
