// Enemy catalogue entry: speed draws, map properties and the debug text.
#include "actors/EnemyData.h"

#include <cstdio>

#include "util/RandomHelper.h"
#include "util/StringHelper.h"

using kelvane::RandomHelper;
using kelvane::StringHelper;

namespace {

// The random helper is asked only for two or more candidates, so turning a one-entry list into a
// longer one adds a draw and shifts the draws after it. Three entries ask for an index from 0 to
// 2.
float drawEntry(const std::vector<float>& list) {
    if (list.empty()) return 0.f;
    if (list.size() == 1) return list.front();
    const int i = RandomHelper::randomBetween(0, static_cast<int>(list.size()) - 1);
    return list[static_cast<size_t>(i)];
}

// Joins with commas and no trailing one: {1.5, -2} becomes "1.50,-2.00". snprintf cuts a number
// too long for the buffer instead of writing past it.
std::string joinFloats(const std::vector<float>& list) {
    std::string text;
    char number[32];
    for (size_t i = 0; i < list.size(); ++i) {
        if (i > 0) text += ",";
        std::snprintf(number, sizeof number, "%.2f", static_cast<double>(list[i]));
        text += number;
    }
    return text;
}

}  // namespace

EnemyData* EnemyData::create() {
    auto* data = new EnemyData();
    data->autorelease();
    return data;
}

float EnemyData::getSpeedX() const {
    return drawEntry(mSpeedXArray);
}

float EnemyData::getSpeedY() const {
    return drawEntry(mSpeedYArray);
}

eng::Vec2 EnemyData::getSpeedVec() const {
    if (mSpeedXArray.empty()) return {0.f, getSpeedY()};
    // One index for both lists: entry i of each forms one candidate pair.
    const int last = static_cast<int>(mSpeedXArray.size()) - 1;
    // Unlike drawEntry, this asks the helper even for a single x candidate, with the range 0 to 0.
    const size_t i = static_cast<size_t>(RandomHelper::randomBetween(0, last));
    // With x {1, 2, 3} and y {5}, index 2 gives (3, 0). Entries of y beyond the length of x are
    // never picked here.
    const float y = i < mSpeedYArray.size() ? mSpeedYArray[i] : 0.f;
    return {mSpeedXArray[i], y};
}

void EnemyData::setMapProperty(const std::string& name, const PropertyMap& map) {
    // Replaces the whole map stored under the name; keys of the older map are not merged in.
    mMapProperties[name] = map;
}

const EnemyData::PropertyMap& EnemyData::getMapProperty(const std::string& name) const {
    // Static because the method returns a reference, which must outlive the call when the name is
    // absent.
    static const PropertyMap kEmpty;
    auto it = mMapProperties.find(name);
    return it == mMapProperties.end() ? kEmpty : it->second;
}

const char* EnemyData::alertTypeName(AlertType type) {
    switch (type) {
        case AlertType::ScreenAlert:
            return "ScreenAlert";
        case AlertType::ModelAlert:
            return "ModelAlert";
        default:
            return "NoAlert";
    }
}

std::string EnemyData::toString() const {
    char head[256];
    // Prints the first speed of each list and not a drawn one, so logging an entry uses up no
    // random numbers.
    std::snprintf(head, sizeof head,
                  "type=%d res=%d behaviour=%d speedX=%.2f speedY=%.2f activeCond=%d activeCondArg1=%.2f",
                  mType, mRes, mBehaviour,
                  static_cast<double>(mSpeedXArray.empty() ? 0.f : mSpeedXArray.front()),
                  static_cast<double>(mSpeedYArray.empty() ? 0.f : mSpeedYArray.front()), mActiveCond,
                  static_cast<double>(mActiveCondArg1));
    std::string text = head;
    text += " speedX=[" + joinFloats(mSpeedXArray) + "]";
    text += " speedY=[" + joinFloats(mSpeedYArray) + "]";
    text += std::string(" alertType=[") + alertTypeName(mAlertType) + "]";
    text += " dropSetting=[" + StringHelper::mapToString(getMapProperty("dropSetting"), ",") + "]";
    return text;
}
