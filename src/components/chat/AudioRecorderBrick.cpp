/*
 * Drives press-and-hold voice recording through Qt Multimedia and paints its own button. A left
 * press calls begin(), which builds a capture session, audio input and recorder for the first
 * writable format and switches to Recording. A left release calls release(), which stops the
 * recorder and waits in Finishing until the recorder reports that it stopped; onStopped() then
 * keeps or deletes the file. cancel(), fail() and the destructor tear the recorder down through
 * dropRecorder(). setState() starts and stops the pulse and tick timers, asks for a new layout
 * size and emits stateChanged.
 */
#include "components/chat/AudioRecorderBrick.h"

#include "core/AppPaths.h"
#include "core/Clock.h"
#include "platform/Haptics.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/SnackBar.h"

#include <QAudioDevice>
#include <QAudioInput>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaRecorder>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QUrl>
#include <QVariantAnimation>

namespace {
const QColor kAmber(0xFF, 0xC1, 0x07);
const QColor kRed(0xE5, 0x39, 0x35);

// Shared by every instance: when set, a long press skips the media stack and hands on this path.
std::optional<QString> g_fakeRecording;
// Also shared; nullopt leaves the answer to the media devices.
std::optional<bool> g_inputAvailable;

bool canWrite(QMediaFormat::FileFormat file, QMediaFormat::AudioCodec codec)
{
    // A container must be encodable at all before its codec list is asked for.
    QMediaFormat any;
    if (!any.supportedFileFormats(QMediaFormat::Encode).contains(file))
        return false;
    QMediaFormat container(file);
    return container.supportedAudioCodecs(QMediaFormat::Encode).contains(codec);
}
} // namespace

AudioRecorderBrick::AudioRecorderBrick(QWidget *parent)
    : QWidget(parent), m_tick(new QTimer(this)), m_pulse(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("audioRecorderBrick"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("길게 눌러 음성 녹음"));

    // Repaints five times a second so the elapsed time advances while recording.
    m_tick->setInterval(200);
    connect(m_tick, &QTimer::timeout, this, qOverload<>(&QWidget::update));

    m_pulse->setStartValue(0.0);
    m_pulse->setEndValue(1.0);
    m_pulse->setDuration(900);
    // -1 repeats the 0 to 1 sweep until setState() stops it.
    m_pulse->setLoopCount(-1);
    connect(m_pulse, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_pulseValue = v.toReal();
        update();
    });
}

AudioRecorderBrick::~AudioRecorderBrick()
{
    // A recording still running when the bar goes away is thrown away.
    if (m_recorder) {
        const QString path = m_path;
        dropRecorder();
        if (!path.isEmpty())
            QFile::remove(path);
    }
}

qint64 AudioRecorderBrick::elapsedMs() const
{
    // Clamped so a clock that reads earlier than the press gives 0, not a negative time.
    return m_state == State::Recording ? qMax<qint64>(0, Clock::nowMs() - m_startMs) : 0;
}

QString AudioRecorderBrick::formatElapsed(qint64 ms)
{
    // Whole seconds, with minutes unpadded: 75300 ms gives 75 s and "1:15", and 5000 ms gives
    // "0:05".
    const qint64 seconds = qMax<qint64>(0, ms) / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

std::optional<AudioRecorderBrick::RecordingFormat> AudioRecorderBrick::recordingFormat()
{
    struct Candidate
    {
        QMediaFormat::FileFormat file;
        QMediaFormat::AudioCodec codec;
        const char *suffix;
    };
    static const Candidate candidates[] = {
        {QMediaFormat::MP3, QMediaFormat::AudioCodec::MP3, "mp3"},
        {QMediaFormat::Mpeg4Audio, QMediaFormat::AudioCodec::AAC, "m4a"},
        {QMediaFormat::Ogg, QMediaFormat::AudioCodec::Opus, "ogg"},
    };
    // Candidates are tried in order, so MP3 wins whenever it can be written; the suffix travels
    // with the format to name the file.
    for (const Candidate &c : candidates) {
        if (!canWrite(c.file, c.codec))
            continue;
        QMediaFormat format(c.file);
        format.setAudioCodec(c.codec);
        return RecordingFormat{format, QString::fromLatin1(c.suffix)};
    }
    return std::nullopt;
}

QString AudioRecorderBrick::recordingsDir()
{
    const QString dir = QDir(AppPaths::dataDir()).filePath(QStringLiteral("audio"));
    // Created on every call, so the folder exists before a recorder writes into it.
    QDir().mkpath(dir);
    return dir;
}

QString AudioRecorderBrick::newRecordingPath(const QString &suffix)
{
    // Millisecond precision keeps two recordings started within the same second from sharing a
    // name.
    const QString stamp = Clock::now().toLocalTime().toString(QStringLiteral("yyyyMMdd_HHmmss_zzz"));
    return QDir(recordingsDir()).filePath(QStringLiteral("voice_%1.%2").arg(stamp, suffix));
}

void AudioRecorderBrick::setRecordingForTesting(std::optional<QString> path)
{
    g_fakeRecording = std::move(path);
}

void AudioRecorderBrick::setInputAvailableForTesting(std::optional<bool> available)
{
    g_inputAvailable = available;
}

bool AudioRecorderBrick::inputAvailable()
{
    if (g_inputAvailable)
        return *g_inputAvailable;
    // Without an override, any audio input device counts.
    return !QMediaDevices::audioInputs().isEmpty();
}

QSize AudioRecorderBrick::sizeHint() const
{
    // Recording and Finishing both show the time, so both get the wider hint.
    const bool wide = m_state != State::Idle;
    return QSize(Diameter + (wide ? TimeWidth : 0), Diameter);
}

QRectF AudioRecorderBrick::circleRect() const
{
    // The circle sits at the right edge: at the wide 112 px width it starts at x 64, leaving the
    // 64 px on its left to the time.
    return QRectF(width() - Diameter, (height() - Diameter) / 2.0, Diameter, Diameter);
}

void AudioRecorderBrick::setState(State state)
{
    if (m_state == state)
        return;
    const bool wasWide = m_state != State::Idle;
    m_state = state;
    if (state == State::Recording) {
        m_pulse->start();
        m_tick->start();
    } else {
        m_pulse->stop();
        m_tick->stop();
        // Resetting the phase draws the halo and circle at rest while Finishing.
        m_pulseValue = 0.0;
    }
    // Only a change between Idle and the other two states changes sizeHint(), so only then is the
    // layout asked to measure again.
    if (wasWide != (state != State::Idle))
        updateGeometry();
    update();
    Q_EMIT stateChanged(state);
}

void AudioRecorderBrick::mousePressEvent(QMouseEvent *event)
{
    // Accepting every press, whatever the button or state, keeps the matching release coming to
    // this widget.
    event->accept();
    if (event->button() == Qt::LeftButton && m_state == State::Idle)
        begin();
}

void AudioRecorderBrick::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() == Qt::LeftButton && m_state == State::Recording)
        release();
}

void AudioRecorderBrick::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A hidden button cannot be released, so an open recording is discarded; a Finishing one is
    // left to complete.
    if (m_state == State::Recording)
        cancel();
}

void AudioRecorderBrick::begin()
{
    Haptics::lightImpact();
    // Cleared on every press so an earlier hold's decision cannot carry over.
    m_keep = false;
    m_fake = g_fakeRecording.has_value();
    m_startMs = Clock::nowMs();
    if (m_fake) {
        m_path = *g_fakeRecording;
        setState(State::Recording);
        return;
    }
    const std::optional<RecordingFormat> format = recordingFormat();
    // With no input device or no writable format, fail() returns to Idle and shows the snack bar.
    if (!inputAvailable() || !format) {
        fail();
        return;
    }
    m_path = newRecordingPath(format->suffix);
    // All three are children of this widget and are created anew on every press; dropRecorder()
    // lets them go.
    m_session = new QMediaCaptureSession(this);
    m_input = new QAudioInput(this);
    m_recorder = new QMediaRecorder(this);
    m_session->setAudioInput(m_input);
    m_session->setRecorder(m_recorder);
    m_recorder->setMediaFormat(format->format);
    m_recorder->setQuality(QMediaRecorder::NormalQuality);
    m_recorder->setOutputLocation(QUrl::fromLocalFile(m_path));
    // Any real error discards the recording and reports the microphone as unusable.
    connect(m_recorder, &QMediaRecorder::errorOccurred, this,
            [this](QMediaRecorder::Error error, const QString &) {
                if (error != QMediaRecorder::NoError)
                    fail();
            });
    // Only a stop that follows release() finishes the recording; stops from dropRecorder() never
    // arrive here because it disconnects first.
    connect(m_recorder, &QMediaRecorder::recorderStateChanged, this, [this](QMediaRecorder::RecorderState s) {
        if (s == QMediaRecorder::StoppedState && m_state == State::Finishing)
            onStopped();
    });
    // Set before record() so that a fail() reached while recording starts leaves the brick Idle,
    // with no later switch to Recording.
    setState(State::Recording);
    m_recorder->record();
}

void AudioRecorderBrick::release()
{
    // Decided at release: pressed at 1000 ms and released at 1300 ms gives 300, below 400, so the
    // recording is dropped.
    m_keep = Clock::nowMs() - m_startMs >= MinHoldMs;
    if (m_fake) {
        const QString path = m_path;
        m_path.clear();
        setState(State::Idle);
        // The test path is never deleted and is emitted only for a long enough hold.
        if (m_keep)
            Q_EMIT recordComplete(path);
        return;
    }
    setState(State::Finishing);
    // The file is complete only once the recorder reports that it stopped.
    if (m_recorder)
        m_recorder->stop();
    // Covers a recorder that was already stopped, which emits no state change, and one that
    // reported its stop synchronously; the Finishing check keeps onStopped() from running twice.
    if (m_recorder && m_recorder->recorderState() == QMediaRecorder::StoppedState &&
        m_state == State::Finishing)
        onStopped();
}

void AudioRecorderBrick::onStopped()
{
    QString path = m_path;
    // The recorder's own location is preferred because the file it wrote may differ from the one
    // requested.
    if (m_recorder && !m_recorder->actualLocation().isEmpty())
        path = m_recorder->actualLocation().toLocalFile();
    dropRecorder();
    m_path.clear();
    // An empty or missing file counts as nothing recorded.
    const bool written = QFileInfo(path).isFile() && QFileInfo(path).size() > 0;
    const bool keep = m_keep && written;
    if (!keep && !path.isEmpty())
        QFile::remove(path);
    // Idle is set before recordComplete is emitted, so receivers see a finished brick.
    setState(State::Idle);
    if (keep)
        Q_EMIT recordComplete(path);
    else if (m_keep)
        // Held long enough, yet the recorder captured nothing: the microphone did not deliver.
        showUnavailable();
}

void AudioRecorderBrick::cancel()
{
    m_keep = false;
    // The test path belongs to the caller and is only forgotten, not deleted.
    if (m_fake) {
        m_path.clear();
        setState(State::Idle);
        return;
    }
    // Same location rule as onStopped(); with no recorder the requested path is deleted.
    const QString path = m_recorder && !m_recorder->actualLocation().isEmpty()
                             ? m_recorder->actualLocation().toLocalFile()
                             : m_path;
    dropRecorder();
    m_path.clear();
    if (!path.isEmpty())
        QFile::remove(path);
    setState(State::Idle);
}

void AudioRecorderBrick::fail()
{
    cancel();
    showUnavailable();
}

void AudioRecorderBrick::showUnavailable()
{
    // Falls back to the top-level window when no page was set or the page has been destroyed,
    // which nulls the QPointer.
    QWidget *page = m_page ? m_page.data() : window();
    SnackBar::show(page, UnavailableText, SnackBar::Kind::Error);
}

void AudioRecorderBrick::dropRecorder()
{
    if (m_recorder) {
        // Disconnecting before stop() keeps that stop and any late error from reaching onStopped()
        // or fail().
        m_recorder->disconnect(this);
        if (m_recorder->recorderState() != QMediaRecorder::StoppedState)
            m_recorder->stop();
        // Deferred because this can run inside the recorder's own errorOccurred emission, where
        // deleting it at once would destroy the object still emitting.
        m_recorder->deleteLater();
    }
    if (m_input)
        m_input->deleteLater();
    if (m_session)
        m_session->deleteLater();
    m_recorder = nullptr;
    m_input = nullptr;
    m_session = nullptr;
}

void AudioRecorderBrick::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circle = circleRect();
    const bool active = m_state != State::Idle;

    if (active) {
        // A soft red capsule behind the time and the circle, breathing with the pulse.
        QColor halo = kRed;
        // m_pulseValue runs from 0 to 1, so the halo alpha rises from 0.12 to 0.22 at mid-beat and
        // falls back.
        halo.setAlphaF(float(0.12 + 0.10 * qSin(m_pulseValue * M_PI)));
        p.setPen(Qt::NoPen);
        p.setBrush(halo);
        p.drawRoundedRect(QRectF(rect()), Diameter / 2.0, Diameter / 2.0);

        const QRectF timeArea(0, 0, width() - Diameter, height());
        const QRectF dot(timeArea.left() + 12, timeArea.center().y() - 4, 8, 8);
        QColor dotColor = kRed;
        // The dot is fully opaque at the start and end of a beat and fades to 0.45 at mid-beat,
        // against the halo's rhythm.
        dotColor.setAlphaF(float(0.45 + 0.55 * qAbs(qCos(m_pulseValue * M_PI))));
        p.setBrush(dotColor);
        p.drawEllipse(dot);
        p.setPen(kRed);
        p.setFont(Fonts::inter(13, QFont::DemiBold));
        // The text starts 6 px right of the dot, which ends 20 px from the left, so at x 26.
        p.drawText(timeArea.adjusted(dot.right() - timeArea.left() + 6, 0, 0, 0),
                   Qt::AlignVCenter | Qt::AlignLeft, formatElapsed(elapsedMs()));
    }

    // The circle shrinks a little and grows back with each beat while recording.
    const qreal inset = active ? 2.5 * qSin(m_pulseValue * M_PI) : 0.0;
    p.setPen(Qt::NoPen);
    // Amber when idle, red through both Recording and Finishing.
    p.setBrush(active ? kRed : kAmber);
    p.drawEllipse(circle.adjusted(inset, inset, -inset, -inset));
    Icons::draw(p,
                QRectF(circle.center() - QPointF(IconSize / 2.0, IconSize / 2.0), QSizeF(IconSize, IconSize)),
                QStringLiteral("mic"), Qt::white);
}
