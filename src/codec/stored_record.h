// Named local storage: a persistent record of fields, opened by name within
// a path scope ("/" shares it across the whole site, no path keeps it to the
// program), changed in memory and written with flush().
//
// A field holds a data value or a byte buffer. Opening the same name and
// scope twice in a run gives the same record. Storage that cannot be opened,
// read or written gives rt::Error. A stored record that is damaged opens
// with every field that can still be read, a copy of its bytes is kept
// aside and it is traced; it stays in the storage until a flush replaces it
// whole, and no flush writes over it before that copy exists. What sits at
// a record's place and is no record at all is moved aside and opens empty.
//
// Values read from the storage belong to the record: replacing or removing
// one, or dropping the record, empties it in place (it may hold a cycle).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "codec/bytes.h"
#include "runtime/error.h"
#include "codec/value.h"

namespace codec {

// A stored record's bytes that do not decode.
class StoredRecordDamaged : public rt::Error {
 public:
  using rt::Error::Error;
};

class StoredRecord {
 public:
  // The type's name as messages about records use it.
  static constexpr std::string_view kTypeName = "StoredRecord";

  // Opens the record `name` (not empty) in the scope `path`: empty for the
  // program's own path, "/" for the whole site.
  static std::shared_ptr<StoredRecord> open(std::string_view name, std::string_view path = {});
  // Forgets every open record, so the next open reads the storage again
  // (tests; a restart of the program).
  static void closeAll();

  const std::string& name() const { return name_; }
  const std::string& scope() const { return scope_; }

  bool has(std::string_view field) const;
  // A value field; undefined when the field is missing or holds bytes.
  Value get(std::string_view field) const;
  // A byte field; none when the field is missing or holds a value.
  std::optional<Bytes> getBytes(std::string_view field) const;
  // Replaces the field; a value read from the storage is emptied first.
  void set(std::string field, Value v);
  void setBytes(std::string field, Bytes bytes);
  void remove(std::string_view field);
  std::vector<std::string> fieldNames() const;

  // Writes every field to the storage at once. On failure (rt::Error) the
  // stored copy is the one from before and the fields stay as they are.
  void flush();
  // Removes every field, in memory and in the storage.
  void clear();

  // Keeps a copy of the stored record aside as damaged (why: for the
  // trace), once per opening; the record and the fields in memory stay.
  // False when no copy could be kept: the next flush then tries again and
  // refuses to write over the damaged record while it cannot. Opening does
  // this for damage the framing finds; callers do it for damage below it,
  // such as a field whose text does not parse.
  bool setAside(const std::string& why);
  // Why the stored record was damaged when it was opened; empty when it
  // read whole.
  const std::string& damage() const { return damage_; }
  // The stored bytes of a record whose framing was damaged, as they were
  // found (a caller may find more in them than the fields that could be read).
  const std::optional<Bytes>& damagedBytes() const { return damagedBytes_; }

  // The record's stored form, and reading it back (StoredRecordDamaged when
  // damaged; the fields stay as they were then).
  Bytes serialize() const;
  void deserialize(ByteView bytes);

  StoredRecord(std::string name, std::string scope) : name_(std::move(name)), scope_(std::move(scope)) {}
  ~StoredRecord();
  StoredRecord(const StoredRecord&) = delete;
  StoredRecord& operator=(const StoredRecord&) = delete;

 private:
  struct Field {
    std::string name;
    bool isBytes = false;
    bool decoded = false;  // the value was read from the storage
    Value value;
    Bytes bytes;
    void release();
  };
  static std::vector<Field> decodeFields(ByteView bytes);
  static std::vector<Field> salvageFields(ByteView bytes);
  void salvage(const Bytes& bytes, const std::string& why);
  void moveAside(const std::string& why);
  bool keepCopy(const std::string& why);
  void releaseAll();
  void reindex();
  Field* find(std::string_view field);
  Field& slot(std::string field);
  const Field* find(std::string_view field) const;

  std::string name_;
  std::string scope_;
  std::vector<Field> fields_;  // in the order they were first set
  std::unordered_map<std::string, size_t> index_;
  std::string damage_;
  std::optional<Bytes> damagedBytes_;
  std::string asideWhy_;
  bool asideTried_ = false;
  bool asideKept_ = false;  // a copy exists, or none is owed
};

}  // namespace codec
