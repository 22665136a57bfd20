/*
 * Builds the content of the attach sheet: a horizontal row of three round choices, each tied to a
 * callback given at construction. show() places the content in a BottomSheet over the page and
 * gives the sheet's panel the light palette. Every tap goes through choose(). choose() ignores
 * taps while the sheet is closing, closes the sheet, and only then runs the callback, so a quick
 * double tap runs the action once.
 */
#include "components/media/MediaActionSheet.h"

#include "components/CircleActionButton.h"
#include "core/MirelTheme.h"
#include "ui/BottomSheet.h"
#include "ui/Fonts.h"
#include "ui/ThemeStyle.h"

#include <QHBoxLayout>

namespace {
constexpr int kIconSize = 24;
constexpr int kIconPadding = 20;
// The diameter of each circle: 24 + 2 * 20 = 64.
constexpr int kCircle = kIconSize + 2 * kIconPadding;
constexpr int kLabelGap = 12;
// The sheet's own handle sits 12 from the top; the choices start 24 below it.
constexpr int kTopSpace = 12 + 4 + 24 - BottomSheet::HandleArea;
constexpr int kSideSpace = 24;
constexpr int kBottomSpace = 40;
} // namespace

MediaActionSheet *MediaActionSheet::show(QWidget *page, std::function<void(ImageSource)> onImagePick,
                                         std::function<void()> onFilePick)
{
    // Without a page there is nothing to hold the sheet, so no content is built.
    if (!page)
        return nullptr;
    auto *content = new MediaActionSheet(std::move(onImagePick), std::move(onFilePick));
    // The palette is set after show(), once the content has a sheet that BottomSheet::of can find;
    // if none is found, the palette is left as it is.
    BottomSheet::show(page, content);
    // The sheet is white whatever the theme; its handle follows the light look on it.
    if (BottomSheet *sheet = BottomSheet::of(content))
        sheet->panel()->setPalette(ThemeStyle::palette(MirelTheme::lightTheme()));
    return content;
}

MediaActionSheet::MediaActionSheet(std::function<void(ImageSource)> onImagePick,
                                   std::function<void()> onFilePick, QWidget *parent)
    : QWidget(parent), m_onImagePick(std::move(onImagePick)), m_onFilePick(std::move(onFilePick))
{
    setObjectName(QStringLiteral("mediaActionSheet"));
    setProperty("sheetRadius", 32);
    auto *row = new QHBoxLayout(this);
    // Spacing stays 0 because the stretch factors in addChoice spread the choices, not the
    // layout's gaps.
    row->setContentsMargins(kSideSpace, kTopSpace, kSideSpace, kBottomSpace);
    row->setSpacing(0);
    addChoice(QStringLiteral("mediaGallery"), QStringLiteral("image"), QStringLiteral("갤러리"), GalleryColor,
              [this]() {
                  // An empty std::function would throw std::bad_function_call when called, so each
                  // callback is checked first.
                  if (m_onImagePick)
                      m_onImagePick(ImageSource::Gallery);
              });
    addChoice(QStringLiteral("mediaCamera"), QStringLiteral("photo_camera"), QStringLiteral("카메라"),
              CameraColor, [this]() {
                  if (m_onImagePick)
                      m_onImagePick(ImageSource::Camera);
              });
    addChoice(QStringLiteral("mediaFile"), QStringLiteral("description"), QStringLiteral("파일"), FileColor,
              [this]() {
                  if (m_onFilePick)
                      m_onFilePick();
              });
}

void MediaActionSheet::addChoice(const QString &name, const QString &icon, const QString &label, QRgb color,
                                 std::function<void()> action)
{
    auto *choice = new CircleActionButton(icon, label, color, Fonts::inter(13, QFont::Medium),
                                          {kIconSize, kCircle, kLabelGap}, this);
    choice->setObjectName(name);
    // The lambda holds its own copy of action, so the callback outlives this call's parameter.
    connect(choice, &QAbstractButton::clicked, this, [this, action]() { choose(action); });
    // Spread evenly: each choice in the middle of its third of the row.
    static_cast<QHBoxLayout *>(layout())->addWidget(choice, 1, Qt::AlignHCenter);
}

QAbstractButton *MediaActionSheet::choice(const QString &objectName) const
{
    // Finds a choice by the names given in addChoice ("mediaGallery", "mediaCamera", "mediaFile");
    // any other name yields nullptr.
    return findChild<QAbstractButton *>(objectName);
}

void MediaActionSheet::choose(const std::function<void()> &action)
{
    // The sheet goes first; the action (a picker, a permission notice) then has the page to itself.
    if (BottomSheet *sheet = BottomSheet::of(this); sheet && sheet->isClosing())
        return;
    // The copy keeps the callback alive in case closing the sheet destroys the button connection
    // that holds action.
    const std::function<void()> run = action;
    BottomSheet::close(this);
    if (run)
        run();
}
