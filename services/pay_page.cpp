// The hosted pay page and the payment application icons, served as plain web resources.
//
//   GET  /hpay/pay/<order id>/<token>[?uniwebview=1]   the page: good, amount, currency, and
//                                                      pay / cancel forms
//   POST /hpay/pay/<order id>   token=<token>&action=pay|cancel   settles a pending order once
//                                                      and answers 303 to the page
//   GET  /hpay/icon/<application>.png
//
// The token is random and stored only as its digest; an order id alone opens nothing. The
// page is self-contained (inline style, no scripts, no outside resources) and says plainly
// that no real money moves. The log gets method, route with the order id, status and length.

#include <chrono>
#include <fstream>
#include <sstream>

#include "services/credentials.h"
#include "services/routes.h"

namespace dd::services {

namespace {

// Upper bound on the token length that Open will hash. Show and Settle both pass their token
// through Open, so this one limit covers the address and the form field alike.
constexpr std::size_t kMaxTokenBytes = 128;

// Makes text fit for element content and for quoted attribute values. One pass over the input
// means an ampersand that an escape adds is never escaped again: a<b&c becomes a&lt;b&amp;c. The
// quote cases matter because OrderPage puts the id and the token inside double-quoted attributes.
std::string Escape(const std::string& text) {
  std::string out;
  for (char ch : text) {
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += ch;
    }
  }
  return out;
}

// The token of the page address; a client may have appended "&uniwebview=1" to the path.
std::string TokenOf(const std::string& segment) { return segment.substr(0, segment.find_first_of("&?")); }

// Inlined by Page, since the content policy allows inline style and no outside sheet. The state,
// paid and failed selectors pair with the class text OrderPage assembles, so rename them together.
constexpr const char* kStyle = R"css(
body{margin:0;background:#f4f4f5;color:#18181b;font:16px/1.5 system-ui,-apple-system,"Segoe UI",Roboto,sans-serif}
main{max-width:32rem;margin:2rem auto;padding:1.5rem;background:#ffffff;border:1px solid #d4d4d8;border-radius:.75rem}
h1{font-size:1.4rem;margin:0 0 1rem}
.note{background:#fef3c7;color:#422006;border:1px solid #b45309;border-radius:.5rem;padding:.75rem 1rem;margin:0 0 1.25rem}
dl{display:grid;grid-template-columns:max-content 1fr;gap:.4rem 1rem;margin:0 0 1.5rem}
dt{font-weight:600;color:#3f3f46}dd{margin:0}
.amount{font-size:1.3rem;font-weight:700}
.state{font-weight:700}.paid{color:#14532d}.failed{color:#991b1b}
form{display:flex;gap:.75rem;flex-wrap:wrap}
button{font:inherit;font-weight:600;padding:.7rem 1.4rem;border-radius:.5rem;border:2px solid transparent;cursor:pointer}
.pay{background:#14532d;color:#ffffff}.cancel{background:#e4e4e7;color:#18181b;border-color:#71717a}
button:focus-visible{outline:3px solid #1d4ed8;outline-offset:2px}
.small{font-size:.9rem;color:#3f3f46}
)css";

// Wraps a body in the full document. The title is escaped here but the body goes in as markup, so
// whoever builds the body must run each value through Escape first.
std::string Page(const std::string& title, const std::string& body) {
  return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
         "<title>" +
         Escape(title) + "</title><style>" + kStyle + "</style></head><body><main>" + body + "</main></body></html>\n";
}

constexpr const char* kNoMoneyNote =
    "<p class=\"note\"><strong>Test payment: no real money moves.</strong> This page only marks the order as paid "
    "or cancelled on the game's own service. Nothing is charged, and no card or account details are asked for.</p>";

std::string CurrencyName(Currency c) { return c == Currency::Rub ? "Russian rouble" : "US dollar"; }

// Places the symbol by currency: 499 minor units in dollars read $4.99, while 19900 in roubles
// read 199 ₽, with the symbol after a space.
std::string AmountText(const Order& o, Currency c) {
  std::string amount = FormatAmount(o.amountMinor, c);
  return c == Currency::Rub ? amount + " " + CurrencySymbol(c) : CurrencySymbol(c) + amount;
}

// Renders one order in its present state. The heading and the list are common to all states; the
// switch then finishes the status entry and adds either the forms or the closing advice.
std::string OrderPage(const Order& o, const std::string& token, bool inApp) {
  // An order whose stored code does not parse is shown with dollar formatting instead of failing
  // the page; the code itself is still printed as stored.
  Currency c = ParseCurrency(o.currency).value_or(Currency::Usd);
  std::string count = o.itemCount < 0 ? "unlimited" : std::to_string(o.itemCount);
  std::string amount = AmountText(o, c);
  // This text stops inside the class attribute of the status entry, after the word state. Each
  // case below must therefore begin by closing the attribute, with an extra class name if wanted,
  // and then close the entry and the list. A new status without a case would leave the markup
  // broken off there.
  std::string body = "<h1>Deepdelve test payment</h1>" + std::string(kNoMoneyNote) + "<dl>" +
                     "<dt>Good</dt><dd>" + Escape(o.title) + " (" + count + " gems)</dd>" +
                     "<dt>Amount</dt><dd class=\"amount\">" + Escape(amount) + "</dd>" +
                     "<dt>Currency</dt><dd>" + Escape(o.currency) + " (" + CurrencyName(c) + ")</dd>" +
                     "<dt>Pay with</dt><dd>" + Escape(o.channel) + "</dd>" +
                     "<dt>Order</dt><dd>" + Escape(o.id) + "</dd><dt>Status</dt><dd class=\"state";
  std::string back = inApp ? "Return to the game: " : "Return to the game on your device: ";
  switch (o.status) {
    case OrderStatus::Pending:
      // The action is relative: from /hpay/pay/ord_1/tok the address ../ord_1 resolves to
      // /hpay/pay/ord_1, the POST route, whatever prefix the service is reached under. The token
      // travels as a hidden field because that route has no token in its path. The clicked button
      // supplies the action field.
      body += "\">Waiting for payment</dd></dl>"
              "<form method=\"post\" action=\"../" + Escape(o.id) + "\">"
              "<input type=\"hidden\" name=\"token\" value=\"" + Escape(token) + "\">"
              "<button class=\"pay\" type=\"submit\" name=\"action\" value=\"pay\">Pay " + Escape(amount) +
              " (test)</button>"
              "<button class=\"cancel\" type=\"submit\" name=\"action\" value=\"cancel\">Cancel</button></form>"
              "<p class=\"small\">Paying marks the order paid; the game then adds the gems to your account.</p>";
      break;
    case OrderStatus::Paid:
      body += " paid\">Paid</dd></dl><p>" + back + "the gems arrive within a few seconds.</p>";
      break;
    case OrderStatus::Failed:
      body += " failed\">Cancelled</dd></dl><p>" + back +
              "nothing was charged. Start a new purchase in the game to buy this good.</p>";
      break;
  }
  return Page("Deepdelve test payment", body);
}

std::string MissingPage() {
  return Page("Payment page not found",
              "<h1>Payment page not found</h1><p>This payment page does not exist. Start the purchase again in the "
              "game.</p>");
}

// Headers for every page answer, including errors. The page shows a changing status and holds the
// token, so it must not be stored, and the token in the address must not leak through a referrer.
void SetPageHeaders(HttpResponse& res) {
  res.SetHeader("Cache-Control", "no-store");
  res.SetHeader("Referrer-Policy", "no-referrer");
  res.SetHeader("X-Content-Type-Options", "nosniff");
  // With default-src 'none' everything not named is refused. Inline style has to be allowed or
  // kStyle is dropped, and form-action 'self' is what lets the pay and cancel buttons post. Adding
  // a script or an image to the page needs a change here too.
  res.SetHeader("Content-Security-Policy",
                 "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'; base-uri 'none'; "
                 "frame-ancestors 'none'");
}

std::string ReadFile(const std::filesystem::path& path, bool& ok) {
  std::ifstream in(path, std::ios::binary);
  // Reports whether the file could be opened, not whether it has content: an empty file gives ok
  // with an empty string, a missing one gives an empty string without ok.
  ok = static_cast<bool>(in);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Holds nothing but the shared context, so no state passes from one request to the next; whatever
// a handler needs comes from the request or the store.
class PayPage {
 public:
  explicit PayPage(ServiceContext& c) : c_(c) {}

  void Show(const HttpRequest& req, HttpResponse& res) {
    auto start = std::chrono::steady_clock::now();
    std::string id = req.matches[1];
    // One empty result stands for a bad token, an unknown order and a store failure, so the 404
    // does not reveal whether the order id exists.
    auto order = Open(id, TokenOf(req.matches[2]));
    SetPageHeaders(res);
    if (!order) {
      res.status = 404;
      res.SetContent(MissingPage(), "text/html; charset=utf-8");
    } else {
      res.status = 200;
      // Changes just the wording of the return advice; access and status do not depend on it.
      bool inApp = req.Param("uniwebview") == "1";
      res.SetContent(OrderPage(*order, TokenOf(req.matches[2]), inApp), "text/html; charset=utf-8");
    }
    Log("GET", id, res, start);
  }

  // Handles the form post. The token is checked before the action, so a caller without the right
  // token gets the same 404 for any action, and nothing is written to the store until both have
  // passed.
  void Settle(const HttpRequest& req, HttpResponse& res) {
    auto start = std::chrono::steady_clock::now();
    std::string id = req.matches[1];
    std::string token = req.Param("token");
    std::string action = req.Param("action");
    SetPageHeaders(res);
    auto order = Open(id, token);
    if (!order) {
      res.status = 404;
      res.SetContent(MissingPage(), "text/html; charset=utf-8");
    } else if (action != "pay" && action != "cancel") {
      res.status = 400;
      res.SetContent(Page("Unknown action", "<h1>Unknown action</h1><p>Use the buttons of the payment page.</p>"),
                      "text/html; charset=utf-8");
    } else {
      try {
        // The branch above let through only pay and cancel, so everything that is not pay here is
        // a cancellation.
        c_.store->SettleOrder(id, action == "pay" ? OrderStatus::Paid : OrderStatus::Failed);
        // After the post, the page again: a reload shows the state instead of posting twice.
        res.status = 303;
        // Relative as well: from /hpay/pay/ord_1 the value ord_1/tok resolves to
        // /hpay/pay/ord_1/tok, which Show serves. The token needs no escaping at this point, as
        // Open has matched it against the stored digest.
        res.SetHeader("Location", id + "/" + token);
        res.SetContent("", "text/plain");
      } catch (const std::exception& e) {
        // Names the order but not the token, in keeping with Log; the client sees a general
        // message and the cause stays in the log.
        c_.log->Warning(std::string(paths::kPayPage) + id + " failed: " + e.what());
        res.status = 500;
        res.SetContent(Page("Payment failed", "<h1>Something went wrong</h1><p>Please try again.</p>"),
                        "text/html; charset=utf-8");
      }
    }
    Log("POST", id, res, start);
  }

  void Icon(const HttpRequest& req, HttpResponse& res) {
    auto start = std::chrono::steady_clock::now();
    std::string name = req.matches[1];
    // An empty path means the name is not a configured application. In that case ok keeps its
    // false value and the answer is 404, the same as for an icon file that cannot be opened.
    auto file = c_.payment.IconFile(name);
    bool ok = false;
    std::string png = file.empty() ? std::string() : ReadFile(file, ok);
    if (!ok) {
      res.status = 404;
      res.SetContent("no such icon", "text/plain");
    } else {
      res.status = 200;
      // Icons are the same for everyone and carry no token, so unlike the pages they may be
      // cached, here for 86400 seconds, which is one day.
      res.SetHeader("Cache-Control", "public, max-age=86400");
      res.SetContent(std::move(png), "image/png");
    }
    auto micros = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
    // The size is read from the response, since png has been moved from by now. The division drops
    // the remainder: 2700 microseconds are logged as 2 ms.
    c_.log->Info("GET " + std::string(paths::kPayIcon) + name + ".png status " + std::to_string(res.status) + " " +
                 std::to_string(res.body.size()) + " bytes " + std::to_string(micros / 1000) + " ms");
  }

 private:
  // The order when the token is its own.
  std::optional<Order> Open(const std::string& id, const std::string& token) {
    // Rejects empty and overlong tokens before the store is asked or anything is hashed.
    if (token.empty() || token.size() > kMaxTokenBytes) return std::nullopt;
    std::optional<Order> order;
    try {
      order = c_.store->FindOrder(id);
    } catch (const std::exception& e) {
      c_.log->Warning(std::string(paths::kPayPage) + id + " failed: " + e.what());
      // An exception from the store ends here as no order, so the visitor sees the missing page;
      // the warning above is what tells the two apart.
      return std::nullopt;
    }
    // The store keeps a digest, so the given token is hashed and the digests are compared. The
    // constant-time comparison keeps the response time from showing how many leading characters
    // agreed.
    if (!order || !ConstantTimeEqual(order->tokenHash, Sha256Hex(token))) return std::nullopt;
    return order;
  }

  // The token is left out: it opens the page.
  void Log(const char* method, const std::string& id, const HttpResponse& res,
           std::chrono::steady_clock::time_point start) {
    auto micros = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
    c_.log->Info(std::string(method) + " " + paths::kPayPage + id + " status " + std::to_string(res.status) + " " +
                 std::to_string(res.body.size()) + " bytes " + std::to_string(micros / 1000) + " ms");
  }

  // A reference, not a copy: the context has to outlive the server's routes, which keep this
  // object alive.
  ServiceContext& c_;
};

}  // namespace

// Registers the three routes. Each handler captures the shared pointer, so the PayPage lives as
// long as any of them does after this function returns.
void AddPayPageRoutes(RouteTable& table, ServiceContext& context) {
  auto page = std::make_shared<PayPage>(context);
  auto& server = table.Server();
  const std::string base = paths::kPayPage;
  // The first group becomes matches[1], the order id, and the second matches[2]. The token group
  // takes anything but a slash because a client may append a query to it; TokenOf cuts that off
  // later.
  const std::string show = base + "([A-Za-z0-9_]{1,64})/([^/]+)";
  const std::string settle = base + "([A-Za-z0-9_]{1,64})";
  // Letters and digits up to 64 is the same rule PaymentData::Load applies to application names,
  // so each configured name can be requested. Widen both together.
  const std::string icon = std::string(paths::kPayIcon) + "([A-Za-z0-9]{1,64})\\.png";
  server.PatternRoute("GET", show, Lane::General, [page](const HttpRequest& req, HttpResponse& res) { page->Show(req, res); });
  server.PatternRoute("POST", settle, Lane::General,
                      [page](const HttpRequest& req, HttpResponse& res) { page->Settle(req, res); });
  server.PatternRoute("GET", icon, Lane::General, [page](const HttpRequest& req, HttpResponse& res) { page->Icon(req, res); });
  // The metrics name the page without its order ids and tokens.
  server.SetLabel(show, base);
  // Labels are set by the same pattern strings the routes were added with, so a changed pattern
  // must reach both calls; sharing the variables takes care of that.
  server.SetLabel(settle, base);
  server.SetLabel(icon, paths::kPayIcon);
}

}  // namespace dd::services
