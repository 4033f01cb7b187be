// Qel movies through the movie library and the decompressor front end.
#include "ventrix/frontend/qt/qel_movie.h"

#include "qellib/qd_movie.h"
#include "qellib/qel_decompressor.h"
#include "qellib/qel_stream_handler.h"

namespace kelvra::ventrix::frontend::qt {
namespace {

// Output mode 5: one 32-bit pixel, 0x00RRGGBB, the layout of QImage::Format_RGB32.
constexpr std::uint32_t kModeRgb32 = 5;
constexpr std::uint32_t kFullSaturation = 255;

// Receives frames through the showFrame override. A decode-only request is decompressed but never
// drawn, and that is how step tells a late frame from a shown one.
class FramePresenter final : public QDMOVIE {
public:
    int showFrame(int flags) override {
        const bool quick = (flags & kShowDecodeOnly) != 0;
        if (DecompressQD(decoder, pFrameData, quick ? 1 : 0) == 0) {
            failed = true;
            // failed is read by step after play returns, which turns it into Step::Failed.
            return 0;
        }
        if (!quick && DrawFrameQD(decoder, picture->bits(), 0, 0) == 0) {
            failed = true;
            return 0;
        }
        // drawn is true only after a frame was drawn into the picture, so step can tell Shown from
        // Skipped.
        drawn = !quick;
        return 1;
    }

    void* decoder = nullptr;
    QImage* picture = nullptr;
    bool drawn = false;
    bool failed = false;
};

}  // namespace

// The destructor drops the presenter, then the decoder it points at. The handler is declared
// first, so it is destroyed last and outlives the presenter that refers to it.
struct QelMovie::Parts {
    ~Parts() {
        presenter.reset();
        if (decoder != nullptr) DestroyQelDecompressor(decoder);
    }
    __QELSTREAMHANDLER handler;
    std::unique_ptr<FramePresenter> presenter = std::make_unique<FramePresenter>();
    void* decoder = nullptr;
};

// Each early return drops parts, whose destructor releases whatever had been created by then.
std::unique_ptr<QelMovie> QelMovie::open(const std::string& hostPath, std::string& why) {
    auto parts = std::make_unique<Parts>();
    if (parts->handler.initStreamer(hostPath.c_str(), 0) == 0) {
        why = parts->handler.errorText();
        return nullptr;
    }
    const __STREAMHANDLER& h = parts->handler;
    // A stream with no video flag or no frames is refused before any decoder is sized from its
    // width and height.
    if ((h.dwFlags & __STREAMHANDLER::kFlagVideo) == 0 || h.nFrames == 0) {
        why = "the movie has no pictures";
        return nullptr;
    }
    parts->decoder = CreateQelDecompressor(h.nWidth, h.nHeight, kModeRgb32, nullptr, 0, 0xFF0000, 0xFF00,
                                                     0xFF, kFullSaturation, h.nVersion);
    if (parts->decoder == nullptr) {
        why = "the decompressor refused the movie: " + qellib::describeDecompressorError(GetLastErrorQD());
        return nullptr;
    }
    FramePresenter& presenter = *parts->presenter;
    presenter.pHandler = &parts->handler;
    // Sound on the library's own SDL2 device; a movie plays silently when none opens.
    if (presenter.init(reinterpret_cast<void*>(1), reinterpret_cast<void*>(1), &parts->handler, 0) == 0 &&
        presenter.init(nullptr, nullptr, &parts->handler, 0) == 0) {
        why = "the movie cannot be played";
        return nullptr;
    }
    // The picture lives inside the heap-allocated movie, so its address stays fixed. The presenter
    // is handed that address only once the movie owns the picture.
    std::unique_ptr<QelMovie> movie(new QelMovie(std::move(parts)));
    movie->m_frame = QImage(static_cast<int>(h.nWidth), static_cast<int>(h.nHeight), QImage::Format_RGB32);
    // Black until the first frame is drawn.
    movie->m_frame.fill(Qt::black);
    movie->m_parts->presenter->decoder = movie->m_parts->decoder;
    movie->m_parts->presenter->picture = &movie->m_frame;
    return movie;
}

QelMovie::QelMovie(std::unique_ptr<Parts> parts) : m_parts(std::move(parts)) {}
QelMovie::~QelMovie() = default;

// drawn is cleared first, so a frame that was only decoded reads as Skipped. Failure is checked
// before the end, so a bad last frame still reports Failed.
QelMovie::Step QelMovie::step() {
    FramePresenter& presenter = *m_parts->presenter;
    presenter.drawn = false;
    presenter.play(1);
    if (presenter.failed || presenter.nEndState == QDMOVIE::kEndBadFrame) return Step::Failed;
    if (presenter.nEndState == QDMOVIE::kEndFinished) return Step::Ended;
    return presenter.drawn ? Step::Shown : Step::Skipped;
}

}  // namespace kelvra::ventrix::frontend::qt
