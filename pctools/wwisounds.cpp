// The sound list and the "Play WAV File" dialog.
#include "pctools/wwisounds.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "base/txt.h"
#include "pctools/localize.h"
#include "pctools/prefs.h"
#include "pctools/private/dialogrun.h"
#include "pctools/private/pathparts.h"
#include "pctools/private/qtcaptions.h"
#include "pctools/private/qtext.h"
#include "pctools/private/txtformat.h"
#include "platform/filedialog.h"
#include "platform/files.h"
#include "platform/menubar.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "screen/filebrws.h"
#include "speech/Digspch.h"
#include "speech/speech.h"

namespace {

// Keeps the list of recordings a document can play and runs the dialog that plays or saves them.
// AddSequenceSound reduces a description to codes and a kind, and AddKeySound turns those into a
// path and lists the entry if the file is there. The dialog later drops entries whose file has
// gone, plays by codes and saves by path. The one shared state is sound_list, whose order is also
// the order of the dialog's rows, so a row number serves as an index into it.
constexpr int MAX_CORE_SOUND_ICONS = 5;
// How often the dialog looks whether speech is playing; Play and Stop may lag behind it by about
// this long.
constexpr int BUTTON_REFRESH_MS = 100;

std::vector<SSoundEntry> sound_list;

// The path is worked out anew from codes and kind, never kept in the entry. The length goes along
// because codes may hold zero bytes: page 64 gives the bytes 0 and 1.
std::string RecordingPath(const SSoundEntry& entry) {
    return BuildRecordingPath(entry.codes.data(), int(entry.codes.size()), entry.kind, 0);
}

// The codes and kind of the recording a sequence ends on; false when it names none.
bool SequenceSound(const SSequenceDescription& description, SSoundEntry* entry) {
    if (description.items.empty()) return false;
    const SSequenceItem& last = description.items.back();
    switch (last.kind) {
        case ESequenceItem::CORE:
            // One item of another kind anywhere in the sequence means that the icons do not stand
            // alone, so no recording is named.
            for (const SSequenceItem& item : description.items)
                if (item.kind != ESequenceItem::CORE) return false;
            if (int(last.core_codes.size()) > MAX_CORE_SOUND_ICONS) return false;
            entry->codes = last.core_codes;
            entry->kind = 'M';
            return true;
        case ESequenceItem::PAGE_KEY:
            // The number is split into its low six bits and the rest: 200 gives 8 and 3, since 3 *
            // 64 + 8 = 200.
            entry->codes = {char(last.number & 0x3F), char(last.number >> 6), char(last.key)};
            entry->kind = 'P';
            return true;
        case ESequenceItem::ACTIVITY_KEY:
            // The same split as for a page, with the frame placed before the key.
            entry->codes = {char(last.number & 0x3F), char(last.number >> 6), char(last.frame),
                            char(last.key)};
            entry->kind = 'A';
            return true;
        default:
            return false;
    }
}

}  // namespace

void ClearSoundList() {
    sound_list.clear();
}

// This is the live list, not a copy, so later additions, clearing and the dialog's clean-up show
// through the reference.
const std::vector<SSoundEntry>& GetSoundList() {
    return sound_list;
}

std::string ExistingRecording(const std::string& codes, int kind) {
    if (codes.empty()) return {};
    const std::string path = RecordingPath(SSoundEntry{codes, kind, {}});
    return plat::FileExists(path) ? path : std::string();
}

std::string AddKeySound(const std::string& codes, int kind, const std::string& label) {
    // A full list, empty codes and a missing file all give the same empty answer.
    if (int(sound_list.size()) >= SOUND_LIST_MAX || codes.empty()) return {};
    // The label is cut before its trailing spaces go, so a cut that falls just after a space
    // leaves none at the end. A label of spaces alone becomes empty.
    SSoundEntry entry{codes, kind, label.substr(0, SOUND_LABEL_MAX)};
    while (!entry.label.empty() && entry.label.back() == ' ')
        entry.label.pop_back();
    // Taken before the entry is moved into the list, because the moved entry can no longer supply
    // its codes.
    const std::string path = RecordingPath(entry);
    if (!plat::FileExists(path)) return {};
    sound_list.push_back(std::move(entry));
    return path;
}

std::string AddSequenceSound(const SSequenceDescription& description, const std::string& label) {
    SSoundEntry entry;
    if (!SequenceSound(description, &entry)) return {};
    return AddKeySound(entry.codes, entry.kind, label);
}

std::string SoundEntryText(const SSoundEntry& entry) {
    return FileNameOf(RecordingPath(entry)) + "  " + entry.label;
}

bool SaveSoundFile(int index) {
    if (index < 0 || index >= int(sound_list.size())) return false;
    plat::SSaveFileRequest request;
    request.title = TXT[TXT_SAVE_WAV_FILE];
    request.filters = {{"WAV Files", "*.wav"}};
    request.default_extension = "wav";
    request.default_name = "*.wav";
    request.start_folder = GetRecentFolder(RECENT_FOLDER_SOUNDS);
    std::string target;
    if (!plat::AskSaveFileName(request, &target)) return false;
    // The folder is remembered as soon as a name is chosen, even if the copy then fails.
    SetRecentFolder(RECENT_FOLDER_SOUNDS, FolderOf(target));
    std::string bytes;
    // The entry's path is relative to the data folder; reading needs the real place on disk, and
    // an empty result counts as a failure below.
    const std::string source = plat::ResolvePathOrEmpty(RecordingPath(sound_list[size_t(index)]));
    // The tests run in this order and stop at the first failure, so the target is written only
    // after the whole recording has been read. The read is given 64 << 20, or 67108864 bytes, as
    // its size.
    if (source.empty() || !plat::ReadHostFile(source, bytes, size_t(64) << 20) ||
        !plat::SaveHostFileAtomically(target, bytes)) {
        plat::ShowMessageBox("Error saving WAV file. [" + plat::GetLastFileError() + "]",
                             TXT[TXT_SAVE_WAV_FILE], plat::MB_OK | plat::MB_ICONINFORMATION);
        return false;
    }
    const std::string name = FileNameOf(target);
    plat::ShowMessageBox(FormatBoxText(TXT_SOUND_FILE_SAVED_AT, name.c_str(), FolderOf(target).c_str()), name,
                         plat::MB_OK | plat::MB_ICONINFORMATION);
    return true;
}

void ShowPlayWavDialog() {
    // An entry stays only while its recording exists; without any the item is greyed.
    std::erase_if(sound_list,
                  [](const SSoundEntry& entry) { return !plat::FileExists(RecordingPath(entry)); });
    // This comes before the window-system test, so the clean-up and the greyed menu item do not
    // depend on a dialog being possible.
    if (sound_list.empty()) {
        plat::EnableMenuItem(IDM_PLAY_WAV, false);
        return;
    }
    if (!bCanRunDialogs()) return;
    const SDialogCaptions captions = LocalizePlayWavDialog();
    QDialog dialog;
    dialog.setWindowTitle(Caption(captions, DLG_TITLE));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(Caption(captions, IDC_LIST_TITLE)));
    auto* entries = new QListWidget;
    for (const SSoundEntry& entry : sound_list)
        entries->addItem(ToQ(SoundEntryText(entry)));
    entries->setCurrentRow(0);
    layout->addWidget(entries);
    auto* row = new QHBoxLayout;
    auto* play = new QPushButton(Caption(captions, IDC_PLAY));
    auto* stop = new QPushButton(Caption(captions, IDC_STOP));
    auto* save = new QPushButton(Caption(captions, IDC_SAVE_AS));
    row->addWidget(play);
    row->addWidget(stop);
    row->addWidget(save);
    layout->addLayout(row);
    QDialogButtonBox* buttons = CaptionedButtons(captions);
    layout->addWidget(buttons);
    // Without a current row Qt answers -1, which becomes 0. That index exists because the list is
    // not empty here and nothing in the dialog removes entries.
    const auto current = [entries] { return std::max(0, entries->currentRow()); };
    const auto play_current = [current] {
        const SSoundEntry& entry = sound_list[size_t(current())];
        SpeakCodes(entry.codes.data(), int(entry.codes.size()), entry.kind);
    };
    // Choosing an entry only makes it the one Play plays; a double click plays it.
    QObject::connect(play, &QPushButton::clicked, &dialog, play_current);
    // The double-clicked item is also the current row, so the same function serves and the item
    // passed by the signal is not needed.
    QObject::connect(entries, &QListWidget::itemDoubleClicked, &dialog, [play_current] { play_current(); });
    QObject::connect(stop, &QPushButton::clicked, &dialog, [] { StopSpeech(); });
    QObject::connect(save, &QPushButton::clicked, &dialog, [current] { SaveSoundFile(current()); });
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // Play while nothing plays, Stop while a recording plays.
    QTimer buttons_state;
    // The state is polled because speech may end by itself, without a click in this dialog.
    QObject::connect(&buttons_state, &QTimer::timeout, &dialog, [play, stop] {
        const bool playing = CountQueuedSpeechBlocks() > 0;
        play->setEnabled(!playing);
        stop->setEnabled(playing);
    });
    buttons_state.start(BUTTON_REFRESH_MS);
    ExecDialog(dialog);
    // Closing the dialog by any button also ends a recording that is still playing.
    StopSpeech();
}
