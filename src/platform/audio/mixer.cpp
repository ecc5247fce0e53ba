#include "platform/audio/mixer.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <filesystem>

#include "platform/audio/audio.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/core/log.hpp"

namespace gw {
namespace {

constexpr int kRate = 44100;   // Hz; the clips are made at this rate
constexpr int kBuffer = 1024;  // sample frames per device buffer: about 23 ms of latency

}  // namespace

Mixer::Mixer(Engine& engine) : engine_(engine) {
  std::string why;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    why = SDL_GetError();
  } else if (Mix_OpenAudio(kRate, MIX_DEFAULT_FORMAT, 2, kBuffer) != 0) {
    why = Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  } else {
    open_ = true;
  }
  if (!open_) {
    log::write("audio: no sound device (" + why + "): the game runs on without sound");
    return;
  }
  Mix_AllocateChannels(kChannels);
  owner_.assign(kChannels, nullptr);
  // SDL_mixer marks a paused channel with SDL's tick count, so a pause in the first millisecond
  // after SDL started would mark nothing and hold nothing.
  while (SDL_GetTicks() == 0) SDL_Delay(1);
}

Mixer::~Mixer() {
  if (!open_) return;
  Mix_HaltChannel(-1);
  for (auto& [name, chunk] : clips_)
    if (chunk) Mix_FreeChunk(chunk);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* Mixer::clip(const std::string& name) {
  if (auto it = clips_.find(name); it != clips_.end()) return it->second;
  Mix_Chunk* chunk = nullptr;
  const std::string base = engine_.assets_dir() + "/sounds/" + name;
  std::string tried;
  if (name.empty() || name.find("..") != std::string::npos) {
    tried = "not a clip name";
  } else {
    for (const char* ext : {".wav", ".ogg"}) {
      if (!std::filesystem::exists(base + ext)) continue;
      chunk = Mix_LoadWAV((base + ext).c_str());
      if (!chunk) tried = Mix_GetError();
      break;
    }
    if (!chunk && tried.empty()) tried = "no " + base + ".wav";
  }
  if (!chunk) log::write("audio: the clip \"" + name + "\" stays silent (" + tried + ")");
  clips_[name] = chunk;
  return chunk;
}

std::optional<int> Mixer::channel_of(const AudioSource& s) const {
  auto it = playing_.find(&s);
  if (it == playing_.end() || it->second.channel < 0) return std::nullopt;
  return it->second.channel;
}

bool Mixer::channel_paused(int channel) const { return open_ && Mix_Paused(channel) != 0; }

void Mixer::halt(Playing& p) {
  if (p.channel >= 0 && owner_[static_cast<std::size_t>(p.channel)] == p.key) {
    Mix_HaltChannel(p.channel);
    owner_[static_cast<std::size_t>(p.channel)] = nullptr;
  }
  p.channel = -1;
}

void Mixer::start(AudioSource& s, Playing& p) {
  halt(p);
  Mix_Chunk* chunk = clip(s.clip);
  if (!chunk) return;
  const int ch = Mix_PlayChannel(-1, chunk, s.loop ? -1 : 0);
  if (ch < 0 || ch >= kChannels) return;  // every channel busy: this request is dropped
  if (const AudioSource* before = owner_[static_cast<std::size_t>(ch)]; before && playing_.count(before))
    playing_[before].channel = -1;
  owner_[static_cast<std::size_t>(ch)] = &s;
  p.channel = ch;
  p.loop = s.loop;
  Mix_Volume(ch, static_cast<int>(std::clamp(s.volume, 0.0f, 1.0f) * Audio::volume_for(s.music) * MIX_MAX_VOLUME));
  if (paused_) Mix_Pause(ch);
}

void Mixer::present() {
  if (!open_) return;
  if (Audio::paused() != paused_) {
    paused_ = Audio::paused();
    if (paused_) Mix_Pause(-1);
    else Mix_Resume(-1);
  }
  for (AudioSource* s : engine_.find_components<AudioSource>(true)) {
    Playing& p = playing_[s];
    if (p.source.get() != s) {  // new, or a destroyed one's address reused
      if (p.loop) halt(p);
      p = Playing{Ref<AudioSource>(s), s};
    }
    const bool live = s->is_active_and_enabled();
    if (s->plays() != p.plays_seen) {
      p.plays_seen = s->plays();
      if (live) start(*s, p);
      continue;
    }
    if (p.channel < 0) continue;
    if (owner_[static_cast<std::size_t>(p.channel)] != s) {
      p.channel = -1;
    } else if (!Mix_Playing(p.channel)) {
      owner_[static_cast<std::size_t>(p.channel)] = nullptr;
      p.channel = -1;
      s->finished();
    } else if (!s->playing() || (!live && p.loop)) {
      halt(p);
    } else {
      Mix_Volume(p.channel,
                 static_cast<int>(std::clamp(s->volume, 0.0f, 1.0f) * Audio::volume_for(s->music) * MIX_MAX_VOLUME));
    }
  }
  // Sources destroyed since the last look: a loop ends now, a one-shot plays out.
  for (auto it = playing_.begin(); it != playing_.end();) {
    Playing& p = it->second;
    if (p.source.get()) {
      ++it;
      continue;
    }
    if (p.loop) halt(p);
    else if (p.channel >= 0 && owner_[static_cast<std::size_t>(p.channel)] == p.key)
      owner_[static_cast<std::size_t>(p.channel)] = nullptr;
    it = playing_.erase(it);
  }
}

}  // namespace gw
