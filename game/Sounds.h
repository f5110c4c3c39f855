#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

/// The game's sound effects, each kept whole in memory from start-up on.
enum class GameSound { Throw, Collide, Win, Argh, Crack, Ouch };
constexpr int s_GameSoundCount = 6;

/// The playback flags the game passes to the sound service, in the values of the platform's
/// flags: start without waiting; the sound is a whole WAV image in memory; it is a file name.
enum SoundFlag : std::uint32_t { SoundAsync = 0x1, SoundFromMemory = 0x4, SoundFromFile = 0x20000 };

/// The two ways the game plays: a whole WAV image from memory, or a file, started
/// asynchronously. One channel: a new sound stops the one playing.
constexpr std::uint32_t s_SoundFromMemoryAsync = SoundFromMemory | SoundAsync;
constexpr std::uint32_t s_SoundFromFileAsync = SoundFromFile | SoundAsync;

/// The service that plays a sound. sound is a WAV image of size bytes when flags holds
/// s_SoundFromMemoryAsync, a NUL-terminated file name (size 0) for s_SoundFromFileAsync.
/// Installed once at start-up (the platform's player), or by tests to see what plays.
using SoundPlayer = void (*)(const void* sound, std::size_t size, std::uint32_t flags);

/// Told of every effect the game starts (playSound), muted or not: what a recording keeps.
using SoundListener = void (*)(GameSound sound);

/// Installs the listener; nullptr (the default) tells no one.
void setSoundListener(SoundListener listener);

/// Installs the playback service; nullptr makes the game silent (the default).
void setSoundPlayer(SoundPlayer player);

/// Reads a whole WAV file into memory. A file that cannot be opened ends the program: the
/// file is named on standard error before the assertion "f != NULL" fails. A file that is
/// too large, is not a WAV image or is shorter than its RIFF header says throws Fatal naming
/// it.
std::vector<std::uint8_t> loadSound(const char* path);

/// Loads the six effects from folder (throw, collide, win, argh, crack, ouch .wav, in that
/// order) into the sound buffers.
void loadGameSounds(const char* folder);

/// The buffer of one effect (empty until loaded).
const std::vector<std::uint8_t>& soundBuffer(GameSound sound);

/// Starts one effect from memory. Does nothing while the effect is not loaded, or while the
/// game is muted.
void playSound(GameSound sound);

/// Holds the game's own sounds while a recording is watched: playSound still tells the
/// listener but plays nothing, and playSoundFile plays nothing, until released.
void holdGameSounds(bool held);

/// Starts one recorded effect from memory while the game's own are held; nothing while the
/// game is muted or the effect is not loaded. Tells no listener: it is no sound of the game's.
void playRecordedSound(GameSound sound);

/// Starts a sound file (the start-up silence) asynchronously; nothing while muted.
void playSoundFile(const char* path);

/// Mutes or unmutes every sound of the game. Muting also stops the sound playing (the player
/// is called with a null sound, which the platform's player takes as "stop").
void setSoundMuted(bool muted);
/// Whether the game is muted.
bool soundMuted();
