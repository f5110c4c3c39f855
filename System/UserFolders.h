#pragma once

#include <string>

namespace Quarn {
namespace CppHelpers {

/// $HOME when it is an absolute path, else the account's home folder from the user database;
/// empty when neither is known.
std::string homeFolder();

/// One of the user's base folders (data, cache, ...): `xdgValue`, the value of its XDG_*_HOME
/// variable, when that is an absolute path, else `belowHome` (such as ".local/share") inside
/// the absolute `home`. A relative value is ignored: it would name another folder from every
/// working directory. Empty when neither names an absolute folder.
std::string userBaseFolder(const std::string& xdgValue, const std::string& home, const char* belowHome);

/// The value of an environment variable; empty when unset.
std::string environmentValue(const char* name);

} // namespace CppHelpers
} // namespace Quarn
