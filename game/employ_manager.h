// The hiring screen: the catalogue of miner kinds, the grade chances of the fame level, the
// crew size; a ticket rolls a crew, another ticket re-rolls it, and play starts the stage and
// places the crew at the home point one by one.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "game/enums.h"
#include "game/game_data.h"
#include "game/miner_util.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "platform/ui/widgets.h"

namespace dd::game {

class EmployManager : public platform::Component {
 public:
  static constexpr int NEED_TICKET_CNT = 1;

  struct GachaResult {
    Enum::GRADE grade = Enum::GRADE::COMMON;
    int kind = 0;
    bool operator==(const GachaResult&) const = default;
  };

  platform::Handle<platform::GameObject> employPopUp;
  platform::Handle<platform::GameObject> charaGachaPopUp;
  // The summon button of the hiring screen; usable only on the way into a run.
  platform::Handle<platform::ui::Button> PlayBtn;
  platform::Handle<platform::ui::Text> needTicketCntTxt;
  platform::Handle<platform::ui::Text> CurNeedTicketCntTxt;
  platform::Handle<platform::ui::Text> PlayBtnNeedTicketCntTxt;
  platform::Handle<platform::ui::Text> PlayBtnEmployCntTxt;
  platform::Handle<platform::ui::Text> randomGradeTableValTxt;
  platform::Handle<platform::ui::Text> curFameLvTxt;
  std::vector<MinerTemplate> charaPrefArr;  // by kind
  std::array<std::string, kGradeCnt> cardGradeBgSprs;
  platform::Handle<platform::GameObject> charaCardContentTf;
  platform::Handle<platform::GameObject> charaGachaContentTf;
  platform::Handle<platform::ui::Image> charaImg;
  platform::Handle<platform::ui::Image> charaBg;
  platform::Handle<platform::ui::Text> charaNameTxt;
  platform::Handle<platform::ui::Text> charaAbilityValTxt;

  int workerMax = 0;
  int workerCnt = 0;
  std::vector<GachaResult> gachaResultList;
  double waitCreateCharaSec = MinerUtil::TIME0_1;
  platform::RoutineHandle corCreateRandomCharaID;
  platform::RoutineHandle corCreateGachaResultID;

  void ShowPopUp(bool isPlayBtnActive);
  void UpdateUIAndData();
  void SetRandomGradeTableUI();
  void CreateCharaCardUIContent();
  void ShowSelectCharaInfo(int charaIdx);
  void OnClickCharaGachaBtn();
  void OnClickRetryBtn();
  void OnClickPlayBtn();
  // The crew screen's back button (and Esc): back to hiring, the draw's ticket returned.
  void OnClickGachaBackBtn();
  void OnClickCloseBtn();
  void OnClickFameInfoIconBtn();
  // Pays one ticket of the mine's kind; false (with a warning) when there is none.
  bool CheckAndUpdateTicketByMode();
  void StopCorCreateRandomCharaID();
  // Rolls the whole crew into gachaResultList.
  void SetRandomGachaGradeList();

  // One place of a crew: the grade drawn on `weights` (by their own total), then the kind
  // drawn among the kinds of that grade in `kinds` (no draw when the grade has a single kind).
  static GachaResult RollOne(platform::Random& random, const std::array<int, kGradeCnt>& weights,
                             const std::vector<MinerTemplate>& kinds);
  // The kinds of a grade in `kinds` as [first, end) (consecutive by construction of the data).
  static std::pair<int, int> KindRange(const std::vector<MinerTemplate>& kinds, Enum::GRADE grade);
  // The hiring weights of the fame level `extraLv` above the current one, as the fame system
  // answers them; without a fame system every miner is common.
  std::array<int, kGradeCnt> GetRandomGradeArrByFame(int extraLv) const;

 protected:
  void Awake() override;

 private:
  platform::Routine CoCreateGachaResultCardUIContent();
  platform::Routine CoCreateRandomCharaIns();
  std::string TicketName() const;
  platform::GameObject& CreateCard(platform::GameObject* parent, const std::string& name, Enum::GRADE grade, int kind);
  void ClearChildren(platform::GameObject* parent);
};

}  // namespace dd::game
