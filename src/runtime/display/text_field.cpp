/*
 * Lays out, edits and paints text that carries one format. The text is held twice, as UTF-8 in
 * text_ and as code points in chars_, and an edit to one rebuilds the other. Measuring and
 * painting both go through layout(), which refills lines_ when layoutValid_ is false. The painted
 * picture is cached at a rounded scale and made again once redraw() clears cacheValid_ or the
 * scale or pixel size changes. Setters that do both invalidate first and auto-size second, because
 * auto-sizing reads the new measurements.
 */
#include "runtime/numbers.h"
#include "runtime/pixel_ops.h"
#include "runtime/display/text_field.h"

#include <algorithm>
#include <cmath>

#include "runtime/display/font.h"
#include "runtime/display/keyboard.h"
#include "runtime/display/render.h"
#include "runtime/display/render_stamp.h"
#include "runtime/memory.h"

namespace rt {

namespace {

// In the field's own units, before scaling: the default width of 100 leaves 96 for a wrapped line.
constexpr double kGutter = 2;

// Leading stays empty here, so callers set it to 0 themselves. merge() cannot clear a field, so
// formats built on this one stay complete, which textColor() relies on when it dereferences color
// unchecked.
TextFormat baseFormat() { return TextFormat("_sans", 12, 0x000000, false, TextFormatAlign::Left); }

const Font& fontOf(const TextFormat& f) { return Font::forName(f.font ? *f.font : "", f.bold.value_or(false)); }

bool isBreak(uint32_t c) { return c == '\n' || c == '\r'; }

// Source-over of one colour at a coverage into a premultiplied pixel.
inline void blendCoverage(uint32_t& dst, uint32_t rgb, uint32_t alpha255) {
  if (alpha255 == 0) return;
  // The colour is made opaque first, where straight and premultiplied values are equal, so scaling
  // all four channels by the coverage gives a valid premultiplied source.
  dst = px::over(px::scale255(0xFF000000u | rgb, alpha255), dst);
}

void fillBox(PixelBuffer& buf, double x0, double y0, double x1, double y1, uint32_t rgb) {
  int ix0 = std::max(0, floorToInt(x0)), iy0 = std::max(0, floorToInt(y0));
  int ix1 = std::min(buf.width(), ceilToInt(x1)), iy1 = std::min(buf.height(), ceilToInt(y1));
  for (int y = iy0; y < iy1; ++y) {
    uint32_t* row = buf.row(y);
    for (int x = ix0; x < ix1; ++x) blendCoverage(row[x], rgb, 255);
  }
}

}  // namespace

// Tests whether a field is set, not what it holds, so bold = false or leading = 0 still overrides.
void TextFormat::merge(const TextFormat& o) {
  if (o.font) font = o.font;
  if (o.size) size = o.size;
  if (o.color) color = o.color;
  if (o.bold) bold = o.bold;
  if (o.align) align = o.align;
  if (o.leading) leading = o.leading;
}

TextField::TextField() : defaultFormat_(baseFormat()), format_(baseFormat()) { defaultFormat_.leading = format_.leading = 0.0; }

// Leaves the layout alone, so colour, caret and focus changes repaint without measuring again.
void TextField::redraw() {
  cacheValid_ = false;
  ++drawVersion_;
}

void TextField::addContentStamp(RenderStamp& stamp) const {
  stamp.add(drawVersion_);
  stamp.add(fieldWidth_);
  stamp.add(fieldHeight_);
}

void TextField::invalidate() {
  layoutValid_ = false;
  redraw();
}

// The new text takes the default format, dropping whatever setTextFormat() had merged in. The
// caret is pulled back if the text got shorter, since typing and deleting use it as an offset into
// chars_. No CHANGE event is sent from here.
void TextField::setText(std::string text) {
  text_ = std::move(text);
  chars_ = decodeUtf8(text_);
  format_ = defaultFormat_;
  caret_ = std::min(caret_, static_cast<int>(chars_.size()));
  invalidate();
  applyAutoSize();
}

// Keeps the current format and caret. The addition is decoded by itself, so the bytes of one
// character must not be split over two calls.
void TextField::appendText(std::string_view more) {
  auto extra = decodeUtf8(more);
  chars_.insert(chars_.end(), extra.begin(), extra.end());
  text_ = encodeUtf8(chars_);
  invalidate();
  applyAutoSize();
}

void TextField::setDefaultTextFormat(const TextFormat& format) {
  // Starts again from the base, not from the previous default: after a bold default, passing just
  // a size gives that size without bold. The current text keeps its format until setText().
  defaultFormat_ = baseFormat();
  defaultFormat_.leading = 0.0;
  defaultFormat_.merge(format);
}

void TextField::setTextFormat(const TextFormat& format) {
  format_.merge(format);
  invalidate();
  applyAutoSize();
}

// Written to both formats so the colour survives the next setText(). Colour does not affect
// measurements, so a repaint is enough.
void TextField::setTextColor(uint32_t rgb) {
  format_.color = rgb & 0xFFFFFF;
  defaultFormat_.color = rgb & 0xFFFFFF;
  redraw();
}

void TextField::setAutoSize(TextFieldAutoSize a) {
  autoSize_ = a;
  applyAutoSize();
}

void TextField::setWordWrap(bool v) {
  wordWrap_ = v;
  invalidate();
  applyAutoSize();
}

void TextField::setWidth(double w) {
  // The width comes in the parent's units and is stored unscaled: 200 at scaleX 2 stores 100. At
  // scale 0 the value is taken as given, avoiding a division by zero.
  double s = std::abs(scaleX());
  fieldWidth_ = std::max(0.0, s > 0 ? w / s : w);
  invalidate();
}

void TextField::setHeight(double h) {
  double s = std::abs(scaleY());
  fieldHeight_ = std::max(0.0, s > 0 ? h / s : h);
  invalidate();
}

double TextField::lineHeight() const {
  const Font& f = fontOf(format_);
  double size = format_.size.value_or(12);
  return f.ascent(size) + f.descent(size) + format_.leading.value_or(0);
}

void TextField::layout() const {
  if (layoutValid_) return;
  layoutValid_ = true;
  lines_.clear();
  textWidth_ = 0;
  const Font& f = fontOf(format_);
  double size = format_.size.value_or(12);
  // Negative for a field narrower than 4. Wrapping still ends, because a line is broken only after
  // it holds at least one character.
  double avail = fieldWidth_ - 2 * kGutter;
  auto measure = [&](size_t b, size_t e) {
    while (e > b && chars_[e - 1] == ' ') --e;  // trailing blanks take no room
    double w = 0;
    for (size_t i = b; i < e; ++i) {
      if (i > b) w += f.kerning(chars_[i - 1], chars_[i], size);
      w += f.advance(chars_[i], size);
    }
    return w;
  };
  size_t n = chars_.size();
  size_t p = 0;
  // One turn per hard line; e stops at the break or at the end. The line is pushed before the end
  // test, so empty text gives one empty line and "a\n" gives two.
  while (true) {
    size_t e = p;
    while (e < n && !isBreak(chars_[e])) ++e;
    if (!wordWrap_) {
      lines_.push_back({p, e, measure(p, e)});
    } else {
      size_t start = p, lastSpace = SIZE_MAX;
      double w = 0;
      size_t i = p;
      while (i < e) {
        double cw = f.advance(chars_[i], size) + (i > start ? f.kerning(chars_[i - 1], chars_[i], size) : 0);
        // Spaces may run past the edge without wrapping. The i > start test guarantees progress
        // when even a single character is too wide.
        if (chars_[i] != ' ' && w + cw > avail && i > start) {
          // Breaks at the last space, which then belongs to neither line, or inside the word if
          // there was none. With characters 10 wide and 50 available, "aa bbb" overflows at index
          // 5 and becomes the ranges 0-2 and 3-6.
          size_t endAt = lastSpace != SIZE_MAX ? lastSpace : i;
          lines_.push_back({start, endAt, measure(start, endAt)});
          start = lastSpace != SIZE_MAX ? lastSpace + 1 : i;
          // Goes back to the carried-over word and measures it afresh, as its first character no
          // longer has kerning before it.
          i = start;
          w = 0;
          lastSpace = SIZE_MAX;
          continue;
        }
        if (chars_[i] == ' ') lastSpace = i;
        w += cw;
        ++i;
      }
      lines_.push_back({start, e, measure(start, e)});
    }
    if (e >= n) break;
    p = e + 1;
    // A "\r\n" pair counts as one break.
    if (chars_[e] == '\r' && p < n && chars_[p] == '\n') ++p;
  }
  for (const Line& l : lines_) textWidth_ = std::max(textWidth_, l.width);
}

double TextField::textWidth() const {
  layout();
  return textWidth_;
}

double TextField::textHeight() const {
  layout();
  if (lines_.empty()) return 0;
  const Font& f = fontOf(format_);
  double size = format_.size.value_or(12);
  double one = f.ascent(size) + f.descent(size);
  // Leading goes between lines, not after the last: three lines of 14 with leading 2 make 46.
  return one * static_cast<double>(lines_.size()) +
         format_.leading.value_or(0) * static_cast<double>(lines_.size() - 1);
}

int TextField::numLines() const {
  layout();
  return static_cast<int>(lines_.size());
}

// With word wrap the width is fixed and just the height follows the text. Otherwise the box also
// moves to hold its centre or right edge: shrinking from 100 to 60 at scale 1 shifts x by 20 for
// Center and 40 for Right. The shift is scaled because x is in the parent's units.
void TextField::applyAutoSize() {
  if (autoSize_ == TextFieldAutoSize::None) return;
  double oldW = fieldWidth_;
  double newW = wordWrap_ ? fieldWidth_ : textWidth() + 2 * kGutter;
  double newH = textHeight() + 2 * kGutter;
  if (!wordWrap_) {
    if (autoSize_ == TextFieldAutoSize::Center) setX(x() + (oldW - newW) / 2 * scaleX());
    if (autoSize_ == TextFieldAutoSize::Right) setX(x() + (oldW - newW) * scaleX());
  }
  if (newW != fieldWidth_ || newH != fieldHeight_) {
    fieldWidth_ = newW;
    fieldHeight_ = newH;
    redraw();
    if (wordWrap_) layoutValid_ = false;
  }
}

void TextField::setCaretIndex(int i) {
  caret_ = std::clamp(i, 0, static_cast<int>(chars_.size()));
  redraw();
}

void TextField::focusChanged(bool focused) {
  focused_ = focused;
  redraw();
}

// Common ending of user edits. Callers change chars_ and caret_ first; the event goes out last, so
// listeners see the new text and size.
void TextField::edited() {
  text_ = encodeUtf8(chars_);
  invalidate();
  applyAutoSize();
  Event e(Event::CHANGE, true);
  dispatchEvent(e);
}

void TextField::focusedKeyDown(const KeyboardEvent& e) {
  if (type_ != TextFieldType::Input) return;
  int n = static_cast<int>(chars_.size());
  switch (e.keyCode) {
    case Keyboard::BACKSPACE:
      if (caret_ > 0) {
        chars_.erase(chars_.begin() + caret_ - 1);
        --caret_;
        edited();
      }
      break;
    case Keyboard::DELETE:
      if (caret_ < n) {
        chars_.erase(chars_.begin() + caret_);
        edited();
      }
      break;
    case Keyboard::LEFT: setCaretIndex(caret_ - 1); break;
    case Keyboard::RIGHT: setCaretIndex(caret_ + 1); break;
    case Keyboard::HOME: setCaretIndex(0); break;
    case Keyboard::END: setCaretIndex(n); break;
    case Keyboard::ENTER:
      if (multiline_) {
        chars_.insert(chars_.begin() + caret_, '\n');
        ++caret_;
        edited();
      }
      break;
    default: break;
  }
}

void TextField::focusedText(std::string_view utf8) {
  if (type_ != TextFieldType::Input) return;
  std::vector<uint32_t> typed;
  for (uint32_t c : decodeUtf8(utf8))
    if (c >= 32 && c != 127) typed.push_back(c);
  if (maxChars_ > 0) {
    // Text set by code may already exceed the limit, and the unsigned subtraction would then wrap
    // round, hence the test. With a limit of 5 and 4 characters present, typing 3 keeps 1.
    size_t room = chars_.size() >= static_cast<size_t>(maxChars_) ? 0 : static_cast<size_t>(maxChars_) - chars_.size();
    if (typed.size() > room) typed.resize(room);
  }
  if (typed.empty()) return;
  chars_.insert(chars_.begin() + caret_, typed.begin(), typed.end());
  caret_ += static_cast<int>(typed.size());
  edited();
}

void TextField::addContentBounds(const Matrix& m, BoundsBox& box, bool) const {
  box.add(Rect(0, 0, fieldWidth_, fieldHeight_), m);
}

bool TextField::hitsContent(const Point& local, bool) const {
  return Rect(0, 0, fieldWidth_, fieldHeight_).contains(local);
}

// Blends onto whatever is in the buffer, so it must arrive cleared. Glyphs are drawn at the scaled
// font size instead of being enlarged afterwards.
void TextField::renderInto(PixelBuffer& buf, double s) const {
  layout();
  const double w = fieldWidth_, h = fieldHeight_;
  if (background_) fillBox(buf, 0, 0, w * s, h * s, backgroundColor_);
  if (border_) {
    fillBox(buf, 0, 0, w * s, s, borderColor_);
    fillBox(buf, 0, h * s - s, w * s, h * s, borderColor_);
    fillBox(buf, 0, 0, s, h * s, borderColor_);
    fillBox(buf, w * s - s, 0, w * s, h * s, borderColor_);
  }
  const Font& f = fontOf(format_);
  double size = format_.size.value_or(12);
  double px = size * s;
  uint32_t color = format_.color.value_or(0);
  TextFormatAlign align = format_.align.value_or(TextFormatAlign::Left);
  double asc = f.ascent(size), lh = lineHeight();
  double caretX = -1, caretTop = 0;
  for (size_t li = 0; li < lines_.size(); ++li) {
    const Line& line = lines_[li];
    double x = kGutter;
    if (align == TextFormatAlign::Center) x = kGutter + (w - 2 * kGutter - line.width) / 2;
    if (align == TextFormatAlign::Right) x = w - kGutter - line.width;
    double top = kGutter + static_cast<double>(li) * lh;
    double baseline = (top + asc) * s;
    double pen = x * s;
    // Runs one step past the last character so a caret at the line's end is found. Where a word
    // was split, that index also starts the next line, and the later match wins.
    for (size_t i = line.begin; i <= line.end; ++i) {
      if (focused_ && static_cast<size_t>(caret_) == i) {
        caretX = pen;
        caretTop = top;
      }
      if (i == line.end) break;
      uint32_t c = chars_[i];
      if (i > line.begin) pen += f.kerning(chars_[i - 1], c, px);
      // The whole part picks the column and the fraction goes to the glyph: a pen at 12.25 draws
      // at column 12 with 0.25 inside the pixel.
      double whole = std::floor(pen);
      const Font::Glyph& g = f.glyph(c, px, pen - whole);
      // Held well inside int range so the glyph offsets cannot overflow it.
      int gx = clampToInt(whole, -(1 << 28), 1 << 28) + g.offsetX;
      int gy = roundToInt(baseline, -(1 << 28), 1 << 28) + g.offsetY;
      for (int yy = 0; yy < g.height; ++yy) {
        int ty = gy + yy;
        if (ty < 0 || ty >= buf.height()) continue;
        uint32_t* row = buf.row(ty);
        const uint8_t* cov = g.coverage.data() + static_cast<size_t>(yy) * static_cast<size_t>(g.width);
        for (int xx = 0; xx < g.width; ++xx) {
          int tx = gx + xx;
          if (tx < 0 || tx >= buf.width()) continue;
          blendCoverage(row[tx], color, cov[xx]);
        }
      }
      pen += f.advance(c, px);
    }
  }
  if (focused_ && type_ == TextFieldType::Input) {
    if (caretX < 0) {
      caretX = kGutter * s;
      caretTop = kGutter;
    }
    // Snapped to whole columns and at least one pixel wide, so the caret stays visible at small
    // scales.
    fillBox(buf, std::floor(caretX), caretTop * s, std::floor(caretX) + std::max(1.0, std::round(s)),
            (caretTop + lh) * s, color);
  }
}

void TextField::renderContent(RenderContext& ctx) const {
  const Matrix& m = ctx.matrix();
  // One uniform scale with the same area as the matrix: stretching by 2 and 3 gives about 2.449.
  double s = std::sqrt(std::abs(m.determinant()));
  // Written as a negation so NaN is turned away along with zero.
  if (!(s > 0) || !std::isfinite(s)) return;
  // Rounding to 64ths lets tiny scale changes reuse the cache; 2.449 becomes 157/64. The lower
  // bound keeps 1 / s finite.
  s = std::max(1.0 / 64, std::round(s * 64) / 64);
  int bw = ceilToInt(fieldWidth_ * s), bh = ceilToInt(fieldHeight_ * s);
  if (bw <= 0 || bh <= 0 || !PixelBuffer::validSize(bw, bh)) return;
  if (!cacheValid_ || cacheScale_ != s || !cache_ || cache_->width() != bw || cache_->height() != bh) {
    if (!cache_ || cache_->width() != bw || cache_->height() != bh) {
      const MemoryOwner owner("text fields");
      cache_ = PixelBuffer::create(bw, bh, true, 0);
    } else {
      cache_->fill(0);
    }
    renderInto(*cache_, s);
    cacheScale_ = s;
    cacheValid_ = true;
  }
  // Takes the cached pixels back to field units, then through the real matrix, so the rounding of
  // s does not alter the final size.
  Matrix dm = Matrix::scaling(1 / s, 1 / s).concatenated(m);
  // True when one cached pixel covers one target pixel unrotated. The position is then rounded and
  // smoothing is off, which keeps the text sharp. Scale 1.5 qualifies; 1.51 is cached at 97/64 and
  // gets resampled.
  bool straight = std::abs(dm.a - 1) < 1e-9 && std::abs(dm.d - 1) < 1e-9 && std::abs(dm.b) < 1e-9 && std::abs(dm.c) < 1e-9;
  if (straight) {
    dm = Matrix::translation(std::round(dm.tx), std::round(dm.ty));
  }
  ctx.target().draw(*cache_, dm, ctx.colorTransform(), ctx.options().clip, !straight && ctx.options().smoothing);
}

}  // namespace rt
