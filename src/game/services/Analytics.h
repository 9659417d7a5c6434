// The analytics services behind TallyoWrapper: the web tracker and the
// mobile extension. Nothing outside can be reached from these builds, so the
// default service traces each report and sends nothing.
#pragma once

#include <memory>
#include <string>

namespace services {

class Analytics {
 public:
  virtual ~Analytics() = default;

  // Web edition: one tracker per property id.
  virtual void webPageView(const std::string& propertyId, const std::string& path) = 0;
  virtual void webEvent(const std::string& propertyId, const std::string& category, const std::string& action) = 0;

  // Android edition: the extension, created once per run with one id, then
  // a tracker per property.
  virtual bool mobileSupported() = 0;
  virtual void mobileCreate(const std::string& propertyId) = 0;
  virtual void mobileScreenView(const std::string& propertyId, const std::string& path) = 0;
  virtual void mobileEvent(const std::string& propertyId, const std::string& category, const std::string& action) = 0;
};

class OfflineAnalytics : public Analytics {
 public:
  void webPageView(const std::string& propertyId, const std::string& path) override;
  void webEvent(const std::string& propertyId, const std::string& category, const std::string& action) override;
  bool mobileSupported() override { return true; }
  void mobileCreate(const std::string& propertyId) override;
  void mobileScreenView(const std::string& propertyId, const std::string& path) override;
  void mobileEvent(const std::string& propertyId, const std::string& category, const std::string& action) override;
};

std::shared_ptr<Analytics>& analytics();

}  // namespace services
