// Fuzzes the whole reading of a floor plan from its bytes, Qt's decoders
// included, as the program does it: within the memory bound (the fuzzer's
// own limits on the process's memory and on any one allocation stand for
// it, see the Makefile) and the processor time given, with the detail for a
// display at 200 %. A picture read is opaque and fits the picture area, its
// detail (when it has one) twice that at most; one refused says why.

#include "FloorPlanDecode.h"
#include "ThreadCpuTime.h"

#include <QCoreApplication>
#include <QImageReader>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

void check(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::abort();
    }
}

// Less than the program's minute: a decoder that takes longer is refused all
// the same, and the fuzzer gets on.
constexpr std::chrono::seconds TimeLimit(10);

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // The JPEG decoder is a plugin, found through the application object.
    static QCoreApplication application(*argc, *argv);
    QImageReader::setAllocationLimit(FloorPlanMemoryLimitMiB);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::vector<char> file(data, data + size);
    const std::atomic<bool> never = false;
    const DecodedFloorPlan plan = DecodeFloorPlan(file, ThisThreadCpuTime() + TimeLimit, never, 2);
    check(plan.picture.isNull() != plan.reason.isEmpty(), "a picture, or a reason, not both");
    if (!plan.picture.isNull()) {
        check(plan.picture.format() == QImage::Format_RGB32, "the picture opaque");
        check(plan.picture.width() <= 561 && plan.picture.height() <= 406, "the picture within the picture area");
    }
    if (!plan.detail.isNull()) {
        check(plan.detail.format() == QImage::Format_RGB32, "the detail opaque");
        check(plan.detail.width() <= 2 * 561 && plan.detail.height() <= 2 * 406, "the detail within twice the area");
        check(plan.detail.width() >= plan.picture.width() && plan.detail.height() >= plan.picture.height(),
              "the detail at least the picture's size");
    }
    return 0;
}
