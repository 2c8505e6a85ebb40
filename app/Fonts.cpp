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

namespace {

const QString DesignFamily = QString::fromUtf8(DesignFamilyNames[0].data(), qsizetype(DesignFamilyNames[0].size()));

bool hasDesignFamily()
{
    // The plain list of families: asking hasFamily() would also run the
    // family through fontconfig's substitution rules, which costs more.
    return QFontDatabase::families().contains(DesignFamily);
}

// The copy compiled into the program, handed to the font database where it
// lies in the program's image: the data is neither copied nor unpacked, so
// only the pages FreeType reads (the tables, the glyphs drawn) are ever
// loaded. Given a file name instead, Qt would read the whole file into memory,
// and again for each font engine made from it.
bool addCompiledInFont()
{
    const QResource resource(QStringLiteral(":/fonts/wqy-microhei.ttc"));
    if (!resource.isValid())
        return false;
    const QByteArray data = resource.compressionAlgorithm() == QResource::NoCompression
        ? QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()), qsizetype(resource.size()))
        : resource.uncompressedData();
    return QFontDatabase::addApplicationFontFromData(data) >= 0;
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
    if (hasDesignFamily())
        return FontSource::System;
    const QString besideProgram = QCoreApplication::applicationDirPath() + QStringLiteral("/fonts/wqy-microhei.ttc");
    if (QFile::exists(besideProgram) && QFontDatabase::addApplicationFont(besideProgram) >= 0 && hasDesignFamily())
        return FontSource::BesideProgram;
    if (addCompiledInFont() && hasDesignFamily())
        return FontSource::CompiledIn;
    return FontSource::Missing;
}

void EnsureFontsFor(const QString &text)
{
    if (!SystemFontsHeldBack())
        return;
    const QFontMetrics family(designFont(11)); // every size holds the same characters
    const QList<uint> characters = text.toUcs4();
    if (std::all_of(characters.begin(), characters.end(),
                    [&](uint c) { return !QChar::isPrint(char32_t(c)) || family.inFontUcs4(c); }))
        return;
    if (!UseAllSystemFonts())
        return;
    // A text laid out before has its glyphs from the fonts there were then.
    for (QWidget *widget : QApplication::allWidgets()) {
        QEvent change(QEvent::FontChange);
        QCoreApplication::sendEvent(widget, &change);
    }
}
