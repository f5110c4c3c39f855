#pragma once

#include <cstdint>

/// A short notice the overlay shows for a moment after a setting changed.
/// The last three answer a key that asks to watch what is not there to watch.
enum class OverlayNotice { None, SoundOff, SoundOn, NoReplay, ReplayUnreadable, NoParRun };

/// How long a notice stays on screen (ms).
constexpr std::int64_t s_NoticeMs = 1500;
