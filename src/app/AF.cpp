/*
 * Implements the value-level helpers: ids, list and number utilities, random draws and debug
 * texts. Most are pure functions, but ids, random pools and the random source live in
 * function-local statics that last for the whole run. Every draw made here goes through one
 * replaceable source, so scripting that source makes ids' random part, pools and shuffles
 * repeatable. Invalid input is answered with NaN, false or no action rather than an exception.
 */
#include "app/AF.h"

#include <cmath>
#include <limits>
#include <map>
#include <utility>

#include "codec/json.h"
#include "runtime/clock.h"
#include "runtime/numbers.h"
#include "runtime/open_address.h"
#include "runtime/trace.h"

namespace {

std::function<double()>& randomSource() {
  static std::function<double()> source = [] { return rt::random(); };
  return source;
}

double random01() { return randomSource()(); }

// Lower-case base 36 without leading zeros; zero is "0".
std::string toBase36(int64_t value) {
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  bool negative = value < 0;
  // Negating in unsigned arithmetic keeps the lowest int64_t value correct, where a signed
  // negation would overflow.
  uint64_t rest = negative ? uint64_t(0) - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  std::string out;
  // The body runs at least once, so zero still yields a digit. 71 gives 'z' (35), then '1' in
  // front: "1z".
  do {
    out.insert(out.begin(), kDigits[rest % 36]);
    rest /= 36;
  } while (rest != 0);
  if (negative) out.insert(out.begin(), '-');
  return out;
}

// The flag lets the first id carry counter 0; later ones increment before use.
struct IdState {
  bool started = false;
  int64_t counter = 0;
};

IdState& idState() {
  static IdState state;
  return state;
}

struct RandomPool {
  std::vector<double> numbers;       // given out from the back
  std::optional<double> lastGiven;   // what the previous pool gave out last
};

// One pool for each n. The key must never be NaN, which would break the map's ordering;
// takeRandomNumber rejects it beforehand.
std::map<double, RandomPool>& randomPools() {
  static std::map<double, RandomPool> pools;
  return pools;
}

// A pool is held in memory whole; this many numbers is 128 MB.
constexpr double kMaxRandomPool = 16777216;

void refill(RandomPool& pool, double n) {
  // One uniform random order of 0 .. n-1 (Fisher-Yates: linear, where
  // picking and erasing was quadratic).
  const auto count = static_cast<size_t>(n);
  pool.numbers.resize(count);
  for (size_t i = 0; i < count; ++i) pool.numbers[i] = static_cast<double>(i);
  for (size_t i = count; i > 1; --i) {
    auto j = static_cast<size_t>(random01() * static_cast<double>(i));
    // Guards against a scripted source that returns 1, which would index past the unshuffled part.
    if (j >= i) j = i - 1;
    std::swap(pool.numbers[i - 1], pool.numbers[j]);
  }
  // The back comes out first; keep it from repeating the previous pool's last.
  if (pool.lastGiven && pool.numbers.back() == *pool.lastGiven) {
    // The repeated number moves to the front and so comes out last. After a pool ending in 0, {1,
    // 2, 0} becomes {0, 2, 1} and gives 1 first. With n = 1 the swap changes nothing and 0
    // repeats.
    std::swap(pool.numbers.front(), pool.numbers.back());
  }
  // Numbers leave from the back, so the front is this pool's last one. It must be read after the
  // swap above.
  pool.lastGiven = pool.numbers.front();
}

// Recursive calls pass an empty name and a non-empty tabSpace, so only the outermost call prints a
// heading and its closing brace. The path holds the containers from the root down to this value.
void printTree(const codec::Value& value, std::string_view name, const std::string& tabSpace,
               std::vector<const void*>& path) {
  bool opened = false;
  if (!name.empty()) {
    rt::trace(std::string(name) + "=" + value.className() + "{");
    opened = true;
  } else if (tabSpace.empty()) {
    rt::trace(value.toText() + "=" + value.className() + "{");
    opened = true;
  }

  auto nested = [](const codec::Value& v) { return v.isObject() || v.isList(); };
  // A container already on the way down is not entered again, so a cycle
  // prints once instead of forever.
  auto descend = [&](const codec::Value& child) {
    const void* id = child.identity();
    for (const void* p : path) {
      if (p == id) return;
    }
    path.push_back(id);
    printTree(child, "", tabSpace + "  ", path);
    // Popping on the way out means only ancestors are skipped; a container shared by two branches
    // is printed in both.
    path.pop_back();
  };

  const std::string indent = tabSpace + "   ";
  if (value.isObject()) {
    for (const auto& [key, child] : value.asRecord()) {
      if (nested(child)) {
        rt::trace(indent + key + "=" + child.className());
        descend(child);
      } else {
        rt::trace(indent + key + "=" + child.toText());
      }
    }
  } else if (value.isList()) {
    const codec::List& list = value.asList();
    for (size_t i = 0; i < list.size(); ++i) {
      codec::Value element = list.get(i);
      rt::trace(indent + std::to_string(i) + "=" + element.toText());
      if (nested(element)) descend(element);
    }
  } else {
    rt::trace("not array, object or vector");
  }

  if (opened) rt::trace("}");
}

}  // namespace

// --- identifiers, classes and copies ---------------------------------------

std::string AF::getUniqueID() {
  IdState& state = idState();
  if (state.started) {
    ++state.counter;
  } else {
    state.started = true;
    state.counter = 0;
  }
  int64_t time = rt::unixMilliseconds();
  // Draws below 1 give 0 to 2147483646.
  auto random = static_cast<int64_t>(random01() * 2147483647.0);
  std::string id = toBase36(time) + "-" + toBase36(state.counter) + "-" + toBase36(random);
  for (char& c : id) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return id;
}

codec::Value AF::getObjectCopy(const codec::Value& value) { return codec::deepCopy(value); }

bool AF::anyNull(const codec::Value& list) {
  if (!list.isList()) return false;
  for (const codec::Value& element : list.asList()) {
    if (element.isAbsent()) return true;
  }
  return false;
}

bool AF::anyNull(std::initializer_list<const void*> pointers) {
  for (const void* p : pointers) {
    if (!p) return true;
  }
  return false;
}

// --- numbers ----------------------------------------------------------------

double AF::getRoundedNumber(double n, int32_t decimalPlaces) {
  // Scales, rounds and scales back: 1.25 to one place is 12.5, then 13, then 1.3. Negative places
  // round to tens, hundreds and so on.
  double p = std::pow(10.0, decimalPlaces);
  return rt::roundHalfUp(n * p) / p;
}

// Rounds the count of steps, then multiplies back: -25 by 10 is -2.5 steps, which becomes -2 and
// gives -20.
double AF::round(double n, double roundTo) { return rt::roundHalfUp(n / roundTo) * roundTo; }

double AF::roundByResolution(double n, double resolution) {
  return rt::roundHalfUp(n / resolution) * resolution;
}

double AF::roundByResolutionFixed(double n, double resolution) {
  // 0.3 by 0.1 first gives 0.30000000000000004; scaled by 10000000 and rounded it is 3000000,
  // which divides back to 0.3.
  return rt::roundHalfUp(roundByResolution(n, resolution) * roundErrorFix) / roundErrorFix;
}

double AF::takeRandomNumber(double n) {
  // Written as !(n >= 1) so that NaN fails too, since every comparison with NaN is false.
  if (!(n >= 1) || !std::isfinite(n) || n != std::floor(n)) return std::numeric_limits<double>::quiet_NaN();
  if (n > kMaxRandomPool) {
    rt::trace("error: takeRandomNumber: a pool of " + codec::numberToText(n) + " numbers is too large to hold");
    return std::numeric_limits<double>::quiet_NaN();
  }
  RandomPool& pool = randomPools()[n];
  if (pool.numbers.empty()) refill(pool, n);
  double next = pool.numbers.back();
  pool.numbers.pop_back();
  return next;
}

// Linear between the ends: 5 and 10 with a draw of 0.5 give 7.5. A min above max works as well.
double AF::randomMinMax(double min, double max) { return min + (max - min) * random01(); }

void AF::shuffleArray(const codec::Value& list) {
  if (!list.isList()) return;
  // A reference to the list's own storage, so the caller sees the new order even though the
  // parameter is const.
  std::vector<codec::Value>& items = list.asList().items;
  for (size_t i = items.size(); i > 1; --i) {
    auto j = static_cast<size_t>(random01() * static_cast<double>(i));
    if (j >= i) j = i - 1;
    std::swap(items[i - 1], items[j]);
  }
}

double AF::findElementIndex(const codec::Value& list, const codec::Value& element) {
  if (list.isList()) {
    const codec::List& items = list.asList();
    for (size_t i = 0; i < items.size(); ++i) {
      if (codec::looseEquals(items.get(i), element)) return static_cast<double>(i);
    }
  }
  // Callers must test this with std::isnan, as NaN never equals itself.
  return std::numeric_limits<double>::quiet_NaN();
}

// --- debug texts ------------------------------------------------------------

void AF::printObjectTree(const codec::Value& value, std::string_view name, std::string_view tabSpace) {
  std::vector<const void*> path;
  // Puts the root on the path, so that a child pointing back to it is not entered again.
  if (value.isReference()) path.push_back(value.identity());
  printTree(value, name, std::string(tabSpace), path);
}

std::string AF::getJSON(const codec::Value& value) { return codec::writeJson(value); }

std::string AF::getSymbolString(int32_t count, std::string_view symbol) {
  std::string out;
  for (int32_t i = 0; i < count; ++i) out += symbol;
  return out;
}

std::string AF::getTuple(int32_t n) {
  static const std::map<int32_t, std::string_view> kWords = {
      {1, "single"},   {2, "double"},    {3, "triple"},     {4, "quadruple"}, {5, "pentuple"},
      {6, "hextuple"}, {7, "septuple"},  {8, "octuple"},    {9, "nonuple"},   {10, "decuple"},
      {11, "undecuple"}, {12, "duodecuple"}, {100, "centuple"}};
  auto found = kWords.find(n);
  // Numbers without a word fall through to digits: 13 gives "13-tuple".
  if (found != kWords.end()) return std::string(found->second);
  return std::to_string(n) + "-tuple";
}

// Change of base: 100 in base 10 gives 2. Zero gives minus infinity for bases above 1, a negative
// value NaN.
double AF::getLogX(double value, double base) { return std::log(value) / std::log(base); }

// --- source of chance ---------------------------------------------

void AF::setRandom(std::function<double()> random) {
  if (random) randomSource() = std::move(random);
  else randomSource() = [] { return rt::random(); };
}

void AF::resetStateForTests() {
  // The random source is left as set; only setRandom with an empty function restores the default.
  idState() = IdState{};
  randomPools().clear();
  clearDebugDrawings();
}

void AF::openURL(std::string_view url) { rt::openAddress(url); }
