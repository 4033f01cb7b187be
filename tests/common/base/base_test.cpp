// The byte reader stops at the end of its data; the atomic writer never
// leaves a partial file in place of a good one.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "common/base/byte_reader.h"
#include "common/base/byte_writer.h"
#include "common/base/file_io.h"

namespace kelvra {

namespace {


TEST(ByteReader, ReadsBothByteOrdersAndStopsAtTheEnd) {
    const std::uint8_t data[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07};
    ByteReader r(data, sizeof data);
    EXPECT_EQ(r.readUint16LE(), 0x0201);
    EXPECT_EQ(r.readUint32BE(), 0x03040506u);
    EXPECT_FALSE(r.readUint16LE().has_value());  // one byte left
    EXPECT_EQ(r.position(), 6u);                 // a failed read does not move
    EXPECT_FALSE(r.readBytes(2).has_value());
    EXPECT_EQ(r.readUint8(), 0x07);
    EXPECT_TRUE(r.atEnd());
    EXPECT_FALSE(r.seek(8));
    EXPECT_TRUE(r.seek(0));
    EXPECT_EQ(r.readInt32LE(), 0x04030201);
    EXPECT_FALSE(r.skip(4));
}

TEST(ByteWriter, PatchesFieldsWrittenEarlier) {
    ByteWriter w;
    w.writeText("FORM");
    w.writeUint32BE(0);
    w.writeUint16LE(0xBEEF);
    w.patchUint32BE(4, 0x0A0B0C0D);
    const std::vector<std::uint8_t> expected{'F', 'O', 'R', 'M', 0x0A, 0x0B, 0x0C, 0x0D, 0xEF, 0xBE};
    EXPECT_EQ(w.bytes(), expected);
}

class FileIo : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = std::filesystem::temp_directory_path() / ("kelvra-base-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override {
        ::chmod(m_dir.c_str(), 0755);
        std::filesystem::remove_all(m_dir);
    }
    std::filesystem::path m_dir;
};

TEST_F(FileIo, WritesAndReadsBack) {
    const std::vector<std::uint8_t> data(100000, 0x5A);
    ASSERT_TRUE(writeFileAtomically(m_dir / "a.bin", data).ok());
    auto back = readWholeFile(m_dir / "a.bin");
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.value(), data);
    EXPECT_FALSE(readWholeFile(m_dir / "missing").ok());
}

TEST_F(FileIo, FailedWriteKeepsTheOldFileAndLeavesNoTemporary) {
    const std::vector<std::uint8_t> old{1, 2, 3};
    ASSERT_TRUE(writeFileAtomically(m_dir / "keep.bin", old).ok());
    // A directory where the file should go cannot be replaced by a file.
    std::filesystem::create_directory(m_dir / "dir.bin");
    auto status = writeFileAtomically(m_dir / "dir.bin", old);
    EXPECT_FALSE(status.ok());
    EXPECT_NE(status.error().message.find("dir.bin"), std::string::npos);
    EXPECT_EQ(readWholeFile(m_dir / "keep.bin").value(), old);
    std::size_t entries = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(m_dir)) ++entries;
    EXPECT_EQ(entries, 2u);  // keep.bin and dir.bin, no temporary left behind
}

}  // namespace

}  // namespace kelvra
