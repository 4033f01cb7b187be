// The foreign-movie plugin: Qt Multimedia's player with a video sink and no
// audio output, each frame handed over as a picture.
#include <QMediaPlayer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

#include "ventrix/frontend/qt/foreign_movie.h"

namespace kelvra::ventrix::frontend::qt {
namespace {

class MultimediaMovie final : public ForeignMovie {
public:
    explicit MultimediaMovie(const char* hostPath) {
        m_player.setVideoSink(&m_sink);
        QObject::connect(&m_sink, &QVideoSink::videoFrameChanged, &m_sink, [this](const QVideoFrame& frame) {
            const QImage picture = frame.toImage();
            if (!picture.isNull() && onFrame) onFrame(picture);
        });
        QObject::connect(&m_player, &QMediaPlayer::mediaStatusChanged, &m_player,
                         [this](QMediaPlayer::MediaStatus status) {
                             if (status == QMediaPlayer::EndOfMedia && onEnded) onEnded();
                             if (status == QMediaPlayer::InvalidMedia) fail();
                         });
        QObject::connect(&m_player, &QMediaPlayer::errorOccurred, &m_player,
                         [this](QMediaPlayer::Error error, const QString&) {
                             if (error != QMediaPlayer::NoError) fail();
                         });
        m_player.setSource(QUrl::fromLocalFile(QString::fromStdString(hostPath)));
    }

    void play() override { m_player.play(); }
    void stop() override { m_player.stop(); }

private:
    void fail() {
        if (m_failed) return;
        m_failed = true;
        if (onFailed) onFailed();
    }

    QVideoSink m_sink;
    QMediaPlayer m_player;
    bool m_failed = false;
};

}  // namespace
}  // namespace kelvra::ventrix::frontend::qt

extern "C" __attribute__((visibility("default"))) kelvra::ventrix::frontend::qt::ForeignMovie* ventrix_open_foreign_movie(
    const char* hostPath) {
    // The FFmpeg backend needs no system media framework plugins; a user's
    // own choice of backend stays.
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    return new kelvra::ventrix::frontend::qt::MultimediaMovie(hostPath);
}
