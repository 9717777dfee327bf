// The badge that marks a window running on the built-in virtual mouse: a small pill in the
// skin's colours with the text of the current language.
#pragma once

#include <QString>

class QLabel;

namespace tkmv {

struct SkinValues;

// Gives `badge` its text, tooltip and accessible name, the skin's menu background on its
// selected CPI colour, and a face that shows the text: bold Calibri (or its stand-in) for Latin
// text, the language's own family (`languageFamily`) otherwise. The badge takes its new size;
// the caller places it.
void StyleBadge(QLabel* badge, const QString& text, const QString& tip, const SkinValues& values,
                const QString& languageFamily);

}  // namespace tkmv
