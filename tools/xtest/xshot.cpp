// xshot FILE.png: the whole screen of the X display that DISPLAY names, as a PNG. The tests that
// run Pelmora on an X server of their own keep with it what the server showed (every window on
// it, not one program's own drawing of itself).
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: xshot FILE.png   (the screen of $DISPLAY)\n");
        return 2;
    }
    // The screen of the X server, whatever platform the caller's environment names.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    QScreen* screen = QGuiApplication::primaryScreen();
    const QPixmap shot = screen ? screen->grabWindow(0) : QPixmap();
    if (shot.isNull() || !shot.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "xshot: no picture of the screen written to %s\n", argv[1]);
        return 1;
    }
    return 0;
}
