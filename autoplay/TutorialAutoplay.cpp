// The autoplay's tutorial player.
#include "autoplay/TutorialAutoplay.h"

#include "progression/TutorialData.h"
#include "world/GameWorld.h"
#include "world/StateLogic.h"
#include "world/TutorialLayer.h"
#include "world/TutorialStep.h"

TutorialLayer* TutorialAutoplay::findTutorialLayer(GameWorld* world) {
    if (!world) return nullptr;
    auto* state = dynamic_cast<StateLogicTutorial*>(world->getStateLogic(GameWorld::State::Tutorial));
    return state ? state->getTutorialLayer() : nullptr;
}

bool TutorialAutoplay::step(GameWorld* world) {
    if (!world || world->getState() != GameWorld::State::Tutorial) {
        mStep = -1;
        return false;
    }
    TutorialLayer* layer = findTutorialLayer(world);
    if (!layer || !layer->isWaitForPlayer()) return true;
    if (layer->getCurrentStep() != mStep) {
        mStep = layer->getCurrentStep();
        mWaited = 0;
    }
    // Reading the message (or watching the hint) first, as a player does.
    if (++mWaited < kReadingFrames) return true;
    TutorialData* data = layer->getTutorialStep()->getData();
    if (!data) return true;
    const float camera = world->getCameraY();
    const eng::Vec2 centre(160.f, 240.f);
    switch (data->getEndCondition()) {
        case TutorialData::EndCondition::EndDropLine: {
            // From the middle of the start area into the middle of the end area, on the screen.
            const eng::Rect& from = data->getHitArea();
            const eng::Rect& to = data->getSlopeEndHitArea();
            mDrag(eng::Vec2(from.getMidX(), from.getMidY() - camera),
                  eng::Vec2(to.getMidX(), to.getMidY() - camera));
            break;
        }
        case TutorialData::EndCondition::EndAfterTime: {
            const eng::Rect& area = data->getHitArea();
            mTap(eng::Vec2(area.getMidX(), area.getMidY() - camera));
            break;
        }
        case TutorialData::EndCondition::EndTapAnywhere:
            mTap(centre);
            break;
    }
    ++mGestures;
    // A gesture that did not end the step is tried again after another read.
    mWaited = 0;
    return true;
}
