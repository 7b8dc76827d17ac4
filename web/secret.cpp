/*
 * Makes the remote's secret and checks a given one, gathering all differences before it answers.
 */
#include "secret.h"

#include <QRandomGenerator>

#include <array>

QByteArray makeSecret()
{
    std::array<quint32, 4> words;
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    const QByteArray raw(reinterpret_cast<const char *>(words.data()), sizeof(words));
    return raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

bool sameSecret(QByteArrayView given, QByteArrayView expected)
{
    unsigned char diff = given.size() == expected.size() ? 0 : 1;
    // Runs over the whole of the expected secret, with zeros standing in for missing characters.
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const char g = i < given.size() ? given[i] : 0;
        diff |= static_cast<unsigned char>(g ^ expected[i]);
    }
    // An empty expected secret matches nothing, not even an empty guess.
    return diff == 0 && !expected.isEmpty();
}
