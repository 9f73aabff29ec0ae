// The end of a run ("GameOverDialog.csb"): the distance, the best distance on the selected planet
// (the records already hold this run), the stars collected, the dog playing "die"; play again,
// home, share, one more revive by video and bonus stars by video (once per dialog). The game
// screen passes its handlers as the listeners and removes the dialog. Videos grant only once they
// have rewarded the player, and nothing after the dialog closed. The back key goes home.
#pragma once

#include <functional>

#include "engine/core/Ref.h"
#include "ui/ScreenLayer.h"

namespace eng {
class Node;
namespace ui {
class Button;
class Text;
}  // namespace ui
}  // namespace eng
class GameModel;

class GameOverDialog : public ScreenLayer {
public:
    using Listener = std::function<void(GameOverDialog* sender)>;

    static GameOverDialog* create();
    bool init() override;
    void onEnter() override;

    void setOKListener(Listener listener);
    void setCancelListener(Listener listener);
    void setShareListener(Listener listener);
    // Called when the one-more revive video has rewarded the player.
    void setReviveListener(Listener listener) { mReviveListener = std::move(listener); }
    // A click on the star button plays the bonus video for `bonusStar` stars.
    void setBonusStarListener(int bonusStar);
    int getBonusStar() const { return mBonusStar; }

    void updateScore();
    void updateCoinsGet(bool animate);
    void updatePlayerModel();
    void handleRevive();
    void onWatchVideoForBonusStarDone();
    // Also drops the videos' late answers.
    void close() override;

    eng::ui::Button* getOKButton() const { return mOKButton; }
    eng::ui::Button* getDoubleStarButton() const { return mDoubleStarButton; }
    eng::ui::Text* getScoreText() const { return mScoreText; }
    eng::ui::Text* getBestScoreText() const { return mBestScoreText; }
    eng::ui::Text* getCollectedCoinsText() const { return mCollectedCoinsText; }
    GameModel* getPlayerModel() const { return mPlayerModel; }

protected:
    void setupUI();
    // Closes up the rows of the choices that are not offered (the bonus stars' row of the upper
    // panel, the one-more-life row below the buttons), so the dialog has no holes.
    void closeUpRows(bool bonusRow, bool reviveRow);
    void onBackKey() override;
    void playBonusVideo();

    eng::ui::Button* mOKButton = nullptr;  // all in the scene file's tree
    eng::ui::Button* mCancelButton = nullptr;
    eng::ui::Button* mShareButton = nullptr;
    eng::ui::Button* mReviveButton = nullptr;
    eng::ui::Button* mDoubleStarButton = nullptr;
    eng::ui::Text* mScoreText = nullptr;
    eng::ui::Text* mBestScoreText = nullptr;
    eng::ui::Text* mCollectedCoinsText = nullptr;
    eng::Node* mPlayerModelNode = nullptr;
    GameModel* mPlayerModel = nullptr;  // a child of the model node
    int mBonusStar = 0;
    bool mBonusTaken = false;
    bool mRevived = false;
    Listener mOKListener;
    Listener mCancelListener;
    Listener mShareListener;
    Listener mReviveListener;
};
