// Seeded mutation fuzzing of the three readers that take outside bytes:
// AMF3, the stored blob and JSON. Every input must either decode or fail
// with rt::Error: no crash, no other exception, no hang, and no allocation
// out of proportion to the input.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "codec/amf3.h"
#include "codec/json.h"
#include "codec/zlib.h"
#include "codec/stored_record.h"
#include "fuzz/corpus.h"
#include "fuzz/repair.h"
#include "fuzz/rng.h"
#include "runtime/error.h"

// Largest single allocation while a test runs. The inputs stay below a few
// KB, so anything near this limit means a length was trusted blindly.
static size_t g_largest = 0;
constexpr size_t kAllocationLimit = size_t{8} << 20;

void* operator new(size_t n) {
  if (n > g_largest) g_largest = n;
  if (n > kAllocationLimit) throw std::bad_alloc();
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"  // both sides use malloc and free
#endif
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

using codec::Bytes;

// Releases a decoded tree however the check ends; decoded data may be cyclic.
struct Release {
  codec::Value& v;
  ~Release() { codec::clearTree(v); }
};

using fuzzcorpus::Rng;

const uint8_t kInteresting[] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B,
                                0x0C, 0x0D, 0x11, 0x7F, 0x80, 0x81, 0xBF, 0xC0, 0xFE, 0xFF, '[', '{',
                                '"', '\\', ',', ':', '0', 'e', '-', '.'};

Bytes mutate(const std::vector<Bytes>& corpus, Rng& rng) {
  Bytes b = corpus[rng.below(corpus.size())];
  int rounds = 1 + static_cast<int>(rng.below(2));
  for (int r = 0; r < rounds; ++r) {
    switch (rng.below(8)) {
      case 0:
        if (!b.empty()) b[rng.below(b.size())] ^= static_cast<uint8_t>(1u << rng.below(8));
        break;
      case 1:
        if (!b.empty()) b[rng.below(b.size())] = kInteresting[rng.below(sizeof kInteresting)];
        break;
      case 2:
        b.insert(b.begin() + static_cast<std::ptrdiff_t>(rng.below(b.size() + 1)),
                 kInteresting[rng.below(sizeof kInteresting)]);
        break;
      case 3:
        if (!b.empty()) {
          size_t at = rng.below(b.size());
          size_t n = 1 + rng.below(std::min<size_t>(16, b.size() - at));
          b.erase(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + n));
        }
        break;
      case 4:
        b.resize(rng.below(b.size() + 1));
        break;
      case 5:
        if (!b.empty()) {
          // Duplicate a stretch: repeats references and nesting.
          size_t at = rng.below(b.size());
          size_t n = 1 + rng.below(std::min<size_t>(32, b.size() - at));
          Bytes piece(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + n));
          b.insert(b.begin() + static_cast<std::ptrdiff_t>(rng.below(b.size() + 1)), piece.begin(), piece.end());
        }
        break;
      case 6: {
        // Splice in part of another seed.
        const Bytes& other = corpus[rng.below(corpus.size())];
        if (!other.empty()) {
          size_t at = rng.below(other.size());
          size_t n = 1 + rng.below(other.size() - at);
          b.insert(b.begin() + static_cast<std::ptrdiff_t>(rng.below(b.size() + 1)),
                   other.begin() + static_cast<std::ptrdiff_t>(at),
                   other.begin() + static_cast<std::ptrdiff_t>(at + n));
        }
        break;
      }
      default:
        if (!b.empty()) {
          // A U29 continuation run: long lengths and indices.
          size_t at = rng.below(b.size());
          for (size_t k = at; k < std::min(b.size(), at + 4); ++k) b[k] |= 0x80;
        }
        break;
    }
  }
  return b;
}

struct Outcome {
  int decoded = 0;
  int rejected = 0;
};

template <class Decode>
Outcome run(const std::vector<Bytes>& corpus, uint64_t seed, int count, Decode decode,
            void (*repair)(Bytes&) = nullptr) {
  Rng rng{seed};
  Outcome o;
  for (int i = 0; i < count; ++i) {
    Bytes input = mutate(corpus, rng);
    if (repair) repair(input);
    try {
      decode(input);
      ++o.decoded;
    } catch (const rt::Error&) {
      ++o.rejected;
    } catch (const std::exception& e) {
      std::string hex;
      for (uint8_t c : input) hex += "0123456789abcdef"[c >> 4], hex += "0123456789abcdef"[c & 15], hex += ' ';
      ADD_FAILURE() << "input " << i << " of seed " << seed << " threw " << e.what() << "\n" << hex;
      return o;
    }
  }
  return o;
}

constexpr int kInputs = 100000;

TEST(CodecFuzz, Amf3Reader) {
  std::vector<codec::Value> seeds = fuzzcorpus::values();
  std::vector<Bytes> corpus;
  for (const auto& v : seeds) corpus.push_back(codec::encodeAmf3(v));
  fuzzcorpus::release(seeds);
  g_largest = 0;
  Outcome o = run(corpus, 0x5EED0001, kInputs, [](const Bytes& in) {
    codec::Value v = codec::decodeAmf3(in);
    Release releaseV{v};
    // Whatever reads back must write and read back to the same tree.
    codec::Value again = codec::decodeAmf3(codec::encodeAmf3(v));
    Release releaseAgain{again};
    if (!codec::deepEquals(v, again)) throw std::logic_error("re-encoding changed the value");
  });
  EXPECT_GT(o.decoded, kInputs / 50);
  EXPECT_GT(o.rejected, kInputs / 20);
  EXPECT_LT(g_largest, size_t{1} << 20);
}

TEST(CodecFuzz, BlobDecoder) {
  std::vector<codec::Value> seeds = fuzzcorpus::values();
  std::vector<Bytes> plain, compressed;
  for (const auto& v : seeds) {
    plain.push_back(codec::encodeAmf3(v));
    compressed.push_back(codec::encodeBlob(v));
  }
  fuzzcorpus::release(seeds);
  auto decode = [](const Bytes& blob) {
    codec::Value v = codec::decodeBlob(blob);
    Release release{v};
  };
  g_largest = 0;
  // Damaged streams, and sound streams around damaged AMF3.
  // Compressing costs far more than decoding, so fewer of the second kind.
  Outcome damaged = run(compressed, 0x5EED0002, kInputs, decode);
  Outcome inner = run(plain, 0x5EED0003, kInputs / 10, [&](const Bytes& amf) { decode(codec::zlibCompress(amf)); });
  // Damaged streams whose checksum is put right, so the reader behind it runs.
  Outcome repaired = run(compressed, 0x5EED0005, kInputs / 10, decode, fuzzrepair::repairBlob);
  EXPECT_GT(damaged.rejected, kInputs / 2);
  EXPECT_GT(inner.decoded, kInputs / 200);
  EXPECT_GT(repaired.decoded, kInputs / 1000);
  EXPECT_LT(g_largest, size_t{2} << 20);
}

TEST(CodecFuzz, StoredRecordReaderPastItsChecksum) {
  std::vector<codec::Value> seeds = fuzzcorpus::values();
  std::vector<Bytes> corpus;
  for (size_t i = 0; i < seeds.size(); ++i) {
    codec::StoredRecord record("fuzz", "/");
    record.set("jsonString", codec::Value("{\"latestCompletedLevel\":3}"));
    record.set("value", seeds[i]);
    record.setBytes("byteArray", codec::encodeBlob(seeds[i]));
    corpus.push_back(record.serialize());
  }
  fuzzcorpus::release(seeds);
  g_largest = 0;
  Outcome o = run(
      corpus, 0x5EED0006, kInputs / 2,
      [](const Bytes& in) {
        codec::StoredRecord record("fuzz", "/");
        record.deserialize(in);
        for (const auto& name : record.fieldNames()) codec::clearTree(record.get(name));
      },
      fuzzrepair::repairStoredRecord);
  EXPECT_GT(o.decoded, kInputs / 200);
  EXPECT_GT(o.rejected, kInputs / 20);
  EXPECT_LT(g_largest, size_t{1} << 20);
}

TEST(CodecFuzz, JsonReader) {
  std::vector<Bytes> corpus;
  for (const auto& t : fuzzcorpus::jsonTexts()) corpus.emplace_back(t.begin(), t.end());
  g_largest = 0;
  Outcome o = run(corpus, 0x5EED0004, kInputs, [](const Bytes& in) {
    codec::Value v = codec::parseJson(std::string_view(reinterpret_cast<const char*>(in.data()), in.size()));
    // What reads must write and read back the same.
    codec::Value again = codec::parseJson(codec::writeJson(v));
    if (!codec::deepEquals(v, again)) throw std::logic_error("JSON round trip changed the value");
  });
  EXPECT_GT(o.decoded, kInputs / 20);
  EXPECT_GT(o.rejected, kInputs / 20);
  EXPECT_LT(g_largest, size_t{1} << 20);
}

}  // namespace
