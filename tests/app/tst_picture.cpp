// The picture control at the display's scale (run at 100, 125, 150 and 200 %):
// thin lines drawn evenly, whole scales sharp, the shown part following the
// image and the control's size.
#include "Picture.h"

#include <QTest>

#include <cmath>

class TestPicture : public QObject {
    Q_OBJECT
private slots:
    void thinLinesKeepTheirWeight_data();
    void thinLinesKeepTheirWeight();
    void followsNewImageAndSize();
    void detailDrawnAboveOneHundredPercent();
};

namespace {

// White with one-pixel black lines 5 pixels apart, so at 125 % and 150 % the
// lines fall on every position a device pixel can cut them at.
QImage lines(Qt::Orientation orientation, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            if ((orientation == Qt::Vertical ? x : y) % 5 == 2)
                image.setPixel(x, y, qRgb(0, 0, 0));
        }
    }
    return image;
}

QImage shown(Picture &picture, qreal *scale = nullptr)
{
    const QPixmap grabbed = picture.grab();
    if (scale)
        *scale = grabbed.devicePixelRatio();
    return grabbed.toImage().convertToFormat(QImage::Format_RGB32);
}

double darkness(QRgb pixel)
{
    return (255 - qGray(pixel)) / 255.0;
}

} // namespace

void TestPicture::thinLinesKeepTheirWeight_data()
{
    QTest::addColumn<Qt::Orientation>("orientation");
    QTest::newRow("vertical lines") << Qt::Vertical;
    QTest::newRow("horizontal lines") << Qt::Horizontal;
}

void TestPicture::thinLinesKeepTheirWeight()
{
    QFETCH(Qt::Orientation, orientation);
    const QSize size = orientation == Qt::Vertical ? QSize(120, 40) : QSize(40, 120);
    Picture picture(lines(orientation, size), nullptr);
    picture.resize(size);
    qreal scale = 0;
    const QImage screen = shown(picture, &scale);
    const bool whole = scale == std::floor(scale);

    // One line of device pixels across the lines, through the middle.
    const int across = orientation == Qt::Vertical ? screen.width() : screen.height();
    const auto at = [&](int i) {
        return orientation == Qt::Vertical ? screen.pixel(i, screen.height() / 2) : screen.pixel(screen.width() / 2, i);
    };
    QVector<bool> onALine(across, false);
    for (int line = 2; line < 120; line += 5) {
        // Every line inks only the device pixels its own area touches, as
        // much in all as its area, whatever pixel it starts in.
        const int first = int(std::floor(line * scale));
        const int end = int(std::ceil((line + 1) * scale));
        double ink = 0;
        double darkest = 0;
        for (int i = first; i < end && i < across; ++i) {
            onALine[i] = true;
            ink += darkness(at(i));
            darkest = std::max(darkest, darkness(at(i)));
            if (whole)
                QVERIFY2(at(i) == qRgb(0, 0, 0), qPrintable(QString("a grey pixel at %1 at a whole scale").arg(i)));
        }
        QVERIFY2(std::abs(ink - scale) < 0.02,
                 qPrintable(QString("line %1: ink %2 device pixels, not %3").arg(line).arg(ink).arg(scale)));
        // Dark enough to read as a line, not a grey smear.
        QVERIFY2(darkest >= 0.74, qPrintable(QString("line %1: darkest %2").arg(line).arg(darkest)));
    }
    for (int i = 0; i < across; ++i) {
        if (!onALine[i])
            QVERIFY2(at(i) == qRgb(255, 255, 255), qPrintable(QString("ink between the lines at %1").arg(i)));
    }
}

void TestPicture::followsNewImageAndSize()
{
    // A control smaller than its image shows its top-left part; grown, the
    // rest; given a new image, that one. Nothing of an earlier drawing stays.
    QImage left(200, 100, QImage::Format_RGB32);
    left.fill(qRgb(0, 0, 255));
    for (int y = 0; y < 100; ++y) {
        for (int x = 100; x < 200; ++x)
            left.setPixel(x, y, qRgb(255, 0, 0));
    }
    Picture picture(left, nullptr);
    picture.resize(100, 100);
    qreal scale = 0;
    QImage screen = shown(picture, &scale);
    QCOMPARE(screen.size(), QSize(100, 100) * scale);
    QCOMPARE(screen.pixel(screen.width() - 1, screen.height() / 2), qRgb(0, 0, 255));

    picture.resize(200, 100);
    screen = shown(picture);
    QCOMPARE(screen.size(), QSize(200, 100) * scale);
    QCOMPARE(screen.pixel(0, 0), qRgb(0, 0, 255));
    QCOMPARE(screen.pixel(screen.width() - 1, screen.height() - 1), qRgb(255, 0, 0));

    QImage green(200, 100, QImage::Format_RGB32);
    green.fill(qRgb(0, 255, 0));
    picture.setImage(green);
    screen = shown(picture);
    QCOMPARE(screen.pixel(0, 0), qRgb(0, 255, 0));
    QCOMPARE(screen.pixel(screen.width() - 1, screen.height() - 1), qRgb(0, 255, 0));
}

// An image with a detail (a large plan fitted to the panel): at 100 % the
// image; above, the detail, as it is where it has the display's pixels, else
// made that size by area. Here the image is a plain grey and the detail
// one-pixel lines, so what is drawn shows which one it came from.
void TestPicture::detailDrawnAboveOneHundredPercent()
{
    QImage grey(100, 50, QImage::Format_RGB32);
    grey.fill(qRgb(128, 128, 128));
    QImage detail(200, 100, QImage::Format_RGB32);
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 200; ++x)
            detail.setPixel(x, y, x % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    }
    Picture picture(QImage(), nullptr);
    picture.setImage(grey, detail);
    picture.resize(100, 50);
    qreal scale = 0;
    const QImage screen = shown(picture, &scale);
    QCOMPARE(screen.size(), QSize(100, 50) * scale);

    int lightest = 255, darkest = 0;
    double ink = 0;
    for (int x = 0; x < screen.width(); ++x) {
        const int g = qGray(screen.pixel(x, screen.height() / 2));
        lightest = std::min(lightest, g);
        darkest = std::max(darkest, g);
        ink += darkness(screen.pixel(x, screen.height() / 2));
        if (scale == 2)
            QCOMPARE(screen.pixel(x, screen.height() / 2), detail.pixel(x, 50));
    }
    if (scale == 1) {
        QCOMPARE(lightest, 128);
        QCOMPARE(darkest, 128);
    } else {
        // Lines, not the plain grey (at 125 % each device pixel covers 1.6
        // of the detail's, so they come out between a third and two thirds
        // dark); half the area inked, as in the detail.
        QVERIFY2(darkest - lightest > 40, qPrintable(QString("contrast %1").arg(darkest - lightest)));
        QVERIFY2(std::abs(ink / screen.width() - 0.5) < 0.02, qPrintable(QString("ink %1").arg(ink / screen.width())));
    }
}

QTEST_MAIN(TestPicture)
#include "tst_picture.moc"
