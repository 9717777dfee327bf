#include "history/ui/operation_text.h"

#include <QStringList>
#include <array>
#include <vector>

namespace tkmv {

namespace {

struct OperationForm {
    // The stored words, "%1" and "%2" where the parts that vary stand.
    std::string_view words;
    std::string_view key;
    // "%1" is itself an operation's words (an Undo of it).
    bool nested = false;
};

// The forms of words the window's operations, tkmvctl's verbs and the transfer's stores write.
constexpr std::array kForms = {
    OperationForm{"Store the vendor section and the profiles", "HistOpStoreVendor"},
    OperationForm{"Store the user section", "HistOpStoreUser"},
    OperationForm{"Store the profiles", "HistOpStoreProfiles"},
    OperationForm{"Store the profiles and the identity block", "HistOpStoreProfilesId"},
    OperationForm{"Store the device macros", "HistOpStoreMacros"},
    OperationForm{"Store patch code", "HistOpStorePatch"},
    OperationForm{"Store the fire macros", "HistOpStoreFire"},
    OperationForm{"Store the identity block", "HistOpStoreIdentity"},
    OperationForm{"Restore defaults (image %1)", "HistOpDefaults"},
    OperationForm{"Load profile file %1", "HistOpLoadFile"},
    OperationForm{"Factory restore", "HistOpFactory"},
    OperationForm{"Undo \"%1\"", "HistOpUndo", true},
    OperationForm{"Restore snapshot of %1", "HistOpSnapshot"},
    OperationForm{"Import text profile %1", "HistOpImportText"},
    OperationForm{"Import fire macro", "HistOpImportFire"},
    OperationForm{"Confirm recoil macro", "HistOpConfirmRecoil"},
    OperationForm{"Import base macro", "HistOpImportBase"},
    OperationForm{"Add device macro %1", "HistOpAddMacro"},
    OperationForm{"Delete device macro %1", "HistOpDeleteMacro"},
    OperationForm{"Import device macros from %1", "HistOpImportMacros"},
    OperationForm{"Import recoil area file %1", "HistOpImportRecoil"},
    OperationForm{"Combination option %1", "HistOpComboOption"},
    OperationForm{"Combination key choices", "HistOpComboChoices"},
    OperationForm{"Assign combination key %1", "HistOpAssignCombo"},
    OperationForm{"Assign profile %1 button %2", "HistOpAssign"},
};

// The parts of `words` that stand where `form` has "%1" and "%2"; false when the words are not of
// that form. A part is never empty; the last literal piece ends the words.
bool Match(std::string_view form, std::string_view words, std::vector<std::string>& parts) {
    std::vector<std::string_view> pieces;
    for (std::size_t at = 0;;) {
        const std::size_t mark = form.find('%', at);
        if (mark == std::string_view::npos || mark + 1 >= form.size()) {
            pieces.push_back(form.substr(at));
            break;
        }
        pieces.push_back(form.substr(at, mark - at));
        at = mark + 2;
    }
    parts.clear();
    if (words.substr(0, pieces.front().size()) != pieces.front()) return false;
    std::size_t at = pieces.front().size();
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        const std::string_view piece = pieces[i];
        std::size_t next;
        if (i + 1 == pieces.size()) {
            if (words.size() < at + piece.size()) return false;
            next = words.size() - piece.size();
            if (words.substr(next) != piece) return false;
        } else {
            next = words.find(piece, at + 1);
            if (next == std::string_view::npos) return false;
        }
        if (next <= at) return false;
        parts.emplace_back(words.substr(at, next - at));
        at = next + piece.size();
    }
    return at == words.size();
}

}  // namespace

QString OperationText(const std::string& words, const OperationTexts& texts) {
    std::vector<std::string> parts;
    for (const OperationForm& form : kForms) {
        if (!Match(form.words, words, parts)) continue;
        const QString text = texts(form.key);
        if (text.isEmpty()) break;
        QStringList shown;
        for (const std::string& part : parts)
            shown << (form.nested ? OperationText(part, texts) : QString::fromStdString(part));
        // All parts at once: a part that holds "%2" (a file name) stays as it is.
        if (shown.size() == 1) return text.arg(shown[0]);
        if (shown.size() == 2) return text.arg(shown[0], shown[1]);
        return text;
    }
    return QString::fromStdString(words);
}

}  // namespace tkmv
