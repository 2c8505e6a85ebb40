#include "Fonts.h"

#include "FontConfiguration.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QResource>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace {

const QString DesignFamily = QString::fromUtf8(DesignFamilyNames[0].data(), qsizetype(DesignFamilyNames[0].size()));

bool hasDesignFamily()
{
    // The plain list of families: asking hasFamily() would also run the
    // family through fontconfig's substitution rules, which costs more.
    return QFontDatabase::families().contains(DesignFamily);
}

// A font compiled into the program, handed to the font database where it
// lies in the program's image: the data is neither copied nor unpacked, so
// only the pages FreeType reads (the tables, the glyphs drawn) are ever
// loaded. Given a file name instead, Qt would read the whole file into memory,
// and again for each font engine made from it. The font's handle, or -1.
int addCompiledInFont(const QString &name)
{
    const QResource resource(name);
    if (!resource.isValid())
        return -1;
    const QByteArray data = resource.compressionAlgorithm() == QResource::NoCompression
        ? QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()), qsizetype(resource.size()))
        : resource.uncompressedData();
    return QFontDatabase::addApplicationFontFromData(data);
}

// The handle of the copy of the family for the window's own texts while it
// is in use, or -1.
int WindowTextsFont = -1;

// Brings in every font of the system, in place of the copy for the window's
// texts. Removing that copy has Qt list its fonts anew, from the whole
// configuration, and make every font engine anew. Should the whole
// configuration no longer read, the copy stays: the window keeps its texts.
void useAllFonts()
{
    if (UseAllSystemFonts() && WindowTextsFont >= 0)
        QFontDatabase::removeApplicationFont(std::exchange(WindowTextsFont, -1));
}

} // namespace

QFont designFont(int pixelHeight)
{
    QFont font(DesignFamily);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelHeight);
    return font;
}

FontSource loadDesignFontFamily()
{
    if (SystemFontsHeldBack()) {
        WindowTextsFont = addCompiledInFont(QStringLiteral(":/fonts/window-texts.ttf"));
        if (WindowTextsFont >= 0 && hasDesignFamily())
            return FontSource::WindowTexts;
        useAllFonts();
    }
    if (hasDesignFamily())
        return FontSource::System;
    const QString besideProgram = QCoreApplication::applicationDirPath() + QStringLiteral("/fonts/wqy-microhei.ttc");
    if (QFile::exists(besideProgram) && QFontDatabase::addApplicationFont(besideProgram) >= 0 && hasDesignFamily())
        return FontSource::BesideProgram;
    if (addCompiledInFont(QStringLiteral(":/fonts/wqy-microhei.ttc")) >= 0 && hasDesignFamily())
        return FontSource::CompiledIn;
    return FontSource::Missing;
}

void EnsureFontsFor(const QString &text)
{
    // Printable ASCII, every marker's "PC" caption among it, is always in the
    // copy (scripts/window-texts-font.py): no font to look at.
    if (!SystemFontsHeldBack() ||
        std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7F; }))
        return;
    const QFontMetrics family(designFont(11)); // every size holds the same characters
    const QList<uint> characters = text.toUcs4();
    if (std::all_of(characters.begin(), characters.end(),
                    [&](uint c) { return !QChar::isPrint(char32_t(c)) || family.inFontUcs4(c); }))
        return;
    useAllFonts();
    if (WindowTextsFont < 0)
        loadDesignFontFamily(); // the family now as it comes without the copy
    // A text laid out before has its glyphs from the fonts there were then.
    for (QWidget *widget : QApplication::allWidgets()) {
        QEvent change(QEvent::FontChange);
        QCoreApplication::sendEvent(widget, &change);
    }
}
