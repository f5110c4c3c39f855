/*
 * Keeps a registry that maps lower-case file extensions to format plug-ins, held in a Loki
 * singleton. Static registrar objects add plug-ins through registerTriangleMeshFormat.
 * loadTriangleMesh and saveTriangleMesh take the text after the last dot of the file name, look up
 * its plug-in, and delegate to it. They re-raise the plug-in's Fatal errors with this layer as the
 * caller.
 */
#include "Mesh/TriangleMeshFormatManager.h"

#include <loki/Singleton.h>

#include <cctype>
#include <cstdio>
#include <cstring>

namespace Quarn {
namespace Mesh {

namespace {

std::string lowerCase(const char* text) {
    std::string lower(text);
    // Going through unsigned char keeps negative char values out of tolower, whose argument must
    // be representable as unsigned char or EOF.
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

/// The text after the last '.', or null when the name has none.
const char* extensionOf(const char* fileName) {
    // The last dot wins, so "a.v2.obj" gives "obj". A dot in a directory also counts: "dir.d/file"
    // gives "d/file".
    const char* dot = std::strrchr(fileName, '.');
    return dot ? dot + 1 : nullptr;
}

TriangleMeshFormat_plugin* pluginFor(const char* fileName) {
    const char* extension = extensionOf(fileName);
    if (extension == nullptr)
        throw Errors::Fatal("TriangleMesh - Cannot determine file type ('%s'), file %s, line %d", fileName,
                            __FILE__, __LINE__);
    return TriangleMeshFormatManager::instance().getPlugin(extension);
}

} // namespace

TriangleMeshFormatManager& TriangleMeshFormatManager::instance() {
    return Loki::SingletonHolder<TriangleMeshFormatManager>::Instance();
}

void TriangleMeshFormatManager::registerPlugin(TriangleMeshFormat_plugin* plugin) {
    // emplace leaves an existing key untouched, so the plug-in registered first for an extension
    // stays.
    m_Plugins.emplace(lowerCase(plugin->signature()), plugin);
}

TriangleMeshFormat_plugin* TriangleMeshFormatManager::getPlugin(const char* extension) const {
    auto found = m_Plugins.find(lowerCase(extension));
    if (found == m_Plugins.end())
        throw Errors::Fatal(
            "TriangleMeshFormatManager - Cannot find any plugin for '%s' (unknown format), file %s, "
            "line %d",
            extension, __FILE__, __LINE__);
    return found->second;
}

TriangleMesh* loadTriangleMesh(const char* fileName) {
    TriangleMeshFormat_plugin* plugin = pluginFor(fileName);
    // Only Errors::Fatal is caught and re-raised; any other exception from the plug-in passes
    // through unchanged.
    try {
        return plugin->load(fileName);
    } catch (const Errors::Fatal& e) {
        QUARN_RETHROW_AS_CALLER(e);
    }
}

void saveTriangleMesh(const char* fileName, const TriangleMesh& mesh) {
    TriangleMeshFormat_plugin* plugin = pluginFor(fileName);
    try {
        plugin->save(fileName, mesh);
    } catch (const Errors::Fatal& e) {
        QUARN_RETHROW_AS_CALLER(e);
    }
}

void registerTriangleMeshFormat(TriangleMeshFormat_plugin* plugin) noexcept {
    // Allocation failures in the map are reported on standard error here, so they do not propagate
    // out of a static initializer.
    try {
        TriangleMeshFormatManager::instance().registerPlugin(plugin);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "TriangleMeshFormatManager - cannot register the '%s' format: %s\n",
                     plugin->signature(), e.what());
    }
}

} // namespace Mesh
} // namespace Quarn
