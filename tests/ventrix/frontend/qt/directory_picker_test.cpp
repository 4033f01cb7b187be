// The "Select Directory" window on a mapped test drive: drives at the root
// with a placeholder until expanded, re-expansion adding only new folders,
// selection paths ending with a backslash, a typed path selected as far as
// it exists when the edit loses the focus (and returned as typed),
// "Create Dir..." creating every level and re-reading the drive, and the
// disc's drive shown as a CD-ROM.
#include <filesystem>
#include <random>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "common/dosdrive/drive_map.h"
#include "ventrix/frontend/qt/directory_picker.h"

namespace kelvra::ventrix::frontend::qt::test {
namespace {

namespace fs = std::filesystem;

class DirectoryPickerTest : public ::testing::Test {
protected:
    DirectoryPickerTest()
        : home(fs::temp_directory_path() / ("vx-picker-" + std::to_string(std::random_device{}()))), drives(home) {
        fs::create_directories(home);
        EXPECT_TRUE(drives.ensureDefaultDrive());
        fs::create_directories(driveC() / "games" / "one");
        fs::create_directories(driveC() / "music");
    }
    ~DirectoryPickerTest() override {
        std::error_code ec;
        fs::remove_all(home, ec);
    }
    fs::path driveC() const { return *drives.driveRoot('C'); }
    windows::HostPathResolver resolver() const {
        return [this](std::string_view path) {
            auto host = drives.toHost(path);
            return host ? host.value() : fs::path(path);
        };
    }
    static QTreeWidgetItem* child(QTreeWidgetItem* item, const char* name) {
        for (int i = 0; i < item->childCount(); ++i)
            if (item->child(i)->text(0) == QLatin1String(name)) return item->child(i);
        return nullptr;
    }
    QTreeWidgetItem* rootC(DirectoryPicker& picker) {
        const auto found = picker.tree().findItems(QStringLiteral("C:"), Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.front();
    }

    fs::path home;
    kelvra::dosdrive::DriveMap drives;
};

TEST_F(DirectoryPickerTest, DrivesExpandLazilyAndReExpansionAddsOnlyNewFolders) {
    DirectoryPicker picker(drives, resolver(), "", std::nullopt);
    QTreeWidgetItem* c = rootC(picker);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->childCount(), 1);
    EXPECT_EQ(c->child(0)->text(0), QStringLiteral("dummy"));
    c->setExpanded(true);
    ASSERT_EQ(c->childCount(), 2);
    EXPECT_EQ(c->child(0)->text(0), QStringLiteral("games"));
    EXPECT_EQ(c->child(1)->text(0), QStringLiteral("music"));
    // "games" has a folder inside: a placeholder; "music" has none.
    EXPECT_EQ(child(c, "games")->childCount(), 1);
    EXPECT_EQ(child(c, "music")->childCount(), 0);

    fs::create_directories(driveC() / "art");
    c->setExpanded(false);
    c->setExpanded(true);
    ASSERT_EQ(c->childCount(), 3);
    EXPECT_EQ(c->child(0)->text(0), QStringLiteral("art"));
}

TEST_F(DirectoryPickerTest, TheDiscsDriveShowsAsACdRom) {
    const fs::path disc = home / "disc";
    fs::create_directories(disc / "setup");
    auto letter = drives.ensureCdDrive(disc);
    ASSERT_TRUE(letter.ok()) << letter.error().message;
    ASSERT_EQ(*letter, 'D');
    const auto image = [](const QTreeWidgetItem* item) { return item->icon(0).pixmap(16, 16).toImage(); };
    DirectoryPicker plain(drives, resolver(), "", std::nullopt);
    DirectoryPicker withDisc(drives, resolver(), "", std::nullopt, 'd');
    const auto findDrive = [](DirectoryPicker& picker, const char* name) {
        const auto found = picker.tree().findItems(QString::fromLatin1(name), Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.front();
    };
    QTreeWidgetItem* cdItem = findDrive(withDisc, "D:");
    ASSERT_NE(cdItem, nullptr);
    // Without a CD drive, D: looks like C:; as the disc's drive it does not.
    EXPECT_EQ(image(findDrive(plain, "D:")), image(findDrive(plain, "C:")));
    EXPECT_NE(image(cdItem), image(findDrive(withDisc, "C:")));
    EXPECT_EQ(cdItem->childCount(), 1);  // the placeholder: the disc has a folder
}

TEST_F(DirectoryPickerTest, SelectionPathsEndWithABackslash) {
    DirectoryPicker picker(drives, resolver(), "C:\\GAMES\\ONE", std::nullopt);
    EXPECT_EQ(picker.selectedPath(), "C:\\games\\one\\");
    // The start path itself stays in the edit.
    EXPECT_EQ(picker.edit().text(), QStringLiteral("C:\\GAMES\\ONE"));
}

TEST_F(DirectoryPickerTest, TypedPathIsSelectedAsFarAsItExistsAndReturnedAsTyped) {
    DirectoryPicker picker(drives, resolver(), "C:\\", std::nullopt);
    picker.show();
    picker.edit().setFocus();
    QApplication::processEvents();
    picker.edit().setText(QStringLiteral("c:\\music\\missing\\"));
    picker.tree().setFocus();
    QEvent focusOut(QEvent::FocusOut);
    QApplication::sendEvent(&picker.edit(), &focusOut);
    EXPECT_EQ(picker.selectedPath(), "C:\\music\\");
    EXPECT_EQ(picker.chosenPath(), "c:\\music\\missing\\");
}

TEST_F(DirectoryPickerTest, CreateDirMakesEveryLevelAndSelectsIt) {
    DirectoryPicker picker(drives, resolver(), "C:\\", std::nullopt);
    rootC(picker)->setExpanded(true);
    picker.createDirectory("C:\\new\\deeper\\deepest");
    EXPECT_TRUE(fs::is_directory(driveC() / "new" / "deeper" / "deepest"));
    EXPECT_EQ(picker.selectedPath(), "C:\\new\\deeper\\deepest\\");
    ASSERT_NE(child(rootC(picker), "new"), nullptr);
}

}  // namespace
}  // namespace kelvra::ventrix::frontend::qt::test
