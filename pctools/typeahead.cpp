// Keys typed while a dialog pops up over the document window.
#include "pctools/private/typeahead.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace {

// A key that writes text and that a choice dialog does not need.
bool bIsTextKey(const QKeyEvent& key) {
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const QString text = key.text();
    return text.size() == 1 && text[0].isPrint();
}

}  // namespace

bool CTypeAheadQueue::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        return bIsTextKey(*key);
    }
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (!bIsTextKey(*key)) return false;
    // Taken here, the key is not offered to the widgets around the focus: it is kept once.
    m_keys.push_back({key->key(), key->text()});
    return true;
}

void CTypeAheadQueue::Replay(QWidget* target) {
    for (const SKey& key : m_keys) {
        QCoreApplication::postEvent(target,
                                    new QKeyEvent(QEvent::KeyPress, key.key, Qt::NoModifier, key.text));
        QCoreApplication::postEvent(target,
                                    new QKeyEvent(QEvent::KeyRelease, key.key, Qt::NoModifier, key.text));
    }
    m_keys.clear();
}

QString CTypeAheadQueue::Text() const {
    QString text;
    for (const SKey& key : m_keys)
        text += key.text;
    return text;
}
