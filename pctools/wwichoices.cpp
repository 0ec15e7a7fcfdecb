// Word completion from a page or an activity row.
#include "pctools/wwichoices.h"

#include <algorithm>
#include <cstring>

#include "base/buffer.h"
#include "base/fncodes.h"
#include "base/msgtext.h"
#include "screen/activity.h"
#include "screen/keygrid.h"
#include "screen/manageactivities.h"
#include "screen/page.h"
#include "vocab/dbase.h"

namespace {

// Finds the page or activity row that a written word's sequence leads to, lists the keys there,
// and applies the chosen key's message to the word. The steps run in that order:
// FindCompletionTarget looks at the last item of the sequence, CollectCompletionChoices reads the
// keys, ChooseCompletionKey asks the installed chooser, and CompleteWord edits the text. They
// share no state but the chooser; the target and the choices are handed on by value or reference.
// Messages are walked item by item, so that a function code and its argument are taken as one.
CompletionChooser completion_chooser;

bool bIsPageLink(int code) {
    return code == FN_SET_PAGE || code == FN_SET_PAGE_TEMPORARY || code == FN_SET_PAGELET ||
           code == FN_SET_PAGELET_TEMPORARY;
}

// The function items of a message, with the text in parentheses of those that carry one.
struct SFunctionItem {
    int code;
    std::string argument;
};
std::vector<SFunctionItem> FunctionItems(const std::string& message) {
    std::vector<SFunctionItem> items;
    for (size_t i = 0; i < message.size();) {
        // Length 0 marks a place where no item starts; the walk then moves on by one character, so
        // it cannot stall.
        const int length = GetItemLength(message.c_str() + i);
        if (length == 0) {
            ++i;
            continue;
        }
        if (uint8_t(message[i]) == FUNC_MARK && length >= 2) {
            SFunctionItem item{uint8_t(message[i + 1]), {}};
            // The item is mark, code, "(", text, ")". With the text "Food" the length is 8, and 8
            // - 4 = 4 characters are taken from the fourth byte on.
            if (length > 3 && message[i + 2] == '(')
                item.argument = message.substr(i + 3, size_t(length) - 4);
            items.push_back(item);
        }
        // Skips the whole item, so characters inside an argument are not read as items of their
        // own.
        i += size_t(length);
    }
    return items;
}

int CountMoreItems(const std::string& message) {
    int count = 0;
    for (const SFunctionItem& item : FunctionItems(message))
        count += item.code == FN_MORE_ITEMS ? 1 : 0;
    return count;
}

std::string RecordMessage(int area, const std::string& key) {
    SDbRecordCopy record;
    // Empty and overlong keys are turned away before the lookup. They give an empty message, as a
    // failed fetch does, in which FindMessageLink finds no link.
    if (key.empty() || int(key.size()) > DB_MAX_ICONS) return {};
    return FetchDbRecordCopy(area, key.data(), int(key.size()), &record) ? record.message : std::string();
}

std::string ShownText(const char* label, const std::string& message) {
    std::string text = label;
    if (text.find_first_not_of(' ') == std::string::npos) text = SpelledText(message);
    // Both characters of a CR LF pair are replaced, so such a line break shows as two bars.
    for (char& c : text)
        if (c == '\r' || c == '\n') c = '|';
    return text;
}

void AddActivityFrame(int activity, int frame, std::vector<SCompletionChoice>* choices, bool* more) {
    *more = false;
    for (int key = 0; key < KeysPerRow(); ++key) {
        char* message = nullptr;
        char label[DB_LABEL_LEN + 1] = "";
        const int length = ReadActivityKey(activity, frame, key, &message, nullptr, label);
        // A negative length means there is no key at this place. Length 0 is a key with an empty
        // message, which is still offered.
        if (length < 0) continue;
        const std::string text(message ? message : "", size_t(std::max(length, 0)));
        // The read allocates the message; it is freed here, after text has taken its copy.
        if (message) FreeBuffer(&message);
        if (bIsMoreItemsText(text)) *more = true;
        SCompletionChoice choice;
        choice.item.kind = ESequenceItem::ACTIVITY_KEY;
        choice.item.number = activity, choice.item.frame = frame, choice.item.key = key;
        choice.text = ShownText(label, text);
        choice.message = text;
        choices->push_back(std::move(choice));
    }
}

// The locations of a page's key grid in key order (row by row).
std::vector<int> PageGridLocations(int page) {
    int rows = 0, columns = 0;
    // Uses the grid of the page's own location count, which need not be that of the current
    // screen.
    GetKeyGrid(GetPageLocations(page), &rows, &columns);
    std::vector<int> locations;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            locations.push_back(row << 4 | column);
    return locations;
}

}  // namespace

// The first activity or page link in the message decides. When its name leads nowhere, the result
// is no target; later links are not tried.
SCompletionTarget FindMessageLink(const std::string& message) {
    SCompletionTarget target;
    for (const SFunctionItem& item : FunctionItems(message)) {
        if (item.code == FN_SET_ACTIVITY) {
            const int activity = FindActivityByName(item.argument.c_str());
            if (activity < 0 || GetActivityPosition(activity) < 0) return {};
            target = {true, false, activity, 0};
            break;
        }
        if (bIsPageLink(item.code)) {
            const int page = FindPageByName(item.argument.c_str());
            if (page <= 0) return {};
            target = {true, true, page, 0};
            break;
        }
    }
    // Counts over the whole message, before and after the link: two MORE-ITEMS codes make frame 2
    // the first one offered.
    target.first_frame = CountMoreItems(message);
    return target;
}

SCompletionTarget FindCompletionTarget(const SSequenceDescription& description,
                                       const SLookupOptions& options) {
    if (description.items.empty()) return {};
    const SSequenceItem& last = description.items.back();
    // The option has an effect only together with writing-with-icons mode.
    const bool core_only = options.wwi_mode && options.core_only;
    if (last.kind == ESequenceItem::CORE) {
        const std::string& core = last.core_codes;
        // The link by icons goes before the link in the message. If it names no activity in the
        // activity list, the message is still tried.
        if (options.wwi_mode && !core_only && core.size() >= 2) {
            const int activity = LinkedActivity(core);
            if (activity >= 0 && GetActivityPosition(activity) >= 0)
                return {true, false, activity, CountMoreItems(RecordMessage(ORV_AREA, core))};
        }
        return FindMessageLink(RecordMessage(ORV_AREA, core));
    }
    if (core_only) return {};
    // The record key holds the number as its low six bits and the rest: page 70 becomes the bytes
    // 6 and 1, followed by the key's location.
    if (last.kind == ESequenceItem::PAGE_KEY)
        return FindMessageLink(
            RecordMessage(PAGE_AREA, {char(last.number & 0x3F), char(last.number >> 6), char(last.key)}));
    if (last.kind == ESequenceItem::ACTIVITY_KEY)
        return FindMessageLink(RecordMessage(
            ACT_AREA, {char(last.number & 0x3F), char(last.number >> 6), char(last.frame), char(last.key)}));
    return {};
}

std::vector<SCompletionChoice> CollectCompletionChoices(const SCompletionTarget& target) {
    std::vector<SCompletionChoice> choices;
    if (!target.found) return choices;
    if (target.page) {
        for (const int location : PageGridLocations(target.number)) {
            // Counts the keys taken, not the places visited, so blank places do not use up the
            // limit.
            if (int(choices.size()) >= COMPLETION_PAGE_KEYS) break;
            char* message = nullptr;
            char icon[DB_ICON_NAME_LEN + 1] = "", label[DB_LABEL_LEN + 1] = "";
            const int length = ReadPageKey(target.number, location, &message, icon, label, nullptr, nullptr,
                                           nullptr, nullptr);
            if (length < 0) continue;
            const std::string text(message ? message : "", size_t(std::max(length, 0)));
            if (message) FreeBuffer(&message);
            // Keys that spell nothing, such as pure function keys, are dropped here; the activity
            // rows keep theirs.
            if (SpelledText(text).empty()) continue;
            SCompletionChoice choice;
            choice.item.kind = ESequenceItem::PAGE_KEY;
            choice.item.number = target.number, choice.item.key = location;
            choice.text = ShownText(label, text);
            choice.message = text;
            choices.push_back(std::move(choice));
        }
        return choices;
    }
    // Starts true so that the first frame is read; from then on each frame decides about the next.
    // From first frame 2 the loop reaches frame 17 at most.
    bool more = true;
    for (int frame = target.first_frame; more && frame < NumberOfFrames(target.number) &&
                                         frame < target.first_frame + COMPLETION_ACTIVITY_FRAMES;
         ++frame)
        AddActivityFrame(target.number, frame, &choices, &more);
    return choices;
}

std::string CompleteWord(const std::string& word, const std::string& message) {
    // The word itself stays untouched until the end: removed counts the characters to cut from it,
    // text gathers what follows. For "walk ", one DELETE-CHARACTER and then "ing " give removed 1
    // and the result "walking ".
    size_t removed = 0;
    std::string text;
    for (size_t i = 0; i < message.size();) {
        const int length = GetItemLength(message.c_str() + i);
        if (length == 0) {
            text.push_back(message[i++]);
            continue;
        }
        const int code = uint8_t(message[i]) == FUNC_MARK && length >= 2 ? uint8_t(message[i + 1]) : -1;
        if (code == FN_DELETE_CHARACTER) {
            // Takes back characters this message has added before it cuts into the word.
            if (!text.empty())
                text.pop_back();
            else
                ++removed;
        } else if (code == FN_DELETE_WORD) {
            removed = word.size();
        } else if (code == FN_PLURAL) {
            const SPluralRule rule =
                GetPluralSuffix(word.substr(0, word.size() - std::min(removed, word.size())));
            removed += size_t(rule.cut);
            text += rule.suffix + " ";
        }
        i += size_t(length);
    }
    // More may have been removed than the word holds; without the limit the unsigned subtraction
    // would wrap around and keep the whole word.
    return word.substr(0, word.size() - std::min(removed, word.size())) + text;
}

void SetCompletionChooser(CompletionChooser chooser) {
    completion_chooser = std::move(chooser);
}

int ChooseCompletionKey(const SCompletionTarget& target, const std::vector<SCompletionChoice>& choices) {
    // With no keys to offer or no chooser installed, the answer is the same -1 as for a choice of
    // none.
    if (choices.empty() || !completion_chooser) return -1;
    return completion_chooser(target, choices);
}
