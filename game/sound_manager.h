// Music and sound effects: one looping music player and a ring of effect players (channels).
// Clips, channel count and start volumes come from assets/presentation/sound.json.
#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio.h"
#include "platform/scene.h"

namespace dd::game {

// The sound data: a clip per music and per effect number, the channel count and start volumes.
struct SoundSettings {
  struct Clip {
    std::string file;
    double length = 0.0;  // seconds
    bool present = false;  // false: the data has no clip for this number
  };
  static constexpr int kMaxChannels = 64;

  int channels = 8;
  float bgmVolume = 0.5f;
  float sfxVolume = 0.4f;
  std::array<Clip, 10> bgm{};
  std::array<Clip, 48> sfx{};

  // Reads the JSON text; what is missing or malformed keeps its default and is reported.
  static SoundSettings Parse(const std::string& text, std::vector<std::string>* problems = nullptr);
  // Reads the file; a missing file gives the defaults (with a problem).
  static SoundSettings Load(const std::filesystem::path& file, std::vector<std::string>* problems = nullptr);
};

inline constexpr const char* kSoundSettingsFile = "presentation/sound.json";

class SoundManager : public platform::Component {
 public:
  // The single instance, set while it lives.
  static SoundManager* _;

  enum class BGM : int {
    Home = 0, Stage1 = 1, Stage2 = 2, Stage3 = 3, Stage4 = 4, Stage5 = 5, Stage6 = 6, Stage7 = 7, Stage8 = 8,
    Challenge = 9,
  };
  static constexpr int BGM_CNT = 10;

  enum class SFX : int {
    AttackSFX = 0, AutoMiningTakeSFX = 1, BlessResetSFX = 2, BrokenOreSFX = 3, ClickBagSFX = 4, EnterSFX = 5,
    ErrorSFX = 6, FameCompleteSFX = 7, FameLvUpSFX = 8, GamePlaySFX = 9, InvSlotClickSFX = 10, ItemDrop1SFX = 11,
    ItemDrop2SFX = 12, Jump1SFX = 13, Jump2SFX = 14, Jump3SFX = 15, Metal1SFX = 16, Metal2SFX = 17, Metal3SFX = 18,
    DropItemSFX = 19, OpenMushBoxSFX = 20, OpenOreChestSFX = 21, OpenTreasureChestSFX = 22, ProductionSFX = 23,
    ProficiencyFinishSFX = 24, SummonLegendSFX = 25, SummonMythSFX = 26, SummonNormalSFX = 27,
    SummonRareUniqueSFX = 28, Tap1SFX = 29, Tap2SFX = 30, TranscendUpgradeSFX = 31, TreasureChestOrePickSFX = 32,
    UnlockDecoSFX = 33, UnlockSFX = 34, UpgradeMushSFX = 35, UpgradeSFX = 36, EarthQuakeA_SFX = 37,
    EarthQuakeB_SFX = 38, FireballA_SFX = 39, FireballB_SFX = 40, Portal_SFX = 41, CountDown_SFX = 42,
    Reborn_SFX = 43, NextFloor_SFX = 44, SkillBuffMan_SFX = 45, SkillBuffWoman_SFX = 46, SkipFloor_SFX = 47,
  };
  static constexpr int SFX_CNT = 48;

  // Names of the numbers, which are also the clip names on the audio device; "" outside.
  static std::string_view BgmName(BGM bgm);
  static std::string_view SfxName(SFX sfx);

  // From the sound data: effect players, and the start volumes.
  int channels = 0;
  float bgmVolume = 0.0f;
  float sfxVolume = 0.0f;
  // The effect player used last; the search for a free one starts here.
  int channelIndex = 0;

  // Music: the music object is active only above 0; above 0 a stopped player starts (a paused
  // one stays paused); the player takes the volume.
  void SetBgmVolume(float volume);
  // Effects: the effects object is active only above 0; every effect player takes the volume.
  void SetSfxVolume(float volume);

  // Sets the clip and the loop flag and plays from the start (silent while the music is off;
  // the clip starts when the volume comes back).
  void PlayBgm(BGM bgm, bool isLoop);
  // Pauses the music (true) or resumes it (false).
  void PauseBgm(bool isOn);

  // Plays the effect on the first effect player not playing, from channelIndex round; when
  // every player is busy, or the effects are off, the effect is dropped.
  void PlaySfx(SFX sfx);
  // Plays one effect chosen uniformly from start to end inclusive (either order).
  void PlayRandomSfxs(SFX start, SFX end);

  // Button sounds.
  void OnClickBtnTap1SFX() { PlaySfx(SFX::Tap1SFX); }
  void OnClickClosePopUpSFX() { PlaySfx(SFX::Tap2SFX); }

  platform::AudioDevice& Device() const { return *device_; }
  const platform::AudioPlayer* BgmPlayer() const { return bgmPlayer_; }
  const std::vector<platform::AudioPlayer*>& SfxPlayers() const { return sfxPlayers_; }
  platform::Handle<platform::GameObject> bgmObj;
  platform::Handle<platform::GameObject> sfxObj;

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  bool SfxOn() const;
  bool BgmOn() const;

  std::unique_ptr<platform::AudioDevice> ownDevice_;  // when the world has no audio output
  platform::AudioDevice* device_ = nullptr;
  platform::AudioPlayer* bgmPlayer_ = nullptr;
  std::vector<platform::AudioPlayer*> sfxPlayers_;
  bool duplicate_ = false;
};

}  // namespace dd::game
