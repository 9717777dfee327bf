// Renders mock-ups of every page from the written pictures and layouts, for looking at them.
#pragma once

#include <QString>

namespace art {

// Reads <root>/resources and writes page_<skin>_<page>.png into outDir; false on a missing key.
bool RenderMockups(const QString& root, const QString& outDir);

}  // namespace art
