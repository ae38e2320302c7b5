// The settings window: rebirth count, music and effect volume sliders, language choice, data
// reset (with a hidden test-mode button), the store review link and the quit button.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/scene.h"
#include "platform/ui/widgets.h"

namespace dd::game {

struct DB;

// Settings data: the review page links and the art of each language.
struct SettingSettings {
  struct Language {
    std::string icon;       // sprite of the language button
    std::string titleLogo;  // sprite of the home title logo
  };
  std::string reviewLinkPhone;
  std::string reviewLinkDesktop;
  std::vector<Language> languages;

  // Reads the JSON text; what is missing keeps its default and is reported.
  static SettingSettings Parse(const std::string& text, std::vector<std::string>* problems = nullptr);
  static SettingSettings Load(const std::filesystem::path& file, std::vector<std::string>* problems = nullptr);
};

inline constexpr const char* kSettingSettingsFile = "presentation/settings.json";

class SettingManager : public platform::Component {
 public:
  // Presses of the test-mode button; every tenth asks for a data reset.
  int testModeCnt = 0;

  platform::Handle<platform::GameObject> window;
  platform::Handle<platform::ui::Text> rebornCntTxt;
  platform::Handle<platform::ui::Slider> bgmSlider;
  platform::Handle<platform::ui::Slider> sfxSlider;
  platform::Handle<platform::GameObject> languagePanel;

  // Shows the window.
  void ShowPopUp();
  void OnClickClosePopUp();

  // Snap the slider to one decimal (value × 10 rounded halves to even, / 10) and apply it.
  void OnSliderBgmVolumeChanged();
  void OnSliderSfxVolumeChanged();
  // Current slider positions (0..1).
  float BgmSliderValue() const;
  float SfxSliderValue() const;
  // Copies the slider positions into the save's bgmVolume and sfxVolume.
  void WriteVolumesInto(DB& db) const;

  // The language panel opens only at home; elsewhere a warning says it is not available.
  void OnClickSelectLanguage();
  void OnClickChangeLanguage(int lauguageIdx);
  void SetConturyIcon(int idx);
  void SetTitleLogo(int idx);

  // At home: asks to confirm, then erases the save and reloads the scene "Game".
  void OnClickResetBtn();
  void OnClickTestModeBtn();
  // Opens the store's review page in the browser: the desktop link on desktop builds, else the
  // phone link.
  void OnClickReviewBtn();
  void OnClickAppQuitBtn();

  const SettingSettings& Settings() const { return settings_; }

 protected:
  void Awake() override;
  void Start() override;

 private:
  platform::Routine CoInitWhenSaved();
  void InitFromSave();
  static float Snap(float value);

  SettingSettings settings_;
  platform::Handle<platform::ui::Button> selectLanguageBtn;
  platform::Handle<platform::ui::Image> titleLogoImg;
};

}  // namespace dd::game
