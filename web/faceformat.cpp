/*
 * Writes what the page needs to know about the clock as compact JSON texts. Each message carries
 * seq at the top level, and the key beside it (face, ignored, language, or none for a beat) tells
 * the page what has come. The functions hold no state: the caller supplies the number and sends
 * the bytes.
 */
#include "faceformat.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The window's labels and buttons write their text in the toolkit's default
// colour, which is black.
constexpr BgrColour CaptionText = Black;

QJsonObject banner(const QString &caption, BgrColour back)
{
    return QJsonObject{{QStringLiteral("caption"), caption},
                       {QStringLiteral("back"), cssColour(back)},
                       {QStringLiteral("fore"), cssColour(CaptionText)}};
}

// The shown banners from the bottom up: the window draws the discussion
// banner over the talk banner over the time-over banner.
QJsonArray banners(const ClockFace &face)
{
    // A hidden banner is left out rather than sent as hidden, and a later entry lies over an
    // earlier one, so the order of these three tests is part of the format.
    QJsonArray shown;
    if (face.banners.over)
        shown.append(banner(face.overCaption, OverBannerColour));
    if (face.banners.talk)
        shown.append(banner(face.talkCaption, TalkBannerColour));
    if (face.banners.discussion)
        shown.append(banner(face.discussionCaption, DiscussionBannerColour));
    return shown;
}

QJsonObject button(const QString &caption, BgrColour faceColour)
{
    return QJsonObject{{QStringLiteral("caption"), caption},
                       {QStringLiteral("face"), cssColour(faceColour)},
                       {QStringLiteral("fore"), cssColour(CaptionText)}};
}

} // namespace

QString cssColour(BgrColour colour)
{
    // Each part is padded to two hex digits, or small values would shorten the text: red 255,
    // green 128, blue 10 give #ff800a.
    return QStringLiteral("#%1%2%3")
        .arg(redOf(colour), 2, 16, QLatin1Char('0'))
        .arg(greenOf(colour), 2, 16, QLatin1Char('0'))
        .arg(blueOf(colour), 2, 16, QLatin1Char('0'));
}

QByteArray faceMessage(const ClockFace &face, quint64 seq)
{
    // The buttons have no names in the message, only their places: caption1 comes first, caption3
    // second.
    const QJsonObject f{{QStringLiteral("text"), face.text},
                        {QStringLiteral("colour"), cssColour(face.colour)},
                        {QStringLiteral("banners"), banners(face)},
                        {QStringLiteral("run"), runName(face.run)},
                        {QStringLiteral("buttons"),
                         QJsonArray{button(face.caption1, face.face1), button(face.caption3, face.face3)}}};
    // JSON numbers are doubles here, which hold whole numbers exactly up to 2^53.
    const QJsonObject m{{QStringLiteral("seq"), double(seq)}, {QStringLiteral("face"), f}};
    return QJsonDocument(m).toJson(QJsonDocument::Compact);
}

QByteArray beatMessage(quint64 seq)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("seq"), double(seq)}}).toJson(QJsonDocument::Compact);
}

QByteArray ignoredMessage(quint64 seq)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("seq"), double(seq)}, {QStringLiteral("ignored"), true}})
        .toJson(QJsonDocument::Compact);
}

QByteArray languageMessage(const QString &language, quint64 seq)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("seq"), double(seq)}, {QStringLiteral("language"), language}})
        .toJson(QJsonDocument::Compact);
}
