#pragma once

#include "Image/ImageFormat_plugin.h"

#include <cstdio>
#include <exception>
#include <map>
#include <string>

namespace Quarn {
namespace Image {

/// The process-wide registry of image formats by lower-case extension, created on first use.
class ImageFormatManager {
public:
    /// The one manager.
    static ImageFormatManager& instance();

    /// Registers the plug-in under its signature unless that extension is taken (the first
    /// registration wins). Returns whether it was registered. The plug-in must outlive the
    /// manager's use of it (plug-ins are static objects).
    bool registerPlugin(ImageFormat_plugin* plugin);
    /// The plug-in for an extension, compared in lower case. Throws Fatal "ImageFormatManager -
    /// Cannot find any plugin for '<extension as written>' (unknown format), ...".
    ImageFormat_plugin* getPlugin(const std::string& extension) const;

private:
    std::map<std::string, ImageFormat_plugin*> m_Plugins;
};

/// A static object of this type makes one plug-in and registers it at program start. A
/// failure to register is written to standard error and otherwise ignored.
template <typename T_Plugin> class ImageFormatRegistration {
public:
    ImageFormatRegistration() {
        try {
            ImageFormatManager::instance().registerPlugin(&m_Plugin);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "ImageFormatManager - cannot register the '%s' plugin: %s\n",
                         m_Plugin.signature(), e.what());
        }
    }

private:
    T_Plugin m_Plugin;
};

} // namespace Image
} // namespace Quarn
