#include "FontConfiguration.h"

#include "Fonts.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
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

// The opening tags of a fontconfig file, one after the other: fontconfig's
// files are plain XML, each attribute in double quotes. Comments, closing
// tags and declarations are passed over.
class OpeningTags {
public:
    explicit OpeningTags(std::string_view text) : m_text(text) {}

    // The next tag's name, empty at the end; tag() is then the whole tag.
    std::string_view next()
    {
        for (m_at = m_text.find('<', m_at); m_at != std::string_view::npos; m_at = m_text.find('<', m_at + 1)) {
            if (m_text.compare(m_at + 1, 3, "!--") == 0) {
                m_at = m_text.find("-->", m_at + 4);
                if (m_at == std::string_view::npos)
                    break;
                continue;
            }
            std::size_t end = m_at + 1;
            while (end < m_text.size() && (std::isalnum(static_cast<unsigned char>(m_text[end])) || m_text[end] == '-'))
                ++end;
            if (end == m_at + 1)
                continue;
            const std::size_t close = m_text.find('>', end);
            m_tag = m_text.substr(m_at, close == std::string_view::npos ? close : close - m_at);
            m_at = end;
            return m_tag.substr(1, end - (m_tag.data() - m_text.data()) - 1);
        }
        m_at = m_text.size();
        return {};
    }
    std::string_view tag() const { return m_tag; }
    // Goes on after `closing`, the end of the element just read.
    bool skipPast(std::string_view closing)
    {
        m_at = m_text.find(closing, m_at);
        return m_at != std::string_view::npos;
    }
    // The text from the tag just read to `closing`, empty if it never comes.
    std::string_view element(std::string_view closing) const
    {
        const std::size_t start = m_tag.data() - m_text.data();
        const std::size_t end = m_text.find(closing, start);
        return end == std::string_view::npos ? std::string_view() : m_text.substr(start, end - start);
    }

private:
    std::string_view m_text;
    std::size_t m_at = 0;
    std::string_view m_tag;
};

// Elements that choose folders, files or fonts, never mere families.
bool choosesFoldersOrFonts(std::string_view name)
{
    static constexpr std::string_view names[] = {"dir", "cachedir", "include", "selectfont",
                                                 "config", "remap-dir", "reset-dirs"};
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// A file of the system's conf.d that only chooses families: aliases, and
// rules that edit nothing but the family of what is asked for. It decides
// which family stands in for another (a generic name, a missing family, a
// fallback's order) and never how a font is drawn or which fonts there are;
// the window names its family, which every configuration finds alike.
bool onlyChoosesFamilies(std::string_view text)
{
    OpeningTags tags(text);
    for (std::string_view name = tags.next(); !name.empty(); name = tags.next()) {
        if (choosesFoldersOrFonts(name))
            return false;
        // A rule on the font found, or on the fonts as they are scanned.
        if (name == "match" && (tags.tag().find("target=\"font\"") != std::string_view::npos ||
                                tags.tag().find("target=\"scan\"") != std::string_view::npos))
            return false;
        if (name == "edit" && tags.tag().find("name=\"family\"") == std::string_view::npos)
            return false;
    }
    return true;
}

// fontconfig's comparison of family names: letter case and blanks aside.
std::string familyKey(std::string_view name)
{
    std::string key;
    for (const char c : name) {
        if (c != ' ')
            key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return key;
}

// Whether a test's value may be the window's font's (or, asked of its family,
// the family the window asks for) under the property tested.
bool mayBeDesignFonts(std::string_view property, std::string_view value)
{
    // An entity could spell any name: taken as naming it.
    if (value.find('&') != std::string_view::npos)
        return true;
    if (property == "foundry")
        return familyKey(value) == familyKey(DesignFoundry);
    return std::any_of(std::begin(DesignFamilyNames), std::end(DesignFamilyNames),
                       [&](std::string_view design) { return familyKey(design) == familyKey(value); });
}

// A rule that never changes how the window's font is drawn: one that edits
// nothing but the family (the window names its own), or one that applies only
// to other fonts, testing the family or the foundry as asked for or as found
// for one of a list of names (in the usual way: any of the values equal to
// one of them), none of them the window's font's.
bool ruleForOtherFamilies(std::string_view rule)
{
    bool editsFamilyOnly = true;
    for (std::size_t at = rule.find("<edit"); at != std::string_view::npos; at = rule.find("<edit", at + 1)) {
        const std::string_view tag = rule.substr(at, rule.find('>', at) - at);
        if (tag.find("name=\"family\"") == std::string_view::npos)
            editsFamilyOnly = false;
    }
    if (editsFamilyOnly)
        return true;
    for (std::size_t at = rule.find("<test"); at != std::string_view::npos; at = rule.find("<test", at + 1)) {
        const std::size_t tagEnd = rule.find('>', at);
        const std::size_t end = rule.find("</test>", at);
        if (tagEnd == std::string_view::npos || end == std::string_view::npos)
            return false;
        const std::string_view tag = rule.substr(at, tagEnd - at);
        const std::string_view property = tag.find("name=\"family\"") != std::string_view::npos    ? "family"
                                          : tag.find("name=\"foundry\"") != std::string_view::npos ? "foundry"
                                                                                                   : "";
        if (property.empty() || tag.find("qual=") != std::string_view::npos ||
            (tag.find("compare=") != std::string_view::npos && tag.find("compare=\"eq\"") == std::string_view::npos))
            continue;
        const std::string_view values = rule.substr(tagEnd + 1, end - tagEnd - 1);
        bool onlyOthers = true, any = false;
        for (std::size_t from = values.find('<'); from != std::string_view::npos; from = values.find('<', from + 1)) {
            const std::string_view element = values.substr(from);
            if (element.starts_with("</"))
                continue;
            if (!element.starts_with("<string>")) {
                onlyOthers = false; // a constant, an expression: anything
                break;
            }
            const std::size_t close = element.find("</string>");
            if (close == std::string_view::npos || mayBeDesignFonts(property, element.substr(8, close - 8))) {
                onlyOthers = false;
                break;
            }
            any = true;
        }
        if (onlyOthers && any)
            return true;
    }
    return false;
}

// A file of conf.d whose every rule is for other families than the window's
// (aliases aside, which only choose families): the window never needs it,
// a fallback font may.
bool onlyForOtherFamilies(std::string_view text)
{
    OpeningTags tags(text);
    for (std::string_view name = tags.next(); !name.empty(); name = tags.next()) {
        if (choosesFoldersOrFonts(name))
            return false;
        if (name == "match") {
            const std::string_view rule = tags.element("</match>");
            if (rule.empty() || !ruleForOtherFamilies(rule) || !tags.skipPast("</match>"))
                return false;
        }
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

// The main file's font folders taken out (fonts.conf names them, conf.d's
// files seldom do).
std::string withoutFontFolders(std::string text)
{
    for (std::size_t at = text.find("<dir"); at != std::string::npos; at = text.find("<dir", at)) {
        const char next = at + 4 < text.size() ? text[at + 4] : '\0';
        const std::size_t end = text.find("</dir>", at);
        if ((next != '>' && next != ' ') || end == std::string::npos) {
            at += 4;
            continue;
        }
        text.erase(at, end + 6 - at);
    }
    return text;
}

// Which of the system's fonts a configuration holds.
enum class Fonts { None, All };

// The configuration made from the system's main file: its include of conf.d
// replaced by the files of conf.d it needs, in the order fontconfig reads
// them; empty when the main file has no include of conf.d. With every font,
// those are the files that do more than choose families; with none, the
// files for other fonts alone are left out too, and so is every font.
std::string configurationText(const std::filesystem::path &mainFile, Fonts fonts)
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
    std::vector<std::string> files;
    for (const auto &entry : std::filesystem::directory_iterator(mainFile.parent_path() / "conf.d", error)) {
        const std::string name = entry.path().filename().string();
        if (name.size() > 7 && std::isdigit(static_cast<unsigned char>(name[0])) &&
            std::isdigit(static_cast<unsigned char>(name[1])) && name.ends_with(".conf"))
            files.push_back(entry.path().string());
    }
    if (error)
        return {};
    std::sort(files.begin(), files.end());
    std::string includes;
    for (const std::string &file : files) {
        // A file that only chooses families is for other fonts alone, too.
        const std::string rules = fileText(file);
        if (fonts == Fonts::All ? !onlyChoosesFamilies(rules) : !onlyForOtherFamilies(rules))
            includes += "<include ignore_missing=\"yes\">" + xmlEscaped(file) + "</include>\n";
    }
    if (fonts == Fonts::All)
        return text.substr(0, at) + includes + text.substr(end + 10);
    // Fonts that a file of conf.d brings are set aside as their folders'
    // caches are read: the window starts with the program's own copy of its
    // family (app/Fonts.cpp).
    includes += "<selectfont><rejectfont><pattern></pattern></rejectfont></selectfont>\n";
    return withoutFontFolders(text.substr(0, at)) + includes + withoutFontFolders(text.substr(end + 10));
}

bool namesCacheFolder(FcConfig *config)
{
    FcStrList *folders = FcConfigGetCacheDirs(config);
    const bool any = folders && FcStrListNext(folders);
    FcStrListDone(folders);
    return any;
}

// Makes the configuration of the text current, with its fonts read from
// the folders' caches; false, and nothing changed, where anything is unusual.
bool makeCurrent(const std::string &text)
{
    FcConfig *config = FcConfigCreate();
    if (!config)
        return false;
    const bool made = FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8 *>(text.c_str()), FcTrue) &&
                      namesCacheFolder(config) && FcConfigBuildFonts(config) &&
                      FcConfigSetCurrent(config); // Qt's FcInit() then finds it in place
    FcConfigDestroy(config); // the current configuration keeps its own reference
    return made;
}

// The system's main configuration file while its fonts are set aside, empty
// once they are in, or if they never were set aside.
std::filesystem::path HeldBackMainFile;

} // namespace

void PrepareFontConfiguration()
{
    HeldBackMainFile.clear();
    // Asked of no configuration, fontconfig would make its own first.
    FcConfig *empty = FcConfigCreate();
    if (!empty)
        return;
    FcChar8 *name = FcConfigGetFilename(empty, nullptr);
    FcConfigDestroy(empty);
    if (!name)
        return;
    const std::filesystem::path mainFile = reinterpret_cast<const char *>(name);
    FcStrFree(name);
    const std::string text = configurationText(mainFile, Fonts::None);
    if (!text.empty() && makeCurrent(text))
        HeldBackMainFile = mainFile;
}

bool SystemFontsHeldBack()
{
    return !HeldBackMainFile.empty();
}

bool UseAllSystemFonts()
{
    if (HeldBackMainFile.empty())
        return false;
    const std::filesystem::path mainFile = std::exchange(HeldBackMainFile, {});
    const std::string text = configurationText(mainFile, Fonts::All);
    return !text.empty() && makeCurrent(text);
}
