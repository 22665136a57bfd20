/*
 * Presents the given text as a PlainTextView in Inter 15 with the given colour and height limit.
 */
#include "components/chat/SelectionTextArea.h"

#include "ui/Fonts.h"

SelectionTextArea::SelectionTextArea(const QString &text, int maxHeight, const QColor &color, QWidget *parent)
    : PlainTextView(text, Fonts::inter(15), color, maxHeight, parent)
{
    setObjectName(QStringLiteral("selectionText"));
}
