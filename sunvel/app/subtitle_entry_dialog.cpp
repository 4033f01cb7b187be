// The "Modify Subtitle" dialog (see subtitle_entry_dialog.h).
#include "sunvel/app/subtitle_entry_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvra::sunvel::app {

namespace {
// Both fields hold at most this many characters: the starting values are cut to it, the line edit
// enforces it through setMaxLength, and the text box enforces it through the textChanged handler
// below.
constexpr int kFieldLength = 254;
}

SubtitleEntryDialog::SubtitleEntryDialog(const editor::EditorItem& fields, QWidget* owner) : QDialog(owner) {
    setWindowTitle("Modify Subtitle");
    setFont(QFont("MS Sans Serif", 10));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Frame Number", this));
    m_frame = new QLineEdit(QString::fromStdString(fields.frame).left(kFieldLength), this);
    m_frame->setMaxLength(kFieldLength);
    layout->addWidget(m_frame);
    layout->addWidget(new QLabel("Text", this));
    m_text = new QPlainTextEdit(QString::fromStdString(fields.text).left(kFieldLength), this);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_text->setTabChangesFocus(true);
    layout->addWidget(m_text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Only user edits set m_changed, because textEdited is not emitted for programmatic changes
    // and the starting text was set before this connection.
    connect(m_frame, &QLineEdit::textEdited, this, [this] { m_changed = true; });
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] {
        // QPlainTextEdit has no length limit of its own, so longer text, such as a paste, is cut
        // to 254 characters and the caret is put at the end; setPlainText fires textChanged again,
        // and that second call finds the text short enough.
        if (m_text->toPlainText().size() > kFieldLength) {
            QTextCursor end = m_text->textCursor();
            m_text->setPlainText(m_text->toPlainText().left(kFieldLength));
            end.movePosition(QTextCursor::End);
            m_text->setTextCursor(end);
        }
        m_changed = true;
    });
    // The frame field when there is text to keep, else straight to the text.
    (fields.text.empty() ? static_cast<QWidget*>(m_text) : m_frame)->setFocus();
}

bool SubtitleEntryDialog::run(editor::EditorItem& fields) {
    // Cleared before each run so only edits made during this run count; OK without an edit returns
    // false, like Cancel, and leaves the fields as they were.
    m_changed = false;
    if (exec() != QDialog::Accepted || !m_changed) return false;
    fields.frame = m_frame->text().toStdString();
    fields.text = m_text->toPlainText().toStdString();
    return true;
}

}  // namespace kelvra::sunvel::app
