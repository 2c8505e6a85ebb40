#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// The chunk and segment filter: what of a picture file its decoder is given.
// All of it but the metadata that does not shape the picture (PNG text
// chunks, JPEG comments, ...), which the decoders would otherwise unpack or
// copy without a bound. The kept bytes are moved together to the front of
// the file's own buffer, in order, so the decoder's input costs no memory
// beyond the file however many parts are left out.
namespace picture {

struct DecoderBytes {
    std::size_t size = 0; // the kept bytes, now at the front of the buffer
    // What the decoder copies of the metadata it is given, besides the file:
    // a PNG's largest kept ancillary chunk (read whole into a buffer) and its
    // colour profile unpacked, twice; a JPEG's Exif and colour profile (kept
    // by the decoder, and joined again by its caller).
    std::int64_t copiedBytes = 0;
};

// `file` is the whole file. A PNG's chunks from one that runs past the end of
// the file on, and after its end chunk, are left out; of a JPEG, the bytes
// between segments (but a scan's coded data), a segment that runs past the
// end, and what follows the end of image. Any other kind of file is given
// whole.
DecoderBytes keepDecoderBytes(std::span<char> file);

} // namespace picture
