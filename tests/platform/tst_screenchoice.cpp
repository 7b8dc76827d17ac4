/*
 * Checks chooseViewScreen against a fixed set of six screens, given the window's screen and a
 * preferred name. Each row picks the connected ones by digit, and the answer is compared as an
 * index into that connected list, with -1 for no usable screen. A preferred screen that is absent
 * or shares area with the window's screen gives way to the first clear one.
 */
#include "screenchoice.h"

#include <QTest>

class TestScreenChoice : public QObject
{
    Q_OBJECT

private slots:
    void choosesAScreenClearOfTheWindow_data();
    void choosesAScreenClearOfTheWindow();
};

void TestScreenChoice::choosesAScreenClearOfTheWindow_data()
{
    QTest::addColumn<QString>("connected"); // which of the screens below
    QTest::addColumn<QString>("preferred");
    // Indexes the full set of screens in the test, whereas chosen counts within connected.
    QTest::addColumn<int>("mainScreen");
    QTest::addColumn<int>("chosen");
    // Laptop at 0,0, projector to its right, monitor below, a second output
    // that mirrors the laptop, a projector set up to overlap the laptop's
    // right edge, and a mirror of the laptop's top left at a lower resolution.
    QTest::newRow("automatic: the first one the window is not on") << "0123" << "" << 0 << 1;
    QTest::newRow("automatic, window on the projector") << "0123" << "" << 1 << 0;
    QTest::newRow("the chosen one") << "0123" << "DP-2" << 0 << 2;
    QTest::newRow("the chosen one is not connected") << "0123" << "HDMI-9" << 0 << 1;
    QTest::newRow("the chosen one holds the window") << "0123" << "DP-2" << 2 << 0;
    QTest::newRow("the mirror of the window's screen never") << "0123" << "mirror" << 0 << 1;
    QTest::newRow("one screen: none") << "0" << "" << 0 << -1;
    QTest::newRow("a screen and its mirror: none") << "03" << "mirror" << 0 << -1;
    // The overlapping projector covers x from 1600 and the laptop reaches 1919, so they share 320
    // columns. HDMI-1 starts at 1920 and is clear; in "041" it stands at index 2.
    QTest::newRow("a projector partly over the window's screen never") << "041" << "overlap" << 0 << 2;
    QTest::newRow("a smaller mirror inside the window's screen never") << "051" << "small mirror" << 0 << 2;
    QTest::newRow("the window on a projector partly over the laptop") << "0412" << "" << 4 << 3;
}

void TestScreenChoice::choosesAScreenClearOfTheWindow()
{
    QFETCH(QString, connected);
    QFETCH(QString, preferred);
    QFETCH(int, mainScreen);
    QFETCH(int, chosen);
    const ScreenInfo all[] = {{"eDP-1", {0, 0, 1920, 1080}},
                              {"HDMI-1", {1920, 0, 1280, 800}},
                              {"DP-2", {0, 1080, 1920, 1080}},
                              {"mirror", {0, 0, 1920, 1080}},
                              {"overlap", {1600, 0, 1280, 800}},
                              {"small mirror", {0, 0, 1280, 720}}};
    QVector<ScreenInfo> screens;
    // One digit stands for one screen, and the order of the digits is the order chooseViewScreen
    // sees.
    for (const QChar c : connected)
        screens.append(all[c.digitValue()]);
    QCOMPARE(chooseViewScreen(screens, all[mainScreen].geometry, preferred), chosen);
}

QTEST_GUILESS_MAIN(TestScreenChoice)
#include "tst_screenchoice.moc"
