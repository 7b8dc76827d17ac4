#include "plugins.h"

#include "language.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <QMutex>

#include <cstdio>
#include <memory>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif
#if defined(Q_OS_LINUX)
#include <elf.h>
#endif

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

// The message for the user names the file only; where it was looked for and
// the loader's own words go to the terminal, for whoever installs it.
void tellDetail(const QString &detail)
{
    std::fprintf(stderr, "tavrin: %s\n", qPrintable(detail));
}

// Ends every message that a plug-in cannot be had.
QString reinstallAdvice()
{
    return QCoreApplication::translate("Plugins", "Tavrin をインストールし直すと直ります。");
}

// `path` is `folder` or lies inside it.
bool within(const QString &path, const QString &folder)
{
    return !folder.isEmpty()
        && (path == folder || path.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/')));
}

QString canonicalOrClean(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(path) : canonical;
}

#if defined(Q_OS_UNIX)

// Why the file or folder that `st` describes cannot be trusted with the
// timer's code, or empty: only root and the user running the timer may own
// it, and nobody else may write to it.
QString untrusted(const struct stat &st)
{
    if (st.st_uid != 0 && st.st_uid != ::geteuid())
        return QCoreApplication::translate("Plugins", "ほかの利用者（uid %1）のものです").arg(st.st_uid);
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return QCoreApplication::translate("Plugins", "ほかの利用者も書き換えられます");
    return {};
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

#endif

#if defined(Q_OS_LINUX)

#if QT_POINTER_SIZE == 8
using ElfHeader = Elf64_Ehdr;
using ProgramHeader = Elf64_Phdr;
constexpr unsigned char NativeClass = ELFCLASS64;
#else
using ElfHeader = Elf32_Ehdr;
using ProgramHeader = Elf32_Phdr;
constexpr unsigned char NativeClass = ELFCLASS32;
#endif

bool readAt(int fd, void *into, size_t size, quint64 offset)
{
    return ::pread(fd, into, size, off_t(offset)) == ssize_t(size);
}

// The loader maps every loadable segment of a shared object from its file;
// a segment that reaches past the end of the file faults (SIGBUS) when it is
// touched, which takes the whole timer down. So the headers are read first:
// every segment and the section table must lie inside the file. A file that
// is no shared object of this machine is left to the loader, which refuses
// it with its own reason. Returns why the file is cut short, or empty.
QString cutShort(int fd, quint64 size)
{
    ElfHeader header;
    if (size < sizeof header || !readAt(fd, &header, sizeof header, 0)
        || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != NativeClass)
        return {};
    const auto past = [size](quint64 offset, quint64 length) {
        return offset > size || length > size - offset;
    };
    const auto tooShort = [size](quint64 needed) {
        return QCoreApplication::translate("Plugins", "ファイルが途中で切れています（%1 バイトまで要るところ、%2 バイトしかありません）")
            .arg(needed)
            .arg(size);
    };
    if (header.e_phentsize != sizeof(ProgramHeader))
        return QCoreApplication::translate("Plugins", "ファイルの見出しが壊れています");
    const quint64 table = quint64(header.e_phnum) * sizeof(ProgramHeader);
    if (past(header.e_phoff, table))
        return tooShort(header.e_phoff + table);
    for (quint16 i = 0; i < header.e_phnum; ++i) {
        ProgramHeader segment;
        if (!readAt(fd, &segment, sizeof segment, header.e_phoff + i * sizeof segment))
            return QCoreApplication::translate("Plugins", "ファイルを読めません（%1）").arg(systemError(errno));
        if (segment.p_type == PT_LOAD && past(segment.p_offset, segment.p_filesz))
            return tooShort(quint64(segment.p_offset) + segment.p_filesz);
    }
    const quint64 sections = quint64(header.e_shnum) * header.e_shentsize;
    if (header.e_shoff != 0 && past(header.e_shoff, sections))
        return tooShort(header.e_shoff + sections);
    return {};
}

#endif

// Why the plug-in file at `path` must not be loaded, or empty. The file is
// opened without waiting (a FIFO or a device in its place holds nothing up),
// and its type, owner and size are those of the file opened.
QString unfitPlugin(const QString &path)
{
#if defined(Q_OS_UNIX)
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return QCoreApplication::translate("Plugins", "開けません（%1）").arg(systemError(errno));
    QString why;
    struct stat st;
    if (::fstat(fd, &st) != 0)
        why = QCoreApplication::translate("Plugins", "開けません（%1）").arg(systemError(errno));
    else if (!S_ISREG(st.st_mode))
        why = QCoreApplication::translate("Plugins", "ふつうのファイルではありません");
    else
        why = untrusted(st);
#if defined(Q_OS_LINUX)
    if (why.isEmpty())
        why = cutShort(fd, quint64(st.st_size));
#endif
    ::close(fd);
    return why;
#else
    Q_UNUSED(path);
    return {};
#endif
}

// Why the plug-in folder must not be looked in, or empty.
QString unfitFolder(const QString &folder)
{
#if defined(Q_OS_UNIX)
    struct stat st;
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0)
        return {}; // not there: the plug-in is not found
    return untrusted(st);
#else
    Q_UNUSED(folder);
    return {};
#endif
}

} // namespace

Layout builtLayout()
{
    Layout layout;
#ifdef TAVRIN_BUILD_TREE
    layout.buildTree = QStringLiteral(TAVRIN_BUILD_TREE);
#endif
#ifdef TAVRIN_INSTALLED_PROGRAM_DIR
    layout.installedProgram = QStringLiteral(TAVRIN_INSTALLED_PROGRAM_DIR);
#endif
#ifdef TAVRIN_INSTALLED_PLUGIN_DIR
    layout.installedPlugins = QStringLiteral(TAVRIN_INSTALLED_PLUGIN_DIR);
#endif
    return layout;
}

QString folderFor(const QString &programFolder, const Layout &layout)
{
    const QString here = QDir::cleanPath(programFolder);
    const QString tree = layout.buildTree.isEmpty() ? QString() : canonicalOrClean(layout.buildTree);
    if (within(here, tree)) {
        const QString beside = QDir::cleanPath(here + QStringLiteral("/../lib/tavrin"));
        return within(beside, tree) ? beside : QString();
    }
    // Installed, the program's folder is <prefix>/<installedProgram>, and
    // only then is <prefix> an installation of this program.
    const QString program = QDir::cleanPath(layout.installedProgram);
    if (layout.installedProgram.isEmpty() || layout.installedPlugins.isEmpty() || QDir::isAbsolutePath(program)
        || !here.endsWith(QLatin1Char('/') + program))
        return {};
    const QString prefix = here.left(here.size() - program.size() - 1);
    if (QDir::isAbsolutePath(layout.installedPlugins))
        return QDir::cleanPath(layout.installedPlugins);
    return QDir::cleanPath(prefix + QLatin1Char('/') + layout.installedPlugins);
}

QStringList folders()
{
    const QString folder = folderFor(QCoreApplication::applicationDirPath(), builtLayout());
    return folder.isEmpty() ? QStringList() : QStringList(folder);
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
        const QStringList looked = folders();
        QString path;
        for (const QString &folder : looked) {
            const QFileInfo candidate(folder + QLatin1Char('/') + fileNameOf(name));
            if (!candidate.exists())
                continue;
            if (const QString unfit = unfitFolder(folder); !unfit.isEmpty()) {
                tellDetail(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(folder), unfit));
                if (why)
                    *why = QCoreApplication::translate("Plugins", "プログラムの一部「%1」を置くフォルダは%2。安全のため、そこからは何も読み込みません。%3")
                               .arg(fileNameOf(name), unfit, reinstallAdvice());
                return nullptr;
            }
            path = candidate.absoluteFilePath();
            break;
        }
        if (path.isEmpty()) {
            tellDetail(QCoreApplication::translate("Plugins", "%1 が見つかりません（探した場所: %2）")
                           .arg(fileNameOf(name), looked.isEmpty()
                                                      ? QCoreApplication::translate("Plugins", "なし", "no folder looked in")
                                                      : QDir::toNativeSeparators(looked.join(QStringLiteral(", ")))));
            if (why)
                *why = QCoreApplication::translate("Plugins", "プログラムの一部「%1」が見つかりません。%2").arg(fileNameOf(name), reinstallAdvice());
            return nullptr;
        }
        if (const QString unfit = unfitPlugin(path); !unfit.isEmpty()) {
            tellDetail(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), unfit));
            if (why)
                *why = QCoreApplication::translate("Plugins", "プログラムの一部「%1」を読み込めません（%2）。%3")
                           .arg(fileNameOf(name), unfit, reinstallAdvice());
            return nullptr;
        }
        library = std::make_shared<QLibrary>(path);
        if (!library->load()) {
            tellDetail(library->errorString());
            if (why)
                *why = QCoreApplication::translate("Plugins", "プログラムの一部「%1」を読み込めません（ファイルが壊れているか、"
                                                   "必要なライブラリが足りません）。%2")
                           .arg(fileNameOf(name), reinstallAdvice());
            return nullptr;
        }
        r.loaded.insert(name, library);
        // Its catalogues of English registered with its resources as it loaded.
        refreshInterfaceTexts();
    }
    const QFunctionPointer f = library->resolve(symbol);
    if (!f) {
        tellDetail(QCoreApplication::translate("Plugins", "%1 に %2 がありません")
                       .arg(QDir::toNativeSeparators(library->fileName()), QString::fromLatin1(symbol)));
        if (why)
            *why = QCoreApplication::translate("Plugins", "プログラムの一部「%1」が、このプログラムと版が合いません（「%2」がありません）。%3")
                       .arg(fileNameOf(name), QString::fromLatin1(symbol), reinstallAdvice());
    }
    return f;
}

} // namespace plugins
