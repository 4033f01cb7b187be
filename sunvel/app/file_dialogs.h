// The two file-dialog routines: the filter comes from the string table by
// id, and the last folder used with that filter is remembered in the
// preferences under the id.
#pragma once

#include <QString>
#include <QWidget>

namespace kelvra::sunvel::player {
class Preferences;
}  // namespace kelvra::sunvel::player

namespace kelvra::sunvel::app {

// The string-table filter "Text|pattern;pattern|" as a Qt name filter.
QString qtFilter(int filterId);
// GetOpenFileNameId: the chosen path, or empty when cancelled.
QString openFileNameId(int filterId, QWidget* owner, player::Preferences* preferences);
// GetSaveFileNameId: starts from `current`.
QString saveFileNameId(const QString& current, int filterId, QWidget* owner, player::Preferences* preferences);

}  // namespace kelvra::sunvel::app
