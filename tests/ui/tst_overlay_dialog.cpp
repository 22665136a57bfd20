// Dialogs are overlays drawn inside the main window: where they sit, how they go away with their
// page, how the keyboard behaves while one is up, and what the barrier looks like.
#include "core/MirelTheme.h"
#include "ui/Fonts.h"
#include "ui/MirelDialog.h"
#include "ui/Navigator.h"
#include "ui/ThemeStyle.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>
#include <optional>

namespace {
// The optional is shared with the coroutine, so the test sees has_value() only after the dialog
// task has finished with a result.
template <typename T> QCoro::Task<> keepResult(QCoro::Task<T> task, std::shared_ptr<std::optional<T>> out)
{
    *out = co_await task;
}

// A window with a navigator, as the app has: a home page with a text field, and room for pushed pages.
struct NavigatorWindow
{
    // The navigator, home and field start without a parent here. The constructor body puts the
    // navigator into the window's layout and hands home to the navigator.
    QWidget window;
    Navigator *navigator = new Navigator;
    QWidget *home = new QWidget;
    QLineEdit *homeField = new QLineEdit(home);

    NavigatorWindow()
    {
        // A light palette with an auto-filled background makes the window's Window colour the one
        // the barrier test blends against.
        window.setPalette(ThemeStyle::palette(MirelTheme::lightTheme()));
        window.setAutoFillBackground(true);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(12, 12, 12, 12);
        layout->addWidget(navigator);
        homeField->setObjectName(QStringLiteral("homeField"));
        homeField->setGeometry(10, 10, 200, 30);
        navigator->setHome(home);
        window.resize(430, 700);
        window.show();
        // Exposure and activation are awaited so that focus checks start from a shown, active
        // window.
        window.activateWindow();
        (void)QTest::qWaitForWindowExposed(&window);
        (void)QTest::qWaitForWindowActive(&window);
    }
};

// Cancel rejects, the second action accepts, and Return in the field also accepts. The field is
// handed back through the out parameter.
MirelDialog *fieldDialog(QWidget *parent, QLineEdit **field)
{
    auto *dialog = new MirelDialog(parent);
    dialog->setTitle(QStringLiteral("태그 추가"));
    auto *edit = new QLineEdit;
    edit->setObjectName(QStringLiteral("dialogField"));
    dialog->setContentWidget(edit);
    QPushButton *cancel = dialog->addAction(QStringLiteral("취소"));
    QPushButton *ok = dialog->addAction(QStringLiteral("확인"), true);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(edit, &QLineEdit::returnPressed, dialog, &QDialog::accept);
    *field = edit;
    return dialog;
}
} // namespace

class TestOverlayDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Fonts are loaded once, before any dialog in this test case is built.
    void initTestCase() { Fonts::ensureLoaded(); }

    // The dialog is asked over a child of the pushed page, yet it ends up as a child of the page
    // itself. It fills the page's rect and is never a window of its own.
    void coversThePageOfTheWidgetItIsAskedOver()
    {
        NavigatorWindow w;
        auto *page = new QWidget;
        auto *inner = new QWidget(page);
        auto task = w.navigator->push(page);
        QLineEdit *field = nullptr;
        MirelDialog *dialog = fieldDialog(inner, &field);
        QPointer<MirelDialog> guard(dialog);
        auto result = std::make_shared<std::optional<int>>();
        auto run = keepResult(MirelDialog::ask(dialog), result);

        QVERIFY(!dialog->isWindow());
        QCOMPARE(dialog->parentWidget(), page);
        QCOMPARE(dialog->geometry(), page->rect());
        QVERIFY(QApplication::topLevelWidgets().count(dialog) == 0);
        // The page grows with the window; the barrier follows.
        w.window.resize(500, 760);
        QTRY_COMPARE(dialog->geometry(), page->rect());

        // Leaving the page takes the dialog with it, answered as rejected.
        w.navigator->pop();
        // Popping the page deletes the dialog, possibly later rather than at once, and the ask
        // ends with Rejected.
        QTRY_VERIFY(guard.isNull());
        QTRY_VERIFY(result->has_value());
        QCOMPARE(**result, int(QDialog::Rejected));
    }

    // Here the dialog sits over home. Deleting the inner widget it was asked over must take the
    // dialog at once, so guard is checked without waiting.
    void aDialogOverAWidgetThatGoesAwayLeavesWithIt()
    {
        NavigatorWindow w;
        auto *inner = new QWidget(w.home);
        QLineEdit *field = nullptr;
        MirelDialog *dialog = fieldDialog(inner, &field);
        QPointer<MirelDialog> guard(dialog);
        auto result = std::make_shared<std::optional<int>>();
        auto run = keepResult(MirelDialog::ask(dialog), result);
        QCOMPARE(dialog->parentWidget(), w.home);
        delete inner;
        QVERIFY(guard.isNull());
        QTRY_VERIFY(result->has_value());
        QCOMPARE(**result, int(QDialog::Rejected));
    }

    void keyboardStaysInTheDialogAndReturnsAfterwards_data()
    {
        QTest::addColumn<QString>("closeWith");
        QTest::addColumn<int>("expected");
        QTest::newRow("Esc") << "esc" << int(QDialog::Rejected);
        QTest::newRow("Enter") << "enter" << int(QDialog::Accepted);
    }
    void keyboardStaysInTheDialogAndReturnsAfterwards()
    {
        QFETCH(QString, closeWith);
        QFETCH(int, expected);
        NavigatorWindow w;
        // The home field holds focus first, so the end of the test can see focus return to it.
        w.homeField->setFocus();
        QTRY_VERIFY(w.homeField->hasFocus());
        QLineEdit *field = nullptr;
        MirelDialog *dialog = fieldDialog(w.home, &field);
        auto result = std::make_shared<std::optional<int>>();
        auto run = keepResult(MirelDialog::ask(dialog), result);

        // The dialog's field has the keyboard at once; typing does not reach the page behind.
        QTRY_VERIFY(field->hasFocus());
        // Keys go to whatever has focus rather than to field, so the text lands where the keyboard
        // really is.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("abc"));
        QCOMPARE(field->text(), QStringLiteral("abc"));
        QVERIFY(w.homeField->text().isEmpty());

        // Tab walks the dialog's own widgets and comes back round, never to the page.
        QSet<QWidget *> visited;
        // Six Tabs must each land inside the dialog. At least three distinct stops, one of them
        // the field, show that the cycle covers more than one widget.
        for (int i = 0; i < 6; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *now = QApplication::focusWidget();
            QVERIFY2(now && dialog->isAncestorOf(now), qPrintable(now ? now->objectName() : "none"));
            visited << now;
        }
        QVERIFY(visited.contains(field));
        QVERIFY(visited.size() >= 3);

        // Tabbing left focus elsewhere in the dialog, so the field is focused again before the
        // closing key. Return fires returnPressed, which accepts, and Escape rejects.
        field->setFocus();
        QTest::keyClick(field, closeWith == QLatin1String("esc") ? Qt::Key_Escape : Qt::Key_Return);
        QTRY_VERIFY(result->has_value());
        QCOMPARE(**result, expected);
        // The user goes on typing where they were.
        QTRY_VERIFY(w.homeField->hasFocus());
    }

    void theBarrierDimsThePageInsteadOfHidingIt()
    {
        NavigatorWindow w;
        QLineEdit *field = nullptr;
        MirelDialog *dialog = fieldDialog(w.home, &field);
        auto run = MirelDialog::ask(dialog);
        // A point three pixels inside home's bottom-left corner, in window coordinates because the
        // whole window is grabbed.
        const QPoint corner = w.home->mapTo(&w.window, QPoint(3, w.home->height() - 3));
        const QColor page = w.window.palette().color(QPalette::Window);
        const QColor scrim = ThemeStyle::scrim();
        const qreal a = scrim.alphaF();
        // The expected colour is a per-channel alpha blend of page and scrim. For example, a white
        // page under a black scrim of alpha 0.4 gives 0.6 in each channel.
        const QColor expected = QColor::fromRgbF(page.redF() * (1 - a) + scrim.redF() * a,
                                                 page.greenF() * (1 - a) + scrim.greenF() * a,
                                                 page.blueF() * (1 - a) + scrim.blueF() * a);
        // Once faded in: the page shows through the scrim, in the window itself.
        QTRY_VERIFY2(qAbs(w.window.grab().toImage().pixelColor(corner).lightness() - expected.lightness()) <=
                         3,
                     qPrintable(w.window.grab().toImage().pixelColor(corner).name()));
        // A floor on lightness checks that the page is dimmed, not covered by something near
        // black.
        QVERIFY(w.window.grab().toImage().pixelColor(corner).lightness() > 20);
        // Rejecting closes the dialog before the window goes out of scope.
        dialog->reject();
    }
};

QTEST_MAIN(TestOverlayDialog)
#include "tst_overlay_dialog.moc"
