#include "game/MorvaneSaves.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>

#include "build_config.h"
#include "codec/stored_record.h"
#include "game/LevelTables.h"
#include "game/TallyoWrapper.h"
#include "runtime/error.h"
#include "runtime/trace.h"

using codec::Value;

namespace {

constexpr const char* kLatest = "latestCompletedLevel";
constexpr const char* kCompleted = "completedLevels";
constexpr const char* kText = "jsonString";

size_t skipSpace(const std::string& s, size_t i) {
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  return i;
}

// Where the value of "key" begins in a damaged JSON text, or npos. A
// damaged quote around the key is passed over.
size_t valueOf(const std::string& s, const std::string& key) {
  for (size_t i = s.find(key); i != std::string::npos; i = s.find(key, i + 1)) {
    size_t j = i + key.size();
    if (j < s.size() && s[j] != ':') ++j;  // the closing quote, whatever it became
    j = skipSpace(s, j);
    if (j < s.size() && s[j] == ':') return skipSpace(s, j + 1);
  }
  return std::string::npos;
}

// At most one character changed, missing or added.
bool nearly(std::string_view a, std::string_view b) {
  if (a.size() > b.size()) std::swap(a, b);
  if (b.size() - a.size() > 1) return false;
  size_t i = 0;
  while (i < a.size() && a[i] == b[i]) ++i;
  if (a.size() == b.size()) return a.substr(i + std::min<size_t>(1, a.size() - i)) == b.substr(i + std::min<size_t>(1, b.size() - i));
  return a.substr(i) == b.substr(i + 1);
}

// One entry of a damaged list as the game wrote it, "true" or "false", read
// through one damaged character; two entries whose separator was damaged or
// lost are read as two. Anything else is a flag not set.
void readEntry(std::string_view e, std::vector<bool>& flags) {
  if (nearly(e, "true") || nearly(e, "false")) {
    flags.push_back(nearly(e, "true"));
    return;
  }
  for (std::string_view first : {"true", "false"}) {
    if (!e.starts_with(first)) continue;
    for (std::string_view rest : {e.substr(first.size()), e.substr(std::min(e.size(), first.size() + 1))}) {
      if (rest == "true" || rest == "false") {
        flags.push_back(first == "true");
        flags.push_back(rest == "true");
        return;
      }
    }
  }
  flags.push_back(false);
}

std::string trimmed(const std::string& s) {
  size_t b = skipSpace(s, 0), e = s.size();
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

}  // namespace

MorvaneSaves::MorvaneSaves()
    : levelOrder(level_tables::levelOrder.begin(), level_tables::levelOrder.end()),
      levelScales(level_tables::levelScales.begin(), level_tables::levelScales.end()),
      levelOffsetsY(level_tables::levelOffsetsY.begin(), level_tables::levelOffsetsY.end()),
      levelOffsetsX(level_tables::levelOffsetsX.begin(), level_tables::levelOffsetsX.end()) {
  completedLevels.assign(levelOrder.size(), false);
  for (size_t i = 0; i + 1 < levelOrder.size(); ++i)
    if (std::find(levelOrder.begin() + static_cast<long>(i) + 1, levelOrder.end(), levelOrder[i]) != levelOrder.end())
      rt::trace("warning: level index is repeated, index:" + std::to_string(i));
}

// --- the stored record -------------------------------------------------------

MorvaneSaves::Reading MorvaneSaves::readTree(const Value& root) {
  Reading r;
  if (!root.isObject()) {
    r.damage = "the stored progress is not a JSON object";
    return r;
  }
  auto note = [&r](const std::string& what) {
    if (r.damage.empty()) r.damage = what;
  };
  const Value latest = root.get(kLatest);
  if (!latest.isAbsent()) {
    if (latest.isNumber() && std::isfinite(latest.asNumber())) {
      r.hasLatest = true;
      r.latest = latest.asNumber();
    } else {
      note("\"latestCompletedLevel\" is not a number");
    }
  }
  const Value list = root.get(kCompleted);
  if (!list.isAbsent()) {
    if (list.isArray()) {
      for (size_t i = 0; i < list.size(); ++i) {
        const Value entry = list.get(i);
        if (!entry.isBoolean()) note("entry " + std::to_string(i) + " of \"completedLevels\" is not a Boolean");
        r.flags.push_back(entry.isBoolean() && entry.asBool());
      }
    } else {
      note("\"completedLevels\" is not a list");
    }
  }
  return r;
}

// Reads what it can from a text that is not valid JSON: the latest level
// when its number ends cleanly, and the list's entries up to where the list
// breaks off (an entry cut off by the end of the text is dropped).
MorvaneSaves::Reading MorvaneSaves::salvageText(const std::string& s) {
  Reading r;
  if (size_t i = valueOf(s, kLatest); i != std::string::npos) {
    size_t e = i + (i < s.size() && s[i] == '-');
    const size_t digits = e;
    while (e < s.size() && e - digits < 9 && std::isdigit(static_cast<unsigned char>(s[e]))) ++e;
    const size_t after = skipSpace(s, e);
    if (e > digits && after < s.size() && (s[after] == ',' || s[after] == '}')) {
      r.hasLatest = true;
      r.latest = std::stod(s.substr(i, e - i));
    }
  }
  // The list opens where its key says, whatever its bracket became; the
  // record's only list when the key did not survive.
  size_t list = valueOf(s, kCompleted);
  if (list == std::string::npos) list = s.find('[');
  if (size_t i = list; i != std::string::npos) {
    for (size_t b = i + 1; b < s.size();) {
      const size_t e = s.find_first_of(",]", b);
      if (e == std::string::npos) break;
      const std::string entry = trimmed(s.substr(b, e - b));
      if (!(s[e] == ']' && entry.empty() && r.flags.empty())) readEntry(entry, r.flags);
      if (s[e] == ']') break;
      b = e + 1;
    }
  }
  r.damage = "the stored progress is not valid JSON";
  return r;
}

// Puts what was read into the progress, mending what is out of range.
void MorvaneSaves::take(const Reading& r) {
  if (r.hasLatest) {
    const double last = static_cast<double>(getTotalLevels()) - 1;
    latestCompletedLevel = static_cast<int32_t>(std::clamp(std::trunc(r.latest), -1.0, last));
  }
  // A shorter list leaves the rest false; a longer one is kept whole.
  for (size_t i = 0; i < r.flags.size(); ++i) {
    // The web edition opens every level the stored list names.
    const bool flag = CONFIG::unlocklevels ? true : static_cast<bool>(r.flags[i]);
    if (i < completedLevels.size())
      completedLevels[i] = flag;
    else
      completedLevels.push_back(flag);
  }
}

bool MorvaneSaves::keepDamagedText(const std::string& text) {
  try {
    auto aside = codec::StoredRecord::open(name + damagedSuffix, "/");
    aside->set(kText, Value(text));
    aside->flush();
    return true;
  } catch (const std::exception& e) {
    rt::trace(std::string("error while keeping the damaged progress aside: ") + e.what());
    return false;
  }
}

void MorvaneSaves::load() {
  std::string damage;
  std::string storedText;
  try {
    // Opened first so that a text that does not decode can still be kept.
    auto record = codec::StoredRecord::open(name, "/");
    const Value stored = record->get(kText);
    storedText = stored.isAbsent() ? std::string() : stored.toText();
    Reading r;
    bool found = true;
    try {
      found = data.loadSharedObjectJSON(name, false);
      if (found) r = readTree(data.getRoot());
    } catch (const rt::Error&) {
      r = salvageText(storedText);
    }
    if (!record->damage().empty()) {
      // The framing failed, so nothing in it can be trusted, the text field
      // included; but the text lies in the stored bytes as it was written,
      // one damaged byte aside.
      if (record->damagedBytes()) {
        const std::string raw(record->damagedBytes()->begin(), record->damagedBytes()->end());
        r = salvageText(raw);
        if (storedText.empty()) storedText = raw;
      }
      r.damage = "the stored record is damaged (" + record->damage() + ")";
    } else if (!found) {
      return;
    }
    take(r);
    damage = r.damage;
    const double last = static_cast<double>(getTotalLevels()) - 1;
    if (damage.empty() && r.hasLatest && (r.latest < -1 || r.latest > last || r.latest != std::trunc(r.latest)))
      damage = "\"latestCompletedLevel\" is out of range";
    if (damage.empty()) return;
    // Nothing replaces the record before its bytes are kept: when that
    // fails, it stays for the next start to read again.
    if (!record->setAside(damage)) {
      rt::trace("error while loading data: " + damage + "; it could not be kept aside, so it stays as it is");
      return;
    }
    // A record moved aside whole left no text: the one an earlier start
    // kept stays.
    const bool textKept = !storedText.empty() && keepDamagedText(storedText);
    rt::trace("error while loading data: " + damage + "; kept aside as " +
              (textKept ? name + damagedSuffix : "a copy of the stored record"));
  } catch (const std::exception& e) {
    rt::trace(std::string("error while loading data: ") + e.what());
  }
  rt::trace("trying to resave:");
  save();
  rt::trace("save finished");
}

void MorvaneSaves::save() {
  try {
    data.destroy();
    // Only the three fields of the progress are written, whatever the
    // stored record held before.
    if (data.getRoot().isObject())
      data.getRoot().asRecord().clear();
    else
      data.loadJSON("{}");
    data.returnToTop();
    data.createValue(Value(latestCompletedLevel), kLatest);
    data.createArray(kCompleted, true);
    for (bool flag : completedLevels) data.createValue(Value(flag));
    data.returnToTop();
    data.saveSharedObjectJSON();
  } catch (const std::exception& e) {
    rt::trace(std::string("error while saving data: ") + e.what());
  }
}

void MorvaneSaves::clear() {
  data.destroy();
  latestCompletedLevel = -1;
  std::fill(completedLevels.begin(), completedLevels.end(), false);
  save();
}

void MorvaneSaves::completeLevel(int32_t i) {
  if (i < 0 || static_cast<size_t>(i) >= completedLevels.size()) {
    rt::trace("warning: no level to complete at play position " + std::to_string(i));
    return;
  }
  completedLevels[static_cast<size_t>(i)] = true;
  latestCompletedLevel = i;
  TallyoWrapper::onLevelFinish(i + 1);
}

bool MorvaneSaves::isLevelUnlocked(int32_t i) const {
  if (i < 0 || static_cast<size_t>(i) >= completedLevels.size()) return false;
  if (i == 0) return true;
  return completedLevels[static_cast<size_t>(i)] || completedLevels[static_cast<size_t>(i) - 1];
}

bool MorvaneSaves::isLevelCompleted(int32_t i) const {
  return i >= 0 && static_cast<size_t>(i) < completedLevels.size() && completedLevels[static_cast<size_t>(i)];
}

// --- the tables --------------------------------------------------------------

int32_t MorvaneSaves::slotAt(int32_t position) const {
  if (position < 0 || static_cast<size_t>(position) >= levelOrder.size())
    throw rt::Error("no level at play position " + std::to_string(position));
  return levelOrder[static_cast<size_t>(position)];
}

double MorvaneSaves::tableAt(const std::vector<double>& table, int32_t i, const char* what) {
  if (i < 0 || static_cast<size_t>(i) >= table.size())
    throw rt::Error(std::string("no ") + what + " for data slot " + std::to_string(i));
  return table[static_cast<size_t>(i)];
}

int32_t MorvaneSaves::getLevelIndex(int32_t i) const { return slotAt(i); }
double MorvaneSaves::getLevelScale(int32_t i) const { return tableAt(levelScales, slotAt(i), "level scale"); }
double MorvaneSaves::getLevelOffsetX(int32_t i) const { return tableAt(levelOffsetsX, slotAt(i), "level offset"); }
double MorvaneSaves::getLevelOffsetY(int32_t i) const { return tableAt(levelOffsetsY, slotAt(i), "level offset"); }
double MorvaneSaves::getLevelScaleByLevelIndex(int32_t i) const { return tableAt(levelScales, i, "level scale"); }
