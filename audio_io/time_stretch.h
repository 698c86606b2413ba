#pragma once
// The speeds of slow and fast playback, which keeps the pitch (the resynthesis engine plays it,
// CPlaybackEngine::PlayRangeAtSpeed).

// The playback speeds in percent (100 normal).
constexpr int kMinPlaySpeed = 15;
constexpr int kMaxPlaySpeed = 400;

// Speeds this close to 100 % play the sound itself, unchanged.
inline bool PlaysAtNormalSpeed(int speedPercent)
{
    return speedPercent >= 91 && speedPercent <= 109;
}

