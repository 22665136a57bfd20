#pragma once

#include "components/media/ImageSource.h"

#include <QWidget>
#include <functional>

class QAbstractButton;

// The attach sheet of the input bar: a white bottom sheet with three sources for a new item -
// "갤러리", "카메라" and "파일". A tap closes the sheet first, then runs the choice.
class MediaActionSheet : public QWidget
{
    Q_OBJECT
public:
    static constexpr QRgb GalleryColor = 0xFF2196F3;
    static constexpr QRgb CameraColor = 0xFFF44336;
    static constexpr QRgb FileColor = 0xFFFF9800;

    // Opens the sheet over page; returns its content (the three choices), or nullptr without a page.
    static MediaActionSheet *show(QWidget *page, std::function<void(ImageSource)> onImagePick,
                                  std::function<void()> onFilePick);
    using QWidget::show;

    MediaActionSheet(std::function<void(ImageSource)> onImagePick, std::function<void()> onFilePick,
                     QWidget *parent = nullptr);

    QAbstractButton *choice(const QString &objectName) const;

private:
    void addChoice(const QString &name, const QString &icon, const QString &label, QRgb color,
                   std::function<void()> action);
    void choose(const std::function<void()> &action);

    std::function<void(ImageSource)> m_onImagePick;
    std::function<void()> m_onFilePick;
};
