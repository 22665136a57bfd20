// The desktop share sheet: a text goes to the clipboard; a file gets a dialog that saves a copy
// where the user says or copies its path.
#include "platform/ShareSheet.h"
#include "support/TestProfile.h"
#include "ui/ShareSheetDialog.h"
#include "ui/SnackBar.h"
#include "ui/ThemeStyle.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QtTest>

namespace {
// The share dialog shown inside a window (an overlay over its page), not as a window of its own.
ShareSheetDialog *visibleShareDialog()
{
    // Searches the children of every top-level window, so the dialog is found whatever page it was
    // parented to. The isWindow() check skips any instance shown as a window of its own, so only
    // the in-window overlay counts.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        for (ShareSheetDialog *d : window->findChildren<ShareSheetDialog *>()) {
            if (d->isVisible() && !d->isWindow())
                return d;
        }
    }
    // nullptr means no overlay is up. Callers use this both to poll for the dialog to appear and
    // to assert that it has gone.
    return nullptr;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // A missing or unreadable file gives an empty array rather than an error. A comparison against
    // expected bytes then simply fails instead of stopping the test.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // On failure QVERIFY returns only from this helper, after marking the running test as failed.
    // The caller goes on with its next line.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
} // namespace

class TestShareSheetDialog : public QObject
{
    Q_OBJECT

private:
    // Recreated in every init, so each test function and each saveCopy data row gets fresh paths
    // for the picture and for its save targets.
    std::unique_ptr<TestProfile> m_profile;
    // The page that shares are issued from and that snack bars are looked up on. It is shown and
    // exposed before any share, because the dialog and snack bars need a visible window.
    std::unique_ptr<QWidget> m_page;
    // The picture written in init with fixed bytes. Tests compare against those bytes to prove
    // that a save copied it and that the source itself was left untouched.
    QString m_file;

    QString snackText() const
    {
        // Returns an empty string when no snack bar is current. This lets tests assert that an
        // action showed no message at all.
        SnackBar *bar = SnackBar::current(m_page.get());
        return bar ? bar->text() : QString();
    }

    ShareSheetDialog *shareTheFile()
    {
        // The dialog is found by polling below rather than right after this call, so the helper
        // does not depend on the dialog being shown synchronously.
        ShareSheet::shareFile(m_page.get(), m_file, "Shared from Mirel Memo");
        ShareSheetDialog *dialog = nullptr;
        // Waits up to 3000 ms and captures the dialog inside the predicate. On a timeout the
        // helper returns nullptr, and every caller then fails on QVERIFY(dialog).
        if (!QTest::qWaitFor([&]() { return (dialog = visibleShareDialog()) != nullptr; }, 3000))
            return nullptr;
        return dialog;
    }

private Q_SLOTS:
    void init()
    {
        m_profile = std::make_unique<TestProfile>(false);
        // The presenter is cleared before install, so a presenter left by an earlier test cannot
        // survive. After install, sharing a file brings up the overlay that shareTheFile waits
        // for.
        ShareSheet::setPresenter({});
        ShareSheetDialog::install();
        // The clipboard outlives each test. Clearing it lets later checks prove that closing the
        // dialog put nothing there.
        QGuiApplication::clipboard()->clear();
        m_page = std::make_unique<QWidget>();
        ThemeStyle::apply(m_page.get(), MirelTheme::lightTheme());
        m_page->resize(430, 900);
        m_page->show();
        // Dialogs and snack bars are found as visible children, so the page must be exposed before
        // anything is shared.
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
        m_file = m_profile->path("picture.png");
        writeFile(m_file, "the picture's bytes");
    }
    void cleanup()
    {
        // The save-path override is static state. Resetting it stops one saveCopy row's target
        // from reaching the next test.
        ShareSheetDialog::setNextSavePathForTesting(std::nullopt);
        m_page.reset();
        m_profile.reset();
    }

    void textGoesToTheClipboard()
    {
        // Mixes ASCII with Hangul to check that non-ASCII text reaches the clipboard unchanged.
        ShareSheet::shareText(m_page.get(), "https://example.com 공유");
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("https://example.com 공유"));
        QCOMPARE(snackText(), ShareSheetDialog::textCopiedMessage());
        // A text share shows only a snack bar, never the file dialog.
        QVERIFY(!visibleShareDialog());
    }

    void withoutThePresenterTheClipboardStillGetsIt()
    {
        // Clears the presenter that init installed. Sharing a file must then put both the path as
        // text and a file URL on the clipboard, with no dialog shown.
        ShareSheet::setPresenter({});
        ShareSheet::shareFile(m_page.get(), m_file, "Shared from Mirel Memo");
        QCOMPARE(QGuiApplication::clipboard()->text(), m_file);
        QCOMPARE(QGuiApplication::clipboard()->mimeData()->urls(), QList<QUrl>{QUrl::fromLocalFile(m_file)});
        QVERIFY(!visibleShareDialog());
    }

    void fileDialogShowsTheFileAndItsText()
    {
        ShareSheetDialog *dialog = shareTheFile();
        QVERIFY(dialog);
        QCOMPARE(dialog->request().filePath, m_file);
        QCOMPARE(dialog->findChild<QLabel *>("shareSheetFileName")->text(), QString("picture.png"));
        QCOMPARE(dialog->findChild<QLabel *>("shareSheetText")->text(), QString("Shared from Mirel Memo"));
        // Closing through the close button must have no side effect: no snack bar and an empty
        // clipboard.
        QTest::mouseClick(dialog->findChild<QPushButton *>("shareSheetClose"), Qt::LeftButton);
        QTRY_VERIFY(!visibleShareDialog());
        QCOMPARE(snackText(), QString());
        QCOMPARE(QGuiApplication::clipboard()->text(), QString());
    }

    void copyPathPutsPathAndFileAddress()
    {
        ShareSheetDialog *dialog = shareTheFile();
        QVERIFY(dialog);
        QTest::mouseClick(dialog->findChild<QPushButton *>("shareSheetCopyPath"), Qt::LeftButton);
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), m_file);
        QCOMPARE(QGuiApplication::clipboard()->mimeData()->urls(), QList<QUrl>{QUrl::fromLocalFile(m_file)});
        QTRY_COMPARE(snackText(), ShareSheetDialog::pathCopiedMessage());
    }

    void saveCopy_data()
    {
        QTest::addColumn<QString>("target"); // relative to the temp dir; "" cancels the save-as dialog
        QTest::addColumn<bool>("existing");
        QTest::addColumn<bool>("sourceGone"); // the shared file vanished after the dialog opened
        QTest::addColumn<QString>("snack");
        QTest::newRow("new file") << "copy.png" << false << false << ShareSheetDialog::savedMessage();
        QTest::newRow("replaces a file") << "copy.png" << true << false << ShareSheetDialog::savedMessage();
        // An empty target stands for a cancelled save-as, so the expected snack text is empty as
        // well.
        QTest::newRow("cancelled") << "" << false << false << "";
        QTest::newRow("missing folder")
            << "no/such/dir/copy.png" << false << false << ShareSheetDialog::saveFailedMessage();
        QTest::newRow("missing source keeps the target")
            << "copy.png" << true << true << ShareSheetDialog::saveFailedMessage();
    }
    void saveCopy()
    {
        QFETCH(QString, target);
        QFETCH(bool, existing);
        QFETCH(bool, sourceGone);
        QFETCH(QString, snack);
        // An empty target stays an empty QString, which is passed on as the cancel case. Otherwise
        // "copy.png" becomes copy.png inside the profile's temp dir.
        const QString path = target.isEmpty() ? QString() : QDir(m_profile->tempDir()).filePath(target);
        // Writing "older content" first lets the replace row prove an overwrite. It also lets the
        // vanished-source row prove that the old target survives a failed copy.
        if (existing)
            writeFile(path, "older content");
        ShareSheetDialog::setNextSavePathForTesting(path);
        ShareSheetDialog *dialog = shareTheFile();
        QVERIFY(dialog);
        // The source is removed after the dialog has opened but before Save is clicked.
        if (sourceGone)
            QVERIFY(QFile::remove(m_file));
        QTest::mouseClick(dialog->findChild<QPushButton *>("shareSheetSave"), Qt::LeftButton);
        QTRY_VERIFY(!visibleShareDialog());
        if (sourceGone) {
            QTRY_COMPARE(snackText(), snack);
            QCOMPARE(readAll(path), QByteArray("older content"));
            // No temporary copy is left beside it.
            QCOMPARE(QDir(m_profile->tempDir()).entryList(QDir::Files), QStringList{"copy.png"});
            return;
        }
        // Only the cancelled row expects no snack. Nothing can be waited for, so a short fixed
        // pause precedes the checks that no message appeared and no file was written.
        if (snack.isEmpty()) {
            QTest::qWait(50);
            QCOMPARE(snackText(), QString());
            QCOMPARE(QDir(m_profile->tempDir()).entryList(QDir::Files), QStringList());
            return;
        }
        QTRY_COMPARE(snackText(), snack);
        // For the missing-folder row, no file may appear at the target path.
        if (snack == ShareSheetDialog::savedMessage())
            QCOMPARE(readAll(path), QByteArray("the picture's bytes"));
        else
            QVERIFY(!QFile::exists(path));
        // Every row that reaches this point must leave the source file's bytes unchanged.
        QCOMPARE(readAll(m_file), QByteArray("the picture's bytes"));
    }

    void screenshots()
    {
        const QString dir = qEnvironmentVariable("MIREL_SHOT_DIR");
        // Screenshots are taken only when the environment names a folder; otherwise the test is
        // skipped.
        if (dir.isEmpty())
            QSKIP("MIREL_SHOT_DIR is not set");
        QVERIFY(QDir().mkpath(dir));
        ShareSheetDialog *dialog = shareTheFile();
        QVERIFY(dialog);
        // A fixed pause before the grab, so the picture shows the dialog once it has settled.
        QTest::qWait(300);
        QVERIFY(dialog->grab().save(QDir(dir).filePath("share_sheet_dialog.png")));
        // Rejecting closes the overlay so it does not outlive the test.
        dialog->reject();
    }
};

QTEST_MAIN(TestShareSheetDialog)
#include "tst_share_sheet_dialog.moc"
