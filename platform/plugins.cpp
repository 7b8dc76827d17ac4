#include "plugins.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <QMutex>

#include <memory>

namespace plugins {

namespace {

struct Registry
{
    QMutex lock;
    QHash<QByteArray, QFunctionPointer> provided; // "name/symbol"
    QHash<QByteArray, std::shared_ptr<QLibrary>> loaded;
};

Registry &registry()
{
    static Registry r;
    return r;
}

QByteArray key(const char *name, const char *symbol)
{
    return QByteArray(name) + '/' + symbol;
}

QString fileNameOf(const char *name)
{
#if defined(Q_OS_WIN)
    const char suffix[] = ".dll";
#else
    const char suffix[] = ".so";
#endif
    return QStringLiteral("lib") + QString::fromLatin1(name) + QLatin1String(suffix);
}

} // namespace

QStringList folders()
{
    const QString here = QCoreApplication::applicationDirPath();
    QStringList list;
#ifdef TAVRIN_INSTALLED_PLUGIN_PATH
    list << QDir::cleanPath(here + QLatin1Char('/') + QStringLiteral(TAVRIN_INSTALLED_PLUGIN_PATH));
#endif
    list << QDir::cleanPath(here + QStringLiteral("/../lib/tavrin"));
    list.removeDuplicates();
    return list;
}

void provide(const char *name, const char *symbol, QFunctionPointer function)
{
    Registry &r = registry();
    QMutexLocker locker(&r.lock);
    r.provided.insert(key(name, symbol), function);
}

QFunctionPointer entry(const char *name, const char *symbol, QString *why)
{
    Registry &r = registry();
    QMutexLocker locker(&r.lock);
    if (const QFunctionPointer f = r.provided.value(key(name, symbol)))
        return f;

    std::shared_ptr<QLibrary> library = r.loaded.value(name);
    if (!library) {
        QString path;
        for (const QString &folder : folders()) {
            const QFileInfo candidate(folder + QLatin1Char('/') + fileNameOf(name));
            if (candidate.isFile()) {
                path = candidate.absoluteFilePath();
                break;
            }
        }
        if (path.isEmpty()) {
            if (why)
                *why = QStringLiteral("部品「%1」が見つかりません（探した場所: %2）。")
                           .arg(fileNameOf(name), QDir::toNativeSeparators(folders().join(QStringLiteral("、"))));
            return nullptr;
        }
        library = std::make_shared<QLibrary>(path);
        if (!library->load()) {
            if (why)
                *why = QStringLiteral("部品「%1」を読み込めません（%2）。")
                           .arg(QDir::toNativeSeparators(path), library->errorString());
            return nullptr;
        }
        r.loaded.insert(name, library);
    }
    const QFunctionPointer f = library->resolve(symbol);
    if (!f && why)
        *why = QStringLiteral("部品「%1」に「%2」がありません。")
                   .arg(QDir::toNativeSeparators(library->fileName()), QString::fromLatin1(symbol));
    return f;
}

} // namespace plugins
