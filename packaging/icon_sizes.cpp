// icon_sizes SOURCE.png OUTDIR SIZE...: writes the application icon scaled to each SIZE as
// OUTDIR/SIZExSIZE/apps/tkmv745x.png, the layout of the hicolor icon theme.
#include <QDir>
#include <QImage>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fputs("usage: icon_sizes SOURCE.png OUTDIR SIZE...\n", stderr);
        return 2;
    }
    const QImage source(QString::fromLocal8Bit(argv[1]));
    if (source.isNull()) {
        std::fprintf(stderr, "icon_sizes: cannot read %s\n", argv[1]);
        return 1;
    }
    for (int i = 3; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        const QString dir =
            QStringLiteral("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[2])).arg(size);
        if (size <= 0 || !QDir().mkpath(dir) ||
            !source.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                 .save(dir + QStringLiteral("/tkmv745x.png"))) {
            std::fprintf(stderr, "icon_sizes: cannot write the %s pixel icon\n", argv[i]);
            return 1;
        }
    }
    return 0;
}
