// What the game needs of an analytics service: start it, set custom dimensions, and report screen
// views and events. The platform's service (Google Analytics on Android) implements this; until then
// AnalyticsFileService writes every report to a local file.
#pragma once

#include <string>

class AnalyticsService {
public:
    virtual ~AnalyticsService() = default;
    virtual void start() = 0;
    // Dimensions go with every later report.
    virtual void setCustomDimension(int index, const std::string& value) = 0;
    virtual void sendScreen(const std::string& screen) = 0;
    virtual void sendEvent(const std::string& category, const std::string& action, const std::string& label,
                           int value) = 0;
};
