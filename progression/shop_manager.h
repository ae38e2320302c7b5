// The in-game shop: items for gems, the fame supply and rebirth supply lists, and the gem-pack
// tab. It opens after the first rebirth. Gems are spent through the counted-item record, so the
// gem-point total and whoever follows the gem balance hear of every purchase.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "game/enums.h"
#include "platform/scene.h"
#include "platform/sprite.h"
#include "platform/ui/widgets.h"
#include "progression/fame_supply_btn.h"
#include "progression/reborn_supply_btn.h"

namespace dd::game {

// One item of the normal tab: `rwdCnt` of `rwdType` for `goldPrice` gems.
struct ShopNormalItem {
  Enum::RWD rwdType = Enum::RWD::NONE;
  int rwdCnt = 0;
  int goldPrice = 0;
  bool operator==(const ShopNormalItem&) const = default;
};

inline constexpr int kShopNormalItemCnt = 9;
inline constexpr int kGoldCoinPackCnt = 4;

struct ShopTable {
  std::vector<ShopNormalItem> normalItems;
  std::array<int, kGoldCoinPackCnt> goldCoinPacks{};
};

inline constexpr const char* kShopFile = "data/shop.json";

// Parses the table; throws GameDataError naming `source` and the entry at fault when the text is
// malformed, a reward is unknown, a count or price is not positive, or a list has the wrong length.
ShopTable ParseShopTable(const std::string& text, const std::string& source = "shop.json");
// The table of the asset folder, read on first use and kept for the process.
const ShopTable& ShopItems();

class ShopManager : public platform::Component {
 public:
  static constexpr int FAME_SUPPLY_RESET_TIME_SEC = 43200;
  // The gem packs of the in-app tab, by index.
  static constexpr int GOLDCOIN_TINY_CNT = 100;
  static constexpr int GOLDCOIN_SMALL_CNT = 500;
  static constexpr int GOLDCOIN_MEDIUM_CNT = 1100;
  static constexpr int GOLDCOIN_LARGE_CNT = 3500;

  // Opens the gem-pack shop of a payment client for pack `idx` (0..3). The app installs one when
  // a payment client is connected; without one the in-app tab shows the packs as not available.
  // The pack's gems are granted by the payment client once the payment has completed.
  using GemShopOpener = std::function<void(int idx)>;
  static void SetGemShopOpener(GemShopOpener opener);
  static bool HasGemShopOpener();

  // The last shop created (the live scene's), or an empty handle.
  static platform::Handle<ShopManager> Instance();

  platform::Handle<platform::GameObject> window;
  platform::Handle<platform::OneShotAnimation> windowTween;
  platform::Handle<platform::GameObject> charaLockFrame;
  platform::Handle<platform::GameObject> body;
  platform::Handle<platform::ui::Button> menuShopBtn;
  platform::Handle<platform::GameObject> shopIconRedDot;
  platform::Handle<platform::GameObject> fameSupplyRedDot;
  platform::Handle<platform::GameObject> rebornSupplyRedDot;
  std::array<platform::Handle<platform::GameObject>, 4> cateContents;
  std::array<platform::Handle<platform::ui::Text>, 4> cateTxts;
  platform::Handle<platform::GameObject> inAppTab;
  platform::Handle<platform::ui::Text> fameLvTxt;
  platform::Handle<platform::ui::Image> fameExpBar;
  platform::Handle<platform::ui::Text> fameExpTxt;
  platform::Handle<platform::ui::Text> extraFameTxt;
  std::array<platform::Handle<platform::ui::Text>, 2> goldCntTxts;
  platform::Handle<platform::ui::Text> fameSupplyTimerTxt;
  platform::Handle<platform::ui::Text> goldPointTxt;
  std::vector<platform::Handle<platform::ui::Button>> normalItemBtns;
  std::vector<platform::Handle<FameSupplyBtn>> fameSupplyBtns;
  std::vector<platform::Handle<RebornSupplyBtn>> rebornSupplyBtns;
  std::array<platform::Handle<platform::ui::Button>, kGoldCoinPackCnt> inAppPackBtns;
  platform::Handle<platform::ui::Text> inAppStatusTxt;

  Enum::SHOP_CATE cateIdx = Enum::SHOP_CATE::NORMAL;

  // The shop takes purchases and claims from the first rebirth on.
  bool IsUnlocked() const;
  // True once the buttons are made and the save is repaired.
  bool Ready() const { return ready_; }
  bool IsOpen() const;

  // Gems spent so far, and the seconds left until the fame supply claims reset.
  int GoldPoint() const;
  int FameSupplyTime() const;

  void ShowPopUp();
  void OnClickCloseBtn();
  void OnClickCategoryBtn(int cateIdx);
  // Opens the shop on the in-app tab.
  void OnClickGemShopBtn();
  // Buys `rwdCnt` of `rwdType` for `goldPrice` gems: too few gems show "UI_NotEnoughItemMsg" and
  // change nothing; a locked shop sells nothing. Returns whether the item was bought.
  bool OnClickNormalItemBtn(Enum::RWD rwdType, int rwdCnt, int goldPrice);
  // Buys normal item `idx` of the table (0..8).
  bool BuyNormalItem(int idx);
  // A gem-pack button: opens the payment client's shop for pack `idx`; nothing without one.
  void OnClickInAppPackBtn(int idx);
  // Grants gem pack `idx` (0..3) through the reward pop-up. It performs no payment: only the
  // payment client calls it, after the player has paid for that pack. No button is bound to it.
  void OnClickInAppPurchase_GoldCoinBtn(int idx);
  // One real second: the timer text follows the fame system's reset clock.
  void SetFameSupplyTimer();
  void UpdateUI();
  void UpdateCatetory();

  // Claims every open fame and rebirth supply reward. Returns the claims made.
  int ClaimAllSupplies();

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  platform::Routine CoStart();
  void InitSupplyButtons();
  void UpdateInAppTab();
  bool updating_ = false;
  bool ready_ = false;
};

// The gem count of pack `idx` (0..3), 0 for any other index.
int GoldCoinPackCnt(int idx);

// The headless player's part, at home and after the first rebirth: buys normal item `idx` when
// the gems allow (returns whether it was bought), and claims every open supply reward (returns
// the claims made); both close the reward pop-up they opened.
bool AutoplayBuyShopItem(int idx);
int AutoplayClaimShopSupplies();

}  // namespace dd::game
