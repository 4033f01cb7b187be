// The "Select Directory" window of `select_dir`: the mapped drives as a tree
// (folders read when first expanded, a "dummy" child standing in until
// then), the chosen path in an edit field, and "Create Dir..." with its
// "Create a New Directory" dialog. Paths are DOS paths ("C:\GAMES\").
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <QDialog>

#include "common/dosdrive/drive_map.h"
#include "ventrix/frontend/windows/directory_creation.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kelvra::ventrix::frontend::qt {

class DirectoryPicker final : public QDialog {
public:
    // cdDrive: the letter of the disc's CD drive, shown as a CD-ROM (0: none).
    DirectoryPicker(const kelvra::dosdrive::DriveMap& drives, windows::HostPathResolver toHost,
                    std::string_view startPath, std::optional<std::string_view> prompt, char cdDrive = 0);

    // The path after OK: the edit field's text as typed.
    std::string chosenPath() const;
    // The current selection's path (always ending with a backslash).
    const std::string& selectedPath() const { return m_path; }

    QLineEdit& edit() { return *m_edit; }
    QTreeWidget& tree() { return *m_tree; }
    QPushButton& okButton() { return *m_ok; }
    QPushButton& cancelButton() { return *m_cancel; }

    // Selects a path in the tree as far as it exists, expanding each level.
    void selectPath(std::string_view path);
    // What "Create Dir..." does once the new path is known.
    void createDirectory(std::string newPath);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addDrives();
    void expand(QTreeWidgetItem* item);
    std::string fullPath(const QTreeWidgetItem* item) const;
    bool hasSubdirectories(const std::string& dosPath) const;
    void askNewDirectory();

    const kelvra::dosdrive::DriveMap& m_drives;
    char m_cdDrive;
    windows::HostPathResolver m_toHost;
    std::string m_path;
    QLabel* m_prompt;
    QLineEdit* m_edit;
    QTreeWidget* m_tree;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

}  // namespace kelvra::ventrix::frontend::qt
