#pragma once
// Plays the scene's AudioSources through SDL2_mixer. Once a frame (after the UI is drawn) it
// looks at every source: a new play request starts its clip on a free channel, a stop or a
// source turned off ends a looping clip, and the global switch (Audio::paused) holds or lets go
// of every channel, sounds started during a pause included.
//
// Clips are assets/sounds/<clip>.wav (or .ogg), loaded once. A missing clip is said once and
// stays silent. Without a sound device the mixer says so in one line and the game runs on
// silent; nothing else changes.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/engine.hpp"
#include "platform/core/ref.hpp"

struct Mix_Chunk;

namespace gw {

class AudioSource;

class Mixer : public EngineSystem {
public:
  static constexpr int kChannels = 32;  // sounds at once; a request beyond that is dropped

  explicit Mixer(Engine& engine);
  ~Mixer() override;
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  bool has_device() const { return open_; }
  // The channel a source's clip is playing on (paused or not); none when it plays nothing.
  std::optional<int> channel_of(const AudioSource& s) const;
  bool channel_paused(int channel) const;

  void present() override;  // the once-a-frame look at every source

private:
  struct Playing {
    Ref<AudioSource> source;
    const AudioSource* key = nullptr;  // the source it was started for, gone or not
    int channel = -1;
    bool loop = false;
    std::uint32_t plays_seen = 0;
  };
  Mix_Chunk* clip(const std::string& name);
  void start(AudioSource& s, Playing& p);
  void halt(Playing& p);

  Engine& engine_;
  bool open_ = false;
  bool paused_ = false;
  std::map<std::string, Mix_Chunk*> clips_;  // null: missing, said once
  std::map<const AudioSource*, Playing> playing_;
  std::vector<const AudioSource*> owner_;  // per channel: the source whose clip it plays
};

}  // namespace gw
