// PCM format parsing and WAV file reading and writing (see wave_file.h and
// wave_format.h).
#include "qellib/wave_file.h"

#include <string>

#include "common/base/byte_reader.h"
#include "common/base/byte_writer.h"
#include "qellib/riff_chunks.h"

namespace kelvra::qellib {

using riff::fourcc;

// Reads the six fields of the first 16 bytes in their on-disk order and ignores any WAVEFORMATEX
// bytes after them. The checks run one field at a time, so the message names the first field that
// is wrong.
kelvra::Result<QELWAVEFORMAT> parsePcmFormat(std::span<const std::uint8_t> chunk) {
    kelvra::ByteReader r(chunk);
    // The length check precedes every read, so the dereferenced reads below cannot run short.
    if (chunk.size() < 16)
        return kelvra::makeError("wave format has " + std::to_string(chunk.size()) + " bytes, fewer than 16");
    QELWAVEFORMAT f;
    f.wFormatTag = *r.readUint16LE();
    f.nChannels = *r.readUint16LE();
    f.nSamplesPerSec = *r.readUint32LE();
    f.nAvgBytesPerSec = *r.readUint32LE();
    f.nBlockAlign = *r.readUint16LE();
    f.wBitsPerSample = *r.readUint16LE();
    if (f.wFormatTag != kWaveFormatPcm)
        return kelvra::makeError("wave format tag " + std::to_string(f.wFormatTag) + " is not PCM (1)");
    if (f.nChannels < 1 || f.nChannels > 2)
        return kelvra::makeError("wave format has " + std::to_string(f.nChannels) + " channels, not 1 or 2");
    if (f.wBitsPerSample != 8 && f.wBitsPerSample != 16)
        return kelvra::makeError("wave format has " + std::to_string(f.wBitsPerSample) + " bits a sample, not 8 or 16");
    if (f.nSamplesPerSec < 1000 || f.nSamplesPerSec > 192000)
        return kelvra::makeError("wave sample rate " + std::to_string(f.nSamplesPerSec) + " is out of range");
    // The block must be one sample for each channel, and the byte rate one block per sample.
    // Stereo 16-bit gives 4 bytes, so at 22050 Hz the rate must be 88200. Later code divides by
    // nBlockAlign and paces by the byte rate.
    const unsigned align = f.nChannels * f.wBitsPerSample / 8;
    if (f.nBlockAlign != align || f.nAvgBytesPerSec != align * f.nSamplesPerSec)
        return kelvra::makeError("wave block size " + std::to_string(f.nBlockAlign) + " or byte rate " +
                                 std::to_string(f.nAvgBytesPerSec) + " does not match its channels and sample size");
    return f;
}

// Derives the dependent fields the way parsePcmFormat checks them. For example, 11025, 1 and 8
// give a block of 1 and 11025 bytes a second.
QELWAVEFORMAT pcmFormat(std::uint32_t samplesPerSecond, std::uint16_t channels, std::uint16_t bitsPerSample) {
    QELWAVEFORMAT f;
    f.wFormatTag = kWaveFormatPcm;
    f.nChannels = channels;
    f.nSamplesPerSec = samplesPerSecond;
    f.nBlockAlign = static_cast<std::uint16_t>(channels * bitsPerSample / 8);
    f.nAvgBytesPerSec = f.nBlockAlign * samplesPerSecond;
    f.wBitsPerSample = bitsPerSample;
    return f;
}

kelvra::Result<WaveData> readWave(std::span<const std::uint8_t> file) {
    // The 12-byte header holds the RIFF id at offset 0, the size at 4 and the WAVE form type at 8.
    if (file.size() < 12 || kelvra::loadUint32LE(file.data()) != fourcc("RIFF") ||
        kelvra::loadUint32LE(file.data() + 8) != fourcc("WAVE"))
        return kelvra::makeError("not a RIFF WAVE file");
    const std::uint32_t riffSize = kelvra::loadUint32LE(file.data() + 4);
    // The RIFF size counts from offset 8, so it must fit in the file minus those 8 bytes. A size
    // below 4 cannot hold the form type. Bytes after the RIFF chunk are ignored.
    if (riffSize < 4 || riffSize > file.size() - 8)
        return kelvra::makeError("RIFF size " + std::to_string(riffSize) + " does not fit the file of " +
                                 std::to_string(file.size()) + " bytes");
    auto chunks = riff::listChunks(file, 12, 8 + std::size_t(riffSize), "the WAVE file");
    if (!chunks) return chunks.error();
    // fmt and data must each appear exactly once among the top-level chunks; a duplicate is
    // refused.
    auto fmt = riff::findOnly(*chunks, fourcc("fmt "), 0, "the WAVE file");
    if (!fmt) return fmt.error();
    auto data = riff::findOnly(*chunks, fourcc("data"), 0, "the WAVE file");
    if (!data) return data.error();
    // listChunks has already placed the fmt chunk inside the file, so this subspan stays in range.
    auto format = parsePcmFormat(file.subspan(fmt->data, fmt->size));
    if (!format) return format.error();
    WaveData wave;
    wave.format = *format;
    wave.dataOffset = data->data;
    // Drops a trailing partial sample frame: with 4-byte blocks, 1003 data bytes become 1000.
    wave.dataSize = data->size - data->size % format->nBlockAlign;
    return wave;
}

void writePcmFormat(kelvra::ByteWriter& w, const QELWAVEFORMAT& f) {
    w.writeUint16LE(f.wFormatTag);
    w.writeUint16LE(f.nChannels);
    w.writeUint32LE(f.nSamplesPerSec);
    w.writeUint32LE(f.nAvgBytesPerSec);
    w.writeUint16LE(f.nBlockAlign);
    w.writeUint16LE(f.wBitsPerSample);
}

// Writes the 44-byte header (RIFF, WAVE, a 16-byte fmt chunk, the data header) and then the
// samples.
std::vector<std::uint8_t> buildWave(const QELWAVEFORMAT& format, std::span<const std::uint8_t> samples) {
    kelvra::ByteWriter w;
    w.writeText("RIFF");
    // The RIFF size counts WAVE (4), the fmt header and body (8+16), the data header (8), the
    // samples and their pad byte. For example, 1001 sample bytes give 1038.
    w.writeUint32LE(static_cast<std::uint32_t>(4 + 8 + 16 + 8 + samples.size() + (samples.size() & 1)));
    w.writeText("WAVEfmt ");
    w.writeUint32LE(16);
    writePcmFormat(w, format);
    w.writeText("data");
    w.writeUint32LE(static_cast<std::uint32_t>(samples.size()));
    w.writeBytes(samples);
    // An odd data chunk gets a zero pad byte. The RIFF size above includes it; the data size
    // leaves it out.
    if (samples.size() & 1) w.writeUint8(0);
    return std::move(w.bytes());
}

}  // namespace kelvra::qellib
