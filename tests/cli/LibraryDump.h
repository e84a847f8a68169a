#pragma once
// The whole content of a library file, for tests that check a command left
// it exactly as it was (or as a whole run leaves it).
#include <algorithm>
#include <filesystem>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <string>
#include <vector>

// Everything the library file holds, table by table, rows sorted, blobs in
// hex; "" (and a test failure) when it does not open or is not sound.
inline std::string DumpLibrary(const std::filesystem::path& library) {
    sqlite3* db = nullptr;
    std::string dump;
    if (sqlite3_open_v2(library.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "the library does not open: " << sqlite3_errmsg(db);
        sqlite3_close(db);
        return dump;
    }
    auto rows = [&](const std::string& sql) {
        std::vector<std::string> out;
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
            return out;
        }
        while (sqlite3_step(s) == SQLITE_ROW) {
            std::string row;
            for (int c = 0; c < sqlite3_column_count(s); ++c) {
                if (c) row += '|';
                const int type = sqlite3_column_type(s, c);
                if (type == SQLITE_NULL) {
                    row += "NULL";
                } else if (type == SQLITE_BLOB) {
                    const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(s, c));
                    for (int i = 0, n = sqlite3_column_bytes(s, c); i < n; ++i) row += fmt::format("{:02x}", bytes[i]);
                } else {
                    row += reinterpret_cast<const char*>(sqlite3_column_text(s, c));
                }
            }
            out.push_back(row);
        }
        sqlite3_finalize(s);
        return out;
    };
    EXPECT_EQ(rows("PRAGMA integrity_check"), std::vector<std::string>{"ok"});
    for (const std::string& table : rows("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
        std::vector<std::string> content = rows("SELECT * FROM \"" + table + "\"");
        std::sort(content.begin(), content.end());
        dump += "[" + table + "]\n";
        for (const std::string& row : content) dump += row + "\n";
    }
    sqlite3_close(db);
    return dump;
}
