// make_pictures ROOT [MOCKUP_DIR]
// Draws every skin picture into ROOT/resources/pictures, writes the layouts ROOT/resources/text/
// org1.ini..org3.ini and, when MOCKUP_DIR is given, renders mock-ups of all pages there.
#include <QDir>
#include <QGuiApplication>
#include <cstdio>

#include "art.h"
#include "mockup.h"

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_pictures REPO_ROOT [MOCKUP_DIR]\n");
        return 2;
    }
    const QString root = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const QStringList names = art::MakeAll(root);
    if (names.isEmpty()) return 1;
    std::printf("%lld pictures written\n", static_cast<long long>(names.size()));
    if (argc >= 3) {
        QDir().mkpath(QString::fromLocal8Bit(argv[2]));
        if (!art::RenderMockups(root, QString::fromLocal8Bit(argv[2]))) return 1;
        std::printf("mock-ups written to %s\n", argv[2]);
    }
    return 0;
}
