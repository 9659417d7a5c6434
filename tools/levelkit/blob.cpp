/*
 * Converts data trees to the codec's values and back, and moves the encoded bytes to and from
 * disk. Encoding walks the tree into a codec value and hands that to the codec; decoding runs the
 * same path in reverse. Codec errors while decoding are rethrown as LevelError with the caller's
 * name for the data, so the tools have one kind of error to report.
 */
#include "blob.h"

#include <cmath>
#include <fstream>
#include <iterator>

#include "codec/zlib.h"
#include "runtime/error.h"

namespace levelkit {
namespace {

codec::Value toValue(const Tree& t) {
  switch (t.type()) {
    case Tree::value_t::null: return codec::Value::null();
    case Tree::value_t::boolean: return codec::Value(t.get<bool>());
    case Tree::value_t::number_integer:
    case Tree::value_t::number_unsigned: return codec::Value(t.get<int64_t>());
    case Tree::value_t::number_float: return codec::Value(t.get<double>());
    case Tree::value_t::string: return codec::Value(t.get<std::string>());
    case Tree::value_t::array: {
      codec::Value a = codec::Value::array();
      for (const Tree& e : t) a.push(toValue(e));
      return a;
    }
    case Tree::value_t::object: {
      codec::Value o = codec::Value::object();
      for (const auto& [k, v] : t.items()) o.set(k, toValue(v));
      return o;
    }
    // Tree types without a counterpart in the codec, such as binary data, stop the encoding rather
    // than being dropped silently.
    default: throw LevelError("a data tree holds a value the stored form cannot carry");
  }
}

Tree toTree(const codec::Value& v, int depth = 0) {
  // The limit ends the recursion before deeply nested input can use up the stack. The root counts
  // as depth 0.
  if (depth > 256) throw LevelError("nesting too deep");
  switch (v.kind()) {
    case codec::Kind::Undefined:
    // Both become null, so an undefined value does not survive a round trip.
    case codec::Kind::Null: return nullptr;
    case codec::Kind::Boolean: return v.asBool();
    case codec::Kind::Number: {
      const double d = v.asNumber();
      // Whole numbers below 9e15 fit a double exactly (its limit is 2^53, about 9.007e15), so they
      // become integers: 3 comes back as 3 and not 3.0.
      if (v.isInt() && std::fabs(d) < 9e15) return int64_t(d);
      return d;
    }
    case codec::Kind::String: return v.asString();
    case codec::Kind::Array:
    case codec::Kind::Vector: {
      Tree a = Tree::array();
      for (const codec::Value& e : v.asList()) a.push_back(toTree(e, depth + 1));
      return a;
    }
    case codec::Kind::Object:
    case codec::Kind::Instance: {
      Tree o = Tree::object();
      for (const auto& [k, e] : v.asRecord()) o[k] = toTree(e, depth + 1);
      return o;
    }
  }
  return nullptr;
}

}  // namespace

std::vector<uint8_t> encodeBlob(const Tree& root) { return codec::encodeBlob(toValue(root)); }

Tree decodeBlob(const std::vector<uint8_t>& bytes, const std::string& what) {
  try {
    return toTree(codec::decodeBlob(codec::ByteView(bytes.data(), bytes.size())));
  } catch (const rt::Error& e) {
    throw LevelError(what + ": does not decode: " + e.what());
  }
}

std::vector<uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw LevelError(path + ": cannot be read");
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  // The bytes go to a neighbouring file first, and the rename follows once the inner block has
  // closed it. A failed write throws before the old file is replaced.
  const std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) throw LevelError(path + ": cannot be written");
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) throw LevelError(path + ": cannot be written");
}

}  // namespace levelkit
