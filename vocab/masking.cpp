// Vocabulary masking evaluation.
#include "vocab/masking.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <memory>

#include "base/Settings.h"
#include "base/buffer.h"
#include "base/fncodes.h"
#include "base/function_table.h"
#include "base/io.h"
#include "base/msgtext.h"
#include "base/popups.h"
#include "base/txt.h"
#include "base/upcalls.h"
#include "screen/activity.h"
#include "screen/page.h"
#include "vocab/dbase.h"
#include "vocab/iconpred.h"
#include "vocab/tutor.h"

uint8_t mask_first_table[NUM_ICON_CODES];
uint8_t mask_pair_table[NUM_ICON_CODES][NUM_ICON_CODES];
int masks_dirty = 1;
int mask_building = 0;
uint8_t page_mask_cache[MASK_NUMBERS][2];
uint8_t act_mask_cache[MASK_NUMBERS][2];
int page_mask_stack[MAX_LINKS];
int act_mask_stack[MAX_LINKS];
int page_mask_depth = 0;
int act_mask_depth = 0;

namespace {

constexpr int BUILD_PROGRESS_STEP = 10;  // first icons between steps of the pop-up

// Function codes the evaluation reads.
// Paired markers: the text up to the same marker again is not the message's own.
constexpr int PAGE_LINK_CODES[] = {FN_SET_PAGE, FN_SET_PAGE_TEMPORARY, FN_SET_PAGELET,
                                   FN_SET_PAGELET_TEMPORARY};
// Codes that do something for the user, so a key holding one is worth showing.
constexpr int ACTION_CODES[] = {43, 44, 45, 55, 56, 58, 63, 138, 211, 212};

bool bMaskingActive() {
    return status.VocabMasking || mask_building;
}

// A letter or a digit of Windows-1252: the characters a word is made of.
bool bIsLetterOrDigit(uint8_t c) {
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    if (c == 0x8A || c == 0x8C || c == 0x8E || c == 0x9A || c == 0x9C || c == 0x9E || c == 0x9F) return true;
    return c >= 0xC0 && c != 0xD7 && c != 0xF7;
}

// What a message holds, as far as masking is concerned (marker spans left out).
struct SMessageFacts {
    bool bWord = false;
    bool bAction = false;
    bool bOutsideVocabulary = false;
    int activity = -1;  // the activity SET-ACTIVITY names (the last one)
    int page = -1;      // the page a SET-PAGE code names (the last one)
};

void NoteFunction(SMessageFacts& facts, int code, bool bInActivity) {
    if (bIsCodeIn(ACTION_CODES, code) || (code == FN_GOTO_CORE && !bInActivity)) facts.bAction = true;
    // The icon tutor would show the sequences of hidden words, and spelling reaches every word: masking
    // keeps the user to the vocabulary chosen.
    if (code == FN_ICON_TUTOR || code == FN_GOTO_SPELL) facts.bOutsideVocabulary = true;
    if (code == FN_SET_ACTIVITY) facts.activity = FindActivityByName(fn_str);
    if (bIsCodeIn(PAGE_LINK_CODES, code)) facts.page = FindPageByName(fn_str);
}

SMessageFacts ScanMessage(const char* msg, bool bInActivity) {
    CItemStateSaver saver;
    SMessageFacts facts;
    int span_end = 0;
    for (char* p = const_cast<char*>(msg); *p;) {
        p = GetNextItem(p);
        const int code = fn_code;
        if (span_end) {
            if (code && bClosesSpan(span_end, code)) span_end = 0;
        } else if (code) {
            span_end = SpanEndOf(code);
            if (!span_end) NoteFunction(facts, code, bInActivity);
        } else if (bIsLetterOrDigit(fn_lead)) {
            facts.bWord = true;
        }
    }
    return facts;
}

// A record's message (a scratch buffer freed with the object) and masked bit.
struct SRecord {
    char* message = nullptr;
    int length = -1;
    int masked = 0;

    SRecord(int area, const char* key, int keyLen) {
        length = FetchDbRecord(area, key, keyLen, &message, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, &masked);
    }
    ~SRecord() {
        if (message) FreeBuffer(&message);
    }
    SRecord(const SRecord&) = delete;
    SRecord& operator=(const SRecord&) = delete;
    bool bHasMessage() const { return length >= 1 && length <= DB_MAX_MESSAGE; }
};

// Calls visit(key, keyLen) for the records of area whose key begins with prefix until one answers true;
// true then. The enumeration in progress is kept for the caller.
template <typename Visit>
bool bAnyRecordWithPrefix(int area, const char* prefix, int prefixLen, Visit visit) {
    CDbPositionSaver saver;
    if (FindFirstDbPrefixMatch(prefix, prefixLen, nullptr, area) <= 0) return false;
    char key[DB_MAX_KEY];
    int key_len = 0;
    while (FindNextDbPrefixMatch(prefix, prefixLen, key, &key_len) == 1) {
        if (visit(key, key_len)) return true;
    }
    return false;
}

void NumberBytes(int number, char* out) {
    out[0] = char(number & 0x3F);
    out[1] = char((number >> 6) & 0x3F);
}

// The answer of one evaluation. bCycle: a link back to something being evaluated (counts as no content);
// bFinal: the answer hangs on no cycle and no chain cut off at MAX_LINKS.
struct SVerdict {
    int masked;
    bool bCycle;
    bool bFinal;
};

constexpr SVerdict SHOWN{0, false, true};
constexpr SVerdict MASKED{1, false, true};
constexpr SVerdict CYCLE{0, true, false};
constexpr SVerdict CUT_OFF{1, false, false};

bool bLeadsOn(const SVerdict& verdict) {
    return !verdict.masked && !verdict.bCycle;
}

// One kind of linked item: pages or activities.
struct SLinkKind {
    bool bActivity;
    int area;
    uint8_t recordKind;  // the record whose masked bit tells the item's state
    int markKind;
    int limit;  // numbers 0..limit-1
    int* stack;
    int* depth;
    uint8_t (*cache)[2];
    int keyLen;  // key records: {lo, hi, location} or {lo, hi, frame, key}
};

const SLinkKind PAGE_LINKS{
    .bActivity = false,
    .area = PAGE_AREA,
    .recordKind = PAGE_RECORD_KIND,
    .markKind = PAGE_MARK_KIND,
    .limit = MAX_PAGES,
    .stack = page_mask_stack,
    .depth = &page_mask_depth,
    .cache = page_mask_cache,
    .keyLen = 3,
};
const SLinkKind ACTIVITY_LINKS{
    .bActivity = true,
    .area = ACT_AREA,
    .recordKind = ACT_HEADER_KIND,
    .markKind = ACTIVITY_MARK_KIND,
    .limit = MAX_ACTIVITIES,
    .stack = act_mask_stack,
    .depth = &act_mask_depth,
    .cache = act_mask_cache,
    .keyLen = 4,
};

bool bOnStack(const SLinkKind& kind, int number) {
    return std::find(kind.stack, kind.stack + *kind.depth, number) != kind.stack + *kind.depth;
}

SVerdict ItemVerdict(const SLinkKind& kind, int number);

// A link from a key of item self (or -1) to item number of kind.
SVerdict FollowLink(const SLinkKind& kind, int number, int self) {
    if (number == self || bOnStack(kind, number)) return CYCLE;
    return ItemVerdict(kind, number);
}

// A key without a word: what its link leads to; no link is masked.
SVerdict LinkVerdict(const SMessageFacts& facts, const SLinkKind& ownKind, int self) {
    if (facts.activity >= 0) return FollowLink(ACTIVITY_LINKS, facts.activity, ownKind.bActivity ? self : -1);
    if (facts.page >= 0) return FollowLink(PAGE_LINKS, facts.page, ownKind.bActivity ? -1 : self);
    return MASKED;
}

SVerdict KeyVerdict(const SLinkKind& kind, int number, const char* key, int keyLen) {
    const SRecord record(kind.area, key, keyLen);
    if (!record.bHasMessage()) return MASKED;
    const SMessageFacts facts = ScanMessage(record.message, kind.bActivity);
    if (facts.bWord) return record.masked ? MASKED : SHOWN;
    return LinkVerdict(facts, kind, number);
}

bool bIsKeyRecord(const SLinkKind& kind, const char* key, int keyLen) {
    if (keyLen != kind.keyLen) return false;
    if (!kind.bActivity) return uint8_t(key[2]) < PAGE_KEY_LIMIT;
    return uint8_t(key[2]) < MAX_FRAMES && uint8_t(key[3]) < MAX_KEYS_PER_FRAME;
}

// Recomputation: the item is shown when one of its keys leads somewhere.
SVerdict WalkItem(const SLinkKind& kind, int number) {
    if (*kind.depth >= MAX_LINKS) {
        ZEPH_ASSERT(*kind.depth < MAX_LINKS && "iNumPageLinks <= MAX_LINKS");
        return CUT_OFF;
    }
    kind.stack[(*kind.depth)++] = number;
    char prefix[2];
    NumberBytes(number, prefix);
    bool all_final = true;
    const bool shown = bAnyRecordWithPrefix(kind.area, prefix, 2, [&](const char* key, int keyLen) {
        if (!bIsKeyRecord(kind, key, keyLen)) return false;
        const SVerdict verdict = KeyVerdict(kind, number, key, keyLen);
        all_final = all_final && verdict.bFinal;
        return bLeadsOn(verdict);
    });
    --*kind.depth;
    return shown ? SHOWN : SVerdict{1, false, all_final};
}

SVerdict ItemVerdict(const SLinkKind& kind, int number) {
    if (!kind.bActivity && number == TOOLBOX_PAGE) return SHOWN;
    if (number < 0 || number >= kind.limit) return MASKED;
    if (IsMaskMarkSet(number, kind.markKind)) return MASKED;
    char key[3] = {char(kind.recordKind)};
    NumberBytes(number, key + 1);
    int masked = 0;
    if (FetchDbRecord(kind.area, key, 3, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                      &masked) < 0)
        return MASKED;
    if (!mask_building) return masked ? MASKED : SHOWN;
    if (kind.cache[number][1]) return kind.cache[number][0] ? MASKED : SHOWN;
    const SVerdict verdict = WalkItem(kind, number);
    if (verdict.bFinal) {
        kind.cache[number][0] = uint8_t(verdict.masked);
        kind.cache[number][1] = 1;
    }
    return verdict;
}

// The public answer: depth 0 starts afresh, and what a fresh evaluation finds is final.
int Answer(const SVerdict& verdict, bool bFresh, int* pVisited) {
    if (pVisited && (verdict.bFinal || bFresh)) *pVisited = 1;
    return verdict.masked;
}

int ItemMasked(const SLinkKind& kind, int number, int depth, int* pVisited) {
    if (!bMaskingActive()) return 0;
    if (depth == 0) ResetMaskLinks();
    return Answer(ItemVerdict(kind, number), depth == 0, pVisited);
}

int ItemKeyMasked(const SLinkKind& kind, int number, const char* key, int depth, int* pVisited) {
    if (!bMaskingActive()) return 0;
    if (depth == 0) ResetMaskLinks();
    SVerdict verdict = KeyVerdict(kind, number, key, kind.keyLen);
    if (verdict.bCycle) verdict.masked = 0;
    return Answer(verdict, depth == 0, pVisited);
}

// With the sequence limit only sequences of one or two icons are offered.
constexpr int LIMITED_SEQUENCE_ICONS = 2;

// An area-1 record that begins with a candidate sequence: shown when it is not masked and its message
// holds a word, an action code or a link to a shown page or activity. Under the sequence limit a longer
// record leads nowhere the user can go.
bool bSequenceRecordShown(const char* key, int keyLen) {
    if (status.VocMaskSeqLimit && keyLen > LIMITED_SEQUENCE_ICONS) return false;
    const SRecord record(ORV_AREA, key, keyLen);
    if (record.masked || !record.bHasMessage()) return false;
    const SMessageFacts facts = ScanMessage(record.message, false);
    if (facts.bWord || facts.bAction) return true;
    if (facts.activity >= 0 && bLeadsOn(FollowLink(ACTIVITY_LINKS, facts.activity, -1))) return true;
    return facts.page >= 0 && bLeadsOn(FollowLink(PAGE_LINKS, facts.page, -1));
}

// An area-2 record {48} + sequence: its message names an activity in one byte, or in two bytes of six bits
// plus one each.
bool bSequenceActivityShown(const char* key, int keyLen) {
    const SRecord record(SPELL_AREA, key, keyLen);
    int activity = -1;
    if (record.length == 1) activity = uint8_t(record.message[0]);
    if (record.length == 2)
        activity = (uint8_t(record.message[0]) - 1) | (uint8_t(record.message[1]) - 1) << 6;
    return activity >= 0 && bLeadsOn(FollowLink(ACTIVITY_LINKS, activity, -1));
}

}  // namespace

int IsMessageMasked(const char* msg) {
    if (!bMaskingActive()) return 0;
    const SMessageFacts facts = ScanMessage(msg, false);
    if (facts.page >= 0 && ItemVerdict(PAGE_LINKS, facts.page).masked) return 1;
    if (facts.activity >= 0 && ItemVerdict(ACTIVITY_LINKS, facts.activity).masked) return 1;
    return facts.bOutsideVocabulary ? 1 : 0;
}

bool HasUnmaskedContent(int area, const char* key, int keyLen) {
    if (!bMaskingActive()) return true;
    const SRecord record(area, key, keyLen);
    // A hidden key has nothing to offer, whatever its message says.
    if (!record.bHasMessage() || record.masked) return false;
    const SMessageFacts facts = ScanMessage(record.message, area == ACT_AREA);
    if (!facts.bWord && !facts.bAction) return false;
    if (facts.page >= 0 && ItemVerdict(PAGE_LINKS, facts.page).masked) return false;
    return facts.activity < 0 || !ItemVerdict(ACTIVITY_LINKS, facts.activity).masked;
}

int IsPageMasked(int page, int depth, int* pVisited) {
    return ItemMasked(PAGE_LINKS, page, depth, pVisited);
}

int IsActivityMasked(int activity, int depth, int* pVisited) {
    return ItemMasked(ACTIVITY_LINKS, activity, depth, pVisited);
}

int IsPageKeyMasked(int page, int key, int depth, int* pVisited) {
    char record_key[3];
    NumberBytes(page, record_key);
    record_key[2] = char(key);
    return ItemKeyMasked(PAGE_LINKS, page, record_key, depth, pVisited);
}

int IsActivityKeyMasked(int activity, int key, int depth, int* pVisited) {
    char record_key[4];
    NumberBytes(activity, record_key);
    record_key[2] = char(key >> 4);
    record_key[3] = char(key & 15);
    return ItemKeyMasked(ACTIVITY_LINKS, activity, record_key, depth, pVisited);
}

int IsSequenceMasked(const uint8_t* seq, int seqLen, int icon) {
    if (!bMaskingActive() || seqLen >= DB_MAX_ICONS) return 0;
    if (status.VocMaskSeqLimit && seqLen + 1 > LIMITED_SEQUENCE_ICONS) return 1;
    char link[DB_MAX_ICONS + 1] = {char(ACTIVITY_LINK_KIND)};
    char* candidate = link + 1;
    if (seqLen > 0) std::memcpy(candidate, seq, size_t(seqLen));
    candidate[seqLen] = char(icon);
    const int length = seqLen + 1;
    if (bAnyRecordWithPrefix(ORV_AREA, candidate, length, bSequenceRecordShown)) return 0;
    return bAnyRecordWithPrefix(SPELL_AREA, link, length + 1, bSequenceActivityShown) ? 0 : 1;
}

int IsNextIconMasked(const uint8_t* seq, int seqLen, int icon) {
    if (!bMaskingActive()) return 0;
    if (seqLen > 1 || (seqLen == 1 && seq[0] >= NUM_ICON_CODES) || icon >= NUM_ICON_CODES)
        return IsSequenceMasked(seq, seqLen, icon);
    if (masks_dirty) BuildMaskTables(0);
    return seqLen == 0 ? mask_first_table[icon] : mask_pair_table[seq[0]][icon];
}

void BuildMaskTables(int bProgress) {
    if (!bMaskingActive()) return;
    std::unique_ptr<BusyPopup> popup;
    if (bProgress) popup = ShowBusyPopup(TXT_PLEASE_WAIT, 0, PROGRESS_PLAIN);
    for (int first = 0; first < NUM_ICON_CODES; ++first) {
        const uint8_t seq[1] = {uint8_t(first)};
        for (int icon = 0; icon < NUM_ICON_CODES; ++icon)
            mask_pair_table[first][icon] = uint8_t(IsSequenceMasked(seq, 1, icon));
        mask_first_table[first] = uint8_t(IsSequenceMasked(nullptr, 0, first));
        if (popup && first % BUILD_PROGRESS_STEP == 0) popup->Step(first);
    }
    masks_dirty = 0;
}

void ResetMaskLinks() {
    page_mask_depth = 0;
    act_mask_depth = 0;
}

void ClearMaskCaches() {
    std::memset(page_mask_cache, 0, sizeof(page_mask_cache));
    std::memset(act_mask_cache, 0, sizeof(act_mask_cache));
}

namespace {

// VOCABULARY-MASKING-ON and -OFF: the keys are drawn again with or without what masking hides.
int RunVocabularyMasking(int code, int) {
    status.VocabMasking.SetClamped(code == FN_VOCAB_ULARY_MASKING_ON ? 1 : 0);
    BuildMaskTables(0);
    act_row_drawn = 0;
    ResetIconPrediction(0);
    return 1;
}

}  // namespace

void RegisterMaskingFunctions() {
    for (const int code : {FN_VOCAB_ULARY_MASKING_ON, FN_VOCAB_ULARY_MASKING_OFF})
        RegisterFunctionHandler(code, RunVocabularyMasking);
}
