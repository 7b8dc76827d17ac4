/*
 * Loads Qt's own catalogue for a language, by one of two paths. With an application object, the
 * catalogue is installed and handed to the caller; before one exists, a temporary catalogue
 * translates a single finished message. Both fall back to English when loading fails.
 */
#include "qttexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QTranslator>

#include <cstdio>

namespace {

QString catalogueName(const QString &language)
{
    return QStringLiteral("qtbase_%1").arg(language);
}

} // namespace

QString qtTranslationsFolder()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

std::unique_ptr<QTranslator> installQtTexts(const QString &language, const QString &folder)
{
    auto catalogue = std::make_unique<QTranslator>();
    if (catalogue->load(catalogueName(language), folder) && QCoreApplication::installTranslator(catalogue.get()))
        return catalogue;
    std::fprintf(stderr, "tavrin: %s\n",
                 qPrintable(QCoreApplication::translate("QtTexts", "Qt の訳 %1.qm を %2 から読み込めないため、Qt の標準の文言"
                                                                   "（ボタン、メニュー）は英語で表示されます。")
                                .arg(catalogueName(language), folder)));
    return nullptr;
}

QString qtTextBeforeApplication(const QString &english, const char *context, const char *source,
                                const QString &language, const QString &folder)
{
    QStringList parts = QString::fromUtf8(source).split(QLatin1String("%1"));
    for (QString &part : parts)
        part = QRegularExpression::escape(part);
    const QString pattern = parts.join(QLatin1String("(.*)"));
    const QRegularExpressionMatch made = QRegularExpression(QStringLiteral("^%1$").arg(pattern)).match(english);
    // Asked directly and never installed, so it needs no application object.
    QTranslator catalogue;
    if (!made.hasMatch() || !catalogue.load(catalogueName(language), folder))
        return english;
    const QString translated = catalogue.translate(context, source);
    return translated.isEmpty() ? english : translated.arg(made.captured(1));
}
