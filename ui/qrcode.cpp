/*
 * Encodes text as a QR symbol with libqrencode and paints its dark modules as squares on a white
 * image.
 */
#include "qrcode.h"

#include <QPainter>

#include <memory>

#include <qrencode.h>

namespace {

constexpr int QuietZone = 4;

} // namespace

QImage qrCodeImage(const QString &text, int moduleSize)
{
    const QByteArray utf8 = text.toUtf8();
    const std::unique_ptr<QRcode, void (*)(QRcode *)> code(
        QRcode_encodeString(utf8.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), QRcode_free);
    // The encoder gives null when it fails, and a module below one pixel would leave nothing to
    // draw.
    if (!code || moduleSize < 1)
        return QImage();
    const int n = code->width;
    // A 21-module symbol at 4 pixels gives (21 + 8) * 4 = 116 pixels a side.
    QImage image((n + 2 * QuietZone) * moduleSize, (n + 2 * QuietZone) * moduleSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            if (code->data[y * n + x] & 1) // the low bit marks a dark module
                p.fillRect((x + QuietZone) * moduleSize, (y + QuietZone) * moduleSize, moduleSize, moduleSize, Qt::black);
        }
    }
    return image;
}
