// Draws every picture of the skins and writes it under resources/pictures.
#pragma once

#include <QString>
#include <QStringList>

namespace art {

// Writes all pictures below <root>/resources/pictures and the layouts to <root>/resources/text.
// Returns the names written, or an empty list after printing an error.
QStringList MakeAll(const QString& root);

}  // namespace art
