// The miners: small pixel-art goblins drawn from parts (head, body, legs, pickaxe, sack) so that
// every pose is the same character. Clothes and skin come from the kind, the helmet from the
// grade; a one-pixel dark outline goes round the finished frame.
#include <array>
#include <cmath>

#include "game/view/art_parts.h"

namespace dd::game::view::art {

namespace {

using Pose = platform::CharacterAnimator::Pose;

constexpr Color kOutline = Rgb(30, 22, 28);
constexpr Color kEyeWhite = Rgb(250, 248, 236);
constexpr Color kPupil = Rgb(24, 18, 22);
constexpr Color kMouth = Rgb(84, 30, 36);
constexpr Color kBelt = Rgb(92, 58, 34);
constexpr Color kBuckle = Rgb(246, 206, 92);
constexpr Color kPants = Rgb(74, 64, 70);
constexpr Color kBoots = Rgb(56, 38, 30);
constexpr Color kWood = Rgb(160, 108, 60);
constexpr Color kSteel = Rgb(200, 208, 220);
constexpr Color kSteelDark = Rgb(118, 126, 142);
constexpr Color kLampBody = Rgb(80, 80, 90);
constexpr Color kLamp = Rgb(255, 236, 120);
constexpr Color kSack = Rgb(176, 134, 82);
constexpr Color kSackDark = Rgb(122, 88, 52);

// Goblin skins, taken round by kind.
constexpr std::array<Color, 4> kSkins{Rgb(132, 186, 86), Rgb(112, 168, 120), Rgb(160, 176, 84), Rgb(120, 150, 150)};
// Clothes by kind: each kind has its own, so two miners of one grade still tell apart.
constexpr std::array<Color, 17> kCloth{
    Rgb(176, 92, 60),  Rgb(72, 112, 170), Rgb(150, 130, 80), Rgb(120, 84, 140), Rgb(60, 140, 110), Rgb(196, 150, 60),
    Rgb(170, 70, 90),  Rgb(80, 150, 180), Rgb(90, 96, 190),  Rgb(200, 110, 40), Rgb(60, 160, 150), Rgb(140, 60, 170),
    Rgb(190, 80, 150), Rgb(70, 90, 110),  Rgb(220, 170, 60), Rgb(230, 230, 236), Rgb(40, 40, 52)};

const std::vector<const char*> kHead = {
    "...hhhhh...",
    "..hLLhhhhl.",
    ".hLhhhhhhly",
    ".HHHHHHHHH.",
    "SSsssssswk.",
    ".Ssssssswks",
    "..sssssssS.",
    "...ssmmss..",
};
const std::vector<const char*> kTorso = {
    "..ccccc..",
    ".ccccccc.",
    ".bbbbgbb.",
    ".CCCCCCC.",
};
const std::vector<const char*> kLegsStand = {"..pp.pp..", "..pp.pp..", "..dd.ddd."};
const std::vector<const char*> kLegsStepA = {"..pp..pp.", ".pp....pp", ".dd....ddd"};
const std::vector<const char*> kLegsStepB = {"...pppp..", "...pppp..", "..dddddd."};

struct Part {
  const MinerLook* look;
  bool deadEyes = false;
  Color operator()(char ch) const {
    switch (ch) {
      case 'h': return look->helmet;
      case 'L': return look->helmetLight;
      case 'H': return look->helmetDark;
      case 'l': return kLampBody;
      case 'y': return kLamp;
      case 's': return look->skin;
      case 'S': return look->skinDark;
      case 'w': return deadEyes ? look->skin : kEyeWhite;
      case 'k': return kPupil;
      case 'm': return kMouth;
      case 'c': return look->cloth;
      case 'C': return look->clothDark;
      case 'b': return kBelt;
      case 'g': return kBuckle;
      case 'p': return kPants;
      case 'd': return kBoots;
      default: return Color::Clear();
    }
  }
};

// A pickaxe held at (hx, hy), its handle pointing at `deg` degrees (0 = right, -90 = up).
void Pickaxe(Pixels& px, float hx, float hy, float deg) {
  constexpr float kPi = 3.14159265f;
  float a = deg * kPi / 180.0f;
  float dx = std::cos(a), dy = std::sin(a);
  float ex = hx + dx * 8.0f, ey = hy + dy * 8.0f;
  px.Line(hx - dx, hy - dy, ex, ey, kWood);
  // The head: a curved blade across the handle's end.
  float nx = -dy, ny = dx;
  for (int i = -4; i <= 4; ++i) {
    float t = static_cast<float>(i);
    float bend = 0.12f * t * t;
    px.Set(static_cast<int>(std::lround(ex + nx * t - dx * bend)), static_cast<int>(std::lround(ey + ny * t - dy * bend)),
           std::abs(i) >= 3 ? kSteelDark : kSteel);
  }
}

void Sack(Pixels& px, int cx, int cy) {
  for (int y = -4; y <= 4; ++y)
    for (int x = -5; x <= 5; ++x) {
      float d = std::sqrt(static_cast<float>(x * x) + static_cast<float>(y * y) * 1.1f);
      if (d <= 4.0f) px.Set(cx + x, cy + y, (x + y > 3) ? kSackDark : kSack);
    }
  px.Set(cx, cy - 4, kSackDark);
  px.Set(cx + 1, cy - 5, kSackDark);
  // A glint of ore peeking out of the neck.
  px.Set(cx - 1, cy - 3, kBuckle);
}

// Moves the art down until it stands on the bottom row.
void Ground(Pixels& px) {
  int bottom = -1;
  for (int y = 0; y < px.H(); ++y)
    for (int x = 0; x < px.W(); ++x)
      if (px.Get(x, y).a > 0.0f) bottom = y;
  int shift = px.H() - 1 - bottom;
  if (bottom < 0 || shift <= 0) return;
  for (int y = px.H() - 1; y >= 0; --y)
    for (int x = 0; x < px.W(); ++x) px.Replace(x, y, y - shift >= 0 ? px.Get(x, y - shift) : Color::Clear());
}

// The character from head to boots; `behind` draws what the body covers (the held pickaxe).
Pixels Standing(const MinerLook& look, int headX, int headY, int bodyX, const std::vector<const char*>& legs,
                bool deadEyes, float pickX = 0, float pickY = 0, float pickDeg = 0, bool pick = false) {
  Pixels px(kMinerSize, kMinerSize);
  Part pal{&look, deadEyes};
  if (pick) Pickaxe(px, pickX, pickY, pickDeg);
  px.Stamp(legs, pal, bodyX + 1, 17);
  px.Stamp(kTorso, pal, bodyX + 1, 13);
  px.Stamp(kHead, pal, headX, headY);
  if (deadEyes) {
    // Crossed-out eyes.
    px.Replace(headX + 8, headY + 4, kPupil);
    px.Replace(headX + 9, headY + 5, kPupil);
    px.Replace(headX + 9, headY + 4, look.skin);
    px.Replace(headX + 8, headY + 5, look.skin);
  }
  if (pick) px.Set(static_cast<int>(pickX), static_cast<int>(pickY), look.skin);  // the hand on the handle
  return px;
}

}  // namespace

MinerLook MinerLookFor(int kind, int grade) {
  MinerLook m;
  std::size_t k = static_cast<std::size_t>(kind < 0 ? 0 : kind);
  m.skin = kSkins[k % kSkins.size()];
  m.skinDark = Mix(m.skin, Rgb(20, 40, 20), 0.35f);
  m.cloth = kCloth[k % kCloth.size()];
  m.clothDark = Mix(m.cloth, Rgb(10, 10, 20), 0.4f);
  const GradeLook& g = GradeLookOf(grade);
  m.helmet = g.main;
  m.helmetLight = g.light;
  m.helmetDark = g.dark;
  m.grade = grade;
  return m;
}

SpriteImage MinerFrame(const MinerLook& look, Pose pose, int frame) {
  constexpr int kBodyX = 4, kHeadX = 4, kHeadY = 5;
  Pixels px(kMinerSize, kMinerSize);
  switch (pose) {
    case Pose::Idle: {
      int bob = frame % 2;
      px = Standing(look, kHeadX, kHeadY + bob, kBodyX, kLegsStand, false, kBodyX + 2.0f, 15.0f, -128.0f, true);
      break;
    }
    case Pose::Run: {
      static const std::array<const std::vector<const char*>*, 4> legs{&kLegsStepA, &kLegsStand, &kLegsStepB,
                                                                       &kLegsStand};
      int bob = (frame % 2 == 1) ? 0 : 1;
      px = Standing(look, kHeadX + 1, kHeadY + bob, kBodyX, *legs[static_cast<std::size_t>(frame % 4)], false, kBodyX + 8.0f, 15.0f, -50.0f, true);
      break;
    }
    case Pose::Crawl: {
      static const std::array<const std::vector<const char*>*, 4> legs{&kLegsStepA, &kLegsStand, &kLegsStepB,
                                                                       &kLegsStand};
      // Bent under the load: the head comes forward and down, the sack rides on the back.
      int bob = frame % 2;
      px = Standing(look, kHeadX + 2, kHeadY + 2 + bob, kBodyX, *legs[static_cast<std::size_t>(frame % 4)], false);
      Sack(px, kBodyX + 1, 12 + bob);
      px.Set(kBodyX + 3, 13, look.skin);
      break;
    }
    case Pose::Strike: {
      if (frame == 0) {
        // Wind-up: the pick over the shoulder, leaning back.
        px = Standing(look, kHeadX - 1, kHeadY, kBodyX, kLegsStand, false, kBodyX + 5.0f, 14.0f, -150.0f, true);
      } else {
        // The blow: arms up and forward, into the block above.
        px = Standing(look, kHeadX + 1, kHeadY, kBodyX, kLegsStepA, false, kBodyX + 9.0f, 13.0f, -28.0f, true);
      }
      break;
    }
    case Pose::Death: {
      Pixels up = Standing(look, kHeadX, kHeadY, kBodyX, kLegsStand, true);
      // Lying on the back: the standing art turned a quarter, head to the left.
      for (int y = 0; y < kMinerSize; ++y)
        for (int x = 0; x < kMinerSize; ++x) px.Replace(y, kMinerSize - 1 - x, up.Get(x, y));
      Ground(px);
      break;
    }
  }
  px.OutlineAround(kOutline);
  return px.ToImage(false);
}

SpriteImage MinerPortrait(const MinerLook& look) {
  Pixels full = Standing(look, 4, 5, 4, kLegsStand, false);
  full.OutlineAround(kOutline);
  // Head and shoulders, centred.
  constexpr int kCrop = 14;
  Pixels px(kCrop, kCrop);
  for (int y = 0; y < kCrop; ++y)
    for (int x = 0; x < kCrop; ++x) px.Replace(x, y, full.Get(x + 2, y + 3));
  return px.ToImage(false);
}

}  // namespace dd::game::view::art
