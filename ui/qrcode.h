#pragma once

#include <QImage>
#include <QString>

// A QR code of `text` (medium error correction), black on white with the
// four-module quiet zone around it, each module `moduleSize` pixels square.
// A null image when the text cannot be encoded.
QImage qrCodeImage(const QString &text, int moduleSize);
