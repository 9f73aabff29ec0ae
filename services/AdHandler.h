// The base of the two rewarded-video provider wrappers: which placement name serves which kind of
// video, and which placements are ready. A derived handler turns its provider's notifications into
// two events, rewarded(bool) and finished(bool), through the callbacks AdManager installs.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Ref.h"

class AdHandler : public eng::Ref {
public:
    using Callback = std::function<void(bool)>;

    ~AdHandler() override = default;
    virtual void setup() = 0;
    virtual void showVideo(const std::string& name) = 0;
    virtual void setVideoRewardedCallback(const Callback& cb) = 0;
    virtual void setVideoFinishedCallback(const Callback& cb) = 0;

    void addAd(int kind, const std::string& name) { mKindTable[kind] = name; }
    // Empty for a kind never registered.
    std::string getAdName(int kind) const;
    // Placement names in ascending kind order (duplicates kept).
    std::vector<std::string> getAdNameList() const;
    bool isAdReady(const std::string& name) const;
    bool isAdReady(int kind) const;
    void setAdReady(const std::string& name, bool flag);
    // "%d: %s ready=%d\n" per registered kind.
    std::string infoAdList() const;

private:
    std::map<std::string, bool> mReadyTable;
    std::map<int, std::string> mKindTable;
};
