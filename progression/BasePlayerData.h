// Base of a record that is kept whole, as one string, under one key of the key-value store. The
// record class says how it turns itself into that string and back and what its first-start state is.
#pragma once

#include <string>

#include "engine/core/Ref.h"

class BasePlayerData : public eng::Ref {
public:
    BasePlayerData();
    explicit BasePlayerData(const std::string& dataKey);
    ~BasePlayerData() override;

    virtual bool init();
    virtual std::string toString();
    // The whole record as one string.
    virtual std::string generateDataContent() = 0;
    // Fills the record from such a string.
    virtual void parseDataContent(const std::string& text) = 0;
    // Puts the record into its first-start state.
    virtual void setDefault() = 0;

    // Reads the stored string: empty means a first start (defaults, written back at once),
    // otherwise it is parsed. False only when the store is not available.
    bool load();
    // Stores generateDataContent() under the data key (no flush).
    bool save();
    bool isReady() const { return mReady; }
    const std::string& getDataKey() const { return mDataKey; }

protected:
    std::string mDataKey;
    bool mReady = false;
};
