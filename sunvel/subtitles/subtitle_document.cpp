// The subtitle document the editor works on and the player reads: the code behind
// subtitle_document.h.
#include "sunvel/subtitles/subtitle_document.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace kelvra::sunvel::subtitles {

namespace {

// Size of the stack buffer copyChunkData moves bytes through: a 10000-byte chunk goes across as
// pieces of 4096, 4096 and 1808 bytes.
constexpr std::size_t kCopyPiece = 4096;
// Marks that no language is selected yet, between openAndList and the first successful
// selectLanguage; selectLanguage and save both compare against it.
constexpr FourCC kLoadingLanguage = {0, 0, 0, 0};

// The two messages keep their own words; what we know beyond them follows
// on lines of its own.
Error notValidSubtitleFile(const std::string& name, const std::string& detail = {}) {
    std::string message = name + " is not valid subtitle file.";
    if (!detail.empty()) message += "\n" + detail;
    return makeError(std::move(message));
}

Error writeFailed(const std::string& target, const std::string& detail) {
    return makeError("Write failed on file " + target + ". (Read-only?)\n" + detail);
}

std::string bytesText(std::uint64_t count) { return std::to_string(count) + (count == 1 ? " byte" : " bytes"); }

// All four characters go between the quotes, including any zero bytes a short code is padded with.
std::string quoted(const FourCC& code) {
    std::string out(1, '\'');
    out.append(code.data(), code.size());
    out += '\'';
    return out;
}

// The name of a fresh, empty file next to the target, so that renaming it
// over the target never crosses a file system.
Result<std::string> createTemporaryNextTo(const std::string& target) {
    // A bare file name has no parent, so the current directory stands in for it.
    std::filesystem::path dir = std::filesystem::path(target).parent_path();
    if (dir.empty()) dir = ".";
    // mkstemp replaces the trailing XXXXXX in place, so pattern ends up holding the created file's
    // name.
    std::string pattern = (dir / "subtitleXXXXXX").string();
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) return writeFailed(target, std::string("Cannot create a temporary file: ") + std::strerror(errno) + ".");
    ::close(fd);
    return pattern;
}

mode_t modeForNewFile() {
    // The mask can only be read by setting it: umask(0) returns the old mask and the next line
    // puts it back. With a mask of 022 a new file gets 0644.
    mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

// Makes a completed rename survive a crash of the machine.
void syncDirectoryOf(const std::string& path) {
    std::filesystem::path dir = std::filesystem::path(path).parent_path();
    if (dir.empty()) dir = ".";
    // A directory that cannot be opened is skipped silently; the rename has already happened by
    // then.
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

Status copyChunkData(ChunkFile& from, const ChunkHeader& chunk, ChunkFile& to) {
    // Skips the chunk's 8-byte id and size header, so the copy starts at its data.
    if (auto ok = from.seek(chunk.start + 8); !ok) return ok;
    if (auto ok = to.beginChunk(chunk.id); !ok) return ok;
    std::uint8_t piece[kCopyPiece];
    std::uint64_t left = chunk.size;
    while (left > 0) {
        // The last piece is whatever is left, so left reaches exactly zero.
        std::size_t want = left < kCopyPiece ? static_cast<std::size_t>(left) : kCopyPiece;
        auto got = from.read(piece, want);
        if (!got) return got.error();
        // A short piece would silently cut a language the user never touched.
        if (*got != want) return makeError(from.name() + ": language chunk " + quoted(chunk.id) + " ends early");
        if (auto ok = to.write(piece, want); !ok) return ok;
        left -= want;
    }
    return to.endChunk();
}

}  // namespace

SubtitleDocument::EditorHold::EditorHold(SubtitleDocument& document) : m_document(document) {
    // A nested step on the same thread leaves m_took false, so only the outermost hold acquires
    // and, in the destructor, releases.
    if (m_document.m_held) return;
    m_document.takeSemaphore();
    m_document.m_held = true;
    // Any editor step may rewrite the list, so the player is told to look again on its next lock.
    m_document.m_changedForPlayer = true;
    m_took = true;
}

SubtitleDocument::EditorHold::~EditorHold() {
    if (!m_took) return;
    // Cleared before the release, so Held is never true while another thread owns the semaphore.
    m_document.m_held = false;
    m_document.releaseSemaphore();
}

std::string SubtitleDocument::editorTitle() const {
    // Neither untitled nor with an open file: there is no document, so only the prefix is shown.
    if (!m_untitled && !m_file.isOpen()) return kEditorTitle;
    std::string name = m_untitled ? kUntitledName : std::filesystem::path(m_fileName).filename().string();
    std::string code(m_currentLanguage.data(), 4);
    // A code shorter than four characters is shown without its zero padding.
    code = code.substr(0, code.find('\0'));
    return kEditorTitle + name + " [" + code + "]";
}

void SubtitleDocument::takeSemaphore() { m_semaphore.acquire(); }
void SubtitleDocument::releaseSemaphore() { m_semaphore.release(); }

Status SubtitleDocument::openLangGroup(const std::string& name) {
    // The previous file is closed first; a failure to close it is ignored.
    if (m_file.isOpen()) (void)m_file.close();
    if (auto ok = m_file.open(name, OpenMode::ReadOnly); !ok) return ok;
    auto found = m_file.findGroup(kLangFormType, false);
    // A failed search carries its own message as the detail; a search that finds no group gives
    // the bare message. The file is closed in both cases.
    if (!found || !*found) {
        Error error = found ? notValidSubtitleFile(name) : notValidSubtitleFile(name, found.error().message);
        (void)m_file.close();
        return error;
    }
    return success();
}

// Walks the entered "LANG" group; nested groups are kept by Save but are no
// language.
Status SubtitleDocument::scanFileLanguages() {
    m_fileLanguages.clear();
    // After openLangGroup the innermost entered group is "LANG"; the 12 skipped bytes are its id,
    // size and form type.
    const ChunkGroup& group = m_file.groups().back();
    if (auto ok = m_file.seek(group.start + 12); !ok) return ok;
    std::optional<ChunkHeader> cutChunk;
    std::optional<ChunkHeader> lastChunk;
    for (;;) {
        auto found = m_file.readChunkHeader();
        if (!found) return notValidSubtitleFile(m_file.name(), found.error().message);
        if (!*found) break;
        const ChunkHeader& chunk = m_file.currentChunk();
        // Nested groups are not languages but are still stepped over like any chunk.
        if (!chunk.isGroup()) m_fileLanguages.push_back(chunk.id);
        // Remembers the last chunk the file's end cuts, which the report below names.
        if (m_file.isCutShort(chunk)) cutChunk = chunk;
        lastChunk = chunk;
        // A cut chunk's next() lies past the file's end; clamping to the size makes the next
        // readChunkHeader find nothing and end the loop.
        if (auto ok = m_file.seek(std::min(chunk.next(), m_file.size())); !ok) return ok;
    }
    // A writer that left out the last chunk's pad byte but counted it in the
    // group's size lost nothing.
    const bool onlyPadMissing = lastChunk && !cutChunk && lastChunk->next() == group.dataEnd() &&
                                lastChunk->next() == m_file.size() + 1 && (lastChunk->size & 1u) != 0;
    // For example, a last chunk of 7 bytes whose next() is 40, in a 39-byte file whose group also
    // ends at 40: only the pad byte is absent, and the file does not count as cut short.
    m_fileCutShort = m_file.isCutShort(group) && !onlyPadMissing;
    // A cut language is named with how much of it remains; otherwise the shortfall alone is given:
    // a group ending at 1000 in a 990-byte file is reported as ending 10 bytes early.
    if (cutChunk && !cutChunk->isGroup())
        noteDamage(m_file.name() + " ends before its last language, " + quoted(cutChunk->id) + ", does (" +
                   std::to_string(m_file.dataAvailable(*cutChunk)) + " of its " + std::to_string(cutChunk->size) +
                   " bytes are there): its whole records are kept, the rest is lost.");
    else if (m_fileCutShort)
        noteDamage(m_file.name() + " ends " + bytesText(group.dataEnd() - m_file.size()) +
                   " before the end its header gives: what was there is lost.");
    return success();
}

void SubtitleDocument::noteDamage(const std::string& line) {
    // Damage lines are joined with newlines, one finding per line.
    if (!m_damageReport.empty()) m_damageReport += "\n";
    m_damageReport += line;
}

void SubtitleDocument::addLanguage(const FourCC& code) {
    // m_languages stays sorted, so a binary search finds the insertion point; a code already there
    // is not added again.
    auto at = std::lower_bound(m_languages.begin(), m_languages.end(), code);
    if (at == m_languages.end() || *at != code) m_languages.insert(at, code);
}

// Leaves the document with no file and nothing listed; m_untitled and m_modified are left
// untouched.
void SubtitleDocument::failLoad() {
    if (m_file.isOpen()) (void)m_file.close();
    m_damageReport.clear();
    m_fileCutShort = false;
    m_list.clear();
    m_languages.clear();
    m_fileLanguages.clear();
    m_currentLanguage = kDefaultLanguage;
}

// Load file's steps up to choosing a language: the file open in its "LANG"
// group, the languages listed, the list empty and no language current.
Status SubtitleDocument::openAndList() {
    m_modified = false;
    m_languages.clear();
    m_fileLanguages.clear();
    m_damageReport.clear();
    m_fileCutShort = false;
    m_list.clear();
    // An untitled document reads no file: the list stays empty and only the default language is
    // listed.
    if (m_untitled) {
        if (m_file.isOpen()) (void)m_file.close();
    } else {
        Status opened = openLangGroup(m_fileName);
        if (opened) opened = scanFileLanguages();
        if (!opened) {
            failLoad();
            return opened;
        }
    }
    // File order becomes the sorted, duplicate-free order of the language box.
    for (const FourCC& code : m_fileLanguages) addLanguage(code);
    if (m_languages.empty()) m_languages.push_back(kDefaultLanguage);
    // With the loading marker current, selectLanguage never takes its early return for the first
    // code and hands back unwrapped errors.
    m_currentLanguage = kLoadingLanguage;
    return success();
}

Status SubtitleDocument::openForReading() {
    // The open and the listing happen under one hold, so the player never sees a half-reset
    // document.
    EditorHold hold(*this);
    m_untitled = false;
    return openAndList();
}

Status SubtitleDocument::loadFile() {
    // This hold covers every selectLanguage below; their own holds find m_held set and do not wait
    // again.
    EditorHold hold(*this);
    if (auto ok = openAndList(); !ok) return ok;
    // The alphabetically first language, unless its records cannot be loaded:
    // then the next one, so one damaged language does not lock the others out.
    std::string refusals;
    // Iterates over a copy because selectLanguage ends in addLanguage, which may insert into
    // m_languages.
    for (const FourCC& code : std::vector<FourCC>(m_languages)) {
        Status selected = selectLanguage(code);
        if (selected) return success();
        // A refused language stays in the damage report when a later one loads, and also goes into
        // the error if none does.
        noteDamage(selected.error().message);
        refusals += (refusals.empty() ? "" : "\n") + selected.error().message;
    }
    // Every language was refused; failLoad then clears the damage report, so the refusals reach
    // the caller only through this error.
    Error error = notValidSubtitleFile(m_fileName, refusals);
    failLoad();
    return error;
}

Result<std::optional<SubtitleDocument::LanguageChunk>> SubtitleDocument::readLanguageChunk(const FourCC& code) {
    // Untitled documents and failed loads have no open file to read from.
    if (!m_file.isOpen()) return chunkFileError(ChunkFileFailure::NotOpen, m_fileName);
    auto located = m_file.findChunk(code, false);
    if (!located) return located.error();
    // An empty optional means the file has no such chunk; errors are kept for failed reads.
    if (!*located) return std::optional<LanguageChunk>{};
    const ChunkHeader chunk = m_file.currentChunk();
    LanguageChunk out;
    out.cutShort = m_file.isCutShort(chunk);
    out.declaredSize = chunk.size;
    // Only the bytes the file actually has are read, so a cut chunk yields fewer than
    // declaredSize; any shorter read is an error.
    out.bytes.resize(static_cast<std::size_t>(m_file.dataAvailable(chunk)));
    auto got = m_file.read(out.bytes.data(), out.bytes.size());
    if (!got) return got.error();
    if (*got != out.bytes.size()) return makeError(m_file.name() + ": language " + quoted(code) + " ends early");
    return std::optional<LanguageChunk>(std::move(out));
}

// The records of the code's chunk as the list may take them: a chunk the
// file's end cuts keeps its whole records; anything malformed is refused.
Result<std::vector<std::uint8_t>> SubtitleDocument::loadableRecords(const FourCC& code, bool& found) {
    found = false;
    auto located = m_file.findChunk(code, false);
    if (!located) return located.error();
    if (!*located) return std::vector<std::uint8_t>{};
    found = true;
    const std::string where = m_file.name() + ": language " + quoted(code);
    const ChunkHeader& chunk = m_file.currentChunk();
    // A sound chunk is measured before it is read, so one too large for the list is never loaded;
    // a cut chunk is measured after trimming below.
    if (!m_file.isCutShort(chunk) && chunk.size > kMaxRecordBytes)
        return makeError(where + " holds " + std::to_string(chunk.size) + " bytes, more than the " +
                         std::to_string(kMaxRecordBytes) + " the subtitle list takes");
    auto read = readLanguageChunk(code);
    if (!read) return read.error();
    std::vector<std::uint8_t> records = std::move((*read)->bytes);
    // A chunk the file's end cuts keeps only its whole records; the partial record at the end is
    // dropped.
    if ((*read)->cutShort) records.resize(wholeRecordsLength(records));
    if (records.size() > kMaxRecordBytes)
        return makeError(where + " holds " + std::to_string(records.size()) + " bytes, more than the " +
                         std::to_string(kMaxRecordBytes) + " the subtitle list takes");
    // Prefixes the record fault with the file and language, so damageReport names both.
    if (auto ok = validateRecords(records); !ok) return makeError(where + ": " + ok.error().message);
    return records;
}

Status SubtitleDocument::selectLanguage(const FourCC& code) {
    // Selecting the current language again keeps its list, edits included.
    if (code == m_currentLanguage) return success();
    EditorHold hold(*this);
    if (!m_untitled && m_file.isOpen()) {
        bool found = false;
        auto records = loadableRecords(code, found);
        if (!records) {
            // While loadFile is choosing, the error is passed up unwrapped, since no language is
            // selected yet to stay.
            if (m_currentLanguage == kLoadingLanguage) return records.error();
            return makeError("Language " + quoted(code) + " cannot be loaded; " + quoted(m_currentLanguage) +
                             " stays selected.\n" + records.error().message);
        }
        // Checked above, so the list takes them.
        if (found) (void)m_list.assign(*records);
    }
    adoptLanguage(code);
    return success();
}

void SubtitleDocument::adoptLanguage(const FourCC& code) {
    m_currentLanguage = code;
    addLanguage(code);
}

// A chunk the file's end cuts is copied as far as it goes, a language's
// only to its last whole record, so the new file is sound; the user was told
// when the file was opened.
Status SubtitleDocument::copyChunk(const ChunkHeader& chunk, ChunkFile& to) {
    // Sound chunks are streamed straight through without being held in memory.
    if (!m_file.isCutShort(chunk)) return copyChunkData(m_file, chunk, to);
    // The file is shorter now than when it was loaded, so what remains is not what the user was
    // told about.
    if (!m_fileCutShort)
        return makeError(m_file.name() + " has been cut short since it was opened; open it again to see what is left");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(m_file.dataAvailable(chunk)));
    if (auto ok = m_file.seek(chunk.start + 8); !ok) return ok;
    auto got = m_file.read(bytes.data(), bytes.size());
    if (!got) return got.error();
    // A short read keeps what it got instead of failing.
    bytes.resize(*got);
    // Nested groups are copied as far as they go; language chunks are trimmed to their last whole
    // record.
    if (!chunk.isGroup()) bytes.resize(wholeRecordsLength(bytes));
    if (auto ok = to.beginChunk(chunk.id); !ok) return ok;
    if (auto ok = to.write(bytes.data(), bytes.size()); !ok) return ok;
    return to.endChunk();
}

Status SubtitleDocument::writeTemporary(const std::string& tempName) {
    ChunkFile out;
    if (auto ok = out.open(tempName, OpenMode::Create); !ok) return ok;
    if (auto ok = out.beginGroup(kLangFormType); !ok) return ok;
    if (!m_untitled) {
        // The source file is reopened and read as it is on disk; only the current language comes
        // from the list.
        if (auto ok = openLangGroup(m_fileName); !ok) return ok;
        if (auto ok = m_file.seek(m_file.groups().back().start + 12); !ok) return ok;
        for (;;) {
            auto found = m_file.readChunkHeader();
            if (!found) return found.error();
            if (!*found) break;
            ChunkHeader chunk = m_file.currentChunk();
            // The current language is skipped here and written last, so it moves to the end of the
            // group.
            if (chunk.id != m_currentLanguage)
                if (auto ok = copyChunk(chunk, out); !ok) return ok;
            if (auto ok = m_file.seek(std::min(chunk.next(), m_file.size())); !ok) return ok;
        }
    }
    if (auto ok = out.beginChunk(m_currentLanguage); !ok) return ok;
    // An empty list still writes the language's chunk, with no data.
    if (!m_list.empty())
        if (auto ok = out.write(m_list.records().data(), m_list.length()); !ok) return ok;
    if (auto ok = out.endChunk(); !ok) return ok;
    if (auto ok = out.endGroup(); !ok) return ok;
    // The data reaches the disk before the rename makes it the target.
    if (auto ok = out.sync(); !ok) return ok;
    return out.close();
}

Status SubtitleDocument::save(const std::string& target) {
    // After openForReading no language is current, so there is nothing to write as the current
    // one.
    if (m_currentLanguage == kLoadingLanguage) return writeFailed(target, "No language is selected.");
    struct stat existing {};
    bool targetExists = ::stat(target.c_str(), &existing) == 0;
    // A file marked read-only is not replaced behind the user's back, even
    // where the directory would allow it.
    if (targetExists && (existing.st_mode & 0222) == 0) return writeFailed(target, "The file is read-only.");
    auto temp = createTemporaryNextTo(target);
    if (!temp) return temp.error();
    if (auto ok = writeTemporary(*temp); !ok) {
        ::unlink(temp->c_str());
        return writeFailed(target, ok.error().message);
    }
    // An existing target keeps its permission bits, setuid, setgid and sticky included; a new file
    // gets what the umask allows, not the owner-only mode mkstemp created it with.
    mode_t mode = targetExists ? static_cast<mode_t>(existing.st_mode & 07777) : modeForNewFile();
    ::chmod(temp->c_str(), mode);
    // Within one file system rename replaces the target in a single step, so readers see the old
    // file or the new one.
    if (std::rename(temp->c_str(), target.c_str()) != 0) {
        Error error = writeFailed(target, std::strerror(errno));
        ::unlink(temp->c_str());
        return error;
    }
    syncDirectoryOf(target);
    // Only reached once the new file is in place: the document now names it and counts as saved.
    m_fileName = target;
    m_untitled = false;
    m_modified = false;
    m_damageReport.clear();
    m_fileCutShort = false;
    // The new file is in place whatever follows; a failure to reopen it
    // leaves the document without an open file, as a failed load does.
    if (openLangGroup(target) && !scanFileLanguages()) (void)m_file.close();
    return success();
}

void SubtitleDocument::close() {
    if (m_file.isOpen()) (void)m_file.close();
    m_list.clear();
    // Tells the player its old list is gone.
    m_changedForPlayer = true;
    m_untitled = false;
    m_modified = false;
    m_languages.clear();
    m_fileLanguages.clear();
    m_damageReport.clear();
    m_fileCutShort = false;
    m_currentLanguage = kDefaultLanguage;
}

bool SubtitleDocument::LockSubtitles(SubtitleList*& list, bool& changed) {
    // Without a document the semaphore is not taken, so UnlockSubtitles must only follow a true
    // return.
    if (!m_file.isOpen() && !m_untitled) return false;
    takeSemaphore();
    list = &m_list;
    // Each change is reported once: the flag is cleared as it is handed out.
    changed = m_changedForPlayer;
    m_changedForPlayer = false;
    return true;
}

void SubtitleDocument::UnlockSubtitles() { releaseSemaphore(); }

}  // namespace kelvra::sunvel::subtitles
