/*
 * Runs the database wrapper against real SQLite files on disk and checks what callers get back: a
 * result code, an error text, a change count and cells as UTF-8 text. Most tests create a
 * temporary database, prepare a table, then provoke one condition and compare the outcome of a
 * single run call. Rows reach the caller through a callback that gets the column count and an
 * array of texts, while values go in as typed parameters. The later tests cover the cut applied to
 * very long cells and one connection shared by several threads.
 */
#include "TemporaryDatabase.h"

#include "library/SqlField.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Primary result codes as SQLite numbers them. The tests compare exactly, so an extended code such
// as 261 (5 + 256, a kind of busy) would not match.
constexpr int sqliteBusy = 5;
constexpr int sqliteReadOnly = 8;
constexpr int sqliteCantOpen = 14;
constexpr int sqliteNotADatabase = 26;

// Returns the first column of the last row delivered, as a number. The -1 start value survives
// when no row arrives, so a failed statement cannot be mistaken for a count of 0. The callback
// writes to a local by reference, which relies on run finishing its callbacks before it returns.
juce::int64 countRows (SqlDatabase& database, const juce::String& sql)
{
    juce::int64 count = -1;
    database.run (sql, {}, [&] (int, const char* const* texts, const char* const*)
                  { count = juce::String (texts[0]).getLargeIntValue(); });
    return count;
}
} // namespace

TEST (SqlDatabase, OpensCreatingTheFileAndCloseResetsTheResult)
{
    TemporaryDatabase temporary;
    EXPECT_TRUE (temporary.file.existsAsFile());
    EXPECT_TRUE (temporary.database.isOpen());
    EXPECT_EQ (temporary.database.getResultCode(), SqlDatabase::resultOk);

    temporary.database.close();
    EXPECT_FALSE (temporary.database.isOpen());
    EXPECT_EQ (temporary.database.getResultCode(), 1);

    // A closed database must answer with a result code and a text, so callers need not test isOpen
    // before each statement.
    const auto outcome = temporary.database.run ("select 1", {}, {});
    EXPECT_EQ (outcome.resultCode, SqlDatabase::resultMisuse);
    EXPECT_TRUE (outcome.error.isNotEmpty());
}

TEST (SqlDatabase, ReportsAFileThatCannotBeOpened)
{
    TemporaryDatabase temporary;
    SqlDatabase database;

    // SQLite creates a missing file but not missing folders, so the absent parent folder makes
    // this fail whatever the user's rights. The error text must stay readable although no
    // connection is open.
    EXPECT_EQ (database.open (temporary.folder.getChildFile ("missing/folder/test.db").getFullPathName()), sqliteCantOpen);
    EXPECT_FALSE (database.isOpen());
    EXPECT_TRUE (database.getLastError().isNotEmpty());
}

TEST (SqlDatabase, ReportsACorruptFileOnItsFirstStatement)
{
    TemporaryDatabase temporary;
    const auto corrupt = temporary.folder.getChildFile ("corrupt.db");
    juce::MemoryBlock garbage;
    // The length 15 leaves out the terminating zero, giving 4096 * 15 = 61440 bytes. That is well
    // beyond the 100-byte SQLite header, so the file is judged by its content and not as empty or
    // too short.
    for (int i = 0; i < 4096; ++i)
        garbage.append ("not a database ", 15);
    ASSERT_TRUE (corrupt.replaceWithData (garbage.getData(), garbage.getSize()));

    SqlDatabase database;
    // SQLite reads the header only when a statement needs it, so opening succeeds even here. A
    // successful open therefore does not prove that the file is a database.
    ASSERT_EQ (database.open (corrupt.getFullPathName()), SqlDatabase::resultOk);
    const auto outcome = database.run ("select count(*) from sqlite_master", {}, {});
    EXPECT_EQ (outcome.resultCode, sqliteNotADatabase);
    EXPECT_TRUE (outcome.error.isNotEmpty());
}

TEST (SqlDatabase, ReportsWritesRefusedAsReadOnly)
{
    // Tests may run as root, who can write any file: a query-only connection refuses
    // writes with the same result a write-protected file gives.
    TemporaryDatabase temporary;
    auto& database = temporary.database;
    // The table has to exist before query_only is switched on, since creating it is a write too.
    ASSERT_TRUE (database.run ("create table t (x TEXT)", {}, {}).succeeded());
    ASSERT_TRUE (database.run ("pragma query_only = 1", {}, {}).succeeded());

    const auto outcome = database.run ("insert into t (x) values (?)", { SqlValue::of ("a", SqlField::text) }, {});
    EXPECT_EQ (outcome.resultCode, sqliteReadOnly);
    EXPECT_TRUE (outcome.error.isNotEmpty());
}

TEST (SqlDatabase, ReportsATableLockedByAnotherConnection)
{
    TemporaryDatabase temporary;
    ASSERT_TRUE (temporary.database.run ("create table t (x TEXT)", {}, {}).succeeded());

    SqlDatabase other;
    ASSERT_EQ (other.open (temporary.file.getFullPathName()), SqlDatabase::resultOk);
    // An exclusive transaction takes its lock at once, without waiting for a first write, so the
    // insert below is certain to meet it.
    ASSERT_TRUE (other.run ("begin exclusive", {}, {}).succeeded());

    const auto outcome = temporary.database.run ("insert into t (x) values ('a')", {}, {});
    EXPECT_EQ (outcome.resultCode, sqliteBusy);
    EXPECT_TRUE (outcome.error.isNotEmpty());

    // Releases the lock before the two connections are destroyed.
    other.run ("rollback", {}, {});
}

TEST (SqlDatabase, RefusesStatementsThatCannotBeBoundSafely)
{
    TemporaryDatabase temporary;
    auto& database = temporary.database;
    ASSERT_TRUE (database.run ("create table t (n INTEGER, r REAL)", {}, {}).succeeded());

    struct Case
    {
        const char* sql;
        std::vector<SqlValue> parameters;
        int expected;
    };

    // The first case holds two statements in one string. The next three give number parameters
    // whose text is not wholly a number, the empty text included. The fifth leaves a placeholder
    // without a value. The last has matching parameters but two columns for one value, which
    // SQLite itself rejects, hence the general error code.
    const Case cases[] = {
        { "insert into t (n) values (?); drop table t", { SqlValue::of ("1", SqlField::integer) }, SqlDatabase::resultMisuse },
        { "insert into t (n) values (?)", { SqlValue::of ("1 or 1=1", SqlField::integer) }, SqlDatabase::resultMismatch },
        { "insert into t (n) values (?)", { SqlValue::of ("", SqlField::integer) }, SqlDatabase::resultMismatch },
        { "insert into t (r) values (?)", { SqlValue::of ("1.5x", SqlField::real) }, SqlDatabase::resultMismatch },
        { "insert into t (n) values (?)", {}, SqlDatabase::resultRange },
        { "insert into t (n, r) values (?)", { SqlValue::of ("1", SqlField::integer) }, SqlDatabase::resultError },
    };

    for (auto& c : cases)
    {
        const auto outcome = database.run (c.sql, c.parameters, {});
        EXPECT_EQ (outcome.resultCode, c.expected) << c.sql;
        EXPECT_TRUE (outcome.error.isNotEmpty()) << c.sql;
    }

    // Still 0 only if no case wrote a row and the table survived: had the drop run, this select
    // would fail and countRows would return -1.
    EXPECT_EQ (countRows (database, "select count(*) from t"), 0);
}

TEST (SqlDatabase, BindsValuesByTheirType)
{
    TemporaryDatabase temporary;
    auto& database = temporary.database;
    // Columns without a declared type convert nothing, so typeof shows the type that was bound. In
    // an INTEGER column the text 007 would be stored as the number 7.
    ASSERT_TRUE (database.run ("create table t (a, b, c, d)", {}, {}).succeeded());

    const auto inserted = database.run ("insert into t values (?, ?, ?, ?)",
                                        { SqlValue::of ("-12", SqlField::integer), SqlValue::of ("2.5", SqlField::real),
                                          SqlValue::of ("007", SqlField::text), SqlValue::null (SqlField::text) },
                                        {});
    ASSERT_TRUE (inserted.succeeded()) << inserted.error;
    EXPECT_EQ (inserted.changes, 1);

    juce::StringArray types;
    database.run ("select typeof(a), typeof(b), typeof(c), typeof(d), c from t", {},
                  [&] (int count, const char* const* texts, const char* const*)
                  {
                      for (int i = 0; i < count; ++i)
                          types.add (texts[i]);
                  });
    EXPECT_EQ (types.joinIntoString (","), "integer,real,text,null,007");
}

TEST (SqlDatabase, CellsLongerThanTheCapReachTheRowCut)
{
    TemporaryDatabase temporary;
    auto& database = temporary.database;
    ASSERT_TRUE (database.run ("create table t (k INTEGER, x)", {}, {}).succeeded());
    // Stops SQLite from waiting for the disk to flush, which would slow the large inserts below.
    ASSERT_TRUE (database.run ("pragma synchronous = off", {}, {}).succeeded());

    constexpr int cap = SqlDatabase::maxCellBytes;
    // One long cell and what must be left of it. The expression makes the cell inside SQLite, so
    // only its length is passed in; bytesSeen counts bytes, not characters.
    struct Case
    {
        const char* sql; // makes the cell from ?, a length
        int length;
        size_t bytesSeen;
    };
    // In the third case each x becomes a two-byte character, making 1 + 2 * cap bytes. After the
    // leading a, an even cap leaves room for an odd number of bytes, so the last character would
    // be halved and the cut moves back to cap - 1.
    const Case cases[] = {
        { "printf('%.*c', ?, 'n')", 60 * 1000 * 1000, cap },  // a 60 MB name
        { "printf('%.*c', ?, 'n')", cap, cap },               // at the cap: whole
        { "'a' || replace (printf('%.*c', ?, 'x'), 'x', '\xc3\xa9')", cap, cap - 1 }, // cut before a split character
        { "CAST (printf('%.*c', ?, 'b') AS BLOB)", 4 * cap, cap },
        { "printf('%.*c', ?, 'n')", 10, 10 },
    };

    // The case number is stored as k, so that ordering by k later lines each row up with its case.
    // The expression is part of the statement text because only values can be bound.
    for (size_t i = 0; i < std::size (cases); ++i)
        ASSERT_TRUE (database.run ("insert into t values (?, " + juce::String::fromUTF8 (cases[i].sql) + ")",
                                   { SqlValue::of (juce::String ((int) i), SqlField::integer),
                                     SqlValue::of (juce::String (cases[i].length), SqlField::integer) },
                                   {})
                         .succeeded())
            << cases[i].sql;

    std::vector<std::string> seen;
    // Copies the text inside the callback. The copy stops at the first zero byte, so the sizes
    // checked below also show that a shortened cell is terminated at the cut.
    const auto collect = [&] (int, const char* const* texts, const char* const*) { seen.emplace_back (texts[0]); };
    const auto read = database.run ("select x from t order by k", {}, collect);
    ASSERT_TRUE (read.succeeded()) << read.error;
    ASSERT_EQ (seen.size(), std::size (cases));

    for (size_t i = 0; i < seen.size(); ++i)
    {
        EXPECT_EQ (seen[i].size(), cases[i].bytesSeen) << cases[i].sql;
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (seen[i].c_str(), (int) seen[i].size())) << cases[i].sql;
    }
    // The kept part must be the start of the cell: the leading a followed by one whole two-byte
    // character.
    EXPECT_EQ (seen[2].substr (0, 3), "a\xc3\xa9");
    EXPECT_EQ (seen[0].find_first_not_of ('n'), std::string::npos);
}

TEST (SqlDatabase, SharedConnectionServesSeveralThreads)
{
    TemporaryDatabase temporary;
    auto& database = temporary.database;
    ASSERT_TRUE (database.run ("create table t (x TEXT NOT NULL)", {}, {}).succeeded());
    ASSERT_TRUE (database.run ("pragma synchronous = off", {}, {}).succeeded());

    // Gives 4 * 25 = 100 rows. Each value is t * 1000 + i with i below 1000, so no two are equal:
    // thread 2 at i = 7 writes 2007. A lost or mixed-up parameter would lower the distinct count.
    constexpr int threads = 4, rowsEach = 25;
    std::atomic<int> failures { 0 };
    std::vector<std::thread> workers;

    // t is captured by value because the loop changes it while threads are starting. The workers
    // only count failures, and the main thread checks the total.
    for (int t = 0; t < threads; ++t)
        workers.emplace_back ([&, t]
                              {
                                  for (int i = 0; i < rowsEach; ++i)
                                      if (!database.run ("insert into t (x) values (?)", { SqlValue::of (juce::String (t * 1000 + i), SqlField::text) }, {}).succeeded())
                                          ++failures;
                              });

    // All workers must have ended before the totals are read and before the database they use by
    // reference goes out of scope.
    for (auto& worker : workers)
        worker.join();

    EXPECT_EQ (failures.load(), 0);
    EXPECT_EQ (countRows (database, "select count(distinct x) from t"), threads * rowsEach);
}
