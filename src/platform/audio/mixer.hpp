#pragma once
// Plays the scene's AudioSources through SDL2_mixer. Once a frame (after the UI is drawn) it
// looks at every source: a new play request starts its clip on a free channel, a stop or a
// source turned off ends a looping clip, and the global switch (Audio::paused) holds or lets go
// of every channel, sounds started during a pause included.
//
// Voices (a looping clip at a pitch and gain the game changes as it likes) each get a channel of
// their own while their object is on: the channel plays silence and the voice's signal is added
// to it on the audio thread, so the pitch can change under a clip SDL_mixer itself only plays
// as it is. A voice that stops fades out before its channel is let go.
//
// Clips are assets/sounds/<clip>.wav (or .ogg), loaded once. A missing clip, or a file that is
// not a sound, is said once and stays silent. Without a sound device the mixer says so in one
// line and the game runs on silent; nothing else changes.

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
class Voice;
class VoiceSignal;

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
  // The channel a voice plays on (fading out included); none while it plays nothing.
  std::optional<int> channel_of(const Voice& v) const;

  void present() override;  // the once-a-frame look at every source

private:
  struct Playing {
    Ref<AudioSource> source;
    const AudioSource* key = nullptr;  // the source it was started for, gone or not
    int channel = -1;
    bool loop = false;
    std::uint32_t plays_seen = 0;
  };
  struct Sounding {  // a voice's channel
    Ref<Voice> voice;
    int channel = -1;
    std::unique_ptr<VoiceSignal> signal;
  };
  Mix_Chunk* clip(const std::string& name);
  void start(AudioSource& s, Playing& p);
  void halt(Playing& p);
  void present_voices();
  bool start(Voice& v, Sounding& out);
  void end(Sounding& s);
  std::shared_ptr<const std::vector<float>> samples(const std::string& clip);

  Engine& engine_;
  bool open_ = false;
  bool paused_ = false;
  std::map<std::string, Mix_Chunk*> clips_;  // null: missing, said once
  std::map<const AudioSource*, Playing> playing_;
  std::vector<const AudioSource*> owner_;  // per channel: the source whose clip it plays
  int rate_ = 0, channels_ = 0;            // what the device was opened with
  bool voices_ok_ = false;                 // the device takes 16-bit samples, as voices write
  std::vector<unsigned char> silence_;     // what a voice's channel plays under its signal
  Mix_Chunk* silent_ = nullptr;
  std::map<std::string, std::shared_ptr<const std::vector<float>>> samples_;  // per clip, mono
  std::map<const Voice*, Sounding> voices_;
  std::vector<Sounding> fading_;  // voices gone or off, until their fade is over
};

}  // namespace gw
