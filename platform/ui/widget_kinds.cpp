// The default looks of the interactive widgets, and the behaviour of lists, text fields and
// combo boxes.
#include "platform/ui/widgets.h"

#include <algorithm>

#include "platform/log.h"
#include "platform/ui/utf8.h"

namespace dd::platform::ui {

namespace {
// Sets the default style of each interactive widget and runs the item bookkeeping, text editing
// and selection of lists, text fields and combo boxes. A list holds handles to its items and drops
// dead ones before it uses an index. Text edits all end in SetText, which applies the length limit
// and emits only on a real change.
constexpr Color kInk{0.10f, 0.12f, 0.17f, 1.0f};
constexpr Color kFieldFill{0.97f, 0.97f, 0.99f, 1.0f};
constexpr Color kFieldBorder{0.62f, 0.65f, 0.74f, 1.0f};
constexpr Color kShadow{0.0f, 0.0f, 0.0f, 0.35f};

void FieldLook(Style& s) {
  s.fill = kFieldFill;
  s.border = kFieldBorder;
  s.borderWidth = 2.0f;
  s.radius = 10.0f;
  s.textColor = kInk;
  s.align = TextAlign::Start;
  s.accent = {0.23f, 0.52f, 0.95f, 1.0f};
}
}  // namespace

Button::Button() {
  style.fill = {0.25f, 0.55f, 0.96f, 1.0f};
  style.gradient = {0.16f, 0.40f, 0.82f, 1.0f};
  style.radius = 14.0f;
  style.textColor = Color::White();
  style.fontSize = 26.0f;
  style.bold = true;
  style.shadow = kShadow;
}

Slider::Slider() {
  style.fill = {0.16f, 0.18f, 0.24f, 1.0f};
  style.accent = {0.98f, 0.76f, 0.22f, 1.0f};
  style.textColor = Color::White();
  style.radius = 1000.0f;
}

Toggle::Toggle() {
  style.fill = {0.36f, 0.38f, 0.46f, 1.0f};
  style.textColor = Color::White();
  style.align = TextAlign::Start;
  style.radius = 1000.0f;
}

// Collect hands this rect down to the items, so those scrolled out of it take no presses.
List::List() { style.clip = true; }

TextInput::TextInput() { FieldLook(style); }

ComboBox::ComboBox() { FieldLook(style); }

// ---- List ----

void List::Prune() const {
  // items_ is mutable so that const queries can do this. With A, B and C listed and B destroyed
  // elsewhere, C moves from index 2 to 1.
  std::erase_if(items_, [](const Handle<GameObject>& h) { return !h.IsAlive(); });
}

int List::NumItems() const {
  Prune();
  return static_cast<int>(items_.size());
}

GameObject* List::ItemAt(int index) const {
  Prune();
  if (index < 0 || index >= static_cast<int>(items_.size())) return nullptr;
  return items_[static_cast<std::size_t>(index)].Get();
}

int List::IndexOf(const GameObject& item) const {
  Prune();
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (items_[i].Get() == &item) return static_cast<int>(i);
  return -1;
}

GameObject* List::AddItem() {
  if (!itemFactory) {
    Logger::Get().Error("ui", "list '" + gameObject().Name() + "' has no item template");
    return nullptr;
  }
  GameObject* item = itemFactory(gameObject());
  if (!item) return nullptr;
  Prune();
  items_.push_back(item->GetHandle());
  return item;
}

void List::RemoveItemAt(int index) {
  if (GameObject* item = ItemAt(index)) {
    // ItemAt has just pruned, so the index still fits items_.
    items_.erase(items_.begin() + index);
    world().Destroy(*item);
  }
}

void List::ClearItems() {
  Prune();
  // Moved out first, so code that asks the list during the destruction finds it empty.
  auto items = std::move(items_);
  items_.clear();
  for (auto& h : items)
    if (GameObject* o = h.Get()) world().Destroy(*o);
}

void List::SetNumItems(int count) {
  count = std::max(0, count);
  while (NumItems() > count) RemoveItemAt(NumItems() - 1);
  // A failed AddItem must end the loop, as the count would never be reached; the items that exist
  // are still rendered.
  while (NumItems() < count)
    if (!AddItem()) break;
  Refresh();
}

void List::Refresh() {
  if (!itemRenderer) return;
  Prune();
  // A copy, because the renderer may add or remove items while this loop runs.
  auto items = items_;
  for (std::size_t i = 0; i < items.size(); ++i)
    if (GameObject* o = items[i].Get()) itemRenderer(static_cast<int>(i), *o);
}

// ---- TextInput ----

void TextInput::SetText(std::string t) {
  // Cut before the comparison, so typing into a full field changes nothing and emits nothing.
  if (maxLength > 0 && Utf8Length(t) > static_cast<std::size_t>(maxLength))
    t = std::string(Utf8Prefix(t, static_cast<std::size_t>(maxLength)));
  if (t == text_) return;
  text_ = std::move(t);
  onChanged.Emit(text_);
}

void TextInput::Insert(const std::string& utf8) {
  std::string clean;
  // Bytes of multi-byte characters are 0x80 or more and pass; without the cast a signed char would
  // make them negative and drop them.
  for (char c : utf8)
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) clean += c;  // one line: no control characters
  SetText(text_ + clean);
}

void TextInput::Backspace() {
  std::string t = text_;
  Utf8PopBack(t);
  SetText(std::move(t));
}

// ---- ComboBox ----

bool ComboBox::SetSelectedIndex(int index) {
  if (index < -1 || index >= static_cast<int>(items.size())) return false;
  if (index == selected_) return true;
  // Stored before the signal, so handlers read the new selection.
  selected_ = index;
  onChanged.Emit(selected_);
  return true;
}

std::string ComboBox::SelectedText() const {
  // items is public and may have shrunk since the selection, hence the upper check.
  return selected_ >= 0 && selected_ < static_cast<int>(items.size()) ? items[static_cast<std::size_t>(selected_)] : std::string();
}

}  // namespace dd::platform::ui
