// The shop screen, made from the layout package Shop (assets/ui/Shop.json) under fixed names:
// the menu entry with its dot, the window with its four category tabs and contents, the supply
// buttons made from their templates, and the shop's own icon. And how the shop joins the scene.
#pragma once

#include <string>

#include "platform/scene.h"
#include "platform/ui/sprites.h"

namespace dd::game {

class GM;

namespace shop_ui {
inline constexpr const char* kPackage = "Shop";

inline constexpr const char* kMenuShopBtn = "MenuShopBtn";
inline constexpr const char* kShopAlertRedDot = "ShopAlertRedDot";

inline constexpr const char* kShopWindow = "ShopWindow";
inline constexpr const char* kShopCloseBtn = "ShopCloseBtn";
inline constexpr const char* kShopLockFrame = "ShopLockFrame";
inline constexpr const char* kShopBody = "ShopBody";
inline constexpr const char* kShopLockTxt = "ShopLockTxt";
// By SHOP_CATE: the tab "ShopCateBtn<i>", its label "ShopCateTxt<i>" and its content "ShopContent<i>".
inline std::string CateBtnName(int c) { return "ShopCateBtn" + std::to_string(c); }
inline std::string CateTxtName(int c) { return "ShopCateTxt" + std::to_string(c); }
inline std::string CateContentName(int c) { return "ShopContent" + std::to_string(c); }
inline constexpr const char* kFameSupplyTabRedDot = "ShopFameSupplyRedDot";
inline constexpr const char* kRebornSupplyTabRedDot = "ShopRebornSupplyRedDot";

// The lines above the contents; the gem count shows twice (there and on the in-app tab).
inline std::string GoldCoinTxtName(int i) { return "ShopGoldCoinTxt" + std::to_string(i); }
inline constexpr const char* kGoldPointTxt = "ShopGoldPointTxt";
inline constexpr const char* kFameLvTxt = "ShopFameLvTxt";
inline constexpr const char* kFameExpBar = "ShopFameExpBar";
inline constexpr const char* kFameExpTxt = "ShopFameExpTxt";
inline constexpr const char* kExtraFameTxt = "ShopExtraFameTxt";

// The normal items "ShopNormalItem0".."ShopNormalItem8", each with "ItemTxt" and "PriceTxt".
inline constexpr const char* kNormalItemList = "ShopNormalItemList";
inline constexpr const char* kNormalItemBtn = "ShopNormalItemBtn";
inline std::string NormalItemName(int i) { return "ShopNormalItem" + std::to_string(i); }
inline constexpr const char* kItemTxt = "ItemTxt";
inline constexpr const char* kPriceTxt = "PriceTxt";

// The supply lists and their buttons "FameSupplyBtn<i>", "RebornSupplyBtn<i>".
inline constexpr const char* kFameSupplyList = "ShopFameSupplyList";
inline constexpr const char* kFameSupplyTimerTxt = "ShopFameSupplyTimerTxt";
inline constexpr const char* kRebornSupplyList = "ShopRebornSupplyList";
inline constexpr const char* kRebornSupplyBtn = "RebornSupplyBtn";
inline std::string FameSupplyBtnName(int i) { return "FameSupplyBtn" + std::to_string(i); }
inline std::string RebornSupplyBtnName(int i) { return "RebornSupplyBtn" + std::to_string(i); }

// The in-app tab: the pack rows "ShopInAppPack0".."ShopInAppPack3" (with "ItemTxt" and "BuyBtn")
// and the line that says whether packs can be bought.
inline std::string InAppPackName(int i) { return "ShopInAppPack" + std::to_string(i); }
inline constexpr const char* kBuyBtn = "BuyBtn";
inline constexpr const char* kInAppStatusTxt = "ShopInAppStatusTxt";

// The sprite of the shop's icon (the unlock pop-up after the first rebirth shows it).
inline constexpr const char* kShopIconSprite = "ShopIcon";
}  // namespace shop_ui

// The shop's icon: a market stall with a striped awning and a gem on its counter.
platform::ui::SpriteImage ShopIconPicture();
// Adds the icon to `library` under kShopIconSprite, unless it holds one already.
void RegisterShopIcon(platform::ui::SpriteLibrary& library);

// The widgets (window hidden, the menu entry on the menu board, the supply buttons made) and the
// manager object ShopManager.
void BuildShopScreen(platform::World& world);
// Hands the hub its shop; refreshes the shop when gems, items or the fame level change, and shows
// the fame supply timer every real second after the fame system has ticked it.
void AttachShop(GM& gm);

}  // namespace dd::game
