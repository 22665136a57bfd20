/*
 * Maps a memo item's type to the card widget that shows it. ensureInstalled() registers that
 * mapping once as the bubbles' card factory.
 */
#include "components/media/MediaCards.h"

#include "components/chat/ChatBubble.h"
#include "components/media/AudioPlayerCard.h"
#include "components/media/FilePreviewCard.h"
#include "components/media/ImagePreviewCard.h"
#include "components/media/LinkPreviewCard.h"

namespace MediaCards {

QWidget *create(const MemoItem &item, QWidget *parent)
{
    if (item.type == ItemType::Link)
        return new LinkPreviewCard(item.content, parent);
    if (item.type == ItemType::Image)
        return new ImagePreviewCard(item.content, item.thumbnailPath, item.cloudThumbnailUrl, parent);
    if (item.type == ItemType::File)
        return new FilePreviewCard(item.content, parent);
    if (item.type == ItemType::Audio)
        return new AudioPlayerCard(item.content, parent);
    // Any other item type gets no card.
    return nullptr;
}

void ensureInstalled()
{
    // Safe to call often: the factory is installed only when none is in place yet.
    if (!ChatBubble::hasCardFactory())
        ChatBubble::setCardFactory(&create);
}

} // namespace MediaCards
