// docs/reference.md is what tesmar-check --reference writes from the
// engine's tables: a command, attribute or FX word added or changed without
// remaking it fails here.
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Reference, DocsReferenceIsCurrent)
{
    TempDir dir("reference");
    std::string out, err;
    int status = RunCommand("'" + ToolPath("tesmar-check") + "' --reference", dir.Path(), &err, &out);
    ASSERT_EQ(status, 0) << err;
    EXPECT_TRUE(err.empty()) << err;
    const std::string file = ReadFileBytes(SourcePath("docs/reference.md"));
    EXPECT_EQ(out, file) << "docs/reference.md is not current; remake it with\n"
                            "  build/tesmar-check --reference > docs/reference.md";
    // It names every word of both languages.
    for (const char* word : {"`LOAD DISPLAY", "`SET LAYER2D layer MOVE_ANIMATION", "`SET ESCENA scene FOG",
                             "`FX_DINAMIC_OBJ` (code 1009)", "`FX_RESIZE` (code 203)"})
        EXPECT_NE(out.find(word), std::string::npos) << word;
}

}  // namespace
