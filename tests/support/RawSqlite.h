#pragma once

#include <sqlite3.h>
#include <string>
#include <vector>

namespace talvik::test {

// A plain SQLite connection of its own, for a test to look into a database, or change it, behind
// the back of the code under test.
class RawSqlite {
public:
    explicit RawSqlite(const std::string& path, int flags = SQLITE_OPEN_READWRITE)
    {
        if (sqlite3_open_v2(path.c_str(), &Connection, flags, nullptr) != SQLITE_OK) {
            sqlite3_close(Connection);
            Connection = nullptr;
        }
    }
    ~RawSqlite() { sqlite3_close_v2(Connection); }
    RawSqlite(const RawSqlite&) = delete;
    RawSqlite& operator=(const RawSqlite&) = delete;

    bool Opened() const { return Connection != nullptr; }

    // Runs SQL without rows; true when it succeeded.
    bool Execute(const std::string& sql)
    {
        return Connection != nullptr
            && sqlite3_exec(Connection, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }

    // The rows of a query, the columns of each joined by "|"; a failure gives one row
    // "error: <SQLite's text>".
    std::vector<std::string> Rows(const std::string& sql)
    {
        if (Connection == nullptr)
            return { "error: not open" };
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(Connection, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            return { "error: " + std::string(sqlite3_errmsg(Connection)) };
        std::vector<std::string> rows;
        int stepped = SQLITE_ROW;
        while ((stepped = sqlite3_step(statement)) == SQLITE_ROW) {
            std::string row;
            for (int column = 0; column < sqlite3_column_count(statement); ++column) {
                const auto* bytes
                    = static_cast<const char*>(sqlite3_column_blob(statement, column));
                if (column > 0)
                    row += "|";
                if (bytes != nullptr)
                    row.append(
                        bytes, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
            }
            rows.push_back(row);
        }
        if (stepped != SQLITE_DONE)
            rows = { "error: " + std::string(sqlite3_errmsg(Connection)) };
        sqlite3_finalize(statement);
        return rows;
    }

    // The first column of the first row, or the error row.
    std::string Value(const std::string& sql)
    {
        const std::vector<std::string> rows = Rows(sql);
        return rows.empty() ? std::string() : rows.front();
    }

    std::string Error() const
    {
        return Connection != nullptr ? sqlite3_errmsg(Connection) : "not open";
    }

private:
    sqlite3* Connection = nullptr;
};

} // namespace talvik::test
