// The activity and page definition documents and their links.
#include "pctools/wwidefs.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "base/buffer.h"
#include "base/fncodes.h"
#include "base/msgtext.h"
#include "pctools/keypicture.h"
#include "pctools/localize.h"
#include "pctools/prefs.h"
#include "pctools/private/docwrite.h"
#include "pctools/private/txtformat.h"
#include "pctools/wwibyicon.h"
#include "pctools/wwiinfo.h"
#include "pctools/wwisounds.h"
#include "screen/activity.h"
#include "screen/keygrid.h"
#include "screen/overlay.h"
#include "screen/page.h"
#include "vocab/dbase.h"

namespace {

// Writes the definition document of one activity or page: its keys drawn in their places, then a
// description of them, then what links to it. ShowActivityDefinition and ShowPageDefinition each
// begin the shared information document, insert into it in reading order and finish it, so the
// helpers between may be called only while a document is open. Links are found by searching the
// stored messages of core sequences, activities and pages for the link's exact bytes. The same key
// facts feed the descriptions and the pop-ups, through different forms of the text table.
NamedChoiceHook named_choice_hook;

// Indexes into the text table, written in this order.
const int DEFINITION_INSTRUCTIONS[] = {TXT_HOLD_THE_MOUSE_OVER, TXT_SCROLL_DOWN_USING_THE,
                                       TXT_GO_TO_FILE_SAVE, TXT_READ_ONLY};

// The type is read only for callers that pass a pointer. The name starts out empty, and an empty
// name is what ListActivities and ShowActivityDefinition take as no usable activity.
std::string ActivityName(int activity, int* type = nullptr) {
    char name[DB_LABEL_LEN + 1] = "";
    ReadActivityHeader(activity, type, nullptr, nullptr, nullptr, name, nullptr, nullptr);
    return name;
}

// The key's text as one line: line breaks shown as "|".
std::string OneLine(std::string text) {
    // Carriage returns go first, so a CR LF pair ends up as one bar: "a\r\nb" becomes "a|b".
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    std::replace(text.begin(), text.end(), '\n', '|');
    return text;
}

// The icon's file name without ".HOC", empty for none.
std::string IconFileName(const char* icon) {
    // The stored word "NULL" means no icon, the same as an empty name.
    return icon[0] && std::string(icon) != "NULL" ? std::string(icon) : std::string();
}

// Leading characters that are neither letters nor digits are skipped and case is folded, so "*The
// Park" sorts as "the park". A name made only of such characters becomes empty and sorts first.
std::string SortName(const std::string& name) {
    size_t start = 0;
    while (start < name.size() && !std::isalnum(uint8_t(name[start])))
        ++start;
    std::string folded = name.substr(start);
    for (char& c : folded)
        c = char(std::tolower(uint8_t(c)));
    return folded;
}

SSequenceItem ActivityKeyItem(int activity, int frame, int key) {
    SSequenceItem item;
    item.kind = ESequenceItem::ACTIVITY_KEY;
    item.number = activity, item.frame = frame, item.key = key;
    return item;
}

// The packed location goes into the key field, row in the high four bits and column in the low
// four; the frame keeps its default.
SSequenceItem PageKeyItem(int page, int location) {
    SSequenceItem item;
    item.kind = ESequenceItem::PAGE_KEY;
    item.number = page, item.key = location;
    return item;
}

bool bHasActivityKey(int activity, int frame, int key) {
    char* message = nullptr;
    const int length = ReadActivityKey(activity, frame, key, &message);
    if (message) FreeBuffer(&message);
    // Length 0 counts as present: a key may exist with an empty message.
    return length >= 0;
}

// The frames of an activity that hold key records, in order.
std::vector<int> FramesWithKeys(int activity) {
    std::vector<int> frames;
    for (const std::string& key :
         FindDbKeysWithPrefix(ACT_AREA, {char(activity & 0x3F), char(activity >> 6)})) {
        // Keeps just the four-byte keys whose place fits the present row length, so a frame with
        // keys only beyond the row is not listed.
        if (key.size() != 4 || uint8_t(key[3]) >= KeysPerRow()) continue;
        // Drops neighbouring repeats early; sorting and unique below give ordered, single frames
        // whatever order the database answers in.
        if (frames.empty() || frames.back() != uint8_t(key[2])) frames.push_back(uint8_t(key[2]));
    }
    std::sort(frames.begin(), frames.end());
    frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
    return frames;
}

std::string ActivityKeyMessage(int activity, int frame, int key) {
    char* message = nullptr;
    const int length = ReadActivityKey(activity, frame, key, &message);
    // A missing key and an empty message both give an empty string. The link searches can treat
    // them alike, since a link is never empty. The copy must be made before the buffer is freed.
    std::string text = length > 0 && message ? std::string(message, size_t(length)) : std::string();
    if (message) FreeBuffer(&message);
    return text;
}

std::string PageKeyMessage(int page, int location) {
    char* message = nullptr;
    const int length =
        ReadPageKey(page, location, &message, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    std::string text = length > 0 && message ? std::string(message, size_t(length)) : std::string();
    if (message) FreeBuffer(&message);
    return text;
}

// ---- Links ----

// "Found in ..." written once, before the first find of a search.
class CFoundHeading {
public:
    // Keeps the pointer, not a copy, so the heading text must outlive the object; the callers here
    // pass string literals.
    explicit CFoundHeading(const char* heading) : m_heading(heading) {}
    // Must be called before the find is written, and once for each find, as the count returned by
    // Found() is raised here.
    void BeforeFind() {
        if (m_found++ == 0) InsertDocumentText(m_heading);
    }
    int Found() const { return m_found; }

private:
    const char* m_heading;
    int m_found = 0;
};

int WriteCoreLinks(const std::string& link) {
    CFoundHeading heading("\r\n\r\nFound in Core Vocabulary:\r\n ");
    for (int first = 0; first < MAX_CORE_ICONS; ++first) {
        for (const std::string& key : FindDbKeysWithPrefix(ORV_AREA, std::string(1, char(first)))) {
            SDbRecordCopy record;
            if (!FetchDbRecordCopy(ORV_AREA, key.data(), int(key.size()), &record) ||
                record.message.find(link) == std::string::npos)
                continue;
            heading.BeforeFind();
            // Takes the key and fetches the record again for itself; the record read above serves
            // only the search.
            WriteCoreSequenceEntry(key);
        }
    }
    if (heading.Found()) InsertDocumentText("\r\n ");
    return heading.Found();
}

int WriteActivityLinks(const std::string& link) {
    CFoundHeading heading("\r\n\r\nFound in Activities:\r\n ");
    // Goes by the activity list, so an activity without a position there is not searched.
    for (int position = 0; position < NumberOfActivities(); ++position) {
        const int activity = GetActivityAtPosition(position);
        bool first_find = true;
        for (const int frame : FramesWithKeys(activity)) {
            for (int key = 0; key < KeysPerRow(); ++key) {
                if (ActivityKeyMessage(activity, frame, key).find(link) == std::string::npos) continue;
                heading.BeforeFind();
                // The activity's header is written once, before its first find, however many of
                // its keys link.
                if (first_find) {
                    int type = 0;
                    ActivityName(activity, &type);
                    InsertDocumentText(type == 0 ? "Activity: (HIDDEN)\r\n " : "Activity:\r\n ");
                    InsertDocumentKey(FillActivityHeaderKeyDef(activity));
                    first_find = false;
                }
                SSequenceDescription more;
                // Adds the steps that lead to this frame, so that the line shows the whole way to
                // the key and not the key alone.
                AddMoreSteps(activity, frame, &more);
                for (const SSequenceItem& step : more.items)
                    InsertDocumentKey(FillItemKeyDef(step));
                InsertDocumentKey(FillItemKeyDef(ActivityKeyItem(activity, frame, key)));
                InsertDocumentText("\r\n ");
            }
        }
    }
    return heading.Found();
}

int WritePageLinks(const std::string& link) {
    CFoundHeading heading("\r\n\r\nFound in Pages:\r\n ");
    const bool labels = GetPreference(PREF_SHOW_LABELS) != 0;
    // Starts at page 1 and passes over unnamed pages, as ListNamedPages does.
    for (int page = 1; page < MAX_PAGES; ++page) {
        if (!page_names[page][0]) continue;
        int rows = 0, columns = 0;
        GetKeyGrid(GetPageLocations(page), &rows, &columns);
        bool first_find = true;
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column) {
                const int location = row << 4 | column;
                // A place without a key gives an empty message and so falls out here as well.
                if (PageKeyMessage(page, location).find(link) == std::string::npos) continue;
                heading.BeforeFind();
                if (first_find) InsertDocumentText(std::string("Page: ") + page_names[page] + "\r\n  ");
                first_find = false;
                InsertDocumentKey(FillItemKeyDef(PageKeyItem(page, location)));
                if (labels) {
                    char place[32];
                    // Rows and columns count from one for the reader: location 0x25 is shown as
                    // (R3C6).
                    std::snprintf(place, sizeof place, "(R%dC%d)\r\n ", row + 1, column + 1);
                    InsertDocumentText(place);
                }
            }
        }
    }
    if (heading.Found()) InsertDocumentText("\r\n ");
    return heading.Found();
}

// The activity-linked core sequences of an activity, each under its own heading.
int WriteSequencesLinkedToActivity(int activity) {
    constexpr const char* HEADING = "\r\n\r\nDynamic Activity\r\n ";
    int found = 0;
    for (const std::string& key : FindDbKeysWithPrefix(SPELL_AREA, std::string(1, ACTIVITY_LINK_KIND))) {
        SDbRecordCopy record;
        // These records hold the activity's number, not its name, so the value is decoded and
        // compared instead of searched for the link text.
        if (!FetchDbRecordCopy(SPELL_AREA, key.data(), int(key.size()), &record) ||
            LinkedActivityOf(record.message) != activity)
            continue;
        ++found;
        InsertDocumentText(std::string("\r\n\r\n") + HEADING + "\r\n ");
        // Drops the leading kind byte; the icons are what remains.
        WriteActivityLinkedEntry(key.substr(1), activity);
    }
    return found;
}

// Everything that links to the activity or page by its name: the found count.
int WriteLinksTo(bool bPage, int number, const std::string& name) {
    struct SLinkKind {
        int code;
        const char* heading;
    };
    static const SLinkKind activity_links[] = {{FN_SET_ACTIVITY, "\r\n\r\nSet Activity %s\r\n"}};
    static const SLinkKind page_links[] = {
        {FN_SET_PAGE, "\r\n\r\nSet Page %s\r\n"},
        {FN_SET_PAGE_TEMPORARY, "\r\n\r\nSet Page Temporary %s\r\n"},
        {FN_SET_PAGELET, "\r\n\r\nSet Pagelet %s\r\n"},
        {FN_SET_PAGELET_TEMPORARY, "\r\n\r\nSet Pagelet Temporary %s\r\n"}};
    int found = 0;
    // The heading of a link kind is written even when the searches below it find nothing; found
    // adds up over the kinds.
    const auto write_kind = [&](const SLinkKind& kind) {
        char heading[96];
        // The heading is cut to 95 characters if the name is long. The search text below is built
        // separately and keeps the full name.
        std::snprintf(heading, sizeof heading, kind.heading, name.c_str());
        InsertDocumentText(heading);
        // Activity-linked sequences exist for activities only, so pages skip this step.
        if (!bPage) found += WriteSequencesLinkedToActivity(number);
        // The closing parenthesis is part of the search, so a link to "Food" does not match one to
        // "Foods". The code byte keeps the link kinds apart.
        const std::string link = std::string{char(FUNC_MARK), char(kind.code), '('} + name + ")";
        found += WriteCoreLinks(link);
        found += WriteActivityLinks(link);
        found += WritePageLinks(link);
    };
    if (bPage)
        for (const SLinkKind& kind : page_links)
            write_kind(kind);
    else
        write_kind(activity_links[0]);
    return found;
}

void WriteDefinitionInstructions() {
    if (!GetPreference(PREF_SHOW_INSTRUCTIONS)) return;
    InsertDocumentText(" ");
    for (const int line : DEFINITION_INSTRUCTIONS)
        InsertDocumentText(TXT[line]);
}

int ShowNamedChoiceDialog(bool bPages, const std::vector<SNamedChoice>& choices) {
    std::vector<std::string> names;
    std::vector<KeyDef> pictures;
    for (const SNamedChoice& choice : choices) {
        names.push_back(choice.name);
        // Activities are pictured by their header key. For pages the picture list stays empty.
        if (!bPages) pictures.push_back(FillActivityHeaderKeyDef(choice.number));
    }
    const int index =
        AskListChoice(bPages ? LocalizePagesDialog() : LocalizeActivitiesDialog(), names, pictures);
    // Turns the place in the list into the activity or page number, which after sorting may differ
    // from it; -1 stands for no choice.
    return index < 0 ? -1 : choices[size_t(index)].number;
}

int Choose(bool bPages, const std::vector<SNamedChoice>& choices) {
    // An installed hook takes the place of the dialog and must also answer with a number from the
    // list, not an index.
    return named_choice_hook ? named_choice_hook(bPages, choices) : ShowNamedChoiceDialog(bPages, choices);
}

}  // namespace

std::vector<SNamedChoice> ListActivities() {
    std::vector<SNamedChoice> activities;
    for (int position = 0; position < NumberOfActivities(); ++position) {
        const int activity = GetActivityAtPosition(position);
        const std::string name = ActivityName(activity);
        // Activities without a name or without frames are not offered.
        if (!name.empty() && NumberOfFrames(activity) > 0) activities.push_back({activity, name});
    }
    // Names that fold to the same text keep their order from the activity list, because the sort
    // is stable.
    std::stable_sort(activities.begin(), activities.end(), [](const SNamedChoice& a, const SNamedChoice& b) {
        return SortName(a.name) < SortName(b.name);
    });
    return activities;
}

std::vector<SNamedChoice> ListNamedPages() {
    std::vector<SNamedChoice> pages;
    // The pages stay in the order of their numbers; unlike the activities they are not sorted by
    // name.
    for (int page = 1; page < MAX_PAGES; ++page)
        if (page_names[page][0]) pages.push_back({page, page_names[page]});
    return pages;
}

void SetNamedChoiceHook(NamedChoiceHook hook) {
    named_choice_hook = std::move(hook);
}

int ChooseActivity() {
    return Choose(false, ListActivities());
}

int ChooseNamedPage() {
    return Choose(true, ListNamedPages());
}

namespace {

// What the document and the pop-up tell of an activity or page key.
struct SKeyFacts {
    std::string owner;  // the activity's or page's name
    std::string label;
    std::string icon_file;  // "NAME" or "" for none
    // Empty when the key has no recording; this selects the text form and decides whether a sound
    // is added.
    std::string recording;
    std::string text;  // the key's message on one line
    // The key's database key, which also identifies its recording.
    std::string codes;
};

SKeyFacts ActivityKeyFacts(int activity, int frame, int key) {
    char* message = nullptr;
    char icon[DB_ICON_NAME_LEN + 1] = "", label[DB_LABEL_LEN + 1] = "";
    const int length = ReadActivityKey(activity, frame, key, &message, icon, label);
    const std::string text = length > 0 && message ? std::string(message, size_t(length)) : std::string();
    if (message) FreeBuffer(&message);
    // The values follow the field order of SKeyFacts. The recording is left empty at first, since
    // looking it up needs the finished codes.
    SKeyFacts facts{
        ActivityName(activity),     OneLine(label),
        IconFileName(icon),         {},
        OneLine(SpelledText(text)), {char(activity & 0x3F), char(activity >> 6), char(frame), char(key)}};
    facts.recording = ExistingRecording(facts.codes, 'A');
    return facts;
}

SKeyFacts PageKeyFacts(int page, int location) {
    char* message = nullptr;
    char icon[DB_ICON_NAME_LEN + 1] = "", label[DB_LABEL_LEN + 1] = "";
    const int length = ReadPageKey(page, location, &message, icon, label, nullptr, nullptr, nullptr, nullptr);
    const std::string text = length > 0 && message ? std::string(message, size_t(length)) : std::string();
    if (message) FreeBuffer(&message);
    // The codes are three bytes, without a frame: page 130 at location 0x25 gives 2, 2 and 0x25.
    SKeyFacts facts{page_names[page],           OneLine(label),
                    IconFileName(icon),         {},
                    OneLine(SpelledText(text)), {char(page & 0x3F), char(page >> 6), char(location)}};
    facts.recording = ExistingRecording(facts.codes, 'P');
    return facts;
}

// The facts in one of four forms of the text table from firstForm (with and without a recording and an icon
// file); where is the key's row and key, or row and column.
std::string KeyFactsText(const SKeyFacts& facts, int firstForm, int whereA, int whereB) {
    // The four forms must follow each other in the text table: with recording and icon file,
    // without the icon file (+1), without the recording (+2), without both (+3). A key with a
    // recording but no icon file thus uses firstForm + 1.
    const int form = firstForm + (facts.recording.empty() ? 2 : 0) + (facts.icon_file.empty() ? 1 : 0);
    const char* owner = facts.owner.c_str();
    const char* label = facts.label.c_str();
    const char* icon = facts.icon_file.c_str();
    const char* recording = facts.recording.c_str();
    const char* text = facts.text.c_str();
    // The arguments must match the placeholders of the chosen form in number and order, so these
    // branches test the same two conditions as the form number.
    if (facts.recording.empty())
        return facts.icon_file.empty() ? FormatText(form, owner, label, whereA, whereB, text)
                                       : FormatText(form, owner, label, icon, ".HOC", whereA, whereB, text);
    return facts.icon_file.empty()
               ? FormatText(form, owner, label, whereA, whereB, recording, text)
               : FormatText(form, owner, label, icon, ".HOC", whereA, whereB, recording, text);
}

}  // namespace

std::string DescribeActivityKey(int activity, int frame, int key) {
    const SKeyFacts facts = ActivityKeyFacts(activity, frame, key);
    // Only a key that already has a recording is added to the sounds, under its label or, if that
    // is empty, its text.
    if (!facts.recording.empty())
        AddKeySound(facts.codes, 'A', facts.label.empty() ? facts.text : facts.label);
    // Frame and key are counted from one in the text: frame 0, key 3 reads as row 1, key 4.
    return KeyFactsText(facts, TXT_ACTIVITY_NAME_KEY_LABEL, frame + 1, key + 1);
}

std::string DescribePageKey(int page, int location) {
    const SKeyFacts facts = PageKeyFacts(page, location);
    if (!facts.recording.empty())
        AddKeySound(facts.codes, 'P', facts.label.empty() ? facts.text : facts.label);
    // Unpacks the location into row and column, both counted from one.
    return KeyFactsText(facts, TXT_PAGE_NAME_KEY_LABEL_ICON_FILE_LOCATION, (location >> 4) + 1,
                        (location & 0x0F) + 1);
}

// Builds the pop-up from the node's numbers by reading the records again, so it shows what is
// stored when it is asked for. Unlike the Describe functions for the document, the activity and
// page cases add no sound.
std::string DescribeKeyNodePopup(const SDocKeyNode& node) {
    switch (node.kind) {
        case EKeyNode::CORE:
            return DescribeCoreKeyPopup(node.key);
        case EKeyNode::ACTIVITY_HEADER: {
            char icon[DB_ICON_NAME_LEN + 1] = "", name[DB_LABEL_LEN + 1] = "";
            ReadActivityHeader(node.number, nullptr, nullptr, nullptr, icon, name, nullptr, nullptr);
            const int position = GetActivityPosition(node.number);
            const std::string file = IconFileName(icon);
            return file.empty()
                       ? FormatText(TXT_ACTIVITY_NAME_ACTIVITY_POSITION_ACTIVITY, name, position, node.number)
                       : FormatText(TXT_ACTIVITY_NAME_ACTIVITY_POSITION, name, position, node.number,
                                    file.c_str(), ".HOC");
        }
        case EKeyNode::ACTIVITY_KEY: {
            const SKeyFacts facts = ActivityKeyFacts(node.number, node.frame, node.key);
            return KeyFactsText(facts, TXT_ACTIVITY_NAME_KEY_LABEL_ICON_FILE_ROW, node.frame + 1,
                                node.key + 1);
        }
        case EKeyNode::PAGE_KEY:
            // For a page node, key is the packed location and frame is not used.
            return KeyFactsText(PageKeyFacts(node.number, node.key), TXT_PAGE_NAME_KEY_LABEL,
                                (node.key >> 4) + 1, (node.key & 0x0F) + 1);
    }
    return {};
}

bool ShowActivityDefinition(int activity) {
    int type = 0;
    const std::string name = ActivityName(activity, &type);
    // The document is begun last, so a bad number or an empty name returns false without opening
    // one.
    if (activity < 0 || name.empty() || !BeginInformationDocument(IDM_SPECIFIC_ACTIVITY)) return false;
    WriteDefinitionInstructions();
    InsertDocumentText(FormatText(TXT_ACTIVITY_DEFINITION, CurrentAreaName().c_str(), name.c_str()));
    InsertDocumentKeyNode(FillActivityHeaderKeyDef(activity), {EKeyNode::ACTIVITY_HEADER, activity, 0, 0});
    InsertDocumentText(type == 0 ? "  (HIDDEN)\r\n " : "\r\n ");
    // The descriptions are collected while the keys are drawn and inserted after the last row,
    // which keeps the picture of the rows in one piece.
    std::string details = "\r\n ";
    for (const int frame : FramesWithKeys(activity)) {
        // Places without a key are drawn as blank keys, so the keys keep their places in the row.
        for (int key = 0; key < KeysPerRow(); ++key) {
            if (!bHasActivityKey(activity, frame, key)) {
                // Drawn without a node and without a description, since there is no record a
                // pop-up could tell about.
                InsertDocumentKey(FillItemKeyDef(ActivityKeyItem(activity, frame, key)));
                continue;
            }
            InsertDocumentKeyNode(FillItemKeyDef(ActivityKeyItem(activity, frame, key)),
                                  {EKeyNode::ACTIVITY_KEY, activity, frame, key});
            details += DescribeActivityKey(activity, frame, key);
        }
        InsertDocumentText("\r\n ");
    }
    InsertDocumentText(details);
    InsertDocumentText(FormatText(TXT_LINKS_TO_ACTIVITY, name.c_str()));
    // The line above goes in before the search, when the outcome is not yet known, and is changed
    // afterwards if nothing was found. The replacement depends on the text table's wording
    // containing this exact phrase.
    if (WriteLinksTo(false, activity, name) == 0)
        ReplaceLastDocumentText("Links to Activity", "NO Links to Activity");
    FinishInformationDocument();
    return true;
}

bool ShowPageDefinition(int page) {
    // Checks the range before page_names is read; page 0 and unnamed pages have no definition
    // document.
    if (page <= 0 || page >= MAX_PAGES || !page_names[page][0]) return false;
    const std::string name = page_names[page];
    if (!BeginInformationDocument(IDM_SPECIFIC_PAGE)) return false;
    WriteDefinitionInstructions();
    InsertDocumentText(FormatText(TXT_PAGE_DEFINITION, CurrentAreaName().c_str(), name.c_str()));
    int rows = 0, columns = 0;
    GetKeyGrid(GetPageLocations(page), &rows, &columns);
    std::string details = "\r\n ";
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const int location = row << 4 | column;
            // All places of the grid get a node and a description, including those without a key,
            // unlike the blank places of an activity row.
            InsertDocumentKeyNode(FillItemKeyDef(PageKeyItem(page, location)),
                                  {EKeyNode::PAGE_KEY, page, 0, location});
            details += DescribePageKey(page, location);
        }
        InsertDocumentText("\r\n ");
    }
    InsertDocumentText(details);
    InsertDocumentText(FormatText(TXT_LINKS_TO_PAGE, name.c_str()));
    // Corrects the line written just before in the same way as for activities, when none of the
    // four page link kinds was found.
    if (WriteLinksTo(true, page, name) == 0) ReplaceLastDocumentText("Links to Page", "NO Links to Page");
    FinishInformationDocument();
    return true;
}
