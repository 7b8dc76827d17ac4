/*
 * Finds the Qt library's own texts in a language's qtbase catalogue, either for the whole
 * application through an installed translator, or for one finished English text by way of a
 * catalogue loaded just for that call.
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

bool installQtTexts(QCoreApplication *app, const QString &language, const QString &folder)
{
    auto *catalogue = new QTranslator(app);
    if (catalogue->load(catalogueName(language), folder) && app->installTranslator(catalogue))
        return true;
    delete catalogue;
    std::fprintf(stderr, "tavrin: %s\n",
                 qPrintable(QStringLiteral("Qt の訳 %1.qm を %2 から読み込めないため、Qt の標準の文言"
                                           "（ボタン、メニュー）は英語で表示されます。")
                                .arg(catalogueName(language), folder)));
    return false;
}

QString qtTextBeforeApplication(const QString &english, const char *context, const char *source,
                                const QString &language, const QString &folder)
{
    // The source becomes a pattern, its literal pieces escaped and %1 a capture: "Unknown option
    // '%1'." matched with "Unknown option 'x'." yields x, which is put into the translation below.
    QStringList parts = QString::fromUtf8(source).split(QLatin1String("%1"));
    for (QString &part : parts)
        part = QRegularExpression::escape(part);
    const QString pattern = parts.join(QLatin1String("(.*)"));
    const QRegularExpressionMatch made = QRegularExpression(QStringLiteral("^%1$").arg(pattern)).match(english);
    QTranslator catalogue;
    // Text that does not fit the source, or a catalogue that cannot be loaded, leaves the English
    // as it came.
    if (!made.hasMatch() || !catalogue.load(catalogueName(language), folder))
        return english;
    const QString translated = catalogue.translate(context, source);
    return translated.isEmpty() ? english : translated.arg(made.captured(1));
}
