#include "AreaScaling.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// Weights in 1/256: 8 bits per axis keep a pixel's sum over both axes,
// 255 × 256 × 256, inside 32 bits.
constexpr int WeightOne = 256;

struct Tap {
    int source; // pixel index along the axis, from the part's start
    int weight; // in 1/WeightOne
};

// For each new pixel along one axis, the old pixels it covers and how much:
// new pixel n spans [n / factor, (n + 1) / factor) in old pixels, cut at the
// part's end. The weights of each new pixel add up to exactly WeightOne.
struct AxisTaps {
    std::vector<int> first; // index into taps of each new pixel's first tap
    std::vector<Tap> taps;
    int widest = 0;         // most taps of one new pixel

    AxisTaps(int oldCount, int newCount, qreal factor)
    {
        first.reserve(std::size_t(newCount) + 1);
        for (int n = 0; n < newCount; ++n) {
            first.push_back(int(taps.size()));
            const double from = n / factor;
            const double to = std::min((n + 1) / factor, double(oldCount));
            const double span = to - from;
            double covered = 0;
            int given = 0;
            const int start = int(std::floor(from));
            for (int i = start; i < oldCount && i < to; ++i) {
                covered += std::min(to, i + 1.0) - std::max(from, double(i));
                const int total = int(std::lround(covered / span * WeightOne));
                if (total > given)
                    taps.push_back({i, total - given});
                given = total;
            }
            widest = std::max(widest, int(taps.size()) - first.back());
        }
        first.push_back(int(taps.size()));
    }
};

} // namespace

namespace {

// The pixels of `source` in `area` made `newSize`, with `factorAcross` and
// `factorDown` new pixels to an old one.
QImage scaledArea(const QImage &source, const QRect &area, QSize newSize, qreal factorAcross, qreal factorDown)
{
    const int newWidth = newSize.width();
    const int newHeight = newSize.height();
    const QPoint origin = area.topLeft();
    QImage result(newWidth, newHeight, source.format());
    if (result.isNull())
        return {};
    const AxisTaps across(area.width(), newWidth, factorAcross);
    const AxisTaps down(area.height(), newHeight, factorDown);

    // Each old row is first scaled across, in channels × WeightOne; a new row
    // then mixes the few scaled rows it covers, kept in a ring since both go
    // down the picture together.
    const auto channels = std::size_t(newWidth) * 4;
    const auto ringSize = std::size_t(std::max(down.widest, 1));
    std::vector<std::vector<quint16>> ring(ringSize, std::vector<quint16>(channels));
    std::vector<int> ringRow(ringSize, -1);
    const auto scaledAcross = [&](int row) -> const quint16 * {
        std::vector<quint16> &line = ring[std::size_t(row) % ringSize];
        int &held = ringRow[std::size_t(row) % ringSize];
        if (held != row) {
            const uchar *pixels = source.constScanLine(origin.y() + row) + origin.x() * 4;
            for (int n = 0; n < newWidth; ++n) {
                unsigned sum[4] = {};
                for (int t = across.first[std::size_t(n)]; t < across.first[std::size_t(n) + 1]; ++t) {
                    const Tap &tap = across.taps[std::size_t(t)];
                    const uchar *pixel = pixels + tap.source * 4;
                    for (int c = 0; c < 4; ++c)
                        sum[c] += unsigned(pixel[c]) * unsigned(tap.weight);
                }
                for (int c = 0; c < 4; ++c)
                    line[std::size_t(n * 4 + c)] = quint16(sum[c]);
            }
            held = row;
        }
        return line.data();
    };

    std::vector<std::uint32_t> sums(channels);
    for (int y = 0; y < newHeight; ++y) {
        std::fill(sums.begin(), sums.end(), 0u);
        for (int t = down.first[std::size_t(y)]; t < down.first[std::size_t(y) + 1]; ++t) {
            const Tap &tap = down.taps[std::size_t(t)];
            const quint16 *line = scaledAcross(tap.source);
            for (std::size_t i = 0; i < channels; ++i)
                sums[i] += std::uint32_t(line[i]) * std::uint32_t(tap.weight);
        }
        uchar *out = result.scanLine(y);
        for (std::size_t i = 0; i < channels; ++i)
            out[i] = uchar((sums[i] + WeightOne * WeightOne / 2) / (WeightOne * WeightOne));
    }
    return result;
}

// Four 8-bit channels, read straight from the image when it has them.
QImage::Format channelFormat(const QImage &image)
{
    return image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
}

} // namespace

QImage scaledByArea(const QImage &image, const QRect &part, qreal factor)
{
    const QRect area = part & image.rect();
    if (area.isEmpty() || !(factor > 0))
        return {};
    const QImage::Format format = channelFormat(image);
    const bool direct = image.format() == format;
    const QImage source = direct ? image : image.copy(area).convertToFormat(format);
    const QSize newSize(int(std::ceil(area.width() * factor - 1e-9)), int(std::ceil(area.height() * factor - 1e-9)));
    return scaledArea(source, direct ? area : QRect(QPoint(), area.size()), newSize, factor, factor);
}

QImage resizedByArea(QImage image, QSize size)
{
    if (image.isNull() || size.isEmpty())
        return {};
    const QImage::Format format = channelFormat(image);
    if (image.format() != format)
        image = std::move(image).convertToFormat(format); // in place where the pixel size stays
    return scaledArea(image, image.rect(), size, qreal(size.width()) / image.width(),
                      qreal(size.height()) / image.height());
}
