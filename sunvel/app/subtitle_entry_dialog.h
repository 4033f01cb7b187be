// The "Modify Subtitle" dialog: the frame number and text of one entry, and
// whether the user changed either before pressing OK.
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "sunvel/editor/editor_ui.h"

namespace kelvra::sunvel::app {

class SubtitleEntryDialog : public QDialog {
    Q_OBJECT
public:
    SubtitleEntryDialog(const editor::EditorItem& fields, QWidget* owner);
    // OK after an edit: true, with the fields as left.
    bool run(editor::EditorItem& fields);

    QLineEdit* frameField() const { return m_frame; }
    QPlainTextEdit* textField() const { return m_text; }

private:
    QLineEdit* m_frame = nullptr;
    QPlainTextEdit* m_text = nullptr;
    bool m_changed = false;
};

}  // namespace kelvra::sunvel::app
