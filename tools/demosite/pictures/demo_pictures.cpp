// demopictures: a picture of a few lines of text, written as a Windows bitmap, for the key
// pictures of a site laid out from its own words (the picture banner's two pictures: the
// restaurant's name, its daily specials). The first line is the title, larger; the others follow
// under it, each made to fit the picture's width.
// Usage: demopictures FILE TITLE [LINE...]
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kSide = 480;
constexpr int kMargin = 24;
constexpr int kTitlePixels = 48;
constexpr int kLinePixels = 26;
constexpr int kSmallestPixels = 8;

// The largest size up to `pixels` at which the text fits the width.
QFont fitted(QFont f, int pixels, const QString& text, int width) {
    for (; pixels > kSmallestPixels; --pixels) {
        f.setPixelSize(pixels);
        if (QFontMetrics(f).horizontalAdvance(text) <= width) break;
    }
    f.setPixelSize(pixels);
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: demopictures FILE TITLE [LINE...]\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    QImage picture(kSide, kSide, QImage::Format_RGB32);
    picture.fill(QColor(250, 244, 226));
    QPainter p(&picture);
    p.setRenderHint(QPainter::TextAntialiasing);
    const int width = kSide - 2 * kMargin;
    p.setPen(QColor(150, 30, 30));
    p.drawRect(kMargin / 2, kMargin / 2, kSide - kMargin, kSide - kMargin);

    QFont base = p.font();
    base.setBold(true);
    const QString title = QString::fromLocal8Bit(argv[2]).trimmed();
    p.setFont(fitted(base, kTitlePixels, title, width));
    const QRect title_box(kMargin, kMargin, width, kSide / 3);
    p.drawText(title_box, Qt::AlignCenter | Qt::TextWordWrap, title);

    std::vector<QString> lines;
    for (int i = 3; i < argc; ++i) lines.push_back(QString::fromLocal8Bit(argv[i]).simplified());
    if (!lines.empty()) {
        base.setBold(false);
        int pixels = kLinePixels;
        for (const QString& line : lines) pixels = std::min(pixels, fitted(base, kLinePixels, line, width).pixelSize());
        base.setPixelSize(pixels);
        p.setFont(base);
        p.setPen(QColor(30, 30, 90));
        const int step = QFontMetrics(base).lineSpacing() * 3 / 2;
        int y = title_box.bottom() + step;
        for (const QString& line : lines) {
            p.drawText(QRect(kMargin, y, width, step), Qt::AlignHCenter | Qt::AlignVCenter, line);
            y += step;
        }
    }
    p.end();
    if (!picture.save(QString::fromLocal8Bit(argv[1]), "BMP")) {
        std::fprintf(stderr, "demopictures: %s not written\n", argv[1]);
        return 1;
    }
    return 0;
}
