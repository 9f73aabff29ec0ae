// Fuzz target for the stored player record: any text under "playerRecord" must load without a crash,
// and whatever was read must write out and read back to the same records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/Log.h"
#include "engine/io/KeyValueStore.h"
#include "progression/PlayerRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool once = [] {
        eng::setLogThreshold(eng::LogLevel::Error);
        eng::setLogSink([](eng::LogLevel, const std::string&) {});
        // No store: the damaged text is not copied aside, which keeps every run independent.
        eng::KeyValueStore::instance().close();
        return true;
    }();
    (void)once;
    const std::string text(reinterpret_cast<const char*>(data), size);
    eng::RefPtr<PlayerRecord> record = PlayerRecord::create();
    record->parseDataContent(text);
    const std::string written = record->generateDataContent();
    eng::RefPtr<PlayerRecord> again = PlayerRecord::create();
    again->parseDataContent(written);
    if (again->getRecordMap() != record->getRecordMap()) std::abort();
    eng::AutoreleasePool::instance().clear();
    return 0;
}
