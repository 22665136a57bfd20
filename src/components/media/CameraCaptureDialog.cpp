/*
 * Shows a live camera picture and saves one still photo as a JPEG in the temp directory.
 * startCamera joins the preferred camera, a QImageCapture and a QVideoSink in a
 * QMediaCaptureSession. Each frame from the sink becomes an image that the Preview paints, and the
 * shoot button follows the capture's readiness. A saved file's path is stored in m_capturedPath
 * before the dialog accepts. When embedded in a parent, the dialog covers that parent and follows
 * its resizes, and any failure shows a note under the picture.
 */
#include "components/media/CameraCaptureDialog.h"
#include "ui/MirelDialog.h"

#include "core/AppPaths.h"
#include "platform/Haptics.h"
#include "ui/Fonts.h"

#include <QCamera>
#include <QCameraDevice>
#include <QDateTime>
#include <QDir>
#include <QHBoxLayout>
#include <QImageCapture>
#include <QLabel>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>

namespace {

// The primary button is amber and turns grey when disabled; the secondary one is transparent with
// a faint hover.
QString buttonStyle(bool primary)
{
    return primary ? QStringLiteral("QPushButton { background: #FFC107; color: black; border: none;"
                                    " border-radius: 16px; padding: 8px 22px; min-height: 16px; }"
                                    "QPushButton:disabled { background: #5A5A5A; color: #9E9E9E; }")
                   : QStringLiteral("QPushButton { background: transparent; color: white; border: none;"
                                    " border-radius: 16px; padding: 8px 18px; min-height: 16px; }"
                                    "QPushButton:hover { background: rgba(255, 255, 255, 0.1); }");
}

QCameraDevice preferredCamera()
{
    // The rear camera is preferred where a machine tells camera positions; otherwise the default.
    for (const QCameraDevice &device : QMediaDevices::videoInputs()) {
        if (device.position() == QCameraDevice::BackFace)
            return device;
    }
    // With no camera at all, the default device is null, and startCamera shows a note instead of
    // starting.
    return QMediaDevices::defaultVideoInput();
}
} // namespace

// The live picture, scaled to fit without distortion, on black.
class CameraCaptureDialog::Preview : public QWidget
{
public:
    explicit Preview(QWidget *parent) : QWidget(parent) { setMinimumSize(320, 240); }
    // Replaced on every frame by onFrame; it stays null until the first frame arrives.
    QImage frame;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
        if (frame.isNull())
            return;
        // Example: a 400x300 widget and a 1280x720 frame give a scale of min(0.3125, 0.417) =
        // 0.3125. That yields a 400x225 picture, centred with black bands above and below.
        const qreal scale = qMin(qreal(width()) / frame.width(), qreal(height()) / frame.height());
        QRect target(0, 0, qRound(frame.width() * scale), qRound(frame.height() * scale));
        target.moveCenter(rect().center());
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, frame);
    }
};

// Qt::SubWindow is chosen from the given parent, while the widget actually used as parent is
// whatever MirelDialog::overlayHost returns for it.
CameraCaptureDialog::CameraCaptureDialog(QWidget *parent)
    // Drawn inside the window over the page, like every dialog of the app, not as a window of its own.
    : QDialog(MirelDialog::overlayHost(parent), parent ? Qt::SubWindow : Qt::Dialog),
      m_preview(new Preview(this)), m_note(new QLabel(this)),
      m_shoot(new QPushButton(QStringLiteral("촬영"), this)),
      m_cancel(new QPushButton(QStringLiteral("취소"), this))
{
    setObjectName(QStringLiteral("cameraCaptureDialog"));
    setWindowTitle(QStringLiteral("사진 촬영"));
    setModal(true);
    setAutoFillBackground(true);
    QPalette dark = palette();
    dark.setColor(QPalette::Window, QColor(0x1A, 0x1A, 0x1A));
    dark.setColor(QPalette::WindowText, Qt::white);
    setPalette(dark);

    m_preview->setObjectName(QStringLiteral("cameraPreview"));
    m_note->setObjectName(QStringLiteral("cameraNote"));
    m_note->setAlignment(Qt::AlignCenter);
    m_note->setWordWrap(true);
    m_note->setFont(Fonts::inter(14));
    m_note->setStyleSheet(QStringLiteral("color: white;"));
    m_note->hide();

    m_shoot->setObjectName(QStringLiteral("cameraShoot"));
    m_cancel->setObjectName(QStringLiteral("cameraCancel"));
    for (QPushButton *button : {m_shoot, m_cancel}) {
        button->setFont(Fonts::inter(14, QFont::DemiBold));
        button->setCursor(Qt::PointingHandCursor);
        // No auto-default, so a focused button is not pressed by Return.
        button->setAutoDefault(false);
    }
    m_shoot->setStyleSheet(buttonStyle(true));
    m_cancel->setStyleSheet(buttonStyle(false));
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_shoot, &QPushButton::clicked, this, &CameraCaptureDialog::takePhoto);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_shoot);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    layout->addWidget(m_preview, 1);
    layout->addWidget(m_note);
    layout->addLayout(buttons);
    resize(480, 420);
    if (parentWidget())
        parentWidget()->installEventFilter(this);

    // Started last, because startCamera disables m_shoot and connects to it, so the buttons must
    // already exist.
    startCamera();
}

bool CameraCaptureDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Only an embedded dialog follows the host's size; as a window it keeps its own size.
    if (watched == parentWidget() && event->type() == QEvent::Resize && !isWindow())
        setGeometry(parentWidget()->rect());
    return QDialog::eventFilter(watched, event);
}

void CameraCaptureDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!isWindow() && parentWidget()) {
        // The whole page: the booth is a full-page dark panel over it.
        setGeometry(parentWidget()->rect());
        raise();
        m_cancel->setFocus(Qt::OtherFocusReason);
    }
}

CameraCaptureDialog::~CameraCaptureDialog()
{
    // The session, camera, capture and sink are children of the dialog and are deleted with it;
    // the camera is stopped first.
    if (m_camera)
        m_camera->stop();
}

QString CameraCaptureDialog::noteText() const
{
    // isVisibleTo(this) reports the note as shown even while the dialog itself is hidden.
    return m_note->isVisibleTo(this) ? m_note->text() : QString();
}

QString CameraCaptureDialog::newPhotoPath()
{
    // The milliseconds in the stamp keep two shots taken within one second from sharing a name.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss_zzz"));
    return QDir(AppPaths::tempDir()).filePath(QStringLiteral("camera_%1.jpg").arg(stamp));
}

void CameraCaptureDialog::startCamera()
{
    const QCameraDevice device = preferredCamera();
    if (device.isNull()) {
        showNote(QStringLiteral("카메라를 찾을 수 없습니다."));
        return;
    }
    m_session = new QMediaCaptureSession(this);
    m_camera = new QCamera(device, this);
    m_capture = new QImageCapture(this);
    m_capture->setFileFormat(QImageCapture::JPEG);
    m_sink = new QVideoSink(this);
    m_session->setCamera(m_camera);
    m_session->setImageCapture(m_capture);
    // The session routes the camera's picture both to the image capture and to the sink that feeds
    // the preview.
    m_session->setVideoSink(m_sink);

    connect(m_sink, &QVideoSink::videoFrameChanged, this, &CameraCaptureDialog::onFrame);
    connect(m_camera, &QCamera::errorOccurred, this, [this](QCamera::Error error, const QString &) {
        if (error != QCamera::NoError)
            showNote(QStringLiteral("카메라를 사용할 수 없습니다."));
    });
    // The shoot button follows the capture's readiness. It starts disabled below until the camera
    // first reports ready.
    connect(m_capture, &QImageCapture::readyForCaptureChanged, m_shoot, &QWidget::setEnabled);
    connect(m_capture, &QImageCapture::imageSaved, this, [this](int, const QString &fileName) {
        // The saved file's path is kept for the caller before accept closes the dialog.
        m_capturedPath = fileName;
        accept();
    });
    connect(m_capture, &QImageCapture::errorOccurred, this,
            [this](int, QImageCapture::Error, const QString &) {
                showNote(QStringLiteral("사진을 저장하지 못했습니다."));
                // After a failed save, the button is enabled again only if the capture can take
                // another photo.
                m_shoot->setEnabled(m_capture->isReadyForCapture());
            });
    m_shoot->setEnabled(false);
    m_camera->start();
}

void CameraCaptureDialog::showNote(const QString &text)
{
    m_note->setText(text);
    m_note->show();
    // The shoot button stays usable only while a capture exists and the camera is running.
    if (!m_capture || !m_camera || !m_camera->isActive())
        m_shoot->setEnabled(false);
}

void CameraCaptureDialog::takePhoto()
{
    if (!m_capture || !m_capture->isReadyForCapture())
        return;
    Haptics::mediumImpact();
    // Disabled until imageSaved accepts or the error handler enables it again, so one press makes
    // one photo.
    m_shoot->setEnabled(false);
    m_capture->captureToFile(newPhotoPath());
}

void CameraCaptureDialog::onFrame(const QVideoFrame &frame)
{
    // Each frame is converted to a QImage, and then the preview repaints.
    m_preview->frame = frame.toImage();
    m_preview->update();
}
