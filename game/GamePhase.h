#pragma once

/// The values of gameState, the phase of the game: the title until the first level is built,
/// then playing, and level complete once every target box lies low, until the next build. The
/// level editor's own screen is a phase apart, in which none of the game's rules act.
enum GamePhase : int { GameTitle = -1, GamePlaying = 0, GameLevelComplete = 1, GameEditing = 2 };
