#include "plugins.h"

#include <QCoreApplication>
#include <QFile>
#include <QTest>

using Answer = int (*)();

class TestPlugins : public QObject
{
    Q_OBJECT

private slots:
    void loadsAnEntryFromTheProgramsOwnFolder();
    void aProvidedEntryIsUsedWithoutLoading();
    void whatCannotBeHadIsToldInJapanese_data();
    void whatCannotBeHadIsToldInJapanese();
};

void TestPlugins::loadsAnEntryFromTheProgramsOwnFolder()
{
    QString why;
    const auto answer = plugins::entryAs<Answer>("tavrin-testplugin", "tavrin_test_answer", &why);
    QVERIFY2(answer, qPrintable(why));
    QCOMPARE(answer(), 42);
    // Loaded once, the same entry comes back.
    QVERIFY(plugins::entryAs<Answer>("tavrin-testplugin", "tavrin_test_answer") == answer);
}

int seven()
{
    return 7;
}

void TestPlugins::aProvidedEntryIsUsedWithoutLoading()
{
    plugins::provide("tavrin-linked-in", "tavrin_test_answer", reinterpret_cast<QFunctionPointer>(&seven));
    const auto answer = plugins::entryAs<Answer>("tavrin-linked-in", "tavrin_test_answer");
    QVERIFY(answer);
    QCOMPARE(answer(), 7);
}

void TestPlugins::whatCannotBeHadIsToldInJapanese_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("symbol");
    QTest::addColumn<QString>("told");
    QTest::newRow("no such plug-in") << QByteArray("tavrin-nowhere") << QByteArray("x")
                                     << QStringLiteral("部品「libtavrin-nowhere.so」が見つかりません");
    QTest::newRow("no such entry") << QByteArray("tavrin-testplugin") << QByteArray("tavrin_test_nothing")
                                   << QStringLiteral("」に「tavrin_test_nothing」がありません");
    QTest::newRow("not a shared object") << QByteArray("tavrin-broken") << QByteArray("x")
                                         << QStringLiteral("を読み込めません");
}

void TestPlugins::whatCannotBeHadIsToldInJapanese()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, symbol);
    QFETCH(QString, told);
    const QString folder = plugins::folders().constLast();
    QFile broken(folder + QStringLiteral("/libtavrin-broken.so"));
    QVERIFY(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("not an ELF file\n");
    broken.close();
    QString why;
    QVERIFY(!plugins::entry(name.constData(), symbol.constData(), &why));
    QVERIFY2(why.contains(told), qPrintable(why));
}

QTEST_GUILESS_MAIN(TestPlugins)
#include "tst_plugins.moc"
