#pragma once
// The scanner against the C library's formatted input on one text: "%d" and
// "%f" must agree on success, on how much they consume and on the value's bits.
#include "scene/ase_scanner.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

struct Scan {
    bool ok;
    long used;
    float f;
    int32_t i;
};

inline Scan WithCLibrary(const std::string& text, bool asInt)
{
    std::string copy = text;
    FILE* f = fmemopen(copy.data(), copy.size(), "r");
    Scan r{false, 0, -1.0f, -1};
    if (!f) {
        ADD_FAILURE() << "fmemopen";
        return r;
    }
    r.ok = (asInt ? fscanf(f, "%d", &r.i) : fscanf(f, "%f", &r.f)) == 1;
    r.used = ftell(f);
    fclose(f);
    return r;
}

inline Scan WithScanner(const std::string& text, bool asInt)
{
    AseScanner s(text.data(), text.data() + text.size());
    Scan r{false, 0, -1.0f, -1};
    r.ok = asInt ? s.ScanInt(&r.i) : s.ScanFloat(&r.f);
    r.used = long(s.Offset(text.data()));
    return r;
}

inline void ExpectScansAgree(const std::string& text)
{
    SCOPED_TRACE("[" + text + "]");
    for (int asInt = 0; asInt < 2; ++asInt) {
        Scan c = WithCLibrary(text, asInt);
        Scan s = WithScanner(text, asInt);
        EXPECT_EQ(s.ok, c.ok) << (asInt ? "%d" : "%f");
        EXPECT_EQ(s.used, c.used) << (asInt ? "%d" : "%f");
        if (asInt)
            EXPECT_EQ(s.i, c.i);
        else
            EXPECT_EQ(0, memcmp(&s.f, &c.f, sizeof s.f)) << s.f << " " << c.f;
    }
}
