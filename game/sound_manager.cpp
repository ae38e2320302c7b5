// Sound data, the music player and the ring of effect players.
#include "game/sound_manager.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "game/assets.h"
#include "game/miner_debug.h"
#include "game/presentation_screens.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/ui/widgets.h"

namespace dd::game {

namespace {

// Loads the sound data, registers its clips with an audio device, and plays music on one player
// and effects on several. An enum number becomes a name through the tables here, and that name is
// both the key in the JSON data and the clip name on the device, so table order must follow the
// enum values. Awake has to run first: it picks the device and creates the players. The active
// state of bgmObj and sfxObj is the on/off switch that the volume setters write and the play
// methods read.
constexpr std::array<std::string_view, SoundManager::BGM_CNT> kBgmNames{
    "Home", "Stage1", "Stage2", "Stage3", "Stage4", "Stage5", "Stage6", "Stage7", "Stage8", "Challenge"};

// The index equals the SFX value: entry 30 is Tap2SFX, as in the enum. A swapped pair would still
// compile but play the wrong clip, so a new enum value needs its name at the same position here.
constexpr std::array<std::string_view, SoundManager::SFX_CNT> kSfxNames{
    "AttackSFX",         "AutoMiningTakeSFX",   "BlessResetSFX",       "BrokenOreSFX",
    "ClickBagSFX",       "EnterSFX",            "ErrorSFX",            "FameCompleteSFX",
    "FameLvUpSFX",       "GamePlaySFX",         "InvSlotClickSFX",     "ItemDrop1SFX",
    "ItemDrop2SFX",      "Jump1SFX",            "Jump2SFX",            "Jump3SFX",
    "Metal1SFX",         "Metal2SFX",           "Metal3SFX",           "DropItemSFX",
    "OpenMushBoxSFX",    "OpenOreChestSFX",     "OpenTreasureChestSFX", "ProductionSFX",
    "ProficiencyFinishSFX", "SummonLegendSFX",  "SummonMythSFX",       "SummonNormalSFX",
    "SummonRareUniqueSFX", "Tap1SFX",           "Tap2SFX",             "TranscendUpgradeSFX",
    "TreasureChestOrePickSFX", "UnlockDecoSFX", "UnlockSFX",           "UpgradeMushSFX",
    "UpgradeSFX",        "EarthQuakeA_SFX",     "EarthQuakeB_SFX",     "FireballA_SFX",
    "FireballB_SFX",     "Portal_SFX",          "CountDown_SFX",       "Reborn_SFX",
    "NextFloor_SFX",     "SkillBuffMan_SFX",    "SkillBuffWoman_SFX",  "SkipFloor_SFX"};

// NaN is caught first because std::clamp works by comparisons, which are false for NaN, and would
// hand it back unchanged.
float ClampVolume(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

// Fills out[i] from the object stored under names[i]; both arrays share N, so tables of different
// length do not compile. A name without an object is reported and its slot keeps present == false,
// so Awake does not register it and PlaySfx drops it.
template <std::size_t N>
void ParseClips(const nlohmann::json& doc, const char* member, const std::array<std::string_view, N>& names,
                std::array<SoundSettings::Clip, N>& out, std::vector<std::string>& problems) {
  const nlohmann::json* table = doc.contains(member) ? &doc[member] : nullptr;
  if (table == nullptr || !table->is_object()) {
    problems.push_back(std::string("no \"") + member + "\" table of clips");
    return;
  }
  for (std::size_t i = 0; i < N; ++i) {
    std::string name(names[i]);
    auto it = table->find(name);
    if (it == table->end() || !it->is_object()) {
      problems.push_back(std::string(member) + ": no clip for " + name);
      continue;
    }
    SoundSettings::Clip clip;
    if (auto f = it->find("file"); f != it->end() && f->is_string()) clip.file = f->get<std::string>();
    if (auto l = it->find("length"); l != it->end() && l->is_number()) clip.length = l->get<double>();
    if (!std::isfinite(clip.length) || clip.length < 0.0) {
      problems.push_back(std::string(member) + ": " + name + " has no usable length");
      clip.length = 0.0;
    }
    clip.present = true;
    out[i] = clip;
  }
  // The reverse check finds keys that the loop above does not ask for. A misspelt Tap1Sfx gives
  // two problems: no clip for Tap1SFX, and the unknown name Tap1Sfx.
  for (auto it = table->begin(); it != table->end(); ++it)
    if (std::find(names.begin(), names.end(), it.key()) == names.end())
      problems.push_back(std::string(member) + ": unknown clip name " + it.key());
}

}  // namespace

// ---- SoundSettings ----

SoundSettings SoundSettings::Parse(const std::string& text, std::vector<std::string>* problems) {
  std::vector<std::string> local;
  std::vector<std::string>& out = problems ? *problems : local;
  SoundSettings s;
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!doc.is_object()) {
    out.push_back("the sound data is not a JSON object");
    return s;
  }
  if (auto c = doc.find("channels"); c != doc.end() && c->is_number_integer()) {
    long long n = c->get<long long>();
    // Clamped as long long before the cast, so a large number cannot wrap into a small int. 100
    // becomes 64 and -3 becomes 0, and both are reported.
    s.channels = static_cast<int>(std::clamp<long long>(n, 0, kMaxChannels));
    if (n != s.channels) out.push_back("channels " + std::to_string(n) + " is out of 0.." + std::to_string(kMaxChannels));
  } else {
    out.push_back("no integer \"channels\"");
  }
  auto volume = [&](const char* key, float& v) {
    auto it = doc.find(key);
    if (it == doc.end() || !it->is_number()) {
      out.push_back(std::string("no number \"") + key + "\"");
      return;
    }
    v = ClampVolume(it->get<float>());
  };
  volume("bgmVolume", s.bgmVolume);
  volume("sfxVolume", s.sfxVolume);
  ParseClips(doc, "bgm", kBgmNames, s.bgm, out);
  ParseClips(doc, "sfx", kSfxNames, s.sfx, out);
  return s;
}

SoundSettings SoundSettings::Load(const std::filesystem::path& file, std::vector<std::string>* problems) {
  std::optional<std::string> text = ReadTextFile(file);
  if (!text) {
    if (problems) problems->push_back(file.string() + ": cannot be read; the defaults apply, without clips");
    return SoundSettings{};
  }
  return Parse(*text, problems);
}

// ---- SoundManager ----

SoundManager* SoundManager::_ = nullptr;

std::string_view SoundManager::BgmName(BGM bgm) {
  int i = static_cast<int>(bgm);
  // A cast can put any int into the enum, so the range is tested before indexing. PlayBgm and
  // PlaySfx take the empty name as no such sound.
  return i >= 0 && i < BGM_CNT ? kBgmNames[static_cast<std::size_t>(i)] : std::string_view();
}

std::string_view SoundManager::SfxName(SFX sfx) {
  int i = static_cast<int>(sfx);
  return i >= 0 && i < SFX_CNT ? kSfxNames[static_cast<std::size_t>(i)] : std::string_view();
}

void SoundManager::Awake() {
  // A duplicate returns before it has a device or players. Its device_ stays null, so Update does
  // nothing, and OnDestroy sees that _ is not this object and leaves the first manager's state
  // alone.
  if (_ != nullptr && _ != this) {
    duplicate_ = true;
    platform::Logger::Get().Warning("sound", "a second SoundManager removes itself");
    world().Destroy(*this);
    return;
  }
  _ = this;
  device_ = world().audio();
  if (device_ == nullptr) {
    ownDevice_ = std::make_unique<platform::SilentAudioDevice>();
    device_ = ownDevice_.get();
  }

  std::vector<std::string> problems;
  SoundSettings data = SoundSettings::Load(AssetPath(kSoundSettingsFile), &problems);
  for (const std::string& p : problems) platform::Logger::Get().Warning("sound", p);
  channels = data.channels;
  bgmVolume = data.bgmVolume;
  sfxVolume = data.sfxVolume;
  for (int i = 0; i < BGM_CNT; ++i)
    if (const auto& c = data.bgm[static_cast<std::size_t>(i)]; c.present)
      device_->RegisterClip(std::string(kBgmNames[static_cast<std::size_t>(i)]), c.length, c.file);
  for (int i = 0; i < SFX_CNT; ++i)
    if (const auto& c = data.sfx[static_cast<std::size_t>(i)]; c.present)
      device_->RegisterClip(std::string(kSfxNames[static_cast<std::size_t>(i)]), c.length, c.file);

  // The music: looping, not playing, at the start volume; the settings slider follows.
  bgmObj = world().CreateObject("BGM", &gameObject()).GetHandle();
  bgmPlayer_ = &device_->CreatePlayer("BGM");
  bgmPlayer_->SetLoop(true);
  bgmPlayer_->SetVolume(bgmVolume);
  bgmObj->SetActive(bgmVolume > 0.0f);
  if (auto* s = FindUnder<platform::ui::Slider>(world(), presentation_ui::kSettingWindow, presentation_ui::kBgmSlider))
    s->SetValueWithoutNotify(bgmVolume);

  sfxObj = world().CreateObject("SFX", &gameObject()).GetHandle();
  for (int i = 0; i < channels; ++i) {
    platform::AudioPlayer& p = device_->CreatePlayer("SFX" + std::to_string(i));
    p.SetVolume(sfxVolume);
    sfxPlayers_.push_back(&p);
  }
  sfxObj->SetActive(sfxVolume > 0.0f);
  if (auto* s = FindUnder<platform::ui::Slider>(world(), presentation_ui::kSettingWindow, presentation_ui::kSfxSlider))
    s->SetValueWithoutNotify(sfxVolume);
}

void SoundManager::Update() {
  // Unscaled time keeps the sound running at normal speed when the game's time scale changes.
  if (device_ != nullptr) device_->Tick(world().Time().unscaledDeltaTime);
}

void SoundManager::OnDestroy() {
  if (_ != this) return;
  _ = nullptr;
  // The device may outlive the scene: its players of this scene go with it.
  if (bgmPlayer_) device_->DestroyPlayer(*bgmPlayer_);
  for (auto* p : sfxPlayers_) device_->DestroyPlayer(*p);
  // Cleared once the players are destroyed, so a late SetBgmVolume or PlayBgm returns early and
  // SetSfxVolume has no players to touch.
  bgmPlayer_ = nullptr;
  sfxPlayers_.clear();
}

bool SoundManager::BgmOn() const {
  platform::GameObject* o = bgmObj.Get();
  return bgmPlayer_ != nullptr && o != nullptr && o->ActiveInHierarchy();
}

bool SoundManager::SfxOn() const {
  platform::GameObject* o = sfxObj.Get();
  return o != nullptr && o->ActiveInHierarchy();
}

void SoundManager::SetBgmVolume(float volume) {
  if (bgmPlayer_ == nullptr) return;
  float v = ClampVolume(volume);
  // The object is switched first because BgmOn below reads its state; in the other order the music
  // would not start when the volume comes back from 0.
  if (auto* o = bgmObj.Get()) o->SetActive(v > 0.0f);
  if (v > 0.0f) {
    // Play is kept for a player that is neither playing nor paused. Otherwise a slider move would
    // restart the running track, or resume music that PauseBgm had paused.
    if (!bgmPlayer_->IsPlaying() && !bgmPlayer_->IsPaused() && BgmOn()) bgmPlayer_->Play();
  } else {
    bgmPlayer_->Stop();  // a switched-off music object falls silent
  }
  bgmPlayer_->SetVolume(v);
}

void SoundManager::SetSfxVolume(float volume) {
  float v = ClampVolume(volume);
  if (auto* o = sfxObj.Get()) o->SetActive(v > 0.0f);
  for (auto* p : sfxPlayers_) {
    if (v <= 0.0f) p->Stop();
    p->SetVolume(v);
  }
}

void SoundManager::PlayBgm(BGM bgm, bool isLoop) {
  std::string_view name = BgmName(bgm);
  if (bgmPlayer_ == nullptr || name.empty()) return;
  bgmPlayer_->SetClip(std::string(name));
  bgmPlayer_->SetLoop(isLoop);
  if (BgmOn()) bgmPlayer_->Play();
}

void SoundManager::PauseBgm(bool isOn) {
  if (bgmPlayer_ == nullptr) return;
  if (isOn) bgmPlayer_->Pause();
  else bgmPlayer_->UnPause();
}

void SoundManager::PlaySfx(SFX sfx) {
  std::string_view name = SfxName(sfx);
  if (name.empty()) {
    MinerDebug::LogWarning("SoundManager.PlaySfx: no effect number " + std::to_string(static_cast<int>(sfx)));
    return;
  }
  const int n = static_cast<int>(sfxPlayers_.size());
  if (n == 0 || !SfxOn()) return;
  std::string clip(name);
  if (!device_->HasClip(clip)) return;  // reported once, when the sound data was read
  // channelIndex is a public field, so a value outside the player list goes back to 0 before use.
  if (channelIndex < 0 || channelIndex >= n) channelIndex = 0;
  for (int i = 0; i < n; ++i) {
    // Goes round the ring once: with n = 8 and channelIndex = 6 it tries 6, 7, 0, 1 and on to 5.
    const int ch = (channelIndex + i) % n;
    platform::AudioPlayer& p = *sfxPlayers_[static_cast<std::size_t>(ch)];
    if (p.IsPlaying() || p.IsPaused()) continue;
    // Points at the player just used, not the one after it, so that player is tried first next
    // time and is taken again if its sound has ended.
    channelIndex = ch;
    p.SetClip(clip);
    p.Play();
    return;
  }
  MinerDebug::Log("SoundManager.PlaySfx: every channel is busy; " + clip + " dropped");
}

void SoundManager::PlayRandomSfxs(SFX start, SFX end) {
  int a = static_cast<int>(start);
  int b = static_cast<int>(end);
  if (a > b) std::swap(a, b);
  // Clamping both ends keeps the pick inside the name table. From Jump3SFX to Jump1SFX, 15 and 13
  // are swapped and Range(13, 16) gives 13, 14 or 15.
  a = std::clamp(a, 0, SFX_CNT - 1);
  b = std::clamp(b, 0, SFX_CNT - 1);
  // Range's upper bound is exclusive; b + 1 stays small, as b is at most SFX_CNT - 1.
  PlaySfx(static_cast<SFX>(world().random().Range(a, b + 1)));
}

}  // namespace dd::game
