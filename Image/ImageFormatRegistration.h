#pragma once

#include "Image/ImageFormatManager.h"

#include <cstdio>
#include <exception>

namespace Quarn {
namespace Image {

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
