/*
 * Opens a file as schedule XML or as CSV, judged by its bytes and not by its name, and writes a
 * programme back as CSV. A read passes through one size-limited load, the XML test, the test for
 * binary content and the CSV parser; the first step that fails fills the error and ends it. A save
 * checks its own output, the folder and the target and makes the backup before it writes, so a
 * refusal at one of those steps returns before the old file is replaced.
 */
#include "programmefile.h"

#include "regularfile.h"
#include "savefile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

// A path that ends in a separator has no file name; the whole path then stands in, so a message
// does not show an empty name.
QString shownName(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    return name.isEmpty() ? path : name;
}

bool isXmlStart(QStringView text)
{
    for (const QChar c : text) {
        if (!c.isSpace())
            return c == u'<';
    }
    return false;
}

// An XML declaration or element first, after a byte-order mark and blanks.
bool looksLikeXml(const QByteArray &bytes)
{
    // Only the first 256 bytes are judged. After a two-byte mark 254 remain, a whole number of
    // UTF-16 units, so the cut splits none.
    const QByteArray head = bytes.left(256);
    if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(head.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        const QString text = utf16.decode(head.mid(2));
        return isXmlStart(text);
    }
    const QByteArray body = head.startsWith("\xEF\xBB\xBF") ? head.mid(3) : head;
    // Latin-1 gives every byte a character, so this test needs no knowledge of the real encoding:
    // only leading blanks and "<" matter.
    return isXmlStart(QString::fromLatin1(body));
}

// Files that are plainly not a programme in text, told apart where the chair
// can do something about it.
QString notText(const QByteArray &bytes)
{
    if (bytes.startsWith("PK\x03\x04") || bytes.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")))
        return QCoreApplication::translate("ProgrammeFile", "表計算ソフトのブック（.xlsx や .xls）のようです。表計算ソフトで"
                                                            "「CSV UTF-8（コンマ区切り）」の形式で保存し直したファイルを開いてください");
    // UTF-16 text holds a zero byte for each ASCII character, so a file with its byte-order mark
    // is exempt from the zero-byte test and goes on to the CSV reader.
    const bool utf16 = bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    if (!utf16 && bytes.contains('\0'))
        return QCoreApplication::translate("ProgrammeFile", "テキストのファイルではありません（画像やプログラムなどのファイルのようです）");
    return QString();
}

QString cannotRead(ProgrammeFileRead::Kind kind, const QString &path, const QString &cause)
{
    if (kind == ProgrammeFileRead::Kind::ScheduleXml)
        return QCoreApplication::translate("ProgrammeFile", "スケジュール「%1」を読み込めませんでした。\n%2").arg(shownName(path), cause);
    return QCoreApplication::translate("ProgrammeFile", "プログラム「%1」を読み込めませんでした。\n%2").arg(shownName(path), cause);
}

ProgrammeSave saveFailure(const QString &reason)
{
    ProgrammeSave save;
    save.reason = reason;
    return save;
}

} // namespace

ProgrammeFileRead readProgrammeFile(const QString &path)
{
    ProgrammeFileRead read;
    // The kind is not known until the bytes are in, so the larger XML limit applies here and the
    // CSV limit is checked further down. A file of 5 MiB is accepted as XML but refused as CSV.
    const FileBytes file = readRegularFile(path, MaxScheduleXmlBytes);
    if (file.error != FileBytes::Error::None) {
        read.error = cannotRead(read.kind, path, readErrorText(file.error, MaxScheduleXmlBytes));
        return read;
    }
    if (looksLikeXml(file.bytes)) {
        // Set before the result is looked at, because cannotRead words its message by kind.
        read.kind = ProgrammeFileRead::Kind::ScheduleXml;
        read.schedule = readScheduleXml(file.bytes);
        if (!read.schedule.ok())
            read.error = cannotRead(read.kind, path, read.schedule.error);
        return read;
    }
    const QString binary = notText(file.bytes);
    if (!binary.isEmpty()) {
        read.error = cannotRead(read.kind, path, binary);
        return read;
    }
    if (file.bytes.size() > MaxProgrammeCsvBytes) {
        read.error = cannotRead(read.kind, path, readErrorText(FileBytes::Error::TooLarge, MaxProgrammeCsvBytes));
        return read;
    }
    read.csv = readProgrammeCsv(file.bytes);
    if (!read.csv.ok())
        read.error = cannotRead(read.kind, path, read.csv.error);
    return read;
}

ProgrammeSave saveProgrammeCsv(const QString &path, const Programme &programme)
{
    const QString name = shownName(path);
    const QByteArray bytes = writeProgrammeCsv(programme);
    // A file that could not be opened again is no save.
    const ProgrammeRead back = readProgrammeCsv(bytes);
    if (!back.ok())
        return saveFailure(QCoreApplication::translate("ProgrammeFile", "保存しても読み込めない内容のため、保存しませんでした（%1）").arg(back.error));
    if (!folderExists(QFileInfo(path).absolutePath()))
        return saveFailure(QCoreApplication::translate("ProgrammeFile", "保存先のフォルダーがありません（削除されたか、移された可能性があります）"));
    const SaveTarget target = resolveSaveTarget(path, name);
    if (!target.refusal.isEmpty())
        return saveFailure(target.refusal);
    // The file there may be the conference's own: it is kept before it is
    // replaced, or nothing is written.
    Backup backup;
    if (target.exists) {
        backup = keepBackup(target.path, path);
        if (backup.path.isEmpty())
            return saveFailure(QCoreApplication::translate("ProgrammeFile", "元のファイルのバックアップを作れないため、保存しませんでした：%1")
                                   .arg(backup.reason));
    }
    removeLeftoverTemporaries(target.path);
    const WriteOutcome written = writeDurably(target.path, bytes, name);
    // When the old file was not replaced it is still in place and needs no copy, so the backup
    // goes again. One with made false is left alone.
    if (!written.replaced && backup.made)
        QFile::remove(backup.path);
    ProgrammeSave save;
    // Success is judged by the reason, not by replaced: a write that replaced the file but gives a
    // reason is reported as failed, and its backup stays.
    save.ok = written.reason.isEmpty();
    save.reason = written.reason;
    return save;
}
