#pragma once

#include <cstdint>
#include <cstdio>

/// Entries of the best-score table, one per level number (only 0 to 10 are ever played).
constexpr int s_BestScoreCount = 16;
/// The entry of a level nobody has finished yet.
constexpr std::int32_t s_NoBestScore = 65535;
/// The version written in front of the table; readers accept 100 to 109.
constexpr std::int32_t s_BestScoresVersion = 100;
/// Size of a complete best-score file: the version and sixteen entries, 4 bytes each.
constexpr long s_BestScoresFileSize = 4 + 4 * s_BestScoreCount;

/// Reads the best-score file at path into scores (s_BestScoreCount entries, which the caller
/// has set to s_NoBestScore). Logs "[none]" when the file is missing, else
/// "Reading best scores ... " followed by "[OK]" or, for a version outside 100 to 109 (the
/// table is then left alone), "[version mismatch]". A short file fills the entries it holds.
void loadBestScores(const char* path, std::int32_t* scores, std::FILE* log);

/// Writes version 100 and scores (little-endian) to path without ever leaving a partial
/// file there: the table goes to path + ".tmp" first, which replaces path only once it is
/// complete on disk. Logs "Saving best scores  ... " then "[OK]", or the reason it failed
/// (the old file then stays as it was). Returns whether the file was saved.
bool saveBestScores(const char* path, const std::int32_t* scores, std::FILE* log);
