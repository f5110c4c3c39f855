#pragma once

#include <cstdio>
#include <string>

/// What the game remembers between runs, in a small text file of `key = value` lines
/// ($XDG_CONFIG_HOME/tumblewreck/settings): the window's size and fullscreen state, whether
/// the sound is muted, whether the player has ever thrown (the playing screen says how to until
/// then), and the gamepad stick's dead zone. The command line's -size and -fullscreen win over
/// the window's.
struct Settings {
    static constexpr int s_NoSize = 0;
    static constexpr int s_DefaultDeadZone = 8000; ///< of the stick's 32767
    static constexpr int s_MaxDeadZone = 32000;

    int windowWidth = s_NoSize;          ///< the window's width at the last exit (s_NoSize: none kept)
    int windowHeight = s_NoSize;         ///< its height
    bool fullscreen = false;             ///< the window was fullscreen
    bool muted = false;                  ///< every sound off
    bool firstThrowMade = false;         ///< the player has thrown a figure
    int padDeadZone = s_DefaultDeadZone; ///< stick deflection below which the pad does not aim

    bool operator==(const Settings& o) const;

    /// The settings file for these environment values ($XDG_CONFIG_HOME, $HOME; null when
    /// unset): XDG_CONFIG_HOME/tumblewreck/settings when it is an absolute path, else
    /// HOME/.config/tumblewreck/settings; "" when neither names a folder.
    static std::string path(const char* xdgConfigHome, const char* home);

    /// Reads the file at `path`. A missing file gives the defaults, silently. A file that
    /// cannot be read is reported on `log` naming it; each bad line (no `=`, an unknown key, a
    /// value that is not a number or yes/no, or out of range) is reported as
    /// "FILE:LINE: what is wrong" and that setting keeps its default.
    static Settings load(const std::string& path, std::FILE* log);

    /// Writes the settings to `path`, making its folder (mode 0700) when missing, through a
    /// temporary file renamed over it, so that the file is whole or untouched. On failure says
    /// why on `log`, naming the file, and returns false.
    bool save(const std::string& path, std::FILE* log) const;
};
