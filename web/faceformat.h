#pragma once

#include "clockface.h"

#include <QByteArray>
#include <QString>

// What travels to the page: one JSON text per published face, made once and
// sent to every connection. `seq` numbers the faces so a press can say which
// one it was made on.
QByteArray faceMessage(const ClockFace &face, quint64 seq);
// Keeps an idle page sure that the program is still there.
QByteArray beatMessage(quint64 seq);
// Tells a remote that its press was made on a caption that has changed
// since, and so did nothing.
QByteArray ignoredMessage(quint64 seq);

// Tells a page that the program now serves its pages in `language`: the
// page loads again. {"seq":12,"language":"en"}
QByteArray languageMessage(const QString &language, quint64 seq);

// #rrggbb, as a page writes colours.
QString cssColour(BgrColour colour);
