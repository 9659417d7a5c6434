// The dynamic data value that level data, save data and option records are
// made of: absent (undefined), null, Boolean, number, text, array, typed
// vector, record and class instance.
//
// Arrays, vectors, records and instances have shared identity: copying a
// Value copies a reference, so every holder sees later changes, exactly as
// the game's data code expects. Use deepCopy() for an independent tree.
//
// Truthiness, loose and strict equality and the number/text conversions are
// defined here once; every layer uses these instead of its own rules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace codec {

class Value;
class List;
class Record;

enum class Kind : uint8_t {
  Undefined,  // absent: a missing key, a hole, an unset field
  Null,
  Boolean,
  Number,
  String,
  Array,     // List without element type
  Vector,    // List with an element type
  Object,    // plain record
  Instance,  // record with a class name
};

class Value {
 public:
  // --- construction ---------------------------------------------------
  Value() = default;                      // undefined
  Value(std::nullptr_t) : kind_(Kind::Null) {}
  Value(bool b) : kind_(Kind::Boolean), bool_(b) {}
  Value(double d) : kind_(Kind::Number), num_(d) {}
  Value(float f) : Value(static_cast<double>(f)) {}
  // Integers remember that they are whole so that the AMF3 writer can pick
  // its integer form.
  template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>)
  Value(T n) : kind_(Kind::Number), fromInt_(true), num_(static_cast<double>(n)) {}
  Value(const char* s) : kind_(Kind::String), ref_(std::string(s ? s : "")) {}
  Value(std::string s) : kind_(Kind::String), ref_(std::move(s)) {}
  Value(std::string_view s) : kind_(Kind::String), ref_(std::string(s)) {}

  static Value undefined() { return Value(); }
  static Value null() { return Value(nullptr); }
  // A number written as an integer if it is whole (used by readers).
  static Value integer(double d);

  static Value array();
  static Value array(std::initializer_list<Value> items);
  static Value arrayOf(std::vector<Value> items);
  // A typed vector; elementType names the declared type ("Number", "int",
  // "String", a class name).
  static Value vector(std::string elementType, std::vector<Value> items = {});
  static Value object();
  static Value object(std::initializer_list<std::pair<std::string, Value>> fields);
  static Value instance(std::string className);

  // --- kind tests -----------------------------------------------------
  Kind kind() const { return kind_; }
  bool isUndefined() const { return kind_ == Kind::Undefined; }
  bool isNull() const { return kind_ == Kind::Null; }
  // Null or undefined: what "missing" means everywhere in the data code.
  bool isAbsent() const { return kind_ == Kind::Undefined || kind_ == Kind::Null; }
  bool isBoolean() const { return kind_ == Kind::Boolean; }
  bool isNumber() const { return kind_ == Kind::Number; }
  // A number made from an integer type (or read from an integer encoding).
  bool isInt() const { return kind_ == Kind::Number && fromInt_; }
  bool isString() const { return kind_ == Kind::String; }
  bool isArray() const { return kind_ == Kind::Array; }
  bool isVector() const { return kind_ == Kind::Vector; }
  bool isList() const { return kind_ == Kind::Array || kind_ == Kind::Vector; }
  bool isObject() const { return kind_ == Kind::Object; }
  bool isInstance() const { return kind_ == Kind::Instance; }
  bool isRecord() const { return kind_ == Kind::Object || kind_ == Kind::Instance; }
  // Plain record or plain array: the containers a data pool can enter.
  bool isContainer() const { return kind_ == Kind::Object || kind_ == Kind::Array; }
  bool isReference() const { return isList() || isRecord(); }

  // Class name as the runtime's class lookup gives it: "Object", "Array",
  // "Vector.<T>", "Number", "int", "String", "Boolean", "null", "void", or
  // an instance's class name.
  std::string className() const;

  // --- strict accessors (throw rt::Error on the wrong kind) ------------
  bool asBool() const;
  double asNumber() const;
  const std::string& asString() const;
  List& asList() const;
  Record& asRecord() const;

  // --- conversions as the game's dynamic code applies them -------------
  bool toBoolean() const;      // truthiness
  double toNumber() const;     // NaN for what does not read as a number
  int32_t toInt32() const;     // toNumber, cut towards zero, wrapped to 32 bits
  std::string toText() const;  // "undefined", "null", "true", "1.5", "a,b", "[object Object]"

  // --- container access -------------------------------------------------
  // Element count of a list, field count of a record, 0 otherwise.
  size_t size() const;
  bool empty() const { return size() == 0; }

  // Record field, or undefined when the key is missing or this is no record.
  Value get(std::string_view key) const;
  Value get(const char* key) const { return get(std::string_view(key)); }
  Value get(const std::string& key) const { return get(std::string_view(key)); }
  // List element, or undefined past the end, below 0 or when this is no list.
  template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
  Value get(T index) const {
    if constexpr (std::is_signed_v<T>) {
      if (index < 0) return Value();
    }
    return element(static_cast<size_t>(index));
  }
  template <class K>
  Value operator[](const K& key) const {
    return get(key);
  }

  // True when the record holds the key (whatever its value, undefined too).
  bool has(std::string_view key) const;

  // "A missing or null key takes its default": the field when it is
  // present and not null, else the default. The typed forms convert a
  // present field the way an assignment to a typed variable would.
  Value getOr(std::string_view key, Value fallback) const;
  double numberOr(std::string_view key, double fallback) const;
  int32_t intOr(std::string_view key, int32_t fallback) const;
  bool boolOr(std::string_view key, bool fallback) const;
  std::string textOr(std::string_view key, std::string fallback) const;

  // Writers; throw rt::Error when this is not a record / list.
  void set(std::string key, Value v) const;
  void set(const char* key, Value v) const { set(std::string(key), std::move(v)); }
  // Grows the list with holes (undefined) up to the index.
  template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
  void set(T index, Value v) const {
    setElement(checkedIndex(static_cast<long long>(index)), std::move(v));
  }
  bool remove(std::string_view key) const;
  void push(Value v) const;
  void clear() const;             // empties a list or record in place
  void resize(size_t n) const;    // list only

  // Same object (for references) or strictly equal (for the rest).
  bool sameObject(const Value& o) const;
  // Identity of a shared container, null for plain values.
  const void* identity() const;

 private:
  Value element(size_t index) const;
  void setElement(size_t index, Value v) const;
  static size_t checkedIndex(long long index);

  using Payload = std::variant<std::monostate, std::string, std::shared_ptr<List>, std::shared_ptr<Record>>;
  Kind kind_ = Kind::Undefined;
  bool fromInt_ = false;
  bool bool_ = false;
  double num_ = 0;
  Payload ref_;
};

// An array or typed vector. Elements past the end read as undefined.
class List {
 public:
  std::vector<Value> items;
  std::string elementType;  // empty for a plain array

  size_t size() const { return items.size(); }
  Value get(size_t i) const { return i < items.size() ? items[i] : Value(); }
  void set(size_t i, Value v) {
    if (i >= items.size()) items.resize(i + 1);
    items[i] = std::move(v);
  }
  void push(Value v) { items.push_back(std::move(v)); }
  auto begin() { return items.begin(); }
  auto end() { return items.end(); }
  auto begin() const { return items.begin(); }
  auto end() const { return items.end(); }
};

// Text keys to values. Keys keep the order in which they were first set
// (the order carries no meaning, but a fixed one keeps output stable).
class Record {
 public:
  using Entry = std::pair<std::string, Value>;

  std::string className;  // empty for a plain record

  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  const Value* find(std::string_view key) const;
  Value* find(std::string_view key);
  bool has(std::string_view key) const { return find(key) != nullptr; }
  Value get(std::string_view key) const {
    const Value* v = find(key);
    return v ? *v : Value();
  }
  // Sets or adds; returns the stored value.
  Value& set(std::string key, Value v);
  // The same, telling whether an earlier value of the key was replaced.
  bool put(std::string key, Value v);
  bool remove(std::string_view key);
  void clear();
  void reserve(size_t n) { entries_.reserve(n); }

  auto begin() { return entries_.begin(); }
  auto end() { return entries_.end(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

 private:
  static constexpr size_t kIndexFrom = 16;
  void rebuildIndex();
  std::vector<Entry> entries_;
  std::map<std::string, size_t, std::less<>> index_;  // only for large records
};

// --- comparisons ---------------------------------------------------------

// ===: same kind and value; numbers by value (NaN unequal); containers by
// identity; null and undefined unequal to each other.
bool strictEquals(const Value& a, const Value& b);
// ==: null equals undefined; a number equals a text that reads as that
// number; a Boolean compares as 0 or 1; containers equal only themselves.
bool looseEquals(const Value& a, const Value& b);
// Structural equality of two trees (for tests and tools); containers are
// equal when their kinds, types and contents are. Cycles are handled.
bool deepEquals(const Value& a, const Value& b);

// --- conversions of plain values -----------------------------------------

// The shortest text that reads back as the same number, in the runtime's
// number format: "1", "-0.5", "1e+21", "1.5e-7", "NaN", "Infinity".
std::string numberToText(double d);
// Reads a text the way the runtime's Number() conversion does: surrounding
// white space is skipped, the empty text is 0, "0x" starts hex, "Infinity"
// is allowed; anything else that is not a decimal number gives NaN.
double textToNumber(std::string_view s);

// An independent copy of the tree: records and lists are copied to any
// depth; a container reached twice is one copy reached twice, a cycle stays
// a cycle; class instances come back as plain records (class identity is not
// carried); typed vectors keep their element type.
Value deepCopy(const Value& v);

// Every list and record reachable from root, each once, root first.
std::vector<Value> reachableContainers(const Value& root);

// Empties every list and record reachable from v, in place. Containers
// are reference-counted, so a tree with a cycle is only released once
// something breaks the cycle; this does it for a whole tree.
void clearTree(const Value& v);

}  // namespace codec
