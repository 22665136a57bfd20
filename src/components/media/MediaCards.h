#pragma once

#include "database/MemoItem.h"

class QWidget;

// The card a media item shows inside its bubble: the link preview, the picture, the file, the voice
// memo. Installed as the bubbles' card factory by the screens that show bubbles.
namespace MediaCards {
QWidget *create(const MemoItem &item, QWidget *parent);
// Makes bubbles build their cards with create(), unless another factory is already in place
// (tests put their own).
void ensureInstalled();
} // namespace MediaCards
