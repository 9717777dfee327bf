// Opening the input dialogs from a page view: the dialogs' environment taken from the window, and
// a dialog run modally over the covered pages.
#pragma once

#include <QPointer>

#include "skin/ui/input_dialog.h"
#include "skin/ui/page_view.h"

namespace tkmv {

inline DialogEnvironment DialogEnvironmentOf(WindowServices& window) {
    DialogEnvironment env;
    env.owner = window.Window();
    env.skin = &window.SkinOf();
    env.languages = &window.Langs();
    env.fontFamily = window.FontFamily();
    env.layered = window.Layered();
    env.onSkinError = [&window](const QString& m) { window.ReportSkinError(m); };
    return env;
}

// Covers the pages, runs `dialog` with the window's modal bookkeeping, deletes it (unless its
// owner already did) and uncovers the pages; the dialog's answer, empty when it was closed.
template <typename Dialog>
auto RunPageDialog(WindowServices& window, Dialog* dialog) {
    decltype(dialog->Run()) answer;
    window.CoverPages(true);
    const QPointer<Dialog> alive(dialog);
    window.RunModal(dialog, [&] {
        answer = dialog->Run();
        return answer ? 1 : 0;
    });
    delete alive.data();
    window.CoverPages(false);
    return answer;
}

}  // namespace tkmv
