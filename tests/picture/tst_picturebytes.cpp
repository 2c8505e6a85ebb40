// The picture's byte checks without a decoder: what the header reader makes
// of a file, what the chunk and segment filter gives the decoder, and where
// the run-length walker finds a BMP's end.
#include "DecoderBytes.h"
#include "PictureFileKit.h"
#include "PictureHeader.h"
#include "RunLength.h"

#include <QImageReader>
#include <QTest>

namespace {

QImage pattern(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x * 7 & 255, y * 5 & 255, (x ^ y) & 255));
    }
    return image;
}

std::string_view view(const QByteArray &bytes)
{
    return {bytes.constData(), std::size_t(bytes.size())};
}

// What the filter keeps of `bytes`, and what it says the decoder copies.
std::pair<QByteArray, qint64> kept(QByteArray bytes)
{
    const picture::DecoderBytes input = picture::keepDecoderBytes(std::span<char>(bytes.data(), std::size_t(bytes.size())));
    return {bytes.left(qsizetype(input.size)), input.copiedBytes};
}

// A BMP header with a version 4 info header, as alphaBmp16 makes it, with
// `bits`, `compression` and `alphaMask` in place of its own.
QByteArray version4Bmp(quint16 bits, quint32 compression, quint32 alphaMask)
{
    QByteArray bmp = alphaBmp16(4);
    qToLittleEndian<quint16>(bits, bmp.data() + 14 + 14);
    qToLittleEndian<quint32>(compression, bmp.data() + 14 + 16);
    qToLittleEndian<quint32>(alphaMask, bmp.data() + 14 + 52);
    return bmp.left(14 + 108) + QByteArray(4 * 4 * 4, '\0');
}

} // namespace

class TestPictureBytes : public QObject {
    Q_OBJECT
private slots:
    void header_data();
    void header();
    void exifOrientationAsTheDecoderReadsIt_data();
    void exifOrientationAsTheDecoderReadsIt();
    void decoderGetsAllButMetadata_data();
    void decoderGetsAllButMetadata();
    void runLength_data();
    void runLength();
};

void TestPictureBytes::header_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<int>("decodedBitsPerPixel");
    QTest::addColumn<bool>("decodedOpaque");

    const QByteArray png = encoded(pattern({30, 20}), "png");
    const QByteArray jpeg = encoded(pattern({30, 20}), "jpeg");
    QTest::newRow("PNG") << png << true << 32 << true;
    QTest::newRow("PNG with a text chunk") << withChunks(png, pngChunk("tEXt", QByteArray("Title\0Plan", 10))) << true << 32 << true;
    // What follows the header chunk says more than the file holds.
    const QByteArray header = png.left(33);
    QTest::newRow("PNG text chunk running past the end (50 bytes)")
        << header + bigEndian(0x7FFFFFFF) + QByteArray("tEXtTitle\0Map", 13) << false << 32 << true;
    QTest::newRow("PNG pixel chunk one byte past the end") << header + bigEndian(5) + "IDAT1234" + bigEndian(0) << false
                                                         << 32 << true;
    QTest::newRow("PNG cut in a chunk's length") << header + QByteArray(2, '\0') << false << 32 << true;
    QTest::newRow("PNG ending after a whole chunk") << header << true << 32 << true; // the decoder says it is cut
    QTest::newRow("JPEG") << jpeg << true << 32 << true;
    QTest::newRow("JPEG comment running past the end") << jpeg.chopped(2) + "\xFF\xFE\xFF\xFF" + jpeg.left(100) << false
                                                       << 32 << true;
    // BMP: 32 bits with alpha where a version 4 header gives an alpha mask
    // for bit fields, or 0xFF000000 for 32 bits uncompressed.
    QTest::newRow("BMP 16 bits, alpha mask") << alphaBmp16(4) << true << 32 << false;
    QTest::newRow("BMP 16 bits, bit fields, no alpha mask") << version4Bmp(16, 3, 0) << true << 32 << true;
    QTest::newRow("BMP 32 bits, bit fields, alpha mask") << version4Bmp(32, 3, 0xFF) << true << 32 << false;
    QTest::newRow("BMP 32 bits, uncompressed, usual alpha mask") << version4Bmp(32, 0, 0xFF000000) << true << 32 << false;
    QTest::newRow("BMP 32 bits, uncompressed, other alpha mask") << version4Bmp(32, 0, 0xFF) << true << 32 << true;
    QTest::newRow("BMP 24 bits") << encoded(pattern({4, 4}), "bmp") << true << 32 << true;
    QTest::newRow("BMP 8 bits, run-length") << runLengthBmp({4, 4}, 8) << true << 8 << false;
}

void TestPictureBytes::header()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, complete);
    QFETCH(int, decodedBitsPerPixel);
    QFETCH(bool, decodedOpaque);
    const picture::Header header = picture::readHeader(view(bytes));
    QVERIFY(header.sizeRead);
    QCOMPARE(header.complete, complete);
    QCOMPARE(header.decodedBitsPerPixel, decodedBitsPerPixel);
    QCOMPARE(header.decodedOpaque, decodedOpaque);
}

namespace {

// A TIFF block as an Exif segment holds it: the byte order, then one
// directory of `entries` (tag, type, count, value: 12 bytes each), then the
// offset of the next one (none).
struct TiffEntry {
    quint16 tag, type;
    quint32 count;
    quint16 value;
};

QByteArray tiff(bool little, const QList<TiffEntry> &entries, quint32 directoryAt = 8)
{
    QByteArray bytes;
    const auto put16 = [&](quint16 v) {
        char b[2];
        little ? qToLittleEndian(v, b) : qToBigEndian(v, b);
        bytes.append(b, 2);
    };
    const auto put32 = [&](quint32 v) {
        char b[4];
        little ? qToLittleEndian(v, b) : qToBigEndian(v, b);
        bytes.append(b, 4);
    };
    bytes += little ? "II" : "MM";
    put16(42);
    put32(directoryAt);
    put16(quint16(entries.size()));
    for (const TiffEntry &e : entries) {
        put16(e.tag);
        put16(e.type);
        put32(e.count);
        put16(e.value);
        put16(0);
    }
    put32(0);
    return bytes;
}

// `jpeg` with an Exif segment holding `tiffBytes` after its JFIF segment.
QByteArray withExif(const QByteArray &jpeg, const QByteArray &tiffBytes)
{
    const int afterJfif = 4 + (quint8(jpeg[4]) << 8 | quint8(jpeg[5]));
    return jpeg.left(afterJfif) + jpegSegment(0xE1, QByteArray("Exif\0\0", 6) + tiffBytes) + jpeg.mid(afterJfif);
}

} // namespace

// The orientation the header reader finds decides at which size a photo is
// decoded; it must be the one the decoder then turns the picture by.
void TestPictureBytes::exifOrientationAsTheDecoderReadsIt_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("orientation");
    const QByteArray jpeg = encoded(pattern({30, 20}), "jpeg");
    const TiffEntry width{0x0100, 3, 1, 30};
    QTest::newRow("no Exif") << jpeg << 1;
    QTest::newRow("6, big-endian") << withExif(jpeg, tiff(false, {{0x0112, 3, 1, 6}})) << 6;
    QTest::newRow("8, little-endian") << withExif(jpeg, tiff(true, {{0x0112, 3, 1, 8}})) << 8;
    QTest::newRow("3 after another entry") << withExif(jpeg, tiff(true, {width, {0x0112, 3, 1, 3}})) << 3;
    QTest::newRow("5, the first of two") << withExif(jpeg, tiff(false, {{0x0112, 3, 1, 5}, {0x0112, 3, 1, 1}})) << 5;
    QTest::newRow("no orientation entry") << withExif(jpeg, tiff(false, {width})) << 1;
    QTest::newRow("orientation 9") << withExif(jpeg, tiff(false, {{0x0112, 3, 1, 9}})) << 1;
    QTest::newRow("orientation as a long") << withExif(jpeg, tiff(false, {{0x0112, 4, 1, 6}})) << 1;
    QTest::newRow("two orientations in one entry") << withExif(jpeg, tiff(false, {{0x0112, 3, 2, 6}})) << 1;
    QTest::newRow("directory past the segment's end") << withExif(jpeg, tiff(false, {{0x0112, 3, 1, 6}}, 4000)) << 1;
    QTest::newRow("directory cut short") << withExif(jpeg, tiff(false, {{0x0112, 3, 1, 6}}).left(16)) << 1;
    QTest::newRow("no byte order") << withExif(jpeg, "XX" + tiff(false, {{0x0112, 3, 1, 6}}).mid(2)) << 1;
}

void TestPictureBytes::exifOrientationAsTheDecoderReadsIt()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, orientation);
    const picture::Header header = picture::readHeader(view(bytes));
    QCOMPARE(header.orientation, orientation);

    // Qt's reading of the same file: the transformation for each orientation.
    const QImageIOHandler::Transformations byOrientation[] = {
        QImageIOHandler::TransformationNone,          QImageIOHandler::TransformationMirror,
        QImageIOHandler::TransformationRotate180,     QImageIOHandler::TransformationFlip,
        QImageIOHandler::TransformationFlipAndRotate90, QImageIOHandler::TransformationRotate90,
        QImageIOHandler::TransformationMirrorAndRotate90, QImageIOHandler::TransformationRotate270};
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    QVERIFY(!reader.read().isNull());
    QCOMPARE(reader.transformation(), byOrientation[orientation - 1]);
}

// The kept bytes come out in one piece at the front of the file's buffer,
// never longer than the file, and every chunk or segment in them lies within
// them.
void TestPictureBytes::decoderGetsAllButMetadata_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<qint64>("copied");

    const QByteArray png = handMadePng(30, 20, 8, 2, QByteArray(20 * (1 + 30 * 3), '\0')); // no ancillary chunk
    const QByteArray jpeg = encoded(pattern({30, 20}), "jpeg");
    const QByteArray bmp = encoded(pattern({4, 4}), "bmp");
    const QByteArray text = pngChunk("tEXt", QByteArray("Title\0Plan", 10));
    QTest::newRow("PNG as it is") << png << png << qint64(0);
    QTest::newRow("PNG text before and after the pixels") << withChunks(png, text, text) << png << qint64(0);
    const QByteArray gamma = pngChunk("gAMA", bigEndian(45455));
    QTest::newRow("PNG gamma, kept once") << withChunks(png, gamma + gamma) << withChunks(png, gamma) << qint64(4);
    // Unpacked by the decoder, and copied: 2 x 1032 x 30 bytes at most.
    const QByteArray profile = pngChunk("iCCP", QByteArray("ICC\0\0", 5) + QByteArray(25, 'x'));
    QTest::newRow("PNG colour profile") << withChunks(png, profile) << withChunks(png, profile) << qint64(30 + 2 * 1032 * 30);
    const QByteArray emptyPixels = pngChunk("IDAT", {});
    QTest::newRow("PNG, 1000 empty pixel chunks each before an empty text chunk")
        << withChunks(png, (emptyPixels + pngChunk("tEXt", {})).repeated(1000)) << withChunks(png, emptyPixels.repeated(1000))
        << qint64(0);
    QTest::newRow("PNG text chunk running past the end") << png.left(33) + bigEndian(0x7FFFFFFF) + QByteArray("tEXtTitle\0Map", 13)
                                                         << png.left(33) << qint64(0);
    QTest::newRow("PNG, what follows its end") << png + text << png << qint64(0);

    const QByteArray pairs = QByteArray("\xFF\x01\xFF\xFE\0\x02", 6).repeated(1000);
    QTest::newRow("JPEG as it is") << jpeg << jpeg << qint64(0);
    QTest::newRow("JPEG, 1000 markers each before an empty comment")
        << jpeg.left(2) + pairs + jpeg.mid(2) << jpeg.left(2) + QByteArray("\xFF\x01", 2).repeated(1000) + jpeg.mid(2)
        << qint64(0);
    const QByteArray exif = jpegSegment(0xE1, QByteArray("Exif\0\0", 6) + QByteArray(94, 'x'));
    const QByteArray other = jpegSegment(0xE5, "an application's own data");
    QTest::newRow("JPEG, Exif kept once, comments and other data left out")
        << jpeg.left(2) + exif + jpegSegment(0xFE, "a comment") + exif + other + jpeg.mid(2)
        << jpeg.left(2) + exif + jpeg.mid(2) << qint64(2 * 100);
    // Fill bytes before a comment, and bytes after it that the decoder steps
    // over: joined once the comment is out, they would read as a comment.
    QTest::newRow("JPEG, what lies between segments left out")
        << jpeg.left(2) + QByteArray("\xFF\xFF", 2) + jpegSegment(0xFE, "c") + QByteArray("\xFE\0\x05junk", 8) + jpeg.mid(2)
        << jpeg << qint64(0);
    QTest::newRow("JPEG cut in a comment") << jpeg.left(2) + "\xFF\xFE\xFF\xFF" + jpeg.mid(2, 100) << jpeg.left(2)
                                           << qint64(0);
    QTest::newRow("JPEG cut in its coded data") << jpeg.chopped(40) << jpeg.chopped(40) << qint64(0);
    QTest::newRow("BMP, whole") << bmp << bmp << qint64(0);
    QTest::newRow("not a picture, whole") << QByteArray("a floor plan\n") << QByteArray("a floor plan\n") << qint64(0);
}

void TestPictureBytes::decoderGetsAllButMetadata()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, expected);
    QFETCH(qint64, copied);
    const auto [input, copies] = kept(bytes);
    QCOMPARE(input, expected);
    QCOMPARE(copies, copied);
}

void TestPictureBytes::runLength_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("fourBit");
    QTest::addColumn<bool>("complete");

    QTest::newRow("end of picture") << QByteArray("\x04\x01\0\x01", 4) << 9 << false << true;
    QTest::newRow("end of the last row") << QByteArray("\x04\x01\0\0\x04\x02\0\0", 8) << 2 << false << true;
    QTest::newRow("one row of two") << QByteArray("\x04\x01\0\0", 4) << 2 << false << false;
    QTest::newRow("pixels as they are, then the end") << QByteArray("\0\x03\x01\x02\x03\0\0\x01", 8) << 1 << false
                                                      << true;
    QTest::newRow("pixels as they are, cut") << QByteArray("\0\x05\x01\x02", 4) << 1 << false << false;
    QTest::newRow("4-bit pixels as they are, then the end") << QByteArray("\0\x05\x12\x34\x50\0\0\x01", 8) << 1
                                                           << true << true;
    QTest::newRow("move, cut") << QByteArray("\0\x02\x01", 3) << 1 << false << false;
    QTest::newRow("move, then the end") << QByteArray("\0\x02\x01\x01\0\x01", 6) << 1 << false << true;
    QTest::newRow("nothing") << QByteArray() << 1 << false << false;
}

void TestPictureBytes::runLength()
{
    QFETCH(QByteArray, data);
    QFETCH(int, height);
    QFETCH(bool, fourBit);
    QFETCH(bool, complete);
    QCOMPARE(picture::runLengthComplete(view(data), height, fourBit), complete);
}

QTEST_GUILESS_MAIN(TestPictureBytes)
#include "tst_picturebytes.moc"
