#pragma once

#include <QDialog>
#include <QImage>
#include <QString>

class QCamera;
class QImageCapture;
class QLabel;
class QMediaCaptureSession;
class QPushButton;
class QVideoFrame;
class QVideoSink;

// A small photo booth: the camera's live picture, "촬영" to take a photo and "취소". The photo is
// saved as a JPEG in the temporary directory; capturedPath() holds it once the dialog is accepted.
// Without a camera (or when it fails) it shows a note and only "취소" works.
class CameraCaptureDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CameraCaptureDialog(QWidget *parent = nullptr);
    ~CameraCaptureDialog() override;

    QString capturedPath() const { return m_capturedPath; }
    bool hasCamera() const { return m_camera != nullptr; }
    QString noteText() const;

    // Where the next photo goes: the temporary directory, "camera_" + local time + ".jpg".
    static QString newPhotoPath();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    class Preview;

    void startCamera();
    void showNote(const QString &text);
    void takePhoto();
    void onFrame(const QVideoFrame &frame);

    Preview *m_preview;
    QLabel *m_note;
    QPushButton *m_shoot;
    QPushButton *m_cancel;
    QMediaCaptureSession *m_session = nullptr;
    QCamera *m_camera = nullptr;
    QImageCapture *m_capture = nullptr;
    QVideoSink *m_sink = nullptr;
    QString m_capturedPath;
};
