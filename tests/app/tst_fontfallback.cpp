// The program starts with none of the system's fonts and its own copy of the
// window's family for its texts (FontConfiguration.h, Fonts.h): those texts
// leave the system's fonts aside, each is drawn as the whole family draws it,
// and a text in a script the copy lacks, typed into the count field or
// written into the layout file as a caption, brings the system's fonts in
// and is drawn from them. Started as the program starts; each function runs
// in a process of its own (tests/app/CMakeLists.txt), since the fonts, once
// in, stay.
#include "FormTestKit.h"

#include "FontConfiguration.h"
#include "Fonts.h"
#include "SpeedButton.h"
#include "StationMarker.h"

#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>

class TestFontFallback : public QObject {
    Q_OBJECT
private slots:
    void anotherScriptTypedBringsFontsIn();
    void anotherScriptLoadedBringsFontsIn();
};

namespace {

// Hebrew, which the window's family lacks and DejaVu Sans (fontconfig's own
// package) has.
const QString OtherScript = QString::fromUtf8("שלום");

// Every character the program's copy of the family holds, in lines of 24.
QStringList copysCharacters()
{
    const QFontMetrics family(designFont(11));
    QStringList lines{QString()};
    for (char32_t c = 0x20; c < 0x30000; ++c) {
        if (!QChar::isPrint(c) || !family.inFontUcs4(c))
            continue;
        if (lines.last().size() >= 24)
            lines << QString();
        lines.last() += QString::fromUcs4(&c, 1);
    }
    return lines;
}

// Those characters in the window's sizes, plain and bold.
QList<QImage> drawn(const QStringList &lines)
{
    QList<QImage> images;
    for (int pixels : {11, 13, 16}) {
        for (bool bold : {false, true}) {
            QFont font = designFont(pixels);
            font.setBold(bold);
            QImage image(24 * (pixels + 4), int(lines.size()) * (pixels + 6), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.setFont(font);
            for (int i = 0; i < lines.size(); ++i)
                painter.drawText(2, (i + 1) * (pixels + 6) - 4, lines[i]);
            images << image;
        }
    }
    return images;
}

QImage grabbed(const QString &text)
{
    QLineEdit field(text);
    field.resize(120, 21);
    return field.grab().toImage();
}

} // namespace

void TestFontFallback::anotherScriptTypedBringsFontsIn()
{
    QVERIFY(SystemFontsHeldBack());
    const QStringList characters = copysCharacters();
    // The copy holds the window's own texts, and no more than the program's texts need.
    for (const QString &text : {QString::fromUtf8("新增台數："), QString::fromUtf8("設計模式一般模式"),
                                QStringLiteral("OK Reset Load Save Exit PC60"),
                                QString::fromUtf8("是否關閉視窗?"), QString::fromUtf8("網咖介面_場地佈置")}) {
        EnsureFontsFor(text);
        QVERIFY2(SystemFontsHeldBack(), qPrintable(text));
    }
    EnsureFontsFor(QString::fromUtf8("\t\r\n\u200b")); // nothing drawn: no font needed
    QVERIFY(SystemFontsHeldBack());
    QVERIFY2(characters.join(QString()).size() < 2000, "the copy holds more than the program's texts");
    const QList<QImage> drawnByTheCopy = drawn(characters);

    // A field that holds the text before the fonts are in, as when it is typed.
    QLineEdit field(OtherScript);
    field.resize(120, 21);
    const QImage beforeFontsIn = field.grab().toImage();
    EnsureFontsFor(OtherScript);
    QVERIFY(!SystemFontsHeldBack());

    QTextLayout layout(OtherScript, designFont(11));
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    QVERIFY(!runs.isEmpty());
    for (const QGlyphRun &run : runs) {
        QVERIFY2(run.rawFont().familyName() != DesignFamilyNames[0].data(), qPrintable(run.rawFont().familyName()));
        for (quint32 glyph : run.glyphIndexes())
            QVERIFY(glyph != 0); // not the font's mark of a missing glyph
    }
    // The field shows its text anew, as one made now does.
    const QImage afterFontsIn = field.grab().toImage();
    QVERIFY(afterFontsIn != beforeFontsIn);
    QCOMPARE(afterFontsIn, grabbed(OtherScript));

    // The whole family, now drawing, draws every character of the copy alike.
    const QList<QImage> drawnByTheFamily = drawn(characters);
    for (int i = 0; i < drawnByTheCopy.size(); ++i)
        QVERIFY2(drawnByTheFamily[i] == drawnByTheCopy[i], qPrintable(QString("size and weight %1").arg(i)));
}

void TestFontFallback::anotherScriptLoadedBringsFontsIn()
{
    QVERIFY(SystemFontsHeldBack());
    const std::unique_ptr<TForm1> form = showFreshForm();
    // A caption that is no component name is loaded, then refused in a box.
    writeLayoutFile("\xEF\xBB\xBF[sys]\r\ncount=2\r\n[PC1]\r\nCaption=" + OtherScript.toUtf8() +
                    "\r\nLeft=10\r\nTop=10\r\nWidth=50\r\nHeight=30\r\n");
    const SeenBox box = answerBox([&] { form->SpeedButton1->click(); });
    QVERIFY(box.text.contains(OtherScript));
    QVERIFY(!SystemFontsHeldBack());
    QCOMPARE(form->Markers().size(), 1);
    StationMarker *marker = form->Markers()[0];
    QCOMPARE(marker->Caption(), OtherScript);
    const QFontMetrics caption(marker->font());
    for (const QChar c : OtherScript)
        QVERIFY(caption.inFontUcs4(c.unicode()));
    // The marker shows its caption as it does once given it anew.
    const QImage shown = marker->grab().toImage();
    marker->SetCaption(QStringLiteral("PC1"));
    marker->SetCaption(OtherScript);
    QCOMPARE(marker->grab().toImage(), shown);
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    PrepareFontConfiguration();
    TApplication app(argc, argv);
    TestFontFallback test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_fontfallback.moc"
