#include "programmecsv.h"

#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <optional>

// What the reader takes, in short (the help's table of columns says it for
// the user):
// - Encoding: a UTF-8 byte-order mark means UTF-8; without one, bytes that
//   are valid UTF-8 are UTF-8, else code page 932 when they decode without
//   error, else the file is refused. UTF-16 (a spreadsheet's "Unicode text")
//   is read when it begins with its byte-order mark.
// - Records as RFC 4180 has them, fields separated by commas (or, when no
//   header is found that way, by tabs or by semicolons, or by what a first
//   line "sep=;" names); CR LF, LF or CR alone end a line. Every field is
//   trimmed.
// - The header is the first line naming the title column and another known
//   column. Lines above it are a title or the session's own lines: a first
//   cell セッション / 会場 / 開始 (Session / Room / Start) with the value in the
//   next cell, or written "会場：B 会場" in one cell; any other is ignored.
// - Required: the title and the talk minutes. The discussion column may be
//   missing (then 0 minutes), and an empty discussion cell is 0 as well; an
//   empty talk cell is an error, never a guess.
// - Speakers are split at 、 ， , ; ／ / and at line breaks; at ・ only when
//   every part holds a kanji, so that ジョン・スミス stays one name. A name
//   marked ○ 〇 ◎ ● or * is the presenting one and comes first.
// - Besides what a conference hands out, the columns the writer adds: 状態
//   (取消 for a cancelled talk), 実際の開始 and 実際の時間（秒）, so that a
//   saved session is read back with what it already held.

namespace {

enum class Column {
    Code,
    Start,
    Title,
    Speakers,
    Affiliation,
    Talk,
    Discussion,
    State,
    ActualStart,
    ActualSeconds,
};
constexpr int ColumnCount = int(Column::ActualSeconds) + 1;

enum class SessionKey { Session, Room, Start };

const QByteArray Utf8Bom("\xEF\xBB\xBF");
const QString Cancelled = QStringLiteral("取消");
// A day: anything longer is no talk, and would only overflow the arithmetic
// of the plan.
constexpr int MaxMinutes = 24 * 60;

// A cell's text as a message quotes it: on one line, and cut short, so that
// a message about a runaway cell still fits a message box.
QString quotedCell(const QString &cell)
{
    constexpr int MaxShown = 30;
    QString s = cell.trimmed();
    s.replace(u'\n', u' ');
    return s.size() > MaxShown ? s.left(MaxShown) + QStringLiteral("…") : s;
}

// The line as an editor numbers it: plain digits in either language.
QString lineError(int line, const QString &cause)
{
    return QCoreApplication::translate("ProgrammeCsv", "%1 行目：%2").arg(line).arg(cause);
}

// ---- Encoding

// The line (counted from 1) of the first piece between line ends that none
// of the encodings tried can read: the line to look at when a file is
// neither. LF and CR never occur inside a character of UTF-8 or code page
// 932, so each line decodes on its own.
int firstBadLine(const QByteArray &bytes, bool cp932Too)
{
    const auto reads = [](QStringDecoder &&decoder, QByteArrayView piece) {
        const QString text = decoder.decode(piece); // decodes only when taken as a string
        return !decoder.hasError();
    };
    int line = 1;
    qsizetype begin = 0;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i <= n; ++i) {
        if (i < n && bytes[i] != '\n' && bytes[i] != '\r')
            continue;
        const QByteArrayView piece = QByteArrayView(bytes).sliced(begin, i - begin);
        if (!reads(QStringDecoder(QStringConverter::Utf8, QStringDecoder::Flag::Stateless), piece)
            && !(cp932Too && reads(QStringDecoder("windows-31j", QStringDecoder::Flag::Stateless), piece)))
            return line;
        if (i < n && bytes[i] == '\r' && i + 1 < n && bytes[i + 1] == '\n')
            ++i;
        ++line;
        begin = i + 1;
    }
    return 1;
}

bool decodes(QStringDecoder &decoder, const QByteArray &bytes, QString &text)
{
    text = decoder.decode(bytes);
    return !decoder.hasError();
}

struct Decoded
{
    QString text;
    QString error;
};

Decoded decodeBytes(const QByteArray &bytes)
{
    Decoded d;
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                             QStringDecoder::Flag::Stateless);
        if (!decodes(utf16, bytes.mid(2), d.text))
            d.error = QCoreApplication::translate("ProgrammeCsv", "UTF-16 として読めないバイトがあります");
        return d;
    }
    const bool bom = bytes.startsWith(Utf8Bom);
    const QByteArray body = bom ? bytes.mid(Utf8Bom.size()) : bytes;
    QStringDecoder utf8(QStringConverter::Utf8, QStringDecoder::Flag::Stateless);
    if (decodes(utf8, body, d.text))
        return d;
    if (bom) {
        d.error = lineError(firstBadLine(body, false),
                            QCoreApplication::translate("ProgrammeCsv", "UTF-8 の印（BOM）がありますが、UTF-8 として読めないバイトがあります"));
        return d;
    }
    QStringDecoder cp932("windows-31j", QStringDecoder::Flag::Stateless);
    if (decodes(cp932, body, d.text))
        return d;
    d.text.clear();
    d.error = lineError(firstBadLine(body, true),
                        QCoreApplication::translate("ProgrammeCsv", "文字コードを判別できません（UTF-8 でも Shift-JIS でもないバイトがあります）"));
    return d;
}

// ---- Records

struct Record
{
    int line = 0; // where the record starts
    QStringList fields;
};

struct Records
{
    QList<Record> records;
    QString error;
};

bool isLineEnd(QChar c)
{
    return c == u'\n' || c == u'\r';
}

// Past a line end at i (CR LF counts once).
qsizetype pastLineEnd(const QString &text, qsizetype i)
{
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
        return i + 2;
    return i + 1;
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == QChar(0x3000);
}

// Splits text into records of fields as RFC 4180 has them. A quote inside an
// unquoted field is taken as it is, as spreadsheet programs do; anything but
// blanks between a closing quote and the next separator is an error.
Records splitRecords(const QString &text, QChar separator)
{
    Records out;
    const qsizetype n = text.size();
    qsizetype i = 0;
    int line = 1;
    while (i < n) {
        Record record;
        record.line = line;
        for (;;) {
            QString field;
            qsizetype j = i;
            while (j < n && isBlank(text[j]) && text[j] != separator)
                ++j;
            if (j < n && text[j] == u'"') {
                const int quoteLine = line;
                i = j + 1;
                for (;;) {
                    if (i >= n) {
                        out.error = lineError(quoteLine, QCoreApplication::translate("ProgrammeCsv", "引用符「\"」が閉じられないまま、ファイルが終わっています"));
                        return out;
                    }
                    const QChar c = text[i];
                    if (c == u'"') {
                        if (i + 1 < n && text[i + 1] == u'"') {
                            field += u'"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    if (isLineEnd(c)) {
                        field += u'\n';
                        i = pastLineEnd(text, i);
                        ++line;
                        continue;
                    }
                    field += c;
                    ++i;
                }
                while (i < n && isBlank(text[i]) && text[i] != separator)
                    ++i;
                if (i < n && text[i] != separator && !isLineEnd(text[i])) {
                    out.error = lineError(line, QCoreApplication::translate("ProgrammeCsv", "引用符「\"」で閉じた欄のあとに、区切りでない文字が続いています"));
                    return out;
                }
            } else {
                const qsizetype from = i;
                while (i < n && text[i] != separator && !isLineEnd(text[i]))
                    ++i;
                field = text.sliced(from, i - from);
            }
            record.fields.append(field);
            if (i < n && text[i] == separator) {
                ++i;
                if (i == n) // a separator at the very end: one more empty field
                    record.fields.append(QString());
                continue;
            }
            if (i < n) {
                i = pastLineEnd(text, i);
                ++line;
            }
            break;
        }
        out.records.append(record);
    }
    return out;
}

// ---- Names of columns

// A column's or key's name as it is compared: full-width letters and digits
// as ASCII, letter case and blanks ignored, a unit in brackets at the end
// dropped ("口演時間（分）", "Talk (min)").
QString nameKey(const QString &name)
{
    QString s = name.normalized(QString::NormalizationForm_KC).toCaseFolded();
    s.removeIf([](QChar c) { return c.isSpace(); });
    static const QRegularExpression unit(QStringLiteral("(\\([^()]*\\)|\\[[^\\[\\]]*\\]|【[^【】]*】)$"));
    s.remove(unit);
    return s;
}

// A column's name, and whether it is one of the names that mean the column
// less directly: the list of all authors rather than the presenter, say. A
// sheet often has both 著者 and 発表者; the direct one is then read.
struct ColumnName
{
    Column column;
    bool fallback = false;
};

const QHash<QString, ColumnName> &columnNames()
{
    static const QHash<QString, ColumnName> names = [] {
        QHash<QString, ColumnName> h;
        const auto add = [&h](Column c, std::initializer_list<const char *> direct,
                              std::initializer_list<const char *> fallback = {}) {
            for (const char *name : direct)
                h.insert(nameKey(QString::fromUtf8(name)), {c, false});
            for (const char *name : fallback)
                h.insert(nameKey(QString::fromUtf8(name)), {c, true});
        };
        add(Column::Code, {"番号", "演題番号", "発表番号", "講演番号", "プログラム番号", "no", "no.", "nr", "number", "code"},
            {"id", "#"});
        add(Column::Start, {"開始", "開始時刻", "開始時間", "開始予定", "予定開始", "予定開始時刻", "start", "starttime", "begin"},
            {"時刻"});
        add(Column::Title, {"題目", "タイトル", "演題", "演題名", "題名", "講演題目", "発表題目", "講演タイトル", "発表タイトル",
                            "title", "talktitle"},
            {"subject"});
        add(Column::Speakers, {"発表者", "講演者", "演者", "登壇者", "発表者名", "講演者名", "演者名", "発表者氏名",
                               "speaker", "speakers", "presenter", "presenters"},
            {"著者", "著者名", "氏名", "author", "authors", "name"});
        add(Column::Affiliation, {"所属", "所属機関", "所属先", "機関", "affiliation", "affiliations", "organization",
                                  "organisation", "institution"});
        add(Column::Talk, {"口演", "講演", "発表", "口演時間", "講演時間", "発表時間", "talk", "talkminutes", "talktime",
                           "presentation"});
        add(Column::Discussion, {"討論", "質疑", "質疑応答", "討論時間", "質疑時間", "質疑応答時間", "discussion",
                                 "discussionminutes", "discussiontime", "q&a", "qa", "questions"});
        add(Column::State, {"状態", "status", "state"});
        add(Column::ActualStart, {"実際の開始", "開始実績", "actualstart"});
        add(Column::ActualSeconds, {"実際の時間", "実際の長さ", "actualseconds", "actuallength"});
        return h;
    }();
    return names;
}

std::optional<SessionKey> sessionKeyOf(const QString &name)
{
    static const QHash<QString, SessionKey> keys = [] {
        QHash<QString, SessionKey> h;
        for (const char *n : {"セッション", "セッション名", "session", "sessionname"})
            h.insert(nameKey(QString::fromUtf8(n)), SessionKey::Session);
        for (const char *n : {"会場", "会場名", "部屋", "room", "venue"})
            h.insert(nameKey(QString::fromUtf8(n)), SessionKey::Room);
        for (const char *n : {"開始", "開始時刻", "セッション開始", "start", "starttime"})
            h.insert(nameKey(QString::fromUtf8(n)), SessionKey::Start);
        return h;
    }();
    const auto it = keys.constFind(nameKey(name));
    if (it == keys.constEnd())
        return std::nullopt;
    return *it;
}

// The column as a message names it.
QString columnLabel(Column c)
{
    static const char *const labels[ColumnCount] = {
        QT_TRANSLATE_NOOP("CsvColumn", "番号"),
        QT_TRANSLATE_NOOP("CsvColumn", "開始"),
        QT_TRANSLATE_NOOP("CsvColumn", "題目"),
        QT_TRANSLATE_NOOP("CsvColumn", "発表者"),
        QT_TRANSLATE_NOOP("CsvColumn", "所属"),
        QT_TRANSLATE_NOOP("CsvColumn", "口演"),
        QT_TRANSLATE_NOOP("CsvColumn", "討論"),
        QT_TRANSLATE_NOOP("CsvColumn", "状態"),
        QT_TRANSLATE_NOOP("CsvColumn", "実際の開始"),
        QT_TRANSLATE_NOOP("CsvColumn", "実際の時間"),
    };
    return QCoreApplication::translate("CsvColumn", labels[int(c)]);
}

struct Header
{
    Header()
    {
        field.fill(-1);
        fallback.fill(false);
    }
    int record = -1; // index in the records
    std::array<int, ColumnCount> field; // the field of each column, or -1
    std::array<bool, ColumnCount> fallback; // its name is one of the less direct ones
    QString error;
    bool has(Column c) const { return field[int(c)] >= 0; }
};

Header headerOf(const Record &record)
{
    Header h;
    for (int i = 0; i < record.fields.size(); ++i) {
        const auto it = columnNames().constFind(nameKey(record.fields[i]));
        if (it == columnNames().constEnd())
            continue;
        const int c = int(it->column);
        int &at = h.field[c];
        if (at >= 0 && h.fallback[c] == it->fallback && h.error.isEmpty())
            h.error = lineError(record.line, QCoreApplication::translate("ProgrammeCsv", "「%1」の列が二つあります（%2 列目と %3 列目）")
                                                 .arg(columnLabel(it->column))
                                                 .arg(at + 1)
                                                 .arg(i + 1));
        if (at < 0 || (h.fallback[c] && !it->fallback)) {
            at = i;
            h.fallback[c] = it->fallback;
        }
    }
    return h;
}

int knownColumns(const Header &h)
{
    return int(std::count_if(h.field.begin(), h.field.end(), [](int f) { return f >= 0; }));
}

// The first record naming the title and one more known column.
Header findHeader(const QList<Record> &records)
{
    int candidate = -1;
    for (int r = 0; r < records.size(); ++r) {
        Header h = headerOf(records[r]);
        const int known = knownColumns(h);
        if (h.has(Column::Title) && known >= 2) {
            h.record = r;
            return h;
        }
        if (known >= 2 && candidate < 0)
            candidate = r;
    }
    Header none;
    none.error = candidate >= 0
        ? lineError(records[candidate].line,
                    QCoreApplication::translate("ProgrammeCsv", "見出しに題目の列（題目 / タイトル / Title）がありません"))
        : QCoreApplication::translate("ProgrammeCsv", "見出しの行が見つかりません（題目 / タイトル / Title と 口演 / 講演 / Talk の列の名前を書いた行が必要です）");
    return none;
}

// ---- Cells

// A text that a spreadsheet program would take for a formula: "=", "+", "-"
// or "@" first. The writer puts an apostrophe before it, as a spreadsheet
// shows a text typed with one, and before a text that already begins with
// apostrophes and such a mark, so that the reader can always drop one.
bool needsGuard(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == u'\'')
        ++i;
    return i < text.size() && QStringLiteral("=+-@").contains(text[i]);
}

QString unguarded(const QString &cell)
{
    if (cell.startsWith(u'\'') && needsGuard(cell.mid(1)))
        return cell.mid(1);
    return cell;
}

QString textCell(const QString &raw)
{
    return unguarded(raw.trimmed());
}

QString compact(const QString &cell)
{
    QString s = cell.normalized(QString::NormalizationForm_KC).toCaseFolded();
    s.removeIf([](QChar c) { return c.isSpace(); });
    return s;
}

struct Minutes
{
    std::optional<int> value; // empty for an empty cell
    QString error;
};

// "15", "１５", "15分", "15 min": whole minutes, at most a day either way. A
// value the minute box would not take is read as it is, and the talk is
// shown marked.
Minutes minutesCell(const QString &raw, Column column)
{
    Minutes m;
    QString s = compact(raw);
    static const QRegularExpression unit(QStringLiteral("(分間|分|minutes|minute|mins|min)$"));
    const QString digits = QString(s).remove(unit);
    if (s.isEmpty())
        return m;
    static const QRegularExpression whole(QStringLiteral("^[-+]?[0-9]+$"));
    if (!whole.match(digits).hasMatch()) {
        m.error = column == Column::Talk
            ? QCoreApplication::translate("ProgrammeCsv", "口演時間「%1」を分の数として読めません（例：12、12分）").arg(quotedCell(raw))
            : QCoreApplication::translate("ProgrammeCsv", "討論時間「%1」を分の数として読めません（例：12、12分）").arg(quotedCell(raw));
        return m;
    }
    bool ok = false;
    const int value = digits.toInt(&ok);
    if (!ok || value > MaxMinutes || value < -MaxMinutes) {
        m.error = column == Column::Talk
            ? QCoreApplication::translate("ProgrammeCsv", "口演時間「%1」が長すぎます（1 日を超えています）").arg(quotedCell(raw))
            : QCoreApplication::translate("ProgrammeCsv", "討論時間「%1」が長すぎます（1 日を超えています）").arg(quotedCell(raw));
        return m;
    }
    m.value = value;
    return m;
}

struct TimeCell
{
    std::optional<QTime> time; // empty for an empty cell
    bool bad = false;
};

// "13:05", "１３：０５", "13:05:00", "13時5分", "1:05 PM", "午後1:05", and a
// spreadsheet's "2026/03/09 13:05" (the date is dropped).
TimeCell timeCell(const QString &raw)
{
    TimeCell t;
    QString s = raw.normalized(QString::NormalizationForm_KC).trimmed().toCaseFolded();
    if (s.isEmpty())
        return t;
    static const QRegularExpression date(QStringLiteral("^[0-9]{4}[-/][0-9]{1,2}[-/][0-9]{1,2}(\\s+|t)"));
    s.remove(date);
    s.removeIf([](QChar c) { return c.isSpace(); });
    int add = 0;
    bool twelve = false;
    if (s.startsWith(QStringLiteral("午前")) || s.startsWith(QStringLiteral("午後"))) {
        add = s.startsWith(QStringLiteral("午後")) ? 12 : 0;
        twelve = true;
        s = s.mid(2);
    } else if (s.endsWith(QStringLiteral("am")) || s.endsWith(QStringLiteral("pm"))) {
        add = s.endsWith(QStringLiteral("pm")) ? 12 : 0;
        twelve = true;
        s.chop(2);
    }
    static const QRegularExpression colon(QStringLiteral("^([0-9]{1,2}):([0-9]{2})(?::([0-9]{2}))?$"));
    static const QRegularExpression kanji(QStringLiteral("^([0-9]{1,2})時(?:([0-9]{1,2})分)?$"));
    QRegularExpressionMatch m = colon.match(s);
    if (!m.hasMatch())
        m = kanji.match(s);
    if (!m.hasMatch()) {
        t.bad = true;
        return t;
    }
    int hour = m.captured(1).toInt();
    const int minute = m.captured(2).isEmpty() ? 0 : m.captured(2).toInt();
    const int second = m.lastCapturedIndex() >= 3 && !m.captured(3).isEmpty() ? m.captured(3).toInt() : 0;
    if (twelve) {
        if (hour < 1 || hour > 12) {
            t.bad = true;
            return t;
        }
        hour = hour % 12 + add;
    }
    const QTime time(hour, minute, second);
    if (!time.isValid())
        t.bad = true;
    else
        t.time = time;
    return t;
}

bool hasKanji(const QString &s)
{
    return std::any_of(s.begin(), s.end(), [](QChar c) {
        return c.script() == QChar::Script_Han;
    });
}

bool isPresenterMark(QChar c)
{
    return c == u'○' || c == u'〇' || c == u'◯' || c == u'◎' || c == u'●' || c == u'*' || c == u'＊';
}

QStringList splitOnDots(const QString &name)
{
    const QStringList parts = name.split(u'・', Qt::SkipEmptyParts);
    if (parts.size() > 1 && std::all_of(parts.begin(), parts.end(), hasKanji))
        return parts;
    return {name};
}

// The speakers of a cell, the presenting one first. A cell with line breaks
// lists one name per line; otherwise names are split at the usual marks.
QStringList speakersCell(const QString &raw)
{
    static const QRegularExpression separators(QStringLiteral("[、，,;；/／]"));
    const bool perLine = raw.contains(u'\n');
    const QStringList pieces = perLine ? raw.split(u'\n') : raw.split(separators);
    QStringList names;
    int presenter = -1;
    for (const QString &piece : pieces) {
        for (QString name : perLine ? QStringList{piece} : splitOnDots(piece)) {
            name = name.trimmed();
            bool marked = false;
            while (!name.isEmpty() && isPresenterMark(name[0])) {
                marked = true;
                name = name.mid(1).trimmed();
            }
            name = unguarded(name);
            if (name.isEmpty())
                continue;
            if (marked && presenter < 0)
                presenter = int(names.size());
            names.append(name);
        }
    }
    if (presenter > 0)
        names.move(presenter, 0);
    return names;
}

std::optional<QDateTime> dateTimeCell(const QString &raw, bool &bad)
{
    const QString s = raw.normalized(QString::NormalizationForm_KC).trimmed();
    if (s.isEmpty())
        return std::nullopt;
    static const QRegularExpression re(
        QStringLiteral("^([0-9]{4})[-/]([0-9]{1,2})[-/]([0-9]{1,2})[ T]+([0-9]{1,2}):([0-9]{2})(?::([0-9]{2}))?$"));
    const QRegularExpressionMatch m = re.match(s);
    const QDate date = m.hasMatch() ? QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()) : QDate();
    const QTime time = m.hasMatch() ? QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt()) : QTime();
    if (!date.isValid() || !time.isValid()) {
        bad = true;
        return std::nullopt;
    }
    return QDateTime(date, time);
}

// ---- Rows

class RowReader
{
public:
    RowReader(const Header &header, const Record &record) : m_header(header), m_record(record) {}

    QString raw(Column c) const
    {
        const int f = m_header.field[int(c)];
        return f >= 0 ? m_record.fields.value(f) : QString();
    }
    QString text(Column c) const { return textCell(raw(c)); }
    bool blank() const
    {
        return std::all_of(m_record.fields.begin(), m_record.fields.end(),
                           [](const QString &f) { return f.trimmed().isEmpty(); });
    }
    QString fail(const QString &cause) const { return lineError(m_record.line, cause); }

private:
    const Header &m_header;
    const Record &m_record;
};

bool isCancelled(const QString &state, bool &bad)
{
    const QString s = compact(state);
    if (s.isEmpty())
        return false;
    static const QStringList words = [] {
        QStringList w;
        for (const char *n : {"取消", "取り消し", "取消し", "中止", "キャンセル", "欠席", "cancelled", "canceled", "no-show", "noshow"})
            w.append(compact(QString::fromUtf8(n)));
        return w;
    }();
    bad = !words.contains(s);
    return !bad;
}

// One talk from one row, or why not.
QString readTalk(const RowReader &row, Talk &talk)
{
    talk.code = row.text(Column::Code);
    talk.title = row.text(Column::Title);
    if (talk.title.isEmpty())
        return row.fail(QCoreApplication::translate("ProgrammeCsv", "題目が空です"));
    talk.speakers = speakersCell(row.raw(Column::Speakers));
    talk.affiliation = row.text(Column::Affiliation);

    const Minutes talkMinutes = minutesCell(row.raw(Column::Talk), Column::Talk);
    if (!talkMinutes.error.isEmpty())
        return row.fail(talkMinutes.error);
    if (!talkMinutes.value)
        return row.fail(QCoreApplication::translate("ProgrammeCsv", "口演時間が空です"));
    talk.talkMinutes = *talkMinutes.value;
    const Minutes discussion = minutesCell(row.raw(Column::Discussion), Column::Discussion);
    if (!discussion.error.isEmpty())
        return row.fail(discussion.error);
    talk.discussionMinutes = discussion.value.value_or(0);

    const TimeCell start = timeCell(row.raw(Column::Start));
    if (start.bad)
        return row.fail(QCoreApplication::translate("ProgrammeCsv", "開始「%1」を時刻として読めません（例：13:05）").arg(quotedCell(row.raw(Column::Start))));
    talk.plannedStart = start.time;

    bool bad = false;
    talk.cancelled = isCancelled(row.raw(Column::State), bad);
    if (bad)
        return row.fail(QCoreApplication::translate("ProgrammeCsv", "状態「%1」を読めません（空欄か「取消」）")
                            .arg(quotedCell(row.raw(Column::State))));
    talk.actualStart = dateTimeCell(row.raw(Column::ActualStart), bad);
    if (bad)
        return row.fail(QCoreApplication::translate("ProgrammeCsv", "実際の開始「%1」を日時として読めません（例：2026-03-09 13:05:00）")
                            .arg(quotedCell(row.raw(Column::ActualStart))));
    const QString seconds = compact(row.raw(Column::ActualSeconds));
    if (!seconds.isEmpty()) {
        bool ok = false;
        const qint64 value = seconds.toLongLong(&ok);
        if (!ok || value < 0 || value > 24 * 3600)
            return row.fail(QCoreApplication::translate("ProgrammeCsv", "実際の時間「%1」を秒数として読めません").arg(quotedCell(row.raw(Column::ActualSeconds))));
        talk.actualSeconds = value;
    }
    return QString();
}

// A line above the header: the session's name, room or start, or nothing.
QString readSessionLine(const Record &record, Programme &programme)
{
    if (record.fields.isEmpty())
        return QString();
    QString key = record.fields[0].trimmed();
    QString value;
    const qsizetype colon = key.indexOf(QRegularExpression(QStringLiteral("[:：]")));
    if (colon > 0 && sessionKeyOf(key.left(colon))) {
        value = key.mid(colon + 1).trimmed();
        key = key.left(colon);
    }
    const std::optional<SessionKey> which = sessionKeyOf(key);
    if (!which)
        return QString();
    for (int i = 1; value.isEmpty() && i < record.fields.size(); ++i)
        value = record.fields[i].trimmed();
    value = unguarded(value);
    switch (*which) {
    case SessionKey::Session:
        programme.session = value;
        break;
    case SessionKey::Room:
        programme.room = value;
        break;
    case SessionKey::Start: {
        const TimeCell start = timeCell(value);
        if (start.bad)
            return lineError(record.line, QCoreApplication::translate("ProgrammeCsv", "セッションの開始「%1」を時刻として読めません（例：13:00）").arg(quotedCell(value)));
        programme.plannedStart = start.time;
        break;
    }
    }
    return QString();
}

ProgrammeRead failure(const QString &error)
{
    ProgrammeRead read;
    read.error = error;
    return read;
}

ProgrammeRead readRecords(const QList<Record> &records, const Header &header)
{
    Programme programme;
    for (int r = 0; r < header.record; ++r) {
        const QString error = readSessionLine(records[r], programme);
        if (!error.isEmpty())
            return failure(error);
    }
    if (!header.has(Column::Talk))
        return failure(lineError(records[header.record].line,
                                 QCoreApplication::translate("ProgrammeCsv", "見出しに口演時間の列（口演 / 講演 / Talk）がありません")));
    for (int r = header.record + 1; r < records.size(); ++r) {
        const RowReader row(header, records[r]);
        if (row.blank())
            continue;
        Talk talk;
        const QString error = readTalk(row, talk);
        if (!error.isEmpty())
            return failure(error);
        programme.talks.append(talk);
    }
    if (programme.talks.isEmpty())
        return failure(lineError(records[header.record].line, QCoreApplication::translate("ProgrammeCsv", "見出しの行のあとに講演が一つもありません")));
    ProgrammeRead read;
    read.programme = programme;
    return read;
}

// ---- Writing

QString guarded(const QString &text)
{
    return needsGuard(text) ? u'\'' + text : text;
}

QString quoted(const QString &field)
{
    static const QRegularExpression special(QStringLiteral("[,\"\\r\\n]|^\\s|\\s$"));
    if (!field.contains(special))
        return field;
    return u'"' + QString(field).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QByteArray csvLine(const QStringList &fields)
{
    QStringList out;
    out.reserve(fields.size());
    for (const QString &f : fields)
        out.append(quoted(f));
    return out.join(u',').toUtf8() + "\r\n";
}

QString timeText(const std::optional<QTime> &time)
{
    if (!time || !time->isValid())
        return QString();
    return time->toString(time->second() ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm"));
}

// Joined with "、", unless a name holds a mark the reader would split it at:
// then one name per line, and a single name gets a line break after it so
// that the reader still reads the cell one name per line.
QString speakersText(const QStringList &speakers)
{
    QStringList names;
    bool plain = true;
    for (QString name : speakers) {
        name.replace(u'\r', u' ').replace(u'\n', u' ');
        name = guarded(name.trimmed());
        plain = plain && speakersCell(name) == QStringList{unguarded(name)};
        names.append(name);
    }
    if (plain)
        return names.join(QStringLiteral("、"));
    return names.size() == 1 ? names[0] + u'\n' : names.join(u'\n');
}

} // namespace

ProgrammeRead readProgrammeCsv(const QByteArray &bytes)
{
    const Decoded decoded = decodeBytes(bytes);
    if (!decoded.error.isEmpty())
        return failure(decoded.error);
    if (decoded.text.contains(QChar(0)))
        return failure(QCoreApplication::translate("ProgrammeCsv", "テキストのファイルではありません（NUL 文字が含まれています）"));
    if (decoded.text.trimmed().isEmpty())
        return failure(QCoreApplication::translate("ProgrammeCsv", "ファイルが空です"));
    // Commas first; tabs or semicolons only when commas give no header. A
    // first line "sep=;", which some spreadsheet programs write and read,
    // names the separator; the line itself is then a line above the header.
    static const QRegularExpression declared(QStringLiteral("^sep=([,;\t|])(\r|\n|$)"));
    const QRegularExpressionMatch sep = declared.match(decoded.text);
    const QList<QChar> separators = sep.hasMatch() ? QList<QChar>{sep.captured(1).at(0)}
                                                   : QList<QChar>{u',', u'\t', u';'};
    QString firstError;
    for (const QChar separator : separators) {
        if (separator != separators.first() && !decoded.text.contains(separator))
            continue;
        const Records split = splitRecords(decoded.text, separator);
        Header header;
        if (split.error.isEmpty()) {
            header = findHeader(split.records);
            if (header.record >= 0)
                return header.error.isEmpty() ? readRecords(split.records, header) : failure(header.error);
        }
        if (firstError.isEmpty())
            firstError = split.error.isEmpty() ? header.error : split.error;
    }
    return failure(firstError);
}

QByteArray writeProgrammeCsv(const Programme &programme)
{
    QByteArray out = Utf8Bom;
    if (!programme.session.isEmpty())
        out += csvLine({QStringLiteral("セッション"), guarded(programme.session)});
    if (!programme.room.isEmpty())
        out += csvLine({QStringLiteral("会場"), guarded(programme.room)});
    if (programme.plannedStart && programme.plannedStart->isValid())
        out += csvLine({QStringLiteral("開始"), timeText(programme.plannedStart)});
    out += csvLine({QStringLiteral("番号"), QStringLiteral("開始"), QStringLiteral("題目"), QStringLiteral("発表者"),
                    QStringLiteral("所属"), QStringLiteral("口演（分）"), QStringLiteral("討論（分）"),
                    QStringLiteral("状態"), QStringLiteral("実際の開始"), QStringLiteral("実際の時間（秒）")});
    for (const Talk &t : programme.talks) {
        out += csvLine({guarded(t.code), timeText(t.plannedStart), guarded(t.title), speakersText(t.speakers),
                        guarded(t.affiliation), QString::number(t.talkMinutes), QString::number(t.discussionMinutes),
                        t.cancelled ? Cancelled : QString(),
                        t.actualStart ? t.actualStart->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString(),
                        t.actualSeconds ? QString::number(*t.actualSeconds) : QString()});
    }
    return out;
}
