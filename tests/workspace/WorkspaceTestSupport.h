/*
 * Lets the workspace tests read and write the store's JSON files directly, so they can check what
 * is on disk without asking the Workspace.
 */
#pragma once

#include "AwaitTask.h"
#include "TestClock.h"
#include "TestEnvironment.h"
#include "core/FixedClock.h"
#include "pdf/FontSet.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QEventLoop>
#include <QStandardPaths>
#include <QTest>

#include <exception>
#include <fstream>
#include <optional>
#include <string>

namespace fennick::test {

// Where the store keeps its files in the test's temporary HOME.
inline std::filesystem::path storeFolder()
{
    return std::filesystem::path(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString()) /
           "fennick";
}

inline std::filesystem::path storedFile(const std::string &name)
{
    return storeFolder() / (name + ".json");
}

inline void writeStored(const std::string &name, const std::string &bytes)
{
    // An output stream does not create missing folders, and the store may not have made its own
    // yet.
    std::filesystem::create_directories(storeFolder());
    std::ofstream(storedFile(name), std::ios::binary) << bytes;
}

inline std::string readStored(const std::string &name)
{
    // The marker keeps a missing file apart from an empty one.
    return std::filesystem::exists(storedFile(name)) ? readFileBytes(storedFile(name)) : std::string("<absent>");
}

inline FontSet buildFonts()
{
    // Dereferenced unchecked, so the font folder must be readable.
    return *FontSet::fromFolder(fontDir());
}

} // namespace fennick::test
