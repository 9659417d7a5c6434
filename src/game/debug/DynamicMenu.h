// A small draggable debug window: a title bar with close and minimise
// buttons, and below it one row per item. Rows show and change the owner's
// variables by name through the owner's access function (the window keeps
// no reference to any variable) or call the owner's functions. The window
// is no display object itself: it builds its display, mc, each time it is
// shown and tears it down when hidden.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codec/value.h"
#include "runtime/display/events.h"
#include "runtime/display/sprite.h"
#include "runtime/display/text_field.h"

class DynamicMenu {
 public:
  // With no value: the variable's current value. With one: writes it.
  using AccessFunction = std::function<codec::Value(std::string_view property, const std::optional<codec::Value>& value)>;
  // A button's function: the pointer event, and the item's extra argument when it has one.
  using ButtonFunction = std::function<void(rt::Event& event, const std::optional<codec::Value>& arg)>;
  // A window button's function: the sub-window's content and whether it opens.
  using WindowFunction = std::function<void(rt::Sprite& inside, bool open)>;
  // A text input's function: the typed text, and the extra argument when there is one.
  using TextFunction = std::function<void(const std::string& text, const std::optional<codec::Value>& arg)>;

  static constexpr double cornerSize = 4;
  static constexpr double spaceSize = 4;
  static constexpr double textHeight = 18;

  // Hidden until shown. container must lie on the stage, at its origin and
  // unscaled, whenever the window shows.
  DynamicMenu(std::string name, std::shared_ptr<rt::DisplayObjectContainer> container, AccessFunction F, double x = 0,
              double y = 0, double sizeX = 200);
  ~DynamicMenu();
  DynamicMenu(const DynamicMenu&) = delete;
  DynamicMenu& operator=(const DynamicMenu&) = delete;

  void show();
  void hide();
  void switchDisplay();
  // Ends the window for good: no operation may follow.
  void destroy();

  // Where the window shows; its home position while hidden.
  double getX() const { return mc ? mc->x() : x; }
  double getY() const { return mc ? mc->y() : y; }
  double getWidth() const { return sizeX; }
  // The expanded height for the current items, also while minimised or hidden.
  double getHeight() const { return fullHeight(); }
  double getSpaceSize() const { return spaceSize; }
  double getCornerSize() const { return cornerSize; }
  double getItemHeight() const { return textHeight; }
  void setWidth(double width = 200);
  void resetPosition();
  void setCoordinates(double x, double y);
  // Home position beside another shown window; side "left", "right", "top"
  // or "bottom", snap -1, 0 or 1 (level the near edges, centre, level the far edges).
  void align(const DynamicMenu& other, std::string_view side = "right", int snap = -1);
  void setHideCallback(std::function<void()> f) { hideCallback = std::move(f); }
  void setUpdateCallback(std::function<void()> f) { updateCallback = std::move(f); }

  // A field of a user item named field ("property", "name", "type", "text",
  // "align", "listenerTypes") equal to value; a shown window is hidden first.
  void removeItem(const codec::Value& value, std::string_view field = "property", bool all = false);
  void removeAllItems();
  void resetSlideBarDefaultValue(std::string_view property);
  // The text of user item id's row (id 0 is the first user item); "" for a
  // row without text or a hidden window.
  std::string getTextValue(int id) const;

  // The add operations: one item each, at the end of the list.
  void addStaticText(std::string text = "", std::string align = "center");
  void addDisplayVar(std::string property, double accuracy = kNone);
  void addDisplayFPS();
  void addDisplayRAM();
  void addSprite(std::shared_ptr<rt::DisplayObject> object, int alignX = 1, int alignY = 1);
  void addButton(std::string name, ButtonFunction func, std::string listenerTypes = "click",
                 std::optional<codec::Value> arg = std::nullopt, bool useNameAsDisplayVar = false,
                 double accuracy = kNone);
  void addDisplayVarButton(std::string property, ButtonFunction func, double accuracy = kNone,
                           std::string listenerTypes = "click", std::optional<codec::Value> arg = std::nullopt);
  void addBooleanButton(std::string property);
  void addWindowButton(std::string name, WindowFunction func, double sizeX, double sizeY, bool right = true);
  void addSlideBar(std::string property, double min = kNone, double max = kNone, double accuracy = kNone);
  void addTextInput(TextFunction func = nullptr, codec::Value defaultValue = codec::Value(""),
                    std::optional<codec::Value> arg = std::nullopt);

  // The value text of a variable: a number at the step when it has one.
  std::string valueText(const codec::Value& value, double step) const;
  // The window's frame-rate figure and the label text of the memory readout.
  double getCurrentFPS() const { return currentFPS; }
  static std::string ramText(uint64_t bytes);

  static constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

  // The window's display while shown, null while hidden.
  std::shared_ptr<rt::Sprite> mc;
  bool running = false;

  // The colours (blue-grey set).
  uint32_t backgroundColor = 0, textColor = 0, lineColor = 0, titleTextColor = 0, closeTextColor = 0,
           titleBackgroundColor = 0, closeBackgroundColor = 0, textBackgroundColor = 0, buttonBackgroundColor = 0;

  struct Item {
    std::string type;
    std::string text, align, property, name, listenerTypes;
    // The step, one over the accuracy the add operation was given; kNone without one.
    double accuracy = kNone;
    double min = kNone, max = kNone, sizeX = 0, sizeY = 0;
    int alignX = 1, alignY = 1;
    bool useNameAsDisplayVar = false, right = true;
    // Buttons made by addBooleanButton flip their variable.
    bool booleanToggle = false;
    ButtonFunction func;
    WindowFunction windowFunc;
    TextFunction textFunc;
    std::optional<codec::Value> arg;
    codec::Value defaultValue;
    std::shared_ptr<rt::DisplayObject> mc;
  };
  const std::vector<Item>& items() const { return A; }

 private:
  struct Row;

  void initColorSetBlueGrey();
  double fullHeight() const { return cornerSize + (static_cast<double>(A.size()) - 2) * (textHeight + spaceSize); }
  void drawBackground();
  void update();
  void bringToTop();
  void dragWindow(rt::Event& event);
  void closeWindow();
  void minimizeWindow();
  codec::Value getVar(std::string_view property) const;
  void setVar(std::string_view property, const codec::Value& value) const;
  double roundToStep(double v, double step) const;
  void setRowText(rt::TextField& field, const std::string& text,
                  rt::TextFormatAlign align = rt::TextFormatAlign::Left) const;
  // A box between two corners, filled and outlined by one pixel.
  static void drawBox(rt::Graphics& g, double x1, double y1, double x2, double y2, uint32_t fill, uint32_t line,
                      double alpha = 1);

  // Row building, refreshing and tearing down, by kind (DynamicMenuControls.cpp).
  void addElementToDisplay(size_t index);
  void removeReel(Row& row);
  void refreshRow(Row& row);
  std::shared_ptr<rt::Sprite> box(double x1, double y1, double x2, double y2, uint32_t colour, double alpha = 1) const;
  std::shared_ptr<rt::TextField> textField(double x, double width, uint32_t colour, rt::TextFormatAlign align,
                                           bool bold = false) const;
  std::shared_ptr<rt::Sprite> squareButton(Row& row, double x, const std::string& label,
                                           std::function<void(rt::Event&)> onClick);
  void buttonGraphics(Row& row, rt::DisplayObject& target, rt::Sprite* opposite = nullptr);
  void addStaticTextReel(Row& row);
  void addTextReel(Row& row);
  void addReelReel(Row& row);
  void addButtonReel(Row& row);
  void addWindowButtonReel(Row& row);
  void addSlideBarReel(Row& row);
  void addTextInputReel(Row& row);
  void buttonClick(Row& row, rt::Event& event);
  void booleanChangeClick(const Item& item);
  void windowButtonClick(Row& row);
  void slideBarPlaceKnob(Row& row, double value);
  double slideBarValue(const Row& row) const;
  void slideBarRefresh(Row& row);
  void getFPS();

  std::vector<std::unique_ptr<Row>> M;
  AccessFunction F;
  std::function<void()> hideCallback;
  std::function<void()> updateCallback;
  double roundErrorFix = 10000000;
  std::shared_ptr<rt::DisplayObjectContainer> container;
  double x = 0, y = 0;
  double sizeX = 200, sizeY = 0;
  size_t lastIndex = 0;
  bool expandedMenu = true;
  bool dragON = false;
  double dragX = 0, dragY = 0;
  double currentUpdateFPS = 1, prevTimeFPS = 0, currentFPS = 0;
  std::vector<Item> A;
  rt::TextFormat TFormat;
  std::shared_ptr<rt::Sprite> backgroundSprite;
  std::shared_ptr<rt::TextField> minimizeSign;
  std::vector<rt::ScopedListener> windowListeners;
  rt::ScopedListener frameListener;
};
