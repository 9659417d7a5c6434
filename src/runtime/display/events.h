// Events of the display tree: the event records, listener lists with
// priorities, and the broadcast of frame and focus events to every object
// that listens, on the stage or not.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

class EventDispatcher;
class DisplayObject;

enum class EventPhase { None = 0, Capturing = 1, AtTarget = 2, Bubbling = 3 };

class Event {
 public:
  static constexpr std::string_view ENTER_FRAME = "enterFrame";
  static constexpr std::string_view ADDED = "added";
  static constexpr std::string_view REMOVED = "removed";
  static constexpr std::string_view ADDED_TO_STAGE = "addedToStage";
  static constexpr std::string_view REMOVED_FROM_STAGE = "removedFromStage";
  static constexpr std::string_view ACTIVATE = "activate";
  static constexpr std::string_view DEACTIVATE = "deactivate";
  static constexpr std::string_view CHANGE = "change";
  static constexpr std::string_view RESIZE = "resize";
  static constexpr std::string_view MOUSE_LEAVE = "mouseLeave";
  static constexpr std::string_view COMPLETE = "complete";
  // Horizontal swipes; the touch-point input mode never produces them.
  static constexpr std::string_view GESTURE_SWIPE = "gestureSwipe";

  explicit Event(std::string_view type, bool bubbles = false) : type_(type), bubbles_(bubbles) {}
  virtual ~Event() = default;
  Event(const Event&) = default;
  Event& operator=(const Event&) = default;

  const std::string& type() const { return type_; }
  bool bubbles() const { return bubbles_; }
  EventPhase eventPhase() const { return phase_; }
  // Valid while the event is being dispatched.
  EventDispatcher* target() const { return target_; }
  EventDispatcher* currentTarget() const { return currentTarget_; }
  // The target or current target as a display object, or null.
  DisplayObject* targetObject() const;
  DisplayObject* currentTargetObject() const;

  // The listeners of the current object still run; no further object is reached.
  void stopPropagation() { stopped_ = true; }
  // No further listener runs, not even on the current object.
  void stopImmediatePropagation() { stopped_ = stoppedImmediately_ = true; }
  bool propagationStopped() const { return stopped_; }

  template <class T>
  T* as() { return dynamic_cast<T*>(this); }
  template <class T>
  const T* as() const { return dynamic_cast<const T*>(this); }

 private:
  friend class EventDispatcher;
  friend class DisplayObject;
  std::string type_;
  bool bubbles_ = false;
  EventPhase phase_ = EventPhase::None;
  EventDispatcher* target_ = nullptr;
  EventDispatcher* currentTarget_ = nullptr;
  bool stopped_ = false;
  bool stoppedImmediately_ = false;
};

class MouseEvent : public Event {
 public:
  static constexpr std::string_view MOUSE_DOWN = "mouseDown";
  static constexpr std::string_view MOUSE_UP = "mouseUp";
  static constexpr std::string_view CLICK = "click";
  static constexpr std::string_view MOUSE_OVER = "mouseOver";
  static constexpr std::string_view MOUSE_OUT = "mouseOut";
  static constexpr std::string_view ROLL_OVER = "rollOver";
  static constexpr std::string_view ROLL_OUT = "rollOut";
  static constexpr std::string_view MOUSE_MOVE = "mouseMove";

  explicit MouseEvent(std::string_view type, bool bubbles = true) : Event(type, bubbles) {}

  double stageX = 0, stageY = 0;
  // The pointer in the coordinates of the target.
  double localX = 0, localY = 0;
  bool ctrlKey = false, shiftKey = false, altKey = false;
  bool buttonDown = false;
  // mouseOver / rollOver: the object the pointer left; mouseOut / rollOut: the one it entered.
  DisplayObject* relatedObject = nullptr;
};

class KeyboardEvent : public Event {
 public:
  static constexpr std::string_view KEY_DOWN = "keyDown";
  static constexpr std::string_view KEY_UP = "keyUp";

  explicit KeyboardEvent(std::string_view type, bool bubbles = true) : Event(type, bubbles) {}

  uint32_t keyCode = 0;
  // The character the key produced, 0 for none.
  uint32_t charCode = 0;
  bool ctrlKey = false, shiftKey = false, altKey = false;
};

// A swipe (Event::GESTURE_SWIPE): offsetX is -1, 0 or +1 for its horizontal direction.
class TransformGestureEvent : public Event {
 public:
  explicit TransformGestureEvent(std::string_view type, bool bubbles = true) : Event(type, bubbles) {}
  double offsetX = 0, offsetY = 0;
};

// Typed text for input fields: one or more characters, UTF-8.
class TextEvent : public Event {
 public:
  static constexpr std::string_view TEXT_INPUT = "textInput";
  explicit TextEvent(std::string_view type, std::string text_ = {}, bool bubbles = true)
      : Event(type, bubbles), text(std::move(text_)) {}
  std::string text;
};

using Listener = std::function<void(Event&)>;

// Removes the listener it was returned for; copies refer to the same listener.
// Removing twice, or after the dispatcher is gone, does nothing.
class ListenerHandle {
 public:
  ListenerHandle() = default;
  void remove();
  // True while the listener is registered.
  bool active() const;
  explicit operator bool() const { return active(); }

  // Opaque: the listener and the list it is in.
  struct Record;
  struct Impl;

 private:
  friend class EventDispatcher;
  ListenerHandle(std::weak_ptr<Impl> owner, std::weak_ptr<Record> record)
      : owner_(std::move(owner)), record_(std::move(record)) {}
  std::weak_ptr<Impl> owner_;
  std::weak_ptr<Record> record_;
};

// A listener that lives as long as its owner: it removes itself when it
// goes, so owners need no removal in their destructors. Move-only.
class ScopedListener {
 public:
  ScopedListener() = default;
  ScopedListener(ListenerHandle handle) : handle_(std::move(handle)) {}  // NOLINT: taking a handle is the point
  ScopedListener& operator=(ListenerHandle handle) {
    handle_.remove();
    handle_ = std::move(handle);
    return *this;
  }
  ScopedListener(ScopedListener&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  ScopedListener& operator=(ScopedListener&& other) noexcept {
    if (this != &other) {
      handle_.remove();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  ScopedListener(const ScopedListener&) = delete;
  ScopedListener& operator=(const ScopedListener&) = delete;
  ~ScopedListener() { handle_.remove(); }

  void remove() { handle_.remove(); }
  bool active() const { return handle_.active(); }
  explicit operator bool() const { return active(); }

 private:
  ListenerHandle handle_;
};

class EventDispatcher : public std::enable_shared_from_this<EventDispatcher> {
 public:
  EventDispatcher();
  virtual ~EventDispatcher();
  EventDispatcher(const EventDispatcher&) = delete;
  EventDispatcher& operator=(const EventDispatcher&) = delete;

  // Higher priorities run first; equal priorities in registration order. A
  // listener added while an event is being dispatched to this object first
  // runs for the next event; one removed meanwhile does not run again.
  ListenerHandle addEventListener(std::string_view type, Listener listener, bool useCapture = false,
                                  int priority = 0);
  // Typed convenience: the listener gets the event as T; events of another
  // class do not reach it.
  template <class T, class F>
  ListenerHandle on(std::string_view type, F&& fn, bool useCapture = false, int priority = 0) {
    return addEventListener(
        type,
        [f = std::forward<F>(fn)](Event& e) mutable {
          if (T* t = dynamic_cast<T*>(&e)) f(*t);
        },
        useCapture, priority);
  }
  void removeEventListener(const ListenerHandle& handle);
  // Removes every listener of a type (both phases).
  void removeEventListeners(std::string_view type);
  void removeAllEventListeners();
  bool hasEventListener(std::string_view type) const;

  // Dispatches the event at this object. Display objects propagate it
  // through their ancestors (capture, target, bubble); a plain dispatcher
  // only runs its own listeners. Returns false when propagation was stopped.
  virtual bool dispatchEvent(Event& event);

  // Sends a broadcast event (enterFrame, activate, deactivate) to every
  // dispatcher that listens for it, in the order in which they first began
  // to listen; each gets the event as its own target.
  static void broadcast(std::string_view type);
  static void broadcast(Event& prototype);

 protected:
  // Runs this object's listeners of the event's type for its phase.
  void runListeners(Event& event, EventPhase phase);

 private:
  friend class ListenerHandle;
  std::shared_ptr<ListenerHandle::Impl> impl_;
};

inline bool isBroadcastEvent(std::string_view type) {
  return type == Event::ENTER_FRAME || type == Event::ACTIVATE || type == Event::DEACTIVATE;
}

}  // namespace rt
