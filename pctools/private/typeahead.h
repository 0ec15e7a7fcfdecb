// Keys typed while a dialog pops up over the document window: the text keys (letters, digits, blanks,
// punctuation) are kept instead of reaching the dialog, and go on into the document once the dialog has
// closed, in the order they were typed. Keys the dialog works with (arrows, Enter, Esc, Tab, keys with
// Ctrl or Alt) reach the dialog.
//
//     CTypeAheadQueue typed;
//     qApp->installEventFilter(&typed);      // while the dialog runs
//     dialog.exec();
//     qApp->removeEventFilter(&typed);
//     typed.Replay(doc_edit);                // posted to the document as key presses
//
// Main thread only.
#pragma once

#include <QObject>
#include <QString>
#include <QWidget>
#include <vector>

class CTypeAheadQueue : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Posts the kept keys to target (press and release each) and forgets them.
    void Replay(QWidget* target);
    QString Text() const;

private:
    struct SKey {
        int key;
        QString text;
    };
    std::vector<SKey> m_keys;
};
