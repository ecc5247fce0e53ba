#pragma once
// The names the game flow's code uses to reach scene-file things, in one place: the scenes of a
// title's build list (assets/titles/*.json) and the operations it invokes by name on its own
// components after a delay (each also the name a component registers the method under).

namespace scenes {
inline constexpr const char kConsent[] = "Consent";
inline constexpr const char kSplash[] = "Splash";
inline constexpr const char kMainMenu[] = "MainMenu";
inline constexpr const char kLevelSelection[] = "LevelSelection";
inline constexpr const char kLoadingScene[] = "LoadingScene";
inline constexpr const char kGame[] = "Game";
inline constexpr const char kMissions[] = "Missions";
inline constexpr const char kYard[] = "Yard";
}  // namespace scenes

namespace ops {
inline constexpr const char kLateStart[] = "LateStart";    // LoadingScene: on to the game scene
inline constexpr const char kUpdateTime[] = "UpdateTime";  // Timer: one second less
}  // namespace ops
