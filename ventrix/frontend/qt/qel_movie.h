// A Qel movie for the movie window: the movie library reads and paces it
// (sound on SDL2 when a device opens, silent otherwise) and the decompressor
// front end draws each shown frame as 32-bit RGB into a picture.
#pragma once

#include <memory>
#include <string>

#include <QImage>

namespace kelvra::ventrix::frontend::qt {

class QelMovie {
public:
    // Null when the file is not a Qel movie the library can read, or the
    // decompressor cannot be set up for it; `why` then says what failed.
    static std::unique_ptr<QelMovie> open(const std::string& hostPath, std::string& why);
    ~QelMovie();
    QelMovie(const QelMovie&) = delete;
    QelMovie& operator=(const QelMovie&) = delete;

    enum class Step {
        Shown,    // a new picture is in frame()
        Skipped,  // the frame was late: decoded quickly, not drawn
        Ended,    // the stream ran out
        Failed,   // a frame was refused or could not be decoded
    };
    // Waits until the next frame is due and presents it.
    Step step();

    QSize size() const { return m_frame.size(); }
    const QImage& frame() const { return m_frame; }

private:
    struct Parts;
    explicit QelMovie(std::unique_ptr<Parts> parts);

    std::unique_ptr<Parts> m_parts;
    QImage m_frame;
};

}  // namespace kelvra::ventrix::frontend::qt
