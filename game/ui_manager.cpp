// Home UI, top bars, menu entries and the standard pop-ups.
#include "game/ui_manager.h"

#include "game/text_colors.h"
#include "platform/ui/layout.h"
#include "game/home_manager.h"

#include "game/challenge_manager.h"
#include "game/game_hub.h"
#include "game/home_manager.h"
#include "game/inventory_ui_manager.h"
#include "game/localization.h"
#include "game/miner_debug.h"
#include "game/numeric.h"
#include "game/presentation_screens.h"
#include "game/save/data_manager.h"
#include "game/setting_manager.h"
#include "game/sound_manager.h"
#include "game/status_manager.h"
#include "game/text_colors.h"
#include "platform/ui/bind.h"
#include "platform/ui/layout.h"

namespace dd::game {

namespace {

using namespace presentation_ui;
using platform::GameObject;
using platform::Handle;
namespace ui = platform::ui;

using SFX = SoundManager::SFX;

void Sfx(SFX sfx) {
  if (SoundManager::_ != nullptr) SoundManager::_->PlaySfx(sfx);
}

// A missing object gives an empty handle, which the SetActive and SetText helpers below skip. A
// layout may therefore lack a widget without every caller having to test for it.
Handle<GameObject> ObjectHandle(const platform::World& w, const char* root, const std::string& name) {
  GameObject* o = FindObjectUnder(w, root, name);
  return o ? o->GetHandle() : Handle<GameObject>{};
}

void SetActive(const Handle<GameObject>& h, bool active) {
  if (GameObject* o = h.Get()) o->SetActive(active);
}

void SetText(const Handle<ui::Text>& h, std::string text) {
  if (ui::Text* t = h.Get()) t->SetText(std::move(text));
}

// Without a data manager the game counts as the PC version.
bool IsPC() { return DM::_ == nullptr || DM::_->isPC; }

}  // namespace

// Collects the handles that the other methods use and connects the buttons, so it has to run
// before anything is shown or written through this manager.
void UIManager::Awake() {
  const platform::World& w = world();
  topRscGroup = ObjectHandle(w, kTopRscGroup, kTopRscGroup);
  topMushGroup = ObjectHandle(w, kTopMushGroup, kTopMushGroup);
  // Emptied first, so that running this again would not append a second set and leave the indices
  // pointing at old texts.
  topRscTxtArr.clear();
  // Each resource takes a slot even if its text is not found, which keeps the position in the
  // array equal to the resource number.
  for (int i = 0; i < Enum::RSC_CNT; ++i)
    topRscTxtArr.push_back(HandleUnder<ui::Text>(w, kTopRscGroup, Numbered(kTopRscTxtPrefix, i)));
  topMushTxtArr.clear();
  for (int i = 0; i < Enum::MUSH_CNT; ++i)
    topMushTxtArr.push_back(HandleUnder<ui::Text>(w, kTopMushGroup, Numbered(kTopMushTxtPrefix, i)));

  menuPopUp = ObjectHandle(w, kMenuPopUp, kMenuPopUp);
  warningPopUp = ObjectHandle(w, kWarningMsgPopUp, kWarningMsgPopUp);
  warningTxt = HandleUnder<ui::Text>(w, kWarningMsgPopUp, kWarningMsgTxt);
  noticePopUp = ObjectHandle(w, kNoticeMsgPopUp, kNoticeMsgPopUp);
  noticeTxt = HandleUnder<ui::Text>(w, kNoticeMsgPopUp, kNoticeMsgTxt);
  confirmPopUp = ObjectHandle(w, kConfirmPopUp, kConfirmPopUp);
  confirmTitleTxt = HandleUnder<ui::Text>(w, kConfirmPopUp, kConfirmTitleTxt);
  confirmMsgTxt = HandleUnder<ui::Text>(w, kConfirmPopUp, kConfirmMsgTxt);
  confirmYesTxt = HandleUnder<ui::Text>(w, kConfirmPopUp, kConfirmYesBtnTxt);
  confirmNoTxt = HandleUnder<ui::Text>(w, kConfirmPopUp, kConfirmNoBtnTxt);
  confirmAdsBtn = ObjectHandle(w, kConfirmPopUp, kConfirmAdsBtn);
  unlockPopUp = ObjectHandle(w, kUnlockPopUp, kUnlockPopUp);
  unlockLogoImg = HandleUnder<ui::Image>(w, kUnlockPopUp, kUnlockLogoImg);
  unlockTitleTxt = HandleUnder<ui::Text>(w, kUnlockPopUp, kUnlockTitleTxt);
  unlockMsgTxt = HandleUnder<ui::Text>(w, kUnlockPopUp, kUnlockMsgTxt);
  for (int i = 0; i < Enum::RSC_CNT; ++i)
    coinAttractionPtcImgArr[static_cast<std::size_t>(i)] =
        ObjectHandle(w, kAttractionPtcGroup, Numbered(kOreAttractionPtcPrefix, i));
  treasureChestAttractionPtc = ObjectHandle(w, kAttractionPtcGroup, kTreasureChestAttractionPtc);

  Bind(kHomeUIGroup, kMenuIconBtn, &UIManager::OnClickMenuIconBtn);
  Bind(kHomeUIGroup, kInventoryIconBtn, &UIManager::OnClickInventoryIconBtn);
  Bind(kMenuPopUp, kMenuPopUpCloseBtn, &UIManager::OnClickCloseMenuPopUpBtn);
  Bind(kMenuPopUp, kMenuStatusBtn, &UIManager::OnClickStatusBtn);
  Bind(kMenuPopUp, kMenuSettingBtn, &UIManager::OnClickSettingBtn);
  Bind(kMenuPopUp, kMenuChallengeBtn, &UIManager::OnClickChallengeBtn);
  Bind(kMenuPopUp, kMenuRankBtn, &UIManager::OnClickRankBtn);
  // These three entries share one handler that only shows the coming-soon message.
  for (const char* name : {kMenuGoldMineBtn, kMenuEternalBlessBtn, kMenuBossBtn})
    Bind(kMenuPopUp, name, &UIManager::OnClickComingSoonBtn);
  // The upgrade, fame, ore bless, automatic mining, proficiency, transcend, mushroom guide,
  // alchemy, skill, rebirth, shop and time-piece entries join the menu with their screens.
  Bind(kTopRscGroup, kTopRscCloseBtn, &UIManager::OnClickCloseTopRscGroupBtn);
  Bind(kTopMushGroup, kTopMushCloseBtn, &UIManager::OnClickCloseTopMushGroupBtn);
  Bind(kConfirmPopUp, kConfirmYesBtn, &UIManager::OnClickConfirmBtn);
  Bind(kConfirmPopUp, kConfirmAdsBtn, &UIManager::OnClickConfirmAdsBtn);
  Bind(kConfirmPopUp, kConfirmNoBtn, &UIManager::OnClickConfirmCancelBtn);
  Bind(kUnlockPopUp, kUnlockDimScreenBtn, &UIManager::OnClickUnlockPopUpDimScreenBtn);
}

// A button missing from the layout is logged and skipped, so the remaining buttons still get their
// handlers.
void UIManager::Bind(const char* root, const char* name, void (UIManager::*handler)()) {
  if (!ui::BindClick(HandleUnder<ui::Button>(world(), root, name).Get(), *this, handler))
    MinerDebug::Log(std::string("UIManager: no button ") + name);
}

// Both bars start unclaimed. The counts are filled at once if a save is loaded, otherwise a
// routine looks again each frame until one is.
void UIManager::Start() {
  ShowTopRscGroup(false);
  ShowTopMushGroup(false);
  if (DM::_ != nullptr && DM::_->DB() != nullptr) FillTopBars();
  else StartRoutine(CoFillTopBarsWhenSaved(), "UIManager.CoFillTopBarsWhenSaved");
}

platform::Routine UIManager::CoFillTopBarsWhenSaved() {
  while (DM::_ == nullptr || DM::_->DB() == nullptr) co_await platform::NextFrame();
  FillTopBars();
}

// Reads the save without testing for it, so callers must first make sure that the data manager and
// its save exist, as Start and the waiting routine do.
void UIManager::FillTopBars() {
  const StatusDB& s = DM::_->DB()->statusDB;
  // A resource is coloured as over its cap from the cap itself on: a count equal to MAX_ITEM_CNT
  // already gets the colour, one less does not. The mushroom counts have no such mark.
  for (std::size_t i = 0; i < s.RscArr().size(); ++i)
    SetTopRscTxt(static_cast<int>(i), s.RscArr()[i], s.RscArr()[i] >= Enum::MAX_ITEM_CNT);
  for (std::size_t i = 0; i < s.MsrArr().size(); ++i) SetTopMushTxt(static_cast<int>(i), s.MsrArr()[i]);
}

// ---- top bars ----

// The two bars take the same place at the top: the one asked for last shows.
void UIManager::ShowTopRscGroup(bool isShow) {
  // Asking for one bar drops the claim of the other, but giving a bar up leaves the other's claim
  // alone.
  Claim(rscClaim_, isShow);
  if (isShow) Claim(mushClaim_, false);
  ApplyTopBars();
}

void UIManager::ShowTopMushGroup(bool isShow) {
  Claim(mushClaim_, isShow);
  if (isShow) Claim(rscClaim_, false);
  ApplyTopBars();
}

// Records a new request and forgets the previous owner. The owning window is not chosen here,
// because a caller may ask for the bar before it opens its window, as OnClickChallengeBtn does;
// TakeOwner settles it in the next Update.
void UIManager::Claim(BarClaim& claim, bool on) {
  claim.wanted = on;
  claim.pending = on;
  claim.hasOwner = false;
}

// Ties a fresh claim to the window on top at that moment, once per claim. If no window is open the
// claim has no owner, and the bar then stays until it is given up or the other bar is asked for.
void UIManager::TakeOwner(BarClaim& claim) {
  if (!claim.pending) return;
  claim.pending = false;
  GameObject* top = TopWindowUnderBar();
  claim.hasOwner = top != nullptr;
  if (top != nullptr) claim.owner = top->GetHandle();
}

// Tells whether a claimed bar shows now, and ends the claim once its owner is gone or hidden. Say
// window A owns the bar and B opens over it: the answer is false but the claim stays, so the bar
// returns when B closes. If A closes, the claim is dropped and reopening A does not bring the bar
// back by itself.
bool UIManager::Holds(BarClaim& claim) const {
  if (!claim.wanted) return false;
  if (claim.pending || !claim.hasOwner) return true;
  const GameObject* owner = claim.owner.Get();
  if (owner == nullptr || !owner->ActiveInHierarchy()) {
    // Its window closed: the bar goes with it.
    claim.wanted = false;
    claim.hasOwner = false;
    return false;
  }
  // A later window lies over it: that window's title and close button stay uncovered.
  return TopWindowUnderBar() == owner;
}

void UIManager::Update() {
  // Owners are settled before the bars are applied, since a pending claim counts as held whatever
  // window is on top.
  TakeOwner(rscClaim_);
  TakeOwner(mushClaim_);
  ApplyTopBars();
}

// Finds the modal window drawn last among those not above the resource bar; that bar's order is
// the measure for both bars. It returns null if no window qualifies, and also if the root or the
// bar itself is missing.
GameObject* UIManager::TopWindowUnderBar() const {
  GameObject* root = world().FindAny(kUiRootName);
  const GameObject* bar = topRscGroup.Get();
  const ui::Widget* barWidget = bar != nullptr ? ui::WidgetOf(*bar) : nullptr;
  if (root == nullptr || barWidget == nullptr) return nullptr;
  // Drawing order: by sortingOrder, then by place among the siblings (walked without a copy).
  GameObject* top = nullptr;
  int topOrder = 0;
  for (const auto& screen : root->Children()) {
    if (!screen->ActiveSelf() || screen.get() == bar) continue;
    const ui::Widget* w = ui::WidgetOf(*screen);
    // Windows sorted above the bar cover it anyway and do not count: with the bar at 50, a pop-up
    // at 60 is passed over and a window at 50 is considered.
    if (w == nullptr || !w->modal || w->sortingOrder > barWidget->sortingOrder) continue;
    // Equal orders go to the later sibling, which is drawn on top. For windows with orders 10, 20,
    // 20 the third one wins.
    if (top == nullptr || w->sortingOrder >= topOrder) {
      top = screen.get();
      topOrder = w->sortingOrder;
    }
  }
  return top;
}

// True only in the HOME state with the home window visible and no modal window open. Unlike
// TopWindowUnderBar, this counts modal windows of any sorting order, including those above the
// bar.
bool UIManager::OnBareHome() const {
  if (GM::_ == nullptr || GM::_->gameState != GameState::HOME) return false;
  HomeManager* hm = GM::_->hm.Get();
  GameObject* home = hm != nullptr ? hm->homeWindow.Get() : nullptr;
  if (home == nullptr || !home->ActiveInHierarchy()) return false;
  // No window over it.
  GameObject* root = world().FindAny(kUiRootName);
  if (root == nullptr) return false;
  for (const auto& screen : root->Children()) {
    if (!screen->ActiveSelf()) continue;
    if (ui::Widget* w = ui::WidgetOf(*screen); w != nullptr && w->modal) return false;
  }
  return true;
}

// The resource bar shows when a window asks for it, and on the home screen with no window open
// (the player sees what they own before opening anything); its close button only over windows.
void UIManager::ApplyTopBars() {
  const bool home = OnBareHome();
  // Holds may clear the claim, so its state is noted beforehand. The event below then fires once,
  // in the pass where the window is found closed. The close button clears the claim before this
  // runs and sends the event itself, so it is not sent twice.
  const bool mushWasWanted = mushClaim_.wanted;
  const bool mushOn = Holds(mushClaim_);
  // Gone with its window, as its close button does: the screens refresh their alert dots.
  if (mushWasWanted && !mushClaim_.wanted && GM::_ != nullptr) GM::_->events.itemsChanged.Emit();
  SetActive(topMushGroup, mushOn);
  // Holds comes first in the condition so that it runs in every pass and can end a claim whose
  // window has closed. On the bare home screen the resource bar still gives way to a mushroom bar
  // that is showing.
  SetActive(topRscGroup, Holds(rscClaim_) || (home && !mushOn));
  if (GameObject* g = topRscGroup.Get())
    if (GameObject* close = TopRscCloseBtn(*g)) close->SetActive(!home);
}

GameObject* UIManager::TopRscCloseBtn(GameObject& group) {
  // A new bar comes with a new button: the old one went with the old bar.
  if (GameObject* close = topRscCloseBtn_.Get()) return close;
  // Update leads here every frame, so the name is built as a string only once and the button found
  // is remembered.
  static const std::string kName = kTopRscCloseBtn;
  GameObject* close = group.FindDescendant(kName);
  if (close != nullptr) topRscCloseBtn_ = close->GetHandle();
  return close;
}

// An index outside the collected texts is ignored, which also covers calls made before Awake has
// filled the array.
void UIManager::SetTopRscTxt(int idx, int value, bool overCap) {
  if (idx < 0 || idx >= static_cast<int>(topRscTxtArr.size())) return;
  if (ui::Text* t = topRscTxtArr[static_cast<std::size_t>(idx)].Get()) {
    t->SetText(CountText(value));
    // The colour is set on every call, not just above the cap, so a count that drops below it
    // turns back to the normal colour.
    t->color = InkColor(overCap ? Ink::OverCap : Ink::Value, Surface::Dark);
  }
}

void UIManager::SetTopMushTxt(int idx, int value) {
  if (idx < 0 || idx >= static_cast<int>(topMushTxtArr.size())) return;
  SetText(topMushTxtArr[static_cast<std::size_t>(idx)], CountText(value));
}

// Any missing link, be it the hub, the challenge manager or its window, counts as not open.
bool UIManager::IsChallengeWindowOpen() const {
  ChallengeManager* clm = GM::_ != nullptr ? GM::_->clm.Get() : nullptr;
  GameObject* w = clm != nullptr ? clm->window.Get() : nullptr;
  return w != nullptr && w->ActiveInHierarchy();
}

void UIManager::OnClickCloseTopRscGroupBtn() {
  // While the challenge window is open its resource bar cannot be closed by the player, so the
  // button does nothing.
  if (IsChallengeWindowOpen()) return;
  ShowTopRscGroup(false);
}

void UIManager::OnClickCloseTopMushGroupBtn() {
  ShowTopMushGroup(false);
  // The upgrade and mushroom screens refresh their alert dots.
  if (GM::_ != nullptr) GM::_->events.itemsChanged.Emit();
}

// ---- menu ----

void UIManager::OnClickMenuIconBtn() {
  Sfx(SFX::Tap1SFX);
  SetActive(menuPopUp, true);
}

void UIManager::OnClickCloseMenuPopUpBtn() {
  Sfx(SFX::Tap2SFX);
  SetActive(menuPopUp, false);
}

void UIManager::OnClickInventoryIconBtn() {
  Sfx(SFX::ClickBagSFX);
  if (GM::_ != nullptr)
    if (auto* ivm = GM::_->ivm.Get()) ivm->ShowInventory();
}

void UIManager::OnClickStatusBtn() {
  Sfx(SFX::Tap1SFX);
  // The status manager shows its window and fills it (UpdateMyStatus).
  if (GM::_ != nullptr)
    if (auto* sttm = GM::_->sttm.Get()) sttm->ShowPopUp();
}

void UIManager::OnClickSettingBtn() {
  Sfx(SFX::Tap1SFX);
  if (GM::_ != nullptr)
    if (auto* stm = GM::_->stm.Get()) stm->ShowPopUp();
}

void UIManager::OnClickChallengeBtn() {
  Sfx(SFX::Tap1SFX);
  // The bar is asked for before the window opens. The claim stays pending until the next Update,
  // by which time this handler has finished and the challenge window can be taken as its owner.
  ShowTopRscGroup(true);
  if (GM::_ != nullptr)
    if (auto* clm = GM::_->clm.Get()) clm->ShowPopUp();
}

void UIManager::OnClickRankBtn() {
  Sfx(SFX::Tap1SFX);
  // The ranking board exists on phones only.
  if (IsPC()) ShowWarningMsgPopUp(L(LM::UI_ComingSoonMsg));
}

void UIManager::OnClickComingSoonBtn() {
  Sfx(SFX::Tap1SFX);
  ShowWarningMsgPopUp(L(LM::UI_ComingSoonMsg));
}

// ---- message pop-ups ----

platform::Routine UIManager::CoHideAfterRealtime(Handle<GameObject> obj, double seconds) {
  // Real time, so a message shown while the game is paused still goes away.
  co_await platform::WaitForSecondsRealtime(seconds);
  // The handle is resolved after the wait, because the object may have been destroyed in the
  // meantime.
  if (GameObject* o = obj.Get()) o->SetActive(false);
}

void UIManager::ShowMsg(Handle<GameObject>& popUp, Handle<ui::Text>& txt, platform::RoutineHandle& routine,
                        const std::string& msg, double seconds, const char* name) {
  // The timer of the previous message has to stop first. With messages of 2 seconds, one shown 1.5
  // seconds after another would otherwise be hidden by the old timer after half a second.
  StopRoutine(routine);
  SetText(txt, msg);
  SetActive(popUp, true);
  routine = StartRoutine(CoHideAfterRealtime(popUp, seconds), name);
}

// A warning plays the error sound, a notice is silent. Each has its own pop-up and timer, so one
// does not cut the other short.
void UIManager::ShowWarningMsgPopUp(const std::string& msg) {
  MinerDebug::Log("CoShowWarningMsg(msg= " + msg + ")");
  Sfx(SFX::ErrorSFX);
  ShowMsg(warningPopUp, warningTxt, warningRoutine_, msg, kWarningSeconds, "UIManager.CoShowWarningMsg");
}

void UIManager::ShowNoticeMsgPopUp(const std::string& msg) {
  MinerDebug::Log("CoShowNoticeMsg(msg= " + msg + ")");
  ShowMsg(noticePopUp, noticeTxt, noticeRoutine_, msg, kNoticeSeconds, "UIManager.CoShowNoticeMsg");
}

// ---- confirm pop-up ----

void UIManager::ShowConfirmPopUp(const std::string& title, const std::string& msgTxt, bool isActiveAdsBtn) {
  // Only texts and visibility are set here. The callers assign OnClickConfirmBtnAction, and
  // OnClickConfirmAdsBtnAction if they show that button, for each question; an action from an
  // earlier question otherwise stays in place.
  SetText(confirmTitleTxt, title);
  SetText(confirmMsgTxt, msgTxt);
  SetText(confirmYesTxt, L(LM::UI_Yes));
  SetText(confirmNoTxt, L(LM::UI_No));
  SetActive(confirmAdsBtn, isActiveAdsBtn);
  SetActive(confirmPopUp, true);
}

void UIManager::OnClickConfirmBtn() {
  // Hidden before the action runs, so an action that opens another confirm pop-up does not have it
  // closed again.
  SetActive(confirmPopUp, false);
  // A copy runs: the action may reload the scene, which ends this manager and its fields.
  std::function<void()> action = OnClickConfirmBtnAction;
  if (action) action();
}

void UIManager::OnClickConfirmAdsBtn() {
  SetActive(confirmPopUp, false);
  // Copied for the same reason as in OnClickConfirmBtn: the action may end this manager while it
  // is still running.
  std::function<void()> action = OnClickConfirmAdsBtnAction;
  if (action) action();
}

// Only closes the pop-up: no action runs, and the stored ones are not cleared.
void UIManager::OnClickConfirmCancelBtn() {
  Sfx(SFX::Tap2SFX);
  SetActive(confirmPopUp, false);
}

// ---- unlock pop-up ----

void UIManager::ShowUnlockContentPopUp(const std::string& sprite, const std::string& titleTxt, const std::string& msgTxt) {
  if (ui::Image* logo = unlockLogoImg.Get()) logo->sprite = sprite;
  SetText(unlockTitleTxt, titleTxt);
  SetText(unlockMsgTxt, msgTxt);
  SetActive(unlockPopUp, true);
}

void UIManager::OnClickUnlockPopUpDimScreenBtn() {
  SetActive(unlockPopUp, false);
  // Cleared before it runs, so the action may set the next one (another unlock pop-up).
  std::function<void()> action = std::move(OnClickUnlockPopUpDimScreen);
  // A moved-from function has no guaranteed state, so it is emptied explicitly. The action thus
  // runs for one tap only, and a later pop-up that sets none does nothing but close.
  OnClickUnlockPopUpDimScreen = nullptr;
  if (action) action();
}

// ---- attraction effects ----

void UIManager::PlayEffect(Handle<GameObject>& obj, platform::RoutineHandle& routine) {
  // The handle is dereferenced directly below, so a missing effect object has to end the call
  // here.
  if (!obj.IsAlive()) return;
  // Playing an effect that is still showing restarts its time, so it stays for the full length
  // after the latest play.
  StopRoutine(routine);
  obj->SetActive(true);
  routine = StartRoutine(CoHideAfterRealtime(obj, kAttractionEffectSeconds), "UIManager.AttractionEffect");
}

void UIManager::PlayOreAttractionPtcUIEF(Enum::RSC oreType) {
  int i = ToInt(oreType);
  if (i < 0 || i >= Enum::RSC_CNT) return;
  auto idx = static_cast<std::size_t>(i);
  // The play is counted before PlayEffect looks for the object, so the count rises even where the
  // layout has no such effect.
  oreAttractionPlays[idx] = SaturatingAdd(oreAttractionPlays[idx], 1);
  // Each resource has its own object and timer, so effects of different ores can show at the same
  // time without ending one another.
  PlayEffect(coinAttractionPtcImgArr[idx], oreEffectRoutines_[idx]);
}

void UIManager::PlayTreasureChestAttractionPtcUIEF() {
  treasureChestAttractionPlays = SaturatingAdd(treasureChestAttractionPlays, 1);
  PlayEffect(treasureChestAttractionPtc, chestEffectRoutine_);
}

}  // namespace dd::game
