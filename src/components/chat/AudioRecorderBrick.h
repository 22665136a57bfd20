#pragma once

#include <QMediaFormat>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

class QAudioInput;
class QMediaCaptureSession;
class QMediaRecorder;
class QTimer;
class QVariantAnimation;

// The microphone of the input bar: an amber circle around a white microphone. Pressing and holding
// records from the default audio input into the data directory's "audio" folder; while it records the
// circle turns red and pulses and the elapsed time shows beside it. Releasing after at least
// MinHoldMs hands the finished file to recordComplete(); a shorter tap records nothing. Without an
// audio input, when the recorder fails, or when a long hold captured nothing, a snack bar says the
// microphone cannot be used and nothing is handed on.
class AudioRecorderBrick : public QWidget
{
    Q_OBJECT
public:
    enum class State
    {
        Idle,
        Recording,
        Finishing // released; waiting for the recorder to close the file
    };
    Q_ENUM(State)

    static constexpr int IconSize = 24;
    static constexpr int Padding = 12;
    static constexpr int Diameter = IconSize + 2 * Padding;
    // Room left of the circle for the elapsed time while recording.
    static constexpr int TimeWidth = 64;
    static constexpr int MinHoldMs = 400;
    static inline const QString UnavailableText = QStringLiteral("마이크를 사용할 수 없습니다.");

    explicit AudioRecorderBrick(QWidget *parent = nullptr);
    ~AudioRecorderBrick() override;

    State state() const { return m_state; }
    bool isRecording() const { return m_state == State::Recording; }
    // Time since the press while recording, else 0.
    qint64 elapsedMs() const;
    // "m:ss".
    static QString formatElapsed(qint64 ms);

    // The page whose snack bar reports an unusable microphone (the window when not set).
    void setPage(QWidget *page) { m_page = page; }

    struct RecordingFormat
    {
        QMediaFormat format;
        QString suffix;
    };
    // The first of MP3, MPEG-4 audio with AAC and Ogg with Opus that this machine's media backend
    // can write (gstreamer here writes MP3 with its lame encoder); nothing when it can write none.
    static std::optional<RecordingFormat> recordingFormat();
    static QString recordingsDir();
    // recordingsDir() + "voice_" + the local time to the millisecond + "." + suffix.
    static QString newRecordingPath(const QString &suffix);

    // A long press yields this path instead of recording (nullopt: record for real).
    static void setRecordingForTesting(std::optional<QString> path);
    // Overrides whether an audio input exists (nullopt: ask the media devices).
    static void setInputAvailableForTesting(std::optional<bool> available);
    static bool inputAvailable();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void recordComplete(const QString &path);
    void stateChanged(AudioRecorderBrick::State state);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void begin();
    void release();
    void cancel();
    void fail();
    void showUnavailable();
    void onStopped();
    void setState(State state);
    void dropRecorder();
    QRectF circleRect() const;

    State m_state = State::Idle;
    qint64 m_startMs = 0;
    bool m_keep = false;
    bool m_fake = false;
    QString m_path;
    QPointer<QWidget> m_page;
    QMediaCaptureSession *m_session = nullptr;
    QAudioInput *m_input = nullptr;
    QMediaRecorder *m_recorder = nullptr;
    QTimer *m_tick;
    QVariantAnimation *m_pulse;
    qreal m_pulseValue = 0.0;
};
