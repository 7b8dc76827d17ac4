/*
 * Checks how SpeakerMessage turns typed text into one line fit to show, and when it announces a
 * change. The static cleaned() is tested alone with pairs of input and expected text, then with
 * long runs of surrogate pairs at the length limit. The last test works on an object and follows
 * its changed signal through show() and clear(), where text that cleans to nothing acts as a
 * clear.
 */
#include "speakermessage.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Any sequence of UTF-16 units, also one no valid text holds.
QString units(std::initializer_list<char16_t> list)
{
    // Units are appended one by one with no decoding, so lone surrogates stay as given and a zero
    // does not end the string.
    QString s;
    for (char16_t c : list)
        s += QChar(c);
    return s;
}

} // namespace

class TestSpeakerMessage : public QObject
{
    Q_OBJECT

private slots:
    void cleaned_data();
    void cleaned();
    void cutNeverSplitsAPair();
    void showAndClear();
};

void TestSpeakerMessage::cleaned_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    QTest::newRow("a preset as it is") << QStringLiteral("あと 1 分です") << QStringLiteral("あと 1 分です");
    QTest::newRow("line breaks and tabs become one space")
        << QStringLiteral("まとめて\r\n\tください") << QStringLiteral("まとめて ください");
    // Each control character becomes a blank, but the printable rest of an escape sequence stays:
    // ESC goes, "[2J" is kept.
    QTest::newRow("other control characters")
        << QStringLiteral("時間\x1b[2J\x07です") << QStringLiteral("時間 [2J です");
    QTest::newRow("blanks at the ends and full-width runs")
        << QStringLiteral("  質疑に\u3000\u3000移って  ") << QStringLiteral("質疑に 移って");
    QTest::newRow("line and paragraph separators")
        << QStringLiteral("a\u2028b\u2029c\u0085d") << QStringLiteral("a b c d");
    QTest::newRow("direction overrides do not reorder the text")
        << QStringLiteral("abc\u202Edef\u2066g") << QStringLiteral("abc def g");
    // Unlike control characters, lone halves leave no blank behind, so the letters close up.
    QTest::newRow("lone surrogate halves dropped")
        << units({'a', 0xD800, 'b', 0xDC00, 'c', 0xDBFF}) << QStringLiteral("abc");
    QTest::newRow("only blanks clears") << QStringLiteral(" \n\u3000 ") << QString();
    QTest::newRow("NUL inside") << units({'a', 'b', 0, 'c', 'd'}) << QStringLiteral("ab cd");
    QTest::newRow("cut at the limit")
        << QString(SpeakerMessage::MaxLength + 10, QLatin1Char('x'))
        << QString(SpeakerMessage::MaxLength, QLatin1Char('x'));
    // Collapsed, the text is MaxLength + 1 units: the x's, one blank and y. The cut removes y, and
    // the blank then left at the end is dropped too, so the result is one short of the limit.
    QTest::newRow("blanks collapse before the cut")
        << QString(SpeakerMessage::MaxLength - 1, QLatin1Char('x')) + QStringLiteral("          y")
        << QString(SpeakerMessage::MaxLength - 1, QLatin1Char('x'));
}

void TestSpeakerMessage::cleaned()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(SpeakerMessage::cleaned(text), shown);
}

void TestSpeakerMessage::cutNeverSplitsAPair()
{
    const QString emoji = QStringLiteral("\U0001F552"); // two UTF-16 units
    // One unit of padding shifts every pair by one, so in one of the two rounds the limit falls
    // inside a pair, whether MaxLength is odd or even. That round must give up the whole pair and
    // end at MaxLength - 1.
    for (int pad = 0; pad < 2; ++pad) {
        const QString text = QString(pad, QLatin1Char('a')) + emoji.repeated(SpeakerMessage::MaxLength);
        const QString shown = SpeakerMessage::cleaned(text);
        QVERIFY(shown.size() <= SpeakerMessage::MaxLength);
        QVERIFY(shown.size() >= SpeakerMessage::MaxLength - 1);
        QVERIFY2(!shown.back().isHighSurrogate(), qPrintable(QString::number(pad)));
        QVERIFY(QStringView(shown).isValidUtf16());
    }
}

void TestSpeakerMessage::showAndClear()
{
    QCOMPARE(SpeakerMessage::presets(),
             (QStringList{QStringLiteral("あと 1 分です"), QStringLiteral("まとめてください"),
                          QStringLiteral("質疑に移ってください"), QStringLiteral("時間です")}));
    SpeakerMessage m;
    QSignalSpy spy(&m, &SpeakerMessage::changed);
    m.clear(); // nothing shown: nothing to tell
    QCOMPARE(spy.size(), 0);
    m.show(QStringLiteral("時間です"));
    // The line break is cleaned away, so both calls carry equal text; only the second signal
    // argument, which must grow, tells the repeat from the first.
    m.show(QStringLiteral("時間です\n")); // the same again still flashes
    QCOMPARE(spy.size(), 2);
    QCOMPARE(spy.at(1).at(0).toString(), QStringLiteral("時間です"));
    QVERIFY(spy.at(1).at(1).toULongLong() > spy.at(0).at(1).toULongLong());
    QVERIFY(m.isShown());
    m.show(QStringLiteral(" \t")); // blank: clears
    QVERIFY(!m.isShown());
    // Clearing through blank text sends one signal, with empty text, just as a view would need to
    // remove the message.
    QCOMPARE(spy.size(), 3);
    QCOMPARE(spy.last().at(0).toString(), QString());
}

QTEST_GUILESS_MAIN(TestSpeakerMessage)
#include "tst_speakermessage.moc"
