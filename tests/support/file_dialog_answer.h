// Answers a Qt file dialog as a user can: the whole path typed into its file
// name field, then accept. selectFile() alone depends on the dialog having
// read the folder first, which under load it sometimes has not, and then
// the dialog stays open.
#pragma once

#include <QFileDialog>
#include <QLineEdit>
#include <QMetaObject>
#include <QString>

namespace kelvra::test {

inline void chooseFile(QFileDialog* files, const QString& path) {
    if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        name->setText(path);
    else
        files->selectFile(path);
    QMetaObject::invokeMethod(files, "accept", Qt::QueuedConnection);
}

}  // namespace kelvra::test
