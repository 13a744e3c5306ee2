// A music file that the decoding library rejects: the demo goes on without
// music, and nothing the library keeps of the rejected file counts as a leak
// of the player's (scripts/lsan.supp has the one known library leak).
#include "audio/music.h"
#include "support/sound_files.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#if defined(TESMAR_SANITIZE)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

TEST(MalformedMusic, AnOggFileCutAfterItsFirstPageIsRefusedWithoutALeak)
{
    TempDir dir("ogg");
    std::string whole = dir.File("whole.ogg");
    ASSERT_TRUE(WriteFloats(whole, SF_FORMAT_OGG | SF_FORMAT_VORBIS, 22050, 1, Sine(22050, 1, 22050, 440, 0.5)));
    // The first page holds the identification header alone; the comment and
    // set-up headers never come.
    std::string bytes = ReadFileBytes(whole);
    ASSERT_EQ(bytes.compare(0, 4, "OggS"), 0);
    size_t firstPage = 27 + size_t(uint8_t(bytes[27])) + size_t(uint8_t(bytes[28]));
    ASSERT_EQ(firstPage, 58u);
    dir.Write("cut.ogg", bytes.substr(0, firstPage));

    BoxRecorder boxes;
    {
        Music m;
        ASSERT_TRUE(m.Init(0));
        m.Load(dir.File("cut.ogg").c_str());
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].caption, "No se pudo cargar el fichero de musica.");
        EXPECT_FALSE(m.HasStream());
        m.Play();
        EXPECT_EQ(m.GetPosition(), 0.0f);
        m.Release();
    }
#if defined(TESMAR_SANITIZE)
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "a leak besides the suppressed library one";
#endif
}

}  // namespace
