// The game's looping clips end where they begin: played round and round (the engine and the
// whine as voices, the music as loops), the step from the last sample to the first is no larger
// than the clip's own steps, so the loop point makes no click.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(LoopClips, EachLoopEndsWhereItBegins) {
  for (const char* clip : {"engine_hum", "hydraulic_whine", "music_career", "music_pipeline"}) {
    SCOPED_TRACE(clip);
    const std::string path = std::string(GW_ASSETS_DIR) + "/sounds/" + clip + ".wav";
    SDL_AudioSpec wav;
    Uint8* buf = nullptr;
    Uint32 len = 0;
    ASSERT_NE(SDL_LoadWAV(path.c_str(), &wav, &buf, &len), nullptr) << SDL_GetError();
    std::vector<std::int16_t> s(len / 2);
    std::memcpy(s.data(), buf, s.size() * 2);
    SDL_FreeWAV(buf);
    ASSERT_EQ(wav.format, AUDIO_S16LSB);
    ASSERT_EQ(wav.channels, 1);
    ASSERT_GT(s.size(), 1000u);
    int largest = 0;
    for (std::size_t i = 1; i < s.size(); ++i) largest = std::max(largest, std::abs(s[i] - s[i - 1]));
    EXPECT_LE(std::abs(s.front() - s.back()), largest);
    EXPECT_GT(largest, 0);
  }
}

}  // namespace
