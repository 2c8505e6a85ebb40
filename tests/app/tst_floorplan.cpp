// The operator's own floor plan beside the executable: shown in place of the
// built-in picture when it is one, refused with an error box when it is not.
#include "FormTestKit.h"
#include "OtherUser.h"
#include "PictureFileKit.h"

#include "BevelPanel.h"
#include "DecoderInput.h"
#include "FloorPlanFile.h"
#include "Palette.h"
#include "RadioGroup.h"
#include "SpeedButton.h"
#include "ThreadCpuTime.h"

#include <optional>
#include <thread>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int DesignMode = 0;
// What the tests leave beside the program, removed before each.
const QStringList PlanNames = {"floorplan.png", "floorplan.jpg", "floorplan.jpeg", "floorplan.bmp",
                               "FloorPlan.PNG", "FLOORPLAN.PNG", "FloorPlan.png", "Floorplan.JPG",
                               "floorplan.png.png", "floorplan.gif", "floorplan.webp", "floorplan.heic",
                               "floorplan.old", "floorplan", "floorplan2.png"};
// The picture area at the window's designed size.
constexpr QSize PlanArea(561, 406);

QString besideProgram(const QString &name)
{
    return QCoreApplication::applicationDirPath() + '/' + name;
}

void removeBesideProgram(const QString &name)
{
    const QString path = besideProgram(name);
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

void writeBesideProgram(const QString &name, const QByteArray &bytes)
{
    QFile file(besideProgram(name));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray readBesideProgram(const QString &name)
{
    QFile file(besideProgram(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A picture whose every pixel differs from its neighbours, so a shift by one
// pixel or any scaling shows.
QImage pattern(QSize size, int seed = 0)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7 + seed) & 255, (y * 5 + seed * 3) & 255, ((x ^ y) + seed) & 255));
    }
    return image;
}

QImage filled(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The picture as the decoder gives it, for formats that lose detail.
QImage decoded(const QByteArray &bytes)
{
    return QImage::fromData(bytes).convertToFormat(QImage::Format_RGB32);
}

// A plan as operators have them, larger than the picture area: white, with
// a mark of its own colour in each corner, a sixth of each side: red at the
// top left, green at the top right, blue at the bottom left, magenta at the
// bottom right. In 8-bit grey the marks are those colours' grey.
const QRgb CornerColours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 0, 255)};

QImage cornerMarked(QSize size, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(size, format);
    image.fill(Qt::white);
    const int w = std::max(1, size.width() / 6), h = std::max(1, size.height() / 6);
    const QRect corners[] = {{0, 0, w, h},
                             {size.width() - w, 0, w, h},
                             {0, size.height() - h, w, h},
                             {size.width() - w, size.height() - h, w, h}};
    for (int c = 0; c < 4; ++c) {
        for (int y = corners[c].top(); y <= corners[c].bottom(); ++y) {
            uchar *line = image.scanLine(y);
            for (int x = corners[c].left(); x <= corners[c].right(); ++x) {
                if (format == QImage::Format_Grayscale8)
                    line[x] = uchar(qGray(CornerColours[c]));
                else
                    reinterpret_cast<QRgb *>(line)[x] = CornerColours[c];
            }
        }
    }
    return image;
}

bool near(QRgb a, QRgb b, int tolerance)
{
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance
        && qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

QImage shownInPanel(const TForm1 &form, QSize size)
{
    QImage panel = form.Panel2->grab().toImage().convertToFormat(QImage::Format_RGB32);
    return panel.copy(QRect(QPoint(1, 1), size));
}

} // namespace

class TestFloorPlan : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void eachNameShownAtNaturalSize_data();
    void eachNameShownAtNaturalSize();
    void firstNameFoundWins_data();
    void firstNameFoundWins();
    void smallPlanLeavesPanelColour();
    void photoTurnedUpright();
    void largePlanShownWhole_data();
    void largePlanShownWhole();
    void largePlanDrawnFromItsOwnPixels();
    void transparentPartsShowWhite_data();
    void transparentPartsShowWhite();
    void metadataNotGivenToTheDecoder_data();
    void metadataNotGivenToTheDecoder();
    void decoderStoppedPastItsTime_data();
    void decoderStoppedPastItsTime();
    void decodeTimeIsTheReadingThreadsOwn();
    void markersDragAndSaveOverTheOwnPlan();

    void badFileGivesErrorAndBuiltInPicture_data();
    void badFileGivesErrorAndBuiltInPicture();

    void readAtStartWhileTheWindowShows_data();
    void readAtStartWhileTheWindowShows();
    void pictureReadLaterIsHandedOverWhenRead();

private:
    // Starts the window as the program does, answering an error box if one
    // comes; the box is recorded, with whether the window was up behind it.
    SeenBox start();

    QImage builtIn;
    std::unique_ptr<TForm1> form;
    bool windowShownUnderBox = false;
};

SeenBox TestFloorPlan::start()
{
    windowShownUnderBox = false;
    QFile::remove(layoutFile());
    const SeenBox box = answerBox(
        [&] {
            form = std::make_unique<TForm1>();
            form->show();
            form->activateWindow();
            QCoreApplication::processEvents();
        },
        QMessageBox::Ok, [&](QMessageBox *) { windowShownUnderBox = form && form->isVisible(); });
    if (!QTest::qWaitForWindowActive(form.get()))
        qWarning("the main window did not become active");
    return box;
}

void TestFloorPlan::initTestCase()
{
    for (const QString &name : PlanNames)
        removeBesideProgram(name);
    QVERIFY(!start().seen);
    builtIn = form->Image1->image();
    QCOMPARE(builtIn.size(), QSize(650, 405));
    form.reset();
}

void TestFloorPlan::init()
{
    for (const QString &name : PlanNames)
        removeBesideProgram(name);
}

void TestFloorPlan::cleanup()
{
    form.reset();
    init();
    QFile::remove(layoutFile());
}

void TestFloorPlan::eachNameShownAtNaturalSize_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    // As large as a plan is shown at its natural size: the picture area.
    const QImage plan = pattern(PlanArea);
    QTest::newRow("png") << "floorplan.png" << encoded(plan, "png");
    QTest::newRow("jpg") << "floorplan.jpg" << encoded(plan, "jpeg");
    QTest::newRow("bmp") << "floorplan.bmp" << encoded(plan, "bmp");
    QTest::newRow("progressive jpg") << "floorplan.jpg" << progressiveJpeg(plan);
    // As many scans as the bound allows, of which 90 the same one again.
    QTest::newRow("jpg of 100 scans") << "floorplan.jpg" << withScans(progressiveJpeg(plan), 100);
    QTest::newRow("bmp, run-length 8 bits") << "floorplan.bmp" << runLengthBmp(PlanArea, 8);
    QTest::newRow("bmp, run-length 4 bits") << "floorplan.bmp" << runLengthBmp(PlanArea, 4);
    // Each left-out part used to begin a new piece of the decoder's input,
    // a list that grew with the file and was not counted.
    const QByteArray jpeg = encoded(plan, "jpeg");
    QTest::newRow("jpg, 20000 markers each before an empty comment")
        << "floorplan.jpg" << jpeg.left(2) + QByteArray("\xFF\x01\xFF\xFE\0\x02", 6).repeated(20000) + jpeg.mid(2);
    QTest::newRow("png, 20000 empty pixel chunks each before an empty text chunk, after the pixels")
        << "floorplan.png" << withChunks(encoded(plan, "png"), {}, (pngChunk("IDAT", {}) + pngChunk("tEXt", {})).repeated(20000));
}

void TestFloorPlan::eachNameShownAtNaturalSize()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    writeBesideProgram(name, bytes);

    QVERIFY(!start().seen);
    const QImage expected = decoded(bytes);
    QCOMPARE(form->Image1->image().convertToFormat(QImage::Format_RGB32), expected);
    // At (1, 1) in the layout panel, pixel for pixel.
    const QSize visible = PlanArea;
    QCOMPARE(form->Image1->geometry(), QRect(QPoint(1, 1), visible));
    QCOMPARE(shownInPanel(*form, visible), expected.copy(QRect(QPoint(0, 0), visible)));
    QCOMPARE(form->Panel2->children().first(), form->Image1);
    QCOMPARE(readBesideProgram(name), bytes); // read, never written
}

void TestFloorPlan::firstNameFoundWins_data()
{
    // Each file present as "name", a plan of its own colour; "name=" an empty
    // file; "name/" a folder.
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("shown");    // the file whose plan is shown; empty: the built-in picture
    QTest::addColumn<QString>("misnamed"); // the file an error box names as no plan's name
    QTest::addColumn<QString>("error");    // the end of another error box's text
    const auto row = [](const char *title, const QStringList &present, const QString &shown,
                        const QString &misnamed = {}, const QString &error = {}) {
        QTest::newRow(title) << present << shown << misnamed << error;
    };
    row("png, jpg, jpeg and bmp", {"floorplan.bmp", "floorplan.jpeg", "floorplan.jpg", "floorplan.png"}, "floorplan.png");
    row("jpg, jpeg and bmp", {"floorplan.bmp", "floorplan.jpeg", "floorplan.jpg"}, "floorplan.jpg");
    row("jpeg and bmp", {"floorplan.bmp", "floorplan.jpeg"}, "floorplan.jpeg");
    row("bmp", {"floorplan.bmp"}, "floorplan.bmp");
    // The first one found is used even when it is no picture.
    row("empty png, good jpg", {"floorplan.png=", "floorplan.jpg"}, "", "", "floorplan.png：檔案是空的.");
    // Any letter case, also where the system tells cases apart.
    row("name in capitals", {"FloorPlan.PNG"}, "FloorPlan.PNG");
    row("capitals before a later kind", {"floorplan.bmp", "Floorplan.JPG"}, "Floorplan.JPG");
    row("one name in two spellings: the small letters win", {"FLOORPLAN.PNG", "floorplan.png", "FloorPlan.png"},
        "floorplan.png");
    row("one name in two spellings: else the first in character order", {"FloorPlan.png", "FLOORPLAN.PNG"},
        "FLOORPLAN.PNG");
    // Names that look meant as the plan: the box names the file and says
    // what works, the built-in picture stays.
    row("a second extension, as renaming with hidden extensions gives", {"floorplan.png.png"}, "", "floorplan.png.png");
    row("a phone's HEIC photo", {"floorplan.heic"}, "", "floorplan.heic");
    row("two other kinds: the first in character order", {"floorplan.webp", "floorplan.gif"}, "", "floorplan.gif");
    row("a plan's name beside one that only looks meant", {"floorplan.png.png", "floorplan.jpg"}, "floorplan.jpg");
    // Neither the plan nor meant as one.
    row("a folder of old plans", {"floorplan.old/"}, "");
    row("names without the dot", {"floorplan", "floorplan2.png"}, "");
}

void TestFloorPlan::firstNameFoundWins()
{
    QFETCH(QStringList, present);
    QFETCH(QString, shown);
    QFETCH(QString, misnamed);
    QFETCH(QString, error);
    const QList<QColor> colours = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan, Qt::magenta};
    QMap<QString, QColor> colourOf;
    for (const QString &entry : present) {
        const QString name = entry.section(QRegularExpression("[=/]"), 0, 0);
        if (entry.endsWith('/')) {
            QVERIFY(QDir().mkdir(besideProgram(name)));
            continue;
        }
        const QColor colour = colours[int(colourOf.size())];
        colourOf[name] = colour;
        const QByteArray kind = name.section('.', -1).toLower().toLatin1();
        const char *format = kind == "png" || kind == "bmp" ? kind.constData() : "jpeg";
        const QByteArray bytes = encoded(filled({40, 30}, colour), format, 100);
        writeBesideProgram(name, entry.endsWith('=') ? QByteArray() : bytes);
    }

    const SeenBox box = start();
    if (!misnamed.isEmpty()) {
        error = QString::fromUtf8("無法讀取平面圖 ") + QDir::toNativeSeparators(besideProgram(misnamed))
            + QString::fromUtf8("：平面圖須為 PNG、JPEG 或 BMP 圖片，檔名為 floorplan.png、floorplan.jpg、"
                                "floorplan.jpeg 或 floorplan.bmp（大小寫皆可）.");
    }
    QCOMPARE(box.seen, !error.isEmpty());
    if (box.seen)
        QVERIFY2(box.text.endsWith(error), qPrintable(box.text));
    const QImage picture = form->Image1->image();
    if (shown.isEmpty()) {
        QCOMPARE(picture, builtIn);
        return;
    }
    QCOMPARE(picture.size(), QSize(40, 30));
    const QColor centre = picture.pixelColor(20, 15), want = colourOf[shown];
    QVERIFY2(qAbs(centre.red() - want.red()) < 4 && qAbs(centre.green() - want.green()) < 4
                 && qAbs(centre.blue() - want.blue()) < 4,
             qPrintable(centre.name() + " shown, not " + want.name() + " of " + shown));
}

void TestFloorPlan::smallPlanLeavesPanelColour()
{
    const QImage plan = pattern({100, 50}, 9);
    writeBesideProgram("floorplan.png", encoded(plan, "png"));
    QVERIFY(!start().seen);

    const QImage panel = form->Panel2->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(panel.copy(1, 1, 100, 50), plan);
    // Beyond the picture's right and bottom edges, the panel's own colour.
    const QRgb panelColour = Palette::Desktop.rgb();
    for (QPoint p : {QPoint(101, 1), QPoint(1, 51), QPoint(101, 51), QPoint(560, 405)})
        QCOMPARE(panel.pixel(p), panelColour);
}

void TestFloorPlan::photoTurnedUpright()
{
    // Stored lying on its side: red on the left, blue on the right; upright,
    // red is on top.
    QImage stored(40, 20, QImage::Format_RGB32);
    stored.fill(Qt::blue);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x)
            stored.setPixel(x, y, qRgb(255, 0, 0));
    }
    writeBesideProgram("floorplan.jpg", turnedJpeg(stored));
    QVERIFY(!start().seen);

    const QImage shown = form->Image1->image();
    QCOMPARE(shown.size(), QSize(20, 40));
    const QColor top = shown.pixelColor(10, 6), bottom = shown.pixelColor(10, 34);
    QVERIFY2(top.red() > 200 && top.blue() < 60, qPrintable(top.name()));
    QVERIFY2(bottom.blue() > 200 && bottom.red() < 60, qPrintable(bottom.name()));
}

// A plan larger than the picture area is shown whole: scaled down in
// proportion until it just fits, from (1, 1), every corner in its place and
// upright, the panel's colour beyond it. The markers keep their pixels.
void TestFloorPlan::largePlanShownWhole_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("fit");
    QTest::addColumn<bool>("grey");
    // A phone photo: stored 4032 x 3024, shown turned a quarter clockwise.
    const QImage upright = cornerMarked({3024, 4032});
    QTest::newRow("phone photo, JPEG turned by its Exif data")
        << "floorplan.jpg" << turnedJpeg(upright.transformed(QTransform().rotate(-90))) << QSize(305, 406) << false;
    QTest::newRow("scanned plan, PNG") << "floorplan.png" << encoded(cornerMarked({4960, 3508}), "png")
                                       << QSize(561, 397) << false;
    QTest::newRow("tall BMP") << "floorplan.bmp" << encoded(cornerMarked({600, 2000}), "bmp") << QSize(122, 406) << false;
    QTest::newRow("one pixel too wide") << "floorplan.png" << encoded(cornerMarked({562, 406}), "png") << QSize(561, 405)
                                        << false;
    QTest::newRow("one pixel too high, progressive JPEG")
        << "floorplan.jpg" << progressiveJpeg(cornerMarked({561, 407})) << QSize(560, 406) << false;
    QTest::newRow("a strip, 16384 x 60") << "floorplan.png" << encoded(cornerMarked({16384, 60}), "png") << QSize(561, 2)
                                         << false;
    // 8192 x 8192 in 8-bit grey: 64 MiB decoded and 256 MiB more made 32
    // bits a pixel, beyond the memory bound; decoded at an eighth, 1 MiB.
    QTest::newRow("JPEG too large to decode whole")
        << "floorplan.jpg" << encoded(cornerMarked({8192, 8192}, QImage::Format_Grayscale8), "jpeg") << QSize(406, 406)
        << true;
}

void TestFloorPlan::largePlanShownWhole()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, fit);
    QFETCH(bool, grey);
    writeBesideProgram(name, bytes);
    const SeenBox box = start();
    QVERIFY2(!box.seen, qPrintable(box.text));
    QCOMPARE(form->Image1->image().size(), fit);

    const QImage panel = form->Panel2->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (fit.height() > 12) {
        // Two pixels in from each corner of the picture, in the corner's
        // mark; the middle white.
        const QPoint corners[] = {{1 + 2, 1 + 2},
                                  {fit.width() - 2, 1 + 2},
                                  {1 + 2, fit.height() - 2},
                                  {fit.width() - 2, fit.height() - 2}};
        for (int c = 0; c < 4; ++c) {
            const QRgb want = grey ? qRgb(qGray(CornerColours[c]), qGray(CornerColours[c]), qGray(CornerColours[c]))
                                   : CornerColours[c];
            const QRgb found = panel.pixel(corners[c]);
            QVERIFY2(near(found, want, grey ? 10 : 24), qPrintable(QString("corner %1: %2, not %3")
                                                         .arg(c)
                                                         .arg(QColor(found).name(), QColor(want).name())));
        }
        QVERIFY(near(panel.pixel(1 + fit.width() / 2, 1 + fit.height() / 2), qRgb(255, 255, 255), 8));
    }
    // The panel's colour beyond the picture's right and bottom edges.
    const QRgb panelColour = Palette::Desktop.rgb();
    if (fit.width() < PlanArea.width())
        QCOMPARE(panel.pixel(1 + fit.width(), 1 + fit.height() / 2), panelColour);
    if (fit.height() < PlanArea.height())
        QCOMPARE(panel.pixel(1 + fit.width() / 2, 1 + fit.height()), panelColour);

    QVERIFY(!pressOk(*form, "2").seen);
    QCOMPARE(form->Markers()[1]->pos(), QPoint(65, 10));
}

// On a display scaled above 100 % a fitted plan is drawn from as many of its
// own pixels as the display shows: lines two pixels wide and two apart, four
// times as many as the area has, are a grey at 100 % (each shown pixel the
// average of four, with no moiré), and at 200 % stay lines, one device pixel
// each, where an enlarged 100 % picture would be grey.
void TestFloorPlan::largePlanDrawnFromItsOwnPixels()
{
    QImage lines(PlanArea * 4, QImage::Format_RGB32);
    for (int y = 0; y < lines.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(lines.scanLine(y));
        for (int x = 0; x < lines.width(); ++x)
            line[x] = x % 4 < 2 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
    }
    writeBesideProgram("floorplan.png", encoded(lines, "png"));
    QVERIFY(!start().seen);
    QCOMPARE(form->Image1->image().size(), PlanArea);

    const QPixmap grabbed = form->Image1->grab();
    const qreal scale = grabbed.devicePixelRatio();
    const QImage screen = grabbed.toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(screen.size(), PlanArea * scale);
    for (int y : {0, screen.height() / 2, screen.height() - 1}) {
        for (int x = 0; x < screen.width(); ++x) {
            const int grey = qGray(screen.pixel(x, y));
            const int want = scale == 2 ? (x % 2 ? 255 : 0) : 128;
            QVERIFY2(qAbs(grey - want) <= 1, qPrintable(QString("(%1, %2) at %3: %4, not %5")
                                                           .arg(x)
                                                           .arg(y)
                                                           .arg(scale)
                                                           .arg(grey)
                                                           .arg(want)));
        }
    }
}

void TestFloorPlan::transparentPartsShowWhite_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QImage plan(30, 20, QImage::Format_ARGB32);
    plan.fill(Qt::transparent);
    plan.setPixel(5, 5, qRgba(255, 0, 0, 255));
    QTest::newRow("alpha channel") << encoded(plan, "png");
    // Colour 0 (black) is the transparent one, colour 1 red.
    QByteArray rows;
    for (int y = 0; y < 20; ++y)
        rows += QByteArray(1, '\0') + QByteArray(30, '\0');
    rows[5 * 31 + 1 + 5] = 1;
    const QByteArray palette = pngChunk("PLTE", QByteArray("\0\0\0\xFF\0\0", 6)) + pngChunk("tRNS", QByteArray(1, '\0'));
    QTest::newRow("palette with a transparent colour") << withChunks(handMadePng(30, 20, 8, 3, rows), palette);
}

void TestFloorPlan::transparentPartsShowWhite()
{
    QFETCH(QByteArray, bytes);
    writeBesideProgram("floorplan.png", bytes);
    QVERIFY(!start().seen);

    const QImage shown = shownInPanel(*form, {30, 20});
    QCOMPARE(shown.pixel(5, 5), qRgb(255, 0, 0));
    QCOMPARE(shown.pixel(20, 10), qRgb(255, 255, 255));
}

// Text and other metadata that does not shape the picture is never given to
// the decoder, which would unpack or copy every piece of it however large:
// the picture is shown as it is without it, and none of it reaches the image.
void TestFloorPlan::metadataNotGivenToTheDecoder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("plain"); // the same picture without metadata
    const QImage plan = pattern({200, 150}, 4);
    const QByteArray png = encoded(plan, "png");
    const QByteArray jpeg = encoded(plan, "jpeg");
    const QByteArray texts = pngChunk("tEXt", QByteArray("Title\0Plan", 10))
        + pngChunk("iTXt", QByteArray("Author\0\0\0\0\0Me", 13));
    QTest::newRow("PNG text before and after the pixels")
        << "floorplan.png" << withChunks(png, texts, pngChunk("tEXt", QByteArray("Late\0text", 9))) << png;
    // Each unpacks to 4 MB; 50 of them kept the decoder busy for seconds.
    QTest::newRow("PNG packed text") << "floorplan.png"
                                     << withChunks(png, packedText("A", 4 << 20) + packedText("B", 4 << 20), packedText("C", 4 << 20))
                                     << png;
    const QByteArray segments = jpegSegment(0xFE, "a comment") + jpegSegment(0xE5, "an application's own data")
        + jpegSegment(0xFE, "Title: Plan");
    QTest::newRow("JPEG comments and application data") << "floorplan.jpg" << jpeg.left(2) + segments + jpeg.mid(2)
                                                          << jpeg;
}

void TestFloorPlan::metadataNotGivenToTheDecoder()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, plain);
    QVERIFY(QImage::fromData(bytes).textKeys().size() >= 2); // what the decoder makes of the whole file
    writeBesideProgram(name, bytes);

    QVERIFY(!start().seen);
    const QImage shown = form->Image1->image();
    QCOMPARE(shown.convertToFormat(QImage::Format_RGB32), decoded(plain));
    QCOMPARE(shown.textKeys(), QStringList());
}

// A decoder at work past its time is stopped at its next read, and the file
// refused: a PNG whose zlib stream goes on long after the last row (which the
// decoder unpacks to its end) and whatever else builds on the decoder's
// patience. Here the time is made to have run out from the start.
void TestFloorPlan::decoderStoppedPastItsTime_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    const QImage plan = pattern({120, 80});
    QTest::newRow("png") << "floorplan.png" << encoded(plan, "png");
    QTest::newRow("jpg") << "floorplan.jpg" << encoded(plan, "jpeg");
    QTest::newRow("progressive jpg") << "floorplan.jpg" << progressiveJpeg(plan);
    QTest::newRow("bmp") << "floorplan.bmp" << encoded(plan, "bmp");
}

void TestFloorPlan::decoderStoppedPastItsTime()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    writeBesideProgram(name, bytes);
    const QString folder = QCoreApplication::applicationDirPath();

    const FloorPlanFile stopped = ReadFloorPlanFile(folder, std::chrono::milliseconds(0));
    QVERIFY(stopped.picture.isNull());
    QCOMPARE(stopped.error, QString::fromUtf8("無法讀取平面圖 ") + QDir::toNativeSeparators(besideProgram(name))
                                + QString::fromUtf8("：圖片過於複雜"));
    const FloorPlanFile inTime = ReadFloorPlanFile(folder);
    QCOMPARE(inTime.error, QString());
    QCOMPARE(inTime.picture, decoded(bytes));
}

// The decoder's time is the processor time of the thread that reads, so a
// process stopped mid-decode (a suspended session, a machine that swaps), or
// other threads at work, take none of it: a plan that needed 0.3 s of work
// was refused after the process had been stopped for 65 s. Here a sleep
// stands for the stop.
void TestFloorPlan::decodeTimeIsTheReadingThreadsOwn()
{
    using namespace std::chrono;
    const std::string_view bytes = "a decoder's input";
    const std::atomic<bool> never = false;
    char data[64];
    const auto busy = [](milliseconds time) {
        const nanoseconds until = ThisThreadCpuTime() + time;
        while (ThisThreadCpuTime() < until) {
        }
    };

    DecoderInput slept(bytes, ThisThreadCpuTime() + milliseconds(200), never);
    std::this_thread::sleep_for(milliseconds(400));
    std::thread(busy, milliseconds(400)).join(); // another thread's work
    QCOMPARE(slept.read(data, sizeof data), qint64(bytes.size()));
    QVERIFY(!slept.stopped());

    DecoderInput worked(bytes, ThisThreadCpuTime() + milliseconds(200), never);
    QCOMPARE(worked.read(data, 4), qint64(4));
    busy(milliseconds(300));
    QCOMPARE(worked.read(data, sizeof data), qint64(-1));
    QVERIFY(worked.stopped());
}

void TestFloorPlan::markersDragAndSaveOverTheOwnPlan()
{
    const QImage plan = pattern(PlanArea, 3);
    writeBesideProgram("floorplan.png", encoded(plan, "png"));
    QVERIFY(!start().seen);
    QVERIFY(!pressOk(*form, "2").seen);
    QCOMPARE(form->Markers()[1]->pos(), QPoint(65, 10));

    // The bounds are the panel's: the marker stops at its far edge.
    form->RadioGroup1->SetItemIndex(DesignMode);
    Mouse mouse(form.get());
    const QPoint start = globalCentre(form->Markers()[1]);
    mouse.drag(start, {start + QPoint(175, 110), start + QPoint(700, 110)});
    QCOMPARE(form->Markers()[1]->pos(), QPoint(240, 120));
    mouse.drag(globalCentre(form->Markers()[1]), {globalCentre(form->Markers()[1]) + QPoint(273, 0)});
    QCOMPARE(form->Markers()[1]->pos(), QPoint(513, 120));

    QVERIFY(!answerBox([&] { form->SpeedButton2->click(); }).seen);
    QVERIFY(readLayoutFile().contains("[PC2]\r\nCaption=PC2\r\nLeft=513\r\nTop=120\r\nWidth=50\r\nHeight=30\r\n"));
    QCOMPARE(form->Panel2->children().first(), form->Image1);
    QCOMPARE(shownInPanel(*form, {8, 8}), plan.copy(0, 0, 8, 8)); // the markers start at (10, 10)
}

void TestFloorPlan::badFileGivesErrorAndBuiltInPicture_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("setUp"); // "file" with `bytes`, or what stands there instead
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");

    const QString corrupt = QString::fromUtf8("檔案已損毀或不完整");
    const QByteArray png = encoded(pattern({300, 200}), "png");
    const QByteArray jpeg = encoded(pattern({300, 200}), "jpeg");
    const QByteArray bmp = encoded(pattern({300, 200}), "bmp");
    QByteArray damagedPng = png;
    for (int i = 0; i < 16; ++i)
        damagedPng[png.size() / 2 + i] = char(~damagedPng[png.size() / 2 + i]);
    QByteArray jpegNoWidth = jpeg;
    const int frame = jpeg.indexOf("\xFF\xC0");
    jpegNoWidth[frame + 7] = jpegNoWidth[frame + 8] = '\0';
    // 16384 x 16384 pixels of one bit each: a 33 kB file whose picture takes
    // 256 MB in the decoder's 8 bits and 1 GB more made opaque. Within the
    // side limit, so only the memory bound refuses it.
    const QByteArray bomb = handMadePng(16384, 16384, 1, 0, QByteArray(16384 * (1 + 16384 / 8), '\0'));

    const auto row = [](const char *title, const char *name, const char *setUp, const QByteArray &bytes,
                        const QString &reason) { QTest::newRow(title) << name << setUp << bytes << reason; };
    row("text, not a picture", "floorplan.png", "file", "a floor plan\n",
        QString::fromUtf8("不是圖片檔（可用 PNG、JPEG 或 BMP）"));
    row("GIF picture", "floorplan.png", "file", QByteArray("GIF89a\x01\0\x01\0\0\0\0;", 14),
        QString::fromUtf8("不是圖片檔（可用 PNG、JPEG 或 BMP）"));
    row("empty file", "floorplan.png", "file", {}, QString::fromUtf8("檔案是空的"));
    row("PNG signature only", "floorplan.png", "file", png.left(20), corrupt);
    row("PNG cut short", "floorplan.png", "file", png.left(png.size() / 2), corrupt);
    row("PNG damaged", "floorplan.png", "file", damagedPng, corrupt);
    row("JPEG cut short", "floorplan.jpg", "file", jpeg.left(jpeg.size() / 2), corrupt);
    row("JPEG without its frame", "floorplan.jpg", "file", jpeg.left(jpeg.indexOf("\xFF\xC0")), corrupt);
    row("BMP cut short", "floorplan.bmp", "file", bmp.left(bmp.size() / 2), corrupt);
    row("PNG 0 wide", "floorplan.png", "file", handMadePng(0, 10, 8, 2, {}), QString::fromUtf8("圖片尺寸為零"));
    row("JPEG 0 wide", "floorplan.jpg", "file", jpegNoWidth, QString::fromUtf8("圖片尺寸為零"));
    row("BMP 0 high", "floorplan.bmp", "file", bmpHeader(10, 0), QString::fromUtf8("圖片尺寸為零"));
    row("PNG 100000 x 100000", "floorplan.png", "file", handMadePng(100000, 100000, 8, 2, QByteArray(1, '\0')),
        QString::fromUtf8("圖片過大（上限 16384 × 16384 像素）"));
    row("PNG 16385 x 1", "floorplan.png", "file", handMadePng(16385, 1, 8, 0, QByteArray(16386, '\0')),
        QString::fromUtf8("圖片過大（上限 16384 × 16384 像素）"));
    row("BMP 100000 x -100000", "floorplan.bmp", "file", bmpHeader(100000, -100000),
        QString::fromUtf8("圖片過大（上限 16384 × 16384 像素）"));
    row("decompression bomb", "floorplan.png", "file", bomb,
        QString::fromUtf8("圖片過大（需要 1283 MB 記憶體，上限 256 MB）"));
    row("file over 128 MB", "floorplan.bmp", "sparse", bmpHeader(8000, 8000), QString::fromUtf8("檔案過大（上限 128 MB）"));
    row("folder", "floorplan.png", "folder", {}, QString::fromUtf8("不是檔案"));
    row("named pipe", "floorplan.png", "pipe", {}, QString::fromUtf8("不是檔案"));
    row("link to a device", "floorplan.png", "device link", {}, QString::fromUtf8("不是檔案"));
    row("link to nowhere", "floorplan.png", "dangling link", {}, QString::fromUtf8("無法開啟檔案"));
    // A file that gives a size it does not keep to: read as far as that size
    // and one byte more, no further.
    row("link to /proc/self/pagemap", "floorplan.png", "pagemap link", {}, QString::fromUtf8("讀取檔案時發生錯誤"));
    row("no read permission", "floorplan.png", "unreadable", png, QString::fromUtf8("無法開啟檔案"));

    // What only a file built to harm reads like: refused from its bytes,
    // before the decoder starts.
    const QByteArray progressive = progressiveJpeg(pattern({300, 200}));
    row("JPEG of 101 scans", "floorplan.jpg", "file", withScans(progressive, 101), QString::fromUtf8("圖片過於複雜"));
    row("JPEG of 20000 scans", "floorplan.jpg", "file", withScans(progressiveJpeg(filled({1024, 1024}, Qt::gray)), 20000),
        QString::fromUtf8("圖片過於複雜"));
    // 10000 x 10000: decoded at an eighth, 1250 x 1250 (12 MB with its
    // copy); sent progressively, the decoder keeps every block's
    // coefficients at full size all the same, 286 MB.
    row("progressive JPEG beyond the memory bound", "floorplan.jpg", "file", withFrameSize(progressive, {10000, 10000}),
        QString::fromUtf8("圖片過大（需要 295 MB 記憶體，上限 256 MB）"));
    const int progressiveFrame = progressive.indexOf("\xFF\xC2");
    const int frameLength = 2 + (quint8(progressive[progressiveFrame + 2]) << 8 | quint8(progressive[progressiveFrame + 3]));
    row("progressive JPEG without its frame", "floorplan.jpg", "file",
        progressive.left(progressiveFrame) + progressive.mid(progressiveFrame + frameLength), corrupt);
    row("PNG with an unknown critical chunk", "floorplan.png", "file", withChunks(png, pngChunk("CRIT", "x")), corrupt);
    const QByteArray rle8 = runLengthBmp({640, 480}, 8);
    row("RLE8 BMP, 10 of 480 rows", "floorplan.bmp", "file", runLengthBmp({640, 480}, 8, 10), corrupt);
    row("RLE8 BMP cut in its last row", "floorplan.bmp", "file", rle8.left(rle8.size() - 5), corrupt);
    row("RLE4 BMP cut short", "floorplan.bmp", "file", runLengthBmp({640, 480}, 4).chopped(3000), corrupt);
    // 50 bytes: a text chunk whose length says 2^31 - 1 bytes follow. The
    // decoder, given it, made room for all of them (2 GB) before it found
    // the file's end.
    const QByteArray header = png.left(33);
    row("PNG text chunk running past the end", "floorplan.png", "file",
        header + bigEndian(0x7FFFFFFF) + QByteArray("tEXtTitle\0Map", 13), corrupt);
    row("PNG colour profile chunk running past the end", "floorplan.png", "file",
        header + bigEndian(0x7FFFFFFF) + QByteArray("iCCPProfile\0\0", 13), corrupt);
    row("PNG cut in a chunk's length", "floorplan.png", "file", header + QByteArray(2, '\0'), corrupt);
    row("JPEG comment running past the end", "floorplan.jpg", "file", jpeg.left(2) + "\xFF\xFE\xFF\xFF" + "comment", corrupt);
    // A BMP of 16 bits a pixel with an alpha mask decodes to 32 bits with
    // alpha, and is made opaque in a second copy: 10 bytes a pixel with the
    // file. Counted as 6, the largest let through (this size) took 461 MiB.
    row("16-bit BMP with alpha beyond the memory bound", "floorplan.bmp", "file", alphaBmp16(6688).left(14 + 108),
        QString::fromUtf8("圖片過大（需要 344 MB 記憶體，上限 256 MB）"));
}

void TestFloorPlan::badFileGivesErrorAndBuiltInPicture()
{
    QFETCH(QString, name);
    QFETCH(QString, setUp);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    const QString path = besideProgram(name);
    const QByteArray local = QFile::encodeName(path);

    if (setUp == "file" || setUp == "unreadable") {
        writeBesideProgram(name, bytes);
    } else if (setUp == "sparse") {
        writeBesideProgram(name, bytes);
        QVERIFY(QFile::resize(path, qint64(200) << 20));
    } else if (setUp == "folder") {
        QVERIFY(QDir().mkdir(path));
    } else if (setUp == "pipe") {
        QCOMPARE(mkfifo(local.constData(), 0644), 0);
    } else if (setUp == "device link") {
        QVERIFY(QFile::link("/dev/zero", path));
    } else if (setUp == "pagemap link") {
        QVERIFY(QFile::link("/proc/self/pagemap", path));
    } else if (setUp == "dangling link") {
        QVERIFY(QFile::link(besideProgram("nowhere.png"), path));
    }
    const QString message = QString::fromUtf8("無法讀取平面圖 ") + QDir::toNativeSeparators(path)
        + QString::fromUtf8("：") + reason;
    if (setUp == "unreadable") {
        QVERIFY(QFile::setPermissions(path, QFile::WriteOwner));
        if (runningAsRoot()) { // root reads any file: the reading alone, as another user
            QCOMPARE(runAsNobody([&] {
                         const FloorPlanFile plan = ReadFloorPlanFile(QCoreApplication::applicationDirPath());
                         return plan.picture.isNull() && plan.error == message;
                     }),
                     0);
            return;
        }
    }

    const SeenBox box = start();
    QVERIFY(box.seen);
    QCOMPARE(box.objectName, QString("ErrorBox"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.text, message + '.');
    QVERIFY(windowShownUnderBox);
    QCOMPARE(QApplication::activeWindow(), form.get()); // active again, the count field ready
    QCOMPARE(QApplication::focusWidget(), form->Edit1);
    QCOMPARE(form->Image1->image(), builtIn);

    // The program carries on, and the file stays as it was.
    QVERIFY(!pressOk(*form, "1").seen);
    QCOMPARE(form->Markers().size(), 1);
    if (setUp == "file")
        QCOMPARE(readBesideProgram(name), bytes);
    else if (setUp == "folder")
        QVERIFY(QFileInfo(path).isDir());
}

// The program's own start: the file is read on a thread of its own while the
// window is built and shown, and taken when the layout panel is first drawn.
void TestFloorPlan::readAtStartWhileTheWindowShows_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason"); // empty: the picture is shown
    QTest::newRow("picture") << encoded(pattern({560, 400}, 5), "png") << "";
    QTest::newRow("not a picture") << QByteArray("a floor plan\n")
                                   << QString::fromUtf8("不是圖片檔（可用 PNG、JPEG 或 BMP）");
}

void TestFloorPlan::readAtStartWhileTheWindowShows()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    writeBesideProgram("floorplan.png", bytes);

    StartReadingFloorPlanFile();
    QVERIFY(FloorPlanFileBeingRead());
    bool builtInUntilDrawn = false;
    bool exposed = false;
    const SeenBox box = answerBox([&] {
        form = std::make_unique<TForm1>();
        builtInUntilDrawn = FloorPlanFileBeingRead() && form->Image1->image() == builtIn;
        form->show();
        form->activateWindow();
        exposed = QTest::qWaitForWindowExposed(form.get());
        QCoreApplication::processEvents();
    });
    QVERIFY(exposed);
    QVERIFY(builtInUntilDrawn);
    QVERIFY(!FloorPlanFileBeingRead()); // taken by the first paint

    QCOMPARE(box.seen, !reason.isEmpty());
    if (reason.isEmpty()) {
        QCOMPARE(shownInPanel(*form, {560, 400}), decoded(bytes));
    } else {
        QCOMPARE(box.text, QString::fromUtf8("無法讀取平面圖 ") + QDir::toNativeSeparators(besideProgram("floorplan.png"))
                               + QString::fromUtf8("：") + reason + '.');
        QCOMPARE(form->Image1->image(), builtIn);
    }
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QVERIFY(!pressOk(*form, "1").seen);
    QCOMPARE(form->Markers().size(), 1);
}

// A picture not read by the time the window is first drawn does not hold the
// window up: it is handed over once read, through the event loop.
void TestFloorPlan::pictureReadLaterIsHandedOverWhenRead()
{
    const QByteArray bytes = encoded(pattern({2000, 1500}, 2), "png");
    writeBesideProgram("floorplan.png", bytes);

    StartReadingFloorPlanFile();
    QObject window;
    std::optional<FloorPlanFile> handed;
    WhenFloorPlanFileRead(&window, std::chrono::milliseconds(0), [&](FloorPlanFile plan) { handed = std::move(plan); });
    QVERIFY(!handed); // a picture of 3 million pixels is not read in the moment since the start
    QVERIFY(FloorPlanFileBeingRead());
    QTRY_VERIFY_WITH_TIMEOUT(handed.has_value(), 60000);
    QVERIFY(!FloorPlanFileBeingRead());
    QCOMPARE(handed->error, QString());
    QCOMPARE(handed->picture.size(), QSize(541, 406)); // fitted as it is read
}

CAFELAYOUT_TEST_MAIN(TestFloorPlan)
#include "tst_floorplan.moc"
