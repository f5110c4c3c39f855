#pragma once

#include <string>

/// Replaces the file at path (through a symbolic link, its target) with text, or makes it: a
/// temporary file beside it, written, flushed to disk and given the old file's permissions
/// (0644 less the umask for a new file), is renamed over it, so that the file is always either
/// whole and old or whole and new. Returns "" when done, else why not; the file is then as it
/// was and no temporary file is left.
std::string writeFileAtomically(const std::string& path, const std::string& text);
