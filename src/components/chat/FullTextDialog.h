#pragma once

#include <QString>

class QWidget;

// The whole text of a long memo in a dialog: a header "지식 상세보기" with a close icon, a divider,
// and the text, selectable, scrolling inside the card when it is taller than the window allows.
// A tap outside the card or on the close icon closes it.
class FullTextDialog
{
public:
    static const QString Title;

    // Opens over the window of `page` without waiting; the dialog deletes itself when closed.
    static void show(QWidget *page, const QString &text);
};
