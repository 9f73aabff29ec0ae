// One product of the star shop: the catalogue entry from "json/product.json" merged with what the
// store reports (price text, product id, type, readiness).
#pragma once

#include <string>

#include "engine/core/Ref.h"

class GameProduct : public eng::Ref {
public:
    // An autoreleased product with empty texts and false flags.
    static GameProduct* create();

    ~GameProduct() override = default;
    virtual const std::string& getName() const { return mName; }
    virtual void setName(const std::string& v) { mName = v; }
    virtual const std::string& getProductID() const { return mProductID; }
    virtual void setProductID(const std::string& v) { mProductID = v; }
    virtual const std::string& getAction() const { return mAction; }
    virtual void setAction(const std::string& v) { mAction = v; }
    virtual const std::string& getDisplayTag() const { return mDisplayTag; }
    virtual void setDisplayTag(const std::string& v) { mDisplayTag = v; }
    virtual const std::string& getDisplayName() const { return mDisplayName; }
    virtual void setDisplayName(const std::string& v) { mDisplayName = v; }
    virtual const std::string& getDisplayPrice() const { return mDisplayPrice; }
    virtual void setDisplayPrice(const std::string& v) { mDisplayPrice = v; }
    virtual float getIncome() const { return mIncome; }
    virtual void setIncome(float v) { mIncome = v; }
    virtual bool getIsConsumable() const { return mIsConsumable; }
    virtual void setIsConsumable(bool v) { mIsConsumable = v; }
    virtual bool getIsReady() const { return mIsReady; }
    virtual void setIsReady(bool v) { mIsReady = v; }
    virtual bool getIsBlueAction() const { return mIsBlueAction; }
    virtual void setIsBlueAction(bool v) { mIsBlueAction = v; }

    // A consumable whose display name contains "star" carries its amount from index 5 on
    // ("stars300  Handful of Stars" -> 300); anything else is 0.
    int getStarsAmount() const;

    std::string toString() const;

private:
    GameProduct() = default;

    std::string mName;
    std::string mProductID;
    std::string mAction;
    std::string mDisplayTag;
    std::string mDisplayName;
    std::string mDisplayPrice;
    float mIncome = 0.f;
    bool mIsConsumable = false;
    bool mIsReady = false;
    bool mIsBlueAction = false;
};
