// Reads the level source format (described in content/levels/README.md).
#include <cctype>
#include <cmath>
#include <fstream>
#include <sstream>

#include "level.h"

namespace levelkit {
namespace {

// Cuts the line at the first '#', then splits on whitespace. With no '#' the find gives npos and
// the whole line is kept. A blank or comment-only line gives an empty list, which parseLevelSource
// skips, and a trailing carriage return is dropped as whitespace.
std::vector<std::string> tokens(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line.substr(0, line.find('#')));
  for (std::string t; in >> t;) out.push_back(t);
  return out;
}

class Reader {
 public:
  Reader(std::string file) : file_(std::move(file)) {}

  // Throws with the file and current line in front of the message. Being noreturn, it lets a
  // caller go on after a failed check without a return of its own.
  [[noreturn]] void fail(const std::string& what) const {
    throw LevelError(file_ + ":" + std::to_string(line_) + ": " + what);
  }

  double number(const std::string& t) const {
    size_t used = 0;
    double v = 0;
    try {
      v = std::stod(t, &used);
    } catch (const std::exception&) {
      used = 0;
    }
    // stod stops at the first character it cannot use, so the used length is compared with the
    // whole token: "12abc" uses 2 of 5 characters and is refused. stod also accepts "inf" and
    // "nan", which the finite test turns away.
    if (used != t.size() || !std::isfinite(v)) fail("not a number: '" + t + "'");
    return v;
  }

  // "x,y" as one token.
  Vec2 pair(const std::string& t) const {
    // Splits at the first comma, so in "1,2,3" the second half is "2,3", which number() refuses.
    const size_t comma = t.find(',');
    if (comma == std::string::npos) fail("expected x,y but found '" + t + "'");
    return {number(t.substr(0, comma)), number(t.substr(comma + 1))};
  }

  // A name starts with a letter or underscore and holds no comma. That lets pointRef() tell a name
  // from an "x,y" pair without further syntax.
  static bool isName(const std::string& t) {
    if (t.empty() || !(std::isalpha(static_cast<unsigned char>(t[0])) || t[0] == '_')) return false;
    for (char c : t)
      if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
  }

  // A point inside a cut or a pivot: a name, "x,y", with an optional leading '*'.
  SourcePoint pointRef(std::string t) const {
    SourcePoint p;
    if (!t.empty() && t[0] == '*') {
      p.smooth = true;
      t = t.substr(1);
    }
    if (isName(t)) {
      p.name = t;
      // For a named point `at` keeps its default 0,0; the flag tells later code to look the
      // position up by name.
      p.reference = true;
    } else {
      p.at = pair(t);
    }
    return p;
  }

  // Raised before each line is handled, so messages count lines from 1.
  int line_ = 0;
  std::string file_;
};

}  // namespace

// Reads line by line with one bit of state: inside the outline block or outside it. Names of
// parents and of points in cuts are stored as written and not matched here.
LevelSource parseLevelSource(const std::string& text, const std::string& file) {
  LevelSource src;
  src.file = file;
  Reader r(file);
  std::istringstream in(text);
  bool inOutline = false, sawOutline = false;
  for (std::string line; std::getline(in, line);) {
    ++r.line_;
    const auto t = tokens(line);
    if (t.empty()) continue;
    // Inside the block each non-blank line is a point until "end", so a keyword such as "cut" is
    // not recognised here.
    if (inOutline) {
      if (t[0] == "end") {
        if (t.size() != 1) r.fail("'end' takes nothing after it");
        inOutline = false;
        continue;
      }
      if (t.size() != 3) r.fail("an outline point is: name x y (or '*name', '*', '.' for unnamed)");
      SourcePoint p;
      std::string name = t[0];
      // "*A" is a smooth point named A, "*" alone is smooth and unnamed, "." is plain and unnamed.
      if (name[0] == '*') {
        p.smooth = true;
        name = name.substr(1);
      } else if (name == ".") {
        name.clear();
      }
      if (!name.empty() && !Reader::isName(name)) r.fail("bad point name '" + name + "'");
      p.name = name;
      p.at = {r.number(t[1]), r.number(t[2])};
      src.outline.push_back(p);
      continue;
    }
    const std::string& key = t[0];
    if (key == "title") {
      // Taken from the raw line, not the tokens, so spacing between words survives: "title  Red
      // Fox # x" gives "Red  Fox". The 5 is the length of the keyword.
      const size_t at = line.find("title") + 5;
      src.title = line.substr(at, line.find('#') == std::string::npos ? std::string::npos : line.find('#') - at);
      while (!src.title.empty() && std::isspace(static_cast<unsigned char>(src.title.front()))) src.title.erase(0, 1);
      while (!src.title.empty() && std::isspace(static_cast<unsigned char>(src.title.back()))) src.title.pop_back();
    } else if (key == "seed" || key == "size" || key == "overlap") {
      if (t.size() != 2) r.fail("'" + key + "' takes one number");
      const double v = r.number(t[1]);
      if (key == "seed") {
        // The range is tested before the cast, because converting a double that does not fit is
        // undefined.
        if (v < 0 || v != std::floor(v) || v > 4294967295.0) r.fail("the seed is a whole number from 0");
        src.seed = static_cast<unsigned>(v);
      } else if (key == "size") {
        if (v <= 0 || v > 1) r.fail("the size is a share of the stage, above 0 and at most 1");
        src.size = v;
      } else {
        if (v < 0 || v > 1) r.fail("the overlap is a share from 0 to 1");
        src.overlap = v;
      }
    } else if (key == "outline") {
      if (sawOutline) r.fail("a level has one outline");
      if (t.size() != 1) r.fail("'outline' starts a block of points ended by 'end'");
      // inOutline falls back at "end" while sawOutline stays set, which is how a second block is
      // refused.
      inOutline = sawOutline = true;
    } else if (key == "point") {
      if (t.size() != 4 || !Reader::isName(t[1])) r.fail("a point is: point name x y");
      SourcePoint p;
      p.name = t[1];
      p.at = {r.number(t[2]), r.number(t[3])};
      src.points.push_back(p);
    } else if (key == "cut") {
      if (t.size() < 3) r.fail("a cut runs from one named point to another: cut A [points...] B");
      SourceCut c;
      c.line = r.line_;
      for (size_t i = 1; i < t.size(); ++i) c.points.push_back(r.pointRef(t[i]));
      if (c.points.front().smooth || c.points.back().smooth) r.fail("a cut starts and ends at plain points");
      src.cuts.push_back(std::move(c));
    } else if (key == "part") {
      if (t.size() < 3 || !Reader::isName(t[1])) r.fail("a part is: part name x,y (root | hinge parent [at point]) ...");
      SourcePart p;
      p.line = r.line_;
      p.name = t[1];
      p.inside = r.pair(t[2]);
      // Options may come in any order. One that takes a value moves i onto it inside its own
      // length test.
      for (size_t i = 3; i < t.size(); ++i) {
        if (t[i] == "root") {
          p.root = true;
        } else if (t[i] == "tutorial") {
          p.tutorial = true;
        } else if (t[i] == "hinge") {
          if (++i >= t.size() || !Reader::isName(t[i])) r.fail("'hinge' names the parent part");
          p.parent = t[i];
        } else if (t[i] == "at") {
          if (++i >= t.size()) r.fail("'at' needs a point");
          p.pivot = r.pointRef(t[i]);
          if (p.pivot->smooth) r.fail("a pivot is a plain point");
        } else if (t[i] == "fold") {
          if (++i >= t.size()) r.fail("'fold' needs an angle in degrees");
          p.foldDegrees = r.number(t[i]);
        } else {
          r.fail("unknown part option '" + t[i] + "'");
        }
      }
      // The two sides are equal when the part is both root and hinged, or neither; both cases are
      // refused.
      if (p.root == !p.parent.empty()) r.fail("a part is either the root or hinged to a parent");
      if (p.root && (p.pivot || p.foldDegrees)) r.fail("the root has no hinge");
      src.parts.push_back(std::move(p));
    } else {
      r.fail("unknown line '" + key + "'");
    }
  }
  if (inOutline) r.fail("the outline is not ended by 'end'");
  if (!sawOutline) throw LevelError(file + ": no outline");
  if (src.parts.empty()) throw LevelError(file + ": no parts");
  return src;
}

LevelSource readLevelSource(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw LevelError(path + ": cannot be read");
  std::ostringstream text;
  text << in.rdbuf();
  return parseLevelSource(text.str(), path);
}

}  // namespace levelkit
