// Opening a programme file: the time readProgrammeFile takes (median of
// --runs) beside the time to read and decode the same bytes alone, and the
// memory its first run adds to the peak of the process. Each case runs in a
// child process of its own, so that the peak is that case's alone.
//
// A case is one function that makes its file's bytes, listed in Cases: a new
// file kind needs one more function and one more line there, and a row in
// bench_report.cpp for each figure it reports.
//
//   bench_programme [--runs N]                  every case, each in a child
//   bench_programme --child CASE FILE --runs N  one case on a file made before

#include "benchutil.h"
#include "programmefile.h"
#include "regularfile.h"

#include <cstdio>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStringDecoder>
#include <QTemporaryDir>

namespace {

// A conference's whole day in one sheet: 2000 talks of 12 + 3 minutes with
// an invited talk every tenth, titles of the usual length, some with commas,
// quotes or a line break inside, three authors each, the presenter marked.
QByteArray csv2000Talks()
{
    QByteArray out = "\xEF\xBB\xBF第52回 全国大会 プログラム\r\nセッション,全日\r\n開始,09:00\r\n"
                     "番号,開始,題目,発表者,所属,口演（分）,討論（分）\r\n";
    int minutes = 9 * 60;
    for (int i = 0; i < 2000; ++i) {
        const bool invited = i % 10 == 0;
        const QString title = i % 7 == 0 ? QStringLiteral("\"音声認識における Transformer, Conformer の比較（第 %1 報）\"").arg(i)
                            : i % 11 == 0 ? QStringLiteral("\"【招待講演】音声言語処理の三十年：\r\nこれまでとこれから %1\"").arg(i)
                                          : QStringLiteral("雑音環境下における自己教師あり音声表現の頑健性評価 その %1").arg(i);
        const QString line = QStringLiteral("B-%1-%2,%3,%4,○高橋 美咲、佐藤 健一、中村 大輔,東都大学 大学院情報学研究科,%5,%6\r\n")
                                 .arg(i / 100)
                                 .arg(i % 100, 2, 10, QLatin1Char('0'))
                                 .arg(QStringLiteral("%1:%2").arg(minutes / 60 % 24, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0')))
                                 .arg(title)
                                 .arg(invited ? 25 : 12)
                                 .arg(invited ? 5 : 3);
        out += line.toUtf8();
        minutes += invited ? 30 : 15;
    }
    return out;
}

struct Case
{
    const char *key;
    const char *fileName;
    QByteArray (*make)();
};

const Case Cases[] = {
    {"csv2000", "Tavrin-programme.csv", csv2000Talks},
};

const Case *findCase(const QString &key)
{
    for (const Case &c : Cases) {
        if (key == QLatin1String(c.key))
            return &c;
    }
    return nullptr;
}

double msSince(std::int64_t t0)
{
    return double(bench::monotonicNs() - t0) / 1e6;
}

// The least a reader does: the bytes from the file, decoded once.
qsizetype readAndDecode(const QString &path)
{
    const FileBytes file = readRegularFile(path, MaxScheduleXmlBytes);
    QStringDecoder utf8(QStringConverter::Utf8);
    const QString text = utf8.decode(file.bytes);
    return text.size();
}

int child(const QString &key, const QString &path, int runs)
{
    const QString prefix = QStringLiteral("programme.%1.").arg(key);
    const long before = bench::statusKb("VmHWM");
    std::int64_t t0 = bench::monotonicNs();
    const ProgrammeFileRead first = readProgrammeFile(path);
    const double firstMs = msSince(t0);
    const long peak = bench::statusKb("VmHWM");
    if (!first.ok()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(key), qPrintable(first.error));
        return 1;
    }
    QVector<double> load{firstMs}, plain;
    for (int i = 1; i < runs; ++i) {
        t0 = bench::monotonicNs();
        const ProgrammeFileRead again = readProgrammeFile(path);
        load.append(msSince(t0));
        if (!again.ok())
            return 1;
    }
    for (int i = 0; i < runs; ++i) {
        t0 = bench::monotonicNs();
        if (readAndDecode(path) <= 0)
            return 1;
        plain.append(msSince(t0));
    }
    const qsizetype talks = first.kind == ProgrammeFileRead::Kind::Csv ? first.csv.programme.talks.size() : 0;
    bench::report(prefix + QStringLiteral("load_ms"), bench::median(load));
    bench::report(prefix + QStringLiteral("first_load_ms"), firstMs);
    bench::report(prefix + QStringLiteral("read_ms"), bench::median(plain));
    bench::report(prefix + QStringLiteral("peak_kb"), double(peak - before));
    bench::report(prefix + QStringLiteral("file_kb"), double(QFile(path).size()) / 1024.0);
    bench::report(prefix + QStringLiteral("talks"), double(talks));
    return 0;
}

int parent(int runs)
{
    QTemporaryDir dir;
    int failures = 0;
    bench::report(QStringLiteral("programme.runs"), runs);
    for (const Case &c : Cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.fileName));
        QFile file(path);
        const QByteArray bytes = c.make();
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "%s: cannot write %s\n", c.key, qPrintable(path));
            ++failures;
            continue;
        }
        file.close();
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--child"), QString::fromLatin1(c.key), QStringLiteral("--file"), path,
                 QStringLiteral("--runs"), QString::number(runs)});
        if (!p.waitForFinished(120000) || p.exitCode() != 0) {
            std::fprintf(stderr, "%s: the measuring process failed\n", c.key);
            ++failures;
            continue;
        }
        std::fputs(p.readAllStandardOutput().constData(), stdout);
        std::fflush(stdout);
    }
    return failures ? 1 : 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption runsOption(QStringLiteral("runs"), QStringLiteral("loads per case"), QStringLiteral("N"),
                                        QStringLiteral("10"));
    const QCommandLineOption childOption(QStringLiteral("child"), QStringLiteral("measure one case"), QStringLiteral("CASE"));
    const QCommandLineOption fileOption(QStringLiteral("file"), QStringLiteral("the case's file"), QStringLiteral("FILE"));
    parser.addOptions({runsOption, childOption, fileOption});
    parser.process(app);
    const int runs = std::max(1, parser.value(runsOption).toInt());
    if (parser.isSet(childOption)) {
        if (!findCase(parser.value(childOption)) || !parser.isSet(fileOption))
            return 2;
        return child(parser.value(childOption), parser.value(fileOption), runs);
    }
    return parent(runs);
}
