// The set-up and Preferences dialogs of the document window.
#include "pctools/wwisetup.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "base/Settings.h"
#include "base/txt.h"
#include "pctools/graphics.h"
#include "pctools/localize.h"
#include "pctools/prefs.h"
#include "pctools/private/dialogrun.h"
#include "pctools/private/qtcaptions.h"
#include "pctools/private/qtkeypicture.h"
#include "pctools/wordproc.h"
#include "pctools/wwitext.h"
#include "platform/window.h"
#include "screen/icon.h"
#include "screen/keytable.h"

namespace {

// Builds the set-up and Preferences dialogs from one class and works out how a document's keys are
// drawn. The constructor fills the controls from the stored preferences and then refreshes the
// preview once. After that the key background and the one-size choice go straight into the
// preferences, while the other controls wait in m_boxes, m_pairs and m_size until Store runs after
// OK. The size text and the preview read those two preferences, not the controls, so a handler
// must store the preference before it refreshes. GetWwIPictureStyle works from stored values alone
// and needs no dialog.
constexpr const char* PREVIEW_ICON = "VERB_M1";
constexpr int SIZE_TEXT_MAX = 2;

// A check box: its control (whose caption the dialog's captions give) and its preference.
struct SPreferenceBox {
    int control;
    EPreference preference;
};

const SPreferenceBox appearance_boxes[] = {
    {IDC_INSTRUCTIONS, PREF_SHOW_INSTRUCTIONS},
    {IDC_ICON_ON_BACKGROUND, PREF_SHOW_KEY_BACKGROUND},
    {IDC_ICONS_ONLY, PREF_SHOW_ICONS_ONLY},
};
const SPreferenceBox functionality_boxes[] = {
    {IDC_CORE_ONLY, PREF_SHOW_CORE_ONLY},
    {IDC_SEQUENCE_CHOICES, PREF_SHOW_SEQUENCE_CHOICES},
    {IDC_PHRASES, PREF_SHOW_PHRASES},
};
// Shown only in Preferences. The set-up dialog adds IDC_SHOW_WWI_SETUP by itself, so each dialog
// has that box once.
const SPreferenceBox program_boxes[] = {
    {IDC_ACTIVATION_BEEPS, PREF_ACTIVATION_BEEPS},
    {IDC_SHOW_WELCOME, PREF_SHOW_TIPS},
    {IDC_LABELS, PREF_SHOW_LABELS},
    {IDC_SHOW_WWI_SETUP, PREF_WWI_SETUP_DIALOG},
};

// A choice between two texts: the first stands for the preference on.
struct SPreferencePair {
    int title_control;
    // Only this button is remembered for Store; its unchecked state means that the other text was
    // chosen.
    int on_control;
    int off_control;
    EPreference preference;
};
const SPreferencePair preference_pairs[] = {
    {IDC_BROWSER_STYLE, IDC_WINDOWS_PICKER, IDC_DEVICE_BROWSER, PREF_WINDOWS_FILE_PICKER},
    {IDC_BUILDER_STYLE, IDC_WINDOWS_STYLE, IDC_DEVICE_STYLE, PREF_VOCAB_MANAGEMENT_WINDOWS_STYLE},
};

bool bPreference(EPreference preference) {
    return GetPreference(preference) != 0;
}

// The write is a toggle, so the current value is compared first. Without the test, storing an
// unchanged choice would flip it.
void SetPreferenceTo(EPreference preference, bool on) {
    if (bPreference(preference) != on) TogglePreference(preference);
}

// The size spin box shows the size as its text ("0.61 in", "15.49 mm"); typed, a number of at most two
// digits is the size (numbers above 10 count as 10) and anything longer is ignored.
class CIconSizeBox : public QSpinBox {
public:
    CIconSizeBox() { setRange(0, ICON_SIZE_COUNT - 1); }

protected:
    QString textFromValue(int value) const override {
        return QString::fromStdString(
            IconSizeText(value, bIsUsEnglishInputLanguage(), bPreference(PREF_SHOW_KEY_BACKGROUND)));
    }
    int valueFromText(const QString& text) const override {
        bool number = false;
        const int size = text.toInt(&number);
        // Returning value() leaves the size as it was. "12" passes and becomes 10, "100" is too
        // long, and the box's own text "0.61 in" is no whole number, so reading it back changes
        // nothing.
        if (!number || text.size() > SIZE_TEXT_MAX) return value();
        return std::min(size, ICON_SIZE_COUNT - 1);
    }
    // Everything may stand in the box because its own texts hold letters and points, which the
    // integer check of QSpinBox would refuse. The decision falls in valueFromText.
    QValidator::State validate(QString&, int&) const override { return QValidator::Acceptable; }

public:
    // The text again, for a changed key background.
    void ShowText() { setSuffix(suffix()); }
};

// The controls the two dialogs share, and what they do at once.
class CSettingsDialog : public QDialog {
public:
    // The order of the steps matters: AddSizeRow creates m_size and m_preview, which the later
    // layout lines and ShowSizeState use without a null test.
    explicit CSettingsDialog(bool bPreferences)
        : m_captions(bPreferences ? LocalizePreferencesDialog() : LocalizeWwiSetupDialog()) {
        setWindowTitle(Caption(m_captions, DLG_TITLE));
        auto* layout = new QVBoxLayout(this);
        QVBoxLayout* settings_layout = layout;
        if (bPreferences) {
            auto* group = new QGroupBox(Caption(m_captions, IDC_WWI_SETTINGS));
            settings_layout = new QVBoxLayout(group);
            layout->addWidget(group);
        }
        // The choices on the left, the preview of a key at the chosen size on the right.
        auto* sides = new QHBoxLayout;
        auto* choices = new QVBoxLayout;
        AddSizeRow(choices);
        auto* columns = new QHBoxLayout;
        columns->addWidget(BoxGroup(IDC_APPEARANCE, appearance_boxes));
        columns->addWidget(BoxGroup(IDC_FUNCTIONALITY, functionality_boxes));
        choices->addLayout(columns);
        // Preferences gets this box from program_boxes instead.
        if (!bPreferences) AddBox(choices, {IDC_SHOW_WWI_SETUP, PREF_WWI_SETUP_DIALOG});
        AddSizeChoice(choices);
        sides->addLayout(choices);
        sides->addWidget(m_preview, 0, Qt::AlignTop);
        settings_layout->addLayout(sides);
        if (bPreferences) AddProgramChoices(layout);
        QDialogButtonBox* buttons = CaptionedButtons(m_captions);
        // The set-up's "Advanced..." has no action: it shows greyed.
        if (!bPreferences)
            buttons->addButton(ToQ(TXT[TXT_ADVANCED_2215]), QDialogButtonBox::ActionRole)->setEnabled(false);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        layout->addWidget(buttons);
        // The controls get their first values before their signals are connected, so nothing has
        // drawn the preview or greyed the size box yet.
        ShowSizeState();
    }

    // OK: every choice that differs from its preference toggles it; with one size the size is stored.
    void Store() const {
        // The key background is not in this list because its box has already stored it.
        for (const auto& [preference, box] : m_boxes)
            SetPreferenceTo(preference, box->isChecked());
        for (const auto& [preference, on] : m_pairs)
            SetPreferenceTo(preference, on->isChecked());
        // The radio button has already stored this preference, so it shows the choice made in the
        // dialog. With actual sizes the number in the box is dropped and the stored size remains.
        if (bPreference(PREF_DRAW_ALL_ICONS_ONE_SIZE)) SetIconDisplaySize(m_size->value());
    }

private:
    void AddSizeRow(QVBoxLayout* layout) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(Caption(m_captions, IDC_ICON_SIZE)));
        m_size = new CIconSizeBox;
        // A stored size outside the table is brought to the nearest row before the box shows it.
        m_size->setValue(std::clamp(GetIconDisplaySize(), 0, ICON_SIZE_COUNT - 1));
        // Connected after setValue, since ShowPreview would use m_preview, which is still null
        // here.
        connect(m_size, qOverload<int>(&QSpinBox::valueChanged), this, [this](int) { ShowPreview(); });
        row->addWidget(m_size);
        row->addStretch();
        layout->addLayout(row);
        m_preview = new QLabel;
        // Room for the largest picture: the largest size with the key face.
        const SIconSize& largest = GetIconSize(ICON_SIZE_COUNT - 1);
        // The sample key is drawn once at row 10 (layout 2, scale 1.0) just to measure it. The
        // fixed size keeps the dialog from shifting when a smaller or larger picture follows.
        m_preview->setFixedSize(
            KeyPictureImage(PreviewKeyDef(), SKeyPictureStyle{largest.locations, largest.scale, true})
                .size());
        m_preview->setAlignment(Qt::AlignCenter);
    }

    template <size_t N>
    QGroupBox* BoxGroup(int title_control, const SPreferenceBox (&boxes)[N]) {
        auto* group = new QGroupBox(Caption(m_captions, title_control));
        auto* layout = new QVBoxLayout(group);
        for (const SPreferenceBox& entry : boxes)
            AddBox(layout, entry);
        return group;
    }

    // Creates a box that shows its preference and, with one exception, lists it for Store.
    void AddBox(QVBoxLayout* layout, const SPreferenceBox& entry) {
        const EPreference preference = entry.preference;
        auto* box = new QCheckBox(Caption(m_captions, entry.control));
        box->setChecked(bPreference(preference));
        layout->addWidget(box);
        // "Icon on Key Background" is stored at once, also when the dialog is then cancelled.
        if (preference == PREF_SHOW_KEY_BACKGROUND) {
            // The preference is set first because ShowSizeState reads it for both the size text
            // and the preview.
            connect(box, &QCheckBox::toggled, this, [this](bool on) {
                SetPreferenceTo(PREF_SHOW_KEY_BACKGROUND, on);
                ShowSizeState();
            });
            return;
        }
        m_boxes.emplace_back(preference, box);
    }

    // "Choose one size for all icons" or "Draw icons actual size": stored at once.
    void AddSizeChoice(QVBoxLayout* layout) {
        auto* one_size = new QRadioButton(Caption(m_captions, IDC_ONE_SIZE));
        auto* actual_size = new QRadioButton(Caption(m_captions, IDC_DRAW_ACTUAL_SIZE));
        (bPreference(PREF_DRAW_ALL_ICONS_ONE_SIZE) ? one_size : actual_size)->setChecked(true);
        // The group makes the two buttons exclude each other whatever their parent widget is.
        auto* group = new QButtonGroup(this);
        group->addButton(one_size);
        group->addButton(actual_size);
        // One connection is enough: choosing the other button unchecks this one, which sends
        // toggled(false) and stores the preference as off.
        connect(one_size, &QRadioButton::toggled, this, [this](bool on) {
            SetPreferenceTo(PREF_DRAW_ALL_ICONS_ONE_SIZE, on);
            ShowSizeState();
        });
        layout->addWidget(one_size);
        layout->addWidget(actual_size);
    }

    void AddProgramChoices(QVBoxLayout* layout) {
        auto* programs = new QHBoxLayout;
        auto* graphics = new QPushButton(Caption(m_captions, IDC_GRAPHICS_PROGRAM));
        auto* word_processor = new QPushButton(Caption(m_captions, IDC_WORD_PROCESSOR));
        programs->addWidget(graphics);
        programs->addWidget(word_processor);
        layout->addLayout(programs);
        // The string only receives the answer of the call; neither this dialog nor Store reads it.
        connect(graphics, &QPushButton::clicked, this, [] {
            std::string program;
            ChooseGraphicsProgram(&program);
        });
        connect(word_processor, &QPushButton::clicked, this, [] {
            std::string program;
            ChooseWordProcessor(&program);
        });
        for (const SPreferenceBox& entry : program_boxes)
            AddBox(layout, entry);
        // Each pair has its own group box, and Qt makes radio buttons with the same parent
        // exclusive, so the pairs do not disturb each other.
        for (const SPreferencePair& pair : preference_pairs) {
            auto* group = new QGroupBox(Caption(m_captions, pair.title_control));
            auto* row = new QHBoxLayout(group);
            auto* on = new QRadioButton(Caption(m_captions, pair.on_control));
            auto* off = new QRadioButton(Caption(m_captions, pair.off_control));
            (bPreference(pair.preference) ? on : off)->setChecked(true);
            row->addWidget(on);
            row->addWidget(off);
            layout->addWidget(group);
            m_pairs.emplace_back(pair.preference, on);
        }
    }

    // The size controls work only with one size for all icons; the text follows the key background.
    void ShowSizeState() {
        // This runs after a change of either preference that is stored at once, and once at the
        // end of the constructor.
        m_size->setEnabled(bPreference(PREF_DRAW_ALL_ICONS_ONE_SIZE));
        // The text depends on the key background as well as on the value: row 4 reads "0.61 in"
        // without it and "0.71 in" with it.
        m_size->ShowText();
        ShowPreview();
    }

    void ShowPreview() {
        // The stored style gives the key face and, for actual sizes, the layout and scale. With
        // one size the spin box replaces the stored size, which is not updated until OK.
        SKeyPictureStyle style = GetWwIPictureStyle();
        if (bPreference(PREF_DRAW_ALL_ICONS_ONE_SIZE)) {
            const SIconSize& size = GetIconSize(m_size->value());
            style.locations = size.locations;
            style.scale = size.scale;
        }
        m_preview->setPixmap(QPixmap::fromImage(KeyPictureImage(PreviewKeyDef(), style)));
    }

    // Declared before the other members and set in the initialiser list, because the whole
    // constructor body takes its captions from it.
    const SDialogCaptions m_captions;
    CIconSizeBox* m_size = nullptr;
    QLabel* m_preview = nullptr;
    // The widgets belong to the dialog through Qt's parent links, so these pointers hold as long
    // as the dialog object does.
    std::vector<std::pair<EPreference, QCheckBox*>> m_boxes;
    std::vector<std::pair<EPreference, QRadioButton*>> m_pairs;
};

}  // namespace

bool ShowSettingsDialog(bool bPreferences) {
    if (!bCanRunDialogs()) return false;
    CSettingsDialog dialog(bPreferences);
    // Any result but Accepted skips Store; the choices stored on clicking stay changed.
    if (ExecDialog(dialog) != QDialog::Accepted) return false;
    dialog.Store();
    return true;
}

SKeyPictureStyle GetWwIPictureStyle() {
    SKeyPictureStyle style;
    style.locations = status.Locations;
    if (bPreference(PREF_DRAW_ALL_ICONS_ONE_SIZE)) {
        // GetIconSize clamps, so a stored size out of range still gives a table row. Size 7, for
        // example, gives layout 2 at scale 0.67.
        const SIconSize& size = GetIconSize(GetIconDisplaySize());
        style.locations = size.locations;
        style.scale = size.scale;
    }
    style.whole_face = bPreference(PREF_SHOW_KEY_BACKGROUND);
    return style;
}

KeyDef PreviewKeyDef() {
    KeyDef key;
    key.kind = KEY_WITH_CONTENTS;
    key.prediction = PREDICT_NORMAL;
    key.bNoCache = 1;
    key.row = 1;
    key.colour = 0xFFFFFF;
    std::string icon = PREVIEW_ICON;
    // The fallback takes the first record of key_table with a non-empty name that the icon library
    // knows. If there is none, the name stays PREVIEW_ICON.
    if (!icon_store.bIconExists(icon.c_str()))
        for (const KeyRecord& record : key_table)
            if (const char* name = record.IconName; name[0] && icon_store.bIconExists(name)) {
                icon = name;
                break;
            }
    // Cuts a name that is too long for the array and still ends it with a zero.
    std::snprintf(key.iconName, sizeof key.iconName, "%s", icon.c_str());
    return key;
}
