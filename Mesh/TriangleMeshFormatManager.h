#pragma once

#include "Mesh/TriangleMesh.h"
#include "Mesh/TriangleMeshFormat_plugin.h"

#include <map>
#include <string>

namespace Quarn {
namespace Mesh {

/// The process-wide registry of mesh formats, keyed by lower-case file extension. Created on
/// first use (plug-ins register from static objects, before main).
class TriangleMeshFormatManager {
public:
    /// The one instance (Loki::SingletonHolder).
    static TriangleMeshFormatManager& instance();

    /// Adds the plug-in under its signature unless that extension is taken: the first
    /// registration wins and later ones are ignored.
    void registerPlugin(TriangleMeshFormat_plugin* plugin);
    /// The plug-in for an extension, compared in lower case; unknown extensions throw
    /// "TriangleMeshFormatManager - Cannot find any plugin for '%s' (unknown format), ...".
    TriangleMeshFormat_plugin* getPlugin(const char* extension) const;

private:
    std::map<std::string, TriangleMeshFormat_plugin*> m_Plugins;
};

/// Loads a mesh with the plug-in chosen by the text after the last '.' of the name; a name
/// without '.' throws "TriangleMesh - Cannot determine file type ('%s'), ...". Errors of the
/// plug-in come back with this layer named as caller.
TriangleMesh* loadTriangleMesh(const char* fileName);
/// Saves a mesh the same way.
void saveTriangleMesh(const char* fileName, const TriangleMesh& mesh);

/// Registers a plug-in from a static object; a failure is written to standard error and
/// otherwise ignored, so that one broken format never stops the program from starting.
template <typename T_Plugin> struct TriangleMeshFormatRegistrar {
    TriangleMeshFormatRegistrar();
    T_Plugin m_Plugin;
};

/// Non-template part of the registrar, out of line.
void registerTriangleMeshFormat(TriangleMeshFormat_plugin* plugin) noexcept;

template <typename T_Plugin> TriangleMeshFormatRegistrar<T_Plugin>::TriangleMeshFormatRegistrar() {
    registerTriangleMeshFormat(&m_Plugin);
}

} // namespace Mesh
} // namespace Quarn
