#pragma once

#include <cstdint>

/// A short notice the overlay shows for a moment after a setting changed.
enum class OverlayNotice { None, SoundOff, SoundOn };

/// How long a notice stays on screen (ms).
constexpr std::int64_t s_NoticeMs = 1500;
