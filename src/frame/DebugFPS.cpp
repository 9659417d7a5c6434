/*
 * Counts enter-frame events on its own text field and turns the time between two of them into the
 * rate that the field shows.
 */
#include "frame/DebugFPS.h"

#include "runtime/clock.h"
#include "runtime/display/stage.h"
#include "runtime/numbers.h"

DebugFPS::DebugFPS(rt::DisplayObjectContainer& container)
    : field(rt::TextField::create()), format("Calibri", 16, 0x000000, false, rt::TextFormatAlign::Left) {
  field->setWidth(50);
  field->setHeight(50);
  field->setSelectable(false);
  field->setDefaultTextFormat(format);
  field->setAlpha(0.5);
  field->setPosition(0, 0);
  field->setMouseEnabled(false);
  container.addChild(field);
  frameListener = field->addEventListener(rt::Event::ENTER_FRAME, [this](rt::Event& e) { update(e); });
}

DebugFPS::~DebugFPS() = default;

void DebugFPS::update(rt::Event&) {
  // Measured over N - 1 frame intervals, renewed every N frames.
  rt::Stage* stage = field->stage();
  const int32_t N = rt::toInt32((stage ? stage->frameRate() : 60) / 2);
  --countdown;
  // With N = 30 the clock is read at countdown 29 and again at 0, which is 29 intervals: a span of
  // 483 ms gives 1000 / 483 * 29, shown as 60.
  if (countdown == N - 1) periodStart = rt::millisecondsSinceStart();
  if (countdown <= 0) {
    countdown = N;
    const int64_t span = rt::millisecondsSinceStart() - periodStart;
    rate = span > 0 ? 1000.0 / static_cast<double>(span) * (N - 1) : 0;
  }
  const std::string text = "fps:" + std::to_string(static_cast<int64_t>(rt::roundHalfUp(rate)));
  if (text != field->text()) {
    field->setText(text);
    field->setTextFormat(format);
  }
}
