// Builds the presentation widgets.
#include "game/presentation_screens.h"

#include "game/enums.h"
#include "platform/ui/widgets.h"

namespace dd::game {

namespace {

using namespace presentation_ui;
using platform::GameObject;
using platform::World;
namespace ui = platform::ui;

GameObject& Obj(ui::Widget& w) { return w.gameObject(); }

ui::Button& ButtonWithCaption(World& w, const std::string& name, const std::string& caption, GameObject* parent) {
  auto& btn = ui::CreateWidget<ui::Button>(w, name, parent);
  ui::CreateWidget<ui::Text>(w, caption, &Obj(btn));
  return btn;
}

void BuildTopBars(World& w) {
  auto& rsc = ui::CreateWidget<ui::Panel>(w, kTopRscGroup);
  for (int i = 0; i < Enum::RSC_CNT; ++i) ui::CreateWidget<ui::Text>(w, Numbered(kTopRscTxtPrefix, i), &Obj(rsc));
  ui::CreateWidget<ui::Button>(w, kTopRscCloseBtn, &Obj(rsc));

  auto& mush = ui::CreateWidget<ui::Panel>(w, kTopMushGroup);
  for (int i = 0; i < Enum::MUSH_CNT; ++i) ui::CreateWidget<ui::Text>(w, Numbered(kTopMushTxtPrefix, i), &Obj(mush));
  ui::CreateWidget<ui::Button>(w, kTopMushCloseBtn, &Obj(mush));
}

void BuildHomeUI(World& w) {
  auto& home = ui::CreateWidget<ui::Panel>(w, kHomeUIGroup);
  ui::CreateWidget<ui::Image>(w, kTitleLogoImg, &Obj(home));
  ui::CreateWidget<ui::Button>(w, kMenuIconBtn, &Obj(home));
  ui::CreateWidget<ui::Button>(w, kInventoryIconBtn, &Obj(home));

  auto& menu = ui::CreateWidget<ui::Panel>(w, kMenuPopUp);
  for (const char* name : {kMenuPopUpCloseBtn, kMenuStatusBtn, kMenuSettingBtn, kMenuChallengeBtn, kMenuRankBtn,
                           kMenuGoldMineBtn, kMenuEternalBlessBtn, kMenuBossBtn})
    ui::CreateWidget<ui::Button>(w, name, &Obj(menu));
  Obj(menu).SetActive(false);
}

void BuildPopUps(World& w) {
  auto& warning = ui::CreateWidget<ui::Panel>(w, kWarningMsgPopUp);
  ui::CreateWidget<ui::Text>(w, kWarningMsgTxt, &Obj(warning));
  Obj(warning).SetActive(false);

  auto& notice = ui::CreateWidget<ui::Panel>(w, kNoticeMsgPopUp);
  ui::CreateWidget<ui::Text>(w, kNoticeMsgTxt, &Obj(notice));
  Obj(notice).SetActive(false);

  auto& confirm = ui::CreateWidget<ui::Panel>(w, kConfirmPopUp);
  ui::CreateWidget<ui::Text>(w, kConfirmTitleTxt, &Obj(confirm));
  ui::CreateWidget<ui::Text>(w, kConfirmMsgTxt, &Obj(confirm));
  ButtonWithCaption(w, kConfirmYesBtn, kConfirmYesBtnTxt, &Obj(confirm));
  ButtonWithCaption(w, kConfirmNoBtn, kConfirmNoBtnTxt, &Obj(confirm));
  ui::CreateWidget<ui::Button>(w, kConfirmAdsBtn, &Obj(confirm));
  Obj(confirm).SetActive(false);

  auto& unlock = ui::CreateWidget<ui::Panel>(w, kUnlockPopUp);
  ui::CreateWidget<ui::Button>(w, kUnlockDimScreenBtn, &Obj(unlock));
  ui::CreateWidget<ui::Image>(w, kUnlockLogoImg, &Obj(unlock));
  ui::CreateWidget<ui::Text>(w, kUnlockTitleTxt, &Obj(unlock));
  ui::CreateWidget<ui::Text>(w, kUnlockMsgTxt, &Obj(unlock));
  Obj(unlock).SetActive(false);

  auto& effects = ui::CreateWidget<ui::Panel>(w, kAttractionPtcGroup);
  for (int i = 0; i < Enum::RSC_CNT; ++i)
    Obj(ui::CreateWidget<ui::Image>(w, Numbered(kOreAttractionPtcPrefix, i), &Obj(effects))).SetActive(false);
  Obj(ui::CreateWidget<ui::Image>(w, kTreasureChestAttractionPtc, &Obj(effects))).SetActive(false);
}

void BuildSettingWindow(World& w) {
  auto& window = ui::CreateWidget<ui::Panel>(w, kSettingWindow);
  GameObject* p = &Obj(window);
  ui::CreateWidget<ui::Button>(w, kSettingCloseBtn, p);
  ui::CreateWidget<ui::Text>(w, kRebornCntTxt, p);
  ui::CreateWidget<ui::Slider>(w, kBgmSlider, p);
  ui::CreateWidget<ui::Slider>(w, kSfxSlider, p);
  ui::CreateWidget<ui::Button>(w, kSelectLanguageBtn, p);
  auto& languages = ui::CreateWidget<ui::Panel>(w, kLanguagePanel, p);
  for (int i = 0; i < kLanguageCnt; ++i) ui::CreateWidget<ui::Button>(w, Numbered(kLanguageBtnPrefix, i), &Obj(languages));
  Obj(languages).SetActive(false);
  for (const char* name : {kResetBtn, kTestModeBtn, kReviewBtn, kAppQuitBtn}) ui::CreateWidget<ui::Button>(w, name, p);
  window.gameObject().SetActive(false);
}

}  // namespace

GameObject* FindObjectUnder(const World& world, const std::string& root, const std::string& name) {
  GameObject* r = world.FindAny(root);
  if (r == nullptr) return nullptr;
  return r->Name() == name ? r : r->FindDescendant(name);
}

void BuildPresentationScreens(World& world) {
  BuildTopBars(world);
  BuildHomeUI(world);
  BuildPopUps(world);
  BuildSettingWindow(world);
  ui::CreateWidget<ui::Text>(world, kVersionTxt);
}

}  // namespace dd::game
