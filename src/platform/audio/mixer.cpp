#include "platform/audio/mixer.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "platform/audio/audio.hpp"
#include "platform/audio/audio_source.hpp"
#include "platform/audio/voice.hpp"
#include "platform/audio/voice_signal.hpp"
#include "platform/core/log.hpp"

namespace gw {
namespace {

constexpr int kRate = 44100;         // Hz; the clips are made at this rate
constexpr int kBuffer = 1024;        // sample frames per device buffer: about 23 ms of latency
constexpr int kSilentFrames = 4096;  // the loop a voice's channel plays under its signal
constexpr float kFadedOut = 1e-3f;   // a stopping voice's gain at which its channel is let go

// Runs on the audio thread for a voice's channel: adds the voice to the silence it plays.
void add_voice(int /*channel*/, void* stream, int len, void* signal) {
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  if (Mix_QuerySpec(&frequency, &format, &channels) == 0 || channels <= 0) return;
  const int frames = len / static_cast<int>(sizeof(std::int16_t)) / channels;
  static_cast<gw::VoiceSignal*>(signal)->add_to(static_cast<std::int16_t*>(stream), frames, channels);
}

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
  Uint16 format = 0;
  Mix_QuerySpec(&rate_, &format, &channels_);
  voices_ok_ = format == AUDIO_S16SYS && channels_ > 0;
  if (voices_ok_) {
    silence_.assign(static_cast<std::size_t>(kSilentFrames * channels_) * sizeof(std::int16_t), 0);
    silent_ = Mix_QuickLoad_RAW(silence_.data(), static_cast<Uint32>(silence_.size()));
  } else {
    log::write("audio: the device does not take 16-bit samples: engines and other voices stay silent");
  }
  // SDL_mixer marks a paused channel with SDL's tick count, so a pause in the first millisecond
  // after SDL started would mark nothing and hold nothing.
  while (SDL_GetTicks() == 0) SDL_Delay(1);
}

Mixer::~Mixer() {
  if (!open_) return;
  Mix_HaltChannel(-1);
  if (silent_) Mix_FreeChunk(silent_);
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

std::optional<int> Mixer::channel_of(const Voice& v) const {
  if (auto it = voices_.find(&v); it != voices_.end() && it->second.voice.get() == &v && it->second.channel >= 0)
    return it->second.channel;
  for (const Sounding& s : fading_)
    if (s.voice.get() == &v && s.channel >= 0) return s.channel;
  return std::nullopt;
}

std::shared_ptr<const std::vector<float>> Mixer::samples(const std::string& name) {
  if (auto it = samples_.find(name); it != samples_.end()) return it->second;
  std::shared_ptr<const std::vector<float>> out;
  if (Mix_Chunk* chunk = clip(name)) {
    // Loaded clips are in the device's format: 16-bit, channels_ interleaved. The voice reads
    // the first channel (the game's clips are mono, copied to every channel).
    const std::size_t frame_bytes = static_cast<std::size_t>(channels_) * sizeof(std::int16_t);
    const std::size_t frames = chunk->alen / frame_bytes;
    std::vector<float> mono(frames);
    for (std::size_t f = 0; f < frames; ++f) {
      std::int16_t v = 0;
      std::memcpy(&v, chunk->abuf + f * frame_bytes, sizeof v);
      mono[f] = static_cast<float>(v) / 32768.0f;
    }
    if (frames == 0) log::write("audio: the clip \"" + name + "\" stays silent (no samples)");
    else out = std::make_shared<const std::vector<float>>(std::move(mono));
  }
  samples_[name] = out;
  return out;
}

bool Mixer::start(Voice& v, Sounding& out) {
  if (!voices_ok_) return false;
  auto data = samples(v.clip);
  if (!data) return false;
  auto signal = std::make_unique<VoiceSignal>(*data, rate_);
  signal->aim(v.pitch, v.gain * Audio::volume_for(false));
  const int ch = Mix_PlayChannel(-1, silent_, -1);
  if (ch < 0 || ch >= kChannels) return false;  // every channel busy: it stays silent
  if (const AudioSource* before = owner_[static_cast<std::size_t>(ch)]; before && playing_.count(before))
    playing_[before].channel = -1;
  owner_[static_cast<std::size_t>(ch)] = nullptr;
  Mix_Volume(ch, MIX_MAX_VOLUME);  // the signal carries the gain, so a change glides
  if (Mix_RegisterEffect(ch, add_voice, nullptr, signal.get()) == 0) {
    log::write(std::string("audio: a voice could not be played (") + Mix_GetError() + ")");
    Mix_HaltChannel(ch);
    return false;
  }
  if (paused_) Mix_Pause(ch);
  out.channel = ch;
  out.signal = std::move(signal);
  return true;
}

void Mixer::end(Sounding& s) {
  if (s.channel >= 0) Mix_HaltChannel(s.channel);  // takes its effect off first, under the audio lock
  s.channel = -1;
  s.signal.reset();
}

void Mixer::present_voices() {
  auto fade = [this](Sounding&& s) {
    if (s.signal) s.signal->fade_out();
    if (s.channel >= 0) fading_.push_back(std::move(s));
  };
  for (Voice* v : engine_.find_components<Voice>(true)) {
    auto it = voices_.find(v);
    if (it != voices_.end() && it->second.voice.get() != v) {  // a destroyed one's address reused
      fade(std::move(it->second));
      voices_.erase(it);
      it = voices_.end();
    }
    const bool live = v->is_active_and_enabled();
    if (it == voices_.end()) {
      if (!live) continue;
      Sounding s;
      s.voice = Ref<Voice>(v);
      start(*v, s);  // silent when it cannot start: not tried again until it comes on again
      it = voices_.emplace(v, std::move(s)).first;
    }
    if (!live) {
      fade(std::move(it->second));
      voices_.erase(it);
      continue;
    }
    if (it->second.signal) it->second.signal->aim(v->pitch, v->gain * Audio::volume_for(false));
  }
  for (auto it = voices_.begin(); it != voices_.end();) {  // destroyed since the last look
    if (it->second.voice.get()) {
      ++it;
      continue;
    }
    fade(std::move(it->second));
    it = voices_.erase(it);
  }
  for (auto it = fading_.begin(); it != fading_.end();) {
    if (it->signal && it->signal->gain_now() > kFadedOut) {
      ++it;
      continue;
    }
    end(*it);
    it = fading_.erase(it);
  }
}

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
  present_voices();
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
