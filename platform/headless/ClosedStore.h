// The purchase service of a platform with no payment backend (the browser): the store never opens.
// init() answers not initialised, every product request fails, a purchase fails at once with
// kClosedMessage and nothing is ever owned, granted or stored, so the star shop shows its "not
// available" state and no purchase can start. Answers come on the main thread in the next frame,
// as every backend's do (engine/services/PurchaseService.h).
#pragma once

#include <memory>
#include <string>

#include "engine/services/PurchaseService.h"

namespace eng {

class ClosedStore : public PurchaseService {
public:
    static constexpr const char* kClosedMessage = "no payment service on this platform";

    void setListener(PurchaseListener* listener) override { mListener = listener; }
    void init() override;
    void refreshProducts() override;
    void purchase(const std::string& productName) override;
    // Nothing is ever owned: an order id to consume is logged and ignored.
    void consume(const std::string& orderId) override;

    int purchaseRequests() const { return mPurchaseRequests; }

private:
    PurchaseListener* mListener = nullptr;
    int mPurchaseRequests = 0;
    std::shared_ptr<int> mAlive = std::make_shared<int>(0);
};

}  // namespace eng
