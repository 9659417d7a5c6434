/*
 * Implements a dynamic value that is either plain data or a handle to a shared list or record,
 * together with its conversions, comparisons, copying and teardown. Containers sit behind shared
 * pointers, so a change made through one handle is seen through the others, and cycles are
 * possible. The graph walks here therefore track containers by identity. Reading a field or
 * element from the wrong kind yields a default Value, while the strict accessors and the modifying
 * calls throw rt::Error. Records keep insertion order and add a lookup index once they grow past a
 * threshold.
 */
#include "codec/value.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "runtime/error.h"
#include "runtime/numbers.h"

namespace codec {

// --- construction ----------------------------------------------------------

Value Value::integer(double d) {
  Value v(d);
  // The mark is set only for whole values up to 2 to the 53rd in magnitude, the range in which a
  // double holds every whole number exactly. Anything else, such as 2.5 or 1e300, stays an
  // ordinary number.
  v.fromInt_ = std::isfinite(d) && std::trunc(d) == d && std::fabs(d) <= 9007199254740992.0;
  return v;
}

Value Value::array() {
  Value v;
  v.kind_ = Kind::Array;
  v.ref_ = std::make_shared<List>();
  return v;
}

Value Value::array(std::initializer_list<Value> items) {
  Value v = array();
  // Elements of an initializer list are const and have to be copied; arrayOf moves its vector
  // instead and suits large lists.
  v.asList().items.assign(items.begin(), items.end());
  return v;
}

Value Value::arrayOf(std::vector<Value> items) {
  Value v = array();
  v.asList().items = std::move(items);
  return v;
}

Value Value::vector(std::string elementType, std::vector<Value> items) {
  Value v;
  v.kind_ = Kind::Vector;
  auto list = std::make_shared<List>();
  list->elementType = std::move(elementType);
  list->items = std::move(items);
  v.ref_ = std::move(list);
  return v;
}

Value Value::object() {
  Value v;
  v.kind_ = Kind::Object;
  v.ref_ = std::make_shared<Record>();
  return v;
}

Value Value::object(std::initializer_list<std::pair<std::string, Value>> fields) {
  Value v = object();
  Record& r = v.asRecord();
  // Going through set means a repeated name keeps its first position but ends with the last value.
  for (const auto& [k, f] : fields) r.set(k, f);
  return v;
}

Value Value::instance(std::string className) {
  Value v;
  v.kind_ = Kind::Instance;
  // The record is filled through its own typed pointer before being stored in ref_, which spares a
  // checked lookup.
  auto rec = std::make_shared<Record>();
  rec->className = std::move(className);
  v.ref_ = std::move(rec);
  return v;
}

// --- names and accessors ---------------------------------------------------

std::string Value::className() const {
  // The numeric case looks at the value alone, not at how it was made: 3.0 is an int, while
  // 2147483648, negative zero and NaN are Numbers.
  switch (kind_) {
    case Kind::Undefined: return "void";
    case Kind::Null: return "null";
    case Kind::Boolean: return "Boolean";
    case Kind::Number:
      // Whole numbers in the 32-bit range are ints to the runtime.
      if (std::trunc(num_) == num_ && num_ >= -2147483648.0 && num_ <= 2147483647.0 &&
          !(num_ == 0 && std::signbit(num_)))
        return "int";
      return "Number";
    case Kind::String: return "String";
    case Kind::Array: return "Array";
    case Kind::Vector: return "Vector.<" + asList().elementType + ">";
    case Kind::Object: return "Object";
    case Kind::Instance: return asRecord().className;
  }
  return "Object";
}

bool Value::asBool() const {
  if (kind_ != Kind::Boolean) throw rt::Error("value is not a Boolean");
  return bool_;
}

double Value::asNumber() const {
  if (kind_ != Kind::Number) throw rt::Error("value is not a number");
  return num_;
}

const std::string& Value::asString() const {
  if (kind_ != Kind::String) throw rt::Error("value is not a text");
  return std::get<std::string>(ref_);
}

// Const applies to the handle and not to what it refers to, so a const Value still hands out a
// list that can be changed. The reference stays valid only while some handle keeps the list alive.
List& Value::asList() const {
  if (!isList()) throw rt::Error("value is not an array");
  return *std::get<std::shared_ptr<List>>(ref_);
}

Record& Value::asRecord() const {
  if (!isRecord()) throw rt::Error("value is not an object");
  return *std::get<std::shared_ptr<Record>>(ref_);
}

// --- conversions -----------------------------------------------------------

bool Value::toBoolean() const {
  switch (kind_) {
    case Kind::Undefined:
    case Kind::Null: return false;
    case Kind::Boolean: return bool_;
    // NaN counts as false along with both zeros. For texts only emptiness matters, so "0" and
    // "false" are true, and containers are true even when they have no elements.
    case Kind::Number: return !(num_ == 0 || std::isnan(num_));
    case Kind::String: return !std::get<std::string>(ref_).empty();
    default: return true;
  }
}

double Value::toNumber() const {
  switch (kind_) {
    case Kind::Undefined: return std::numeric_limits<double>::quiet_NaN();
    case Kind::Null: return 0;
    case Kind::Boolean: return bool_ ? 1 : 0;
    case Kind::Number: return num_;
    case Kind::String: return textToNumber(std::get<std::string>(ref_));
    // Containers are not converted through their text, so even a list holding a single number
    // gives NaN.
    default: return std::numeric_limits<double>::quiet_NaN();
  }
}

int32_t Value::toInt32() const { return rt::toInt32(toNumber()); }

namespace {

// Lists being joined by toText, so that a list holding itself joins as ""
// there instead of recursing for ever.
thread_local std::unordered_set<const void*> g_joining;

}  // namespace

std::string Value::toText() const {
  switch (kind_) {
    case Kind::Undefined: return "undefined";
    case Kind::Null: return "null";
    case Kind::Boolean: return bool_ ? "true" : "false";
    case Kind::Number: return numberToText(num_);
    case Kind::String: return std::get<std::string>(ref_);
    case Kind::Array:
    case Kind::Vector: {
      const List& l = asList();
      // Registers the list before descending. For a list a holding 1 and a itself, the inner visit
      // returns nothing and the result is "1,".
      if (!g_joining.insert(&l).second) return "";
      std::string out;
      for (size_t i = 0; i < l.items.size(); ++i) {
        if (i) out += ',';
        if (!l.items[i].isAbsent()) out += l.items[i].toText();
      }
      // Removing the entry lets a list that occurs twice side by side be joined both times; only a
      // list inside itself is cut short.
      g_joining.erase(&l);
      return out;
    }
    case Kind::Object: return "[object Object]";
    case Kind::Instance: return "[object " + asRecord().className + "]";
  }
  return "";
}

// --- container access ------------------------------------------------------

size_t Value::size() const {
  if (isList()) return asList().size();
  if (isRecord()) return asRecord().size();
  return 0;
}

Value Value::get(std::string_view key) const {
  if (!isRecord()) return Value();
  return asRecord().get(key);
}

Value Value::element(size_t index) const {
  if (!isList()) return Value();
  return asList().get(index);
}

bool Value::has(std::string_view key) const { return isRecord() && asRecord().has(key); }

// The fallback replaces an absent value only. A field that is present but of another kind is
// returned as it is, and the typed variants below convert it.
Value Value::getOr(std::string_view key, Value fallback) const {
  Value v = get(key);
  return v.isAbsent() ? fallback : v;
}

// A present text that is not numeric gives NaN here and not the fallback, because toNumber runs on
// whatever was found.
double Value::numberOr(std::string_view key, double fallback) const {
  Value v = get(key);
  return v.isAbsent() ? fallback : v.toNumber();
}

int32_t Value::intOr(std::string_view key, int32_t fallback) const {
  Value v = get(key);
  return v.isAbsent() ? fallback : v.toInt32();
}

bool Value::boolOr(std::string_view key, bool fallback) const {
  Value v = get(key);
  return v.isAbsent() ? fallback : v.toBoolean();
}

std::string Value::textOr(std::string_view key, std::string fallback) const {
  Value v = get(key);
  return v.isAbsent() ? fallback : v.toText();
}

void Value::set(std::string key, Value v) const { asRecord().set(std::move(key), std::move(v)); }

// The limit itself is allowed: 268435456 passes and 268435457 throws.
size_t Value::checkedIndex(long long index) {
  // Index limit well below what memory could hold, so a stray huge index
  // fails clearly instead of trying to allocate.
  if (index < 0 || index > (1LL << 28)) throw rt::Error("array index out of range");
  return static_cast<size_t>(index);
}

void Value::setElement(size_t index, Value v) const { asList().set(index, std::move(v)); }

bool Value::remove(std::string_view key) const { return asRecord().remove(key); }

void Value::push(Value v) const { asList().push(std::move(v)); }

// Acts on the shared container, so other handles to it see it empty too. A plain value ends in
// asRecord and throws.
void Value::clear() const {
  if (isList()) {
    asList().items.clear();
  } else {
    asRecord().clear();
  }
}

// A size too large for long long turns negative in the cast and is refused by the lower bound
// check.
void Value::resize(size_t n) const { asList().items.resize(checkedIndex(static_cast<long long>(n))); }

// The container's address serves as its identity, which holds only while the container is alive.
// Plain values have none and give null.
const void* Value::identity() const {
  if (isList()) return std::get<std::shared_ptr<List>>(ref_).get();
  if (isRecord()) return std::get<std::shared_ptr<Record>>(ref_).get();
  return nullptr;
}

bool Value::sameObject(const Value& o) const {
  // If just one side is a container, its address is compared with null, so the answer is false.
  if (isReference() || o.isReference()) return identity() == o.identity();
  return strictEquals(*this, o);
}

// --- Record ----------------------------------------------------------------

const Value* Record::find(std::string_view key) const {
  // An index that is not empty covers every entry, so a miss in it is final. Small records have no
  // index and are scanned.
  if (!index_.empty()) {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
  }
  for (const auto& e : entries_)
    if (e.first == key) return &e.second;
  return nullptr;
}

Value* Record::find(std::string_view key) {
  return const_cast<Value*>(static_cast<const Record*>(this)->find(key));
}

// Tells the caller whether the key was already there: true when a value was replaced, false when
// an entry was added.
bool Record::put(std::string key, Value v) {
  if (Value* existing = find(key)) {
    *existing = std::move(v);
    return true;
  }
  set(std::move(key), std::move(v));
  return false;
}

Value& Record::set(std::string key, Value v) {
  // The lookup has to come before key is moved into the entry. Replacing in place keeps the
  // entry's position, so the index needs no update.
  if (Value* existing = find(key)) {
    *existing = std::move(v);
    return *existing;
  }
  entries_.emplace_back(std::move(key), std::move(v));
  // Once an index exists each append must extend it, or find would miss the new key. The entry
  // that takes the record past kIndexFrom triggers the first build, which includes that entry.
  if (!index_.empty()) {
    index_.emplace(entries_.back().first, entries_.size() - 1);
  } else if (entries_.size() > kIndexFrom) {
    rebuildIndex();
  }
  return entries_.back().second;
}

bool Record::remove(std::string_view key) {
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].first == key) {
      entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
      // Erasing shifts each later entry down by one, so the stored positions would be wrong. The
      // rebuild also drops the index once the record is small enough to scan.
      rebuildIndex();
      return true;
    }
  }
  return false;
}

void Record::clear() {
  entries_.clear();
  index_.clear();
}

void Record::rebuildIndex() {
  index_.clear();
  if (entries_.size() <= kIndexFrom) return;
  for (size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].first, i);
}

// --- comparisons -----------------------------------------------------------

bool strictEquals(const Value& a, const Value& b) {
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case Kind::Undefined:
    case Kind::Null: return true;
    case Kind::Boolean: return a.asBool() == b.asBool();
    case Kind::Number: return a.asNumber() == b.asNumber();
    case Kind::String: return a.asString() == b.asString();
    default: return a.identity() == b.identity();
  }
}

bool looseEquals(const Value& a, const Value& b) {
  if (a.isAbsent() && b.isAbsent()) return true;
  // Has to precede the numeric comparison, since toNumber turns null into 0 and null would then
  // equal 0.
  if (a.isAbsent() || b.isAbsent()) return false;
  if (a.kind() == b.kind()) return strictEquals(a, b);
  // A container never equals a plain value; neither side is converted to text. Plain kinds go on
  // to the numeric test, where true and "1" both give 1.
  if (a.isReference() || b.isReference()) return false;
  // Mixed plain kinds compare as numbers (Boolean as 0/1, text as read).
  return a.toNumber() == b.toNumber();
}

namespace {

struct DeepEq {
  std::unordered_map<const void*, const void*> seen;

  bool eq(const Value& a, const Value& b) {
    if (a.kind() != b.kind()) return false;
    if (!a.isReference()) {
      if (a.isNumber()) {
        double x = a.asNumber(), y = b.asNumber();
        // Unlike strictEquals, two NaNs match here, so a structure holding NaN can equal its own
        // copy.
        return x == y || (std::isnan(x) && std::isnan(y));
      }
      return strictEquals(a, b);
    }
    // The pair is recorded before its contents are compared. When a cycle leads back to it, the
    // pair is taken as equal and the recursion ends; a real difference is still found by the
    // comparison already under way.
    auto [it, fresh] = seen.emplace(a.identity(), b.identity());
    if (!fresh) return it->second == b.identity();
    if (a.isList()) {
      const List& la = a.asList();
      const List& lb = b.asList();
      if (la.elementType != lb.elementType || la.size() != lb.size()) return false;
      for (size_t i = 0; i < la.size(); ++i)
        if (!eq(la.items[i], lb.items[i])) return false;
      return true;
    }
    const Record& ra = a.asRecord();
    const Record& rb = b.asRecord();
    // Equal sizes plus every key of one side found in the other mean the same set of keys, since a
    // record holds a key once. Field order does not matter.
    if (ra.className != rb.className || ra.size() != rb.size()) return false;
    for (const auto& [k, v] : ra) {
      const Value* other = rb.find(k);
      if (!other || !eq(v, *other)) return false;
    }
    return true;
  }
};

}  // namespace

bool deepEquals(const Value& a, const Value& b) {
  DeepEq d;
  return d.eq(a, b);
}

// --- numbers and text ------------------------------------------------------

std::string numberToText(double d) {
  if (std::isnan(d)) return "NaN";
  if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
  // Catches negative zero as well, so its sign is lost in the text.
  if (d == 0) return "0";

  // Shortest digits that read back the same: 15 significant digits when
  // they suffice (then nothing shorter is missed), else 16, else 17.
  // Subnormals carry fewer digits, so those search from 1.
  char buf[40];
  // Most numbers stop at the first try. The sum of 0.1 and 0.2 needs all 17 digits,
  // 0.30000000000000004, while the smallest subnormal is already exact enough as 5e-324, which a
  // start at 15 would miss.
  int prec = std::fabs(d) < std::numeric_limits<double>::min() ? 1 : 15;
  for (; prec <= 17; ++prec) {
    std::snprintf(buf, sizeof buf, "%.*e", prec - 1, d);
    if (std::strtod(buf, nullptr) == d) break;
  }
  // buf: [-]D.DDDDe[+-]XX
  std::string s(buf);
  bool negative = s[0] == '-';
  if (negative) s.erase(0, 1);
  size_t epos = s.find('e');
  // Parses the signed exponent after the e; the digits before it are then gathered without the
  // point, and trailing zeros are dropped.
  int exp10 = std::atoi(s.c_str() + epos + 1);
  std::string digits;
  for (size_t i = 0; i < epos; ++i)
    if (s[i] != '.') digits += s[i];
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  const int k = static_cast<int>(digits.size());
  const int n = exp10 + 1;  // position of the decimal point
  std::string out;
  // A whole number padded with zeros: 1500 has digits 15 and n 4, so two zeros follow. The bound
  // of 21 lets 1e20 be written out in full, while 1e21 takes the exponent form.
  if (k <= n && n <= 21) {
    out = digits + std::string(static_cast<size_t>(n - k), '0');
  } else if (0 < n && n <= 21) {
    // The point falls among the digits: 12.5 has digits 125 and n 2, giving 12 and 5.
    out = digits.substr(0, static_cast<size_t>(n)) + "." + digits.substr(static_cast<size_t>(n));
  } else if (-6 < n && n <= 0) {
    // Small fractions get leading zeros: for 0.000001 n is -5, so five zeros stand before the 1.
    // At 1e-7 n is -6 and the exponent form takes over.
    out = "0." + std::string(static_cast<size_t>(-n), '0') + digits;
  } else {
    out = digits.substr(0, 1);
    if (k > 1) out += "." + digits.substr(1);
    int e = n - 1;
    out += e >= 0 ? "e+" : "e-";
    out += std::to_string(e >= 0 ? e : -e);
  }
  return negative ? "-" + out : out;
}

namespace {

bool isSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

double textToNumber(std::string_view s) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  size_t b = 0, e = s.size();
  while (b < e && isSpace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && isSpace(static_cast<unsigned char>(s[e - 1]))) --e;
  s = s.substr(b, e - b);
  // Text made up only of white space reads as 0, not as NaN.
  if (s.empty()) return 0;

  // Hexadecimal takes no sign, because the prefix must come first: "0x1F" gives 31, but "-0x1F"
  // goes on to the decimal check and fails at the x.
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    double v = 0;
    for (size_t i = 2; i < s.size(); ++i) {
      char c = s[i];
      int d;
      if (c >= '0' && c <= '9') d = c - '0';
      else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
      else return nan;
      v = v * 16 + d;
    }
    return v;
  }

  size_t i = 0;
  bool negative = false;
  // The sign is taken off here and applied at the end, so "-0" still gives negative zero.
  if (s[0] == '+' || s[0] == '-') {
    negative = s[0] == '-';
    i = 1;
  }
  if (s.substr(i) == "Infinity")
    return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();

  // Validate a decimal literal: digits [. digits] [e [+-] digits], with at
  // least one digit in the mantissa.
  size_t start = i;
  size_t mantissaDigits = 0;
  while (i < s.size() && isDigit(s[i])) ++i, ++mantissaDigits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && isDigit(s[i])) ++i, ++mantissaDigits;
  }
  // Accepts "5." and ".5" but not a lone point.
  if (mantissaDigits == 0) return nan;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t expDigits = 0;
    while (i < s.size() && isDigit(s[i])) ++i, ++expDigits;
    if (expDigits == 0) return nan;
  }
  // The whole text must have been consumed. Checking the form first matters because strtod would
  // accept a valid prefix, and also spellings such as "inf" or "nan".
  if (i != s.size()) return nan;
  // strtod needs a terminating zero, which a string_view does not promise, hence the copy.
  std::string text(s.substr(start));
  double v = std::strtod(text.c_str(), nullptr);
  return negative ? -v : v;
}

// --- deep copy -------------------------------------------------------------

namespace {

struct Copier {
  // Maps each source container to its copy, so one that is shared stays shared in the result and
  // is not duplicated.
  std::unordered_map<const void*, Value> done;

  Value copy(const Value& v) {
    if (!v.isReference()) return v;
    auto it = done.find(v.identity());
    if (it != done.end()) return it->second;
    if (v.isList()) {
      const List& src = v.asList();
      Value out = v.isVector() ? Value::vector(src.elementType) : Value::array();
      // The copy is entered while still empty, so a cycle back to the source finds it. Filling it
      // through dst afterwards reaches the same container.
      done.emplace(v.identity(), out);
      List& dst = out.asList();
      dst.items.reserve(src.items.size());
      for (const Value& item : src.items) dst.items.push_back(copy(item));
      return out;
    }
    // Plain objects and instances both come out as plain objects; className is not carried over.
    Value out = Value::object();
    done.emplace(v.identity(), out);
    Record& dst = out.asRecord();
    const Record& src = v.asRecord();
    dst.reserve(src.size());
    for (const auto& [k, item] : src) dst.set(k, copy(item));
    return out;
  }
};

}  // namespace

Value deepCopy(const Value& v) {
  Copier c;
  return c.copy(v);
}

std::vector<Value> reachableContainers(const Value& root) {
  // Iterative, so no nesting depth can overflow the stack.
  std::vector<Value> pending{root};
  std::vector<Value> found;
  std::unordered_set<const void*> seen;
  while (!pending.empty()) {
    // Moved out before the pop, because the pushes below may reallocate pending and a reference
    // into it would dangle.
    Value v = std::move(pending.back());
    pending.pop_back();
    if (!v.isReference() || !seen.insert(v.identity()).second) continue;
    if (v.isList()) {
      for (const Value& item : v.asList().items) pending.push_back(item);
    } else {
      for (const auto& entry : v.asRecord()) pending.push_back(entry.second);
    }
    // The result holds a handle to each container, root first, which keeps them all alive for as
    // long as the caller keeps the vector.
    found.push_back(std::move(v));
  }
  return found;
}

// Emptying each container breaks cycles of shared pointers that would otherwise never be freed. It
// affects everyone who still holds one of these containers, so it is meant for trees the caller
// owns.
void clearTree(const Value& root) {
  // Collect first, then clear, so clearing never frees a container that is
  // still to be visited.
  for (const Value& v : reachableContainers(root)) v.clear();
}

}  // namespace codec
