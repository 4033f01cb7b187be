// Saves that fail part-way: the old file must stay as it was, no temporary
// file may be left behind, and the document must stay Modified with its edits.
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "sunvel/subtitles/subtitle_document.h"
#include "tests/sunvel/subtitles/iff_test_support.h"
#include "tests/support/read_only_folder.h"

namespace kelvra::sunvel::subtitles {
namespace {

using test::makeLangFile;
using test::makeRecords;
using test::TempDir;

class SaveFailure : public ::testing::Test {
protected:
    void SetUp() override {
        m_path = m_dir.file("movie.iff");
        m_original = makeLangFile({{"DEUT", makeRecords({{1, std::string(200, 'd')}})},
                                   {"ENGL", makeRecords({{2, std::string(200, 'e')}})},
                                   {"FRAN", makeRecords({{3, std::string(200, 'f')}})}});
        test::writeBytes(m_path, m_original);
        m_doc.setFileName(m_path);
        ASSERT_TRUE(m_doc.loadFile());
        ASSERT_TRUE(m_doc.selectLanguage(makeFourCC("ENGL")));
        for (std::uint32_t frame = 0; frame < 50; ++frame) ASSERT_TRUE(m_doc.list().append(100 + frame, "edited"));
        m_doc.setModified(true);
    }
    void expectUntouched() {
        EXPECT_EQ(test::readBytes(m_path), m_original);
        EXPECT_EQ(m_dir.listing(), std::vector<std::string>{"movie.iff"});
        EXPECT_TRUE(m_doc.modified());
        EXPECT_EQ(m_doc.list().decoded().size(), 51u);
        EXPECT_EQ(m_doc.fileName(), m_path);
    }

    TempDir m_dir;
    std::string m_path;
    std::vector<std::uint8_t> m_original;
    SubtitleDocument m_doc;
};

TEST_F(SaveFailure, ReadOnlyTargetIsNotReplaced) {
    ASSERT_EQ(::chmod(m_path.c_str(), 0444), 0);
    auto saved = m_doc.save(m_path);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().message, "Write failed on file " + m_path + ". (Read-only?)\nThe file is read-only.");
    expectUntouched();
}

TEST_F(SaveFailure, ReadOnlyFolderRefusesTheTemporaryFile) {
    // The save runs in a child that sees the folder mounted read-only, which
    // stops root as well; the parent then checks that nothing changed.
    const auto run = kelvra::test::runWithReadOnlyFolder(m_dir.path(), [&] {
        auto saved = m_doc.save(m_path);
        return !saved && saved.error().message.find("(Read-only?)") != std::string::npos && m_doc.modified();
    });
    if (run == kelvra::test::ReadOnlyRun::kUnavailable) GTEST_SKIP() << "no mount namespace for a read-only folder here";
    EXPECT_EQ(run, kelvra::test::ReadOnlyRun::kPassed);
    expectUntouched();
}

TEST_F(SaveFailure, MissingFolderFails) {
    auto saved = m_doc.save(m_dir.file("no/such/folder.iff"));
    ASSERT_FALSE(saved);
    expectUntouched();
}

// A file-size limit makes the kernel refuse writes past it, as a full disk
// would; each limit stops the temporary file at a different step.
class SaveDiskFull : public SaveFailure, public ::testing::WithParamInterface<rlim_t> {};

TEST_P(SaveDiskFull, OldFileSurvives) {
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    limited.rlim_cur = GetParam();
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    auto result = m_doc.save(m_path);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    ASSERT_FALSE(result);
    const std::string quoted = "Write failed on file " + m_path + ". (Read-only?)\n";
    EXPECT_EQ(result.error().message.substr(0, quoted.size()), quoted);
    EXPECT_NE(result.error().message.find("4614"), std::string::npos) << result.error().message;
    expectUntouched();
    // The document still works: a save with room succeeds.
    ASSERT_TRUE(m_doc.save(m_path));
    EXPECT_FALSE(m_doc.modified());
}

// 0: the group header; 12: the first copied chunk; 300: inside the copies;
// 460: inside the edited language; 800: its last bytes.
INSTANTIATE_TEST_SUITE_P(Limits, SaveDiskFull, ::testing::Values(0, 12, 300, 460, 800));

}  // namespace
}  // namespace kelvra::sunvel::subtitles
