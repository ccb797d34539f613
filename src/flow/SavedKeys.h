#pragma once
// Every key the game keeps in the preferences store. All hold 32-bit integers; for the flags
// only presence matters (written as 1).

namespace game::SavedKeys {

/// The next campaign battle to fight, from 1. Flushed after a win; the initial 1 is not.
inline constexpr const char* battleNumber = "battleNumber";
/// Flag: the first tutorial battle has started. Flushed.
inline constexpr const char* TutorialPlayed = "TutorialPlayed";
/// Flag: the second tutorial overlay has been shown. Flushed.
inline constexpr const char* Tutorial2Played = "Tutorial2Played";
/// Flag: the campaign panel has opened by itself once after the tutorial. Not flushed.
inline constexpr const char* force_campaign_first_time = "force_campaign_first_time";
/// Flag: open the campaign panel when the menu scene starts. Not flushed.
inline constexpr const char* next_level_campaign = "next_level_campaign";
/// How often the solution-video offer was created since the last campaign win. Flushed (write and delete).
inline constexpr const char* ReplayNumber = "ReplayNumber";
/// Flag: the selection screen's demonstration has run. Not flushed.
inline constexpr const char* UI_TUTO_DONE = "UI_TUTO_DONE";
/// Flag: music is off. Not flushed.
inline constexpr const char* muteMusic = "muteMusic";
/// Flag: sound effects are off. Not flushed.
inline constexpr const char* muteSFX = "muteSFX";
/// Flag: the player accepted the privacy policy. Flushed (accept and withdraw).
inline constexpr const char* PPA = "PPA";
/// The last armies taken into battle, for the selection screen's "Last army" control: a family of
/// keys under this name (selection/KeptArmies.h). "lastArmy.campaign.battle" holds the battle
/// number the campaign army was taken into and "lastArmy.campaign.player0" to "player4" its lines;
/// "lastArmy.studio.battlefield" (1 to 8), "lastArmy.studio.player0".."player4" and
/// "lastArmy.studio.enemy0".."enemy4" the studio's. A line is kind * 1000000 + count. Written at
/// each launch from the selection screen (a launch replaces its mode's keys) and flushed; a
/// damaged family is forgotten with a warning.
inline constexpr const char* lastArmy = "lastArmy";

}  // namespace game::SavedKeys
