// Helpers around the dialogs: cached lookup of named children (SNameTree), layout and button
// helpers (SWidgetExtend), named overlay layers above everything (STopUILayer), and two scene
// components that react to dialogs (DialogMask, HideGo).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/handle.h"
#include "platform/scene.h"
#include "platform/ui/controller.h"
#include "platform/ui/geometry.h"
#include "platform/ui/widgets.h"

namespace dd::framework {

// A named child looked up once and cached, with typed views of it. Entries hold handles and are
// checked on every lookup: a cached child that was destroyed (a re-created list item) or moved
// away, or a child that was missing, is looked up again. A missing child gives an empty tree
// whose views are all null, so chains like names["a"]["b"] never fail; check a view before use.
class SNameTree {
 public:
  explicit SNameTree(platform::GameObject* owner = nullptr);

  // The child named `name`; in a list, a name that is a whole number also picks the item at
  // that index when no child bears the name.
  SNameTree& operator[](const std::string& name);

  // Replaces the owner and drops the cached children.
  void owner(platform::GameObject* obj);
  platform::GameObject* owner() const { return owner_.Get(); }

  platform::GameObject* asObject() const { return owner_.Get(); }
  // Typed views: the owner's widget of that kind, or null.
  platform::GameObject* asCom() const;  // a container panel
  platform::ui::Image* asImage() const { return As<platform::ui::Image>(); }
  platform::ui::Panel* asGraph() const { return As<platform::ui::Panel>(); }
  platform::ui::Button* asButton() const { return As<platform::ui::Button>(); }
  platform::ui::Text* asLabel() const { return As<platform::ui::Text>(); }
  platform::ui::Text* asTextField() const { return As<platform::ui::Text>(); }
  platform::ui::Text* asRichTextField() const { return As<platform::ui::Text>(); }
  platform::ui::Image* asProgress() const { return As<platform::ui::Image>(); }
  platform::ui::Slider* asSlider() const { return As<platform::ui::Slider>(); }
  platform::ui::Toggle* asToggle() const { return As<platform::ui::Toggle>(); }
  platform::ui::ComboBox* asComboBox() const { return As<platform::ui::ComboBox>(); }
  platform::ui::TextInput* asTextInput() const { return As<platform::ui::TextInput>(); }
  platform::ui::List* asList() const { return As<platform::ui::List>(); }

  // Pass-through properties; on an empty tree reads give defaults and writes do nothing.
  std::string text() const;  // a text, a caption, a field's or a toggle's label
  void text(const std::string& value);
  bool visible() const;
  void visible(bool value);
  bool touchable() const;
  void touchable(bool value);
  bool grayed() const;
  void grayed(bool value);
  std::string icon() const;  // a button's or an image's sprite
  void icon(const std::string& value);

 private:
  template <typename W>
  W* As() const {
    platform::GameObject* o = owner_.Get();
    return o ? o->GetComponent<W>() : nullptr;
  }
  platform::ui::Widget* widget() const;
  // The cached child is still what a fresh lookup would find.
  bool StillValid(const SNameTree& child) const;
  platform::GameObject* LookUp(const std::string& name) const;

  platform::Handle<platform::GameObject> owner_;
  std::map<std::string, std::unique_ptr<SNameTree>, std::less<>> children_;
};

// Static layout and button helpers on widgets.
//
// Layout helpers work in design units of the screen, after the last layout pass (they read the
// laid-out rects). A node is measured by its pivot point (x, y), its unscaled size (w, h), its
// scale (sx, sy) and pivot (px, py): the edge at fraction a (0 left/top, 0.5 centre,
// 1 right/bottom) is x + (a - px)·w·sx along x and y + (a - py)·h·sy along y. Moving a node
// shifts its rect position (converted into its parent's units), whatever its anchors; the
// move shows in the rects at the next layout.
class SWidgetExtend {
 public:
  struct Box {
    float x = 0, y = 0, w = 0, h = 0, sx = 1, sy = 1, px = 0.5f, py = 0.5f;
  };
  // The node's box on the screen (from the laid-out rects).
  static Box Measure(const platform::ui::Widget& node);
  // Moves the node's pivot point by (dx, dy) on the screen.
  static void MoveBy(platform::ui::Widget& node, float dx, float dy);

  static float EdgeX(const Box& b, float a) { return b.x + (a - b.px) * b.w * b.sx; }
  static float EdgeY(const Box& b, float a) { return b.y + (a - b.py) * b.h * b.sy; }

  static platform::ui::Vec2 GetLocalCenterXY(const platform::ui::Widget& n);
  static void SetLocalCenterXY(platform::ui::Widget& n, platform::ui::Vec2 center);
  static float GetCenterX(const platform::ui::Widget& n) { return EdgeX(Measure(n), 0.5f); }
  static float GetCenterY(const platform::ui::Widget& n) { return EdgeY(Measure(n), 0.5f); }
  static float GetLeftX(const platform::ui::Widget& n) { return EdgeX(Measure(n), 0.0f); }
  static float GetTopY(const platform::ui::Widget& n) { return EdgeY(Measure(n), 0.0f); }
  static float GetRightX(const platform::ui::Widget& n) { return EdgeX(Measure(n), 1.0f); }
  static float GetBottomY(const platform::ui::Widget& n) { return EdgeY(Measure(n), 1.0f); }
  // The pivot x (y) that puts the centre (right, bottom edge) at t.
  static float GetToCenterX(const platform::ui::Widget& n, float tx);
  static float GetToCenterY(const platform::ui::Widget& n, float ty);
  static float GetToRightX(const platform::ui::Widget& n, float tx);
  static float GetToBottomY(const platform::ui::Widget& n, float ty);
  static float GetFromRightX(const platform::ui::Widget& n, float tx);
  static float GetFromBottomY(const platform::ui::Widget& n, float ty);
  // Moves the node by the difference of the two centres (both measured on the screen).
  static void SetToCenter(platform::ui::Widget& n, const platform::ui::Widget& target);
  // Puts the named anchor point of the node at (tx, ty).
  static void SetToCenter(platform::ui::Widget& n, float tx, float ty) { PlaceAnchor(n, 0.5f, 0.5f, tx, ty); }
  static void SetToCenterBottom(platform::ui::Widget& n, float tx, float ty) { PlaceAnchor(n, 0.5f, 1.0f, tx, ty); }
  static void SetToCenterTop(platform::ui::Widget& n, float tx, float ty) { PlaceAnchor(n, 0.5f, 0.0f, tx, ty); }
  static void SetToLeftBottom(platform::ui::Widget& n, float tx, float ty) { PlaceAnchor(n, 0.0f, 1.0f, tx, ty); }
  static void SetToLeftTop(platform::ui::Widget& n, float tx, float ty) { PlaceAnchor(n, 0.0f, 0.0f, tx, ty); }
  static void SetToLeft(platform::ui::Widget& n, float tx);
  static void SetToRight(platform::ui::Widget& n, float tx);

  // The point at fraction (pivotX, pivotY) of `self`'s rect, in `target`'s local space.
  static platform::ui::Vec2 ConvertToTargetXY(const platform::ui::Widget& self, const platform::ui::Widget& target,
                                              float pivotX, float pivotY);

  // Selects the page when the controller exists; returns the target.
  static platform::GameObject* ApplyControllerPage(platform::GameObject* target, const std::string& controllerName,
                                                   const std::string& pageName);
  static bool IsControllerPage(const platform::GameObject* target, const std::string& controllerName,
                               const std::string& pageName);
  // Creates the component at "Package/Resource" (or "ui://Package/Resource") under `target`.
  static platform::GameObject* AddChildWithURL(platform::GameObject& target, const std::string& url);

  // Wires a button's click; with clickInterval > 0 clicks within that many seconds of real time
  // after the last accepted one on that button are ignored. One table for the process, whose
  // entries go with their buttons. Null (error logged) for a missing button.
  static platform::ui::Button* AddButtonClick(platform::ui::Button* btn, std::function<void()> callback,
                                              double clickInterval = 0.0);
  // Entries of the click table (for checks).
  static std::size_t ClickTableSize();

 private:
  static void PlaceAnchor(platform::ui::Widget& n, float ax, float ay, float tx, float ty);
};

// Named overlay layers above every screen and dialog, on one "UITopLayer" object under the UI
// root (sorting order 1000). Layers fill the root and let touches through.
class STopUILayer : public platform::Component {
 public:
  static constexpr int kSortingOrder = 1000;
  static constexpr const char* kObjectName = "UITopLayer";

  // The top layer under `uiRoot`, created on first use (and again once the root was rebuilt).
  static STopUILayer* instance(platform::GameObject& uiRoot);
  // The same under the dialog manager's root; null when it has none.
  static STopUILayer* instance();

  // The layer of that name, created on first use.
  platform::GameObject& GetLayer(const std::string& name);
  platform::GameObject& operator[](const std::string& name) { return GetLayer(name); }
  platform::GameObject& CreateLayer(const std::string& name);
  platform::GameObject& SetLayerOrder(const std::string& name, int order);

 private:
  std::map<std::string, platform::Handle<platform::GameObject>> layers_;
};

// Shows its object's image exactly while any dialog is open (a dimming mask of the scene).
class DialogMask : public platform::Component {
 public:
  bool shown() const {
    auto* img = image_.Get();
    return img != nullptr && img->alpha > 0.0f;
  }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void Apply();
  platform::Handle<platform::ui::Image> image_;
  float shownAlpha_ = 1.0f;
};

// Objects of the scene hidden while dialogs are open. The last one woken is the instance.
class HideGo : public platform::Component {
 public:
  static HideGo* Instance() { return instance_.Get(); }
  std::vector<platform::Handle<platform::GameObject>> objects;
  void Hide();
  void Show();

 protected:
  void Awake() override;

 private:
  static inline platform::Handle<HideGo> instance_;
};

}  // namespace dd::framework
