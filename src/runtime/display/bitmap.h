// A display object that shows a pixel buffer. The buffer is shared, never
// copied: whoever changes its pixels changes what every bitmap showing it
// draws.
#pragma once

#include <memory>

#include "runtime/display/display_object.h"
#include "runtime/pixel_buffer.h"

namespace rt {

// Always: drawn at whole device pixels; Auto: snapped only while the bitmap
// is neither scaled nor turned on screen; Never: drawn where it lands.
enum class PixelSnapping { Never, Always, Auto };

class Bitmap : public DisplayObject {
 public:
  static std::shared_ptr<Bitmap> create(std::shared_ptr<PixelBuffer> data = nullptr,
                                        PixelSnapping snapping = PixelSnapping::Auto, bool smoothing = false) {
    return std::make_shared<Bitmap>(std::move(data), snapping, smoothing);
  }
  explicit Bitmap(std::shared_ptr<PixelBuffer> data = nullptr, PixelSnapping snapping = PixelSnapping::Auto,
                  bool smoothing = false)
      : data_(std::move(data)), snapping_(snapping), smoothing_(smoothing) {}

  const std::shared_ptr<PixelBuffer>& bitmapData() const { return data_; }
  void setBitmapData(std::shared_ptr<PixelBuffer> data) { data_ = std::move(data); }
  PixelSnapping pixelSnapping() const { return snapping_; }
  void setPixelSnapping(PixelSnapping s) { snapping_ = s; }
  bool smoothing() const { return smoothing_; }
  void setSmoothing(bool s) { smoothing_ = s; }

  void addContentBounds(const Matrix& m, BoundsBox& box, bool strokes) const override;
  // Bitmaps take the pointer over their whole rectangle, transparent pixels included.
  bool hitsContent(const Point& local, bool shapeFlag) const override;
  void renderContent(RenderContext& ctx) const override;
  void addContentStamp(RenderStamp& stamp) const override;

 private:
  bool hasPixels() const { return data_ && !data_->isDisposed(); }
  std::shared_ptr<PixelBuffer> data_;
  PixelSnapping snapping_;
  bool smoothing_;
};

}  // namespace rt
