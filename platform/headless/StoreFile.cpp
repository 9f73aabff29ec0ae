/*
 * Turns the store file's JSON text into a list of products. loadStoreFile fetches the text and
 * passes it to parseStoreFile, which validates each array entry and reads its strings through
 * text(). Faulty entries are dropped singly, so the others still load.
 */
#include "platform/headless/StoreFile.h"

#include <rapidjson/document.h>

#include "engine/core/Log.h"
#include "engine/io/FileUtils.h"

namespace eng {

namespace {
// A member of the wrong type counts as absent: "price": 0.99 without quotes yields the fallback
// "", and the entry is skipped.
std::string text(const rapidjson::Value& object, const char* name, const std::string& fallback) {
    auto it = object.FindMember(name);
    return it != object.MemberEnd() && it->value.IsString() ? std::string(it->value.GetString()) : fallback;
}
}  // namespace

bool parseStoreFile(const std::string& content, std::vector<StoreProduct>& out) {
    out.clear();
    rapidjson::Document doc;
    doc.Parse(content.c_str(), content.size());
    if (doc.HasParseError() || !doc.IsArray()) {
        ENG_LOGE("StoreFile: %s is not a JSON array", kStoreFile);
        return false;
    }
    for (const rapidjson::Value& entry : doc.GetArray()) {
        if (!entry.IsObject()) {
            ENG_LOGW("StoreFile: an entry is not an object; skipped");
            continue;
        }
        StoreProduct product;
        product.name = text(entry, "key", "");
        product.priceText = text(entry, "price", "");
        if (product.name.empty() || product.priceText.empty()) {
            ENG_LOGW("StoreFile: an entry lacks \"key\" or \"price\"; skipped");
            continue;
        }
        // These fallbacks rely on the check above having proved the name non-empty.
        product.id = text(entry, "productId", product.name);
        product.title = text(entry, "title", product.name);
        product.description = text(entry, "description", "");
        product.currencyCode = text(entry, "currency", "USD");
        auto value = entry.FindMember("priceValue");
        if (value != entry.MemberEnd() && value->value.IsNumber())
            product.priceValue = value->value.GetDouble();
        // A missing type means consumable; any other string, even "Consumable", gives false.
        product.consumable = text(entry, "type", "consumable") == "consumable";
        // Duplicate keys are all kept, in file order.
        out.push_back(product);
    }
    return true;
}

std::vector<StoreProduct> loadStoreFile() {
    std::vector<StoreProduct> products;
    std::string content = FileUtils::instance().getStringFromFile(kStoreFile);
    if (content.empty()) {
        ENG_LOGE("StoreFile: cannot read %s; the store sells nothing", kStoreFile);
        return products;
    }
    // The result can be ignored because failure leaves products empty.
    parseStoreFile(content, products);
    return products;
}

}  // namespace eng
