// The store file of the local and scripted purchase services: what the store "sells", in the
// manner of the static test products app stores give developers. Asset "json/store.json":
//   [{"key": "starpack1", "productId": "zigwalk.starpack1", "title": "300 stars",
//     "description": "...", "price": "$0.99", "priceValue": 0.99, "currency": "USD",
//     "type": "consumable"}, ...]
// "key" (the game's product name) and "price" are required; the rest default. A bad entry is
// skipped with a log line; a file that is not a JSON array gives no products.
#pragma once

#include <string>
#include <vector>

#include "engine/services/PurchaseService.h"

namespace eng {

constexpr const char* kStoreFile = "json/store.json";

// Parses a store file's text; false (out emptied) when it is not a JSON array.
bool parseStoreFile(const std::string& text, std::vector<StoreProduct>& out);
// Reads kStoreFile through the file utilities; empty when missing or bad.
std::vector<StoreProduct> loadStoreFile();

}  // namespace eng
