// Draws the pictures the program ships with and writes them in the exact
// file formats it loads:
//
//   window-icon.bmp   32 x 32, 24-bit BMP                (title bar icon)
//   main-icon.bmp     32 x 32, 4-bit BMP, 16 colours     (application icon)
//   main-icon.ico     the same picture as a Windows icon (the .exe's icon)
//   glyph-load.bmp    32 x 32, 24-bit BMP, white ground  (button glyphs; the
//   glyph-save.bmp                                        bottom-left pixel's
//   glyph-exit.bmp                                        colour is see-through)
//   floor-plan.bmp    650 x 405, 8-bit palette BMP       (background plan)
//
// Usage: drawpictures <output-folder>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QtMath>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// ---------------------------------------------------------------------------
// Writing and checking the files

bool fail(const QString &what)
{
    std::fprintf(stderr, "drawpictures: %s\n", qPrintable(what));
    return false;
}

// Reads the BMP header back and checks size and bits per pixel, so a change
// in Qt's writer cannot silently give us a 4-bit or 32-bit file.
bool checkBmp(const QString &path, int width, int height, int bitCount)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return fail(path + ": cannot read back");
    const QByteArray h = f.read(54);
    if (h.size() != 54 || h[0] != 'B' || h[1] != 'M')
        return fail(path + ": not a BMP file");
    auto u16 = [&h](int at) { return quint8(h[at]) | quint8(h[at + 1]) << 8; };
    auto s32 = [&h](int at) {
        return qint32(quint32(quint8(h[at])) | quint32(quint8(h[at + 1])) << 8
                      | quint32(quint8(h[at + 2])) << 16 | quint32(quint8(h[at + 3])) << 24);
    };
    if (s32(18) != width || s32(22) != height)
        return fail(path + ": wrong size");
    if (u16(28) != bitCount)
        return fail(path + QStringLiteral(": written with %1 bits per pixel, wanted %2")
                               .arg(u16(28)).arg(bitCount));
    if (s32(30) != 0)
        return fail(path + ": compressed");
    return true;
}

bool saveRgbBmp(const QImage &img, const QString &path)
{
    // Qt writes 32-bit images as 24-bit BMP files without alpha.
    const QImage out = img.convertToFormat(QImage::Format_RGB32);
    if (!out.save(path, "BMP"))
        return fail(path + ": cannot write");
    return checkBmp(path, out.width(), out.height(), 24);
}

// Maps every pixel to the palette entry it matches exactly; anything else is
// a drawing mistake (a colour that is not in the palette).
QImage toIndexed(const QImage &img, const QList<QRgb> &palette)
{
    const QImage src = img.convertToFormat(QImage::Format_ARGB32);
    QImage out(src.size(), QImage::Format_Indexed8);
    out.setColorTable(palette);
    for (int y = 0; y < src.height(); ++y) {
        const QRgb *in = reinterpret_cast<const QRgb *>(src.constScanLine(y));
        uchar *line = out.scanLine(y);
        for (int x = 0; x < src.width(); ++x) {
            const qsizetype i = qAlpha(in[x]) == 0 ? palette.indexOf(qRgba(0, 0, 0, 0))
                                                   : palette.indexOf(in[x] | 0xff000000u);
            if (i < 0) {
                std::fprintf(stderr, "drawpictures: colour #%06x at %d,%d is not in the palette\n",
                             in[x] & 0xffffffu, x, y);
                std::exit(1);
            }
            line[x] = uchar(i);
        }
    }
    return out;
}

// ---------------------------------------------------------------------------
// The personal computer (both icons)

struct PcColours {
    QRgb ground;       // background
    QRgb outline;      // dark outline
    QRgb beige;        // case and monitor body
    QRgb beigeLight;   // lit edges
    QRgb beigeDark;    // shaded edges, stand, slots
    QRgb screen;       // dark blue screen
    QRgb screenLight;  // highlight in the screen's corner
    QRgb text;         // lines of text on the screen
    QRgb led;          // power light
    QRgb slot;         // drive slot
};

void bevelBox(QPainter &p, const QRect &r, const PcColours &c)
{
    p.fillRect(r, QColor(c.outline));
    const QRect in = r.adjusted(1, 1, -1, -1);
    p.fillRect(in, QColor(c.beige));
    p.setPen(QColor(c.beigeLight));
    p.drawLine(in.topLeft(), in.topRight() - QPoint(1, 0));
    p.drawLine(in.topLeft(), in.bottomLeft() - QPoint(0, 1));
    p.setPen(QColor(c.beigeDark));
    p.drawLine(in.bottomLeft(), in.bottomRight());
    p.drawLine(in.topRight(), in.bottomRight());
}

void drawPc(QPainter &p, const PcColours &c, bool shadedScreen)
{
    p.setRenderHint(QPainter::Antialiasing, false);

    // Flat desktop case.
    const QRect box(1, 21, 30, 9);
    bevelBox(p, box, c);
    // Drive bay on the right with its slot, power light and button on the left.
    p.setPen(QColor(c.beigeDark));
    p.drawRect(QRect(17, 23, 11, 4));
    p.setPen(QColor(c.slot));
    p.drawLine(19, 25, 26, 25);
    p.fillRect(QRect(4, 26, 2, 1), QColor(c.led));
    p.fillRect(QRect(8, 25, 3, 2), QColor(c.beigeDark));
    // Vents.
    p.setPen(QColor(c.beigeDark));
    for (int x = 12; x <= 14; x += 2)
        p.drawLine(x, 24, x, 27);

    // Monitor stand.
    p.fillRect(QRect(11, 18, 10, 3), QColor(c.outline));
    p.fillRect(QRect(12, 18, 8, 2), QColor(c.beigeDark));
    p.fillRect(QRect(13, 18, 6, 1), QColor(c.beige));

    // Monitor.
    const QRect mon(4, 1, 24, 18);
    bevelBox(p, mon, c);
    const QRect scr(7, 4, 18, 12);
    p.setPen(QColor(c.beigeDark));
    p.drawRect(scr.adjusted(-1, -1, 0, 0));
    p.setPen(QColor(c.beigeLight));
    p.drawLine(scr.left() - 1, scr.bottom() + 1, scr.right() + 1, scr.bottom() + 1);
    p.drawLine(scr.right() + 1, scr.top() - 1, scr.right() + 1, scr.bottom() + 1);
    p.fillRect(scr, QColor(c.screen));
    if (shadedScreen) {
        // A soft diagonal sheen from the top-left corner.
        for (int y = scr.top(); y <= scr.bottom(); ++y)
            for (int x = scr.left(); x <= scr.right(); ++x) {
                const int d = (x - scr.left()) + (y - scr.top());
                if (d < 14) {
                    const QColor a(c.screen), b(c.screenLight);
                    const double t = 0.55 * (1.0 - d / 14.0);
                    p.setPen(QColor(int(a.red() + (b.red() - a.red()) * t),
                                    int(a.green() + (b.green() - a.green()) * t),
                                    int(a.blue() + (b.blue() - a.blue()) * t)));
                    p.drawPoint(x, y);
                }
            }
    } else {
        p.setPen(QColor(c.screenLight));
        p.drawLine(scr.left(), scr.top(), scr.left() + 3, scr.top());
        p.drawLine(scr.left(), scr.top(), scr.left(), scr.top() + 2);
    }
    // A few lines of text and a cursor.
    p.setPen(QColor(c.text));
    p.drawLine(9, 7, 18, 7);
    p.drawLine(9, 9, 21, 9);
    p.drawLine(9, 11, 15, 11);
    p.fillRect(QRect(9, 13, 2, 1), QColor(c.text));
    // Power light on the monitor.
    p.fillRect(QRect(24, 17, 2, 1), QColor(c.led));
}

QImage windowIcon()
{
    const PcColours c{qRgb(255, 255, 255), qRgb(64, 56, 40),    qRgb(222, 210, 176),
                      qRgb(246, 240, 222), qRgb(168, 154, 118), qRgb(0, 0, 128),
                      qRgb(96, 120, 224),  qRgb(176, 200, 255), qRgb(0, 200, 0),
                      qRgb(40, 36, 28)};
    QImage img(32, 32, QImage::Format_RGB32);
    img.fill(c.ground);
    QPainter p(&img);
    drawPc(p, c, true);
    return img;
}

QImage mainIcon(QList<QRgb> *palette)
{
    // Sixteen entries; the first is the see-through background.
    const PcColours c{qRgba(0, 0, 0, 0),   qRgb(64, 56, 40),    qRgb(222, 210, 176),
                      qRgb(246, 240, 222), qRgb(168, 154, 118), qRgb(0, 0, 128),
                      qRgb(64, 96, 208),   qRgb(176, 200, 255), qRgb(0, 200, 0),
                      qRgb(40, 36, 28)};
    *palette = {c.ground,      c.outline, c.beige, c.beigeLight, c.beigeDark,
                c.screen,      c.screenLight, c.text, c.led,     c.slot,
                qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(128, 128, 128),
                qRgb(192, 192, 192), qRgb(128, 0, 0), qRgb(255, 0, 0)};
    QImage img(32, 32, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    drawPc(p, c, false);
    return img;
}

// ---------------------------------------------------------------------------
// Button glyphs: 32 x 32 on pure white, drawn without antialiasing so no
// half-white fringe shows around them on a grey button.

QImage whiteGlyph()
{
    QImage img(32, 32, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

// Fills a shape given in glyph pixels with one colour, pixel by pixel:
// a pixel is painted when at least half of it lies inside the shape. Curves
// keep their shape that way and the edges stay hard.
void fillCrisp(QImage &img, const QPainterPath &shape, const QColor &colour)
{
    constexpr int S = 8;  // samples per pixel along each axis
    QImage mask(img.width() * S, img.height() * S, QImage::Format_Grayscale8);
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.scale(S, S);
        p.fillPath(shape, Qt::white);
    }
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            int sum = 0;
            for (int sy = 0; sy < S; ++sy) {
                const uchar *line = mask.constScanLine(y * S + sy) + x * S;
                for (int sx = 0; sx < S; ++sx)
                    sum += line[sx];
            }
            if (sum >= 255 * S * S / 2)
                img.setPixel(x, y, colour.rgb());
        }
}

QPainterPath strokeOf(const QPainterPath &path, double width,
                      Qt::PenCapStyle cap = Qt::FlatCap)
{
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(cap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(path).simplified();
}

QImage loadGlyph()
{
    QImage img = whiteGlyph();
    const QColor blue(0, 0, 128), light(80, 112, 224);

    // The shaft rises on the right and bends back over the top; where the
    // bend has turned 155 degrees the head takes over, pointing down and to
    // the left.
    const QPointF centre(18, 17);
    const double r = 9.5, width = 5;
    const double endAngle = 155;  // degrees, counter-clockwise from east
    const QRectF circle(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
    QPainterPath shaft;
    shaft.moveTo(centre.x() + r, 30);
    shaft.lineTo(centre.x() + r, centre.y());
    shaft.arcTo(circle, 0, endAngle);

    const double a = qDegreesToRadians(endAngle);
    const QPointF base(centre.x() + r * std::cos(a), centre.y() - r * std::sin(a));
    const QPointF along(-std::sin(a), -std::cos(a));  // direction of travel
    const QPointF across(along.y(), -along.x());
    QPainterPath head;
    const double hl = 12, hw = 8.5;  // head length and half width
    head.moveTo(base + hl * along);
    head.lineTo(base + hw * across - 0.5 * along);
    head.lineTo(base - hw * across - 0.5 * along);
    head.closeSubpath();

    fillCrisp(img, strokeOf(shaft, width).united(head), blue);

    // Highlight along the outer edge of the rising part and the bend.
    const double rl = r + width / 2 - 1.5;
    QPainterPath sheen;
    sheen.moveTo(centre.x() + rl, 29.5);
    sheen.lineTo(centre.x() + rl, centre.y());
    sheen.arcTo(QRectF(centre.x() - rl, centre.y() - rl, 2 * rl, 2 * rl), 0, 95);
    fillCrisp(img, strokeOf(sheen, 1.2), light);
    return img;
}

QImage saveGlyph()
{
    QImage img = whiteGlyph();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor body(24, 24, 48), edge(0, 0, 0), label(255, 248, 200),
        red(208, 0, 0), blue(0, 64, 200), metal(192, 192, 200), metalDark(120, 120, 136);

    // Disk body with the clipped corner at the top right.
    QPolygon disk;
    disk << QPoint(3, 3) << QPoint(25, 3) << QPoint(28, 6) << QPoint(28, 28) << QPoint(3, 28);
    p.setPen(edge);
    p.setBrush(body);
    p.drawPolygon(disk);

    // Label across the top with a red and a blue band.
    const QRect lab(7, 4, 18, 13);
    p.fillRect(lab, label);
    p.fillRect(QRect(lab.left(), lab.top(), lab.width(), 2), red);
    p.fillRect(QRect(lab.left(), lab.top() + 2, lab.width(), 2), blue);
    p.setPen(QColor(150, 140, 110));
    for (int y = lab.top() + 7; y < lab.bottom(); y += 3)
        p.drawLine(lab.left() + 2, y, lab.right() - 2, y);

    // Metal shutter at the bottom with its window.
    const QRect shutter(9, 20, 14, 8);
    p.fillRect(shutter, metal);
    p.setPen(metalDark);
    p.drawLine(shutter.topLeft(), shutter.bottomLeft());
    p.drawLine(shutter.topRight(), shutter.bottomRight());
    p.fillRect(QRect(17, 22, 3, 5), body);

    // Write-protect hole.
    p.fillRect(QRect(5, 25, 2, 2), QColor(80, 80, 104));
    return img;
}

QImage exitGlyph()
{
    QImage img = whiteGlyph();
    const QColor red(224, 0, 0), dark(136, 0, 0);
    QPainterPath cross;
    cross.moveTo(7.5, 7.5);
    cross.lineTo(24.5, 24.5);
    cross.moveTo(24.5, 7.5);
    cross.lineTo(7.5, 24.5);
    // Dark rim one pixel wide around the red bars.
    fillCrisp(img, strokeOf(cross, 8, Qt::SquareCap), dark);
    fillCrisp(img, strokeOf(cross, 5.5, Qt::SquareCap), red);
    return img;
}

// ---------------------------------------------------------------------------
// Floor plan

class Plan
{
public:
    explicit Plan(QImage *img) : p(img)
    {
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        thin = QPen(Qt::black, 0);
        p.setPen(thin);
    }

    QPainter p;
    QPen thin;

    // Solid wall, given by its rectangle.
    void wall(int x, int y, int w, int h) { p.fillRect(QRect(x, y, w, h), Qt::black); }
    void clear(int x, int y, int w, int h) { p.fillRect(QRect(x, y, w, h), Qt::white); }

    void line(int x1, int y1, int x2, int y2)
    {
        p.setPen(thin);
        p.drawLine(x1, y1, x2, y2);
    }
    void rect(int x, int y, int w, int h)
    {
        p.setPen(thin);
        p.setBrush(Qt::NoBrush);
        p.drawRect(x, y, w - 1, h - 1);
    }

    // Window in a horizontal outside wall: frame lines on both faces and
    // the glass in the middle.
    void hWindow(int x, int y, int w, int t)
    {
        clear(x, y, w, t);
        line(x, y, x + w - 1, y);
        line(x, y + t / 2, x + w - 1, y + t / 2);
        line(x, y + t - 1, x + w - 1, y + t - 1);
    }
    void vWindow(int x, int y, int h, int t)
    {
        clear(x, y, t, h);
        line(x, y, x, y + h - 1);
        line(x + t / 2, y, x + t / 2, y + h - 1);
        line(x + t - 1, y, x + t - 1, y + h - 1);
    }

    // Door in a horizontal wall whose rectangle starts at row y and is t
    // thick. The opening spans columns x .. x+w-1; the leaf is hinged on the
    // left or right jamb and swings up or down.
    void hDoor(int x, int y, int t, int w, bool hingeLeft, bool swingUp)
    {
        clear(x, y, w, t);
        const int hx = hingeLeft ? x : x + w - 1;
        const int fy = swingUp ? y : y + t - 1;
        const int tipY = swingUp ? fy - (w - 1) : fy + (w - 1);
        line(hx, fy, hx, tipY);
        // Quarter circle from the far jamb to the tip of the leaf.
        const QRect box(hx - (w - 1), fy - (w - 1), 2 * (w - 1), 2 * (w - 1));
        int start, span;
        if (hingeLeft && swingUp) { start = 0; span = 90; }
        else if (hingeLeft) { start = 0; span = -90; }
        else if (swingUp) { start = 90; span = 90; }
        else { start = 180; span = 90; }
        p.setPen(thin);
        p.drawArc(box, start * 16, span * 16);
    }
    // Door in a vertical wall starting at column x, t thick; the opening
    // spans rows y .. y+w-1, hinged at the top or bottom, swinging left or right.
    void vDoor(int x, int y, int t, int w, bool hingeTop, bool swingLeft)
    {
        clear(x, y, t, w);
        const int hy = hingeTop ? y : y + w - 1;
        const int fx = swingLeft ? x : x + t - 1;
        const int tipX = swingLeft ? fx - (w - 1) : fx + (w - 1);
        line(fx, hy, tipX, hy);
        const QRect box(fx - (w - 1), hy - (w - 1), 2 * (w - 1), 2 * (w - 1));
        int start, span;
        if (hingeTop && swingLeft) { start = 180; span = 90; }
        else if (hingeTop) { start = 0; span = -90; }
        else if (swingLeft) { start = 90; span = 90; }
        else { start = 0; span = 90; }
        p.setPen(thin);
        p.drawArc(box, start * 16, span * 16);
    }

    // Diagonal hatching inside a rectangle, with its outline.
    void hatch(int x, int y, int w, int h, int step = 4)
    {
        clear(x, y, w, h);
        p.save();
        p.setClipRect(QRect(x, y, w, h));
        p.setPen(thin);
        for (int d = -h; d < w; d += step)
            p.drawLine(x + d, y + h - 1, x + d + h - 1, y);
        p.restore();
        rect(x, y, w, h);
    }

    // Lift shaft: a box with a cross through it.
    void lift(int x, int y, int w, int h)
    {
        clear(x, y, w, h);
        rect(x, y, w, h);
        rect(x + 3, y + 3, w - 6, h - 6);
        line(x + 3, y + 3, x + w - 4, y + h - 4);
        line(x + w - 4, y + 3, x + 3, y + h - 4);
    }

    void text(const QRect &r, const QString &s, int px, bool bold = false,
              int flags = Qt::AlignCenter)
    {
        QFont f(QStringLiteral("Liberation Sans"));
        f.setPixelSize(px);
        f.setBold(bold);
        f.setHintingPreference(QFont::PreferFullHinting);
        p.setFont(f);
        p.setPen(Qt::black);
        p.drawText(r, flags, s);
    }
    void text(int cx, int cy, const QString &s, int px, bool bold = false)
    {
        text(QRect(cx - 60, cy - 20, 120, 40), s, px, bold);
    }

    // Small arrow head at (x, y) pointing in direction (dx, dy) (unit steps).
    void arrowHead(int x, int y, int dx, int dy)
    {
        QPolygon head;
        if (dy != 0)
            head << QPoint(x, y) << QPoint(x - 3, y - 5 * dy) << QPoint(x + 3, y - 5 * dy);
        else
            head << QPoint(x, y) << QPoint(x - 5 * dx, y - 3) << QPoint(x - 5 * dx, y + 3);
        p.setPen(thin);
        p.setBrush(Qt::black);
        p.drawPolygon(head);
        p.setBrush(Qt::NoBrush);
    }

    // Toilet with its tank against a wall whose face is row y, bowl above.
    void toilet(int cx, int y)
    {
        rect(cx - 4, y - 3, 9, 4);
        p.setPen(thin);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRect(cx - 3, y - 11, 7, 8));
    }
    void chair(int cx, int cy)
    {
        p.setPen(thin);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRect(cx - 3, cy - 3, 7, 7));
    }
};

// Layout of the plan, in pixels. Outside walls are 5 thick, inside walls 2.
constexpr int W = 650, H = 405;
constexpr int OL = 1, OT = 1, OR = 648, OB = 403;  // outer faces
constexpr int ET = 5;                              // outside wall
constexpr int IT = 2;                              // inside wall
constexpr int IL = OL + ET;                        // first column inside: 6
constexpr int IR = OR - ET + 1;                    // first column of east wall: 644
constexpr int IB = OB - ET + 1;                    // first row of south wall: 399
constexpr int NCorTop = 90;                        // north corridor walls
constexpr int NCorBot = 118;
constexpr int SCorTop = 282;                       // south corridor walls
constexpr int SCorBot = 310;

void drawOffices(Plan &pl, const QList<int> &walls, int roomTop, int roomBot, int firstNo,
                 bool north, const QList<int> &skip, int corridorWall)
{
    // walls: x of each partition between rooms, IL-IT and IR for the ends.
    int no = firstNo;
    for (int i = 0; i + 1 < walls.size(); ++i) {
        const int a = walls[i] + IT, b = walls[i + 1];  // inner faces
        if (i + 1 < walls.size() - 1)
            pl.wall(walls[i + 1], roomTop, IT, roomBot - roomTop + 1);
        const int mid = (a + b) / 2;
        const int outerY = north ? OT : IB;
        if (!skip.contains(i)) {
            pl.hWindow(a + 10, outerY, b - a - 20, ET);
            // Door from the corridor near the left partition.
            pl.hDoor(a + 4, corridorWall, IT, 14, true, north);
            // Desk under the window and a chair.
            const int deskY = north ? roomTop + 5 : roomBot - 5 - 12;
            pl.rect(mid - 14, deskY, 34, 12);
            pl.chair(mid + 3, north ? deskY + 19 : deskY - 8);
            pl.text(mid + 10, north ? roomBot - 14 : roomTop + 14, QString::number(no), 9);
            ++no;
        }
    }
}

QImage floorPlan()
{
    QImage img(W, H, QImage::Format_RGB32);
    img.fill(Qt::white);
    Plan pl(&img);

    // Outside walls.
    pl.wall(OL, OT, OR - OL + 1, ET);
    pl.wall(OL, IB, OR - OL + 1, ET);
    pl.wall(OL, OT, ET, OB - OT + 1);
    pl.wall(IR, OT, ET, OB - OT + 1);

    // Corridor walls.
    pl.wall(IL, NCorTop, IR - IL, IT);
    pl.wall(IL, NCorBot, IR - IL, IT);
    pl.wall(IL, SCorTop, IR - IL, IT);
    pl.wall(IL, SCorBot, IR - IL, IT);

    // North offices 101-107 and the conference room.
    const QList<int> north{IL - IT, 80, 150, 220, 290, 360, 430, 500};
    drawOffices(pl, north + QList<int>{IR}, IL, NCorTop - 1, 101, true, {7}, NCorTop);
    // Conference room with a long table.
    {
        const int a = 502, b = IR;
        pl.hWindow(a + 10, OT, b - a - 20, ET);
        pl.hDoor(a + 6, NCorTop, IT, 14, true, true);
        pl.hDoor(b - 20, NCorTop, IT, 14, false, true);
        const QRect table(522, 30, 100, 26);
        pl.rect(table.x(), table.y(), table.width(), table.height());
        for (int x = table.x() + 10; x < table.right(); x += 16) {
            pl.chair(x + 2, table.y() - 6);
            pl.chair(x + 2, table.bottom() + 6);
        }
        pl.text(QRect(a, NCorTop - 22, b - a, 16), QStringLiteral("CONF.  108"), 9);
    }

    // South offices 121-129.
    const QList<int> south{IL - IT, 90, 160, 230, 300, 370, 440, 510, 580, IR};
    drawOffices(pl, south, SCorBot + IT, IB - 1, 121, false, {}, SCorBot);

    // West end of the north corridor: exit, double door.
    pl.vDoor(OL, NCorTop + IT + 1, ET, 12, true, false);
    pl.vDoor(OL, NCorTop + IT + 13, ET, 12, false, false);
    // East end of the south corridor: window.
    pl.vWindow(IR, SCorTop + IT + 4, SCorBot - SCorTop - IT - 8, ET);

    const int coreTop = NCorBot + IT;  // 120
    const int coreBot = SCorTop - 1;   // 281

    // --- Open office 110 with cubicles on the west side -------------------
    {
        const int right = 198;  // wall between open office and stair
        pl.wall(right, coreTop, IT, coreBot - coreTop + 1);
        pl.vWindow(OL, coreTop + 18, 44, ET);
        pl.vWindow(OL, coreTop + 100, 44, ET);
        // Two clusters of back-to-back cubicles, 5 across; the outer row of
        // each cluster faces the aisle between them.
        const int cw = 26, ch = 26, x0 = 13;
        int n = 1;
        for (int cluster = 0; cluster < 2; ++cluster) {
            const int y0 = cluster == 0 ? 127 : 212;
            pl.line(x0, y0, x0 + 5 * cw, y0);
            pl.line(x0, y0 + 2 * ch, x0 + 5 * cw, y0 + 2 * ch);
            pl.p.fillRect(QRect(x0, y0 + ch - 1, 5 * cw + 1, 2), Qt::black);
            for (int i = 0; i <= 5; ++i)
                pl.line(x0 + i * cw, y0, x0 + i * cw, y0 + 2 * ch);
            for (int row = 0; row < 2; ++row) {
                const int ry = y0 + row * ch;
                const bool faceUp = cluster == 1 && row == 0;
                const bool faceDown = cluster == 0 && row == 1;
                for (int i = 0; i < 5; ++i) {
                    const int cx = x0 + i * cw;
                    if (faceUp)
                        pl.clear(cx + 6, ry, cw - 11, 1);
                    if (faceDown)
                        pl.clear(cx + 6, ry + ch, cw - 11, 1);
                    // Desk along the back panel, number in front of it.
                    const bool deskTop = row == 1;
                    const int dy = deskTop ? ry + 2 : ry + ch - 8;
                    pl.rect(cx + 2, dy, cw - 3, 6);
                    pl.text(QRect(cx + 1, deskTop ? ry + 9 : ry + 2, cw - 1, 10),
                            QStringLiteral("C%1").arg(n++), 8);
                }
            }
        }
        pl.text(QRect(x0, 185, 5 * cw, 20), QStringLiteral("OPEN OFFICE  110"), 9);
        // Door from the north corridor, wide opening to the south corridor.
        pl.hDoor(146, NCorBot, IT, 16, true, false);
        pl.clear(150, SCorTop, 40, IT);
        // Storage closet in the north-east corner.
        const int sx = 166, sy = 170;
        pl.wall(sx, coreTop, IT, sy - coreTop);
        pl.wall(sx, sy, right - sx, IT);
        pl.vDoor(sx, sy - 20, IT, 15, false, true);
        pl.text(QRect(sx + IT, coreTop, right - sx - IT, sy - coreTop), QStringLiteral("STOR."), 8);
        // Copier against the stair wall.
        pl.rect(right - 14, 214, 14, 22);
        pl.line(right - 14, 214, right - 1, 235);
        pl.text(QRect(right - 44, 219, 28, 12), QStringLiteral("COPY"), 8, false,
                Qt::AlignRight | Qt::AlignVCenter);
    }

    // --- Stair (x 200 .. 252) ----------------------------------------------
    {
        const int x = 200, w = 52;
        pl.wall(x + w, coreTop, 3, coreBot - coreTop + 1);
        const int mid = x + w / 2;
        // Landing at the top, two flights with a well between them.
        const int treadTop = 148, treadBot = 252;
        pl.rect(mid - 2, treadTop, 5, treadBot - treadTop + 1);
        for (int y = treadTop; y <= treadBot; y += 8) {
            pl.line(x + 1, y, mid - 3, y);
            pl.line(mid + 3, y, x + w - 1, y);
        }
        // Walking line: up the west flight, across the landing, down the
        // east flight as far as the cut.
        const int wl = x + 12, el = x + w - 12;
        pl.p.setPen(pl.thin);
        pl.p.setBrush(Qt::black);
        pl.p.drawEllipse(QRect(wl - 2, treadBot + 4, 5, 5));
        pl.p.setBrush(Qt::NoBrush);
        pl.line(wl, treadBot + 6, wl, 134);
        pl.line(wl, 134, el, 134);
        pl.line(el, 134, el, 192);
        pl.arrowHead(el, 197, 0, 1);
        // Cut line across the east flight.
        pl.clear(mid + 3, 203, w / 2 - 4, 16);
        pl.line(mid + 3, 217, x + w - 1, 205);
        pl.text(QRect(x + 1, treadBot + 12, mid - x - 3, 12), QStringLiteral("UP"), 8);
        pl.text(QRect(mid + 3, 220, w / 2 - 3, 12), QStringLiteral("DN"), 8);
        // Door from the south corridor.
        pl.hDoor(mid + 4, SCorTop, IT, 18, false, true);
    }

    // --- Lift core and service shafts (x 255 .. 327) -----------------------
    {
        const int x = 255, w = 72;
        pl.hatch(x, coreTop, w, 48);
        pl.lift(x + 4, coreTop + 4, 30, 40);
        pl.lift(x + 38, coreTop + 4, 30, 40);
        // Lift doors onto the north corridor.
        for (const int lx : {x + 4, x + 38}) {
            pl.clear(lx + 8, NCorBot, 14, IT + 4);
            pl.line(lx + 6, NCorBot + 1, lx + 23, NCorBot + 1);
            pl.line(lx + 6, NCorBot + 3, lx + 23, NCorBot + 3);
        }
        // Riser and duct shafts.
        pl.hatch(x, coreTop + 50, 30, 30);
        pl.hatch(x + 32, coreTop + 50, w - 32, 30);
        // Mechanical room below.
        const int mTop = coreTop + 82;
        pl.wall(x, mTop - 2, w, IT);
        pl.text(QRect(x, mTop, w, coreBot - mTop), QStringLiteral("MECH."), 9, true);
        pl.rect(x + 6, mTop + 6, 22, 16);   // air handler
        pl.rect(x + 44, mTop + 6, 22, 22);  // boiler
        pl.p.setPen(pl.thin);
        pl.p.drawEllipse(QRect(x + 48, mTop + 10, 14, 14));
        // Double door to the south corridor.
        pl.hDoor(x + 16, SCorTop, IT, 20, true, true);
        pl.hDoor(x + 36, SCorTop, IT, 20, false, true);
        pl.wall(x + w, coreTop, IT, coreBot - coreTop + 1);
    }

    // --- Washrooms (x 329 .. 471) and storage -----------------------------
    {
        const int x = 329, mid = 400, r = 472;
        const int chaseTop = 222, chaseH = 10;
        pl.wall(mid, coreTop, IT, chaseTop - coreTop);
        pl.wall(r, coreTop, IT, coreBot - coreTop + 1);
        // Plumbing chase behind the fixtures.
        pl.hatch(x, chaseTop, r - x, chaseH);
        pl.wall(mid, chaseTop + chaseH, IT, coreBot - chaseTop - chaseH + 1);

        // Three stalls along the chase in each room; one door of each stall
        // is drawn open.
        auto stalls = [&pl, chaseTop](int left, int right) {
            const int sw = (right - left) / 3, front = chaseTop - 30;
            pl.line(left, front, right - 1, front);
            for (int i = 0; i < 3; ++i) {
                const int a = left + i * sw;
                if (i > 0)
                    pl.line(a, front, a, chaseTop - 1);
                pl.toilet(a + sw / 2, chaseTop - 1);
                pl.clear(a + 5, front, 14, 1);
                pl.line(a + 5, front, a + 5, front - 13);
            }
        };
        // Basins on a counter along a wall.
        auto basins = [&pl, coreTop](int wallX) {
            pl.line(wallX - 10, coreTop + 18, wallX - 10, coreTop + 60);
            pl.line(wallX - 10, coreTop + 18, wallX - 1, coreTop + 18);
            pl.line(wallX - 10, coreTop + 60, wallX - 1, coreTop + 60);
            for (int y = coreTop + 22; y < coreTop + 58; y += 12) {
                pl.p.setPen(pl.thin);
                pl.p.drawEllipse(QRect(wallX - 8, y, 5, 7));
            }
        };
        // MEN: stalls, urinals on the west wall, basins on the partition.
        stalls(x, mid);
        basins(mid);
        for (int y = coreTop + 24; y < coreTop + 60; y += 12) {
            pl.p.setPen(pl.thin);
            pl.p.drawChord(QRect(x - 4, y, 10, 8), -90 * 16, 180 * 16);
        }
        pl.hDoor(x + 36, NCorBot, IT, 16, false, false);
        pl.text(QRect(x + 8, coreTop + 32, 50, 16), QStringLiteral("MEN"), 9, true);
        // WOMEN.
        stalls(mid + IT, r);
        basins(r);
        pl.hDoor(mid + IT + 6, NCorBot, IT, 16, true, false);
        pl.text(QRect(mid + IT + 4, coreTop + 32, 52, 16), QStringLiteral("WOMEN"), 9, true);
        // Storage rooms off the south corridor.
        pl.hDoor(x + 8, SCorTop, IT, 16, true, true);
        pl.hDoor(mid + IT + 8, SCorTop, IT, 16, true, true);
        pl.text(QRect(x, chaseTop + chaseH, mid - x, coreBot - chaseTop - chaseH), QStringLiteral("STOR."), 9, true);
        pl.text(QRect(mid + IT, chaseTop + chaseH, r - mid - IT, coreBot - chaseTop - chaseH), QStringLiteral("STOR."), 9, true);
    }

    // --- Kitchen (x 474 .. 585) ---------------------------------------------
    {
        const int x = 474, r = 586;
        pl.wall(r, coreTop, IT, coreBot - coreTop + 1);
        // Counter along the north and east walls with a double sink.
        pl.line(x, coreTop + 14, r - 15, coreTop + 14);
        pl.line(r - 15, coreTop + 14, r - 15, coreTop + 90);
        pl.line(r - 15, coreTop + 90, r - 1, coreTop + 90);
        pl.rect(x + 40, coreTop + 3, 11, 9);
        pl.rect(x + 52, coreTop + 3, 11, 9);
        // Cooker rings.
        pl.p.setPen(pl.thin);
        pl.p.drawEllipse(QRect(r - 12, coreTop + 30, 7, 7));
        pl.p.drawEllipse(QRect(r - 12, coreTop + 42, 7, 7));
        // Fridge.
        pl.rect(x + 2, coreTop + 2, 16, 16);
        pl.line(x + 2, coreTop + 2, x + 17, coreTop + 17);
        // Table with chairs.
        const QRect t(x + 16, coreTop + 66, 40, 24);
        pl.rect(t.x(), t.y(), t.width(), t.height());
        for (int cx : {t.x() + 10, t.x() + 29}) {
            pl.chair(cx, t.y() - 6);
            pl.chair(cx, t.bottom() + 7);
        }
        pl.text(QRect(x, coreTop + 112, r - x, 16), QStringLiteral("KITCHEN"), 9, true);
        pl.text(QRect(x, coreTop + 126, r - x, 14), QStringLiteral("109"), 9);
        pl.hDoor(x + 60, SCorTop, IT, 18, true, true);
    }

    // --- Electrical room and riser at the east end ------------------------
    {
        const int x = 588;
        pl.hatch(x, coreTop, IR - x, 34);
        pl.wall(x, coreTop + 34, IR - x, IT);
        pl.text(QRect(x, coreTop + 40, IR - x, 40), QStringLiteral("ELEC."), 9, true);
        pl.rect(x + 4, coreTop + 80, 12, 30);
        pl.rect(x + 20, coreTop + 80, 12, 30);
        pl.hDoor(x + 12, SCorTop, IT, 16, true, true);
    }

    // Corridor names.
    pl.text(QRect(IL, NCorTop + IT, IR - IL, NCorBot - NCorTop - IT), QStringLiteral("CORRIDOR"), 9);
    pl.text(QRect(IL, SCorTop + IT, IR - IL, SCorBot - SCorTop - IT), QStringLiteral("CORRIDOR"), 9);

    // Structural columns along the corridor walls.
    for (const int cx : {80, 220, 360, 500})
        for (const int wy : {NCorTop, NCorBot, SCorTop, SCorBot})
            pl.p.fillRect(QRect(cx - 2, wy - 2, 6, 6), Qt::black);
    return img;
}

QImage toGreyIndexed8(const QImage &img)
{
    QList<QRgb> grey;
    for (int i = 0; i < 256; ++i)
        grey << qRgb(i, i, i);
    const QImage src = img.convertToFormat(QImage::Format_RGB32);
    QImage out(src.size(), QImage::Format_Indexed8);
    out.setColorTable(grey);
    for (int y = 0; y < src.height(); ++y) {
        const QRgb *in = reinterpret_cast<const QRgb *>(src.constScanLine(y));
        uchar *line = out.scanLine(y);
        for (int x = 0; x < src.width(); ++x)
            line[x] = uchar(qGray(in[x]));
    }
    return out;
}

}  // namespace

int main(int argc, char **argv)
{
    // Draws into images only; no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    if (argc != 2) {
        std::fprintf(stderr, "usage: drawpictures <output-folder>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.exists()) {
        fail(out.path() + ": no such folder");
        return 1;
    }

    bool ok = saveRgbBmp(windowIcon(), out.filePath(QStringLiteral("window-icon.bmp")));

    QList<QRgb> palette;
    const QImage icon = toIndexed(mainIcon(&palette), palette);
    const QString iconPath = out.filePath(QStringLiteral("main-icon.bmp"));
    ok = ok && icon.save(iconPath, "BMP");
    ok = ok && checkBmp(iconPath, 32, 32, 4);
    ok = ok && icon.save(out.filePath(QStringLiteral("main-icon.ico")), "ICO");

    ok = ok && saveRgbBmp(loadGlyph(), out.filePath(QStringLiteral("glyph-load.bmp")));
    ok = ok && saveRgbBmp(saveGlyph(), out.filePath(QStringLiteral("glyph-save.bmp")));
    ok = ok && saveRgbBmp(exitGlyph(), out.filePath(QStringLiteral("glyph-exit.bmp")));

    const QString planPath = out.filePath(QStringLiteral("floor-plan.bmp"));
    ok = ok && toGreyIndexed8(floorPlan()).save(planPath, "BMP");
    ok = ok && checkBmp(planPath, W, H, 8);

    return ok ? 0 : 1;
}
