/*
 * Turns JSON text into Values and Values into JSON text. Reading is driven by nlohmann's event
 * parser: each event ends in put, open or close, and a stack of the containers still open decides
 * where the next value lands. Writing walks the tree recursively and appends to one string,
 * keeping the set of containers it is currently inside. Both directions hold to the same nesting
 * limit, so a container nesting that can be written can also be read. Parser and handler failures
 * both reach the caller of parseJson as one rt::Error.
 */
#include "codec/json.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <unordered_set>

#include "codec/amf3.h"
#include "runtime/error.h"

namespace codec {
namespace {

// Builds Values straight from the parser's events, so no intermediate
// document is made and the nesting limit is ours.
class Builder {
 public:
  using json = nlohmann::json;

  bool null() { return put(Value(nullptr)); }
  bool boolean(bool b) { return put(Value(b)); }
  // Whole numbers pass through double, so beyond 2 to the 53rd they round: 9007199254740993 is
  // kept as 9007199254740992.
  bool number_integer(json::number_integer_t n) { return put(Value::integer(static_cast<double>(n))); }
  bool number_unsigned(json::number_unsigned_t n) { return put(Value::integer(static_cast<double>(n))); }
  bool number_float(json::number_float_t d, const json::string_t&) {
    if (!std::isfinite(d)) return fail("number out of range");
    return put(Value(d));
  }
  bool string(json::string_t& s) { return put(Value(std::move(s))); }
  bool binary(json::binary_t&) { return fail("binary data is not JSON"); }
  bool start_object(std::size_t) { return open(Value::object()); }
  // The parser reports a key before its value, so the name waits in key_ until put uses it. A
  // nested container takes its own name in open, before any inner key can overwrite it.
  bool key(json::string_t& k) {
    key_ = std::move(k);
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(Value::array()); }
  bool end_array() { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    std::string what = e.what();
    // Drop the library's "[json.exception.parse_error.101] " tag.
    if (!what.empty() && what[0] == '[') {
      size_t end = what.find("] ");
      if (end != std::string::npos) what.erase(0, end + 2);
    }
    return fail(what);
  }

  Value root;
  std::string error;

 private:
  // With no container open the value is the whole document and becomes root. Otherwise the
  // innermost container decides whether it is appended or stored under key_.
  bool put(Value v) {
    if (stack_.empty()) {
      root = std::move(v);
    } else if (stack_.back().isList()) {
      stack_.back().push(std::move(v));
    } else {
      stack_.back().set(std::move(key_), std::move(v));
      key_.clear();
    }
    return true;
  }
  bool open(Value container) {
    if (stack_.size() >= kMaxNestingDepth) return fail("values nested too deeply");
    // The parent gets a copy that shares the container with the one moved onto the stack, so
    // children added later show up in the tree. Pushing first would put the container inside
    // itself.
    put(container);
    stack_.push_back(std::move(container));
    return true;
  }
  bool close() {
    stack_.pop_back();
    return true;
  }
  // Returning false makes the parser stop. The first message is kept, since it names the actual
  // cause.
  bool fail(std::string what) {
    if (error.empty()) error = std::move(what);
    return false;
  }

  std::vector<Value> stack_;
  std::string key_;
};

class Writer {
 public:
  void value(const Value& v) {
    switch (v.kind()) {
      case Kind::Undefined:
      case Kind::Null: out += "null"; return;
      case Kind::Boolean: out += v.asBool() ? "true" : "false"; return;
      case Kind::Number: {
        double d = v.asNumber();
        out += std::isfinite(d) ? numberToText(d) : "null";
        return;
      }
      case Kind::String: string(v.asString()); return;
      default: break;
    }
    if (open_.size() >= kMaxNestingDepth) throw rt::Error("JSON: value nested too deeply to write");
    // Only containers on the path from the root are in open_, so its size is the depth and a
    // failed insert means a cycle.
    if (!open_.insert(v.identity()).second) throw rt::Error("JSON: a value that contains itself cannot be written");
    if (v.isList()) {
      out += '[';
      bool first = true;
      for (const Value& item : v.asList().items) {
        if (!first) out += ',';
        first = false;
        value(item);
      }
      out += ']';
    } else {
      out += '{';
      bool first = true;
      for (const auto& [k, field] : v.asRecord()) {
        // Skipped before the comma logic, so a leading undefined field leaves no stray comma.
        if (field.isUndefined()) continue;
        if (!first) out += ',';
        first = false;
        string(k);
        out += ':';
        value(field);
      }
      out += '}';
    }
    // Leaving the container lets the same one appear again as a sibling, where it is written in
    // full a second time.
    open_.erase(v.identity());
  }

  std::string out;

 private:
  void string(const std::string& s) {
    static const char* hex = "0123456789abcdef";
    out += '"';
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const size_t n = s.size();
    for (size_t i = 0; i < n;) {
      unsigned char c = p[i];
      if (c < 0x80) {
        switch (c) {
          case '"': out += "\\\""; break;
          case '\\': out += "\\\\"; break;
          case '\b': out += "\\b"; break;
          case '\f': out += "\\f"; break;
          case '\n': out += "\\n"; break;
          case '\r': out += "\\r"; break;
          case '\t': out += "\\t"; break;
          default:
            if (c < 0x20) {
              out += "\\u00";
              out += hex[c >> 4];
              out += hex[c & 15];
            } else {
              out += static_cast<char>(c);
            }
        }
        ++i;
        continue;
      }
      size_t len = utf8Length(p + i, n - i);
      if (len == 0) {
        // Only one byte is skipped, so decoding resumes at the next one and a valid character
        // after a broken lead byte survives.
        out += "\xEF\xBF\xBD";
        ++i;
      } else {
        out.append(reinterpret_cast<const char*>(p + i), len);
        i += len;
      }
    }
    out += '"';
  }

  // Length of the well-formed UTF-8 sequence at p, or 0 when there is none.
  static size_t utf8Length(const unsigned char* p, size_t left) {
    unsigned char c = p[0];
    size_t len;
    uint32_t cp;
    if (c >= 0xC2 && c <= 0xDF) len = 2, cp = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF) len = 3, cp = c & 0x0F;
    else if (c >= 0xF0 && c <= 0xF4) len = 4, cp = c & 0x07;
    else return 0;
    if (left < len) return 0;
    for (size_t k = 1; k < len; ++k) {
      if ((p[k] & 0xC0) != 0x80) return 0;
      cp = cp << 6 | (p[k] & 0x3F);
    }
    // Rejects overlong forms, surrogates and values past the Unicode range. The bytes ED A0 80,
    // for instance, assemble to 0xD800 and are refused.
    if ((len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return 0;
    return len;
  }

  std::unordered_set<const void*> open_;
};

}  // namespace

Value parseJson(std::string_view text) {
  Builder b;
  bool ok = nlohmann::json::sax_parse(text.begin(), text.end(), &b, nlohmann::json::input_format_t::json,
                                      /*strict=*/true, /*ignore_comments=*/false);
  if (!ok) {
    throw rt::Error("JSON: " + (b.error.empty() ? std::string("invalid text") : b.error));
  }
  return b.root;
}

std::string writeJson(const Value& v) {
  Writer w;
  w.value(v);
  // A member is not moved implicitly on return, so without the explicit move the whole text would
  // be copied.
  return std::move(w.out);
}

}  // namespace codec
