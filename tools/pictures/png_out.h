// Writes a QImage as a PNG of an exact colour type (libpng, best compression).
#pragma once

#include <QImage>
#include <QString>

namespace art {

enum class PngType { Rgba, GreyAlpha, Rgb };

// Returns false when the file cannot be written. Grey takes the red channel; RGB drops alpha.
bool WritePng(const QString& path, const QImage& image, PngType type);

}  // namespace art
