#pragma once

#include <QDeadlineTimer>
#include <QTest>

namespace fennick::test {

// Runs events until `condition` holds or `timeoutMs` has passed, and says
// whether it held. Check the outcome with a GoogleTest assertion: Qt's
// QTRY_* macros report to QTestLib, which a GoogleTest run never hears
// from, so a failed QTRY_COMPARE returns from the test and the test passes.
template<typename Condition>
bool eventually(Condition condition, int timeoutMs = 10000)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(10);
    }
    return true;
}

} // namespace fennick::test
