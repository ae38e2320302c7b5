// The gem wallet in the encrypted form envelope: load answers {"clientData": {"wallet":
// {"gem": n}}}; upload stores {"data": {"wallet": {"gem": n}}} when n is a whole number from 0
// to the largest balance and the account has a sign-in that is still valid.
#include "services/routes.h"
#include "services/validation.h"

namespace dd::services {

using nlohmann::json;

namespace {

Reply Load(ServiceContext& c, const json& p) {
  auto id = AccountIdField(p, "userId");
  if (!id) return Reply::Error(ResultCode::UnknownAccount);
  auto gems = c.store->Gems(*id);
  if (!gems) return Reply::Error(ResultCode::UnknownAccount);
  Reply reply;
  reply.account = *id;
  reply.data = json{{"clientData", {{"wallet", {{"gem", *gems}}}}}};
  return reply;
}

Reply Upload(ServiceContext& c, const json& p) {
  auto id = AccountIdField(p, "userId");
  if (!id) return Reply::Error(ResultCode::UnknownAccount);
  auto data = p.find("data");
  if (data == p.end() || !data->is_object() || !data->contains("wallet") || !(*data)["wallet"].is_object())
    return Reply::Error(ResultCode::InvalidInput, *id);
  auto gem = IntegerField((*data)["wallet"], "gem");
  if (!gem || *gem < 0 || *gem > kMaxGems) return Reply::Error(ResultCode::InvalidInput, *id);
  if (!c.store->FindById(*id)) return Reply::Error(ResultCode::UnknownAccount);
  if (!c.store->HasLiveSession(*id, c.NowSeconds())) return Reply::Error(ResultCode::NotSignedIn, *id);
  if (!c.store->SetGems(*id, *gem)) return Reply::Error(ResultCode::UnknownAccount, *id);
  Reply reply;
  reply.account = *id;
  return reply;
}

}  // namespace

void AddWalletRoutes(RouteTable& table, ServiceContext& context) {
  table.Sealed(paths::kLoadData, [&context](const json& p) { return Load(context, p); });
  table.Sealed(paths::kUpLoadData, [&context](const json& p) { return Upload(context, p); });
}

}  // namespace dd::services
