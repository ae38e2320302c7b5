// The home UI: the top resource and mushroom bars, the menu and its entries, and the standard
// pop-ups every screen uses (warning, notice, confirm, unlock) with the ore-to-bar effects.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "game/enums.h"
#include "platform/scene.h"
#include "platform/ui/widgets.h"

namespace dd::game {

class UIManager : public platform::Component {
 public:
  // How long the message pop-ups stay, in real time (they also hide while the game is paused).
  static constexpr double kWarningSeconds = 3.0;
  static constexpr double kNoticeSeconds = 1.0;
  // How long an attraction effect stays visible, in real time.
  static constexpr double kAttractionEffectSeconds = 1.0;

  // Top bars.
  platform::Handle<platform::GameObject> topRscGroup;
  platform::Handle<platform::GameObject> topMushGroup;
  std::vector<platform::Handle<platform::ui::Text>> topRscTxtArr;   // by RSC
  std::vector<platform::Handle<platform::ui::Text>> topMushTxtArr;  // by MUSH
  void ShowTopRscGroup(bool isShow);
  void ShowTopMushGroup(bool isShow);
  // Writes a count into its bar text as "{0}"; a resource over the cap reads red, else white.
  void SetTopRscTxt(int idx, int value, bool overCap);
  void SetTopMushTxt(int idx, int value);

  // Menu entries (bound to the menu buttons).
  void OnClickMenuIconBtn();
  void OnClickCloseMenuPopUpBtn();
  void OnClickInventoryIconBtn();
  void OnClickStatusBtn();
  void OnClickSettingBtn();
  void OnClickChallengeBtn();
  void OnClickRankBtn();
  void OnClickComingSoonBtn();
  // The bars' close buttons: the resource bar stays while the challenge window is open.
  void OnClickCloseTopRscGroupBtn();
  void OnClickCloseTopMushGroupBtn();

  // Message pop-ups. A new message replaces the shown one and restarts its time.
  void ShowWarningMsgPopUp(const std::string& msg);
  void ShowNoticeMsgPopUp(const std::string& msg);

  // Confirm pop-up: the caller sets the actions after showing it; they stay set after use.
  void ShowConfirmPopUp(const std::string& title, const std::string& msgTxt, bool isActiveAdsBtn);
  std::function<void()> OnClickConfirmBtnAction = [] {};
  std::function<void()> OnClickConfirmAdsBtnAction = [] {};
  void OnClickConfirmBtn();
  void OnClickConfirmAdsBtn();
  void OnClickConfirmCancelBtn();

  // Unlock pop-up: tapping its dim background hides it and runs the action once.
  void ShowUnlockContentPopUp(const std::string& sprite, const std::string& titleTxt, const std::string& msgTxt);
  std::function<void()> OnClickUnlockPopUpDimScreen;
  void OnClickUnlockPopUpDimScreenBtn();

  // Effects that fly ore (or a chest) to the top bar; visual only.
  void PlayOreAttractionPtcUIEF(Enum::RSC oreType);
  void PlayTreasureChestAttractionPtcUIEF();
  // Times each effect was played (by RSC, then the chest), for tests and the renderer.
  std::array<int, Enum::RSC_CNT> oreAttractionPlays{};
  int treasureChestAttractionPlays = 0;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  platform::Routine CoHideAfterRealtime(platform::Handle<platform::GameObject> obj, double seconds);
  platform::Routine CoFillTopBarsWhenSaved();
  void FillTopBars();
  void ShowMsg(platform::Handle<platform::GameObject>& popUp, platform::Handle<platform::ui::Text>& txt,
               platform::RoutineHandle& routine, const std::string& msg, double seconds, const char* name);
  void PlayEffect(platform::Handle<platform::GameObject>& obj, platform::RoutineHandle& routine);
  void Bind(const char* root, const char* name, void (UIManager::*handler)());
  bool IsChallengeWindowOpen() const;
  bool OnBareHome() const;
  // The topmost open window drawn under the resource bar (a modal screen of the UI root), or null.
  platform::GameObject* TopWindowUnderBar() const;
  // A bar asked for by a window: found on the frame after the ask (the window opens just after
  // it). The bar goes when that window closes, and hides while a later window lies over it.
  // Asked for with no window open (a run's screens), it stays until hidden.
  struct BarClaim {
    bool wanted = false;
    bool pending = false;
    bool hasOwner = false;
    platform::Handle<platform::GameObject> owner;
  };
  static void Claim(BarClaim& claim, bool on);
  void TakeOwner(BarClaim& claim);
  // Whether the claimed bar shows now; a claim whose window closed ends here.
  bool Holds(BarClaim& claim) const;
  void ApplyTopBars();
  // The bar's close button, looked up once per bar rather than by name every frame.
  platform::GameObject* TopRscCloseBtn(platform::GameObject& group);
  BarClaim rscClaim_, mushClaim_;
  platform::Handle<platform::GameObject> topRscCloseBtn_;

  platform::Handle<platform::GameObject> menuPopUp;
  platform::Handle<platform::GameObject> warningPopUp, noticePopUp, confirmPopUp, unlockPopUp;
  platform::Handle<platform::ui::Text> warningTxt, noticeTxt;
  platform::Handle<platform::ui::Text> confirmTitleTxt, confirmMsgTxt, confirmYesTxt, confirmNoTxt;
  platform::Handle<platform::GameObject> confirmAdsBtn;
  platform::Handle<platform::ui::Image> unlockLogoImg;
  platform::Handle<platform::ui::Text> unlockTitleTxt, unlockMsgTxt;
  std::array<platform::Handle<platform::GameObject>, Enum::RSC_CNT> coinAttractionPtcImgArr;
  platform::Handle<platform::GameObject> treasureChestAttractionPtc;

  platform::RoutineHandle warningRoutine_, noticeRoutine_;
  std::array<platform::RoutineHandle, Enum::RSC_CNT> oreEffectRoutines_;
  platform::RoutineHandle chestEffectRoutine_;
};

}  // namespace dd::game
