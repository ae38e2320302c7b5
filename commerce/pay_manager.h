// The pay link side of a web purchase: the payment configuration (which payment applications
// are offered), the pay link of an order, and the two wallet requests, all through the
// encrypted form client; plus the fixed request values and the address rules for what the
// service hands out (icon and page addresses).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace dd::commerce {

struct PayConfig {
  static inline const std::string type = "RECHARGE";
  static inline const std::string Platform = "approval";
  static std::int32_t ProductId();  // the game's product id, taken once
  static constexpr std::int32_t VersionCode = 1;
  static inline const std::string MediaSource = "approval";
  static inline const std::string Country = "US";
  static inline const std::string Currency = "USD";
  static inline const std::string Language = "en-US";
  static inline const std::string H5Theme = "approval_def";
  // Deployment settings (the payment section of the game configuration may replace them).
  static inline std::string IP = "10.0.0.1";
  static inline std::string PlaceholderDeviceId = "00000000-0000-4000-8000-000000000000";
  static inline const std::string DeviceId = "";
  static inline const std::string CreateTime = "1698740928";
  static inline const std::string Role = "PRIVATE";
  static inline const std::string Birthday = "1980-12-23";
  static inline const std::string UserAgent = "postman";
};

struct InitializeKey {
  std::string h5_host, host;
};
struct ChannelInfo {
  std::string channel_code;
  std::int32_t channel_function = 0;
  InitializeKey initialize_key;
  std::int32_t attribution_code = 0;
};
struct Attributions {
  std::int32_t attribution = 0;
  std::string icon;
  std::vector<ChannelInfo> channel_infos;
  std::string desc;
  std::int32_t sort = 0;
};
struct PayConfigResp {
  std::string pay_list, original_pay_list, h5_version;
  std::vector<Attributions> attributions;
  std::string interface_version;
};
struct PayLinkResp {
  std::string ks, link;
};
void from_json(const nlohmann::json& j, InitializeKey& v);
void from_json(const nlohmann::json& j, ChannelInfo& v);
void from_json(const nlohmann::json& j, Attributions& v);
void from_json(const nlohmann::json& j, PayConfigResp& v);
void from_json(const nlohmann::json& j, PayLinkResp& v);

// What the shop hands the payment page dialog.
struct PaymentComponentData {
  std::int32_t id = 0;
  std::int32_t itemType = 0;
  std::string goodsIcon;
  std::string goodsSprite = "gem";  // the sprite of the good's (known) icon name
  std::int32_t goods = 0;
  double price = 0;
  std::string priceTxt;     // the amount as shown, also sent as the amount
  std::string currency = "USD";  // the currency of priceTxt ("USD" or "RUB")
  std::string currencySymbol = "$";
  PayConfigResp payList;
};

class PayManager {
 public:
  using ConfigCallback = std::function<void(bool, PayConfigResp)>;
  using LinkCallback = std::function<void(bool, PayLinkResp)>;
  using GemCallback = std::function<void(bool, std::optional<std::int64_t>)>;
  using DoneCallback = std::function<void(bool)>;

  static nlohmann::json GetDic();
  static nlohmann::json PayLinkParameters(const PaymentComponentData& data, const std::string& amount, const std::string& type,
                                          const std::string& channelName, const PayConfigResp& resp);
  // Each callback runs exactly once, on the main thread; false on any failure.
  static void GetPayConfig(ConfigCallback callback);
  static void GetPayLink(const PaymentComponentData& data, const std::string& amount, const std::string& type,
                         const std::string& channelName, const PayConfigResp& resp, LinkCallback callback);
  static void GetGem(GemCallback callback);
  static void SaveData(std::int64_t num, DoneCallback callback);
};

// The address of a payment application's icon: h5_host + icon. A host without a scheme gets
// "https://"; one that names its scheme keeps it. Nothing unless the result is https, or http
// to a loopback host.
std::optional<std::string> PayIconAddress(const std::string& h5Host, const std::string& icon);
// The page address opened in the browser: the link with "uniwebview=1" added ("?" or "&").
// Nothing unless the link is https, or http to a loopback host.
std::optional<std::string> PayPageAddress(const std::string& link);

}  // namespace dd::commerce
