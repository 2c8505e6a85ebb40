#include "FontConfiguration.h"

#include <fontconfig/fontconfig.h>

namespace {

bool namesCacheFolder(FcConfig *config)
{
    FcStrList *folders = FcConfigGetCacheDirs(config);
    const bool any = folders && FcStrListNext(folders);
    FcStrListDone(folders);
    return any;
}

} // namespace

void PrepareFontConfiguration()
{
    FcConfig *config = FcConfigCreate();
    if (!config)
        return;
    // No file name: the system's fonts.conf (or the one FONTCONFIG_FILE names)
    // and everything it includes, as fontconfig's own start reads it.
    if (FcConfigParseAndLoad(config, nullptr, FcTrue) && namesCacheFolder(config) && FcConfigBuildFonts(config))
        FcConfigSetCurrent(config); // Qt's FcInit() then finds it in place
    FcConfigDestroy(config);        // the current configuration keeps its own reference
}
