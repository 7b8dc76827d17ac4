/*
 * Opens a notice, a question and two file dialogs over one window and switches the interface
 * language under them, checking that window titles and file dialog labels follow while the message
 * texts and the question's own buttons stay as given. The expected words sit in one Labels
 * constant per language, so a single loop body serves both. The language is a setting shared by
 * the whole process, which is why it is put back after the test.
 */
#include "besideclock.h"
#include "japanesetext.h"
#include "language.h"
#include "notice.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTest>

// Notices, questions and file dialogs through a change of the interface's
// language while they are open.
class TestNotice : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void switchWhileShown();
};

namespace {

struct Labels
{
    // Expected on notices and questions alike; the remaining fields are compared with the file
    // dialogs only.
    QString title;
    QString open, save, cancel, lookIn, fileName, fileType;
};

const Labels Japanese{QStringLiteral("学会タイマー Tavrin"), QStringLiteral("開く"), QStringLiteral("保存"),
                      QStringLiteral("キャンセル"), QStringLiteral("場所:"), QStringLiteral("ファイル名:"),
                      QStringLiteral("種類:")};
const Labels English{QStringLiteral("Tavrin conference timer"), QStringLiteral("Open"), QStringLiteral("Save"),
                     QStringLiteral("Cancel"), QStringLiteral("Look in:"), QStringLiteral("File name:"),
                     QStringLiteral("Files of type:")};

// Every text a person reads on the dialog's labels and buttons.
QStringList shownTexts(const QWidget *dialog)
{
    // Hidden widgets are left out because a file dialog may keep labels and buttons it is not
    // showing. findChildren() searches the whole tree, so nested widgets are covered too.
    QStringList texts;
    for (const QLabel *label : dialog->findChildren<QLabel *>()) {
        if (label->isVisible())
            texts.append(label->text());
    }
    for (const QAbstractButton *button : dialog->findChildren<QAbstractButton *>()) {
        if (button->isVisible())
            texts.append(button->text());
    }
    return texts;
}

} // namespace

// Qt Test calls this after each test function, also when a check in it failed and returned early.
void TestNotice::cleanup()
{
    setInterfaceLanguage(Language::Japanese);
}

void TestNotice::switchWhileShown()
{
    QWidget window;
    window.resize(1000, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QString text = QStringLiteral("ベルの音を出せません。");
    const QString asked = QStringLiteral("バックアップを作らずに保存しますか？");
    // A QPointer turns null if its dialog is deleted, so no stale address is left behind when one
    // goes away on its own.
    QPointer<QMessageBox> notice = openNotice(&window, QStringLiteral("TestNotice"), text);
    QPointer<QMessageBox> question = openQuestion(&window, QStringLiteral("TestQuestion"), asked,
                                                  QStringLiteral("保存する"), QStringLiteral("保存しない"));
    QPointer<QFileDialog> open = newFileDialog(&window, QStringLiteral("開く"), QFileDialog::AcceptOpen);
    QPointer<QFileDialog> save = newFileDialog(&window, QStringLiteral("保存"), QFileDialog::AcceptSave);
    open->show();
    save->show();
    QTRY_VERIFY(notice->isVisible() && question->isVisible());

    // English comes first because the dialogs were made in Japanese, so each pass is a real
    // change. The last pass leaves English set for the dialogs made after the loop.
    for (const Language language : {Language::English, Language::Japanese, Language::English}) {
        const Labels &labels = language == Language::English ? English : Japanese;
        const QByteArray shown = languageCode(language).toLatin1();
        setInterfaceLanguage(language);
        // QTRY_COMPARE keeps the event loop running while it polls, so a title that is updated by
        // a later event still counts.
        QTRY_COMPARE(notice->windowTitle(), labels.title);
        QTRY_COMPARE(question->windowTitle(), labels.title);
        // The texts stay as shown, and the question's captions with them.
        QCOMPARE(notice->text(), text);
        QCOMPARE(question->text(), asked);
        // Waits for one label of the open dialog; the plain comparisons below do not wait any
        // more.
        QTRY_COMPARE(open->labelText(QFileDialog::LookIn), labels.lookIn);
        QCOMPARE(question->button(QMessageBox::Yes)->text(), QStringLiteral("保存する"));
        QCOMPARE(question->button(QMessageBox::No)->text(), QStringLiteral("保存しない"));
        for (QFileDialog *dialog : {open.data(), save.data()}) {
            // The accept button is the one label that differs between the two dialogs: the opening
            // one expects labels.open, the saving one labels.save.
            const bool opens = dialog == open;
            QCOMPARE(dialog->labelText(QFileDialog::Accept), opens ? labels.open : labels.save);
            QCOMPARE(dialog->labelText(QFileDialog::Reject), labels.cancel);
            QCOMPARE(dialog->labelText(QFileDialog::LookIn), labels.lookIn);
            QCOMPARE(dialog->labelText(QFileDialog::FileName), labels.fileName);
            QCOMPARE(dialog->labelText(QFileDialog::FileType), labels.fileType);
            // Only the English pass can look for leftovers, since Japanese text is what the other
            // pass expects. The joined texts go into the failure message along with the language
            // code.
            if (language == Language::English) {
                const QString texts = shownTexts(dialog).join(QLatin1Char('|'));
                QVERIFY2(japaneseIn(texts).isEmpty(), qPrintable(shown + ": " + texts));
            }
        }
    }

    // Made in English, a notice is English from the start.
    QPointer<QMessageBox> later = openNotice(&window, QStringLiteral("LaterNotice"), QStringLiteral("Later"));
    QCOMPARE(later->windowTitle(), English.title);
    QPointer<QFileDialog> dialog = newFileDialog(&window, QStringLiteral("Open"), QFileDialog::AcceptOpen);
    QCOMPARE(dialog->labelText(QFileDialog::Accept), English.open);
    QCOMPARE(dialog->labelText(QFileDialog::FileType), English.fileType);
    // The casts give the list a single element type, which a braced list in a range-for needs.
    for (QWidget *w : {static_cast<QWidget *>(notice), static_cast<QWidget *>(question), static_cast<QWidget *>(later),
                       static_cast<QWidget *>(open), static_cast<QWidget *>(save), static_cast<QWidget *>(dialog)})
        w->close();
}

QTEST_MAIN(TestNotice)
#include "tst_notice.moc"
