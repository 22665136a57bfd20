#pragma once

#include "services/LinkPreviewService.h"

#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class ImageLoader;

// The card of a link item: for a YouTube video address the video's still with a caption, else the
// fetched preview of the first web address in the text (picture, title, description), a grey
// "harvesting" box while the page is fetched, and a blue address box when there is nothing to show.
// A tap on the still or the preview opens the address in another application.
class LinkPreviewCard : public QWidget
{
    Q_OBJECT
public:
    enum class Mode
    {
        Youtube,
        Loading,
        Preview,
        PlainAddress
    };

    static constexpr int CardRadius = 20;
    static constexpr int BoxRadius = 16;
    static constexpr int LoadingHeight = 200;
    static constexpr int Padding = 12;
    static constexpr int SpinnerSize = 24;
    static constexpr int PictureMaxSide = 1280;

    explicit LinkPreviewCard(const QString &text, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    // The first http(s) address in the text, else the whole text.
    QString address() const { return m_address; }
    std::optional<QString> thumbnailUrl() const { return m_thumbnail; }
    Mode mode() const { return m_mode; }
    const LinkPreview &preview() const { return m_preview; }
    // The title and description as shown, with their fallbacks.
    QString shownTitle() const;
    QString shownDescription() const;
    // Whether the still or the page's picture has arrived (false while loading and after a failure).
    bool hasPicture() const;
    bool pictureFailed() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, 0}; }

    static const QString YoutubeCaption;
    static const QString LoadingText;
    static const QString FallbackTitle;
    static const QString FallbackDescription;

Q_SIGNALS:
    void modeChanged(LinkPreviewCard::Mode mode);
    void pictureChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCoro::Task<> fetchPreview();
    void applyPreview(const LinkPreview &preview);
    void setMode(Mode mode);
    void startPicture();
    int screenHeight() const;
    int youtubeHeight(int width) const;
    int plainHeight(int width) const;
    void paintYoutube(QPainter &p, const QRectF &card);
    void paintLoading(QPainter &p, const QRectF &card);
    void paintPreview(QPainter &p, const QRectF &card);
    void paintPlain(QPainter &p, const QRectF &card);
    void open();

    QString m_text;
    QString m_address;
    std::optional<QString> m_thumbnail;
    Mode m_mode = Mode::Loading;
    LinkPreview m_preview;
    ImageLoader *m_picture;
    bool m_pictureStarted = false;
    QPointer<QWidget> m_watchedWindow;
    QPoint m_pressPos;
    bool m_pressed = false;
};
