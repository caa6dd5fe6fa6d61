// Nothing committed is lost and nothing is half-written: a process killed at
// random moments while it saves, issues and records payments leaves a
// register that passes integrity_check and holds every change it had
// reported as committed, and issued bytes whole with their hash.
#include "RegisterTestSupport.h"
#include "register/RegisterDatabase.h"
#include "register/Sha256.h"

#include <csignal>
#include <gtest/gtest.h>
#include <random>
#include <spawn.h>
#include <sqlite3.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace fennick;

namespace {
// Derives a document's bytes from its id alone, so the test can tell whole bytes without having
// been sent them; the writer must build them the same way. The length varies too: a hash of 1827
// gives 200 + 27 letters 'h' after "%PDF-".
std::string issuedBytes(const std::string &id)
{
    const std::size_t n = std::hash<std::string>{}(id);
    return "%PDF-" + std::string(200 + n % 1800, char('a' + n % 26));
}

// Starts the writer, kills it after `delay`, and hands back what it said.
std::string runAndKill(const std::filesystem::path &path, int seed, useconds_t delay)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The writer's standard output becomes the pipe, and it does not keep the reading end.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    const std::string file = path.string();
    const std::string seedText = std::to_string(seed);
    char *argv[] = {const_cast<char *>(REGISTER_WRITER), const_cast<char *>(file.c_str()),
                    const_cast<char *>(seedText.c_str()), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, REGISTER_WRITER, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its own writing end, or the pipe would never report its end and the
    // last reading loop would wait forever.
    close(pipeFds[1]);
    if (spawned != 0) {
        // An empty answer has no "ready" in it, which the test reports as a writer that did not
        // start.
        close(pipeFds[0]);
        return {};
    }
    std::string said;
    char buffer[4096];
    // Waits for "ready" and the first change it reports, then lets it work
    // for the delay: on a loaded machine a delay counted from "ready" alone
    // often ended a writer before it had changed anything.
    const auto working = [&said] {
        // The 6 is the length of "ready\n": "ready\nsaved x\n" counts as working, while
        // "ready\nsaved" does not until its line is complete.
        const std::size_t ready = said.find("ready\n");
        return ready != std::string::npos && said.find('\n', ready + 6) != std::string::npos;
    };
    while (!working()) {
        const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        // The writer ended or reading failed, so there is nothing more to wait for.
        if (n <= 0)
            break;
        said.append(buffer, std::size_t(n));
    }
    usleep(delay);
    // SIGKILL cannot be caught, so the writer gets no chance to finish or tidy up.
    kill(pid, SIGKILL);
    // What the writer wrote before it died is still in the pipe. Those reports count as well,
    // since each names a change that must be found in the register.
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, std::size_t(n));
    close(pipeFds[0]);
    int status = 0;
    // Collects the ended process, so that a thousand rounds leave no zombies behind.
    waitpid(pid, &status, 0);
    return said;
}
} // namespace

TEST(RegisterKill, EveryCommittedChangeSurvivesAndNothingIsTorn)
{
    const std::filesystem::path path = test::registerPath();
    // Removed once only: every round goes on with the same register, and the sets below keep
    // growing, so later rounds also check what earlier ones reported.
    std::filesystem::remove(path);
    // A fixed seed repeats the same delays in each run, though where a kill lands still depends on
    // the machine.
    std::mt19937 random(34);
    std::uniform_int_distribution<int> delayMicros(0, 8000);
    std::set<std::string> saved, issued;
    std::set<std::pair<std::string, std::string>> payments; // (id, recorded) with its amount below
    // Keyed by the recorded time alone, so two payments must not share one.
    std::map<std::string, long> amounts;
    int killedWhileWorking = 0;
    for (int round = 0; round < 1000; ++round) {
        const std::string said = runAndKill(path, round, useconds_t(delayMicros(random)));
        ASSERT_NE(said.find("ready\n"), std::string::npos) << "round " << round << ": the writer did not start";
        std::istringstream lines(said.substr(said.find("ready\n") + 6));
        std::string op, id;
        int changes = 0;
        while (lines >> op >> id) {
            ++changes;
            if (op == "saved") {
                saved.insert(id);
            } else if (op == "issued") {
                issued.insert(id);
            } else if (op == "paid") {
                std::string recorded;
                long amount = 0;
                lines >> recorded >> amount;
                payments.insert({id, recorded});
                amounts[recorded] = amount;
            }
        }
        // Adds one for a round in which at least one change was reported.
        killedWhileWorking += changes > 0;

        RegisterDatabase db;
        // Opens straight after the kill, so whatever the writer left in its log has to be
        // recovered here.
        ASSERT_TRUE(db.open(path).ok) << "round " << round;
        ASSERT_EQ(db.integrityCheck(), "ok") << "round " << round;
        std::set<std::string> held, heldIssued;
        for (const RegisterRow &row : db.rows()) {
            held.insert(row.id);
            if (row.state == RegisterState::issued)
                heldIssued.insert(row.id);
        }
        // Checked in one direction only: a change may be committed just before the kill and never
        // reported, so the register can hold more than was said.
        for (const std::string &s : saved)
            ASSERT_TRUE(held.count(s)) << "round " << round << ": " << s << " was saved";
        for (const std::string &s : issued)
            ASSERT_TRUE(heldIssued.count(s)) << "round " << round << ": " << s << " was issued";
        // Every issued document, reported or not, has its bytes whole.
        std::set<std::string> withBytes;
        for (const auto &file : db.issuedFiles()) {
            ASSERT_EQ(file.bytes, issuedBytes(file.documentId)) << "round " << round;
            ASSERT_EQ(file.sha256, sha256Hex(file.bytes));
            withBytes.insert(file.documentId);
        }
        // Equal both ways: no issued document lacks its bytes, and no bytes belong to a document
        // that is not issued.
        ASSERT_EQ(withBytes, heldIssued) << "round " << round;
        db.close();

        // Reads the payments table directly, as each payment's recorded time and amount are needed
        // here and not the sum a row gives.
        sqlite3 *raw = nullptr;
        sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt *reading = nullptr;
        sqlite3_prepare_v2(raw, "SELECT document_id, recorded_at, amount FROM payments", -1, &reading, nullptr);
        std::set<std::pair<std::string, std::string>> heldPayments;
        while (sqlite3_step(reading) == SQLITE_ROW) {
            const std::string recorded = reinterpret_cast<const char *>(sqlite3_column_text(reading, 1));
            heldPayments.insert({reinterpret_cast<const char *>(sqlite3_column_text(reading, 0)), recorded});
            // A payment that was committed but not reported has no known amount to compare with.
            if (amounts.count(recorded))
                ASSERT_EQ(sqlite3_column_int64(reading, 2), amounts[recorded]);
        }
        sqlite3_finalize(reading);
        sqlite3_close(raw);
        for (const auto &payment : payments)
            ASSERT_TRUE(heldPayments.count(payment)) << "round " << round << ": payment " << payment.second;
    }
    // Guards the test itself: if most writers died before changing anything, the checks above
    // would pass without showing much.
    EXPECT_GT(killedWhileWorking, 500) << "most writers must be killed while they work, not before";
    EXPECT_GT(issued.size(), 100u);
}
