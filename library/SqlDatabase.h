#pragma once

#include "SqlValue.h"

#include <functional>
#include <vector>

struct sqlite3;

/** The connection to one SQLite database file, and the only place that talks to
    SQLite itself.

    Every statement is prepared from a constant text with `?` placeholders and its
    values are bound; one statement per call. A connection may be shared by several
    threads: open, close and each statement (prepare, bind, step, error capture) run
    under the connection's own lock, so an error message always belongs to the
    statement that caused it. Results are SQLite result codes (0 success).
*/
class SqlDatabase
{
public:
    // SQLite result codes the layer itself reports (checked against sqlite3.h).
    static constexpr int resultOk = 0;
    static constexpr int resultError = 1;
    static constexpr int resultBusy = 5;
    static constexpr int resultMismatch = 20;
    static constexpr int resultMisuse = 21;
    static constexpr int resultRange = 25;

    /** The longest cell text handed to a row callback, in bytes: a longer text or blob
        is cut there (at a character boundary) before anything of ours copies it. Our
        databases hold names, tags, uuids and paths, none longer than a path can be
        (4096 bytes on Linux), so a longer cell is damage and its end is never needed. */
    static constexpr int maxCellBytes = 16 * 1024;

    /** Called once per result row: column count, column texts (null for SQL NULL, at
        most maxCellBytes bytes each) and column names. Runs under the connection's
        lock: it must not use the connection. */
    using RowCallback = std::function<void (int columnCount, const char* const* texts, const char* const* names)>;

    struct Outcome
    {
        int resultCode = resultError;
        juce::String error;
        /** Rows inserted, changed or deleted by the statement. */
        int changes = 0;

        bool succeeded() const noexcept { return resultCode == resultOk; }
    };

    SqlDatabase();
    ~SqlDatabase();

    /** How long a statement waits for a lock another connection or program holds
        before it fails with resultBusy. */
    static constexpr int defaultBusyTimeoutMs = 5000;

    /** Closes an open connection, then opens (creating when missing) the file for
        reading and writing, its statements waiting up to busyTimeoutMs for locks held
        elsewhere. Returns the SQLite result code; on failure the connection stays
        closed and getLastError() holds SQLite's message. */
    int open (const juce::String& path, int busyTimeoutMs = defaultBusyTimeoutMs);

    /** Closes the connection when open; the result code returns to 1. */
    void close();

    bool isOpen() const;
    /** The result of the last open: 0 when open, 1 before any open and after close. */
    int getResultCode() const;
    /** SQLite's message for a failed open, else empty. */
    juce::String getLastError() const;

    /** Runs one statement with its parameters bound in order (a null cell binds NULL;
        type 1, 4 and 5 bind an integer and 3 a real, parsed strictly from the cell's
        text; anything else binds the text). A value that does not parse, a wrong
        parameter count or more than one statement fail without running anything. */
    Outcome run (const juce::String& sql, const std::vector<SqlValue>& parameters, const RowCallback& onRow);

    /** The connection's lock, for callers that need several statements without
        another thread's statements in between (recursive). */
    const juce::CriticalSection& getLock() const noexcept { return lock; }

    /** The most memory SQLite has held at once, in bytes, over every connection of the
        process since the last reset (which starts the count again from what it holds
        now). Any thread. */
    static juce::int64 getPeakMemoryUse (bool reset);

private:
    sqlite3* handle = nullptr;
    juce::String lastError;
    int resultCode = resultError;
    juce::CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SqlDatabase)
};
