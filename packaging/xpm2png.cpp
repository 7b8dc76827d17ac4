#include <cstdio>

#include <QImage>
#include <QString>

// Writes the 32 x 32 PNG of the icon theme from the XPM the program builds
// in, so the two can never differ.
//   tavrin-xpm2png INPUT.xpm OUTPUT.png
int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s INPUT.xpm OUTPUT.png\n", argv[0]);
        return 2;
    }
    const QImage image(QString::fromLocal8Bit(argv[1]), "XPM");
    if (image.isNull() || image.size() != QSize(32, 32)) {
        std::fprintf(stderr, "%s: not a 32 x 32 XPM image\n", argv[1]);
        return 1;
    }
    if (!image.convertToFormat(QImage::Format_ARGB32).save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "%s: cannot write\n", argv[2]);
        return 1;
    }
    return 0;
}
