// The directory picker's tree, edit field and directory creation.
#include "ventrix/frontend/qt/directory_picker.h"

#include <cctype>
#include <utility>
#include <filesystem>

#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/dosdrive/dos_path.h"

namespace kelvra::ventrix::frontend::qt {
namespace {

constexpr const char* kPlaceholder = "dummy";
constexpr const char* kDefaultPrompt = "Select a directory using the list below.";
// Set once an item has been expanded. After that, its placeholder counts as already replaced.
constexpr int kExpandedRole = Qt::UserRole + 1;
// Chosen and newly created paths are cut to this many characters.
constexpr std::size_t kMaxPath = 260;

// Our own 16 x 16 images: a folder, a fixed drive, a CD-ROM drive, each
// drawn on a transparent ground.
template <typename Draw>
QIcon drawnIcon(Draw draw) {
    // The transparent fill leaves undrawn pixels see-through. The painter is ended before the
    // pixmap goes into the icon.
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    draw(painter);
    painter.end();
    return QIcon(p);
}

QIcon folderIcon() {
    return drawnIcon([](QPainter& painter) {
        painter.setPen(QColor(128, 128, 0));
        painter.setBrush(QColor(255, 255, 128));
        painter.drawRect(1, 4, 13, 9);
        painter.drawRect(1, 2, 5, 2);
    });
}

QIcon driveIcon() {
    return drawnIcon([](QPainter& painter) {
        painter.setPen(Qt::black);
        painter.setBrush(QColor(192, 192, 192));
        painter.drawRect(0, 5, 15, 6);
        painter.fillRect(11, 8, 2, 2, QColor(0, 160, 0));
    });
}

QIcon cdDriveIcon() {
    return drawnIcon([](QPainter& painter) {
        painter.setPen(Qt::black);
        painter.setBrush(QColor(192, 192, 192));
        painter.drawRect(0, 7, 15, 6);
        painter.setBrush(QColor(224, 224, 255));
        painter.drawEllipse(3, 1, 9, 9);
        painter.setBrush(Qt::black);
        painter.drawEllipse(7, 5, 1, 1);
    });
}

// Column 0's text, converted with QString::toStdString (UTF-8).
std::string textOf(const QTreeWidgetItem* item) { return item->text(0).toStdString(); }

void addPlaceholder(QTreeWidgetItem* item) {
    auto* child = new QTreeWidgetItem(item, QStringList(QString::fromLatin1(kPlaceholder)));
    child->setIcon(0, folderIcon());
}

}  // namespace

// The CD letter is upper-cased, so 'd' matches drive "D:". OK is the default button; the others
// are not auto-default, so Enter in the edit field does not press them.
DirectoryPicker::DirectoryPicker(const kelvra::dosdrive::DriveMap& drives, windows::HostPathResolver toHost,
                                 std::string_view startPath, std::optional<std::string_view> prompt, char cdDrive)
    : m_drives(drives), m_cdDrive(static_cast<char>(std::toupper(static_cast<unsigned char>(cdDrive)))),
      m_toHost(std::move(toHost)) {
    setWindowTitle(QStringLiteral("Select Directory"));
    setModal(true);
    m_prompt = new QLabel(QString::fromLatin1(kDefaultPrompt), this);
    if (prompt) m_prompt->setText(QString::fromLatin1(prompt->data(), static_cast<qsizetype>(prompt->size())));
    m_edit = new QLineEdit(this);
    m_edit->installEventFilter(this);
    auto* create = new QPushButton(QStringLiteral("Create Dir..."), this);
    create->setAutoDefault(false);
    m_tree = new QTreeWidget(this);
    m_tree->setHeaderHidden(true);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setAutoDefault(false);

    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(new QLabel(QStringLiteral("Current Dir:"), this));
    pathRow->addWidget(m_edit, 1);
    pathRow->addWidget(create);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_prompt);
    layout->addLayout(pathRow);
    layout->addWidget(m_tree, 1);
    layout->addLayout(buttons);
    resize(525, 336);

    QObject::connect(m_ok, &QPushButton::clicked, this, [this] { accept(); });
    QObject::connect(m_cancel, &QPushButton::clicked, this, [this] { reject(); });
    QObject::connect(create, &QPushButton::clicked, this, [this] { askNewDirectory(); });
    // Runs on every expansion, not just the first.
    QObject::connect(m_tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { expand(item); });
    // The selection's path and the edit field follow the current item. A null current item is
    // ignored.
    QObject::connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item, QTreeWidgetItem*) {
        if (item == nullptr) return;
        m_path = fullPath(item);
        m_edit->setText(QString::fromStdString(m_path));
    });

    // The drives must exist before the start path can be selected. The edit then shows the start
    // path exactly as given, replacing the path that the selection wrote.
    addDrives();
    selectPath(startPath);
    m_edit->setText(QString::fromLatin1(startPath.data(), static_cast<qsizetype>(startPath.size())));
}

// The edit field's text, not the tree selection, cut to kMaxPath characters.
std::string DirectoryPicker::chosenPath() const { return m_edit->text().toStdString().substr(0, kMaxPath); }

// One top-level "X:" item per mapped drive. Only drives whose root has a subdirectory get a
// placeholder.
void DirectoryPicker::addDrives() {
    for (const char letter : m_drives.drives()) {
        auto* item = new QTreeWidgetItem(m_tree, QStringList(QString(QChar(letter)) + QLatin1Char(':')));
        item->setIcon(0, letter == m_cdDrive ? cdDriveIcon() : driveIcon());
        if (hasSubdirectories(std::string(1, letter) + ":\\")) addPlaceholder(item);
    }
    m_tree->sortItems(0, Qt::AscendingOrder);
}

// Walks up through the parents, putting each name and a backslash in front. For example, GAMES
// under "C:" gives "C:\GAMES\".
std::string DirectoryPicker::fullPath(const QTreeWidgetItem* item) const {
    std::string path;
    for (; item != nullptr; item = item->parent()) path = textOf(item) + "\\" + path;
    return path;
}

// Stops at the first directory entry. Any error opening or stepping through the folder ends the
// loop with false.
bool DirectoryPicker::hasSubdirectories(const std::string& dosPath) const {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(m_toHost(dosPath), ec), end; !ec && it != end; it.increment(ec))
        if (it->is_directory(ec)) return true;
    return false;
}

// Reads the host folder's subdirectories. On the first expansion the first name takes over the
// placeholder child. Every other name is added unless a child with the same name (ignoring case)
// exists. For example, C: with GAMES and TOOLS renames "dummy" to GAMES and appends TOOLS; a
// second expansion finds both already present. Children whose folders are gone stay in the tree.
void DirectoryPicker::expand(QTreeWidgetItem* item) {
    const std::string path = fullPath(item);
    // Read before the flag is set, so it tells whether an earlier expansion already used the
    // placeholder.
    const bool before = item->data(0, kExpandedRole).toBool();
    item->setData(0, kExpandedRole, true);
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(m_toHost(path), ec), end; !ec && it != end; it.increment(ec))
        if (it->is_directory(ec)) names.push_back(it->path().filename().string());
    bool placeholderUsed = before;
    for (const std::string& name : names) {
        QTreeWidgetItem* child = nullptr;
        if (!placeholderUsed && item->childCount() > 0 && textOf(item->child(0)) == kPlaceholder) {
            child = item->child(0);
            child->setText(0, QString::fromStdString(name));
            placeholderUsed = true;
        } else {
            bool known = false;
            for (int i = 0; i < item->childCount() && !known; ++i) known = kelvra::dosdrive::equalsIgnoringCase(textOf(item->child(i)), name);
            if (known) continue;
            child = new QTreeWidgetItem(item, QStringList(QString::fromStdString(name)));
        }
        child->setIcon(0, folderIcon());
        // Only a renamed placeholder or a new child gets here. Either gets a placeholder of its
        // own if its folder has subdirectories.
        if (child->childCount() == 0 && hasSubdirectories(path + name + "\\")) addPlaceholder(child);
    }
    item->sortChildren(0, Qt::AscendingOrder);
}

// Splits the path on backslashes and skips empty parts, so trailing or doubled backslashes do no
// harm. Each part is matched, ignoring case, among the current level's items. Expanding a match
// reads its folder, so the next level exists for the next part. The walk stops at the first part
// without a match, so "C:\GAMES\NOPE" selects GAMES. With no match at all, the selection is
// unchanged.
void DirectoryPicker::selectPath(std::string_view path) {
    QTreeWidgetItem* found = nullptr;
    std::size_t start = 0;
    while (start < path.size()) {
        std::size_t end = path.find('\\', start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view component = path.substr(start, end - start);
        start = end + 1;
        if (component.empty()) continue;
        const int count = found == nullptr ? m_tree->topLevelItemCount() : found->childCount();
        QTreeWidgetItem* next = nullptr;
        for (int i = 0; i < count && next == nullptr; ++i) {
            QTreeWidgetItem* candidate = found == nullptr ? m_tree->topLevelItem(i) : found->child(i);
            if (kelvra::dosdrive::equalsIgnoringCase(textOf(candidate), component)) next = candidate;
        }
        if (next == nullptr) break;
        found = next;
        found->setExpanded(true);
    }
    if (found != nullptr) m_tree->setCurrentItem(found);
}

// Adds a trailing backslash and creates every missing directory along the path. The matching
// drive's tree is then reset to an unread state, and the new path is selected.
void DirectoryPicker::createDirectory(std::string newPath) {
    if (newPath.empty() || newPath.back() != '\\') newPath += '\\';
    windows::createPathDirectories(newPath, m_toHost);
    m_edit->setText(QString::fromStdString(newPath));
    // The drive's tree is read again on the next expansion.
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* root = m_tree->topLevelItem(i);
        // Only the root whose text equals the path's first two characters, such as "C:", is reset.
        if (newPath.size() < 2 || !kelvra::dosdrive::equalsIgnoringCase(textOf(root), newPath.substr(0, 2))) continue;
        m_tree->collapseItem(root);
        // takeChildren detaches the items and qDeleteAll frees them.
        qDeleteAll(root->takeChildren());
        // Cleared so the next expansion uses the fresh placeholder again.
        root->setData(0, kExpandedRole, false);
        if (hasSubdirectories(fullPath(root))) addPlaceholder(root);
    }
    selectPath(std::string_view(newPath).substr(0, newPath.size() - 1));
}

// A modal dialog prefilled with the current selection. On OK its text, cut to kMaxPath, goes to
// createDirectory; Cancel does nothing.
void DirectoryPicker::askNewDirectory() {
    QDialog ask(this);
    ask.setWindowTitle(QStringLiteral("Create a New Directory"));
    auto* edit = new QLineEdit(QString::fromStdString(m_path), &ask);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Vertical, &ask);
    auto* layout = new QVBoxLayout(&ask);
    layout->addWidget(new QLabel(QStringLiteral("Current Directory: ") + QString::fromStdString(m_path), &ask));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("New Dir:"), &ask));
    row->addWidget(edit, 1);
    row->addWidget(box);
    layout->addLayout(row);
    QObject::connect(box, &QDialogButtonBox::accepted, &ask, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, &ask, &QDialog::reject);
    edit->setFocus();
    if (ask.exec() == QDialog::Accepted) createDirectory(edit->text().toStdString().substr(0, kMaxPath));
}

bool DirectoryPicker::eventFilter(QObject* watched, QEvent* event) {
    // When focus leaves the edit field with a path that differs (ignoring case) from the
    // selection, the tree selects as much of it as exists. The typed text is then put back,
    // because the selection change overwrote it. The event is never consumed.
    if (watched == m_edit && event->type() == QEvent::FocusOut) {
        const std::string typed = m_edit->text().toStdString();
        if (!kelvra::dosdrive::equalsIgnoringCase(typed, m_path)) {
            selectPath(typed);
            m_edit->setText(QString::fromStdString(typed));
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace kelvra::ventrix::frontend::qt
