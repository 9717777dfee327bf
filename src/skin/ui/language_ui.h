// Applies a language to the whole main window: fonts, page button captions, key label
// re-translation, combo options, function menu entries and the captions of the settings pages.
#pragma once

#include <QFont>
#include <QString>
#include <QWidget>

#include "skin/language.h"

namespace tkmv {

struct LanguageApplied {
    QString TitleText;   // "Title": the application title
    QString FontName;    // "FontName" as the language names it
    QString FontFamily;  // the family actually used (the language's font or a fallback)
};

// Sets the text and font of every control of `form` from language `langIndex` (1..3) of `langs`.
// Fonts keep their point size (set by the skin); only the family changes. The key labels
// Key1..Key12 are re-translated: a caption that is the text of a key ("Left Key" = "Str210") in
// any language becomes the new language's text of that key; other captions (macro names, key
// combinations) stay. Returns the title and font used; the caller sets the application title.
LanguageApplied ApplyLanguage(QWidget* form, const Languages& langs, int langIndex);

// The font family for a language's "FontName": the font itself when installed, otherwise a
// fallback that can show the language's texts (a CJK family for CJK font names).
QString LanguageFontFamily(const QString& fontName);

}  // namespace tkmv
