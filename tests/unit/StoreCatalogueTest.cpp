// The star shop's catalogue entries and purchase texts: star amounts read from display names, the
// status texts, and catalogue files that are broken in the ways a hand-edited file breaks.
#include <gtest/gtest.h>

#include "engine/core/Ref.h"
#include "platform/headless/StoreFile.h"
#include "services/GameProduct.h"
#include "services/IAPManager.h"

namespace {

// The amount is the number that starts at index 5, right behind "stars": "stars300  Handful of
// Stars" gives 300 because reading stops at the space. Names without a number there give 0 and
// raise no error, so a wrongly written catalogue name shows up only as a product worth no stars.
TEST(GameProductTest, StarAmountComesFromTheDisplayNameOfConsumablesOnly) {
    struct Case {
        const char* displayName;
        bool consumable;
        int stars;
    };
    const Case cases[] = {
        {"stars300  Handful of Stars", true, 300},
        {"stars9000 Galaxy", true, 9000},
        {"stars1200", true, 1200},
        {"stars300  Handful", false, 0},  // a non-consumable never counts
        {"Gems 300 pack", true, 0},       // no "star"
        {"stars", true, 0},               // nothing from index 5 on
        {"starsabc", true, 0},
        {"", true, 0},
    };
    for (const Case& c : cases) {
        eng::RefPtr<GameProduct> product = GameProduct::create();
        product->setDisplayName(c.displayName);
        product->setIsConsumable(c.consumable);
        EXPECT_EQ(product->getStarsAmount(), c.stars) << c.displayName;
    }
    // The test draws no frames, so it empties the autorelease pool itself and leaves nothing
    // pending for the tests that follow.
    eng::AutoreleasePool::instance().clear();
}

TEST(GameProductTest, StatusTexts) {
    EXPECT_EQ(getStatusCodeString(IAPStatusSuccess), "success");
    EXPECT_EQ(getStatusCodeString(IAPStatusFailed), "Fail to purchase");
    EXPECT_EQ(getStatusCodeString(IAPStatusActionFailed), "Fail to proceed the action.");
    EXPECT_EQ(getStatusCodeString(7), "statusCode 7");
    // IAPStatusCancelled has the value 1 and no words of its own, so it gets the same numbered
    // fallback as the unknown code 7.
    EXPECT_EQ(getStatusCodeString(IAPStatusCancelled), "statusCode 1");
}

// Of the six elements only "a" and "e" survive: "b" lacks income.android, the third has a number
// as its key, "d" has its income as text, and the fifth is a bare string. A bad entry costs only
// itself, and the load still returns true.
TEST(ProductCatalogueTest, EntriesMissingAMemberOrOfWrongTypesAreSkipped) {
    IAPManager manager;
    ASSERT_TRUE(manager.loadProductListFromString(R"([
        {"key": "a", "displayName": "stars10 A", "displayTag": "", "action": "addStar:10", "income.android": 1},
        {"key": "b", "displayName": "stars20 B", "displayTag": "", "action": "addStar:20"},
        {"key": 3, "displayName": "stars30 C", "displayTag": "", "action": "addStar:30", "income.android": 1},
        {"key": "d", "displayName": "stars40 D", "displayTag": "", "action": "addStar:40", "income.android": "1"},
        "not an object",
        {"key": "e", "displayName": "stars50 E", "displayTag": "HOT", "action": "addStar:50", "income.android": 7.9}
    ])"));
    eng::RefVector<GameProduct*> products = manager.getProductArray();
    ASSERT_EQ(products.size(), 2u);
    EXPECT_EQ(products.at(0)->getName(), "a");
    EXPECT_EQ(products.at(1)->getName(), "e");
    // The income may be written with or without a fraction, and 7.9 is kept without being cut to
    // 7.
    EXPECT_FLOAT_EQ(products.at(1)->getIncome(), 7.9f);
    // A file that is not an array (or not JSON) leaves the list as it was.
    EXPECT_FALSE(manager.loadProductListFromString("{\"key\": \"x\"}"));
    EXPECT_FALSE(manager.loadProductListFromString("[{\"key\": "));
    EXPECT_EQ(manager.getProductArray().size(), 2u);
    // The pointers are compared, not just the names: the two failed loads neither cleared the list
    // nor rebuilt its products.
    EXPECT_EQ(manager.getGameProductByName("e"), products.at(1));
    EXPECT_EQ(manager.getGameProductByName("zz"), nullptr);
    eng::AutoreleasePool::instance().clear();
}

// Only the key is required here. Five elements give two products: an empty key, a missing key and
// a plain number are each dropped without failing the parse.
TEST(StoreFileTest, TheLocalStoresFileIsReadLeniently) {
    std::vector<eng::StoreProduct> products;
    ASSERT_TRUE(eng::parseStoreFile(R"([
        {"key": "starpack1", "productId": "p1", "title": "300 stars", "price": "$0.99", "priceValue": 0.99},
        {"key": "starpack2", "price": "$1.99", "type": "subscription"},
        {"key": "", "price": "$1"},
        {"price": "$1"},
        7
    ])",
                                    products));
    ASSERT_EQ(products.size(), 2u);
    EXPECT_EQ(products[0].id, "p1");
    EXPECT_TRUE(products[0].consumable);
    // Without a productId the key serves as the store's id. An entry without a type counts as
    // consumable, as the first one shows.
    EXPECT_EQ(products[1].id, "starpack2");
    EXPECT_FALSE(products[1].consumable);
    // The missing description is printed as empty text, and USD appears although the entry names
    // no currency.
    EXPECT_EQ(products[0].describe(),
              "name=starpack1 id=p1 type=Consumble title=300 stars description= priceValue=0.99 price=$0.99 "
              "currencyCode=USD");
    // Unlike the catalogue loader, a failed parse empties the caller's list, so the two products
    // read above are gone.
    EXPECT_FALSE(eng::parseStoreFile("{}", products));
    EXPECT_TRUE(products.empty());
}

}  // namespace
