// The set-up and Preferences dialogs of the document window.
#include "pctools/wwisetup.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QGuiApplication>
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
#include "pctools/graphics.h"
#include "pctools/localize.h"
#include "pctools/prefs.h"
#include "pctools/private/qtkeypicture.h"
#include "pctools/wordproc.h"
#include "pctools/wwitext.h"
#include "platform/window.h"
#include "screen/icon.h"
#include "screen/keytable.h"

namespace {

constexpr const char* PREVIEW_ICON = "VERB_M1";
constexpr int SIZE_TEXT_MAX = 2;

struct SPreferenceBox {
    const char* text;
    EPreference preference;
};

const SPreferenceBox appearance_boxes[] = {
    {"Instructions on page", PREF_SHOW_INSTRUCTIONS},
    {"Icon on Key Background", PREF_SHOW_KEY_BACKGROUND},
    {"Icons Only (no typed words)", PREF_SHOW_ICONS_ONLY},
};
const SPreferenceBox functionality_boxes[] = {
    {"Core Only (NO Activity keys)", PREF_SHOW_CORE_ONLY},
    {"Icon Sequence choices", PREF_SHOW_SEQUENCE_CHOICES},
    {"Automatic phrase handling", PREF_SHOW_PHRASES},
};
const SPreferenceBox program_boxes[] = {
    {"Activation &Beeps", PREF_ACTIVATION_BEEPS},
    {"Show Welcome &Message", PREF_SHOW_TIPS},
    {"Vocabulary Output &Labels", PREF_SHOW_LABELS},
    {"S&how Ruzod uver Ivero Set-up", PREF_WWI_SETUP_DIALOG},
};

// A choice between two texts: the first stands for the preference on.
struct SPreferencePair {
    const char* title;
    const char* on_text;
    const char* off_text;
    EPreference preference;
};
const SPreferencePair preference_pairs[] = {
    {"File Browser Style", "Windows-style File &Picker", "HOC &Device-style File Browser",
     PREF_WINDOWS_FILE_PICKER},
    {"Vocabulary Management Style", "Windows-style", "HOC &Device-style",
     PREF_VOCAB_MANAGEMENT_WINDOWS_STYLE},
};

bool bPreference(EPreference preference) {
    return GetPreference(preference) != 0;
}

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
        if (!number || text.size() > SIZE_TEXT_MAX) return value();
        return std::min(size, ICON_SIZE_COUNT - 1);
    }
    QValidator::State validate(QString&, int&) const override { return QValidator::Acceptable; }

public:
    // The text again, for a changed key background.
    void ShowText() { setSuffix(suffix()); }
};

// The controls the two dialogs share, and what they do at once.
class CSettingsDialog : public QDialog {
public:
    explicit CSettingsDialog(bool bPreferences) {
        setWindowTitle(bPreferences ? "Preferences" : "Ruzod uver Ivero");
        auto* layout = new QVBoxLayout(this);
        QVBoxLayout* settings_layout = layout;
        if (bPreferences) {
            auto* group = new QGroupBox("Ruzod uver Ivero Settings");
            settings_layout = new QVBoxLayout(group);
            layout->addWidget(group);
        }
        // The choices on the left, the preview of a key at the chosen size on the right.
        auto* sides = new QHBoxLayout;
        auto* choices = new QVBoxLayout;
        AddSizeRow(choices);
        auto* columns = new QHBoxLayout;
        columns->addWidget(BoxGroup("Appearance", appearance_boxes));
        columns->addWidget(BoxGroup("Functionality", functionality_boxes));
        choices->addLayout(columns);
        if (!bPreferences) AddBox(choices, "Show Set-up at Ruzod uver Ivero Start-up", PREF_WWI_SETUP_DIALOG);
        AddSizeChoice(choices);
        sides->addLayout(choices);
        sides->addWidget(m_preview, 0, Qt::AlignTop);
        settings_layout->addLayout(sides);
        if (bPreferences) AddProgramChoices(layout);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        layout->addWidget(buttons);
        ShowSizeState();
    }

    // OK: every choice that differs from its preference toggles it; with one size the size is stored.
    void Store() const {
        for (const auto& [preference, box] : m_boxes)
            SetPreferenceTo(preference, box->isChecked());
        for (const auto& [preference, on] : m_pairs)
            SetPreferenceTo(preference, on->isChecked());
        if (bPreference(PREF_DRAW_ALL_ICONS_ONE_SIZE)) SetIconDisplaySize(m_size->value());
    }

private:
    void AddSizeRow(QVBoxLayout* layout) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel("Icon Size (Inches):"));
        m_size = new CIconSizeBox;
        m_size->setValue(std::clamp(GetIconDisplaySize(), 0, ICON_SIZE_COUNT - 1));
        connect(m_size, qOverload<int>(&QSpinBox::valueChanged), this, [this](int) { ShowPreview(); });
        row->addWidget(m_size);
        row->addStretch();
        layout->addLayout(row);
        m_preview = new QLabel;
        // Room for the largest picture: the largest size with the key face.
        const SIconSize& largest = GetIconSize(ICON_SIZE_COUNT - 1);
        m_preview->setFixedSize(
            KeyPictureImage(PreviewKeyDef(), SKeyPictureStyle{largest.locations, largest.scale, true})
                .size());
        m_preview->setAlignment(Qt::AlignCenter);
    }

    template <size_t N>
    QGroupBox* BoxGroup(const char* title, const SPreferenceBox (&boxes)[N]) {
        auto* group = new QGroupBox(title);
        auto* layout = new QVBoxLayout(group);
        for (const SPreferenceBox& entry : boxes)
            AddBox(layout, entry.text, entry.preference);
        return group;
    }

    void AddBox(QVBoxLayout* layout, const char* text, EPreference preference) {
        auto* box = new QCheckBox(text);
        box->setChecked(bPreference(preference));
        layout->addWidget(box);
        // "Icon on Key Background" is stored at once, also when the dialog is then cancelled.
        if (preference == PREF_SHOW_KEY_BACKGROUND) {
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
        auto* one_size = new QRadioButton("Choose one size for all icons");
        auto* actual_size = new QRadioButton("Draw icons actual size");
        (bPreference(PREF_DRAW_ALL_ICONS_ONE_SIZE) ? one_size : actual_size)->setChecked(true);
        auto* group = new QButtonGroup(this);
        group->addButton(one_size);
        group->addButton(actual_size);
        connect(one_size, &QRadioButton::toggled, this, [this](bool on) {
            SetPreferenceTo(PREF_DRAW_ALL_ICONS_ONE_SIZE, on);
            ShowSizeState();
        });
        layout->addWidget(one_size);
        layout->addWidget(actual_size);
    }

    void AddProgramChoices(QVBoxLayout* layout) {
        auto* programs = new QHBoxLayout;
        auto* graphics = new QPushButton("Set &Graphics Program...");
        auto* word_processor = new QPushButton("Set &Word Processor...");
        programs->addWidget(graphics);
        programs->addWidget(word_processor);
        layout->addLayout(programs);
        connect(graphics, &QPushButton::clicked, this, [] {
            std::string program;
            ChooseGraphicsProgram(&program);
        });
        connect(word_processor, &QPushButton::clicked, this, [] {
            std::string program;
            ChooseWordProcessor(&program);
        });
        for (const SPreferenceBox& entry : program_boxes)
            AddBox(layout, entry.text, entry.preference);
        for (const SPreferencePair& pair : preference_pairs) {
            auto* group = new QGroupBox(pair.title);
            auto* row = new QHBoxLayout(group);
            auto* on = new QRadioButton(pair.on_text);
            auto* off = new QRadioButton(pair.off_text);
            (bPreference(pair.preference) ? on : off)->setChecked(true);
            row->addWidget(on);
            row->addWidget(off);
            layout->addWidget(group);
            m_pairs.emplace_back(pair.preference, on);
        }
    }

    // The size controls work only with one size for all icons; the text follows the key background.
    void ShowSizeState() {
        m_size->setEnabled(bPreference(PREF_DRAW_ALL_ICONS_ONE_SIZE));
        m_size->ShowText();
        ShowPreview();
    }

    void ShowPreview() {
        SKeyPictureStyle style = GetWwIPictureStyle();
        if (bPreference(PREF_DRAW_ALL_ICONS_ONE_SIZE)) {
            const SIconSize& size = GetIconSize(m_size->value());
            style.locations = size.locations;
            style.scale = size.scale;
        }
        m_preview->setPixmap(QPixmap::fromImage(KeyPictureImage(PreviewKeyDef(), style)));
    }

    CIconSizeBox* m_size = nullptr;
    QLabel* m_preview = nullptr;
    std::vector<std::pair<EPreference, QCheckBox*>> m_boxes;
    std::vector<std::pair<EPreference, QRadioButton*>> m_pairs;
};

}  // namespace

bool ShowSettingsDialog(bool bPreferences) {
    if (QGuiApplication::platformName() == "offscreen") return false;
    CSettingsDialog dialog(bPreferences);
    if (dialog.exec() != QDialog::Accepted) return false;
    dialog.Store();
    return true;
}

SKeyPictureStyle GetWwIPictureStyle() {
    SKeyPictureStyle style;
    style.locations = status.Locations;
    if (bPreference(PREF_DRAW_ALL_ICONS_ONE_SIZE)) {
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
    if (!icon_store.bIconExists(icon.c_str()))
        for (const KeyRecord& record : key_table)
            if (const char* name = record.IconName; name[0] && icon_store.bIconExists(name)) {
                icon = name;
                break;
            }
    std::snprintf(key.iconName, sizeof key.iconName, "%s", icon.c_str());
    return key;
}
