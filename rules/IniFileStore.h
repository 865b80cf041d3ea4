/*
 * Forwards each read and write of a settings store to one ini file object, so code that knows just
 * the IniStore interface can work on a real file.
 */
#pragma once
// A settings store backed by an ini file on disk.

#include <string>

#include "platform/IniFile.h"
#include "rules/TableServices.h"

namespace rules {

class IniFileStore final : public IniStore {
public:
    explicit IniFileStore(std::string path) : file_(std::move(path)) {}

    std::string GetString(std::string_view section, std::string_view key, std::string_view def = {}) const override {
        return file_.GetString(section, key, def);
    }
    int GetInt(std::string_view section, std::string_view key, int def) const override {
        return file_.GetInt(section, key, def);
    }
    bool WriteString(std::string_view section, std::string_view key, std::string_view value) override {
        return file_.WriteString(section, key, value);
    }
    bool WriteInt(std::string_view section, std::string_view key, int value) override {
        return file_.WriteInt(section, key, value);
    }
    const std::string& Path() const { return file_.Path(); }

private:
    // Held by value, so it lives exactly as long as the store; the reference that Path returns
    // must not be kept longer.
    platform::IniFile file_;
};

}  // namespace rules
