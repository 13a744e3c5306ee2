// The tools that run a production name the folder they looked in when it
// holds no preconfig.txt: the working directory, or the one -C named.
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ProductionFolder, AMissingConfigurationIsReportedWhereItWasLookedFor)
{
    TempDir empty("folder-empty");
    const std::string parent = empty.Path().substr(0, empty.Path().rfind('/'));
    const std::string leaf = empty.Path().substr(parent.size() + 1);
    for (const char* tool : {"tesmar-capture", "tesmar-author"}) {
        SCOPED_TRACE(tool);
        const std::string command = "'" + ToolPath(tool) + "'";
        std::string err;
        EXPECT_EQ(RunCommand(command + " -C '" + leaf + "'", parent, &err), 3) << err;
        EXPECT_EQ(err, std::string(tool) + ": cannot open the configuration \"preconfig.txt\" in \"" + leaf +
                           "\" (-C)\n");
        err.clear();
        EXPECT_EQ(RunCommand(command, empty.Path(), &err), 3) << err;
        EXPECT_EQ(err, std::string(tool) + ": cannot open the configuration \"preconfig.txt\" in the working "
                                           "directory\n");
    }
}

}  // namespace
