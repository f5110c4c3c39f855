#pragma once

#include <cstdio>
#include <string>

/// Where the build puts the recording of a built-in level's par run: the level solver's
/// stored winning throws played through the game core at its fixed pace, shown when the
/// player asks to watch a level won at its par. One file per level shown as 0 to 10, below
/// the game's working folder like the rest of data/.
std::string parReplayPath(int level);

/// Says on `log`, one line each, which built-in levels' par runs cannot be shown (missing, or
/// not a replay this game reads), so that a damaged install is named at start-up rather than
/// when the player asks; the game runs on without them. Reads only the files' headers.
void reportUnusableParReplays(std::FILE* log);
