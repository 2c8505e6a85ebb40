// The program starts with the window's family alone (FontConfiguration.h):
// its texts leave the other fonts aside, a text in a script the family lacks
// brings them in and is drawn from them, and the window's texts are drawn
// the same before and after. Started as the program starts, in a process of
// its own: the fonts, once in, stay.
#include "Application.h"
#include "FontConfiguration.h"
#include "Fonts.h"

#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QRawFont>
#include <QTest>
#include <QTextLayout>

class TestFontFallback : public QObject {
    Q_OBJECT
private slots:
    void windowTextsLeaveFontsAside();
    void anotherScriptBringsFontsIn();
    void windowTextsDrawnAlike();

private:
    QList<QImage> m_drawnAtStart;
};

namespace {

// Hebrew, which the window's family lacks and DejaVu Sans (fontconfig's own
// package) has.
const QString OtherScript = QString::fromUtf8("שלום");

struct WindowText {
    int pixels;
    QString text;
};

const QList<WindowText> &windowTexts()
{
    static const QList<WindowText> texts{
        {11, QString::fromUtf8("新增台數：       ")},
        {13, QStringLiteral("OK")},
        {13, QString::fromUtf8("存檔")},
        {16, QString::fromUtf8("設計模式")},
        {16, QStringLiteral("Reset")},
        {11, QStringLiteral("PC1 PC60 0123456789")},
        {11, QString::fromUtf8("是否關閉視窗?")},
    };
    return texts;
}

QImage drawn(const WindowText &t)
{
    QImage image(160, 24, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(designFont(t.pixels));
    painter.drawText(image.rect(), Qt::AlignLeft | Qt::AlignVCenter, t.text);
    return image;
}

QImage grabbed(const QString &text)
{
    QLineEdit field(text);
    field.resize(120, 21);
    return field.grab().toImage();
}

} // namespace

void TestFontFallback::windowTextsLeaveFontsAside()
{
    QVERIFY(SystemFontsHeldBack());
    for (const WindowText &t : windowTexts()) {
        EnsureFontsFor(t.text);
        m_drawnAtStart << drawn(t);
    }
    EnsureFontsFor(QString::fromUtf8("\t\r\n\u200b")); // nothing drawn: no font needed
    QVERIFY(SystemFontsHeldBack());
}

void TestFontFallback::anotherScriptBringsFontsIn()
{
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
}

void TestFontFallback::windowTextsDrawnAlike()
{
    QVERIFY(!SystemFontsHeldBack());
    QCOMPARE(m_drawnAtStart.size(), windowTexts().size());
    for (int i = 0; i < windowTexts().size(); ++i)
        QVERIFY2(drawn(windowTexts()[i]) == m_drawnAtStart[i], qPrintable(windowTexts()[i].text));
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
