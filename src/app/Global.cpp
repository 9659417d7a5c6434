/*
 * Defines the application-wide statics and gives access by name to those that hold plain data. One
 * table pairs each such name with a pointer to its field, and both varAccess overloads look the
 * name up there before reading or writing through the typed pointer. The starting values are
 * captured through the same table during static initialisation, and resetForTests writes them
 * back.
 */
#include "app/Global.h"

#include <array>
#include <variant>
#include <vector>

#include "runtime/trace.h"

std::shared_ptr<rt::Sprite> Global::root;
std::shared_ptr<rt::Sprite> Global::gameContainer;
std::shared_ptr<rt::Sprite> Global::dynamicMenuContainer;
double Global::stageWidth = 640;
double Global::stageHeight = 480;
double Global::usedStageWidth = 640;
double Global::usedStageHeight = 480;
double Global::fingerRadius = 5;
int32_t Global::availableLevels = 60;
int32_t Global::totalLevels = 60;
int32_t Global::totalLevelSaves = 64;
double Global::iconSaveIndex = 0;
bool Global::unStaticPreviousBranch = true;
bool Global::makeStaticNonDragged = false;
int32_t Global::pngSaveSuffix = 1;
bool Global::pngIncludeBackground = false;
bool Global::pngIncludeBack = true;
bool Global::pngIncludeParts = true;
bool Global::pngIncludeConnections = true;
bool Global::pngIncludeFront = false;
double Global::fps = 60;
int32_t Global::currentIndex = 0;
// Dynamic initialisation runs top to bottom in this file, so this string has to stay above
// defaultsTaken for the snapshot to read "level".
std::string Global::currentType = "level";
std::map<std::string, std::any, std::less<>> Global::TestObject;

namespace {

using FieldRef = std::variant<double*, int32_t*, bool*, std::string*>;

// Holds a pointer to the live static, not a copy, so a write through the table changes the field
// itself.
struct Field {
  std::string_view name;
  FieldRef ref;
};

// Every field that holds a data value, by its own name.
const std::array<Field, 20>& fields() {
  // The array size must match the rows: a surplus row fails to compile, while a missing one leaves
  // an entry with an empty name and a null double* that defaults() would dereference.
  static const std::array<Field, 20> table = {{
      {"stageWidth", &Global::stageWidth},
      {"stageHeight", &Global::stageHeight},
      {"usedStageWidth", &Global::usedStageWidth},
      {"usedStageHeight", &Global::usedStageHeight},
      {"fingerRadius", &Global::fingerRadius},
      {"availableLevels", &Global::availableLevels},
      {"totalLevels", &Global::totalLevels},
      {"totalLevelSaves", &Global::totalLevelSaves},
      {"iconSaveIndex", &Global::iconSaveIndex},
      {"unStaticPreviousBranch", &Global::unStaticPreviousBranch},
      {"makeStaticNonDragged", &Global::makeStaticNonDragged},
      {"pngSaveSuffix", &Global::pngSaveSuffix},
      {"pngIncludeBackground", &Global::pngIncludeBackground},
      {"pngIncludeBack", &Global::pngIncludeBack},
      {"pngIncludeParts", &Global::pngIncludeParts},
      {"pngIncludeConnections", &Global::pngIncludeConnections},
      {"pngIncludeFront", &Global::pngIncludeFront},
      {"fps", &Global::fps},
      {"currentIndex", &Global::currentIndex},
      {"currentType", &Global::currentType},
  }};
  return table;
}

const Field* findField(std::string_view name) {
  for (const Field& f : fields()) {
    if (f.name == name) return &f;
  }
  return nullptr;
}

// The values every field starts with, taken once before anything can write.
const std::vector<codec::Value>& defaults() {
  static const std::vector<codec::Value> values = [] {
    std::vector<codec::Value> v;
    // Filled in table order, so values[i] belongs to fields()[i]; resetForTests relies on that
    // pairing.
    for (const Field& f : fields()) v.push_back(Global::varAccess(f.name));
    return v;
  }();
  return values;
}

// Taken during static initialisation, after the fields above are set.
[[maybe_unused]] const bool defaultsTaken = !defaults().empty();

}  // namespace

rt::Stage* Global::getStage() { return root ? root->stage() : nullptr; }

double Global::getCurrentStageWidth() {
  rt::Stage* stage = getStage();
  return stage ? stage->stageWidth() : 0;
}

double Global::getCurrentStageHeight() {
  rt::Stage* stage = getStage();
  return stage ? stage->stageHeight() : 0;
}

codec::Value Global::varAccess(std::string_view property) {
  const Field* f = findField(property);
  if (!f) return {};
  // The lambda is instantiated for each pointer type, so the Value is built from the field's own
  // type.
  return std::visit([](auto* p) { return codec::Value(*p); }, f->ref);
}

bool Global::varAccess(std::string_view property, const codec::Value& value) {
  const Field* f = findField(property);
  if (!f) {
    rt::trace("warning: no data field " + std::string(property) + " at Global");
    return false;
  }
  // The field's type picks the conversion, whatever the value holds: fps goes through toNumber,
  // currentIndex through toInt32. The final else serves std::string, so a new type in FieldRef
  // needs a branch before it.
  std::visit(
      [&value](auto* p) {
        using T = std::remove_pointer_t<decltype(p)>;
        if constexpr (std::is_same_v<T, double>) *p = value.toNumber();
        else if constexpr (std::is_same_v<T, int32_t>) *p = value.toInt32();
        else if constexpr (std::is_same_v<T, bool>) *p = value.toBoolean();
        else *p = value.toText();
      },
      f->ref);
  return true;
}

void Global::resetForTests() {
  for (size_t i = 0; i < fields().size(); ++i) varAccess(fields()[i].name, defaults()[i]);
  // TestObject and the display pointers are not in the table, so the loop misses them and they are
  // emptied by hand.
  TestObject.clear();
  root.reset();
  gameContainer.reset();
  dynamicMenuContainer.reset();
}
