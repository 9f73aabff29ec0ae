// The desktop's purchase service: a local test store in the manner of the static test products app
// stores give developers. It sells what the store file lists ("json/store.json", see
// platform/headless/StoreFile.h); a purchase opens a store sheet over the game (product, price, Buy,
// Cancel, and "Decline" to try a failed payment) and answers through the listener on the main thread.
//
// Exactly once: the ledger (table "purchase_ledger" in the key-value store's SQLite database, its
// own connection) records a purchase as "paid" before the game hears of it, and marks it
// "consumed" when the game calls consume() after applying and storing it. Paid but unconsumed
// purchases are delivered again after the next init() (the game was killed in between); the game
// side (IAPManager) recognises an order it already applied. A ledger row that cannot be read is
// logged and left alone, never delivered. When the key-value store moves its database aside (found
// damaged) the ledger inside goes with it: its paid, unconsumed orders are carried over into the
// fresh database's ledger, so a paid purchase is never lost with a damaged save.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/services/PurchaseService.h"
#include "platform/desktop/DesktopOverlay.h"

struct sqlite3;

namespace eng {

class LocalTestStore : public PurchaseService {
public:
    // dbPath empty: the key-value store's database.
    explicit LocalTestStore(const std::string& dbPath = "");
    ~LocalTestStore() override;

    void setListener(PurchaseListener* listener) override;
    void init() override;
    void refreshProducts() override;
    void purchase(const std::string& productName) override;
    void consume(const std::string& orderId) override;

    // The open sheet's buttons, as a player would press them (tests and tools).
    bool isSheetOpen() const;
    void pressBuy();
    void pressCancel();
    void pressDecline();

    // Order ids recorded "paid" and not consumed, oldest first. Rows that cannot be read (a column
    // NULL, of another type or empty; an unknown state; one order naming two products) are logged
    // and left as they are.
    std::vector<std::string> pendingOrders();
    // Test hooks: after the payment is recorded, before the game hears of it; and before a
    // consumption is recorded (a test kills the process there).
    void setAfterPaymentHook(std::function<void(const std::string& orderId)> hook) {
        mAfterPayment = std::move(hook);
    }
    void setBeforeConsumeHook(std::function<void(const std::string& orderId)> hook) {
        mBeforeConsume = std::move(hook);
    }

    static constexpr const char* kSheetName = "storeSheet";

private:
    struct PendingOrder {
        std::string order;
        std::string product;
    };
    // The paid, unconsumed orders that can be read for what they say, each once, oldest first.
    std::vector<PendingOrder> readPending();
    bool openLedger();
    // Copies the paid, unconsumed orders of a ledger in a database moved aside into ours.
    void carryOverFrom(const std::string& movedAside);
    void closeSheet();
    void answer(const std::string& productName, int outcome);
    void deliverPending();
    const StoreProduct* find(const std::string& name) const;

    std::string mDbPath;
    sqlite3* mDb = nullptr;
    // How many of the key-value store's moved-aside databases the ledger has carried orders from.
    size_t mCarriedOver = 0;
    PurchaseListener* mListener = nullptr;
    std::vector<StoreProduct> mProducts;
    bool mInitialised = false;
    std::string mSheetProduct;
    RefPtr<DesktopOverlay> mSheet;
    std::function<void(const std::string&)> mAfterPayment;
    std::function<void(const std::string&)> mBeforeConsume;
    std::shared_ptr<int> mAlive = std::make_shared<int>(0);
};

}  // namespace eng
