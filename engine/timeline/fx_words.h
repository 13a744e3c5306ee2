#pragma once
// The FX words of the event script: each word, its code and how many
// parameters firing it reads. An event fires only when all of them were
// read as finite numbers; what it does with them is the dispatch's.
#include <cstddef>
#include <cstdint>

struct FxWord {
    const char* word;
    int32_t code;      // an FxCode
    uint32_t params;   // P0 .. P(params - 1) are read when it fires
};

// In the order the reader tests them.
extern const FxWord kFxWords[];
extern const size_t kFxWordCount;

// The row of a code; null for a code no word has.
const FxWord* FindFxWord(int32_t code);
// The parameters the code's event reads (0 for an unknown code).
uint32_t FxParamCount(int32_t code);
