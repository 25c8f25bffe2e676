/*
 * Runs one SQL statement at a time on a single SQLite connection and hands each result row to a
 * callback. A statement passes through fixed stages under the connection's lock: prepare, refuse
 * an empty or second statement, check the parameter count, bind, step to the end, read the change
 * count. A failure at any stage returns as an Outcome and leaves lastError and resultCode alone,
 * since those describe only the opening of the connection. The row texts point into memory of
 * SQLite or of the running call, so a callback must copy what it keeps.
 */
#include "SqlDatabase.h"

#include "SqlField.h"

#include <sqlite3.h>

#include <cstring>
#include <memory>
#include <string>

// The header repeats these codes so that its users need not include sqlite3.h; a value that
// differs stops the build here.
static_assert (SqlDatabase::resultOk == SQLITE_OK);
static_assert (SqlDatabase::resultError == SQLITE_ERROR);
static_assert (SqlDatabase::resultBusy == SQLITE_BUSY);
static_assert (SqlDatabase::resultMismatch == SQLITE_MISMATCH);
static_assert (SqlDatabase::resultMisuse == SQLITE_MISUSE);
static_assert (SqlDatabase::resultRange == SQLITE_RANGE);

namespace
{
SqlDatabase::Outcome failure (int code, const juce::String& message)
{
    SqlDatabase::Outcome outcome;
    outcome.resultCode = code;
    outcome.error = message;
    return outcome;
}

// SQLite keeps one message per connection and replaces it on later calls, so it is copied out
// before the handle is used again.
juce::String messageOf (sqlite3* handle)
{
    return juce::String::fromUTF8 (sqlite3_errmsg (handle));
}

/** Binds one parameter; on failure returns the outcome to report. */
bool bindValue (sqlite3_stmt* statement, int position, const SqlValue& value, SqlDatabase::Outcome& outcome)
{
    int code = SQLITE_OK;

    // Tested before the type, so a null cell of a numeric type binds NULL and its text is never
    // parsed.
    if (value.isNull)
    {
        code = sqlite3_bind_null (statement, position);
    }
    else if (value.type == SqlField::integer || value.type == SqlField::boolean || value.type == SqlField::time)
    {
        juce::int64 number = 0;
        if (!value.parseInt64 (number))
        {
            outcome = failure (SQLITE_MISMATCH, "parameter " + juce::String (position) + " is not an integer: \"" + value.text + "\"");
            return false;
        }
        code = sqlite3_bind_int64 (statement, position, (sqlite3_int64) number);
    }
    else if (value.type == SqlField::real)
    {
        double number = 0.0;
        if (!value.parseDouble (number))
        {
            outcome = failure (SQLITE_MISMATCH, "parameter " + juce::String (position) + " is not a number: \"" + value.text + "\"");
            return false;
        }
        code = sqlite3_bind_double (statement, position, number);
    }
    else
    {
        // The length is in bytes, not characters ("é" counts 2). SQLITE_TRANSIENT makes SQLite
        // take its own copy, so the binding does not depend on the cell's text staying in place.
        const auto* utf8 = value.text.toRawUTF8();
        code = sqlite3_bind_text (statement, position, utf8, (int) std::strlen (utf8), SQLITE_TRANSIENT);
    }

    if (code != SQLITE_OK)
    {
        outcome = failure (code, juce::String::fromUTF8 (sqlite3_errstr (code)));
        return false;
    }

    return true;
}

/** The column's text as SQLite holds it, or, when it is longer than maxCellBytes, its
    start copied into the column's slot of cutCells. */
const char* cellText (sqlite3_stmt* statement, int column, std::vector<std::string>& cutCells)
{
    // The text first, then its length: the length is the one of the text form.
    const auto* text = reinterpret_cast<const char*> (sqlite3_column_text (statement, column));
    // A text of exactly 16384 bytes passes uncopied; one of 16385 is cut.
    if (text == nullptr || sqlite3_column_bytes (statement, column) <= SqlDatabase::maxCellBytes)
        return text;

    // Cut before a continuation byte, so the text stays whole characters.
    auto length = (size_t) SqlDatabase::maxCellBytes;
    // If a three-byte character starts at byte 16383, text[16384] is a continuation byte, so
    // length drops to 16383 and the whole character is left out.
    while (length > 0 && (static_cast<unsigned char> (text[length]) & 0xc0) == 0x80)
        --length;

    // One slot per column is made at once: growing the vector later in the row could move strings
    // whose c_str() pointers are already in the row's texts.
    if (cutCells.empty()) // once, before any cut is handed out
        cutCells.resize ((size_t) sqlite3_column_count (statement));
    auto& cut = cutCells[(size_t) column];
    cut.assign (text, length);
    return cut.c_str();
}
} // namespace

SqlDatabase::SqlDatabase() = default;

juce::int64 SqlDatabase::getPeakMemoryUse (bool reset)
{
    // With a reset, the value returned is still the peak from before it.
    return (juce::int64) sqlite3_memory_highwater (reset ? 1 : 0);
}

SqlDatabase::~SqlDatabase()
{
    close();
}

int SqlDatabase::open (const juce::String& path, int busyTimeoutMs)
{
    const juce::ScopedLock sl (lock);
    // The lock is recursive, so close() can take it again here.
    close();

    sqlite3* opened = nullptr;
    // Opened into a local variable, so handle stays null and isOpen() false when this fails.
    resultCode = sqlite3_open_v2 (path.toRawUTF8(), &opened, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);

    if (resultCode == SQLITE_OK)
    {
        handle = opened;
        lastError.clear();
        sqlite3_busy_timeout (handle, juce::jmax (0, busyTimeoutMs));
    }
    else
    {
        // A failed open usually still yields a handle, which holds the message and must be closed
        // after reading it. Without one, the text comes from the code alone, and closing null does
        // nothing.
        lastError = opened != nullptr ? messageOf (opened) : juce::String::fromUTF8 (sqlite3_errstr (resultCode));
        sqlite3_close (opened);
    }

    return resultCode;
}

void SqlDatabase::close()
{
    const juce::ScopedLock sl (lock);

    // Returning here keeps the code and message of a failed open readable.
    if (handle == nullptr)
        return;

    // Every statement is finalized before run() returns, so the close cannot be refused.
    sqlite3_close (handle);
    handle = nullptr;
    lastError.clear();
    resultCode = resultError;
}

bool SqlDatabase::isOpen() const
{
    const juce::ScopedLock sl (lock);
    return handle != nullptr;
}

int SqlDatabase::getResultCode() const
{
    const juce::ScopedLock sl (lock);
    return resultCode;
}

juce::String SqlDatabase::getLastError() const
{
    const juce::ScopedLock sl (lock);
    return lastError;
}

SqlDatabase::Outcome SqlDatabase::run (const juce::String& sql, const std::vector<SqlValue>& parameters, const RowCallback& onRow)
{
    const juce::ScopedLock sl (lock);

    if (handle == nullptr)
        return failure (SQLITE_MISUSE, "the database is not open");

    sqlite3_stmt* statement = nullptr;
    const char* rest = nullptr;
    const auto prepared = sqlite3_prepare_v2 (handle, sql.toRawUTF8(), -1, &statement, &rest);
    if (prepared != SQLITE_OK)
        return failure (prepared, messageOf (handle));

    // Finalizes the statement on every way out below, also when a callback throws; close() relies
    // on this.
    const std::unique_ptr<sqlite3_stmt, int (*) (sqlite3_stmt*)> owner (statement, sqlite3_finalize);

    // An empty text or a lone comment prepares without error but gives no statement.
    if (statement == nullptr)
        return failure (SQLITE_MISUSE, "no statement to run");

    // "SELECT 1; " passes because only a space is left over; "SELECT 1; SELECT 2" is refused
    // before its first half runs.
    if (rest != nullptr && juce::String::fromUTF8 (rest).trim().isNotEmpty())
        return failure (SQLITE_MISUSE, "only one statement may run at a time");

    // SQLite would treat an unbound placeholder as NULL and run anyway, so a short list has to be
    // caught here.
    if (sqlite3_bind_parameter_count (statement) != (int) parameters.size())
        return failure (SQLITE_RANGE, "the statement takes " + juce::String (sqlite3_bind_parameter_count (statement))
                                          + " parameters, " + juce::String ((int) parameters.size()) + " given");

    Outcome outcome;
    // SQLite numbers parameters from 1, the vector from 0.
    for (size_t i = 0; i < parameters.size(); ++i)
        if (!bindValue (statement, (int) i + 1, parameters[i], outcome))
            return outcome;

    const auto columnCount = sqlite3_column_count (statement);
    std::vector<const char*> texts ((size_t) columnCount);
    std::vector<const char*> names ((size_t) columnCount);
    std::vector<std::string> cutCells; // made for the first cell that is too long

    for (;;)
    {
        const auto stepped = sqlite3_step (statement);

        if (stepped == SQLITE_ROW)
        {
            for (int i = 0; i < columnCount; ++i)
            {
                texts[(size_t) i] = cellText (statement, i, cutCells);
                names[(size_t) i] = sqlite3_column_name (statement, i);
            }

            if (onRow)
                onRow (columnCount, texts.data(), names.data());

            continue;
        }

        // Rows already given to the callback are not taken back when a later step fails, so a
        // caller that collects them must drop them itself.
        if (stepped != SQLITE_DONE)
            return failure (stepped, messageOf (handle));

        break;
    }

    outcome.resultCode = SQLITE_OK;
    outcome.error.clear();
    // sqlite3_changes() keeps the count of the last INSERT, UPDATE or DELETE: without the
    // read-only test, a SELECT after an UPDATE of 3 rows would report 3.
    outcome.changes = sqlite3_stmt_readonly (statement) != 0 ? 0 : sqlite3_changes (handle);
    return outcome;
}
