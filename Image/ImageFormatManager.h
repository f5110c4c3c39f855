#pragma once

#include "Image/ImageFormat_plugin.h"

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

} // namespace Image
} // namespace Quarn
