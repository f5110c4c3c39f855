#pragma once

#include <cstdio>
#include <string>

/// Where the game reads its data and keeps its best scores.
///
/// Started from a folder that holds the game's data/ (a checkout, as the play command does;
/// a data/ counts as the game's when it has the game's characters, font, sounds and textures
/// folders, so that an unrelated ~/data does not stop a start from the menu) everything
/// stays in that folder: data/ is read there and .scores is written there. Anywhere else the
/// game runs from an installed tree: it reads the data/ installed beside its program file
/// (found through the program file itself, so an unpacked or moved tree works too) and keeps
/// .scores in the user's data folder, $XDG_DATA_HOME/tumblewreck or
/// ~/.local/share/tumblewreck, so that it never writes into the install tree or into the
/// folder it was started from. With no installed data either, it stays in the working folder,
/// whose missing data/ is then reported file by file as always.
class FileLocations {
public:
    /// What the rule looks at.
    struct Facts {
        bool dataInWorkingFolder = false;  ///< ./data is the game's (see isGameData)
        std::string installedRoot;         ///< the folder whose data/ an install holds ("": unknown)
        bool installedDataPresent = false; ///< installedRoot/data is a folder
        std::string xdgDataHome;           ///< $XDG_DATA_HOME as set ("" when unset)
        std::string home;                  ///< $HOME, else the account's home folder ("" when unknown)
    };

    /// Whether folder has the game's data folders: characters, font, sounds and textures.
    static bool isGameData(const std::string& folder);

    /// The rule itself. Throws Fatal when the game runs installed and no absolute folder for
    /// the user's data can be named.
    static FileLocations decide(const Facts& facts);

    /// Gathers the facts of this process: its working folder, its program file, whose folder
    /// joined with `installedFromProgram` (a relative path such as
    /// "../share/games/tumblewreck") is the installed root, and its environment.
    static Facts gather(const std::string& installedFromProgram);

    /// Runs the game from the installed root and creates the user's data folder (mode 0700
    /// for every folder it makes), saying on log where the data and the scores are. A folder
    /// that cannot be created is reported on log and the game goes on (its scores cannot be
    /// saved then); an installed root that cannot be entered throws Fatal naming it.
    void apply(std::FILE* log) const;

    /// The folder to run in, whose data/ is read; empty: the working folder, left as it is.
    const std::string& dataRoot() const { return m_DataRoot; }
    /// The best-score file: ".scores" in the working folder, or an absolute path.
    const std::string& scoresFile() const { return m_ScoresFile; }
    /// The folder that holds scoresFile() and is created when missing; empty for none.
    const std::string& userFolder() const { return m_UserFolder; }

private:
    std::string m_DataRoot;
    std::string m_ScoresFile = ".scores";
    std::string m_UserFolder;
};

/// `name` in the game's own folder inside one of the user's base folders:
/// xdgValue/tumblewreck/NAME when xdgValue (an XDG_*_HOME variable, null when unset) is an
/// absolute path, else home/belowHome/tumblewreck/NAME (belowHome such as ".config" or
/// ".local/share"); "" when neither names an absolute folder.
std::string gameFolderIn(const char* xdgValue, const char* home, const char* belowHome, const char* name);
