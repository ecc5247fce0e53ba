#pragma once
// Which mission a scene's mission driver runs. Scene files give the number (0..5) or the name.
//   Mission1  nothing
//   Mission2  30-second countdown, no weapon, the car's special action
//   Mission3  enemies to clear, no movement joystick
//   Mission4  120-second countdown
//   Mission5  the time bomb, no weapon
//   Mission6  enemies to clear

enum class Mission : int { Mission1 = 0, Mission2 = 1, Mission3 = 2, Mission4 = 3, Mission5 = 4, Mission6 = 5 };
