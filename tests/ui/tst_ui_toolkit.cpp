// The shared toolkit of the screens: dialogs, snack bars, bottom sheets, the end drawer, the title
// bar and the theme's palette and style sheet.
#include "core/MirelTheme.h"
#include "platform/Haptics.h"
#include "ui/AppBar.h"
#include "ui/BottomSheet.h"
#include "ui/EndDrawer.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/MirelDialog.h"
#include "ui/SnackBar.h"
#include "ui/ThemeStyle.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>
#include <cmath>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace {
// A phone-sized window in one of the two looks, with a page filling it (as the navigator shows pages).
struct PageFixture
{
    // The top-level window, given the look's palette. Dialogs and snack bars are checked against
    // it as the thing they cover.
    QWidget window;
    // Owned by the window through its layout and filling it with no margins. Page and window
    // coordinates therefore differ only by the page's offset.
    QWidget *page;

    explicit PageFixture(bool dark = false, QSize size = QSize(430, 900)) : page(new QWidget)
    {
        window.setPalette(ThemeStyle::palette(dark ? MirelTheme::darkTheme() : MirelTheme::lightTheme()));
        // Auto-fill makes the palette's Window colour actually painted.
        // colorsComeFromTheParentsLook reads that colour as what lies under the scrim.
        window.setAutoFillBackground(true);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        page->setObjectName(QStringLiteral("page"));
        layout->addWidget(page);
        window.resize(size);
        window.show();
        window.activateWindow();
        // A window that fails to expose or activate only logs a warning here, and the activation
        // result is ignored. The test's own checks then decide the outcome.
        if (!QTest::qWaitForWindowExposed(&window))
            qWarning("window not exposed");
        (void)QTest::qWaitForWindowActive(&window);
    }
};

// Keeps a task's value once it completes, so a test can go on clicking while the task waits.
template <typename T> QCoro::Task<> keepResult(QCoro::Task<T> task, std::shared_ptr<std::optional<T>> out)
{
    *out = co_await task;
}

// Compares each channel, alpha included, within the tolerance. For example, (100,100,100) and
// (104,97,100) are near at the default 6, but not at 2.
bool near(const QColor &a, const QColor &b, int tolerance = 6)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance && qAbs(a.alpha() - b.alpha()) <= tolerance;
}

QString describe(const QColor &c)
{
    // Used only to put readable colours into failure messages.
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// The colour of an icon's solid strokes: the average of its fully opaque pixels.
QColor inkOf(const QIcon &icon)
{
    // Drawn at 24×24 with a pixel ratio of 1 and converted to ARGB32, so pixelColor reads straight
    // alpha. Anti-aliased edge pixels are partly transparent and are left out, so the average is
    // the stroke colour itself.
    const QImage image = icon.pixmap(QSize(24, 24), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
    long r = 0, g = 0, b = 0, n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() == 255) {
                r += c.red();
                g += c.green();
                b += c.blue();
                ++n;
            }
        }
    }
    // An icon with no fully opaque pixel gives an invalid QColor instead of a division by zero.
    return n ? QColor(int(r / n), int(g / n), int(b / n)) : QColor();
}

// The pixel in a region that differs most from a background colour (a glyph's darkest or brightest).
QColor strongestInk(const QImage &image, const QRect &region, const QColor &background)
{
    // Starting from -1 makes sure the first pixel is always taken. An empty region returns the
    // background itself.
    QColor best = background;
    int bestDistance = -1;
    for (int y = region.top(); y <= region.bottom(); ++y) {
        for (int x = region.left(); x <= region.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Distance is the sum of RGB channel differences, with alpha ignored. Against white
            // (255,255,255), a pixel (30,30,30) scores 675.
            const int d = qAbs(c.red() - background.red()) + qAbs(c.green() - background.green()) +
                          qAbs(c.blue() - background.blue());
            if (d > bestDistance) {
                bestDistance = d;
                best = c;
            }
        }
    }
    return best;
}

// The part of a page painted in a colour, as found along the page's middle row and column (the
// top is -1 when the colour reaches no higher than the lowest row scanned from below).
QRect paintedRect(const QImage &image, const QColor &color, const QRect &area)
{
    // Scans the middle column upward from the area's bottom and stops at the first pixel within 2
    // of the colour. That row is the painted shape's lowest.
    const int cx = area.center().x();
    int bottom = -1;
    for (int y = area.bottom(); y >= area.top() && bottom < 0; --y)
        if (near(image.pixelColor(cx, y), color, 2))
            bottom = y;
    if (bottom < 0)
        return QRect();
    // Measuring 14 px above the bottom keeps the width scan clear of the rounded corners, where
    // the shape would be narrower.
    const int row = bottom - 14; // above the rounded corners
    int left = -1;
    int right = -1;
    // Only the first and last matching columns are kept. Text or an icon inside the bar, which
    // breaks the run, does not change the measured width.
    for (int x = area.left(); x <= area.right(); ++x) {
        if (near(image.pixelColor(x, row), color, 2)) {
            if (left < 0)
                left = x;
            right = x;
        }
    }
    // The result is given in area coordinates, with its top fixed at -1 so it equals an expected
    // rect built with a -1 top. If the bar spans window x 16 to 413 and the page starts at x 0,
    // the rect runs from 16 to 413.
    return QRect(QPoint(left - area.left(), -1), QPoint(right - area.left(), bottom - area.top()));
}

// The contrast ratio of white text on a colour (4.5 is the usual floor for body text).
double contrastWithWhite(const QColor &c)
{
    // Linearises an sRGB channel value in 0..1, the first step of the standard relative luminance.
    const auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    const double luminance =
        0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    // White has a luminance of 1, so the ratio is (1 + 0.05) / (L + 0.05): 21 for black and 1 for
    // white. A luminance of 0.18 gives 1.05 / 0.23 ≈ 4.57.
    return 1.05 / (luminance + 0.05);
}

QPoint centerOf(const QWidget *w)
{
    // This is the centre in the widget's own coordinates. Callers add pos() to get it in the
    // parent's coordinates.
    return w->rect().center();
}

// Where a page's snack bar is painted, in page coordinates.
QRect paintedBar(PageFixture &fx, const QColor &color)
{
    // The whole window is grabbed, and the scan area is the page's rect mapped into it, so any
    // offset of the page is accounted for.
    const QImage shot = fx.window.grab().toImage();
    return paintedRect(shot, color, QRect(fx.page->mapTo(&fx.window, QPoint(0, 0)), fx.page->size()));
}

// A screenshot of a window as a user would see it, with a dialog over it when that is a window.
QImage composite(QWidget &window, QWidget *overlayWindow)
{
    // A dialog inside the window already appears in window.grab(). Only a dialog that is a window
    // of its own is painted on top, at its offset from the window's top-left corner.
    QImage shot = window.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    if (overlayWindow && overlayWindow->isWindow()) {
        QPainter p(&shot);
        p.drawPixmap(overlayWindow->geometry().topLeft() - window.geometry().topLeft(),
                     overlayWindow->grab());
    }
    return shot;
}
} // namespace

class TestUiToolkit : public QObject
{
    Q_OBJECT

private:
    // Impulses recorded by the observer that init installs. The list is cleared before each test,
    // so counts such as a single Vibrate belong to one test only.
    QList<Haptics::Impulse> m_impulses;

    // A dialog with a text field and the usual two buttons, wired the way screens wire them.
    static MirelDialog *twoButtonDialog(QWidget *parent, QLineEdit **field = nullptr)
    {
        auto *dialog = new MirelDialog(parent);
        dialog->setTitle(QStringLiteral("지식 보관소 생성"));
        auto *edit = new QLineEdit;
        edit->setObjectName(QStringLiteral("nameField"));
        dialog->setContentWidget(edit);
        QPushButton *cancel = dialog->addAction(QStringLiteral("취소"));
        QPushButton *confirm = dialog->addAction(QStringLiteral("생성"), true);
        // Cancel rejects and the primary accepts. The data rows then find these buttons by object
        // names made from their texts ("dialogAction_취소"), and the test requires that each one
        // exists.
        QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
        QObject::connect(confirm, &QPushButton::clicked, dialog, &QDialog::accept);
        if (field)
            *field = edit;
        return dialog;
    }

private Q_SLOTS:
    // Fonts are loaded once before any test, because the colour and layout checks measure drawn
    // glyphs.
    void initTestCase() { Fonts::ensureLoaded(); }
    void init()
    {
        m_impulses.clear();
        // The observer captures this. cleanup removes it so no later code calls into a finished
        // test's list.
        Haptics::setObserver([this](Haptics::Impulse impulse) { m_impulses << impulse; });
    }
    void cleanup() { Haptics::setObserver({}); }

    // ---- MirelDialog ----------------------------------------------------------------------------

    void askCompletesWithTheResultOfTheClickedButton_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("expected");
        QTest::newRow("cancel rejects") << "dialogAction_취소" << int(QDialog::Rejected);
        QTest::newRow("primary accepts") << "dialogAction_생성" << int(QDialog::Accepted);
        // The third row expects 7 from a button wired to done(7): a code that is neither Accepted
        // nor Rejected, to prove that ask hands back the raw result.
        QTest::newRow("custom result") << "dialogAction_나중에_다시" << 7;
    }
    void askCompletesWithTheResultOfTheClickedButton()
    {
        QFETCH(QString, button);
        QFETCH(int, expected);
        PageFixture fx;
        MirelDialog *dialog = twoButtonDialog(fx.page);
        QPushButton *later =
            dialog->addAction(QStringLiteral("나중에 다시"), MirelDialog::ActionStyle::Destructive);
        connect(later, &QPushButton::clicked, dialog, [dialog]() { dialog->done(7); });
        // Used at the end to prove that the dialog is deleted once it has been answered.
        QPointer<MirelDialog> guard(dialog);

        // Shared between the test and the coroutine. keepResult writes the code here when ask
        // completes, and the test polls it while it goes on clicking.
        auto result = std::make_shared<std::optional<int>>();
        auto task = keepResult(MirelDialog::ask(dialog), result);
        // open() returns at once: the dialog is up, window-modal, and nothing has been answered.
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        QVERIFY(!result->has_value());
        // An overlay inside the window, covering it, not a window of its own.
        QVERIFY(!dialog->isWindow());
        QCOMPARE(dialog->window(), &fx.window);
        // The overlay covers the whole window, not just the page it was parented to.
        QCOMPARE(dialog->geometry(), fx.window.rect());

        auto *target = dialog->findChild<QPushButton *>(button);
        QVERIFY(target);
        QTest::mouseClick(target, Qt::LeftButton);
        QTRY_VERIFY(result->has_value());
        QCOMPARE(**result, expected);
        // Deletion is polled, since the dialog may go only after control returns to the event
        // loop.
        QTRY_VERIFY(guard.isNull());
    }

    void escapeAndOutsideClicksFollowDismissibility_data()
    {
        QTest::addColumn<bool>("dismissible");
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<bool>("closes");
        QTest::newRow("dismissible, Esc in the field") << true << "esc" << true;
        QTest::newRow("dismissible, click outside") << true << "outside" << true;
        QTest::newRow("dismissible, click on the card") << true << "card" << false;
        QTest::newRow("dismissible, drag from card to outside") << true << "drag out" << false;
        QTest::newRow("not dismissible, Esc in the field") << false << "esc" << false;
        QTest::newRow("not dismissible, click outside") << false << "outside" << false;
    }
    void escapeAndOutsideClicksFollowDismissibility()
    {
        QFETCH(bool, dismissible);
        QFETCH(QString, gesture);
        QFETCH(bool, closes);
        PageFixture fx;
        QLineEdit *field = nullptr;
        MirelDialog *dialog = twoButtonDialog(fx.page, &field);
        dialog->setDismissible(dismissible);
        auto result = std::make_shared<std::optional<int>>();
        auto task = keepResult(MirelDialog::ask(dialog), result);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QWidget *card = dialog->card();
        // 10 px in from the card's left edge at its vertical middle. The card's geometry is in
        // dialog coordinates, so this point is too.
        const QPoint inCard = card->geometry().topLeft() + QPoint(10, card->height() / 2);
        // The dialog's top-left corner, outside the centred card, which keeps at least 32 px clear
        // on each side.
        const QPoint outside(10, 10);

        if (gesture == QLatin1String("esc")) {
            field->setFocus();
            QTest::keyClick(field, Qt::Key_Escape);
        } else if (gesture == QLatin1String("outside")) {
            QTest::mouseClick(dialog, Qt::LeftButton, {}, outside);
        } else if (gesture == QLatin1String("card")) {
            QTest::mouseClick(dialog, Qt::LeftButton, {}, inCard);
        } else {
            // A press that starts on the card and is released outside must not count as a click
            // outside. The row expects the dialog to stay open.
            QTest::mousePress(dialog, Qt::LeftButton, {}, inCard);
            QTest::mouseMove(dialog, outside);
            QTest::mouseRelease(dialog, Qt::LeftButton, {}, outside);
        }

        if (closes) {
            QTRY_VERIFY(result->has_value());
            QCOMPARE(**result, int(QDialog::Rejected));
            return;
        }
        // There is nothing to wait for, so a fixed pause gives any wrong dismissal time to happen
        // before the checks.
        QTest::qWait(150);
        QVERIFY(!result->has_value());
        QVERIFY(dialog->isVisible());
        // Still fully usable: its own button closes it.
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("dialogAction_생성")),
                          Qt::LeftButton);
        QTRY_VERIFY(result->has_value());
        QCOMPARE(**result, int(QDialog::Accepted));
    }

    void aWrongEntryShakesAndKeepsTheDialogOpen()
    {
        // The passcode pattern: the primary button checks first and only a right entry closes.
        PageFixture fx;
        auto *dialog = new MirelDialog(fx.page);
        // Not dismissible, so only the button's handler can end the wait.
        dialog->setDismissible(false);
        dialog->setTitle(QStringLiteral("보관소 입장 인증"), QStringLiteral("lock"));
        auto *field = new QLineEdit;
        dialog->setContentWidget(field);
        QPushButton *enter = dialog->addAction(QStringLiteral("입장"), true);
        // The handler alone decides between accept and shake, so a wrong entry never completes
        // ask.
        connect(enter, &QPushButton::clicked, dialog, [dialog, field]() {
            if (field->text() == QLatin1String("1234"))
                dialog->accept();
            else
                dialog->shake();
        });
        auto result = std::make_shared<std::optional<int>>();
        auto task = keepResult(MirelDialog::ask(dialog), result);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));

        QTest::keyClicks(field, QStringLiteral("0000"));
        QTest::mouseClick(enter, Qt::LeftButton);
        // Checked right after the click, with no polling: each shake reports one Vibrate impulse
        // at once.
        QCOMPARE(m_impulses, QList<Haptics::Impulse>({Haptics::Impulse::Vibrate}));
        // The shake runs out on its own. The next entry is typed only after it has stopped.
        QTRY_VERIFY(!dialog->isShaking());
        QVERIFY(!result->has_value());
        QVERIFY(dialog->isVisible());
        // The wrong entry is kept in the field, not cleared by the dialog.
        QCOMPARE(field->text(), QStringLiteral("0000"));

        field->clear();
        QTest::keyClicks(field, QStringLiteral("1234"));
        QTest::mouseClick(enter, Qt::LeftButton);
        QTRY_VERIFY(result->has_value());
        QCOMPARE(**result, int(QDialog::Accepted));
        // Accepting adds no impulse; the count stays at the one from the wrong entry.
        QCOMPARE(m_impulses.size(), 1);
    }

    void shakeMovesTheCardSidewaysAndBack()
    {
        PageFixture fx;
        MirelDialog *dialog = twoButtonDialog(fx.page);
        auto task = MirelDialog::ask(dialog);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QWidget *card = dialog->card();
        // The resting position is taken before any shake, so the final check can prove the card
        // returns exactly there.
        const QPoint rest = card->pos();

        QList<QPoint> seen;
        // An event filter that records every position the card passes through. It returns false,
        // so the moves still take effect.
        struct MoveRecorder : QObject
        {
            QList<QPoint> *out;
            bool eventFilter(QObject *o, QEvent *e) override
            {
                if (e->type() == QEvent::Move)
                    *out << static_cast<QWidget *>(o)->pos();
                return false;
            }
        } recorder;
        recorder.out = &seen;
        // Installed before the shake starts, so the first move is captured too.
        card->installEventFilter(&recorder);

        QElapsedTimer clock;
        clock.start();
        dialog->shake();
        QVERIFY(dialog->isShaking());
        // A second wrong entry while still shaking starts over from the same resting place.
        QTest::qWait(60);
        dialog->shake();
        QTRY_VERIFY(!dialog->isShaking());
        // Measured from the first shake: the restart after 60 ms must not end the animation before
        // a full ShakeMs has passed.
        QVERIFY2(clock.elapsed() >= MirelDialog::ShakeMs, qPrintable(QString::number(clock.elapsed())));
        card->removeEventFilter(&recorder);

        QCOMPARE(card->pos(), rest);
        int widest = 0;
        for (const QPoint &p : std::as_const(seen)) {
            // Every recorded position keeps the resting y, so the motion is purely horizontal.
            QCOMPARE(p.y(), rest.y());
            widest = qMax(widest, qAbs(p.x() - rest.x()));
        }
        // At its widest the swing must reach at least 6 px from rest.
        QVERIFY2(widest >= 6, qPrintable(QStringLiteral("widest swing %1 px").arg(widest)));
        // Two shakes, so two Vibrate impulses, including the one restarted mid-animation.
        QCOMPARE(m_impulses, QList<Haptics::Impulse>({Haptics::Impulse::Vibrate, Haptics::Impulse::Vibrate}));
        dialog->reject();
    }

    void cardIsCentredWithButtonsInOrder_data()
    {
        QTest::addColumn<bool>("fullWidth");
        QTest::newRow("right-aligned") << false;
        QTest::newRow("full width") << true;
    }
    void cardIsCentredWithButtonsInOrder()
    {
        QFETCH(bool, fullWidth);
        PageFixture fx;
        auto *dialog = new MirelDialog(fx.page);
        dialog->setTitle(QStringLiteral("보관소 삭제"), QStringLiteral("delete_outline"), Qt::red);
        QLabel *message =
            dialog->setMessage(QStringLiteral("[독서노트] 보관소를 영구히 삭제하시겠습니까? 이 작업은 되돌릴 "
                                              "수 없으며 보관소 안의 모든 지식이 함께 사라집니다."));
        QPushButton *first = dialog->addAction(QStringLiteral("취소"));
        QPushButton *second =
            dialog->addAction(QStringLiteral("삭제"), MirelDialog::ActionStyle::Destructive);
        dialog->setActionsFullWidth(fullWidth);
        auto task = MirelDialog::ask(dialog);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));

        QCOMPARE(message->objectName(), QStringLiteral("dialogMessage"));
        QCOMPARE(dialog->contentWidget(), message);
        QWidget *card = dialog->card();
        // Centred to within 1 px on both axes, allowing for integer rounding.
        QVERIFY(qAbs(card->geometry().center().x() - dialog->width() / 2) <= 1);
        QVERIFY(qAbs(card->geometry().center().y() - dialog->height() / 2) <= 1);
        // The card leaves at least 32 px free on each side of the dialog.
        QVERIFY(card->width() <= dialog->width() - 2 * 32);
        // The long message wraps instead of widening or clipping the card.
        QVERIFY(message->height() > message->fontMetrics().height() * 2 - 2);
        // The message keeps a 24 px inner margin on the card's right.
        QVERIFY(message->geometry().right() <= card->width() - 24);

        auto *title = card->findChild<QLabel *>(QStringLiteral("dialogTitle"));
        QVERIFY(title->isVisible());
        QVERIFY(card->findChild<QLabel *>(QStringLiteral("dialogTitleIcon"))->isVisible());
        // Together with the next checks, this proves the vertical order: title, then message, then
        // the button row.
        const int titleBottom = title->mapTo(card, QPoint(0, title->height())).y();
        const int messageTop = message->mapTo(card, QPoint(0, 0)).y();
        QVERIFY(titleBottom <= messageTop);
        QVERIFY(message->mapTo(card, QPoint(0, message->height())).y() <=
                first->mapTo(card, QPoint(0, 0)).y());

        // Button rects are mapped into card coordinates so they can be compared with the card's
        // width.
        const QRect a(first->mapTo(card, QPoint(0, 0)), first->size());
        const QRect b(second->mapTo(card, QPoint(0, 0)), second->size());
        QCOMPARE(a.y(), b.y());
        QVERIFY(a.right() < b.left());
        // The last button's right edge sits 24 px in from the card's last pixel column,
        // card->width() - 1.
        QCOMPARE(b.right(), card->width() - 1 - 24);
        // Full width starts the first button at the 24 px padding. Otherwise the row is
        // right-aligned and the first button begins in the card's right half.
        if (fullWidth)
            QCOMPARE(a.left(), 24);
        else
            QVERIFY(a.left() > card->width() / 2);
        dialog->reject();
    }

    void colorsComeFromTheParentsLook_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void colorsComeFromTheParentsLook()
    {
        QFETCH(bool, dark);
        PageFixture fx(dark);
        const MirelTheme theme = dark ? MirelTheme::darkTheme() : MirelTheme::lightTheme();
        MirelDialog *dialog = twoButtonDialog(fx.page);
        auto task = MirelDialog::ask(dialog);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QCOMPARE(dialog->isDark(), dark);
        // Once faded in, the backdrop is the half-transparent black scrim over the page, drawn
        // inside the window.
        const QColor under = fx.window.palette().color(QPalette::Window);
        const QColor scrim = ThemeStyle::scrim();
        const double a = scrim.alphaF();
        // The expected backdrop is the scrim blended over the window colour. A window channel of
        // 240 under a black scrim of alpha 0.5 gives 120.
        const QColor dimmed(qRound(under.red() * (1 - a) + scrim.red() * a),
                            qRound(under.green() * (1 - a) + scrim.green() * a),
                            qRound(under.blue() * (1 - a) + scrim.blue() * a));
        // Polled until the fade-in ends, and sampled at (5,5) of the overlay, which is clear of
        // the card.
        QTRY_VERIFY(
            near(fx.window.grab().toImage().pixelColor(dialog->mapTo(&fx.window, QPoint(5, 5))), dimmed, 3));

        const QRect card(dialog->card()->mapTo(&fx.window, QPoint(0, 0)), dialog->card()->size());
        // The card fades in after the backdrop: wait until it stands at its own colour.
        QTRY_VERIFY(
            near(fx.window.grab().toImage().pixelColor(card.left() + 10, card.center().y()), theme.card));
        const QImage shot = fx.window.grab().toImage();

        auto *title = dialog->findChild<QLabel *>(QStringLiteral("dialogTitle"));
        const QRect titleRect(title->mapTo(&fx.window, QPoint(0, 0)), title->size());
        // Finds the pixel in the title's area that is furthest from the card colour: the glyph's
        // darkest or brightest.
        const QColor ink = strongestInk(shot, titleRect, theme.card);
        // Dark text on the light card, light text on the dark one, clearly readable.
        QCOMPARE(ink.lightness() > 128, dark);
        // Polled again because the text may still be fading in. It must finally differ from the
        // card by more than 150 in lightness.
        QTRY_VERIFY2(qAbs(strongestInk(fx.window.grab().toImage(), titleRect, theme.card).lightness() -
                          theme.card.lightness()) > 150,
                     qPrintable(describe(ink)));
        dialog->reject();
    }

    void aDialogWhosePageGoesAwayCompletesAsRejected()
    {
        PageFixture fx;
        // This page is a child of the fixture's page, so deleting it takes the dialog with it.
        auto *page = new QWidget(fx.page);
        page->show();
        MirelDialog *dialog = twoButtonDialog(page);
        QPointer<MirelDialog> guard(dialog);
        auto result = std::make_shared<std::optional<int>>();
        auto task = keepResult(MirelDialog::ask(dialog), result);
        QVERIFY(dialog->isVisible());
        delete page;
        // The dialog is gone at once, because it was a child of the deleted page. Only the result
        // is polled.
        QVERIFY(guard.isNull());
        QTRY_VERIFY(result->has_value());
        // An answer that never came completes as Rejected.
        QCOMPARE(**result, int(QDialog::Rejected));
    }

    // ---- SnackBar -------------------------------------------------------------------------------

    void snackBarFloatsAtTheBottomWithMargins()
    {
        PageFixture fx;
        // A duration of 0 keeps the bar up, so the layout can be measured at rest.
        QPointer<SnackBar> bar = SnackBar::show(fx.page, QStringLiteral("지식이 클립보드에 복사되었습니다."),
                                                SnackBar::Kind::Normal, 0);
        QCOMPARE(bar->objectName(), QStringLiteral("snackBar"));
        // Snack bars belong to the window, so leaving a page does not drop them.
        QCOMPARE(bar->parentWidget(), fx.page->window());
        const QColor grey = SnackBar::colorOf(SnackBar::Kind::Normal);
        const auto expected = [&]() {
            // Left edge at Margin, right and bottom edges Margin in from the page's last pixel,
            // and top -1 to match paintedRect's placeholder.
            return QRect(QPoint(SnackBar::Margin, -1), QPoint(fx.page->width() - 1 - SnackBar::Margin,
                                                              fx.page->height() - 1 - SnackBar::Margin));
        };
        // Slides up into place: as painted, the bar keeps the margin from the page's bottom and sides.
        QTRY_COMPARE(paintedBar(fx, grey), expected());
        QVERIFY(bar->height() < 120);

        // Follows the page when it changes size.
        fx.window.resize(380, 640);
        QTRY_COMPARE(fx.page->height(), 640);
        QTRY_COMPARE(paintedBar(fx, grey), expected());
    }

    void snackBarLeavesAfterItsDuration()
    {
        PageFixture fx;
        QElapsedTimer clock;
        clock.start();
        QPointer<SnackBar> bar =
            SnackBar::show(fx.page, QStringLiteral("지식이 복제되었습니다."), SnackBar::Kind::Normal, 700);
        QSignalSpy dismissed(bar.data(), &SnackBar::dismissed);
        QCOMPARE(SnackBar::current(fx.page), bar.data());
        // At 400 ms of a 700 ms duration, the bar must still exist and must not have emitted
        // dismissed.
        QTest::qWait(400);
        QVERIFY(!bar.isNull());
        QCOMPARE(dismissed.count(), 0);
        // Up to 5000 ms for the bar to go, allowing for its exit after the duration ends.
        QTRY_VERIFY_WITH_TIMEOUT(bar.isNull(), 5000);
        QVERIFY2(clock.elapsed() >= 700, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(dismissed.count(), 1);
        // Once the bar is gone, the page has no current bar.
        QCOMPARE(SnackBar::current(fx.page), nullptr);
    }

    void aNewSnackBarReplacesTheOneShown()
    {
        PageFixture fx;
        auto *other = new QWidget(fx.page);
        other->setGeometry(0, 0, 200, 300);
        other->show();
        QPointer<SnackBar> elsewhere =
            SnackBar::show(other, QStringLiteral("다른 화면"), SnackBar::Kind::Normal, 0);
        QPointer<SnackBar> first =
            SnackBar::show(fx.page, QStringLiteral("메모가 삭제되었습니다."), SnackBar::Kind::Normal, 0,
                           QStringLiteral("실행 취소"), []() {});
        QSignalSpy firstDismissed(first.data(), &SnackBar::dismissed);
        QPointer<SnackBar> second =
            SnackBar::show(fx.page, QStringLiteral("지식이 다른 성소로 이식(이동)되었습니다."));

        // Showing the second bar dismisses the first at once, with exactly one dismissed signal.
        QCOMPARE(firstDismissed.count(), 1);
        // At this point the first bar may already be deleted or only hidden.
        QVERIFY(!first || !first->isVisible());
        QCOMPARE(SnackBar::current(fx.page), second.data());
        QTRY_VERIFY(first.isNull());
        // One bar per window: the one shown over another part of the same window went too.
        QTRY_VERIFY(elsewhere.isNull());
        // Counts only the window's direct SnackBar children: exactly one remains.
        QCOMPARE(fx.window.findChildren<SnackBar *>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
    }

    void aSnackBarWithoutTimeoutStaysUntilItsActionRuns_data()
    {
        QTest::addColumn<bool>("actionShowsAnother");
        QTest::newRow("undo") << false;
        QTest::newRow("undo that reports with a new snack bar") << true;
    }
    void aSnackBarWithoutTimeoutStaysUntilItsActionRuns()
    {
        QFETCH(bool, actionShowsAnother);
        PageFixture fx;
        // The counter is captured by reference and the page pointer by value, so the action needs
        // nothing from the fixture's scope.
        int runs = 0;
        QWidget *page = fx.page;
        QPointer<SnackBar> bar = SnackBar::show(
            fx.page, QStringLiteral("메모가 삭제되었습니다."), SnackBar::Kind::Normal, 0,
            QStringLiteral("실행 취소"), [&runs, page, actionShowsAnother]() {
                ++runs;
                if (actionShowsAnother)
                    SnackBar::show(page, QStringLiteral("복구되었습니다."), SnackBar::Kind::Success, 0);
            });
        // 600 ms with no timeout set, enough to show that a bar with duration 0 does not leave on
        // its own.
        QTest::qWait(600);
        QVERIFY(!bar.isNull());
        QVERIFY(bar->isVisible());
        auto *action = bar->findChild<QPushButton *>(QStringLiteral("snackBarAction"));
        QVERIFY(action);
        QCOMPARE(action->text(), QStringLiteral("실행 취소"));
        QTest::mouseClick(action, Qt::LeftButton);
        // The action runs once, synchronously, inside the click.
        QCOMPARE(runs, 1);
        QTRY_VERIFY(bar.isNull());
        // The clicked bar is gone. Current is either the bar the action showed, which the old
        // bar's exit must not remove, or nothing.
        SnackBar *now = SnackBar::current(fx.page);
        if (actionShowsAnother) {
            QVERIFY(now);
            QCOMPARE(now->text(), QStringLiteral("복구되었습니다."));
            QCOMPARE(now->kind(), SnackBar::Kind::Success);
        } else {
            QCOMPARE(now, nullptr);
        }
    }

    void snackBarKindsHaveTheirColours_data()
    {
        QTest::addColumn<SnackBar::Kind>("kind");
        QTest::addColumn<QString>("hue");
        QTest::newRow("normal") << SnackBar::Kind::Normal << "grey";
        QTest::newRow("success") << SnackBar::Kind::Success << "green";
        QTest::newRow("error") << SnackBar::Kind::Error << "red";
    }
    void snackBarKindsHaveTheirColours()
    {
        QFETCH(SnackBar::Kind, kind);
        QFETCH(QString, hue);
        PageFixture fx;
        QPointer<SnackBar> bar =
            SnackBar::show(fx.page, QStringLiteral("비밀번호가 일치하지 않습니다."), kind, 0);
        // Once faded in, the pixel just inside the bar's left end (clear of icon and text) shows its
        // colour; white text must stay readable on it.
        const auto matches = [&]() {
            const QImage shot = fx.window.grab().toImage();
            const QPoint at =
                fx.page->mapTo(&fx.window, QPoint(SnackBar::Margin + 4, bar->geometry().center().y()));
            const QColor c = shot.pixelColor(at);
            // White text must reach the 4.5 floor before the hue is checked at all.
            if (contrastWithWhite(c) < 4.5)
                return false;
            // Grey keeps its channels within 12 of each other. Green exceeds red and blue by more
            // than 40. Anything else must be red, exceeding both by more than 80. (211,47,47), for
            // example, passes as red with a contrast of about 5.0.
            if (hue == QLatin1String("grey"))
                return qAbs(c.red() - c.green()) < 12 && qAbs(c.green() - c.blue()) < 12;
            if (hue == QLatin1String("green"))
                return c.green() > c.red() + 40 && c.green() > c.blue() + 40;
            return c.red() > c.green() + 80 && c.red() > c.blue() + 80;
        };
        // Polled because the bar fades in and early samples are blended with the page.
        QTRY_VERIFY(matches());
        QCOMPARE(bar->kind(), kind);
    }

    // ---- BottomSheet ----------------------------------------------------------------------------

    void bottomSheetCompletesWithTheResultGivenToClose()
    {
        PageFixture fx;
        auto *content = new QWidget;
        auto *layout = new QVBoxLayout(content);
        auto *edit = new QPushButton(QStringLiteral("편집"));
        edit->setObjectName(QStringLiteral("editRow"));
        edit->setFixedHeight(56);
        layout->addWidget(edit);
        connect(edit, &QPushButton::clicked, edit, [edit]() {
            // close finds the sheet from any widget inside its content and returns true for the
            // first request.
            QVERIFY(BottomSheet::close(edit, QStringLiteral("edit")));
            // A second tap while it slides away changes nothing.
            QVERIFY(!BottomSheet::close(edit, QStringLiteral("again")));
        });
        // Used to prove that the content is destroyed together with the sheet.
        QPointer<QWidget> contentGuard(content);

        auto result = std::make_shared<std::optional<QVariant>>();
        // The task completes with the QVariant given to close.
        auto task = keepResult(BottomSheet::show(fx.page, content), result);
        // The sheet exists synchronously as a child of the page named "bottomSheet", before the
        // slide-in has finished.
        auto *sheet = fx.page->findChild<BottomSheet *>(QStringLiteral("bottomSheet"));
        QVERIFY(sheet);
        QPointer<BottomSheet> sheetGuard(sheet);
        QCOMPARE(BottomSheet::of(edit), sheet);
        // The sheet covers the whole page; only its panel moves.
        QCOMPARE(sheet->geometry(), fx.page->rect());

        // Slides up until its bottom edge meets the page's; its height follows the content.
        QWidget *panel = sheet->panel();
        QTRY_COMPARE(panel->geometry().bottom(), fx.page->height() - 1);
        QCOMPARE(panel->width(), fx.page->width());
        // The panel's height is the content's size hint plus the handle area above it.
        QCOMPARE(panel->height(), content->sizeHint().height() + BottomSheet::HandleArea);
        QVERIFY(!result->has_value());

        QTest::mouseClick(edit, Qt::LeftButton);
        QTRY_VERIFY(result->has_value());
        QCOMPARE(**result, QVariant(QStringLiteral("edit")));
        QTRY_VERIFY(sheetGuard.isNull());
        QVERIFY(contentGuard.isNull());
    }

    void dismissingABottomSheetGivesNoResult_data()
    {
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<bool>("closes");
        QTest::newRow("click on the backdrop") << "backdrop" << true;
        QTest::newRow("Esc") << "esc" << true;
        QTest::newRow("handle dragged down") << "drag far" << true;
        QTest::newRow("handle nudged") << "drag short" << false;
        QTest::newRow("click on the sheet") << "sheet" << false;
    }
    void dismissingABottomSheetGivesNoResult()
    {
        QFETCH(QString, gesture);
        QFETCH(bool, closes);
        PageFixture fx;
        auto *content = new QLabel(QStringLiteral("보관소 관리"));
        content->setFixedHeight(240);
        auto result = std::make_shared<std::optional<QVariant>>();
        auto task = keepResult(BottomSheet::show(fx.page, content), result);
        auto *sheet = fx.page->findChild<BottomSheet *>();
        QWidget *panel = sheet->panel();
        QTRY_COMPARE(panel->geometry().bottom(), fx.page->height() - 1);
        // The resting top, recorded after the slide-in, so the short drag can be checked for
        // springing back to it.
        const int openTop = panel->y();

        if (gesture == QLatin1String("backdrop")) {
            // A point on the backdrop well above a panel of about 240 px at the bottom of a 900 px
            // page.
            QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(200, 100));
        } else if (gesture == QLatin1String("esc")) {
            QTest::keyClick(sheet, Qt::Key_Escape);
        } else if (gesture == QLatin1String("sheet")) {
            QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(200, openTop + panel->height() / 2));
        } else {
            // The pointer goes down the screen while the sheet moves under it, so each step is
            // given in the panel's coordinates of that moment.
            const int distance = gesture == QLatin1String("drag far") ? panel->height() / 2 : 20;
            // 14 px below the panel's top, on its handle. The grip is kept in global coordinates
            // so each step is relative to the screen, not to the moving panel.
            const QPoint grip = panel->mapToGlobal(QPoint(200, 14));
            QTest::mousePress(panel, Qt::LeftButton, {}, panel->mapFromGlobal(grip));
            for (int step = 1; step <= 4; ++step) {
                QTest::mouseMove(panel, panel->mapFromGlobal(grip + QPoint(0, distance * step / 4)));
                // By the second step, the panel must already have followed the pointer down.
                if (step == 2)
                    QVERIFY(panel->y() > openTop);
            }
            QTest::mouseRelease(panel, Qt::LeftButton, {}, panel->mapFromGlobal(grip + QPoint(0, distance)));
        }

        if (closes) {
            QTRY_VERIFY(result->has_value());
            // Every dismissal completes with an invalid QVariant, unlike close or finish.
            QVERIFY(!(*result)->isValid());
            return;
        }
        // It stays, back at its open place.
        QTRY_COMPARE(panel->y(), openTop);
        QTest::qWait(100);
        QVERIFY(!result->has_value());
        QVERIFY(!sheet->isClosing());
        // finish ends the sheet from code, and its value becomes the result.
        sheet->finish(42);
        QTRY_VERIFY(result->has_value());
        QCOMPARE(**result, QVariant(42));
    }

    void bottomSheetEdgeCases()
    {
        PageFixture fx;
        // A widget outside any sheet has nothing to close.
        auto *loose = new QPushButton(fx.page);
        // close on a widget outside every sheet returns false and does nothing else.
        QVERIFY(!BottomSheet::close(loose, 1));

        // Content taller than the page is cut to 90 % of it.
        auto *tall = new QWidget;
        tall->setMinimumHeight(2000);
        auto tallResult = std::make_shared<std::optional<QVariant>>();
        auto tallTask = keepResult(BottomSheet::show(fx.page, tall), tallResult);
        auto *sheet = BottomSheet::of(tall);
        QVERIFY(sheet);
        QTRY_COMPARE(sheet->panel()->geometry().bottom(), fx.page->height() - 1);
        // Capped at 90 % of the page: 900 px gives 810 px.
        QCOMPARE(sheet->panel()->height(), qRound(fx.page->height() * 0.9));

        // The page going away completes the wait with no result.
        auto *page = new QWidget(fx.page);
        page->resize(430, 600);
        page->show();
        auto result = std::make_shared<std::optional<QVariant>>();
        auto task = keepResult(BottomSheet::show(page, new QLabel(QStringLiteral("x"))), result);
        // Deleting the sheet's page completes its wait with an invalid QVariant.
        delete page;
        QTRY_VERIFY(result->has_value());
        QVERIFY(!(*result)->isValid());
        // finish() with no value ends the tall sheet, so its task completes before the test
        // returns.
        sheet->finish();
        QTRY_VERIFY(tallResult->has_value());
    }

    // ---- EndDrawer ------------------------------------------------------------------------------

    void endDrawerSlidesInFromTheRight_data()
    {
        QTest::addColumn<int>("pageWidth");
        QTest::addColumn<int>("panelWidth");
        QTest::addColumn<QString>("closeBy");
        // The rows expect a 320 px panel on a 430 px page and a 255 px panel, 85 % of the width,
        // on a 300 px page.
        QTest::newRow("phone width, backdrop click") << 430 << 320 << "backdrop";
        QTest::newRow("narrow page, Esc") << 300 << 255 << "esc";
        QTest::newRow("narrow page, close()") << 300 << 255 << "call";
    }
    void endDrawerSlidesInFromTheRight()
    {
        QFETCH(int, pageWidth);
        QFETCH(int, panelWidth);
        QFETCH(QString, closeBy);
        PageFixture fx(false, QSize(pageWidth, 800));
        auto *drawer = new EndDrawer(fx.page);
        auto *menu = new QPushButton(QStringLiteral("설정"));
        menu->setObjectName(QStringLiteral("menuEntry"));
        drawer->setContent(menu);
        QSignalSpy opened(drawer, &EndDrawer::opened);
        QSignalSpy closed(drawer, &EndDrawer::closed);
        QCOMPARE(drawer->objectName(), QStringLiteral("endDrawer"));
        // Before open, the drawer is neither open nor visible, though its content is already set.
        QVERIFY(!drawer->isOpen());
        QVERIFY(!drawer->isVisible());
        // of() finds the drawer from its content widget.
        QCOMPARE(EndDrawer::of(menu), drawer);

        // isOpen and the opened signal change at once; only the slide-in takes time, so the
        // position is polled.
        drawer->open();
        QVERIFY(drawer->isOpen());
        QCOMPARE(opened.count(), 1);
        QWidget *panel = drawer->panel();
        QTRY_COMPARE(panel->x(), fx.page->width() - panelWidth);
        QCOMPARE(panel->width(), panelWidth);
        QCOMPARE(panel->height(), fx.page->height());
        QVERIFY(menu->isVisible());
        QCOMPARE(menu->parentWidget(), panel);

        // A click on the panel is the content's, not a dismissal.
        QTest::mouseClick(drawer, Qt::LeftButton, {}, QPoint(fx.page->width() - 10, fx.page->height() - 10));
        QTest::qWait(50);
        QVERIFY(drawer->isOpen());

        // Each way of closing must clear isOpen and emit closed synchronously. The drawer is
        // hidden only after sliding out.
        if (closeBy == QLatin1String("backdrop"))
            QTest::mouseClick(drawer, Qt::LeftButton, {}, QPoint(10, fx.page->height() / 2));
        else if (closeBy == QLatin1String("esc"))
            QTest::keyClick(drawer, Qt::Key_Escape);
        else
            drawer->close();
        QVERIFY(!drawer->isOpen());
        QCOMPARE(closed.count(), 1);
        QTRY_VERIFY(!drawer->isVisible());
        // When closed, the panel rests just past the page's right edge.
        QCOMPARE(panel->x(), fx.page->width());

        // The page keeps its drawer and content for the next time.
        drawer->open();
        QTRY_COMPARE(panel->x(), fx.page->width() - panelWidth);
        // Reopening keeps the same content widget; nothing is rebuilt.
        QCOMPARE(drawer->content(), menu);
        QCOMPARE(opened.count(), 2);
    }

    void endDrawerContentIsReplacedAndOwned()
    {
        PageFixture fx;
        auto *drawer = new EndDrawer(fx.page);
        QPointer<QWidget> first = new QLabel(QStringLiteral("첫 메뉴"));
        drawer->setContent(first);
        auto *second = new QLabel(QStringLiteral("둘째 메뉴"));
        drawer->setContent(second);
        // Replacing the content destroys the old widget, possibly later, hence the polling.
        QTRY_VERIFY(first.isNull());
        QCOMPARE(drawer->content(), second);
        QPointer<QWidget> guard(second);
        delete drawer;
        // The drawer owns its content: deleting the drawer deletes the content at once.
        QVERIFY(guard.isNull());
    }

    // ---- AppBar ---------------------------------------------------------------------------------

    void appBarActionsAreNamedAndSitOnTheRightInOrder()
    {
        PageFixture fx;
        auto *bar = new AppBar(fx.page);
        // There is no layout here, so the bar's geometry is set by hand.
        bar->setGeometry(0, 0, fx.page->width(), AppBar::Height);
        bar->show();
        QToolButton *search = bar->addActionButton(QStringLiteral("search"), QStringLiteral("메모 검색"),
                                                   QStringLiteral("searchButton"));
        QToolButton *menu = bar->addActionButton(QStringLiteral("menu"), QStringLiteral("메뉴"),
                                                 QStringLiteral("menuButton"));
        QCOMPARE(bar->height(), AppBar::Height);
        QCOMPARE(bar->findChild<QToolButton *>(QStringLiteral("searchButton")), search);
        QCOMPARE(bar->findChild<QToolButton *>(QStringLiteral("menuButton")), menu);
        QCOMPARE(search->toolTip(), QStringLiteral("메모 검색"));
        QVERIFY(search->isVisible() && menu->isVisible());
        // Actions appear in the order they were added, and the last one sits within 8 px of the
        // bar's right edge.
        QVERIFY(search->geometry().right() < menu->geometry().left());
        QVERIFY(bar->width() - menu->geometry().right() <= 8);
        QCOMPARE(search->iconSize(), QSize(AppBar::IconSize, AppBar::IconSize));
        QVERIFY(!search->icon().isNull());
        QSignalSpy clicked(menu, &QToolButton::clicked);
        QTest::mouseClick(menu, Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
    }

    void appBarRecoloursWhenThePaletteChanges()
    {
        QVERIFY2(Fonts::hasIcons(), "the icon font is needed to draw icons");
        PageFixture fx;
        auto *bar = new AppBar(fx.page);
        bar->setGeometry(0, 0, fx.page->width(), AppBar::Height);
        bar->setTitle(QStringLiteral("지식 보관소"));
        QToolButton *search = bar->addActionButton(QStringLiteral("search"), QStringLiteral("검색"),
                                                   QStringLiteral("searchButton"));
        QToolButton *back = bar->createIconButton(QStringLiteral("arrow_back"), QStringLiteral("뒤로"),
                                                  QStringLiteral("backButton"));
        bar->setLeading(back);
        bar->show();

        // The background is sampled at the bar's middle, 2 px from the top. Icon ink must be
        // within 8 and title ink within 24, since anti-aliased text rarely reaches the exact
        // colour.
        const auto expectLook = [&](const MirelTheme &theme) {
            const QImage shot = bar->grab().toImage();
            const QColor bg = shot.pixelColor(bar->width() / 2, 2);
            QVERIFY2(near(bg, theme.appBarBackground, 2), qPrintable(describe(bg)));
            for (QToolButton *button : {search, back}) {
                const QColor ink = inkOf(button->icon());
                QVERIFY2(near(ink, theme.appBarForeground, 8),
                         qPrintable(button->objectName() + describe(ink)));
            }
            const QRect titleRect = bar->titleLabel()->geometry();
            const QColor titleInk = strongestInk(shot, titleRect, theme.appBarBackground);
            QVERIFY2(near(titleInk, theme.appBarForeground, 24), qPrintable(describe(titleInk)));
        };
        expectLook(MirelTheme::lightTheme());
        // A failed QVERIFY inside the lambda returns only from the lambda, so the test checks for
        // failure itself and stops.
        if (QTest::currentTestFailed())
            return;

        // The app root switches the look by giving the window a new palette.
        fx.window.setPalette(ThemeStyle::palette(MirelTheme::darkTheme()));
        expectLook(MirelTheme::darkTheme());
        if (QTest::currentTestFailed())
            return;

        // A page that swaps a button's icon by name gets it in the bar's colour.
        const QImage before = search->icon().pixmap(24).toImage();
        // Changing the iconName property alone must redraw the icon in the bar's current
        // foreground.
        search->setProperty("iconName", QStringLiteral("close"));
        QVERIFY(search->icon().pixmap(24).toImage() != before);
        QVERIFY(near(inkOf(search->icon()), MirelTheme::darkTheme().appBarForeground, 8));

        // Fixed colours (a room's coloured bar) win over later theme switches.
        bar->setColors(QColor(0x21, 0x96, 0xF3), Qt::white);
        // After setColors, switching back to the light palette must leave the fixed blue and white
        // in place.
        fx.window.setPalette(ThemeStyle::palette(MirelTheme::lightTheme()));
        QVERIFY(near(bar->grab().toImage().pixelColor(bar->width() / 2, 2), QColor(0x21, 0x96, 0xF3), 2));
        QVERIFY(near(inkOf(search->icon()), Qt::white, 8));
    }

    void appBarPlacesItsTitle_data()
    {
        QTest::addColumn<bool>("centered");
        QTest::addColumn<QString>("title");
        QTest::newRow("centred") << true << "지식 보관소";
        QTest::newRow("after the back button") << false << "지식 보관소";
        QTest::newRow("centred, too long for the middle")
            << true << "아주 아주 긴 보관소 이름이 들어가서 가운데에 다 들어가지 못하는 경우";
        QTest::newRow("leading, too long")
            << false << "아주 아주 긴 보관소 이름이 들어가서 가운데에 다 들어가지 못하는 경우";
    }
    void appBarPlacesItsTitle()
    {
        QFETCH(bool, centered);
        QFETCH(QString, title);
        PageFixture fx;
        auto *bar = new AppBar(fx.page);
        bar->setGeometry(0, 0, 430, AppBar::Height);
        bar->setCentered(centered);
        bar->setTitle(title);
        QToolButton *back = bar->createIconButton(QStringLiteral("arrow_back"), QStringLiteral("뒤로"),
                                                  QStringLiteral("backButton"));
        bar->setLeading(back);
        // Two actions against one leading button: the sides are of unequal width.
        QToolButton *search = bar->addActionButton(QStringLiteral("search"), QStringLiteral("검색"),
                                                   QStringLiteral("searchButton"));
        bar->addActionButton(QStringLiteral("menu"), QStringLiteral("메뉴"), QStringLiteral("menuButton"));
        bar->show();
        QCOMPARE(bar->title(), title);

        const QRect label = bar->titleLabel()->geometry();
        QVERIFY(label.left() > back->geometry().right());
        QVERIFY(label.right() < search->geometry().left());
        // The title fits if the label shows it unchanged. Otherwise the label must end in the
        // ellipsis character U+2026.
        const bool fits = bar->titleLabel()->text() == title;
        if (!fits)
            QVERIFY(bar->titleLabel()->text().endsWith(QChar(0x2026)));
        // When centred and fitting, the title is centred on the bar itself, not between the
        // unequal sides, to within 1 px.
        if (centered && fits)
            QVERIFY(qAbs(label.center().x() - bar->width() / 2) <= 1);
        if (!centered)
            QCOMPARE(label.left() - back->geometry().right(), 13);

        // A search field takes the title's place; the title comes back with the field kept.
        auto *field = new QLineEdit;
        field->setObjectName(QStringLiteral("searchField"));
        // The field replaces the title between the leading button and the actions and gets more
        // than 200 px of width.
        bar->setTitleWidget(field);
        QVERIFY(field->isVisible());
        QVERIFY(!bar->titleLabel()->isVisible());
        QVERIFY(field->geometry().left() > back->geometry().right());
        QVERIFY(field->geometry().right() < search->geometry().left());
        QVERIFY(field->width() > 200);
        bar->setTitle(title);
        QVERIFY(!field->isVisible());
        QVERIFY(bar->titleLabel()->isVisible());
        // Setting a title again hides the field but keeps it in the bar.
        QCOMPARE(bar->findChild<QLineEdit *>(QStringLiteral("searchField")), field);
    }

    // ---- ThemeStyle -----------------------------------------------------------------------------

    void paletteShowsItsLook()
    {
        const QPalette light = ThemeStyle::palette(MirelTheme::lightTheme());
        const QPalette dark = ThemeStyle::palette(MirelTheme::darkTheme());
        QVERIFY(!ThemeStyle::isDark(light));
        QVERIFY(ThemeStyle::isDark(dark));
        // The exact ends: 0 for light and 1 for dark.
        QCOMPARE(ThemeStyle::darkness(light), 0.0);
        QCOMPARE(ThemeStyle::darkness(dark), 1.0);
        QVERIFY(!ThemeStyle::themeOf(light).dark);
        QVERIFY(ThemeStyle::themeOf(dark).dark);
        // Halfway through the app root's cross-fade, widgets blend halfway too.
        QPalette halfway = light;
        // Only the Window colour is moved to the midpoint between the two backgrounds, and
        // darkness must come out between 0.4 and 0.6.
        halfway.setColor(QPalette::Window, ThemeStyle::mix(MirelTheme::lightTheme().scaffoldBackground,
                                                           MirelTheme::darkTheme().scaffoldBackground, 0.5));
        const qreal t = ThemeStyle::darkness(halfway);
        QVERIFY2(t > 0.4 && t < 0.6, qPrintable(QString::number(t)));
    }

    void styleSheetFillsFieldsAndPaintsThePrimaryAmber_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void styleSheetFillsFieldsAndPaintsThePrimaryAmber()
    {
        QFETCH(bool, dark);
        const MirelTheme theme = dark ? MirelTheme::darkTheme() : MirelTheme::lightTheme();
        QWidget host;
        host.setPalette(ThemeStyle::palette(theme));
        host.setAutoFillBackground(true);
        host.setStyleSheet(ThemeStyle::styleSheet(theme));
        auto *layout = new QVBoxLayout(&host);
        layout->setContentsMargins(20, 20, 20, 20);
        auto *field = new QLineEdit;
        field->setFixedSize(240, 44);
        // A blank label, so no glyph falls on the sampled pixels.
        auto *primary = new QPushButton(QStringLiteral(" "));
        // The "primary" property selects the amber button style.
        primary->setProperty("primary", true);
        primary->setFixedSize(120, 40);
        auto *flat = new QPushButton(QStringLiteral(" "));
        flat->setFixedSize(120, 40);
        layout->addWidget(field);
        layout->addWidget(primary);
        layout->addWidget(flat);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));

        // The window must be active for focus changes to take effect.
        host.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&host));
        const QPoint f = field->pos();
        // Top-middle and bottom-middle rows 0 and 43 of the 44 px field, and left and right
        // columns 0 and 239 of its 240 px.
        const QList<QPoint> edges = {f + QPoint(120, 0), f + QPoint(120, 43), f + QPoint(0, 22),
                                     f + QPoint(239, 22)};
        // Filled to its very edge (top, bottom and sides) with or without focus: no border line.
        for (const bool focused : {false, true}) {
            if (focused)
                field->setFocus();
            else
                flat->setFocus();
            // Focus moves through events, so the change is polled before the grab.
            QTRY_COMPARE(field->hasFocus(), focused);
            const QImage shot = host.grab().toImage();
            const QColor inside = shot.pixelColor(f + QPoint(120, 22));
            if (!focused)
                QVERIFY2(near(inside, ThemeStyle::fieldFill(theme), 3), qPrintable(describe(inside)));
            QVERIFY(!near(inside, theme.scaffoldBackground, 3));
            for (const QPoint &p : edges) {
                const QColor c = shot.pixelColor(p);
                QVERIFY2(near(c, inside, 3),
                         qPrintable(describe(c) + QStringLiteral(" vs ") + describe(inside)));
            }
        }
        const QImage shot = host.grab().toImage();
        // Sampled 30 px right of centre, clear of any text: the primary must be painted amber
        // (0xFFC107).
        const QColor amber = shot.pixelColor(primary->pos() + centerOf(primary) + QPoint(30, 0));
        QVERIFY2(near(amber, QColor(0xFF, 0xC1, 0x07), 3), qPrintable(describe(amber)));
        // A plain button stays transparent, showing the background behind it.
        const QColor clear = shot.pixelColor(flat->pos() + centerOf(flat) + QPoint(30, 0));
        QVERIFY2(near(clear, theme.scaffoldBackground, 3), qPrintable(describe(clear)));
    }

    void applyingALookReachesEveryWidget()
    {
        // Under the app-wide style sheet Qt hands a parent's palette neither to existing children nor
        // to new ones reliably; a switch must still reach a bar that was already there, a page built
        // on its own and added later (as the navigator's pages are), one built after the switch, and
        // a dialog.
        PageFixture fx;
        auto *layout = new QVBoxLayout(fx.page);
        auto *before = new AppBar(fx.page);
        layout->addWidget(before);
        // The order dark, light, dark makes every pass a real change of look.
        for (const bool dark : {true, false, true}) {
            const MirelTheme theme = dark ? MirelTheme::darkTheme() : MirelTheme::lightTheme();
            // Built without a parent before the switch and added to the layout after it, as a page
            // built elsewhere would be.
            auto *loosePage = new QWidget;
            auto *looseBar = new AppBar(loosePage);
            ThemeStyle::apply(&fx.window, theme);
            // apply must install an app-wide style sheet.
            QVERIFY(!qApp->styleSheet().isEmpty());
            layout->addWidget(loosePage);
            auto *after = new AppBar(fx.page);
            layout->addWidget(after);
            for (AppBar *bar : {before, looseBar, after}) {
                const QColor bg = bar->grab().toImage().pixelColor(bar->width() / 2, 2);
                QVERIFY2(near(bg, theme.appBarBackground, 2), qPrintable(describe(bg)));
            }
            auto *label = new QLabel(QStringLiteral("본문"), fx.page);
            // A label made after the switch must get the look's body text colour.
            QVERIFY(near(label->palette().color(QPalette::WindowText), theme.bodyLarge, 2));
            // A dialog parented to the added page must read that page's look.
            auto *dialog = new MirelDialog(loosePage);
            QCOMPARE(dialog->isDark(), dark);
            QVERIFY(near(dialog->cardColor(), theme.card, 2));
            delete dialog;
        }
        // Restores the app-wide style sheet and palette so later tests start from the defaults.
        qApp->setStyleSheet(QString());
        QApplication::setPalette(QPalette());
    }

    // ---- Screenshots for review (set MIREL_SHOT_DIR) -------------------------------------------

    void screenshots()
    {
        const QString dir = qEnvironmentVariable("MIREL_SHOT_DIR");
        if (dir.isEmpty())
            QSKIP("MIREL_SHOT_DIR not set");
        QVERIFY(QDir().mkpath(dir));
        // Park the pointer away from the window, where earlier clicks left it, so nothing shows hover.
        QCursor::setPos(QPoint(3000, 3000));
        for (const bool dark : {false, true}) {
            const MirelTheme theme = dark ? MirelTheme::darkTheme() : MirelTheme::lightTheme();
            const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");
            PageFixture fx(dark);
            // apply, not just a palette, so the pictures carry the full style sheet.
            ThemeStyle::apply(&fx.window, theme);
            auto *pageLayout = new QVBoxLayout(fx.page);
            pageLayout->setContentsMargins(0, 0, 0, 0);
            pageLayout->setSpacing(0);
            auto *bar = new AppBar(fx.page);
            bar->setLeading(bar->createIconButton(QStringLiteral("arrow_back_ios_new"),
                                                  QStringLiteral("뒤로"), QStringLiteral("backButton")));
            bar->setTitle(QStringLiteral("독서노트"));
            bar->addActionButton(QStringLiteral("search"), QStringLiteral("메모 검색"),
                                 QStringLiteral("searchButton"));
            bar->addActionButton(QStringLiteral("menu"), QStringLiteral("메뉴"),
                                 QStringLiteral("menuButton"));
            pageLayout->addWidget(bar);
            auto *body = new QWidget;
            auto *bodyLayout = new QVBoxLayout(body);
            bodyLayout->setContentsMargins(16, 12, 16, 12);
            bodyLayout->setSpacing(10);
            const QStringList notes = {QStringLiteral("오늘 읽은 문장: 느리게 가도 멈추지만 않으면 된다."),
                                       QStringLiteral("https://example.org/article/knowledge-garden"),
                                       QStringLiteral("[ ] 3장 요약하기\n[x] 밑줄 정리"),
                                       QStringLiteral("아이디어 — 주간 회고 템플릿 만들기")};
            for (const QString &note : notes) {
                auto *bubble = new QLabel(note);
                bubble->setWordWrap(true);
                bubble->setFont(Fonts::inter(15));
                bubble->setStyleSheet(
                    QStringLiteral("background: %1; border-radius: 18px; padding: 12px 14px;")
                        .arg(theme.card.name()));
                bodyLayout->addWidget(bubble);
            }
            auto *field = new QLineEdit;
            field->setPlaceholderText(QStringLiteral("지식을 기록하세요..."));
            bodyLayout->addStretch(1);
            bodyLayout->addWidget(field);
            pageLayout->addWidget(body, 1);
            // A short pause lets the layout settle before the first grab.
            QTest::qWait(50);

            // Dialog.
            auto *dialog = new MirelDialog(fx.page);
            dialog->setTitle(QStringLiteral("보관소 삭제"), QStringLiteral("delete_outline"),
                             QColor(0xE5, 0x39, 0x35));
            dialog->setMessage(QStringLiteral("[독서노트] 보관소를 영구히 삭제하시겠습니까?"));
            dialog->addAction(QStringLiteral("취소"));
            dialog->addAction(QStringLiteral("삭제"), MirelDialog::ActionStyle::Destructive);
            auto dialogTask = MirelDialog::ask(dialog);
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
            // Waits for the backdrop and card to finish fading in before grabbing.
            QTest::qWait(300);
            QVERIFY(composite(fx.window, dialog).save(dir + QStringLiteral("/dialog-%1.png").arg(look)));
            dialog->reject();

            // Dialog with a field and the amber primary.
            auto *entry = new MirelDialog(fx.page);
            entry->setTitle(QStringLiteral("지식 보관소 생성"));
            auto *name = new QLineEdit;
            name->setPlaceholderText(QStringLiteral("보관소 이름 (예: 독서노트, 아이디어)"));
            entry->setContentWidget(name);
            entry->addAction(QStringLiteral("취소"));
            entry->addAction(QStringLiteral("생성"), true);
            auto entryTask = MirelDialog::ask(entry);
            QVERIFY(QTest::qWaitForWindowExposed(entry));
            QTest::qWait(300);
            QVERIFY(composite(fx.window, entry).save(dir + QStringLiteral("/dialog-field-%1.png").arg(look)));
            entry->reject();
            // Lets the closed dialog leave before the snack bars are shown.
            QTest::qWait(50);

            // Snack bars.
            SnackBar::show(fx.page, QStringLiteral("메모가 삭제되었습니다."), SnackBar::Kind::Normal, 0,
                           QStringLiteral("실행 취소"), []() {});
            QTest::qWait(300);
            QVERIFY(composite(fx.window, nullptr).save(dir + QStringLiteral("/snack-%1.png").arg(look)));
            SnackBar::show(fx.page, QStringLiteral("성공적으로 데이터를 복구했습니다!"),
                           SnackBar::Kind::Success, 0);
            QTest::qWait(300);
            QVERIFY(
                composite(fx.window, nullptr).save(dir + QStringLiteral("/snack-success-%1.png").arg(look)));
            SnackBar::show(fx.page, QStringLiteral("비밀번호가 일치하지 않습니다. 다시 시도해 주세요."),
                           SnackBar::Kind::Error, 0);
            QTest::qWait(300);
            QVERIFY(
                composite(fx.window, nullptr).save(dir + QStringLiteral("/snack-error-%1.png").arg(look)));
            // Only the last bar shown is still current, since each new bar replaced the one
            // before.
            SnackBar::current(fx.page)->dismiss();
            QTest::qWait(250);

            // Bottom sheet.
            auto *sheetContent = new QWidget;
            auto *sheetLayout = new QVBoxLayout(sheetContent);
            sheetLayout->setContentsMargins(8, 0, 8, 24);
            sheetLayout->setSpacing(0);
            const QList<QPair<QString, QString>> rows = {
                {QStringLiteral("edit"), QStringLiteral("보관소 편집")},
                {QStringLiteral("star_border"), QStringLiteral("즐겨찾기")},
                {QStringLiteral("lock_outline"), QStringLiteral("잠금")},
                {QStringLiteral("delete_outline"), QStringLiteral("삭제")}};
            for (const auto &[icon, label] : rows) {
                auto *row = new QWidget;
                auto *rowLayout = new QHBoxLayout(row);
                rowLayout->setContentsMargins(16, 14, 16, 14);
                rowLayout->setSpacing(16);
                auto *iconLabel = new QLabel;
                const bool danger = icon == QLatin1String("delete_outline");
                iconLabel->setPixmap(
                    Icons::pixmap(icon, danger ? QColor(0xE5, 0x39, 0x35) : theme.bodyLarge, 24));
                auto *text = new QLabel(label);
                text->setFont(Fonts::inter(16, QFont::Medium));
                rowLayout->addWidget(iconLabel);
                rowLayout->addWidget(text, 1);
                sheetLayout->addWidget(row);
            }
            auto sheetTask = BottomSheet::show(fx.page, sheetContent);
            QTest::qWait(400);
            QVERIFY(composite(fx.window, nullptr).save(dir + QStringLiteral("/sheet-%1.png").arg(look)));
            // Closes the sheet with no value, which ends sheetTask before the drawer is opened.
            BottomSheet::close(sheetContent);
            QTest::qWait(400);

            // End drawer.
            auto *drawer = new EndDrawer(fx.page);
            auto *menu = new QWidget;
            auto *menuLayout = new QVBoxLayout(menu);
            menuLayout->setContentsMargins(24, 60, 24, 24);
            menuLayout->setSpacing(18);
            auto *header = new QLabel(QStringLiteral("미렐메모"));
            header->setFont(Fonts::outfit(20, 900));
            menuLayout->addWidget(header);
            for (const QString &entryText : {QStringLiteral("이미지 보관함"), QStringLiteral("링크 보관함"),
                                             QStringLiteral("지식 은하"), QStringLiteral("보안 설정")}) {
                auto *item = new QLabel(entryText);
                item->setFont(Fonts::inter(15, QFont::Medium));
                menuLayout->addWidget(item);
            }
            menuLayout->addStretch(1);
            drawer->setContent(menu);
            drawer->open();
            QTest::qWait(400);
            QVERIFY(composite(fx.window, nullptr).save(dir + QStringLiteral("/drawer-%1.png").arg(look)));
            // Closed and given time to slide out before the next look's fixture replaces this
            // window.
            drawer->close();
            QTest::qWait(300);
        }
        // Restores the app-wide style sheet and palette that apply changed.
        qApp->setStyleSheet(QString());
        QApplication::setPalette(QPalette());
    }
};

QTEST_MAIN(TestUiToolkit)
#include "tst_ui_toolkit.moc"
