// The update dialog with what a manifest can hand it: only a web page is ever opened, and long notes
// stay inside a card that fits the window.
#include "components/UpdateDialog.h"
#include "platform/ExternalOpener.h"
#include "services/UpdateManifest.h"
#include "services/UpdateService.h"
#include "support/MediaFixtures.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest/QtTest>

class TestUpdateDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every test may install its own opener handler; an empty one afterwards leaves no handler in
    // place for the next test.
    void cleanup() { ExternalOpener::setHandlerForTesting({}); }

    void opensOnlyWebPages_data();
    void opensOnlyWebPages();
    void longNotesFitTheWindow();
    void notesAreShownAsPlainText();
};

void TestUpdateDialog::opensOnlyWebPages_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("opened");
    // Only http and https addresses with a host are expected to reach the opener; other schemes
    // and a hostless https are refused.
    QTest::newRow("https") << QStringLiteral("https://dl.mirel.test/setup") << true;
    QTest::newRow("http") << QStringLiteral("http://dl.mirel.test/setup") << true;
    QTest::newRow("a local file") << QStringLiteral("file:///etc/passwd") << false;
    QTest::newRow("a share") << QStringLiteral("smb://server/share/setup.exe") << false;
    QTest::newRow("no host") << QStringLiteral("https:///setup") << false;
}

void TestUpdateDialog::opensOnlyWebPages()
{
    QFETCH(QString, address);
    QFETCH(bool, opened);
    QList<QUrl> asked;
    // The test handler records each URL instead of opening it and reports success.
    ExternalOpener::setHandlerForTesting([&asked](const QUrl &url) {
        asked << url;
        return true;
    });
    QWidget window;
    window.resize(420, 800);
    window.show();
    auto *dialog =
        new UpdateDialog(UpdateOffer{QStringLiteral("9.0"), QStringLiteral("노트"), address}, &window);
    // WA_DeleteOnClose frees the dialog when it closes, so the QPointer below tells whether it
    // still exists.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    QPointer<UpdateDialog> alive(dialog);
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("updateNow")), Qt::LeftButton);
    // A dialog already deleted or merely hidden both count as closed.
    QTRY_VERIFY(!alive || !alive->isVisible()); // the dialog closes either way
    // A refused address must never reach the opener, and an accepted one must reach it exactly
    // once, unchanged.
    QCOMPARE(asked, opened ? QList<QUrl>{QUrl(address)} : QList<QUrl>{});
}

void TestUpdateDialog::longNotesFitTheWindow()
{
    // The longest notes a manifest can bring, one unbroken word among them.
    const QString notes = QString(UpdateManifest::MaxNotesChars / 2, QLatin1Char('w')) + QLatin1Char(' ') +
                          QStringLiteral("새 기능 ").repeated(UpdateManifest::MaxNotesChars / 10);
    QWidget window;
    window.resize(420, 800);
    window.show();
    auto *dialog =
        new UpdateDialog(UpdateOffer{QStringLiteral("9.0"), notes.left(UpdateManifest::MaxNotesChars),
                                     QStringLiteral("https://dl.mirel.test/")},
                         &window);
    dialog->open();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    // Waiting out the animation lets the card reach its final geometry before it is measured.
    QTest::qWait(400); // the card's entry animation
    const QRect card = dialog->card()->geometry();
    QVERIFY2(dialog->rect().contains(card), qPrintable(QStringLiteral("%1,%2 %3x%4 in %5x%6")
                                                           .arg(card.x())
                                                           .arg(card.y())
                                                           .arg(card.width())
                                                           .arg(card.height())
                                                           .arg(dialog->width())
                                                           .arg(dialog->height())));
    // The notes scroll inside a box of bounded height.
    const auto *box = dialog->findChild<QScrollArea *>(QStringLiteral("updateNotesBox"));
    QVERIFY(box);
    QVERIFY2(box->height() <= UpdateDialog::NotesMaxHeight, qPrintable(QString::number(box->height())));
    // A scroll bar maximum above zero shows the notes overflow the box and scroll inside it.
    QVERIFY(box->verticalScrollBar()->maximum() > 0);
    MediaFixtures::saveShot(*dialog, QStringLiteral("update_dialog_long_notes.png"));
    dialog->reject();
    // This dialog was not set to delete on close, so the test deletes it itself.
    delete dialog;
}

void TestUpdateDialog::notesAreShownAsPlainText()
{
    // Markup in the notes could otherwise make the label load a local picture.
    const QString notes = QStringLiteral("<img src=\"file:///etc/hosts\"><b>굵게</b>");
    QWidget window;
    window.resize(420, 800);
    UpdateDialog dialog(UpdateOffer{QStringLiteral("9.0"), notes, QStringLiteral("https://dl.mirel.test/")},
                        &window);
    const auto *label = dialog.findChild<QLabel *>(QStringLiteral("updateNotes"));
    QVERIFY(label);
    // Plain text format shows markup literally instead of interpreting it.
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QString shown = label->text();
    shown.remove(QChar(0x200B)); // break opportunities in long runs are all that is added
    // With the zero-width spaces removed, the shown text equals the notes character for character.
    QCOMPARE(shown, notes);
}

QTEST_MAIN(TestUpdateDialog)
#include "tst_update_dialog.moc"
