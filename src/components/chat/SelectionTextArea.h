#pragma once

#include "components/chat/PlainTextView.h"

// The text of the selection dialog: selectable (with the platform's own selection menu to copy a
// part), as tall as the text up to a limit, scrolling beyond it.
class SelectionTextArea : public PlainTextView
{
    Q_OBJECT
public:
    SelectionTextArea(const QString &text, int maxHeight, const QColor &color, QWidget *parent = nullptr);
};
