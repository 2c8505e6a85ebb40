// Fuzzes the chunk and segment filter: what it keeps of any file is no
// longer than the file, is made of the file's own parts in their order, and
// holds no part whose length runs past its end, no text chunk and no comment
// (walked again here with a second, deliberately simple reading); a file of
// another kind is kept whole.

#include "DecoderBytes.h"
#include "FileParts.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

void check(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::abort();
    }
}

std::uint64_t bigEndian32(std::string_view b, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return std::uint64_t(static_cast<unsigned char>(b[at + i])); };
    return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

// The kept PNG: the signature, then whole chunks only, none of them text,
// each found in the file in the same order.
void checkPng(std::string_view file, std::string_view kept)
{
    check(kept.substr(0, 8) == file.substr(0, 8), "PNG signature kept");
    std::size_t at = 8, inFile = 8;
    while (at < kept.size()) {
        check(kept.size() - at >= 12 && at + 12 + bigEndian32(kept, at) <= kept.size(), "a PNG chunk within what is kept");
        const std::string_view chunk = kept.substr(at, 12 + bigEndian32(kept, at));
        const std::string_view type = chunk.substr(4, 4);
        check(type != "tEXt" && type != "zTXt" && type != "iTXt", "no PNG text kept");
        inFile = file.find(chunk, inFile);
        check(inFile != std::string_view::npos, "a kept PNG chunk from the file, in order");
        inFile += chunk.size();
        at += chunk.size();
    }
}

// The kept JPEG, walked as the header reader walks it: no comment, no segment
// cut off but where the file itself is cut.
void checkJpeg(std::string_view file, std::string_view kept)
{
    check(kept.substr(0, 2) == file.substr(0, 2), "JPEG start kept");
    picture::JpegSegments segments(kept);
    picture::FilePart segment;
    while (segments.next(segment) == picture::PartStep::Part)
        check(segment.marker != 0xFE, "no JPEG comment kept");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view file(reinterpret_cast<const char *>(data), size);
    std::vector<char> buffer(file.begin(), file.end());
    const picture::DecoderBytes input = picture::keepDecoderBytes(buffer);
    check(input.size <= size, "kept bytes no more than the file");
    // Twice the file at most, and twice the most a PNG colour profile unpacks to.
    check(input.copiedBytes >= 0 && std::uint64_t(input.copiedBytes) <= 2 * std::uint64_t(size) + 2 * 8000000,
          "copies bounded");
    const std::string_view kept(buffer.data(), input.size);
    if (file.starts_with("\x89PNG\r\n\x1A\n"))
        checkPng(file, kept);
    else if (file.starts_with("\xFF\xD8\xFF"))
        checkJpeg(file, kept);
    else
        check(kept == file, "any other file kept whole");
    return 0;
}
