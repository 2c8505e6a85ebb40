#include "FontConfiguration.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::string fileText(const std::filesystem::path &path)
{
    std::string text;
    if (FILE *file = std::fopen(path.c_str(), "rb")) {
        char buffer[16384];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
            text.append(buffer, got);
        std::fclose(file);
    }
    return text;
}

// A file of the system's conf.d that only chooses families: aliases, and
// rules that edit nothing but the family of what is asked for. It decides
// which family stands in for another (a generic name, a missing family, a
// fallback's order) and never how a font is drawn or which fonts there are;
// the window names its family, which every configuration finds alike.
// fontconfig's files are plain XML, each attribute in double quotes: one pass
// over the opening tags tells.
bool onlyChoosesFamilies(std::string_view text)
{
    static constexpr std::string_view folderOrFontChoices[] = {"dir", "cachedir", "include", "selectfont",
                                                               "config", "remap-dir", "reset-dirs"};
    for (std::size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1)) {
        const std::size_t end = text.find('>', at);
        const std::string_view tag = text.substr(at + 1, end == std::string_view::npos ? end : end - at - 1);
        const std::string_view name = tag.substr(0, tag.find_first_of(" \t\r\n/"));
        if (std::find(std::begin(folderOrFontChoices), std::end(folderOrFontChoices), name) !=
            std::end(folderOrFontChoices))
            return false;
        // A rule on the font found, or on the fonts as they are scanned.
        if (name == "match" && (tag.find("target=\"font\"") != std::string_view::npos ||
                                tag.find("target=\"scan\"") != std::string_view::npos))
            return false;
        if (name == "edit" && tag.find("name=\"family\"") == std::string_view::npos)
            return false;
    }
    return true;
}

std::string xmlEscaped(const std::string &text)
{
    std::string escaped;
    for (const char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

// The system's main configuration file with its include of conf.d replaced
// by the files of conf.d that do more than choose families, in the order
// fontconfig reads them; empty when the file has no such include.
std::string withoutFamilyChoices(const std::filesystem::path &mainFile)
{
    const std::string text = fileText(mainFile);
    // <include …>conf.d</include>, blanks around the name allowed.
    std::size_t at = 0, end = 0;
    for (at = text.find("<include"); at != std::string::npos; at = text.find("<include", at + 1)) {
        std::size_t name = text.find('>', at);
        if (name == std::string::npos)
            return {};
        name = text.find_first_not_of(" \t\r\n", name + 1);
        if (name == std::string::npos || text.compare(name, 6, "conf.d") != 0)
            continue;
        end = text.find_first_not_of(" \t\r\n", name + 6);
        if (end != std::string::npos && text.compare(end, 10, "</include>") == 0)
            break;
    }
    if (at == std::string::npos)
        return {};
    std::error_code error;
    std::vector<std::filesystem::path> files;
    for (const auto &entry : std::filesystem::directory_iterator(mainFile.parent_path() / "conf.d", error)) {
        const std::string name = entry.path().filename().string();
        if (name.size() > 7 && std::isdigit(static_cast<unsigned char>(name[0])) &&
            std::isdigit(static_cast<unsigned char>(name[1])) && name.ends_with(".conf"))
            files.push_back(entry.path());
    }
    if (error)
        return {};
    std::sort(files.begin(), files.end());
    std::string includes;
    for (const auto &file : files) {
        if (!onlyChoosesFamilies(fileText(file)))
            includes += "<include ignore_missing=\"yes\">" + xmlEscaped(file.string()) + "</include>\n";
    }
    return text.substr(0, at) + includes + text.substr(end + 10);
}

bool namesCacheFolder(FcConfig *config)
{
    FcStrList *folders = FcConfigGetCacheDirs(config);
    const bool any = folders && FcStrListNext(folders);
    FcStrListDone(folders);
    return any;
}

bool load(FcConfig *config)
{
    FcChar8 *mainFile = FcConfigGetFilename(config, nullptr);
    if (!mainFile)
        return false;
    const std::string text = withoutFamilyChoices(reinterpret_cast<const char *>(mainFile));
    FcStrFree(mainFile);
    if (text.empty())
        return false;
    return FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8 *>(text.c_str()), FcTrue);
}

} // namespace

void PrepareFontConfiguration()
{
    FcConfig *config = FcConfigCreate();
    if (!config)
        return;
    if (load(config) && namesCacheFolder(config) && FcConfigBuildFonts(config))
        FcConfigSetCurrent(config); // Qt's FcInit() then finds it in place
    FcConfigDestroy(config);        // the current configuration keeps its own reference
}
