#pragma once

#include <QPoint>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

// The card of a file item: a file icon and the file's name in a light, bordered box only as wide as
// they need. A tap opens the file with the desktop's default application for its type.
class FilePreviewCard : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Radius = 16;
    static constexpr qreal BorderWidth = 0.8;
    static constexpr int PaddingX = 14;
    static constexpr int PaddingY = 10;
    static constexpr int IconSize = 20;
    static constexpr int Gap = 8;

    explicit FilePreviewCard(QString filePath, QWidget *parent = nullptr);

    QString filePath() const { return m_filePath; }
    QString fileName() const { return m_fileName; }
    // The part after the last "/", or the whole path when it has none.
    static QString nameOf(const QString &path);
    // The box as drawn within `width`.
    QRectF boxRect(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // After a tap: the address handed to the desktop, and whether it could open it.
    void opened(const QUrl &url, bool ok);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QCoro::Task<> openFile();
    int contentHeight() const;
    int neededWidth() const;

    QString m_filePath;
    QString m_fileName;
    QPoint m_pressPos;
    bool m_pressed = false;
};
