#pragma once
// The battle's sounds, made in code. Content names its clips ("punch_1", "rifle", "win") and
// leaves their samples empty; the client synthesises a mono sound per name and supplies it to
// the audio service (SynthesizedClips).
//
// A name is matched by its family prefix, case-insensitively: punch/kick, pain/death, rifle,
// ak47, nuke, explosion/mine, grenade, vortex_victim, vortex, gas, cough, frost, mage, morse,
// lose, win, electric/zap/thunder. A trailing number picks the variant within the family
// ("cough_2"), wrapping around when the family has fewer. Every sound lasts 0.1 to 2.5 s (the
// jingles up to 3 s), peaks at most 0.9, starts and ends at 0 and is the same on every call.

#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

namespace client {

constexpr int kCueSampleRate = 44100;  ///< the rate the game synthesises at

/// The sound for `clipName` as mono samples at `sampleRate`, or nullptr when no family matches
/// the name. Throws std::invalid_argument when `sampleRate` is outside 8000..192000 Hz.
std::shared_ptr<const std::vector<float>> synthesizeCue(std::string_view clipName, int sampleRate = kCueSampleRate);

/// Writes `samples` (clamped to [-1, 1]) as a 16-bit mono PCM WAV file, through
/// engine::replaceFileAtomically. False when the file cannot be written (or is not a regular
/// file's place) or `sampleRate` is not positive.
bool writeWav(const std::filesystem::path& path, const std::vector<float>& samples, int sampleRate);

}  // namespace client
