/*
 * Keeps the menu bar as a plain tree of entries and mirrors it into a Qt menu bar whenever one is
 * attached. Changes go to the tree first and then to the live actions, so queries are answered
 * from the tree and work without a window. A chosen bar item comes back as a posted WM_COMMAND,
 * while a pop-up menu returns its id straight to the caller. The rest looks up accelerators and
 * hands the keyboard back to the widget that had it once the menus close. All state is file-wide
 * and has no lock, so everything must run on the main thread.
 */
#include "platform/menubar.h"

#include <QAction>
#include <QApplication>
#include <QFont>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <map>
#include <utility>

#include "platform/app.h"
#include "platform/msgpump.h"
#include "platform/private/menubar_qt.h"
#include "platform/private/qtext.h"
#include "platform/private/window_qt.h"
#include "platform/text.h"
#include "platform/window.h"
#include "platform/window_msg.h"

namespace plat {
namespace {

// The reference copy of the bar: the widget is rebuilt from it and nothing is read back from Qt.
std::vector<SMenuEntry> menu_model;
bool menu_shown = true;
std::vector<SAccelerator> accelerators;
PopupMenuHook popup_hook;

// The bar belongs to the window, not to this code. The pointer turns null by itself when Qt
// destroys the bar, and each use tests for that.
QPointer<QMenuBar> menu_widget;
// The live actions by command id, a multimap because an id may appear more than once. Empty while
// no bar is attached.
std::multimap<int, QPointer<QAction>> item_actions;
// Parallel to menu_model: one action per top-level entry, separators included, so a position means
// the same in both. Empty while no bar is attached, so check the size before indexing.
std::vector<QPointer<QAction>> top_actions;

// Every entry with the id, anywhere in the tree.
void ForEachEntry(std::vector<SMenuEntry>& entries, int id, const std::function<void(SMenuEntry&)>& fn) {
    for (SMenuEntry& entry : entries) {
        if (entry.kind == SMenuEntry::EKind::SUBMENU)
            ForEachEntry(entry.items, id, fn);
        else if (entry.kind == SMenuEntry::EKind::ITEM && entry.id == id)
            fn(entry);
    }
}

// The first match in menu order, or null. The walk cannot stop early, so later matches are passed
// over. The pointer holds only until the tree is replaced.
const SMenuEntry* FindEntry(std::vector<SMenuEntry>& entries, int id) {
    const SMenuEntry* found = nullptr;
    ForEachEntry(entries, id, [&found](SMenuEntry& entry) {
        if (found == nullptr) found = &entry;
    });
    return found;
}

void ApplyItemState(QAction* action, const SMenuEntry& entry) {
    action->setText(ToQString(entry.text));
    action->setEnabled(!entry.grayed);
    // An item is checkable only while it is checked, so Qt does not tick an unchecked item by
    // itself when it is chosen; the tick waits for CheckMenuItem(). This must precede
    // setChecked(), which needs a checkable action.
    action->setCheckable(entry.checked);
    action->setChecked(entry.checked);
}

// Items of a pop-up menu carry their id; the menu answers it instead of posting WM_COMMAND.
void AddPopupEntries(QMenu* menu, const std::vector<SMenuEntry>& entries) {
    for (const SMenuEntry& entry : entries) {
        if (entry.kind == SMenuEntry::EKind::SEPARATOR) {
            menu->addSeparator();
        } else if (entry.kind == SMenuEntry::EKind::SUBMENU) {
            QMenu* submenu = menu->addMenu(ToQString(entry.text));
            AddPopupEntries(submenu, entry.items);
            submenu->menuAction()->setEnabled(!entry.grayed);
        } else {
            QAction* action = menu->addAction(QString());
            ApplyItemState(action, entry);
            // TrackPopupMenu() reads the id back from here once the menu has closed.
            action->setData(entry.id);
        }
    }
}

void AddEntries(QMenu* menu, const std::vector<SMenuEntry>& entries) {
    for (const SMenuEntry& entry : entries) {
        switch (entry.kind) {
            case SMenuEntry::EKind::SEPARATOR:
                menu->addSeparator();
                break;
            case SMenuEntry::EKind::SUBMENU:
                AddEntries(menu->addMenu(ToQString(entry.text)), entry.items);
                break;
            case SMenuEntry::EKind::ITEM: {
                QAction* action = menu->addAction(QString());
                ApplyItemState(action, entry);
                // Copied by value for the handler: the entry itself goes away when SetMenuBar()
                // replaces the tree, perhaps before the action does.
                const int id = entry.id;
                QObject::connect(action, &QAction::triggered,
                                 [id] { PostWindowMessage(WM_COMMAND, uintptr_t(id)); });
                item_actions.emplace(id, action);
                break;
            }
        }
    }
}

// The widget that last held the keys outside the menus (the device screen or the document on it).
QPointer<QWidget> keys_owner;

// Skips null (the focus left the program), the bar and any menu, so opening a menu does not
// overwrite the widget that the keys must return to.
void NoteKeysOwner(QWidget* holder) {
    if (holder != nullptr && holder != menu_widget.data() && qobject_cast<QMenu*>(holder) == nullptr)
        keys_owner = holder;
}

void NoteFocusChange(QWidget*, QWidget* now) {
    NoteKeysOwner(now);
}

// The application tells focus changes only while the window is active; a window that is not (no window
// manager gave it the focus back after a dialog) still passes keys to its own focus widget. So the holder
// is read from the window itself when a menu opens.
void NoteWindowKeysOwner() {
    if (!menu_widget.isNull()) NoteKeysOwner(menu_widget->window()->focusWidget());
}

// A menu closed with Esc leaves the bar holding the keyboard, where typed letters would open menus by their
// mnemonics: once no menu is open any more, the keys go back to the widget that had them before, or to
// the device screen when that one is gone or hidden.
void GiveKeysBack() {
    // Another menu is already open, as when the user moves along the bar from one title to the
    // next. The keys stay with it, and its own closing brings control here again.
    if (QApplication::activePopupWidget() != nullptr) return;
    QWidget* owner = keys_owner.data();
    if (owner == nullptr || !owner->isVisible() || !owner->isEnabled()) owner = GetScreenWidget();
    if (owner != nullptr) owner->setFocus();
}

void RebuildWidget() {
    // Cleared before the test for a bar, so that detaching the bar also drops the actions that
    // belonged to it.
    item_actions.clear();
    top_actions.clear();
    if (menu_widget.isNull()) return;
    menu_widget->clear();
    for (const SMenuEntry& entry : menu_model) {
        if (entry.kind == SMenuEntry::EKind::SUBMENU) {
            QMenu* menu = menu_widget->addMenu(ToQString(entry.text));
            AddEntries(menu, entry.items);
            QObject::connect(menu, &QMenu::aboutToShow, NoteWindowKeysOwner);
            // The signal comes before the menu is hidden, when it would still count as the active
            // popup. The zero timer runs GiveKeysBack() from the event loop after that, and naming
            // the bar as context cancels the call if the bar is destroyed first.
            QObject::connect(menu, &QMenu::aboutToHide,
                             [] { QTimer::singleShot(0, menu_widget, GiveKeysBack); });
            menu->menuAction()->setEnabled(!entry.grayed);
            top_actions.emplace_back(menu->menuAction());
        } else if (entry.kind == SMenuEntry::EKind::ITEM) {
            QAction* action = menu_widget->addAction(QString());
            ApplyItemState(action, entry);
            const int id = entry.id;
            QObject::connect(action, &QAction::triggered,
                             [id] { PostWindowMessage(WM_COMMAND, uintptr_t(id)); });
            item_actions.emplace(id, action);
            top_actions.emplace_back(action);
        } else {
            top_actions.emplace_back(menu_widget->addSeparator());
        }
    }
}

// Changes every entry with the id and its actions; false when there is none.
bool ChangeItem(int id, const std::function<void(SMenuEntry&)>& change) {
    bool found = false;
    ForEachEntry(menu_model, id, [&](SMenuEntry& entry) {
        change(entry);
        found = true;
    });
    // Success is judged by the tree alone: with no bar attached the range below is empty, the
    // change is still kept and the answer is true.
    if (!found) return false;
    const SMenuEntry* entry = FindEntry(menu_model, id);
    auto [first, last] = item_actions.equal_range(id);
    for (auto it = first; it != last; ++it)
        if (!it->second.isNull()) ApplyItemState(it->second, *entry);
    return true;
}

}  // namespace

SMenuEntry SMenuEntry::Item(int id, std::string text, bool grayed, bool checked) {
    SMenuEntry entry;
    entry.id = id;
    entry.text = std::move(text);
    entry.grayed = grayed;
    entry.checked = checked;
    return entry;
}

SMenuEntry SMenuEntry::Separator() {
    SMenuEntry entry;
    entry.kind = EKind::SEPARATOR;
    return entry;
}

SMenuEntry SMenuEntry::Submenu(std::string text, std::vector<SMenuEntry> items) {
    SMenuEntry entry;
    entry.kind = EKind::SUBMENU;
    entry.text = std::move(text);
    entry.items = std::move(items);
    return entry;
}

void SetMenuBar(const std::vector<SMenuEntry>& top_entries) {
    menu_model = top_entries;
    RebuildWidget();
}

std::vector<SMenuEntry> GetMenuBar() {
    return menu_model;
}

void ShowMenuBar(bool shown) {
    // Remembered even without a bar; AttachMenuBarWidget() applies it to the next one.
    menu_shown = shown;
    if (!menu_widget.isNull()) menu_widget->setVisible(shown);
}

bool IsMenuBarShown() {
    return menu_shown;
}

bool EnableMenuItem(int id, bool enabled) {
    return ChangeItem(id, [enabled](SMenuEntry& entry) { entry.grayed = !enabled; });
}

bool CheckMenuItem(int id, bool checked) {
    return ChangeItem(id, [checked](SMenuEntry& entry) { entry.checked = checked; });
}

bool SetMenuItemText(int id, const std::string& text_cp1252) {
    return ChangeItem(id, [&text_cp1252](SMenuEntry& entry) { entry.text = text_cp1252; });
}

bool IsMenuItemEnabled(int id) {
    const SMenuEntry* entry = FindEntry(menu_model, id);
    // An unknown id counts as not enabled, which is how ChooseMenuItem() refuses unknown and
    // grayed items with one test.
    return entry != nullptr && !entry->grayed;
}

bool IsMenuItemChecked(int id) {
    const SMenuEntry* entry = FindEntry(menu_model, id);
    return entry != nullptr && entry->checked;
}

std::string GetMenuItemText(int id) {
    const SMenuEntry* entry = FindEntry(menu_model, id);
    return entry != nullptr ? entry->text : std::string();
}

bool EnableTopMenu(int position, bool enabled) {
    if (position < 0 || size_t(position) >= menu_model.size()) return false;
    menu_model[size_t(position)].grayed = !enabled;
    // The tree already holds the new state. Without a bar top_actions is empty, and the next
    // RebuildWidget() picks the state up.
    if (size_t(position) < top_actions.size() && !top_actions[size_t(position)].isNull())
        top_actions[size_t(position)]->setEnabled(enabled);
    return true;
}

bool ChooseMenuItem(int id) {
    if (!IsMenuItemEnabled(id)) return false;
    // Through the shown item when there is one, as a click on it would go.
    auto shown = item_actions.find(id);
    // Triggering the action posts WM_COMMAND through its connected handler, so only one of the two
    // branches may post. With several items of the same id, one is triggered and one message is
    // sent.
    if (shown != item_actions.end() && !shown->second.isNull())
        shown->second->trigger();
    else
        PostWindowMessage(WM_COMMAND, uintptr_t(id));
    return true;
}

bool OpenTopMenu(int position) {
    if (menu_widget.isNull() || position < 0 || position >= int(top_actions.size())) return false;
    QAction* action = top_actions[size_t(position)].data();
    // A separator or a plain item on the bar has no menu to open. The position still counts it, as
    // in menu_model.
    if (action == nullptr || action->menu() == nullptr || !action->isEnabled()) return false;
    menu_widget->setActiveAction(action);
    // Making the title active should open its menu; the answer tells whether a popup really is up.
    return QApplication::activePopupWidget() != nullptr;
}

int TrackPopupMenu(const std::vector<SMenuEntry>& items, int device_x, int device_y,
                   const std::string& face_name, int size_px) {
    // Asked before the window and desktop are tested, so a hook also answers in a headless run.
    if (popup_hook) return popup_hook(items, device_x, device_y);
    QWidget* screen = GetScreenWidget();
    if (screen == nullptr || IsHeadless()) return 0;
    QMenu menu(screen);
    if (!face_name.empty() || size_px > 0) {
        QFont font = menu.font();
        if (!face_name.empty()) font.setFamily(ToQString(face_name));
        if (size_px > 0) font.setPixelSize(size_px);
        menu.setFont(font);
    }
    AddPopupEntries(&menu, items);
    const int zoom = GetWindowZoom();
    // Device pixels are scaled to widget pixels first: at zoom 2, device (10, 20) becomes (20, 40)
    // in the screen widget, then a desktop position. exec() blocks until the menu closes and
    // returns null when nothing was chosen.
    QAction* chosen = menu.exec(screen->mapToGlobal(QPoint(device_x * zoom, device_y * zoom)));
    return chosen != nullptr ? chosen->data().toInt() : 0;
}

void SetPopupMenuHook(PopupMenuHook hook) {
    popup_hook = std::move(hook);
}

void SetAcceleratorTable(const std::vector<SAccelerator>& table) {
    accelerators = table;
}

// The modifiers must be equal, not merely included: Ctrl+Shift gives 0x08 | 0x04 = 0x0C and does
// not match an entry with 0x08. The first matching entry of the table wins.
int FindAccelerator(unsigned virtual_key, unsigned modifiers) {
    for (const SAccelerator& accelerator : accelerators)
        if (accelerator.virtual_key == virtual_key && accelerator.modifiers == modifiers)
            return accelerator.command_id;
    // Not 0, which is a valid command id.
    return -1;
}

void AttachMenuBarWidget(QMenuBar* bar) {
    menu_widget = bar;
    // The note of who holds the keys lives as long as the bar.
    if (bar != nullptr) QObject::connect(qApp, &QApplication::focusChanged, bar, NoteFocusChange);
    // Fills the new bar from the kept description, so menus set before the window existed appear
    // now. With null it only forgets the old actions.
    RebuildWidget();
    if (bar != nullptr) bar->setVisible(menu_shown);
}

}  // namespace plat
