/*
 * Plays one local audio file inside a fixed-height card with a round play/pause button, a seek
 * track and a time line, all painted by hand. ensurePlayer makes a QMediaPlayer and its
 * QAudioOutput on demand, either after the card is shown or when play is asked for. releasePlayer
 * tears them down on hide, on a player error or on destruction. The player's signals feed
 * m_durationMs and m_positionMs and trigger repaints. A non-empty m_note disables everything, and
 * a file-scope pointer to the playing card lets play pause any other card first.
 */
#include "components/media/AudioPlayerCard.h"

#include "core/AppPaths.h"
#include "platform/Haptics.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/ThemeStyle.h"

#include <QAudioOutput>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QUrl>

namespace {
// Fill of the button and the progress bar while the card can play.
const QColor kAmber(0xFF, 0xC1, 0x07);

// The card that plays now; starting another one pauses it.
QPointer<AudioPlayerCard> g_playing;

// Example: "clip.m4a" becomes a path inside AppPaths::dataDir(), while "a/clip.m4a" and an empty
// path are returned unchanged.
QString resolved(const QString &path)
{
    // A bare name is a file in the data directory, as for the other media items.
    if (!path.isEmpty() && !path.contains(QLatin1Char('/')) && !path.contains(QLatin1Char('\\')))
        return QDir(AppPaths::dataDir()).filePath(path);
    return path;
}
} // namespace

// An empty or missing path gives a note at once. That makes isAvailable false, so ensurePlayer
// never creates a player.
AudioPlayerCard::AudioPlayerCard(QString path, QWidget *parent) : QWidget(parent), m_path(resolved(path))
{
    setObjectName(QStringLiteral("audioPlayerCard"));
    setSizePolicy(QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed));
    setFocusPolicy(Qt::TabFocus);
    if (!QFileInfo(m_path).isFile())
        setNote(MissingText);
}

AudioPlayerCard::~AudioPlayerCard()
{
    releasePlayer();
}

bool AudioPlayerCard::isPlaying() const
{
    return m_player && m_player->playbackState() == QMediaPlayer::PlayingState;
}

QString AudioPlayerCard::formatDuration(qint64 ms)
{
    if (ms < 0)
        return QStringLiteral("-:--");
    const qint64 seconds = ms / 1000;
    // Example: 125000 ms is 125 s, which gives "2:05"; 3725000 ms gives "62:05", because minutes
    // are not wrapped into hours.
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString AudioPlayerCard::timeText() const
{
    if (!isAvailable())
        return m_note;
    return formatDuration(m_positionMs) + QStringLiteral(" / ") + formatDuration(m_durationMs);
}

QRectF AudioPlayerCard::buttonRect() const
{
    return QRectF(0, (height() - ButtonSize) / 2.0, ButtonSize, ButtonSize);
}

QRectF AudioPlayerCard::trackRect() const
{
    const qreal left = ButtonSize + Gap;
    return QRectF(left, 12, qMax<qreal>(0, width() - left), TrackHeight);
}

void AudioPlayerCard::setNote(const QString &note)
{
    m_note = note;
    setCursor(note.isEmpty() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void AudioPlayerCard::ensurePlayer()
{
    if (m_player || !isAvailable())
        return;
    m_player = new QMediaPlayer(this);
    m_output = new QAudioOutput(this);
    m_player->setAudioOutput(m_output);
    // Non-positive durations are ignored, so durationMs stays -1 and the track cannot be seeked
    // until a real length arrives.
    connect(m_player, &QMediaPlayer::durationChanged, this, [this](qint64 ms) {
        if (ms <= 0)
            return;
        m_durationMs = ms;
        update();
        Q_EMIT durationKnown(ms);
    });
    connect(m_player, &QMediaPlayer::positionChanged, this, [this](qint64 ms) {
        m_positionMs = ms;
        update();
    });
    connect(m_player, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState state) {
        update();
        Q_EMIT playingChanged(state == QMediaPlayer::PlayingState);
    });
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        if (status == QMediaPlayer::EndOfMedia) {
            // Back to the start, ready to play again.
            m_positionMs = 0;
            if (m_player)
                m_player->setPosition(0);
            update();
        } else if (status == QMediaPlayer::InvalidMedia) {
            setNote(BrokenText);
        }
    });
    connect(m_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error error, const QString &) {
        if (error == QMediaPlayer::NoError)
            return;
        setNote(BrokenText);
        // The player goes once the signal has been delivered to everyone.
        QTimer::singleShot(0, this, [this]() { releasePlayer(); });
    });
    // Setting the source starts loading, and durationChanged reports the length once the player
    // knows it.
    m_player->setSource(QUrl::fromLocalFile(m_path));
}

void AudioPlayerCard::releasePlayer()
{
    if (g_playing == this)
        g_playing = nullptr;
    if (!m_player)
        return;
    // Read before disconnecting. After disconnect(this), no playbackStateChanged reaches the card,
    // so the false is emitted by hand below.
    const bool wasPlaying = isPlaying();
    m_player->disconnect(this);
    m_player->stop();
    m_player->deleteLater();
    m_output->deleteLater();
    m_player = nullptr;
    m_output = nullptr;
    m_positionMs = 0;
    update();
    if (wasPlaying)
        Q_EMIT playingChanged(false);
}

void AudioPlayerCard::play()
{
    if (!isAvailable())
        return;
    // g_playing is a QPointer, so a card that was destroyed reads as null here.
    if (g_playing && g_playing != this)
        g_playing->pause();
    g_playing = this;
    ensurePlayer();
    // Playing may be asked for while the file is still loading; the player starts once it can.
    if (m_player)
        m_player->play();
}

void AudioPlayerCard::pause()
{
    if (m_player)
        m_player->pause();
}

void AudioPlayerCard::togglePlayback()
{
    if (isPlaying())
        pause();
    else
        play();
}

void AudioPlayerCard::seek(qint64 ms)
{
    if (!m_player || m_durationMs <= 0)
        return;
    // Example: with a 60000 ms duration, a request for 70000 lands at 60000 and one for -5 lands
    // at 0.
    m_positionMs = qBound<qint64>(0, ms, m_durationMs);
    m_player->setPosition(m_positionMs);
    update();
}

void AudioPlayerCard::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The duration is learnt once the card is on screen, after the event that showed it.
    if (!m_player && isAvailable())
        QTimer::singleShot(0, this, [this]() {
            // The deferred call checks visibility again, in case the card was hidden before it
            // ran.
            if (isVisible())
                ensurePlayer();
        });
}

void AudioPlayerCard::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A hidden card holds no player. The known duration is kept, while the position goes back to
    // 0.
    releasePlayer();
}

void AudioPlayerCard::mousePressEvent(QMouseEvent *event)
{
    // A click needs both the press and the release on the button, and this flag remembers the
    // press.
    m_pressedButton =
        event->button() == Qt::LeftButton && isAvailable() && buttonRect().contains(event->position());
    if (event->button() == Qt::LeftButton && isAvailable() && m_durationMs > 0) {
        // The 4-pixel track gets a hit area 10 pixels taller above and below. Example: with a hit
        // area from x 52 that is 200 wide, a press at x 152 gives t 0.5, so a 90000 ms file seeks
        // to 45000.
        const QRectF hit = trackRect().adjusted(0, -10, 0, 10);
        if (hit.contains(event->position())) {
            const qreal t = (event->position().x() - hit.left()) / qMax<qreal>(1, hit.width());
            seek(qRound64(t * m_durationMs));
        }
    }
    event->accept();
}

void AudioPlayerCard::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = m_pressedButton && buttonRect().contains(event->position());
    m_pressedButton = false;
    event->accept();
    if (click) {
        Haptics::lightImpact();
        togglePlayback();
    }
}

void AudioPlayerCard::keyPressEvent(QKeyEvent *event)
{
    // Space, Return and Enter toggle playback while the card has keyboard focus.
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        togglePlayback();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AudioPlayerCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const MirelTheme theme = ThemeStyle::themeOf(palette());
    const bool enabled = isAvailable();
    const QColor muted = theme.dark ? QColor(0x5A, 0x5A, 0x5E) : QColor(0xC7, 0xC7, 0xCC);

    const QRectF button = buttonRect();
    p.setPen(Qt::NoPen);
    p.setBrush(enabled ? kAmber : muted);
    p.drawEllipse(button);
    const QString icon = !enabled      ? QStringLiteral("mic_off")
                         : isPlaying() ? QStringLiteral("pause")
                                       : QStringLiteral("play_arrow");
    Icons::draw(p, button.adjusted(8, 8, -8, -8), icon, Qt::white);

    const QRectF track = trackRect();
    QColor rail = theme.dark ? QColor(255, 255, 255, 40) : QColor(0, 0, 0, 25);
    p.setBrush(rail);
    p.drawRoundedRect(track, TrackHeight / 2.0, TrackHeight / 2.0);
    // Nothing is filled at position 0. Otherwise the fill is at least TrackHeight wide, a round
    // dot rather than a sliver.
    if (enabled && m_durationMs > 0 && m_positionMs > 0) {
        const qreal t = qBound(0.0, qreal(m_positionMs) / qreal(m_durationMs), 1.0);
        QRectF done = track;
        done.setWidth(qMax<qreal>(TrackHeight, track.width() * t));
        p.setBrush(kAmber);
        p.drawRoundedRect(done, TrackHeight / 2.0, TrackHeight / 2.0);
    }

    p.setFont(Fonts::inter(12, enabled ? QFont::Medium : QFont::Normal));
    p.setPen(theme.bodySmall);
    const QRectF textArea(track.left(), track.bottom() + 6, track.width(), height() - track.bottom() - 6);
    // The time or the note below the track is cut with an ellipsis to the track width.
    const QString text = p.fontMetrics().elidedText(timeText(), Qt::ElideRight, int(textArea.width()));
    p.drawText(textArea, Qt::AlignLeft | Qt::AlignTop, text);
}
