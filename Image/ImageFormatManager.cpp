/*
 * Keeps the extension-to-plug-in map in a Loki singleton that is created with new on first use,
 * and looks plug-ins up by their lower-cased extension.
 */
#include "Image/ImageFormatManager.h"

#include "System/Fatal.h"

#include <loki/Singleton.h>

#include <cctype>

namespace Quarn {
namespace Image {

namespace {

using ManagerHolder = Loki::SingletonHolder<ImageFormatManager, Loki::CreateUsingNew, Loki::DefaultLifetime>;

std::string lowerCase(const std::string& text) {
    std::string lower = text;
    // Casting to unsigned char first keeps tolower defined for bytes above 127.
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

} // namespace

ImageFormatManager& ImageFormatManager::instance() {
    return ManagerHolder::Instance();
}

bool ImageFormatManager::registerPlugin(ImageFormat_plugin* plugin) {
    // emplace leaves an existing entry untouched, so a second plug-in with the same signature is
    // refused and false is returned; the signature is stored as given, not lower-cased.
    return m_Plugins.emplace(plugin->signature(), plugin).second;
}

ImageFormat_plugin* ImageFormatManager::getPlugin(const std::string& extension) const {
    auto found = m_Plugins.find(lowerCase(extension));
    if (found == m_Plugins.end())
        throw Errors::Fatal(
            "ImageFormatManager - Cannot find any plugin for '%s' (unknown format), file %s, line %d",
            extension.c_str(), __FILE__, __LINE__);
    return found->second;
}

} // namespace Image
} // namespace Quarn
