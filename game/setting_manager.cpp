// The settings window.
#include "game/setting_manager.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "game/assets.h"
#include "game/game_hub.h"
#include "game/game_scene.h"
#include "game/localization.h"
#include "game/miner_debug.h"
#include "game/numeric.h"
#include "game/presentation_screens.h"
#include "game/save/data_manager.h"
#include "game/sound_manager.h"
#include "game/ui_manager.h"
#include "platform/log.h"
#include "platform/open_url.h"
#include "platform/ui/bind.h"

namespace dd::game {

namespace {

using namespace presentation_ui;
namespace ui = platform::ui;

// Runs the settings window and reads the JSON data behind its review links and language art. Awake
// loads that data, looks up the widgets and binds their handlers; Start fills the widgets from the
// save, waiting in a routine while DM has none yet. A volume goes from slider to snapping to
// SoundManager, and WriteVolumesInto copies the slider positions back into a DB. Opening the
// language panel and resetting the data are refused outside GameState::HOME; with no GM instance
// the state counts as HOME.
GameState CurrentState() { return GM::_ != nullptr ? GM::_->gameState : GameState::HOME; }

UIManager* Ui() { return GM::_ != nullptr ? GM::_->ui.Get() : nullptr; }

template <typename W>
platform::Handle<W> InWindow(const platform::World& w, const std::string& name) {
  return HandleUnder<W>(w, kSettingWindow, name);
}

}  // namespace

// ---- SettingSettings ----

SettingSettings SettingSettings::Parse(const std::string& text, std::vector<std::string>* problems) {
  std::vector<std::string> local;
  std::vector<std::string>& out = problems ? *problems : local;
  SettingSettings s;
  // With exceptions off, malformed text gives a discarded value instead of a throw. That is not an
  // object either, so the next test covers broken JSON and a wrong top level alike.
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!doc.is_object()) {
    out.push_back("the settings data is not a JSON object");
    return s;
  }
  // A missing key and a value that is not text are handled alike: v keeps its default and one
  // problem is added.
  auto str = [&](const char* key, std::string& v) {
    auto it = doc.find(key);
    if (it != doc.end() && it->is_string()) v = it->get<std::string>();
    else out.push_back(std::string("no text \"") + key + "\"");
  };
  str("reviewLinkPhone", s.reviewLinkPhone);
  str("reviewLinkDesktop", s.reviewLinkDesktop);
  if (auto it = doc.find("languages"); it != doc.end() && it->is_array()) {
    for (const auto& l : *it) {
      Language lang;
      if (l.is_object()) {
        lang.icon = l.value("icon", std::string());
        lang.titleLogo = l.value("titleLogo", std::string());
      } else {
        out.push_back("a language entry is not an object");
      }
      // An entry that is not an object still takes a slot with empty names, because the language
      // number is the index into this list. With [5, {...}] the object stays language 1 instead of
      // sliding down to 0.
      s.languages.push_back(std::move(lang));
    }
  } else {
    out.push_back("no \"languages\" list");
  }
  return s;
}

SettingSettings SettingSettings::Load(const std::filesystem::path& file, std::vector<std::string>* problems) {
  std::optional<std::string> text = ReadTextFile(file);
  if (!text) {
    if (problems) problems->push_back(file.string() + ": cannot be read; no review links or language art");
    return SettingSettings{};
  }
  return Parse(*text, problems);
}

// ---- SettingManager ----

void SettingManager::Awake() {
  std::vector<std::string> problems;
  settings_ = SettingSettings::Load(AssetPath(kSettingSettingsFile), &problems);
  for (const std::string& p : problems) platform::Logger::Get().Warning("settings", p);

  const platform::World& w = world();
  if (platform::GameObject* o = FindObjectUnder(w, kSettingWindow, kSettingWindow)) window = o->GetHandle();
  rebornCntTxt = InWindow<ui::Text>(w, kRebornCntTxt);
  bgmSlider = InWindow<ui::Slider>(w, kBgmSlider);
  sfxSlider = InWindow<ui::Slider>(w, kSfxSlider);
  selectLanguageBtn = InWindow<ui::Button>(w, kSelectLanguageBtn);
  if (platform::GameObject* o = FindObjectUnder(w, kSettingWindow, kLanguagePanel)) languagePanel = o->GetHandle();
  titleLogoImg = HandleUnder<ui::Image>(w, "HomeWindow", kTitleLogoImg);

  if (auto* s = bgmSlider.Get()) ui::BindSignal(s->onValueChanged, *this, &SettingManager::OnSliderBgmVolumeChanged);
  if (auto* s = sfxSlider.Get()) ui::BindSignal(s->onValueChanged, *this, &SettingManager::OnSliderSfxVolumeChanged);
  const std::pair<const char*, void (SettingManager::*)()> buttons[] = {
      {kSettingCloseBtn, &SettingManager::OnClickClosePopUp}, {kSelectLanguageBtn, &SettingManager::OnClickSelectLanguage},
      {kResetBtn, &SettingManager::OnClickResetBtn},          {kTestModeBtn, &SettingManager::OnClickTestModeBtn},
      {kReviewBtn, &SettingManager::OnClickReviewBtn},        {kAppQuitBtn, &SettingManager::OnClickAppQuitBtn},
  };
  for (const auto& [name, handler] : buttons) ui::BindClick(InWindow<ui::Button>(w, name).Get(), *this, handler);
  // The handler holds i by value, as the click comes after the loop variable is gone.
  for (int i = 0; i < kLanguageCnt; ++i)
    ui::BindClick(InWindow<ui::Button>(w, Numbered(kLanguageBtnPrefix, i)).Get(), *this,
                  [i](SettingManager& m) { m.OnClickChangeLanguage(i); });
}

void SettingManager::Start() {
  // The save may not be there yet when this runs; the routine then looks again on each frame until
  // it is.
  if (DM::_ != nullptr && DM::_->DB() != nullptr) InitFromSave();
  else StartRoutine(CoInitWhenSaved(), "SettingManager.CoInitWhenSaved");
}

platform::Routine SettingManager::CoInitWhenSaved() {
  while (DM::_ == nullptr || DM::_->DB() == nullptr) co_await platform::NextFrame();
  InitFromSave();
}

void SettingManager::InitFromSave() {
  const DB& db = *DM::_->DB();
  if (auto* t = rebornCntTxt.Get()) t->SetText(": " + std::to_string(db.rebornCnt));
  // The saved volumes go through the same snapping as a slider move, so the sound follows.
  if (auto* s = bgmSlider.Get()) s->SetValueWithoutNotify(db.bgmVolume);
  if (auto* s = sfxSlider.Get()) s->SetValueWithoutNotify(db.sfxVolume);
  // Setting without notifying runs no handler, so both are called by hand. Their values then
  // replace the start volumes that SoundManager took from its own data file.
  OnSliderBgmVolumeChanged();
  OnSliderSfxVolumeChanged();
  SetConturyIcon(db.languageIdx);
  SetTitleLogo(db.languageIdx);
}

void SettingManager::ShowPopUp() {
  if (auto* w = window.Get()) w->SetActive(true);
}

void SettingManager::OnClickClosePopUp() {
  if (SoundManager::_ != nullptr) SoundManager::_->OnClickClosePopUpSFX();
  if (auto* w = window.Get()) w->SetActive(false);
}

// Works in tenths: 0.47 becomes 4.7, rounds to 5 and returns 0.5. 0.04 rounds to 0, which
// SoundManager treats as switched off.
float SettingManager::Snap(float value) { return static_cast<float>(RoundProduct(value, 10.0f)) / 10.0f; }

void SettingManager::OnSliderBgmVolumeChanged() {
  auto* s = bgmSlider.Get();
  if (s == nullptr) return;
  float v = Snap(s->Value());
  // Writes the snapped value back so the slider rests on the step; a notifying setter would call
  // this same handler again.
  s->SetValueWithoutNotify(v);
  if (SoundManager::_ != nullptr) SoundManager::_->SetBgmVolume(s->Value());
}

void SettingManager::OnSliderSfxVolumeChanged() {
  auto* s = sfxSlider.Get();
  if (s == nullptr) return;
  float v = Snap(s->Value());
  s->SetValueWithoutNotify(v);
  if (SoundManager::_ != nullptr) SoundManager::_->SetSfxVolume(s->Value());
}

// Gives 0 when the slider is gone, the same as a muted one. WriteVolumesInto therefore asks
// IsAlive first, so a lost slider does not overwrite the saved volume with 0.
float SettingManager::BgmSliderValue() const {
  auto* s = bgmSlider.Get();
  return s ? s->Value() : 0.0f;
}

float SettingManager::SfxSliderValue() const {
  auto* s = sfxSlider.Get();
  return s ? s->Value() : 0.0f;
}

void SettingManager::WriteVolumesInto(DB& db) const {
  // Without its sliders the window has nothing newer than the save.
  if (bgmSlider.IsAlive()) db.bgmVolume = BgmSliderValue();
  if (sfxSlider.IsAlive()) db.sfxVolume = SfxSliderValue();
}

void SettingManager::OnClickSelectLanguage() {
  if (CurrentState() != GameState::HOME) {
    if (auto* u = Ui()) u->ShowWarningMsgPopUp(L(LM::UI_NotAvailableInPlayMsg));
    return;
  }
  if (auto* p = languagePanel.Get()) p->SetActive(true);
}

void SettingManager::OnClickChangeLanguage(int lauguageIdx) {
  if (SoundManager::_ != nullptr) SoundManager::_->PlaySfx(SoundManager::SFX::Tap2SFX);
  if (auto* p = languagePanel.Get()) p->SetActive(false);
  SetConturyIcon(lauguageIdx);
  if (LM::_ != nullptr) LM::_->ChangeLocale(lauguageIdx);
}

void SettingManager::SetConturyIcon(int idx) {
  // An index outside the list leaves the sprite as it is. The list is empty when the settings file
  // could not be read, so even a real language number can end here.
  if (idx < 0 || idx >= static_cast<int>(settings_.languages.size())) return;
  if (auto* b = selectLanguageBtn.Get()) b->sprite = settings_.languages[static_cast<std::size_t>(idx)].icon;
}

void SettingManager::SetTitleLogo(int idx) {
  if (idx < 0 || idx >= static_cast<int>(settings_.languages.size())) return;
  if (auto* img = titleLogoImg.Get()) img->sprite = settings_.languages[static_cast<std::size_t>(idx)].titleLogo;
}

void SettingManager::OnClickResetBtn() {
  UIManager* u = Ui();
  if (u == nullptr) {
    MinerDebug::LogWarning("SettingManager.OnClickResetBtn: no UIManager to confirm with; nothing reset");
    return;
  }
  if (CurrentState() != GameState::HOME) {
    u->ShowWarningMsgPopUp(L(LM::UI_NotAvailableInPlayMsg));
    return;
  }
  u->ShowConfirmPopUp(L(LM::UI_Caution), L(LM::UI_AskResetDataMsg), false);
  platform::World* w = &world();
  // Runs later, when the player confirms, and captures just the world pointer, so it uses no
  // member of this component. The scene is loaded after Reset so that it starts from the reset
  // data.
  u->OnClickConfirmBtnAction = [w] {
    // Subscribers hear of the reload while the old save is still in place.
    if (GM::_ != nullptr) GM::_->events.sceneReloading.Emit();
    if (DM::_ != nullptr) DM::_->Reset();
    w->LoadScene(kGameSceneName);
  };
}

void SettingManager::OnClickTestModeBtn() {
  testModeCnt = SaturatingAdd(testModeCnt, 1);
  // The count rises before the test, so presses 10, 20, 30 and so on get through. OnClickResetBtn
  // still checks the state and asks for confirmation.
  if (testModeCnt % 10 == 0) OnClickResetBtn();
}

void SettingManager::OnClickReviewBtn() {
  // Without a DM instance the build counts as desktop and the desktop link is used.
  const bool isPC = DM::_ == nullptr || DM::_->isPC;
  const std::string& link = isPC ? settings_.reviewLinkDesktop : settings_.reviewLinkPhone;
  if (link.empty()) {
    platform::Logger::Get().Warning("settings", "no review link for this build");
    return;
  }
  platform::Logger::Get().Info("settings", "open the review page: " + link);
  if (!platform::OpenUrl(link)) platform::Logger::Get().Warning("settings", "the review page could not be opened");
}

void SettingManager::OnClickAppQuitBtn() { world().RequestQuit(); }

}  // namespace dd::game
