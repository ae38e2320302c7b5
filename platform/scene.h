// Scene objects and components: named objects in a parent/child tree, with components that get
// awake/start/update/destroy calls and own their routines; the world holds the scenes.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/frame_time.h"
#include "platform/handle.h"
#include "platform/routine.h"

namespace dd::platform {

class World;
class GameObject;

struct Vec3 {
  float x = 0, y = 0, z = 0;
  Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  Vec3 operator*(float k) const { return {x * k, y * k, z * k}; }
  bool operator==(const Vec3&) const = default;
};

// Behaviour attached to a scene object. Hooks run on the main thread, in the frame loop.
class Component : public std::enable_shared_from_this<Component> {
 public:
  virtual ~Component();

  GameObject& gameObject() const { return *owner_; }
  World& world() const;
  bool IsDestroyed() const;

  // A disabled component gets no Start/Update; its routines keep running, as they belong to it.
  bool enabled = true;

  // Routines die with the component, and stop when its object is deactivated.
  RoutineHandle StartRoutine(Routine routine, std::string name = {});
  void StopRoutine(const RoutineHandle& handle);
  void StopAllRoutines();
  RoutineRunner& Routines() { return *routines_; }

  template <typename T>
  Handle<T> HandleAs() {
    return Handle<T>(std::dynamic_pointer_cast<T>(shared_from_this()));
  }

 protected:
  // Once, when the component is added to an active object (or when the object first activates).
  virtual void Awake() {}
  // Once, before the first Update.
  virtual void Start() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  // When the component or its object is destroyed (also at a scene change).
  virtual void OnDestroy() {}
  // App lifecycle: going to the background (true) or back (false), focus, quit.
  virtual void OnApplicationPause(bool paused) { (void)paused; }
  virtual void OnApplicationFocus(bool focused) { (void)focused; }
  virtual void OnApplicationQuit() {}

 private:
  friend class GameObject;
  friend class World;
  // Every frame, and every frame after the updates. A class overrides them (at any access);
  // they are private here so that no override can call these defaults. The defaults only note
  // that the class has no such hook, and the world stops calling it: the first call tells,
  // at no cost to the order of the components that do have one.
  virtual void Update();
  virtual void LateUpdate();

  GameObject* owner_ = nullptr;
  std::unique_ptr<RoutineRunner> routines_;
  bool awoken_ = false;
  bool started_ = false;
  bool destroyed_ = false;
  bool noUpdate_ = false;
  bool noLateUpdate_ = false;
  // The world's count of hookless-class findings when it last looked this component's class up.
  std::size_t hooklessSeen_ = 0;
};

// A named object of a scene.
class GameObject : public std::enable_shared_from_this<GameObject> {
 public:
  GameObject(World& world, std::string name);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  const std::string& Name() const { return name_; }
  void SetName(std::string name);

  bool ActiveSelf() const { return active_; }
  // Active, and so is every parent (kept up to date on each change, so reading it is cheap).
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  bool IsDestroyed() const { return destroyed_; }
  bool IsPersistent() const;

  GameObject* Parent() const { return parent_; }
  const std::vector<std::shared_ptr<GameObject>>& Children() const { return children_; }
  // Moves the object under `parent` (null: to the root of its scene).
  void SetParent(GameObject* parent);
  // Direct child by name, or a path of names separated by '/'.
  GameObject* FindChild(const std::string& path) const;
  // Any descendant by name, depth first (inactive ones too).
  GameObject* FindDescendant(const std::string& name) const;

  // Position relative to the parent, and in the world.
  Vec3 localPosition;
  Vec3 WorldPosition() const;
  void SetWorldPosition(const Vec3& p);

  template <typename T, typename... Args>
  T& AddComponent(Args&&... args) {
    auto c = std::make_shared<T>(std::forward<Args>(args)...);
    T& ref = *c;
    Attach(c);
    return ref;
  }
  template <typename T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) return t;
    return nullptr;
  }
  template <typename T>
  Handle<T> GetComponentHandle() const {
    for (const auto& c : components_)
      if (auto t = std::dynamic_pointer_cast<T>(c); t && !c->destroyed_) return Handle<T>(t);
    return {};
  }
  template <typename T>
  T* GetComponentInChildren() const {
    if (auto* t = GetComponent<T>()) return t;
    for (const auto& child : children_)
      if (auto* t = child->GetComponentInChildren<T>()) return t;
    return nullptr;
  }
  const std::vector<std::shared_ptr<Component>>& Components() const { return components_; }

  Handle<GameObject> GetHandle() { return Handle<GameObject>(shared_from_this()); }
  World& GetWorld() const { return *world_; }

 private:
  friend class World;
  friend class Component;
  friend class ObjectPool;
  void Attach(std::shared_ptr<Component> c);
  void PropagateActive(bool wasActive);
  // Recomputes ActiveInHierarchy for this object and everything under it.
  void RefreshActiveInHierarchy();
  void MarkDestroyed();

  World* world_;
  std::string name_;
  bool active_ = true;
  bool activeInHierarchy_ = true;
  bool destroyed_ = false;
  GameObject* parent_ = nullptr;
  std::vector<std::shared_ptr<GameObject>> children_;
  std::vector<std::shared_ptr<Component>> components_;
  // While a pool has handed the object out: its place in that pool's list, so that a return
  // finds it at once.
  std::size_t poolSlot_ = static_cast<std::size_t>(-1);
};

// Everything a scene needs from outside, reached through the world (a service locator).
class Random;
class WallClock;
class SettingsStore;
class AudioDevice;

struct WorldServices {
  Random* random = nullptr;
  WallClock* wallClock = nullptr;
  SettingsStore* settings = nullptr;
  // Sound output, which must outlive the world; null means none (the sound manager then plays
  // on a silent device of its own).
  AudioDevice* audio = nullptr;
};

// The scenes and the frame: holds the active scene's objects and the persistent ones,
// runs one frame per Step, defers destruction and scene loads to the end of the frame.
class World {
 public:
  using SceneBuilder = std::function<void(World&)>;

  explicit World(WorldServices services);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // Creates a root object of the active scene (or under `parent`).
  GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
  // Marks the object (and its children) destroyed; it is removed at the end of the frame.
  void Destroy(GameObject& obj);
  void Destroy(Component& c);
  // Keeps a root object alive across scene loads.
  void DontDestroyOnLoad(GameObject& obj);

  // Active object by name, depth first over the roots (persistent ones first). The answers are
  // kept until an object is created, destroyed, moved, renamed or switched on or off, so that
  // a frame asking for the same names again searches nothing.
  GameObject* Find(std::string_view name) const;
  // The same, inactive objects included.
  GameObject* FindAny(std::string_view name) const;
  // The root objects of the active scene (persistent ones not included), in creation order.
  const std::vector<std::shared_ptr<GameObject>>& SceneRoots() const { return sceneRoots_; }
  template <typename T>
  T* FindComponent(std::string_view objectName) const {
    GameObject* o = Find(objectName);
    return o ? o->GetComponent<T>() : nullptr;
  }
  // A handle to the component T of the object of that name, inactive objects included.
  template <typename T>
  Handle<T> FindComponentHandle(std::string_view objectName) const {
    GameObject* o = FindAny(objectName);
    return o ? o->GetComponentHandle<T>() : Handle<T>{};
  }

  void RegisterScene(const std::string& name, SceneBuilder builder);
  // Loads a scene by name: every non-persistent object goes, then the scene is built; its
  // components wake only once the whole scene exists. Inside a
  // frame this happens at the end of the frame; outside, at once. False for an unknown name.
  bool LoadScene(const std::string& name);
  const std::string& ActiveSceneName() const { return activeScene_; }
  int SceneLoadCount() const { return sceneLoads_; }

  // Runs one frame of `realSeconds` of real time: Start, Update, routines, LateUpdate, then the
  // deferred destructions and scene load.
  void Step(double realSeconds);
  const FrameTime& Time() const { return time_; }
  float TimeScale() const { return time_.timeScale; }
  void SetTimeScale(float scale);

  int TargetFrameRate() const { return targetFrameRate_; }
  void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }

  // App lifecycle events, sent to every component of every active object.
  void SendApplicationPause(bool paused);
  void SendApplicationFocus(bool focused);
  void SendApplicationQuit();
  // Set by a component that asks the app to quit (the quit button).
  void RequestQuit() { quitRequested_ = true; }
  bool QuitRequested() const { return quitRequested_; }

  Random& random() const { return *services_.random; }
  WallClock& wallClock() const { return *services_.wallClock; }
  SettingsStore& settings() const { return *services_.settings; }
  bool HasSettings() const { return services_.settings != nullptr; }
  // May be null: there is no sound output.
  AudioDevice* audio() const { return services_.audio; }

  bool InFrame() const { return inFrame_; }
  std::size_t ObjectCount() const;

 private:
  friend class GameObject;
  friend class Component;
  // Awake (once) and OnEnable of a component whose object became active.
  void Activate(Component& c);
  void Collect(std::vector<std::shared_ptr<Component>>& out) const;
  void FlushDestroyed();
  void DestroyNow(GameObject& obj);
  // Any change of which components are listed, or of their order: a component added or
  // destroyed, an object destroyed or moved in the tree. (Activation changes nothing: the lists
  // hold the components of inactive objects too, and each frame takes the active ones.)
  void MarkTreeChanged() {
    listsDirty_ = true;
    FindsChanged();
  }
  // A change of the order itself (an object moved in the tree or made persistent).
  void MarkOrderChanged() {
    listsDirty_ = true;
    orderChanged_ = true;
    FindsChanged();
  }
  // Anything that may change what a search by name finds: the kept answers are dropped.
  void FindsChanged() { ++findsVersion_; }
  GameObject* CachedFind(std::string_view name, bool activeOnly) const;
  void RebuildPhaseLists();
  void DropUnusedHooks();
  // Marks `c` as without Update / LateUpdate when its class is known to have none.
  void ApplyHooklessClass(Component& c);
  void DoLoadScene(const std::string& name);
  template <typename F>
  void ForEachActiveComponent(F&& f);

  WorldServices services_;
  FrameTime time_;
  int targetFrameRate_ = 60;
  std::vector<std::shared_ptr<GameObject>> persistentRoots_;
  std::vector<std::shared_ptr<GameObject>> sceneRoots_;
  std::map<std::string, SceneBuilder> scenes_;
  std::string activeScene_;
  std::string pendingScene_;
  int sceneLoads_ = 0;
  bool destroyPending_ = false;
  bool building_ = false;
  std::vector<std::weak_ptr<Component>> pendingActivation_;
  // The components that may take part in each phase, in depth-first tree order (persistent
  // objects first, components in the order they were added), inactive objects included: a
  // pooled object switched on and off changes no list. They are rebuilt when the tree changed,
  // so a steady frame neither walks the tree nor allocates: Start holds the components of active
  // objects not yet started (an activation that brings one marks the lists), Update and LateUpdate those with such a hook (or not yet known not to have one),
  // routines the components whose runner holds a routine.
  std::vector<Component*> startList_;
  std::vector<Component*> updateList_;
  std::vector<Component*> lateList_;
  std::vector<Component*> routineList_;
  // This frame's share of them: the enabled ones on active objects when the frame began.
  std::vector<Component*> frameStart_;
  std::vector<Component*> frameUpdate_;
  std::vector<Component*> frameLate_;
  std::vector<const GameObject*> walk_;
  bool listsDirty_ = true;
  bool orderChanged_ = false;
  // A runner got its first routine: the routine list needs it.
  bool routinesWoken_ = false;
  // A component was found to have no Update or LateUpdate of its own.
  bool hooksDropped_ = false;
  // Classes found without an Update (bit 0) or a LateUpdate (bit 1): the hooks are the same for
  // every object of a class, so its other components (inactive ones too) leave those lists.
  // Keyed by the class's type_info object: should one class have two of them (across shared
  // libraries), it is only learnt twice.
  std::unordered_map<const std::type_info*, unsigned> hooklessClasses_;
  std::size_t hooklessFindings_ = 0;
  bool inFrame_ = false;
  bool quitRequested_ = false;
  // The answers of Find (true) and FindAny (false) by name since the tree last changed.
  // An answer holds while the tree is at the version it was found at: a change of the tree
  // moves the version on, and an old answer is searched again (in its place) when next asked.
  struct FoundObject {
    GameObject* object = nullptr;
    std::uint64_t version = 0;
  };
  mutable std::map<std::string, FoundObject, std::less<>> findsActive_;
  mutable std::map<std::string, FoundObject, std::less<>> findsAny_;
  std::uint64_t findsVersion_ = 1;
};

}  // namespace dd::platform
