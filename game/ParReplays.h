#pragma once

#include <string>

/// Where the build puts the recording of a built-in level's par run: the level solver's
/// stored winning throws played through the game core at its fixed pace, shown when the
/// player asks to watch a level won at its par. One file per level shown as 0 to 10, below
/// the game's working folder like the rest of data/.
std::string parReplayPath(int level);
