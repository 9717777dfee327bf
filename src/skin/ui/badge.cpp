#include "skin/ui/badge.h"

#include <QLabel>

#include "skin/ui/language_ui.h"
#include "skin/ui/skin.h"

namespace tkmv {

void StyleBadge(QLabel* badge, const QString& text, const QString& tip, const SkinValues& values,
                const QString& languageFamily) {
    if (!badge) return;
    badge->setText(text);
    badge->setToolTip(tip);
    badge->setAccessibleName(text);
    // Bold only for Latin text: a bold CJK face would map a second large font file.
    const bool latin = QString::fromLatin1(text.toLatin1()) == text;
    badge->setStyleSheet(
        QStringLiteral("color: %1; background: %2; border-radius: 4px; padding: 2px 8px;"
                       " font-family: \"%3\"; font-weight: %4; font-size: 9pt;")
            .arg(values.MenuBack.name(), values.CpiSelected.name(),
                 latin ? LanguageFontFamily(QStringLiteral("Calibri")) : languageFamily,
                 latin ? QStringLiteral("700") : QStringLiteral("400")));
    badge->adjustSize();
}

}  // namespace tkmv
