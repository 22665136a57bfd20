/*
 * Builds a scrolling privacy-policy page: a heading, an effective-date line, a divider, seven
 * heading and body label pairs and a closing line, all placed under an app bar whose back button
 * pops the page. The texts come from the static helpers sections(), effectiveDateLine() and
 * closingLine(), so the widget shows exactly what those helpers return. The date, the officer
 * details and the closing line are read from build settings. Body labels are kept in m_bodies so
 * recolor() can give them a grey suited to the palette, both at construction and on every later
 * palette change.
 */
#include "screens/PrivacyPolicyScreen.h"

#include "core/BuildSettings.h"
#include "ui/AppBar.h"
#include "ui/Fonts.h"
#include "ui/Navigator.h"
#include "ui/ThemeStyle.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

const QString PrivacyPolicyScreen::Title = QStringLiteral("개인정보 처리방침");
const QString PrivacyPolicyScreen::Heading = QStringLiteral("미렐메모 개인정보 처리방침");

namespace {
// Left and right inset of the text column; the top (12) and bottom (40) insets are set directly
// where the column is built.
constexpr int kMargin = 28;

// Reads a build setting by name and trims surrounding whitespace, so padding in the build
// configuration never reaches the page.
QString setting(const char *name)
{
    return BuildSettings::value(name).trimmed();
}
} // namespace

QList<QPair<QString, QString>> PrivacyPolicyScreen::sections()
{
    // The three settings fill %1, %2 and %3 in a single pass, so a setting whose value contains a
    // marker such as "%2" is shown literally rather than substituted again.
    const QString officer =
        QStringLiteral("개인정보 처리에 관한 문의, 불만 처리와 피해 구제는 아래 담당자에게 연락해 주십시오.\n"
                       "• 성명: %1\n• 직책: %2\n• 연락처: %3")
            .arg(setting(OfficerNameSetting), setting(OfficerRoleSetting), setting(OfficerContactSetting));
    // List order is display order, and the constructor numbers the labels by position, so section
    // 1 gets the suffix _0 and section 7 gets _6.
    return {
        {QStringLiteral("1. 개인정보의 처리 목적"),
         QStringLiteral(
             "미렐메모는 지식 보관소(메모, 체크리스트, 링크), 사진·파일·음성 메모 보관, 백업과 복구 기능을 "
             "제공하기 위해서만 정보를 처리하며, 서비스 개선과 문의 응대 외의 목적으로는 사용하지 않습니다. "
             "처리 목적이 바뀌는 경우 미리 알리고 다시 동의를 구합니다.")},
        {QStringLiteral("2. 처리하는 개인정보의 항목"),
         QStringLiteral(
             "앱은 다음 권한을 사용합니다.\n"
             "• 파일 접근(필수): 사진·파일 첨부, 백업 파일 저장과 불러오기\n"
             "• 카메라·마이크(선택): 사진 촬영, 음성 메모 녹음\n"
             "메모와 미디어는 이 컴퓨터의 데이터 폴더에 저장되며, 운영자의 서버로 수집되지 않습니다. "
             "링크를 저장하면 미리보기를 만들기 위해 해당 웹 주소에 접속하고, 새 버전 확인과 화면 장식용 "
             "이미지를 위해 운영자의 웹 서버에 접속합니다. 이때 메모 내용은 전송되지 않습니다.")},
        {QStringLiteral("3. 개인정보의 처리 및 보유 기간"),
         QStringLiteral(
             "모든 정보는 사용자가 앱에서 지우거나 데이터 폴더를 삭제할 때까지 이 컴퓨터에 남아 있습니다. "
             "백업 파일과 복구 전에 만들어지는 안전 사본도 사용자가 지울 때까지 보관됩니다. 운영자는 "
             "서버에 개인 식별 정보를 보관하지 않으므로, 삭제된 정보를 대신 복구해 드릴 수 없습니다.")},
        {QStringLiteral("4. 개인정보의 제3자 제공 및 위탁"),
         QStringLiteral(
             "정보를 제3자에게 제공하거나 처리를 위탁하지 않으며, 광고 서비스도 사용하지 않습니다. "
             "다만 사용자가 클라우드 동기화를 직접 설정한 경우, 보관소와 메모, 미리보기 이미지가 사용자가 "
             "지정한 백엔드 프로젝트로 전송되며, 그 프로젝트 운영자의 정책이 적용됩니다.")},
        {QStringLiteral("5. 개인정보의 안전성 확보 조치"),
         QStringLiteral(
             "데이터베이스 파일은 암호화되지 않으며, 운영체제의 사용자 계정 권한으로 보호됩니다. 중요한 "
             "정보를 보관한다면 디스크 암호화를 함께 사용하시기를 권합니다. 앱 잠금 비밀번호는 그대로 "
             "저장하지 않고 솔트를 더한 해시로만 보관하며, 잠긴 보관소는 비밀번호 확인 후에만 열립니다.")},
        {QStringLiteral("6. 정보주체와 법정대리인의 권리·의무 및 행사방법"),
         QStringLiteral(
             "사용자는 언제든지 운영체제 설정에서 권한을 철회할 수 있고, 앱에서 보관소와 메모를 삭제하거나 "
             "데이터 폴더를 지워 저장된 정보를 모두 삭제할 수 있습니다. 백업 기능으로 자신의 정보를 파일로 "
             "내보낼 수도 있습니다.")},
        {QStringLiteral("7. 개인정보 보호책임자"), officer},
    };
}

QString PrivacyPolicyScreen::effectiveDateLine()
{
    // The label prefix is always shown; a blank date setting leaves only the prefix.
    return QStringLiteral("시행일자: ") + setting(EffectiveDateSetting);
}

QString PrivacyPolicyScreen::closingLine()
{
    return setting(OperatorSetting);
}

PrivacyPolicyScreen::PrivacyPolicyScreen(QWidget *parent) : QWidget(parent), m_appBar(new AppBar(this))
{
    setObjectName(QStringLiteral("privacyPolicyScreen"));
    m_appBar->setTitle(Title);
    QToolButton *back = m_appBar->createIconButton(QStringLiteral("arrow_back"), QStringLiteral("뒤로"),
                                                   QStringLiteral("backButton"));
    m_appBar->setLeading(back);
    // The Navigator is looked up when the button is clicked; with no navigator above this widget
    // the click does nothing.
    connect(back, &QToolButton::clicked, this, [this]() {
        if (Navigator *nav = Navigator::of(this))
            nav->pop();
    });

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("privacyPolicyContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(kMargin, 12, kMargin, 40);
    column->setSpacing(0);

    auto *heading = new QLabel(Heading);
    heading->setObjectName(QStringLiteral("privacyHeading"));
    heading->setFont(Fonts::outfit(22, QFont::Black));
    heading->setWordWrap(true);
    column->addWidget(heading);
    column->addSpacing(8);
    auto *date = new QLabel(effectiveDateLine());
    date->setObjectName(QStringLiteral("privacyEffectiveDate"));
    date->setFont(Fonts::inter(12));
    // The date keeps a fixed grey in both themes; only the body labels are recolored.
    date->setStyleSheet(QStringLiteral("color: #9E9E9E;"));
    column->addWidget(date);
    column->addSpacing(16);
    auto *divider = new QFrame;
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: rgba(128, 128, 128, 60); border: none;"));
    column->addWidget(divider);
    column->addSpacing(20);

    int index = 0;
    // index follows the order of sections(), so the object names of headings and bodies stay
    // paired with their section.
    for (const auto &[title, body] : sections()) {
        auto *h = new QLabel(title);
        h->setObjectName(QStringLiteral("privacySectionHeading_%1").arg(index));
        h->setFont(Fonts::inter(16, QFont::Bold));
        h->setWordWrap(true);
        auto *b = new QLabel(body);
        b->setObjectName(QStringLiteral("privacySectionBody_%1").arg(index));
        b->setFont(Fonts::inter(14));
        b->setWordWrap(true);
        // Bodies can be selected with the mouse so their text can be copied; headings are left
        // plain.
        b->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Only bodies are collected, because recolor() restyles these labels alone.
        m_bodies.append(b);
        column->addWidget(h);
        column->addSpacing(8);
        column->addWidget(b);
        column->addSpacing(24);
        ++index;
    }
    column->addSpacing(16);
    auto *closing = new QLabel(closingLine());
    closing->setObjectName(QStringLiteral("privacyClosing"));
    closing->setAlignment(Qt::AlignCenter);
    closing->setFont(Fonts::inter(12, QFont::DemiBold));
    closing->setStyleSheet(QStringLiteral("color: #9E9E9E;"));
    column->addWidget(closing);
    // The trailing stretch keeps the text at the top when it is shorter than the viewport.
    column->addStretch(1);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("privacyScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // A resizable content widget follows the viewport width, so the word-wrapped labels reflow
    // instead of needing a horizontal bar.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The viewport and the content do not fill their backgrounds, so the screen's own background
    // shows behind the text.
    scroll->viewport()->setAutoFillBackground(false);
    scroll->setWidget(content);
    content->setAutoFillBackground(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_appBar);
    layout->addWidget(scroll, 1);
    // The first coloring happens here because changeEvent only reports palette changes that come
    // after construction.
    recolor();
}

void PrivacyPolicyScreen::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A theme switch reaches the widget as a PaletteChange, and the bodies then get the grey for
    // the new look.
    if (event->type() == QEvent::PaletteChange)
        recolor();
}

void PrivacyPolicyScreen::recolor()
{
    // Bodies in a light grey on the dark look, a mid grey on the light one.
    const QString color =
        ThemeStyle::isDark(palette()) ? QStringLiteral("#BDBDBD") : QStringLiteral("#616161");
    for (QLabel *body : std::as_const(m_bodies))
        body->setStyleSheet(QStringLiteral("color: %1;").arg(color));
}
