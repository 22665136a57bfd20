#pragma once

#include <QMediaPlayer>
#include <QPointer>
#include <QString>
#include <QWidget>

class QAudioOutput;

// The content of an "audio" item: a play/pause button, a progress track and "position / duration".
// Nothing is loaded when the card is made; the player is created when the card is first shown (to
// learn the duration) or played, and released again when the card is hidden. Only one card plays at
// a time. A path without a file gives a disabled card with a short note; so does a file the player
// cannot read. The card has a fixed height whatever its width.
class AudioPlayerCard : public QWidget
{
    Q_OBJECT
public:
    static constexpr int Height = 44;
    static constexpr int ButtonSize = 40;
    static constexpr int Gap = 12;
    static constexpr int TrackHeight = 4;
    static inline const QString MissingText = QStringLiteral("음성 파일을 찾을 수 없습니다.");
    static inline const QString BrokenText = QStringLiteral("재생할 수 없는 음성입니다.");

    explicit AudioPlayerCard(QString path, QWidget *parent = nullptr);
    ~AudioPlayerCard() override;

    QString path() const { return m_path; }
    bool isAvailable() const { return m_note.isEmpty(); }
    // The note of a disabled card, else empty.
    QString note() const { return m_note; }
    bool isPlaying() const;
    bool hasPlayer() const { return m_player != nullptr; }
    // -1 while unknown.
    qint64 durationMs() const { return m_durationMs; }
    qint64 positionMs() const { return m_positionMs; }
    // "m:ss / m:ss" (the duration "-:--" while unknown), or the note of a disabled card.
    QString timeText() const;
    // "m:ss" (minutes not capped at 59); "-:--" for a negative time.
    static QString formatDuration(qint64 ms);

    void play();
    void pause();
    void togglePlayback();
    void seek(qint64 ms);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int) const override { return Height; }
    QSize sizeHint() const override { return {240, Height}; }
    QSize minimumSizeHint() const override { return {160, Height}; }

    QRectF buttonRect() const;
    QRectF trackRect() const;

Q_SIGNALS:
    void playingChanged(bool playing);
    void durationKnown(qint64 ms);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void ensurePlayer();
    void releasePlayer();
    void setNote(const QString &note);

    QString m_path;
    QString m_note;
    QMediaPlayer *m_player = nullptr;
    QAudioOutput *m_output = nullptr;
    qint64 m_durationMs = -1;
    qint64 m_positionMs = 0;
    bool m_pressedButton = false;
};
