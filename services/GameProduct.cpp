/*
 * Holds one shop product and derives two things from its fields: the number of stars it stands for
 * and a one-line text for logs.
 */
#include "services/GameProduct.h"

#include <cstdio>
#include <cstdlib>

GameProduct* GameProduct::create() {
    // Autoreleased, so a caller that keeps the product must hold its own reference, as the
    // catalogue list does.
    auto* product = new GameProduct();
    product->autorelease();
    return product;
}

int GameProduct::getStarsAmount() const {
    if (!mIsConsumable || mDisplayName.find("star") == std::string::npos) return 0;
    // Index 5 must lie inside the text: "stars" alone gives 0.
    if (mDisplayName.size() <= 5) return 0;
    // Decimal, leading part only: "300  Handful" reads 300.
    const char* text = mDisplayName.c_str() + 5;
    long value = std::strtol(text, nullptr, 10);
    if (value < 0 || value > 1000000000L) return 0;
    return static_cast<int>(value);
}

std::string GameProduct::toString() const {
    char income[32];
    std::snprintf(income, sizeof income, "%f", static_cast<double>(mIncome));
    auto flag = [](bool b) { return std::string(b ? "true" : "false"); };
    return "name=" + mName + " action=" + mAction + " displayPrice=" + mDisplayPrice +
           " displayName=" + mDisplayName + " displayTag=" + mDisplayTag + " productID=" + mProductID +
           " income=" + income + " isConsumable=" + flag(mIsConsumable) + " isReady=" + flag(mIsReady) +
           " mIsBlueAction=" + flag(mIsBlueAction);
}
