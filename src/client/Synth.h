#pragma once
// The battle's sounds, made in code. Content names its clips ("punch_1", "rifle", "win") and
// leaves their samples empty; the client synthesises a mono sound per name and hands it to the
// clips of the running world.
//
// A name is matched by its family prefix, case-insensitively: punch/kick, pain/death, rifle,
// ak47, nuke, explosion/mine, grenade, vortex_victim, vortex, gas, cough, frost, mage, morse,
// lose, win, electric/zap/thunder. A trailing number picks the variant within the family
// ("cough_2"), wrapping around when the family has fewer. Every sound lasts 0.1 to 2.5 s (the
// jingles up to 3 s), peaks at most 0.9, starts and ends at 0 and is the same on every call.

#include <filesystem>
#include <iostream>
#include <memory>
#include <string_view>
#include <vector>

namespace engine {
class World;
}

namespace client {

class SoundMaker;

constexpr int kCueSampleRate = 44100;  ///< the rate the game synthesises at

/// The sound for `clipName` as mono samples at `sampleRate`, or nullptr when no family matches
/// the name. Throws std::invalid_argument when `sampleRate` is outside 8000..192000 Hz.
std::shared_ptr<const std::vector<float>> synthesizeCue(std::string_view clipName, int sampleRate = kCueSampleRate);

/// Gives synthesised samples to every clip without samples that an AudioSource or a
/// GlobalAudioManager cue field of the running world `w` holds (active or not): each such
/// pointer is replaced by a copy whose samples are set and whose length is the samples'
/// duration. Clips with samples stay as they are; a name no family matches stays silent and is
/// reported on `messages` once per world. Sounds are made once per process and name (side by side
/// on threads), so calling it again after every scene load is cheap. Waits for the sounds.
void fillClipSamples(engine::World& w, std::ostream& messages = std::cerr);

/// The same without waiting: the clips whose sounds `maker` has made get them, the others are
/// asked of it. A source already sounding (or holding) such a clip carries on with the samples
/// from where it has got to. True once no clip of `w` waits for a sound; call it after each scene
/// load and then between frames until it is.
bool fillReadyClipSamples(engine::World& w, SoundMaker& maker, std::ostream& messages = std::cerr);

/// Writes `samples` (clamped to [-1, 1]) as a 16-bit mono PCM WAV file, through
/// engine::replaceFileAtomically. False when the file cannot be written (or is not a regular
/// file's place) or `sampleRate` is not positive.
bool writeWav(const std::filesystem::path& path, const std::vector<float>& samples, int sampleRate);

}  // namespace client
