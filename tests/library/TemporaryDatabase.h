/*
 * Gives a test its own SqlDatabase, opened on construction and closed before its folder is
 * deleted.
 */
#pragma once

#include "library/SqlDatabase.h"

#include <gtest/gtest.h>

/** A fresh folder with a database file opened in it, removed afterwards. */
class TemporaryDatabase
{
public:
    TemporaryDatabase()
    {
        folder.createDirectory();
        EXPECT_EQ (database.open (file.getFullPathName()), SqlDatabase::resultOk) << database.getLastError();
    }

    ~TemporaryDatabase()
    {
        database.close();
        folder.deleteRecursively();
    }

    /* Declaration order matters: file is built from folder, and all three members exist before the
       constructor body opens the database. */
    const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getNonexistentChildFile ("rumblix-sql-test", {}, false);
    const juce::File file = folder.getChildFile ("test.db");
    SqlDatabase database;
};
