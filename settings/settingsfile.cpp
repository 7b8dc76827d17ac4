#include "settingsfile.h"

#include "regularfile.h"
#include "savefile.h"

#include <algorithm>
#include <array>
#include <optional>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

namespace {

constexpr char ShiftJisName[] = "windows-31j";
constexpr char Utf8Bom[] = "\xEF\xBB\xBF";
constexpr qsizetype Utf8BomSize = 3;
constexpr int NumberCount = 4;
constexpr int TextCount = 7;
constexpr qsizetype MaxShownFieldBytes = 24;

using OptionalError = std::optional<SettingsError>;

struct Number
{
    Int16 value = 0;
    int line = 0;
};

struct TextLine
{
    QByteArray bytes;
    int line = 0;
};

const char *encodingName(TextEncoding encoding)
{
    return encoding == TextEncoding::Utf8 ? "UTF-8" : ShiftJisName;
}

QString encodingLabel(TextEncoding encoding)
{
    return encoding == TextEncoding::Utf8 ? QStringLiteral("UTF-8") : QStringLiteral("Shift-JIS");
}

// ICU's table for windows-31j (IBM-943) exchanges three control codes, which
// code page 932 on Windows, like ASCII, maps to themselves: byte 1A comes out
// as U+001C, 1C as U+007F and 7F as U+001A. None of these bytes can be part of
// a double-byte character, so the code points can be put right one by one.
void fromIcuControls(QString &text)
{
    for (QChar &c : text) {
        if (c == QChar(0x1C))
            c = QChar(0x1A);
        else if (c == QChar(0x7F))
            c = QChar(0x1C);
        else if (c == QChar(0x1A))
            c = QChar(0x7F);
    }
}

void toIcuControls(QString &text)
{
    for (QChar &c : text) {
        if (c == QChar(0x1A))
            c = QChar(0x1C);
        else if (c == QChar(0x1C))
            c = QChar(0x7F);
        else if (c == QChar(0x7F))
            c = QChar(0x1A);
    }
}

// Stateless: a multi-byte character cut off at the end of a line is an error.
// ConvertInitialBom: a U+FEFF at the start of a text belongs to the text.
std::optional<QString> decodeStrict(const QByteArray &bytes, TextEncoding encoding)
{
    QStringDecoder decoder(encodingName(encoding), QStringConverter::Flag::Stateless
                                                       | QStringConverter::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    if (encoding == TextEncoding::ShiftJis)
        fromIcuControls(text);
    return text;
}

bool isAscii(const QByteArray &bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; });
}

// In valid UTF-8 a byte of E0 or above starts a character of three or four
// bytes; every kana and kanji is one.
bool hasLongUtf8Character(const QByteArray &bytes)
{
    return std::any_of(bytes.begin(), bytes.end(), [](char c) { return quint8(c) >= 0xE0; });
}

// UTF-8 when there is a byte-order mark, or when the bytes are valid UTF-8 and
// either hold a character of three or more bytes or cannot be read as
// Shift-JIS. Everything else is Shift-JIS, among it every file whose only
// non-ASCII text is half-width katakana: "ﾃｽ" (C3 BD) is also the UTF-8 of "ý",
// but two-byte UTF-8 characters are Latin letters and the like, rare in these
// files, while Japanese text in UTF-8 always has three-byte characters.
TextEncoding detectEncoding(const QByteArray &bytes, bool hasBom)
{
    if (hasBom)
        return TextEncoding::Utf8;
    if (!decodeStrict(bytes, TextEncoding::Utf8))
        return TextEncoding::ShiftJis;
    if (hasLongUtf8Character(bytes) || !decodeStrict(bytes, TextEncoding::ShiftJis))
        return TextEncoding::Utf8;
    return TextEncoding::ShiftJis;
}

// A settings file begins with a digit, a blank or "-", so a 00 byte beside
// the first one is half of a UTF-16 character.
bool looksLikeUtf16(const QByteArray &bytes)
{
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return true;
    return bytes.size() >= 2 && (bytes.at(0) == 0) != (bytes.at(1) == 0);
}

// A piece of the file as it can be shown in a message, whatever its bytes.
QString shownText(const QByteArray &bytes)
{
    const QByteArray head = bytes.left(MaxShownFieldBytes);
    QString text = decodeStrict(head, TextEncoding::Utf8)
                       .value_or(QStringDecoder(ShiftJisName).decode(head));
    for (QChar &c : text) {
        if (!c.isPrint())
            c = QChar::ReplacementCharacter;
    }
    return bytes.size() > head.size() ? text + QStringLiteral("…") : text;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isLineEnd(char c)
{
    return c == '\r' || c == '\n';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Walks the bytes of a settings file. Numbers and line ends are ASCII, and no
// byte of a multi-byte character in Shift-JIS or UTF-8 is a digit, "-", a
// blank, a comma, CR or LF, so the structure can be read before the encoding
// is known.
class Reader
{
public:
    Reader(const QByteArray &bytes, qsizetype start) : m_bytes(bytes), m_pos(start), m_lineStart(start) {}

    OptionalError readNumber(Number &number);
    void skipSeparator();
    OptionalError finishNumbers();
    OptionalError readLine(TextLine &line);
    qsizetype position() const { return m_pos; }

private:
    bool atEnd() const { return m_pos >= m_bytes.size(); }
    char peek() const { return m_bytes.at(m_pos); }
    bool atLineEnd() const { return !atEnd() && isLineEnd(peek()); }
    bool atSeparator() const;
    void skipBlanks();
    void skipLineEnd();
    QByteArray fieldFrom(qsizetype start) const;
    QByteArray restOfLine() const;
    SettingsError endsHere(int line) const;

    const QByteArray &m_bytes;
    qsizetype m_pos;
    qsizetype m_lineStart; // where line m_line begins
    int m_line = 1;
};

bool Reader::atSeparator() const
{
    return atEnd() || peek() == ',' || isBlank(peek()) || isLineEnd(peek());
}

void Reader::skipBlanks()
{
    while (!atEnd() && isBlank(peek()))
        ++m_pos;
}

// CR LF, a CR alone and an LF alone each end one line.
void Reader::skipLineEnd()
{
    if (peek() == '\r' && m_pos + 1 < m_bytes.size() && m_bytes.at(m_pos + 1) == '\n')
        ++m_pos;
    ++m_pos;
    ++m_line;
    m_lineStart = m_pos;
}

// Blanks, then at most one comma or line end. Numbers separated by blanks
// alone ("8 2 1") are accepted as the number rule allows.
void Reader::skipSeparator()
{
    skipBlanks();
    if (atEnd())
        return;
    if (peek() == ',')
        ++m_pos;
    else if (atLineEnd())
        skipLineEnd();
}

QByteArray Reader::fieldFrom(qsizetype start) const
{
    qsizetype end = start;
    while (end < m_bytes.size() && m_bytes.at(end) != ',' && !isBlank(m_bytes.at(end))
           && !isLineEnd(m_bytes.at(end)))
        ++end;
    return m_bytes.mid(start, end - start);
}

QByteArray Reader::restOfLine() const
{
    qsizetype end = m_pos;
    while (end < m_bytes.size() && !isLineEnd(m_bytes.at(end)))
        ++end;
    return m_bytes.mid(m_pos, end - m_pos);
}

// Line `line` is where the file should go on: the message says where it ends.
SettingsError Reader::endsHere(int line) const
{
    if (line == m_line && m_pos > m_lineStart)
        return {line, QCoreApplication::translate("SettingsFile",
                                                  "%1 行目の途中でファイルが終わっていて、その先の値がありません")
                          .arg(line)};
    if (line <= 1)
        return {line, QCoreApplication::translate("SettingsFile", "1 行目がありません")};
    return {line,
            QCoreApplication::translate("SettingsFile", "ファイルが %1 行目で終わっていて、%2 行目から先がありません")
                .arg(line - 1)
                .arg(line)};
}

OptionalError Reader::readNumber(Number &number)
{
    skipBlanks();
    if (atEnd())
        return endsHere(m_line);
    if (atLineEnd() || peek() == ',')
        return SettingsError{m_line, QCoreApplication::translate("SettingsFile", "数値がありません")};
    const qsizetype start = m_pos;
    const bool negative = peek() == '-';
    if (negative)
        ++m_pos;
    const qsizetype firstDigit = m_pos;
    long long magnitude = 0;
    for (; !atEnd() && isDigit(peek()); ++m_pos)
        magnitude = std::min(magnitude * 10 + (peek() - '0'), 1000000LL);
    if (m_pos == firstDigit || !atSeparator())
        return SettingsError{
            m_line,
            QCoreApplication::translate("SettingsFile", "「%1」は数値ではありません").arg(shownText(fieldFrom(start)))};
    const Checked16 value = toInt16(negative ? -magnitude : magnitude);
    if (!value)
        return SettingsError{m_line,
                             QCoreApplication::translate("SettingsFile", "%1 は -32768～32767 の範囲を超えています")
                                 .arg(shownText(fieldFrom(start)))};
    number = {*value, m_line};
    return std::nullopt;
}

// The rest of the line that holds the last number must be empty, so that the
// texts start on the line after it.
OptionalError Reader::finishNumbers()
{
    skipBlanks();
    if (atEnd())
        return endsHere(m_line + 1);
    if (atLineEnd()) {
        skipLineEnd();
        return std::nullopt;
    }
    return SettingsError{
        m_line,
        QCoreApplication::translate("SettingsFile", "数値の後に余分な「%1」があります").arg(shownText(restOfLine()))};
}

OptionalError Reader::readLine(TextLine &line)
{
    if (atEnd())
        return endsHere(m_line);
    const qsizetype start = m_pos;
    while (!atEnd() && !atLineEnd())
        ++m_pos;
    line = {m_bytes.mid(start, m_pos - start), m_line};
    // A line cut off by the end of the file still counts, so a line missing
    // after it is blamed on the next number.
    if (atEnd()) {
        ++m_line;
        m_lineStart = m_pos;
    } else {
        skipLineEnd();
    }
    return std::nullopt;
}

std::array<QString *, TextCount> textsOf(TimerState &state)
{
    return {&state.file1,    &state.file2,    &state.file3,   &state.message1,
            &state.message2, &state.message3, &state.message4};
}

std::array<const QString *, TextCount> textsOf(const TimerState &state)
{
    return {&state.file1,    &state.file2,    &state.file3,   &state.message1,
            &state.message2, &state.message3, &state.message4};
}

// what: one of the durations below, still to be translated.
QString outOfRange(const char *what, int minutes)
{
    return QCoreApplication::translate("SettingsFile", "%1 %2 分は使える範囲（-546～546 分）を外れています")
        .arg(QCoreApplication::translate("SettingsFile", what), QString::number(minutes));
}

// Every boundary in seconds must fit 16 bits, or the clock could not run. The
// warning second is judged with the lead start-up will use, not the one read.
OptionalError checkDurations(const std::array<Number, NumberCount> &numbers)
{
    const Number &time1 = numbers[0], &time2 = numbers[1], &time3 = numbers[2];
    const Int16 lead = startupWarningLead(time1.value, time3.value);
    if (hasWorkingDurations(time1.value, time2.value, lead))
        return std::nullopt;
    if (!isWorkingMinutes(time1.value))
        return SettingsError{time1.line, outOfRange(QT_TRANSLATE_NOOP("SettingsFile", "口演時間"), time1.value)};
    if (!isWorkingMinutes(add16(time1.value, time2.value)))
        return SettingsError{time2.line, outOfRange(QT_TRANSLATE_NOOP("SettingsFile", "口演時間と討論時間の合計"),
                                                    int(time1.value) + time2.value)};
    return SettingsError{time3.line, outOfRange(QT_TRANSLATE_NOOP("SettingsFile", "予鈴の時刻（口演時間 − 予鈴）"),
                                                int(time1.value) - lead)};
}

OptionalError decodeTexts(const std::array<TextLine, TextCount> &lines, TextEncoding encoding,
                          std::array<QString, TextCount> &texts)
{
    for (int i = 0; i < TextCount; ++i) {
        const std::optional<QString> text = decodeStrict(lines[i].bytes, encoding);
        if (!text)
            return SettingsError{lines[i].line,
                                 QCoreApplication::translate("SettingsFile", "%1 として読めない文字があります")
                                     .arg(encodingLabel(encoding))};
        texts[i] = *text;
    }
    return std::nullopt;
}

struct Parsed
{
    std::array<Number, NumberCount> numbers;
    std::array<QString, TextCount> texts;
    TextEncoding encoding = TextEncoding::ShiftJis;
};

OptionalError parseInto(const QByteArray &bytes, Parsed &parsed)
{
    if (looksLikeUtf16(bytes))
        return SettingsError{
            0, QCoreApplication::translate(
                   "SettingsFile", "UTF-16 のファイルは読めません（Shift-JIS か UTF-8 で保存し直してください）")};
    const bool hasBom = bytes.startsWith(Utf8Bom);
    const qsizetype start = hasBom ? Utf8BomSize : 0;
    if (bytes.size() == start)
        return SettingsError{1, QCoreApplication::translate("SettingsFile", "ファイルが空です")};
    Reader reader(bytes, start);
    OptionalError error;
    for (int i = 0; i < NumberCount && !error; ++i) {
        error = reader.readNumber(parsed.numbers[i]);
        if (!error && i + 1 < NumberCount)
            reader.skipSeparator();
    }
    if (!error)
        error = reader.finishNumbers();
    std::array<TextLine, TextCount> lines;
    for (int i = 0; i < TextCount && !error; ++i)
        error = reader.readLine(lines[i]);
    parsed.encoding = detectEncoding(bytes.mid(start, reader.position() - start), hasBom);
    if (!error)
        error = decodeTexts(lines, parsed.encoding, parsed.texts);
    if (!error)
        error = checkDurations(parsed.numbers);
    return error;
}

void store(const Parsed &parsed, TimerState &state)
{
    state.time1 = parsed.numbers[0].value;
    state.time2 = parsed.numbers[1].value;
    state.time3 = parsed.numbers[2].value;
    state.countdown = parsed.numbers[3].value;
    const std::array<QString *, TextCount> texts = textsOf(state);
    for (int i = 0; i < TextCount; ++i)
        *texts[i] = parsed.texts[i];
}

LoadResult unreadable(TimerState &state, const SettingsError &error,
                      TextEncoding encoding = TextEncoding::ShiftJis)
{
    setStartupValues(state);
    LoadResult result;
    result.status = LoadResult::Status::Unreadable;
    result.encoding = encoding;
    result.error = error;
    return result;
}

// On Windows a hidden or system file does not count, as the search for the
// file there would not report it.
bool isHiddenOrSystem(const QString &path)
{
#ifdef Q_OS_WIN
    const DWORD attributes =
        GetFileAttributesW(reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(path).utf16()));
    return attributes != INVALID_FILE_ATTRIBUTES
        && (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0;
#else
    Q_UNUSED(path);
    return false;
#endif
}

// Only an entry listed under exactly this name, letter case included, and
// only a regular file (or a link to one): a directory or a FIFO named so is
// not a settings file, and opening a FIFO would block start-up.
bool settingsFileListed(const QString &directory)
{
    const QStringList names = QDir(directory).entryList(
        {SettingsFileName}, QDir::Files | QDir::Hidden | QDir::System | QDir::CaseSensitive);
    const QString path = QDir(directory).filePath(SettingsFileName);
    return names.contains(SettingsFileName, Qt::CaseSensitive) && QFileInfo(path).isFile()
        && !isHiddenOrSystem(path);
}

std::optional<QByteArray> encodeExactly(const QString &text, TextEncoding encoding)
{
    QString icuText = text;
    if (encoding == TextEncoding::ShiftJis)
        toIcuControls(icuText);
    QStringEncoder encoder(encodingName(encoding), QStringConverter::Flag::Stateless);
    QByteArray bytes = encoder.encode(icuText);
    if (encoder.hasError() || decodeStrict(bytes, encoding) != text)
        return std::nullopt;
    return bytes;
}

FormatResult formatFailure(const QString &reason)
{
    FormatResult result;
    result.reason = reason;
    return result;
}

QByteArray numberLines(const TimerState &state)
{
    return QByteArray::number(state.time1) + ',' + QByteArray::number(state.time2) + ','
         + QByteArray::number(state.time3) + "\r\n" + QByteArray::number(state.countdown)
         + "\r\n";
}

SaveResult saveFailure(SaveResult result, const QString &reason)
{
    result.ok = false;
    result.reason = reason;
    return result;
}

} // namespace

LoadResult parseSettings(const QByteArray &bytes, TimerState &state)
{
    Parsed parsed;
    if (const OptionalError error = parseInto(bytes, parsed))
        return unreadable(state, *error, parsed.encoding);
    store(parsed, state);
    LoadResult result;
    result.status = LoadResult::Status::Loaded;
    result.encoding = parsed.encoding;
    return result;
}

LoadResult LoadSettings(TimerState &state, const QString &directory)
{
    if (!settingsFileListed(directory)) {
        setStartupValues(state);
        return LoadResult();
    }
    const FileBytes file = readRegularFile(QDir(directory).filePath(SettingsFileName), MaxSettingsFileBytes);
    switch (file.error) {
    case FileBytes::Error::None:
        break;
    case FileBytes::Error::Missing: // gone since it was listed
        setStartupValues(state);
        return LoadResult();
    case FileBytes::Error::Unreadable:
        return unreadable(state, {0, QCoreApplication::translate("SettingsFile", "ファイルを開けません")});
    case FileBytes::Error::NotRegular:
    case FileBytes::Error::TooLarge:
        return unreadable(state, {0, readErrorText(file.error, MaxSettingsFileBytes)});
    }
    const QByteArray &bytes = file.bytes;
    return parseSettings(bytes, state);
}

QString unreadableMessage(const SettingsError &error)
{
    const QString what =
        error.line > 0
            ? QCoreApplication::translate("SettingsFile", "設定ファイル「%1」の %2 行目が正しくありません：%3。")
                  .arg(SettingsFileName, QString::number(error.line), error.reason)
            : QCoreApplication::translate("SettingsFile", "設定ファイル「%1」を読み込めません：%2。")
                  .arg(SettingsFileName, error.reason);
    return what + QCoreApplication::translate("SettingsFile",
                                              "\n\n今回は初期値（口演時間 8 分、討論時間 2 分）で起動します。\n"
                                              "このファイルは消さずに残し、［終了］のときに「%1.bak」"
                                              "（その名前が使われていれば「%1.bak.1」など）としてバックアップしてから、"
                                              "新しい設定を書き込みます。")
                      .arg(SettingsFileName);
}

FormatResult formatSettings(const TimerState &state, TextEncoding encoding)
{
    QByteArray bytes = numberLines(state);
    const std::array<const QString *, TextCount> texts = textsOf(state);
    for (int i = 0; i < TextCount; ++i) {
        const QString line = QString::number(i + 3);
        if (texts[i]->contains(QLatin1Char('\r')) || texts[i]->contains(QLatin1Char('\n')))
            return formatFailure(
                QCoreApplication::translate("SettingsFile", "%1 行目のテキストに改行が含まれているため、保存できません")
                    .arg(line));
        const std::optional<QByteArray> encoded = encodeExactly(*texts[i], encoding);
        if (!encoded)
            return formatFailure(QCoreApplication::translate(
                                     "SettingsFile", "%1 行目のテキストに %2 で書けない文字があるため、保存できません")
                                     .arg(line, encodingLabel(encoding)));
        bytes += *encoded + "\r\n";
    }
    // The bytes must be read back in the encoding they were written in.
    if (!isAscii(bytes) && detectEncoding(bytes, false) != encoding) {
        if (encoding == TextEncoding::ShiftJis)
            return formatFailure(QCoreApplication::translate(
                "SettingsFile", "テキストが UTF-8 と読み違えられるため、Shift-JIS では保存できません"));
        bytes.prepend(Utf8Bom);
    }
    FormatResult result;
    result.ok = true;
    result.bytes = bytes;
    return result;
}

SaveResult SaveSettings(const TimerState &state, TextEncoding encoding, bool keepOldFile,
                        const QString &directory)
{
    const QString path = QDir(directory).filePath(SettingsFileName);
    SaveResult result;
    result.oldFileLeft = QFileInfo::exists(path) || QFileInfo(path).isSymLink();
    const FormatResult formatted = formatSettings(state, encoding);
    if (!formatted.ok)
        return saveFailure(result, formatted.reason);
    if (!folderExists(directory))
        return saveFailure(
            result, QCoreApplication::translate(
                        "SettingsFile", "保存先のフォルダーがありません（削除されたか、移された可能性があります）"));
    const SaveTarget target = resolveSaveTarget(path, SettingsFileName);
    if (!target.refusal.isEmpty())
        return saveFailure(result, target.refusal);
    Backup backup;
    if (keepOldFile && target.exists) {
        backup = keepBackup(target.path, path);
        if (backup.path.isEmpty()) {
            result.backupImpossible = true;
            return saveFailure(result, QCoreApplication::translate(
                                           "SettingsFile", "読めなかった元のファイルのバックアップを作れません：%1")
                                           .arg(backup.reason));
        }
    }
    removeLeftoverTemporaries(target.path);
    const WriteOutcome written = writeDurably(target.path, formatted.bytes, SettingsFileName);
    result.ok = written.reason.isEmpty();
    result.reason = written.reason;
    result.oldFileLeft = !written.replaced && result.oldFileLeft;
    // A failed save leaves nothing of its own behind.
    if (!written.replaced && backup.made)
        QFile::remove(backup.path);
    else
        result.backupPath = backup.path;
    return result;
}
