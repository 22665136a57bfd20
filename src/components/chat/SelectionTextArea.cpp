#include "components/chat/SelectionTextArea.h"

#include "ui/Fonts.h"

#include <QLabel>

SelectionTextArea::SelectionTextArea(const QString &text, int maxHeight, const QColor &color, QWidget *parent)
    : QScrollArea(parent), m_label(new QLabel(text)), m_maxHeight(qMax(1, maxHeight))
{
    setObjectName(QStringLiteral("selectionText"));
    m_label->setObjectName(QStringLiteral("selectionLabel"));
    m_label->setWordWrap(true);
    m_label->setFont(Fonts::inter(15));
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_label->setCursor(Qt::IBeamCursor);
    // The app's style sheet stops palette inheritance, so the label carries its colour itself.
    m_label->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: transparent; }").arg(color.name()));

    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }"));
    viewport()->setAutoFillBackground(false);
    setWidget(m_label);
    m_label->setAutoFillBackground(false);
    setMaximumHeight(m_maxHeight);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int SelectionTextArea::heightForWidth(int width) const
{
    return qMin(m_label->heightForWidth(qMax(1, width)), m_maxHeight);
}

QSize SelectionTextArea::sizeHint() const
{
    const int w = 320;
    return QSize(w, heightForWidth(w));
}

QSize SelectionTextArea::minimumSizeHint() const
{
    return QSize(80, qMin(m_label->fontMetrics().height(), m_maxHeight));
}
