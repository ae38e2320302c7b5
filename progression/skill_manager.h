// The skill screen: the three trees of five nodes, learning the next node with skill potions,
// resetting all trees for crystals (the potions come back), and the grade banners the skills
// show when they fire.
#pragma once

#include <array>
#include <string>

#include "game/enums.h"
#include "platform/scene.h"
#include "platform/sprite.h"
#include "platform/ui/widgets.h"
#include "progression/skill_tree.h"

namespace dd::game {

// The banner of one grade: a window with a title, a message bar and a character that slide in.
class SkillGradeIntroAnim {
 public:
  platform::Handle<platform::GameObject> window;
  platform::Handle<platform::ui::Text> titleTxt;
  platform::Handle<platform::OneShotAnimation> msgBarTween;
  platform::Handle<platform::OneShotAnimation> charaTween;

  static constexpr double kShowSeconds = 2.5;

  // The start of CoPlay: title "<category title> Lv<lv>" (another category keeps the title),
  // window shown, both tweens restarted. The caller hides it after kShowSeconds.
  void Begin(SkillCate cate, int lv);
  void Hide();
  bool Shown() const;
};

class SkillManager : public platform::Component {
 public:
  platform::Handle<platform::GameObject> window;
  platform::Handle<platform::OneShotAnimation> windowTween;
  platform::Handle<platform::ui::Image> bigIconImg;
  platform::Handle<platform::ui::Text> potionCntTxt;
  platform::Handle<platform::ui::Text> titleTxt;
  platform::Handle<platform::ui::Text> descTxt;
  platform::Handle<platform::ui::Text> priceTxt;
  platform::Handle<platform::GameObject> coolTimeObj;
  platform::Handle<platform::ui::Text> coolTimeTxt;
  platform::Handle<platform::ui::Button> learnBtn;
  platform::Handle<platform::OneShotAnimation> learnEF;

  SkillCate curSelectCate = SkillCate::Attack;
  int curSelectIdx = 0;
  std::array<SkillGradeIntroAnim, kSkillGradeCnt> introGradeAnimArr;
  AttackSkillTree atkSkill;
  BuffSkillTree buffSkill;
  SkipSkillTree skipSkill;

  std::vector<SkillTree>& Nodes(SkillCate cate);
  // The price of node `idx` in skill potions, and of a reset in crystals.
  static int Price(int idx);
  static int ResetPrice();
  // The potions a reset gives back for trees at these levels: every learned node's price.
  static int RefundFor(int attackLv, int buffLv, int skipLv);

  void ShowPopUp();
  void OnClickCloseBtn();
  void OnClickAttackSkillIconBtn(int idx);
  void OnClickBuffSkillIconBtn(int idx);
  void OnClickSkipSkillIconBtn(int idx);
  void DisplaySkillDetail(int idx, SkillCate cate);
  void OnClickLearnSkill();
  // 1 when node curSelectIdx was bought for a tree at level `lv`, else 0 (with the warning).
  int LearnSkill(int lv);
  void OnClickResetBtn();
  // The reset once confirmed: pays the crystals, gives the potions back, all trees to level 1.
  void ResetAllTrees();
  void UpdateUI();
  void InitSkillIconBorder();

 protected:
  void Awake() override;
  void Start() override;

 private:
  platform::Routine CoStart();
  void BindNodes(SkillCate cate, const char* iconSprite);
  // The learn button shows while the selected node is not learned yet.
  void UpdateLearnBtn();
};

}  // namespace dd::game
