#include "scenes/CoinShopSceneLayer.h"

eng::Scene* CoinShopSceneLayer::createScene() {
    CoinShopSceneLayer* layer = create();
    if (layer) layer->setIsDialogMode(false);
    return wrapInScene(layer);
}

void CoinShopSceneLayer::pushForMissingStars(int missing) {
    CoinShopSceneLayer* shop = create();
    if (!shop) return;
    shop->setIsDialogMode(false);
    shop->pushAsScreen();
    (void)missing;
}

CoinShopSceneLayer* CoinShopSceneLayer::create() {
    return eng::createNode<CoinShopSceneLayer>();
}

bool CoinShopSceneLayer::init() {
    if (!initWithSceneFile(kSceneFile)) return false;
    bindButton("backBtn", [this] { close(); });
    return true;
}
