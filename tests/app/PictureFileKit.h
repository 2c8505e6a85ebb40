#pragma once

// Picture files made byte by byte, for the floor-plan tests and benchmark:
// encoded by Qt and then changed, or written by hand, as damaged files and
// files built to harm are.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QList>
#include <QSize>
#include <QtEndian>

#include <algorithm>

inline QByteArray encoded(const QImage &image, const char *format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    if (!writer.write(image))
        qFatal("cannot encode a %s picture", format);
    return bytes;
}

inline quint32 crc32(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFF;
    for (char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
    return ~crc;
}

inline QByteArray bigEndian(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

inline QByteArray pngChunk(const QByteArray &type, const QByteArray &data)
{
    return bigEndian(quint32(data.size())) + type + data + bigEndian(crc32(type + data));
}

// A PNG made by hand: any size in its header, with `rows` as its image data.
inline QByteArray handMadePng(quint32 width, quint32 height, char bitDepth, char colourType, const QByteArray &rows)
{
    const QByteArray header = bigEndian(width) + bigEndian(height) + bitDepth + colourType + QByteArray(3, '\0');
    const QByteArray zlibStream = qCompress(rows, 9).mid(4); // without Qt's length prefix
    return QByteArray("\x89PNG\r\n\x1A\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", zlibStream)
        + pngChunk("IEND", {});
}

// A BMP header of any size, with no pixel data after it.
inline QByteArray bmpHeader(qint32 width, qint32 height)
{
    QByteArray info(40, '\0');
    qToLittleEndian<quint32>(40, info.data());
    qToLittleEndian<qint32>(width, info.data() + 4);
    qToLittleEndian<qint32>(height, info.data() + 8);
    qToLittleEndian<quint16>(1, info.data() + 12);
    qToLittleEndian<quint16>(24, info.data() + 14);
    QByteArray file(14, '\0');
    file[0] = 'B';
    file[1] = 'M';
    qToLittleEndian<quint32>(14 + 40, file.data() + 2);
    qToLittleEndian<quint32>(14 + 40, file.data() + 10);
    return file + info;
}

// A square BMP of 16 bits a pixel with an alpha mask (four bits each of
// alpha, red, green and blue, in a version 4 header): the decoder makes it 32
// bits with alpha. Its rows are grey stripes, half of them see-through.
inline QByteArray alphaBmp16(qint32 side)
{
    QByteArray info(108, '\0');
    qToLittleEndian<quint32>(108, info.data());
    qToLittleEndian<qint32>(side, info.data() + 4);
    qToLittleEndian<qint32>(side, info.data() + 8);
    qToLittleEndian<quint16>(1, info.data() + 12);
    qToLittleEndian<quint16>(16, info.data() + 14);
    qToLittleEndian<quint32>(3, info.data() + 16); // bit fields
    const quint32 masks[] = {0x0F00, 0x00F0, 0x000F, 0xF000};
    for (int i = 0; i < 4; ++i)
        qToLittleEndian<quint32>(masks[i], info.data() + 40 + 4 * i);
    const qsizetype rowBytes = (qsizetype(side) * 2 + 3) / 4 * 4;
    QByteArray row(rowBytes, '\0');
    for (qint32 x = 0; x < side; ++x)
        qToLittleEndian<quint16>(quint16((x / 8 % 2 ? 0xF000 : 0x7000) | (x % 16) * 0x111), row.data() + 2 * x);
    QByteArray file(14, '\0');
    file[0] = 'B';
    file[1] = 'M';
    qToLittleEndian<quint32>(quint32(14 + 108 + rowBytes * side), file.data() + 2);
    qToLittleEndian<quint32>(14 + 108, file.data() + 10);
    return file + info + row.repeated(side);
}

// `png` with `before` put after its header chunk and `after` before its end
// chunk.
inline QByteArray withChunks(const QByteArray &png, const QByteArray &before, const QByteArray &after = {})
{
    const int afterHeader = 8 + 12 + 13;
    return png.left(afterHeader) + before + png.mid(afterHeader, png.size() - 12 - afterHeader) + after + png.right(12);
}

// A zTXt chunk whose text unpacks to `size` letters.
inline QByteArray packedText(const QByteArray &keyword, int size)
{
    return pngChunk("zTXt", keyword + QByteArray(2, '\0') + qCompress(QByteArray(size, 'A'), 9).mid(4));
}

inline QByteArray progressiveJpeg(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    if (!writer.write(image))
        qFatal("cannot encode a progressive JPEG");
    return bytes;
}

// Where each scan (its SOS segment and data) starts in `jpeg`, and where the
// last one ends.
inline QList<int> scanStarts(const QByteArray &jpeg)
{
    QList<int> starts;
    for (int at = jpeg.indexOf("\xFF\xDA"); at >= 0; at = jpeg.indexOf("\xFF\xDA", at + 2))
        starts.append(at);
    starts.append(jpeg.lastIndexOf("\xFF\xD9"));
    return starts;
}

// `jpeg` with its second scan (the first of the AC coefficients) sent again
// until it has `scans` scans, as a file built to keep the decoder busy is.
inline QByteArray withScans(const QByteArray &jpeg, int scans)
{
    const QList<int> starts = scanStarts(jpeg);
    const QByteArray again = jpeg.mid(starts[1], starts[2] - starts[1]);
    return jpeg.left(starts[2]) + again.repeated(scans - int(starts.size() - 1)) + jpeg.mid(starts[2]);
}

// A segment of marker `marker` with `data`.
inline QByteArray jpegSegment(quint8 marker, const QByteArray &data)
{
    QByteArray segment("\xFF", 1);
    segment += char(marker);
    segment += char((data.size() + 2) >> 8);
    segment += char((data.size() + 2) & 0xFF);
    return segment + data;
}

// A frame header that says `size` in place of the picture's own.
inline QByteArray withFrameSize(QByteArray jpeg, QSize size)
{
    int frame = jpeg.indexOf("\xFF\xC0");
    if (frame < 0)
        frame = jpeg.indexOf("\xFF\xC2");
    qToBigEndian<quint16>(quint16(size.height()), jpeg.data() + frame + 5);
    qToBigEndian<quint16>(quint16(size.width()), jpeg.data() + frame + 7);
    return jpeg;
}

// A run-length coded BMP (RLE8 with 8 bits, RLE4 with 4) of `size`, each row
// bottom up in two runs, every row ended and the picture ended, or cut off
// after `rows` rows without its end.
inline QByteArray runLengthBmp(QSize size, int bits, int rows = -1)
{
    const int colours = 1 << bits;
    QByteArray palette;
    for (int i = 0; i < colours; ++i)
        palette += QByteArray(3, char(i * 255 / (colours - 1))) + '\0';
    QByteArray codes;
    const auto run = [&](int pixels, char colour) {
        for (; pixels > 0; pixels -= 254) {
            codes += char(std::min(pixels, 254));
            codes += colour;
        }
    };
    const int cut = rows < 0 ? size.height() : rows;
    for (int y = 0; y < cut; ++y) {
        const int left = size.width() / 3 & ~1;
        const char colour = char(bits == 8 ? (y * 3) & 255 : ((y & 15) << 4) | ((y + 5) & 15));
        run(left, colour);
        run(size.width() - left, char(~colour));
        codes += QByteArray("\0\0", 2); // end of row
    }
    if (rows < 0)
        codes += QByteArray("\0\1", 2); // end of picture
    QByteArray info(40, '\0');
    qToLittleEndian<quint32>(40, info.data());
    qToLittleEndian<qint32>(size.width(), info.data() + 4);
    qToLittleEndian<qint32>(size.height(), info.data() + 8);
    qToLittleEndian<quint16>(1, info.data() + 12);
    qToLittleEndian<quint16>(quint16(bits), info.data() + 14);
    qToLittleEndian<quint32>(bits == 8 ? 1 : 2, info.data() + 16);
    qToLittleEndian<quint32>(quint32(codes.size()), info.data() + 20);
    qToLittleEndian<quint32>(quint32(colours), info.data() + 32);
    QByteArray file(14, '\0');
    file[0] = 'B';
    file[1] = 'M';
    const int offset = 14 + 40 + int(palette.size());
    qToLittleEndian<quint32>(quint32(offset + codes.size()), file.data() + 2);
    qToLittleEndian<quint32>(quint32(offset), file.data() + 10);
    return file + info + palette + codes;
}

// A JPEG whose EXIF data says the camera was turned: orientation 6, shown
// turned a quarter clockwise.
inline QByteArray turnedJpeg(const QImage &asStored, int quality = 100)
{
    const QByteArray jpeg = encoded(asStored, "jpeg", quality);
    const QByteArray exif = QByteArray("Exif\0\0MM\0\x2A\0\0\0\x08" // big-endian TIFF, first directory at 8
                                       "\0\x01"                      // one entry:
                                       "\x01\x12\0\x03\0\0\0\x01\0\x06\0\0" // orientation, one short, 6
                                       "\0\0\0\0",                   // no further directory
                                       6 + 8 + 2 + 12 + 4);
    QByteArray segment("\xFF\xE1", 2);
    segment += char((exif.size() + 2) >> 8);
    segment += char((exif.size() + 2) & 0xFF);
    segment += exif;
    const int afterJfif = 4 + (quint8(jpeg[4]) << 8 | quint8(jpeg[5]));
    return jpeg.left(afterJfif) + segment + jpeg.mid(afterJfif);
}
