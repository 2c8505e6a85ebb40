#include "FloorPlanName.h"

#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <optional>

namespace {

constexpr std::array<QLatin1StringView, 4> Names = {
    QLatin1StringView("floorplan.png"), QLatin1StringView("floorplan.jpg"), QLatin1StringView("floorplan.jpeg"),
    QLatin1StringView("floorplan.bmp")};

std::optional<std::size_t> rank(const QString &name)
{
    for (std::size_t i = 0; i < Names.size(); ++i) {
        if (name.compare(Names[i], Qt::CaseInsensitive) == 0)
            return i;
    }
    return std::nullopt;
}

// Of two spellings of one name, the one all in small letters, else the first
// in character order.
bool spelledBefore(const QString &a, const QString &b)
{
    const bool aSmall = a == a.toLower(), bSmall = b == b.toLower();
    if (aSmall != bSmall)
        return aSmall;
    return a < b;
}

} // namespace

FloorPlanName FindFloorPlanName(const QString &folder)
{
    // Everything but . and ..: a folder, a pipe or a link to nowhere of a
    // plan's name is read and refused, so the box says what stands there.
    QDirIterator entries(folder, {QStringLiteral("floorplan.*")},
                         QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    QString best;
    std::size_t bestRank = Names.size();
    QString misnamed;
    while (entries.hasNext()) {
        entries.next();
        const QString name = entries.fileName();
        // The filter ignores letter case on every system; "floorplan." is
        // checked here all the same, as the filter's wildcard rules may differ.
        if (!name.startsWith(QLatin1StringView("floorplan."), Qt::CaseInsensitive))
            continue;
        if (const std::optional<std::size_t> r = rank(name)) {
            if (*r < bestRank || (*r == bestRank && spelledBefore(name, best))) {
                best = name;
                bestRank = *r;
            }
        } else if (!entries.fileInfo().isDir() && (misnamed.isEmpty() || name < misnamed)) {
            misnamed = name;
        }
    }
    if (!best.isEmpty())
        return {folder + '/' + best, QString()};
    if (!misnamed.isEmpty())
        return {QString(), folder + '/' + misnamed};
    return {};
}
