// The hiring screen: catalogue, crew roll, re-roll, and placing the crew.
#include "game/employ_manager.h"

#include <cstdint>
#include <utility>

#include "game/challenge_manager.h"
#include "game/game_hub.h"
#include "game/game_systems.h"
#include "game/mine_manager.h"
#include "game/miner_debug.h"
#include "game/mining_controller.h"
#include "game/numeric.h"
#include "game/run_links.h"
#include "game/save/db.h"
#include "game/stage_manager.h"
#include "platform/ui/bind.h"

namespace dd::game {

namespace {

// Hiring runs from the catalogue to a paid draw and on to the mine. ShowPopUp refreshes the screen
// and fixes workerMax, the crew size that later draws use. A draw pays a ticket, rolls the crew
// into gachaResultList, and starts a routine that lays out the cards one by one. From there the
// player can pay for another draw, go back with a refund, or start the stage, where a second
// routine creates the miners from the same list. The stage manager's mode decides which ticket is
// used throughout.
platform::Handle<platform::GameObject> FindObj(const platform::World& world, const std::string& name) {
  platform::GameObject* o = world.FindAny(name);
  return o ? o->GetHandle() : platform::Handle<platform::GameObject>{};
}

void SetText(const platform::Handle<platform::ui::Text>& h, const std::string& s) {
  if (auto* t = h.Get()) t->SetText(s);
}

// Without a stage manager the mode counts as an ore mine, so ore tickets are used.
bool IsChallenge() {
  StageManager* stgm = runlink::Stage();
  return stgm != nullptr && stgm->IsChallengeMode();
}

}  // namespace

// Widgets are found by name, and one that is missing leaves an empty handle. That is why the
// methods below test Get() before each use.
void EmployManager::Awake() {
  employPopUp = FindObj(world(), "EmployPopUp");
  charaGachaPopUp = FindObj(world(), "CharaGachaPopUp");
  PlayBtn = world().FindComponentHandle<platform::ui::Button>("EmployPlayBtn");
  needTicketCntTxt = world().FindComponentHandle<platform::ui::Text>("NeedTicketCntTxt");
  CurNeedTicketCntTxt = world().FindComponentHandle<platform::ui::Text>("CurNeedTicketCntTxt");
  PlayBtnNeedTicketCntTxt = world().FindComponentHandle<platform::ui::Text>("PlayBtnNeedTicketCntTxt");
  PlayBtnEmployCntTxt = world().FindComponentHandle<platform::ui::Text>("PlayBtnEmployCntTxt");
  randomGradeTableValTxt = world().FindComponentHandle<platform::ui::Text>("RandomGradeTableValTxt");
  curFameLvTxt = world().FindComponentHandle<platform::ui::Text>("CurFameLvTxt");
  charaCardContentTf = FindObj(world(), "CharaCardContent");
  charaGachaContentTf = FindObj(world(), "CharaGachaContent");
  charaImg = world().FindComponentHandle<platform::ui::Image>("CharaImg");
  charaBg = world().FindComponentHandle<platform::ui::Image>("CharaBg");
  charaNameTxt = world().FindComponentHandle<platform::ui::Text>("CharaNameTxt");
  charaAbilityValTxt = world().FindComponentHandle<platform::ui::Text>("CharaAbilityValTxt");
  waitCreateCharaSec = MinerUtil::TIME0_1;

  // Two buttons have similar names: EmployPlayBtn pays for the draw, while GachaPlayBtn starts the
  // run with the crew on show.
  const std::pair<const char*, void (EmployManager::*)()> buttons[] = {
      {"EmployPlayBtn", &EmployManager::OnClickCharaGachaBtn}, {"EmployCloseBtn", &EmployManager::OnClickCloseBtn},
      {"FameInfoIconBtn", &EmployManager::OnClickFameInfoIconBtn}, {"GachaRetryBtn", &EmployManager::OnClickRetryBtn},
      {"GachaPlayBtn", &EmployManager::OnClickPlayBtn}, {"GachaBackBtn", &EmployManager::OnClickGachaBackBtn},
  };
  for (const auto& [name, handler] : buttons)
    platform::ui::BindClick(platform::ui::FindWidget<platform::ui::Button>(world(), name), *this, handler);
}

// The result is also put into the sprite tags of the ticket texts, so it has to match the sprite's
// name.
std::string EmployManager::TicketName() const { return IsChallenge() ? "RED_TICKET" : "ORE_TICKET"; }

// The flag does more than grey out the button: OnClickCloseBtn reads it back, and with false it
// only hides the pop-up and doesn't go home. The count of remaining tickets stays hidden until a
// ticket has been paid.
void EmployManager::ShowPopUp(bool isPlayBtnActive) {
  if (auto* b = PlayBtn.Get()) b->interactable = isPlayBtnActive;
  if (auto* t = CurNeedTicketCntTxt.Get()) t->SetVisible(false);
  if (auto* p = employPopUp.Get()) p->SetActive(true);
  UpdateUIAndData();
}

// workerMax is read here and not at the draw, so a change in population counts from the next
// refresh on, and retries keep the same crew size. Clearing gachaResultList here matters too,
// because the roll only appends to it.
void EmployManager::UpdateUIAndData() {
  workerCnt = 0;
  SetText(PlayBtnNeedTicketCntTxt,
          "<size=70%><sprite name=" + TicketName() + "></size> " + std::to_string(NEED_TICKET_CNT));
  workerMax = runlink::TotalPopulation();
  SetText(PlayBtnEmployCntTxt, std::to_string(workerMax) + " " + runlink::L("UI_Cnt") + " " + runlink::L("UI_Summon"));
  gachaResultList.clear();
  SetRandomGradeTableUI();
  CreateCharaCardUIContent();
  ShowSelectCharaInfo(0);
}

// With no game manager, or no answer to the query, the weights are {100, 0, 0, 0, 0, 0}. RollOne
// then draws from 0 to 99, which is below 100, so each miner gets grade 0.
std::array<int, kGradeCnt> EmployManager::GetRandomGradeArrByFame(int extraLv) const {
  // The fame system answers with the odds of its level; without it every miner is common.
  constexpr std::array<int, kGradeCnt> kAllCommon{100, 0, 0, 0, 0, 0};
  if (GM::_ == nullptr) return kAllCommon;
  return GM::_->queries.hiringOdds.Ask(std::nullopt, extraLv).value_or(kAllCommon);
}

void EmployManager::SetRandomGradeTableUI() {
  StatusDB* stt = runlink::Status();
  SetText(curFameLvTxt, runlink::L("UI_Fame") + " LV." + std::to_string(stt ? stt->FameLv() : 1));
  // The weights are printed as they come, with a percent sign, so they read as true chances when
  // they add up to 100. RollOne itself draws against their sum, whatever it is.
  auto w = GetRandomGradeArrByFame(0);
  // Each grade's name and chance in the grade's colour, as the Run package names them for the
  // hiring screen's dark panel.
  std::string s;
  for (int g = 0; g < kGradeCnt; ++g) {
    if (g > 0) s += "\n";
    s += "<color=grade" + std::to_string(g) + ">" + runlink::L("UI_Grade" + std::to_string(g)) + " " +
         std::to_string(w[g]) + "%</color>";
  }
  SetText(randomGradeTableValTxt, s);
}

void EmployManager::ClearChildren(platform::GameObject* parent) {
  if (parent == nullptr) return;
  // The loop runs over a copy, since destroying a child may change the parent's own list.
  auto children = parent->Children();
  for (auto& c : children) world().Destroy(*c);
}

// The names Bg, Portrait and Highlight0 onwards are shared with the list's template and with the
// routine that lights up high grades, so a rename must be made in all of them. The grade indexes
// the background sprites unchecked and must be valid; a kind outside the catalogue just leaves the
// portrait unset.
platform::GameObject& EmployManager::CreateCard(platform::GameObject* parent, const std::string& name,
                                                Enum::GRADE grade, int kind) {
  // A list content makes its cards from its layout template (background, portrait and one
  // highlight per grade); any other container gets them built here.
  auto* list = parent ? parent->GetComponent<platform::ui::List>() : nullptr;
  platform::GameObject* made = list && list->itemFactory ? list->AddItem() : nullptr;
  if (made == nullptr) {
    made = &world().CreateObject(name, parent);
    made->AddComponent<platform::ui::Button>();
    platform::ui::CreateWidget<platform::ui::Image>(world(), "Bg", made);
    platform::ui::CreateWidget<platform::ui::Image>(world(), "Portrait", made);
    for (int i = 0; i < kGradeCnt; ++i)
      platform::ui::CreateWidget<platform::ui::Image>(world(), "Highlight" + std::to_string(i), made).SetVisible(false);
  }
  platform::GameObject& card = *made;
  card.SetName(name);
  if (platform::GameObject* o = card.FindChild("Bg"))
    if (auto* bg = o->GetComponent<platform::ui::Image>()) bg->sprite = cardGradeBgSprs[static_cast<std::size_t>(ToInt(grade))];
  if (platform::GameObject* o = card.FindChild("Portrait"))
    if (auto* portrait = o->GetComponent<platform::ui::Image>(); portrait && kind >= 0 &&
                                                               kind < static_cast<int>(charaPrefArr.size()))
      portrait->sprite = charaPrefArr[static_cast<std::size_t>(kind)].portrait;
  return card;
}

void EmployManager::CreateCharaCardUIContent() {
  platform::GameObject* content = charaCardContentTf.Get();
  if (content == nullptr) return;
  ClearChildren(content);
  for (std::size_t i = 0; i < charaPrefArr.size(); ++i) {
    const MinerTemplate& t = charaPrefArr[i];
    platform::GameObject& card = CreateCard(content, "CharaCard" + std::to_string(i), t.grade, t.kind);
    // The click comes long after the loop, so the lambda keeps its own copy of the index. It is
    // the position in charaPrefArr, which is what ShowSelectCharaInfo expects.
    int idx = static_cast<int>(i);
    platform::ui::BindClick(card.GetComponent<platform::ui::Button>(), *this, [idx](EmployManager& m) {
      runlink::Sfx(runlink::SFX::Tap2SFX);
      m.ShowSelectCharaInfo(idx);
    });
  }
}

// An index outside the catalogue changes nothing, so the refresh can ask for entry 0 even when the
// catalogue is empty.
void EmployManager::ShowSelectCharaInfo(int charaIdx) {
  MinerDebug::Log("ShowSelectCharaInfo(charaIdx= " + std::to_string(charaIdx) + ")::");
  if (charaIdx < 0 || charaIdx >= static_cast<int>(charaPrefArr.size())) return;
  const MinerTemplate& t = charaPrefArr[static_cast<std::size_t>(charaIdx)];
  if (auto* img = charaImg.Get()) img->sprite = t.portrait;
  if (auto* bg = charaBg.Get()) bg->sprite = cardGradeBgSprs[static_cast<std::size_t>(ToInt(t.grade))];
  SetText(charaNameTxt, runlink::L(t.nameKey));
  // The template's figures go through MiningController's formulas before they are shown. All four
  // share one text, a line each: attack, attack speed, move speed, bag size.
  SetText(charaAbilityValTxt, std::to_string(MiningController::CalcAttackVal(t.attackVal)) + "\n" +
                                  MinerUtil::FloatToStr(MiningController::CalcAttackSpeed(t.attackSpeed)) + "\n" +
                                  MinerUtil::FloatToStr(MiningController::CalcMoveSpeed(t.moveSpeed)) + "\n" +
                                  std::to_string(MiningController::CalcBagStorageSize(t.bagStorageSize)));
}

// Takes the ticket as well as checking for it: after true it is spent and the caller has to go
// through with the draw, after false nothing was taken. Without the status record it answers false
// and gives no warning.
bool EmployManager::CheckAndUpdateTicketByMode() {
  StatusDB* stt = runlink::Status();
  if (stt == nullptr) return false;
  MinerDebug::Log("CheckAndUpdateTicketByMode():: sttDB.OreTicket= " + std::to_string(stt->OreTicket()) +
                  ", sttDB.RedTicket= " + std::to_string(stt->RedTicket()));
  int left = 0;
  if (IsChallenge()) {
    if (stt->RedTicket() <= 0) {
      runlink::Warning(runlink::L("UI_NotEnoughItemMsg"));
      return false;
    }
    stt->SetRedTicket(stt->RedTicket() - NEED_TICKET_CNT);
    // Read back after the setter, so the screen shows the count as stored.
    left = stt->RedTicket();
  } else {
    if (stt->OreTicket() <= 0) {
      runlink::Warning(runlink::L("UI_NotEnoughItemMsg"));
      return false;
    }
    stt->SetOreTicket(stt->OreTicket() - NEED_TICKET_CNT);
    left = stt->OreTicket();
  }
  std::string name = TicketName();
  SetText(needTicketCntTxt, "<size=70%><sprite name=" + name + "></size> " + std::to_string(NEED_TICKET_CNT));
  SetText(CurNeedTicketCntTxt, "<sprite name=" + name + "> " + std::to_string(left));
  return true;
}

// The run check comes before the payment, so a click during play costs nothing, and the pop-ups
// change only once the ticket is paid.
void EmployManager::OnClickCharaGachaBtn() {
  if (runlink::State() == GameState::PLAY) {
    runlink::Warning(runlink::L("UI_AlreadyPlayGame"));
    return;
  }
  if (!CheckAndUpdateTicketByMode()) return;
  if (auto* t = CurNeedTicketCntTxt.Get()) t->SetVisible(true);
  // The music track is the ore's number plus one, so an ore type numbered 2 plays track 3. The
  // tracks must therefore stay in the order of the ores.
  if (StageManager* stgm = runlink::Stage())
    runlink::Bgm(static_cast<runlink::BGM>(ToInt(stgm->OreType()) + 1), true);
  if (auto* p = employPopUp.Get()) p->SetActive(false);
  if (auto* p = charaGachaPopUp.Get()) p->SetActive(true);
  // The crew is rolled in full before the routine starts, because the routine works on its own
  // copy of the list. Stopping the previous routine keeps two of them from adding cards to the
  // same container.
  SetRandomGachaGradeList();
  StopRoutine(corCreateGachaResultID);
  corCreateGachaResultID = StartRoutine(CoCreateGachaResultCardUIContent(), "Employ.CoCreateGachaResultCardUIContent");
}

// Gives the half-open range of catalogue positions that have this grade. Grades 0, 0, 1, 1, 1, 2
// give {2, 5} for grade 1, and {0, 0} for a grade that doesn't occur. The catalogue must be
// grouped by grade: with 0, 1, 0 the range for grade 0 would be {0, 3} and take in the kind of
// grade 1.
std::pair<int, int> EmployManager::KindRange(const std::vector<MinerTemplate>& kinds, Enum::GRADE grade) {
  int first = -1, end = -1;
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    if (kinds[i].grade != grade) continue;
    if (first < 0) first = static_cast<int>(i);
    end = static_cast<int>(i) + 1;
  }
  if (first < 0) return {0, 0};
  return {first, end};
}

// Picks a grade by weight, then a kind within it. With weights {70, 20, 10, 0, 0, 0} the sum is
// 100; a draw of 75 isn't below 70 but is below 90, so grade 1 wins. A weight of zero leaves the
// running total unchanged and can't be picked.
EmployManager::GachaResult EmployManager::RollOne(platform::Random& random, const std::array<int, kGradeCnt>& weights,
                                                  const std::vector<MinerTemplate>& kinds) {
  // The sum is 64 bits wide so that large weights can't overflow it, and is saturated for the
  // draw. Negative weights count as zero here and in the loop below; both must treat them alike,
  // or the draw and the running total would no longer match.
  std::int64_t sum = 0;
  for (int w : weights) sum += w > 0 ? w : 0;
  int r = random.Range(0, SaturateToInt(sum));
  GachaResult res;
  std::int64_t cum = 0;
  for (int g = 0; g < kGradeCnt; ++g) {
    cum += weights[static_cast<std::size_t>(g)] > 0 ? weights[static_cast<std::size_t>(g)] : 0;
    if (r < cum) {
      res.grade = static_cast<Enum::GRADE>(g);
      break;
    }
  }
  // A grade without kinds comes back as {0, 0}, so the miner keeps the rolled grade but gets kind
  // 0.
  auto [first, end] = KindRange(kinds, res.grade);
  if (end - first <= 1) res.kind = first;  // a grade of one kind needs no draw
  else res.kind = random.Range(first, end);
  return res;
}

// Appends to gachaResultList without clearing it, so callers must empty it first or the old crew
// would stay in front of the new one. With workerMax at zero no miner is rolled.
void EmployManager::SetRandomGachaGradeList() {
  workerCnt = 0;
  if (workerMax <= 0) return;
  for (int i = 0; i < workerMax; ++i) {
    auto w = GetRandomGradeArrByFame(0);
    GachaResult res = RollOne(world().random(), w, charaPrefArr);
    if (MinerDebug::IsDebugging()) {
      std::string per;
      for (int x : w) per += (per.empty() ? "" : ",") + std::to_string(x);
      MinerDebug::Log("Create Chara: workerCnt(" + std::to_string(workerCnt) + ") < workerMax(" +
                      std::to_string(workerMax) + "), Random Grade Per= " + per +
                      " => grade=" + std::to_string(ToInt(res.grade)) + ", randIdx=" + std::to_string(res.kind));
    }
    gachaResultList.push_back(res);
    ++workerCnt;
  }
}

platform::Routine EmployManager::CoCreateGachaResultCardUIContent() {
  ClearChildren(charaGachaContentTf.Get());
  // A copy, because the routine waits between cards and the member may be cleared or rolled again
  // in the meantime.
  std::vector<GachaResult> crew = gachaResultList;
  std::vector<platform::Handle<platform::GameObject>> cards;
  for (std::size_t i = 0; i < crew.size(); ++i) {
    co_await platform::WaitForSeconds(MinerUtil::TIME0_05);
    runlink::Sfx(runlink::SFX::SummonNormalSFX);
    if (platform::GameObject* content = charaGachaContentTf.Get())
      cards.push_back(CreateCard(content, "GachaCard" + std::to_string(i), crew[i].grade, crew[i].kind).GetHandle());
  }
  // High grades are revealed only after the last card is out. A card destroyed during the waits
  // has an empty handle and is skipped, and grades below RARE get neither highlight nor sound.
  for (std::size_t i = 0; i < cards.size(); ++i) {
    platform::GameObject* card = cards[i].Get();
    if (card == nullptr) continue;
    int g = ToInt(crew[i].grade);
    if (g < ToInt(Enum::GRADE::RARE)) continue;
    if (platform::GameObject* hl = card->FindChild("Highlight" + std::to_string(g))) hl->SetActive(true);
    switch (crew[i].grade) {
      case Enum::GRADE::RARE:
      case Enum::GRADE::UNIQUE: runlink::Sfx(runlink::SFX::SummonRareUniqueSFX); break;
      case Enum::GRADE::LEGEND: runlink::Sfx(runlink::SFX::SummonLegendSFX); break;
      case Enum::GRADE::MYTH: runlink::Sfx(runlink::SFX::SummonMythSFX); break;
      default: break;
    }
  }
  // The routine drops its own handle as it ends, so a later StopRoutine isn't given one that has
  // already finished.
  corCreateGachaResultID = platform::RoutineHandle{};
}

// A retry costs a full ticket again. If the payment is refused, the crew on show and its cards
// stay as they are and can still be played.
void EmployManager::OnClickRetryBtn() {
  if (!CheckAndUpdateTicketByMode()) return;
  gachaResultList.clear();
  ClearChildren(charaGachaContentTf.Get());
  SetRandomGachaGradeList();
  StopRoutine(corCreateGachaResultID);
  corCreateGachaResultID = StartRoutine(CoCreateGachaResultCardUIContent(), "Employ.CoCreateGachaResultCardUIContent");
}

void EmployManager::OnClickPlayBtn() {
  if (auto* p = charaGachaPopUp.Get()) p->SetActive(false);
  // The shop's menu button shows when the run starts (the runStarted event).
  if (StageManager* stgm = runlink::Stage()) stgm->StartStage();
  // A placing routine that is still running is stopped first, otherwise both would create miners
  // in the same mine. gachaResultList isn't cleared, because the new routine reads its crew from
  // it.
  StopCorCreateRandomCharaID();
  corCreateRandomCharaID = StartRoutine(CoCreateRandomCharaIns(), "Employ.CoCreateRandomCharaIns");
}

platform::Routine EmployManager::CoCreateRandomCharaIns() {
  std::vector<GachaResult> crew = gachaResultList;
  for (std::size_t i = 0; i < crew.size(); ++i) {
    co_await platform::WaitForSeconds(MinerUtil::TIME0_075);
    // The mine manager is asked for again after each wait, as it may have gone in the meantime;
    // that miner is then left out.
    if (MineManager* mnm = runlink::Mine()) mnm->CreateMiner(crew[i].kind);
  }
  // Runs once, after the last miner has been created, so that the grade table covers the whole
  // crew.
  if (MineManager* mnm = runlink::Mine()) mnm->CalcWorkerGradeTableArr();
}

void EmployManager::OnClickGachaBackBtn() {
  // Back to the hiring screen: the crew on show is let go before it digs, so the ticket of its
  // draw comes back.
  StopRoutine(corCreateGachaResultID);
  gachaResultList.clear();
  ClearChildren(charaGachaContentTf.Get());
  if (StatusDB* stt = runlink::Status()) {
    // The refund goes to the ticket type of the current mode and stops at the int limit instead of
    // wrapping. It covers a single draw: after one draw and two retries, three payments were made
    // and one comes back.
    if (IsChallenge()) stt->SetRedTicket(SaturatingAdd(stt->RedTicket(), NEED_TICKET_CNT));
    else stt->SetOreTicket(SaturatingAdd(stt->OreTicket(), NEED_TICKET_CNT));
  }
  if (auto* p = charaGachaPopUp.Get()) p->SetActive(false);
  // Reopening with true enables the draw button again and refreshes the screen, including the crew
  // size and the odds.
  ShowPopUp(true);
}

// A draw button that is missing or disabled means the pop-up was opened just for viewing, so
// closing it ends there. Otherwise the player returns home, and in challenge mode the challenge
// window opens again.
void EmployManager::OnClickCloseBtn() {
  runlink::Sfx(runlink::SFX::Tap2SFX);
  if (auto* p = employPopUp.Get()) p->SetActive(false);
  auto* play = PlayBtn.Get();
  if (play == nullptr || !play->interactable) return;
  runlink::ActivateHome();
  if (IsChallenge()) {
    if (ChallengeManager* clm = runlink::Challenge())
      if (auto* w = clm->window.Get()) w->SetActive(true);
    runlink::ShowTopRscGroup(true);
  }
}

void EmployManager::OnClickFameInfoIconBtn() {
  runlink::Sfx(runlink::SFX::ItemDrop1SFX);
  // Until the fame system is in the game, the star says what it is for.
  if (!SystemPresent(GameSystem::Fame)) {
    runlink::Notice(SystemComingText(GameSystem::Fame));
    return;
  }
  // The fame window shows its level table at the next level in its subscriber.
  if (auto* ev = runlink::Events()) ev->fameInfoRequested.Emit();
}

// Stopping takes effect between two miners: those already created aren't removed here, the rest
// never arrive, and the grade table calculation at the routine's end doesn't run.
void EmployManager::StopCorCreateRandomCharaID() { StopRoutine(corCreateRandomCharaID); }

}  // namespace dd::game
