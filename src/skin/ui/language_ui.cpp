/*
 * Applies one language to a form built elsewhere, finding each control by its object name.
 * `LanguageFontFamily` picks the font: the language's own font when installed, otherwise the first
 * installed family from a fallback list, and finally the system font. `ApplyLanguage` sets that
 * family on every text-bearing widget. It then fills the captions through `Applier`, which pairs a
 * control name with the text of a language key; names the form lacks are skipped quietly. The
 * returned title and font are left for the caller to use.
 */
#include "skin/ui/language_ui.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>

#include "keys/menu_codes.h"
#include "skin/ui/control_names.h"
#include "skin/ui/shell_controls.h"
#include "skin/ui/skin_label.h"

namespace tkmv {

namespace {

QString ToQ(const std::string& s) {
    return QString::fromStdString(s);
}

bool Installed(const QString& family) {
    // The family list is read once, on the first call, and kept for the life of the process, so a
    // font installed after that is not seen.
    static const QStringList families = QFontDatabase::families();
    return families.contains(family, Qt::CaseInsensitive);
}

QString FirstInstalled(const QStringList& candidates) {
    for (const QString& c : candidates) {
        if (Installed(c)) return c;
    }
    return {};
}

// Any character from U+2E80 upward counts as CJK, as does a case-insensitive substring match on
// the common CJK font name parts below, e.g. a name ending in "Song".
bool LooksCjk(const QString& fontName) {
    for (const QChar c : fontName) {
        if (c.unicode() >= 0x2E80) return true;
    }
    static const QStringList cjkNames = {"JhengHei", "YaHei",    "SimSun", "SimHei", "MingLiU",
                                         "KaiTi",    "FangSong", "Gothic", "Mincho", "Meiryo",
                                         "Gulim",    "Batang",   "Malgun", "Hei",    "Song"};
    for (const QString& n : cjkNames) {
        if (fontName.contains(n, Qt::CaseInsensitive)) return true;
    }
    return false;
}

// Sets a text control's caption through the type it has.
void SetCaption(QWidget* w, const QString& text) {
    // Controls of any other type keep their text unchanged.
    if (auto* label = qobject_cast<QLabel*>(w))
        label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(w))
        button->setText(text);
    else if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->setText(text);
}

class Applier {
  public:
    Applier(QWidget* form, const Languages& langs, int index)
        : form_(form), langs_(langs), index_(index) {}

    QString T(const char* key) const { return ToQ(langs_.LanguageText(index_, key)); }
    // Keys are plain ASCII names such as "Str700", so the Latin-1 conversion keeps them intact.
    QString T(const QString& key) const { return T(key.toLatin1().constData()); }

    void Set(const QString& name, const QString& text) {
        if (QWidget* w = FindControl<QWidget>(form_, name)) SetCaption(w, text);
    }
    void Family(const QString& family, const QString& text) {
        // Sets the numbered copies of one page button, e.g. Family("Main", t) sets Btn_Main_1
        // through Btn_Main_5; copies the form lacks are skipped by Set.
        for (int n = 1; n <= 5; ++n) Set(QString("Btn_%1_%2").arg(family).arg(n), text);
    }
    QWidget* form_;
    const Languages& langs_;
    int index_;
};

}  // namespace

QString LanguageFontFamily(const QString& fontName) {
    // The installed check ignores case, but the name is returned as the language spells it; an
    // empty name goes straight to the fallback lists.
    if (!fontName.isEmpty() && Installed(fontName)) return fontName;
    QString family;
    if (LooksCjk(fontName)) {
        family = FirstInstalled({"Noto Sans CJK TC", "Noto Sans TC", "Noto Sans CJK SC",
                                 "Noto Sans CJK JP", "WenQuanYi Micro Hei", "Droid Sans Fallback"});
    } else if (fontName.compare("Calibri", Qt::CaseInsensitive) == 0) {
        // Carlito has Calibri's metrics.
        family = FirstInstalled({"Carlito", "Noto Sans", "DejaVu Sans", "Liberation Sans"});
    } else {
        family = FirstInstalled({"Noto Sans", "DejaVu Sans", "Liberation Sans"});
    }
    // Reached only when no candidate of the chosen list is installed.
    if (family.isEmpty()) family = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    return family;
}

LanguageApplied ApplyLanguage(QWidget* form, const Languages& langs, int langIndex) {
    // An index outside 1..kCount falls back to language 1, e.g. 0 or 4 both use language 1.
    if (langIndex < 1 || langIndex > Languages::kCount) langIndex = 1;
    LanguageApplied result;
    // A null form still returns an empty result rather than failing.
    if (!form) return result;
    Applier a(form, langs, langIndex);

    // 1. Fonts: only the family changes; sizes come from the skin.
    result.FontName = a.T("FontName");
    result.FontFamily = LanguageFontFamily(result.FontName);
    // findChildren searches recursively, so controls nested in tabs and group boxes are covered;
    // only the family is replaced, so point sizes set by the skin survive.
    for (QWidget* w : form->findChildren<QWidget*>()) {
        if (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) ||
            qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
            qobject_cast<QListWidget*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
            qobject_cast<QGroupBox*>(w) || qobject_cast<QTabWidget*>(w)) {
            QFont f = w->font();
            f.setFamily(result.FontFamily);
            w->setFont(f);
        }
    }
    // 2. Title.
    result.TitleText = a.T("Title");

    // 3. Page button captions.
    a.Family("Confirm1", a.T("Str001"));
    a.Family("Confirm2", a.T("Str002"));
    a.Family("Confirm3", a.T("Str016"));
    a.Family("Exit2", a.T("Str003"));
    a.Family("Main", a.T("Str004"));
    a.Family("Switch", a.T("Str005"));
    a.Family("Fixed", a.T("Str006"));
    a.Family("Adv", a.T("Str007"));
    a.Family("Breath", a.T("Str008"));
    a.Family("Macro", a.T("Str014"));
    a.Family("Update", a.T("Str015"));
    a.Family("Save", a.T("Str009"));
    a.Family("Load", a.T("Str010"));
    a.Family("Lang1", a.T("Str011"));
    a.Family("Lang2", a.T("Str012"));
    a.Family("Lang3", a.T("Str013"));
    a.Family("Engineer", a.T("EngineerButton"));

    // 5. Key labels are the key page view's: it redraws them from the codes (a caption is no
    // function: a macro may be named "Stop", and "Stop" is two functions' text).

    // 6. Combination options (the spaces leave room for the indicator picture).
    for (int i = 1; i <= 8; ++i) {
        // IB_ComboKey1..8 take Str700..Str707 (i = 1 gives 699 + 1 = 700), after six spaces that
        // leave room for the indicator picture.
        a.Set(QString("IB_ComboKey%1").arg(i), "      " + a.T(QString("Str%1").arg(699 + i)));
    }

    // 7. Function menu entries: " * text".
    const QString bullet = " " + a.T("Str200") + " ";
    for (const MenuEntry& m : MenuEntries()) {
        // Menu entries without a control name or a text key get no caption.
        if (m.name.empty() || m.textKey.empty()) continue;
        a.Set(QString::fromLatin1(m.name.data(), int(m.name.size())),
              bullet + ToQ(langs.LanguageText(langIndex, m.textKey)));
    }
    const std::pair<const char*, const char*> openers[] = {
        {"Key_Standard", "Str201"},   {"Key_Special", "Str202"},   {"Key_Media", "Str203"},
        {"Key_WWW", "Str204"},        {"Key_MyPC", "Str207"},      {"Key_Assembly", "Str205"},
        {"Key_Macro", "Str206"},      {"Key_FireMacro", "Str208"}, {"Key_TLFireMacro", "Str208"},
        {"Key_CPIKey", "Str220"},     {"Key_Fire", "Str230"},      {"Key_ACPIKey", "Str240"},
        {"Key_ProfileKey", "Str250"}, {"Key_AdjustXY", "Str267"}};
    // Two menu openers share Str208, so both show the same text.
    for (const auto& [name, key] : openers) a.Set(name, bullet + a.T(key));

    // 8. Macro page, macro editor, update page and fire page.
    const std::pair<const char*, const char*> captions[] = {
        {"Btn_NewName", "Str402"},        {"Btn_NewFireName", "Str402"},
        {"Btn_ExportOne", "Str404"},      {"Btn_Export", "Str405"},
        {"Btn_DevExport", "Str405"},      {"Btn_ImportOne", "Str406"},
        {"Btn_Import", "Str407"},         {"Btn_Del", "Str408"},
        {"Btn_FireDel", "Str408"},        {"Btn_Insert", "Str409"},
        {"Btn_FireInsert", "Str409"},     {"Btn_New", "Str432"},
        {"Btn_NewMacro", "Str432"},       {"Btn_DelMacro", "Str433"},
        {"Btn_DelPCMacro", "Str433"},     {"Btn_AddMacro", "Str434"},
        {"Btn_Edit", "Str435"},           {"lbl_Delay", "Str417"},
        {"lbl_FireDelay", "Str417"},      {"lbl_s_A", "Str418"},
        {"lbl_Fires_A", "Str418"},        {"lbl_XAxisValue", "Str454"},
        {"lbl_FireXAxisValue", "Str454"}, {"lbl_YAxisValue", "Str455"},
        {"lbl_FireYAxisValue", "Str455"}, {"lbl_Repeat", "Str458"},
        {"lbl_FireRepeat", "Str458"},     {"Btn_OK", "Str420"},
        {"Btn_FireOK", "Str420"},         {"Btn_Cancel", "Str422"},
        {"Btn_FireCancel", "Str422"},     {"Btn_LoadBIN", "Str440"},
        {"Btn_Program", "Str441"},        {"lbl_BINPath", "Str442"},
        {"Btn_FireConfirm", "Str620"},    {"Btn_FireExit", "Str621"},
    };
    for (const auto& [name, key] : captions) a.Set(name, a.T(key));
    // Record buttons: "Record" unless they show "Stop" (a recording runs).
    for (const char* name : {"Btn_Start", "Btn_InsertStart", "Btn_FireStart"}) {
        auto* label = FindControl<QLabel>(form, name);
        if (!label) continue;
        // The current caption is mapped back to its key in whichever language it is written in;
        // only a caption that is the "Str401" text keeps the button showing Stop, now in the new
        // language. An empty caption counts as Record.
        const bool stop =
            !label->text().isEmpty() && langs.KeyOfText(label->text().toStdString()) == "Str401";
        label->setText(a.T(stop ? "Str401" : "Str400"));
    }
    const std::pair<const char*, int> options[] = {
        {"IB_InsertRecDelay", 5}, {"IB_InsertDelayTime", 5}, {"IB_InsertNoDelay", 5},
        {"IB_FireRecDelay", 5},   {"IB_FireDelayTime", 6},   {"IB_FireNoDelay", 6},
        {"IB_RecDelay", 5},       {"IB_DelayTime", 5},       {"IB_NoDelay", 5}};
    const char* optionKeys[] = {"Str414", "Str415", "Str416"};
    // Each group of three options takes Str414, Str415 and Str416 in turn through i % 3, e.g. i =
    // 4 gives IB_FireDelayTime the Str415 text after six spaces.
    for (int i = 0; i < 9; ++i) {
        a.Set(options[i].first, QString(options[i].second, ' ') + a.T(optionKeys[i % 3]));
    }
    auto fillCombo = [&](const char* name, const QStringList& keys) {
        auto* combo = FindControl<QComboBox>(form, name);
        if (!combo) return;
        // The selection is kept by position, since the item texts change with the language.
        const int index = combo->currentIndex();
        // Signals are blocked so that clearing and refilling the list does not reach the combo's
        // change handlers; the earlier blocked state is restored afterwards.
        const bool blocked = combo->blockSignals(true);
        combo->clear();
        for (const QString& key : keys) combo->addItem(a.T(key));
        // An old index past the end of the new list falls back to the first entry.
        combo->setCurrentIndex(index < combo->count() ? index : 0);
        combo->blockSignals(blocked);
    };
    fillCombo("CB_Insert",
              {"Str410", "Str411", "Str412", "Str413", "Str450", "Str451", "Str456", "Str457"});
    fillCombo("CB_InsertFire", {"Str410", "Str411", "Str450", "Str451", "Str456", "Str457"});
    // Weapon preset captions.
    for (int k = 1; k <= 7; ++k) {
        // Btn_Fire1..7 take Str600..Str606 (k = 1 gives 599 + 1 = 600).
        a.Set(QString("Btn_Fire%1").arg(k), a.T(QString("Str%1").arg(599 + k)));
    }
    return result;
}

}  // namespace tkmv
