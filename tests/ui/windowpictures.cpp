// The README's pictures of the window in Japanese and in English, side by
// side in use: at the design's size (632x407) and full HD, paused three
// minutes into a talk, where the buttons show their longest captions (Reset
// and Continue). Taken offscreen with the real window. Run by the target
// window-pictures; by hand:
//   window-pictures-tool FOLDER

#include "application.h"
#include "formfixture.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

namespace {

int fail(const QString &what)
{
    std::fprintf(stderr, "window-pictures-tool: %s\n", qPrintable(what));
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 2)
        return fail(QStringLiteral("usage: window-pictures-tool FOLDER"));
    const QDir folder(QDir(QString::fromLocal8Bit(argv[1])).absolutePath());
    if (!folder.exists())
        return fail(QStringLiteral("the folder does not exist"));
    prepareApplication();
    for (const Language language : {Language::Japanese, Language::English}) {
        setInterfaceLanguage(language);
        for (const QSize size : {QSize(632, 407), QSize(1920, 1080)}) {
            FormFixture f;
            Form1 &form = f.start(size.width(), size.height());
            QCoreApplication::processEvents();
            f.click("Command1");
            f.ticks(180);
            f.click("Command3");
            const QString name = QStringLiteral("window-%1-%2x%3.png")
                                     .arg(languageCode(language)).arg(size.width()).arg(size.height());
            if (!form.grab().toImage().save(folder.filePath(name)))
                return fail(name + QStringLiteral(" could not be written"));
        }
    }
    return 0;
}
