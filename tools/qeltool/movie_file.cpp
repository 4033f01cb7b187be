// Loading a movie for qeltool (see movie_file.h).
#include "tools/qeltool/movie_file.h"

#include <string>

#include "common/base/file_io.h"
#include "qellib/avi_reader.h"

namespace kelvra::tools::qeltool {

// Reads the file whole before parsing it, and the returned MovieFile keeps those bytes next to the
// reader's info, so the chunk offsets in info.video stay valid for frame() slicing.
kelvra::Result<MovieFile> loadMovie(const std::filesystem::path& path) {
    auto bytes = kelvra::readWholeFile(path);
    if (!bytes) return bytes.error();
    auto info = qellib::readQelAvi(*bytes);
    if (!info) {
        std::string message = path.string();
        // One apostrophe is put at the front and one after the name, giving messages such as
        // 'clip.avi' is not a Qel movie: followed by the reader's reason.
        message.insert(0, 1, '\'');
        message += "' is not a Qel movie: ";
        message += info.error().message;
        return kelvra::makeError(std::move(message));
    }
    return MovieFile{std::move(*bytes), std::move(*info)};
}

}  // namespace kelvra::tools::qeltool
