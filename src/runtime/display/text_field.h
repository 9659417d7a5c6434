// Text fields: one format for the whole text (font, size, colour, bold,
// alignment, leading), automatic sizing, several lines with word wrap, and
// an editable input kind that takes the keyboard focus when pressed.
// Metrics follow the usual field layout: a 2-pixel gutter on every side.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/display/display_object.h"
#include "runtime/pixel_buffer.h"

namespace rt {

enum class TextFormatAlign { Left, Center, Right, Justify };
enum class TextFieldAutoSize { None, Left, Center, Right };
enum class TextFieldType { Dynamic, Input };

// Fields left empty leave the format they are applied to unchanged.
struct TextFormat {
  std::optional<std::string> font;
  std::optional<double> size;
  std::optional<uint32_t> color;
  std::optional<bool> bold;
  std::optional<TextFormatAlign> align;
  std::optional<double> leading;

  TextFormat() = default;
  TextFormat(std::string font_, double size_, uint32_t color_, bool bold_ = false,
             TextFormatAlign align_ = TextFormatAlign::Left)
      : font(std::move(font_)), size(size_), color(color_), bold(bold_), align(align_) {}
  // The set fields of other over this one.
  void merge(const TextFormat& other);
};

class TextField : public DisplayObject {
 public:
  static std::shared_ptr<TextField> create() { return std::make_shared<TextField>(); }
  TextField();

  const std::string& text() const { return text_; }
  void setText(std::string text);
  void appendText(std::string_view more);

  // The format for text set from now on, and the one of the current text.
  const TextFormat& defaultTextFormat() const { return defaultFormat_; }
  void setDefaultTextFormat(const TextFormat& format);
  TextFormat getTextFormat() const { return format_; }
  void setTextFormat(const TextFormat& format);
  uint32_t textColor() const { return *format_.color; }
  void setTextColor(uint32_t rgb);

  TextFieldAutoSize autoSize() const { return autoSize_; }
  void setAutoSize(TextFieldAutoSize a);
  bool multiline() const { return multiline_; }
  void setMultiline(bool v) { multiline_ = v; }
  bool wordWrap() const { return wordWrap_; }
  void setWordWrap(bool v);
  bool selectable() const { return selectable_; }
  void setSelectable(bool v) { selectable_ = v; }
  TextFieldType type() const { return type_; }
  void setType(TextFieldType t) { type_ = t; }
  // 0: no limit on typed characters.
  int maxChars() const { return maxChars_; }
  void setMaxChars(int n) { maxChars_ = n < 0 ? 0 : n; }

  bool background() const { return background_; }
  void setBackground(bool v) { background_ = v; invalidate(); }
  uint32_t backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(uint32_t rgb) { backgroundColor_ = rgb & 0xFFFFFF; invalidate(); }
  bool border() const { return border_; }
  void setBorder(bool v) { border_ = v; invalidate(); }
  uint32_t borderColor() const { return borderColor_; }
  void setBorderColor(uint32_t rgb) { borderColor_ = rgb & 0xFFFFFF; invalidate(); }

  // The field's box; setting width or height sizes the box, not the scale.
  double fieldWidth() const { return fieldWidth_; }
  double fieldHeight() const { return fieldHeight_; }
  void setWidth(double w) override;
  void setHeight(double h) override;

  // The laid-out text without the gutters.
  double textWidth() const;
  double textHeight() const;
  int numLines() const;

  // Input fields: the caret, as a character index.
  int caretIndex() const { return caret_; }
  void setCaretIndex(int i);

  bool isInteractive() const override { return true; }
  bool takesFocusOnPress() const override { return type_ == TextFieldType::Input; }
  void focusChanged(bool focused) override;
  void focusedKeyDown(const KeyboardEvent& e) override;
  void focusedText(std::string_view utf8) override;

  void addContentBounds(const Matrix& m, BoundsBox& box, bool strokes) const override;
  bool hitsContent(const Point& local, bool shapeFlag) const override;
  void renderContent(RenderContext& ctx) const override;
  void addContentStamp(RenderStamp& stamp) const override;

 private:
  struct Line {
    size_t begin = 0, end = 0;  // code point range
    double width = 0;
  };
  void invalidate();
  // The picture changes: drop the cached one and tell the retained frame.
  void redraw();
  void layout() const;
  void applyAutoSize();
  double lineHeight() const;
  void edited();
  void renderInto(PixelBuffer& buffer, double scale) const;

  std::string text_;
  std::vector<uint32_t> chars_;
  TextFormat defaultFormat_;
  TextFormat format_;
  TextFieldAutoSize autoSize_ = TextFieldAutoSize::None;
  TextFieldType type_ = TextFieldType::Dynamic;
  bool multiline_ = false, wordWrap_ = false, selectable_ = true;
  bool background_ = false, border_ = false;
  uint32_t backgroundColor_ = 0xFFFFFF, borderColor_ = 0;
  int maxChars_ = 0;
  double fieldWidth_ = 100, fieldHeight_ = 100;
  int caret_ = 0;
  bool focused_ = false;

  mutable bool layoutValid_ = false;
  mutable std::vector<Line> lines_;
  mutable double textWidth_ = 0;
  mutable std::shared_ptr<PixelBuffer> cache_;
  mutable double cacheScale_ = 0;
  mutable bool cacheValid_ = false;
  uint64_t drawVersion_ = 0;
};

}  // namespace rt
