// File dialogs with remembered folders (see file_dialogs.h).
#include "sunvel/app/file_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QStringList>

#include "sunvel/player/player_strings.h"
#include "sunvel/player/preferences.h"

namespace kelvra::sunvel::app {

namespace {

// Returns the folder remembered for this filter id when preferences exist and hold one. Otherwise,
// including when preferences is null, it returns the process's current directory.
QString startFolder(int filterId, player::Preferences* preferences) {
    std::string folder;
    if (preferences && preferences->readFolder(filterId, &folder)) return QString::fromStdString(folder);
    return QDir::currentPath();
}

// The folder of the chosen path is kept (nothing when it has no separator).
void remember(const QString& chosen, int filterId, player::Preferences* preferences) {
    // Only '/' counts as a separator. For example, "C:/movies/a.qel" stores "C:/movies" under the
    // filter id, while a name with no '/' stores nothing.
    const int cut = chosen.lastIndexOf('/');
    if (cut >= 0 && preferences) preferences->writeFolder(chosen.left(cut).toStdString(), filterId);
}

}  // namespace

// The last character of the table entry is taken as the separator, and empty pieces are skipped,
// so the rest alternate description and pattern. A trailing unpaired piece is dropped. For
// example, "Movies (*.qel)|*.qel;*.qe2|" splits into two pieces and yields "Movies (*.qel *.qe2)".
// A missing table entry gives an empty filter.
QString qtFilter(int filterId) {
    const char* text = player::loadString(filterId);
    if (!text) return {};
    QString filter = QString::fromLatin1(text);
    const QChar separator = filter.back();
    const QStringList parts = filter.split(separator, Qt::SkipEmptyParts);
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        const int open = description.indexOf('(');
        // The old parenthesised pattern list is cut off only when '(' is not the first character,
        // so a description that starts with '(' is kept whole.
        if (open > 0) description = description.left(open).trimmed();
        out << description + " (" + QString(parts[i + 1]).replace(';', ' ') + ")";
    }
    return out.join(";;");
}

QString openFileNameId(int filterId, QWidget* owner, player::Preferences* preferences) {
    const QString chosen = QFileDialog::getOpenFileName(owner, QString(), startFolder(filterId, preferences), qtFilter(filterId));
    // A cancelled dialog returns empty and leaves the remembered folder as it was.
    if (!chosen.isEmpty()) remember(chosen, filterId, preferences);
    return chosen;
}

QString saveFileNameId(const QString& current, int filterId, QWidget* owner, player::Preferences* preferences) {
    // A non-empty current name is handed over as the start, so the dialog opens on that file
    // rather than on the remembered folder.
    const QString start = current.isEmpty() ? startFolder(filterId, preferences) : current;
    const QString chosen = QFileDialog::getSaveFileName(owner, QString(), start, qtFilter(filterId));
    if (!chosen.isEmpty()) remember(chosen, filterId, preferences);
    return chosen;
}

}  // namespace kelvra::sunvel::app
