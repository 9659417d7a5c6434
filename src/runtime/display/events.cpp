/*
 * Keeps event listeners in priority order and runs them, for a single dispatcher or a whole
 * broadcast. A dispatcher owns its record list through a shared_ptr, while handles and the
 * program-wide broadcast lists hold weak pointers and so keep nothing alive. Adding a listener for
 * a broadcast type also enlists the dispatcher; removing its last one delists it. Dispatch works
 * on snapshots, because listeners may add, remove or destroy while they run; the removed flag and
 * a null owner tell the loops what has gone since.
 */
#include "runtime/display/events.h"

#include <algorithm>
#include <map>

#include "runtime/display/display_object.h"

namespace rt {

struct ListenerHandle::Record {
  uint64_t serial = 0;
  std::string type;
  bool capture = false;
  int priority = 0;
  Listener fn;
  bool removed = false;
};

struct ListenerHandle::Impl {
  EventDispatcher* owner = nullptr;
  // Kept sorted: priority descending, then registration order.
  std::vector<std::shared_ptr<Record>> records;
};

namespace {

uint64_t nextSerial() {
  static uint64_t serial = 0;
  return ++serial;
}

using ImplWeak = std::weak_ptr<ListenerHandle::Impl>;

// Per broadcast type, the dispatchers that listen, in the order they began to.
std::map<std::string, std::vector<ImplWeak>, std::less<>>& broadcastLists() {
  static std::map<std::string, std::vector<ImplWeak>, std::less<>> lists;
  return lists;
}

// Capture and non-capture listeners both count.
bool implListensTo(const ListenerHandle::Impl& impl, std::string_view type) {
  for (const auto& r : impl.records)
    if (!r->removed && r->type == type) return true;
  return false;
}

// A dispatcher already listed keeps its place, so a second listener changes neither the order nor
// the number of calls.
void enlistForBroadcast(const std::shared_ptr<ListenerHandle::Impl>& impl, std::string_view type) {
  auto& lists = broadcastLists();
  auto it = lists.find(type);
  if (it == lists.end()) it = lists.emplace(std::string(type), std::vector<ImplWeak>{}).first;
  auto& list = it->second;
  for (const auto& w : list)
    if (w.lock() == impl) return;
  // Drop expired entries now and then so the list does not grow without end.
  std::erase_if(list, [](const ImplWeak& w) { return w.expired(); });
  list.push_back(impl);
}

// Expects the record to be marked removed already, or the type would still count as listened to. A
// dispatcher that falls silent loses its place; listening again puts it at the end.
void delistIfSilent(const std::shared_ptr<ListenerHandle::Impl>& impl, std::string_view type) {
  if (!isBroadcastEvent(type) || implListensTo(*impl, type)) return;
  auto& lists = broadcastLists();
  auto it = lists.find(type);
  if (it == lists.end()) return;
  std::erase_if(it->second, [&](const ImplWeak& w) {
    auto s = w.lock();
    return !s || s == impl;
  });
}

void eraseRecord(const std::shared_ptr<ListenerHandle::Impl>& impl,
                 const std::shared_ptr<ListenerHandle::Record>& rec) {
  // A dispatch in progress still holds this record in its snapshot and skips it by this flag;
  // erasing it from the list alone would not stop it.
  rec->removed = true;
  std::erase(impl->records, rec);
  delistIfSilent(impl, rec->type);
}

}  // namespace

DisplayObject* Event::targetObject() const { return dynamic_cast<DisplayObject*>(target_); }
DisplayObject* Event::currentTargetObject() const { return dynamic_cast<DisplayObject*>(currentTarget_); }

void ListenerHandle::remove() {
  auto impl = owner_.lock();
  auto rec = record_.lock();
  if (!impl || !rec || rec->removed) return;
  eraseRecord(impl, rec);
}

bool ListenerHandle::active() const {
  auto impl = owner_.lock();
  auto rec = record_.lock();
  return impl && rec && !rec->removed;
}

EventDispatcher::EventDispatcher() : impl_(std::make_shared<ListenerHandle::Impl>()) { impl_->owner = this; }

EventDispatcher::~EventDispatcher() {
  // A running dispatch holds the impl itself and may outlast this object; the null owner tells it
  // to stop.
  impl_->owner = nullptr;
  for (auto& r : impl_->records) r->removed = true;
}

ListenerHandle EventDispatcher::addEventListener(std::string_view type, Listener listener, bool useCapture,
                                                 int priority) {
  auto rec = std::make_shared<ListenerHandle::Record>();
  rec->serial = nextSerial();
  rec->type = std::string(type);
  rec->capture = useCapture;
  rec->priority = priority;
  rec->fn = std::move(listener);
  // Stops at the first lower priority: with 5, 0, 0 in the list, a new 3 lands at index 1 and a
  // new 0 at the end.
  auto pos = std::find_if(impl_->records.begin(), impl_->records.end(),
                          [&](const auto& r) { return r->priority < priority; });
  impl_->records.insert(pos, rec);
  if (isBroadcastEvent(type)) enlistForBroadcast(impl_, type);
  return ListenerHandle(impl_, rec);
}

void EventDispatcher::removeEventListener(const ListenerHandle& handle) {
  auto rec = handle.record_.lock();
  // A handle from another dispatcher is ignored, as its record is not in this list.
  if (!rec || handle.owner_.lock() != impl_) return;
  if (!rec->removed) eraseRecord(impl_, rec);
}

void EventDispatcher::removeEventListeners(std::string_view type) {
  // eraseRecord shrinks the live vector, which would upset a loop over it, so the loop walks a
  // copy.
  auto copy = impl_->records;
  for (auto& r : copy)
    if (r->type == type) eraseRecord(impl_, r);
}

void EventDispatcher::removeAllEventListeners() {
  auto copy = impl_->records;
  for (auto& r : copy) eraseRecord(impl_, r);
}

bool EventDispatcher::hasEventListener(std::string_view type) const { return implListensTo(*impl_, type); }

// Capture listeners run only in the capturing phase, the others at the target and while bubbling.
// Without a match the event's phase and current target stay as they were.
void EventDispatcher::runListeners(Event& event, EventPhase phase) {
  // Keep the list alive even if a listener drops the last reference to us.
  auto impl = impl_;
  bool capture = phase == EventPhase::Capturing;
  std::vector<std::shared_ptr<ListenerHandle::Record>> snapshot;
  for (const auto& r : impl->records)
    if (r->type == event.type() && r->capture == capture) snapshot.push_back(r);
  if (snapshot.empty()) return;
  event.phase_ = phase;
  event.currentTarget_ = this;
  for (const auto& r : snapshot) {
    if (r->removed) continue;
    auto fn = r->fn;  // the listener may remove itself while running
    fn(event);
    if (event.stoppedImmediately_ || !impl->owner) break;
  }
}

bool EventDispatcher::dispatchEvent(Event& event) {
  event.target_ = this;
  event.stopped_ = event.stoppedImmediately_ = false;
  auto keep = weak_from_this().lock();
  runListeners(event, EventPhase::AtTarget);
  event.phase_ = EventPhase::None;
  event.currentTarget_ = nullptr;
  return !event.stopped_;
}

void EventDispatcher::broadcast(std::string_view type) {
  Event e(type, false);
  broadcast(e);
}

void EventDispatcher::broadcast(Event& prototype) {
  auto& lists = broadcastLists();
  auto it = lists.find(prototype.type());
  if (it == lists.end()) return;
  // Listeners may enlist or delist dispatchers meanwhile, which would invalidate iterators into
  // the live list. One enlisted now waits for the next broadcast.
  std::vector<ImplWeak> snapshot = it->second;
  for (const auto& w : snapshot) {
    auto impl = w.lock();
    if (!impl || !impl->owner) continue;
    EventDispatcher* owner = impl->owner;
    auto keep = owner->weak_from_this().lock();
    // The same event object goes to each dispatcher in turn, so data a listener changes in it is
    // seen by the later ones.
    Event& e = prototype;
    e.target_ = owner;
    // Stopping affects only the current dispatcher's remaining listeners; the next one starts
    // afresh.
    e.stopped_ = e.stoppedImmediately_ = false;
    owner->runListeners(e, EventPhase::AtTarget);
  }
  prototype.phase_ = EventPhase::None;
  prototype.target_ = prototype.currentTarget_ = nullptr;
}

}  // namespace rt
