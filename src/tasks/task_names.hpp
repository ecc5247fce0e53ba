#pragma once
// The names the tasks' code uses to reach scene-file things, in one place: the tags the site's
// objects carry (spelled as the scenes spell them) and the operations the tasks invoke by name on
// their own components after a delay (each also the name a component registers the method under).

namespace tags {
inline constexpr const char kDigArea[] = "DigArea";          // a heap or patch to dig
inline constexpr const char kGravelPlace[] = "GravelPlace";  // where a load is dumped
inline constexpr const char kTree[] = "tree";                // a tree to cut or carry
inline constexpr const char kPlayer[] = "Player";            // the worker on foot
inline constexpr const char kPipePlace[] = "PipePlace";      // where a pipe is laid
inline constexpr const char kLoaderPlace[] = "LoaderPlace";  // where the loader takes a pipe
inline constexpr const char kMagnet[] = "Magnet";
inline constexpr const char kExcavator[] = "Excavator";
inline constexpr const char kBuldozer[] = "Buldozer";
inline constexpr const char kLoader[] = "Loader";
inline constexpr const char kVan[] = "Van";
inline constexpr const char kMixture[] = "Mixture";  // the concrete mixer
inline constexpr const char kRoller[] = "Roller";
inline constexpr const char kSoldier[] = "Soldier";
}  // namespace tags

namespace ops {
inline constexpr const char kPlayDust[] = "PlayDust";    // the digging components: dust on
inline constexpr const char kStopDust[] = "StopDust";    // and off
inline constexpr const char kTimeClock[] = "timeClock";  // MissionAI: a second of its clock
}  // namespace ops
