// Snack bars belong to the window: they outlive the page they were shown from, stay above an input
// bar, and one that waits for the user can be dismissed with its close control or Esc.
#include "ui/Fonts.h"
#include "ui/Navigator.h"
#include "ui/SnackBar.h"

#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

namespace {
// A window with a navigator; a pushed page has an input bar of a given height at its bottom.
struct Window
{
    QWidget window;
    Navigator *navigator = new Navigator;
    QWidget *page = new QWidget;
    QWidget *inputBar = new QWidget;

    Window()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(navigator);
        navigator->setHome(new QWidget);
        auto *pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        pageLayout->addStretch(1);
        inputBar->setObjectName(QStringLiteral("inputBar"));
        inputBar->setFixedHeight(90);
        pageLayout->addWidget(inputBar);
        (void)navigator->push(page);
        window.resize(430, 760);
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
    }
    QRect barRect() const { return QRect(inputBar->mapTo(&window, QPoint(0, 0)), inputBar->size()); }
};
} // namespace

class TestWindowSnackBar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Fonts::ensureLoaded(); }

    void aSnackSitsAboveTheInputBarAndFollowsIt()
    {
        Window w;
        SnackBar::keepAbove(w.inputBar);
        SnackBar *snack = SnackBar::show(w.page, QStringLiteral("지식이 복제되었습니다."));
        QCOMPARE(snack->parentWidget(), &w.window);
        QTRY_VERIFY(snack->geometry().bottom() < w.barRect().top());
        QVERIFY(snack->geometry().bottom() > w.barRect().top() - 40);
        // The bar grows (a second line typed): the snack moves up with it.
        w.inputBar->setFixedHeight(160);
        QTRY_VERIFY(snack->geometry().bottom() < w.barRect().top());
        // With no input bar on screen it goes back to the window's bottom margin.
        w.inputBar->hide();
        QTRY_COMPARE(snack->geometry().bottom() + 1, w.window.height() - SnackBar::Margin + 6);
    }

    void aSnackOutlivesThePageItWasShownFrom()
    {
        Window w;
        QPointer<SnackBar> snack =
            SnackBar::show(w.page, QStringLiteral("메모가 삭제되었습니다."), SnackBar::Kind::Normal, 0,
                           QStringLiteral("실행 취소"), []() {});
        QVERIFY(w.navigator->pop());
        QTRY_VERIFY(!w.page->isVisible());
        QTest::qWait(50);
        QVERIFY(snack && snack->isVisible());
        QCOMPARE(SnackBar::current(w.navigator), snack.data());
        // Replaced by the next one, as before.
        SnackBar::show(w.navigator, QStringLiteral("다른 소식"));
        QTRY_VERIFY(!snack);
    }

    void aWaitingSnackIsDismissedByTheUser_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("close control") << "close";
        QTest::newRow("Esc") << "esc";
    }
    void aWaitingSnackIsDismissedByTheUser()
    {
        QFETCH(QString, how);
        Window w;
        int undone = 0;
        QPointer<SnackBar> snack =
            SnackBar::show(w.page, QStringLiteral("메모가 삭제되었습니다."), SnackBar::Kind::Normal, 0,
                           QStringLiteral("실행 취소"), [&undone]() { ++undone; });
        QVERIFY(snack->closeButton());
        QSignalSpy dismissed(snack.data(), &SnackBar::dismissed);
        if (how == QLatin1String("close"))
            QTest::mouseClick(snack->closeButton(), Qt::LeftButton);
        else
            QVERIFY(w.navigator->handleEscape());
        QCOMPARE(dismissed.size(), 1);
        QTRY_VERIFY(!snack);
        QCOMPARE(undone, 0);
        // The Esc went to the snack, not to going back.
        QCOMPARE(w.navigator->currentPage(), w.page);
        // Nothing is waiting now: the next Esc goes back.
        QVERIFY(w.navigator->handleEscape());
        QTRY_COMPARE(w.navigator->count(), 1);
    }
};

QTEST_MAIN(TestWindowSnackBar)
#include "tst_window_snack_bar.moc"
