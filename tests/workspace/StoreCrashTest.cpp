// Nothing is lost: a process killed at any moment while it writes the draft
// leaves a file that is one whole version, never a torn one.
#include "WorkspaceTestSupport.h"
#include "core/JsonText.h"

#include <csignal>
#include <gtest/gtest.h>
#include <random>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Each round starts a fresh writer, kills it after a random delay and reads the draft it leaves
// behind; later rounds write over the file of earlier ones.
TEST(StoreCrash, KilledWritersLeaveAWholeVersion)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> delayMicros(0, 20000);
    long newestSeen = -1;
    for (int round = 0; round < 60; ++round) {
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
        pid_t pid = 0;
        char *argv[] = {const_cast<char *>(DRAFT_WRITER), nullptr};
        ASSERT_EQ(posix_spawn(&pid, DRAFT_WRITER, &actions, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        // The writer now holds the only write end, so if it dies before printing, the read below
        // returns 0 and does not block for good.
        close(pipeFds[1]);
        char ready[8] = {};
        // Waiting for the first output starts the delay when the writer is running, not while it
        // is still loading.
        ASSERT_GT(read(pipeFds[0], ready, sizeof ready), 0) << "the writer never started";
        close(pipeFds[0]);
        usleep(static_cast<useconds_t>(delayMicros(random)));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        // A writer that ended by itself would fail here, since then no write could have been
        // interrupted.
        ASSERT_TRUE(WIFSIGNALED(status));

        const std::string text = fennick::test::readStored("draft");
        const auto parsed = fennick::parseJsonText(text);
        ASSERT_TRUE(parsed && parsed->is_object()) << "round " << round << ": " << text.substr(0, 80);
        const long version = (*parsed)["version"].get<long>();
        // The padding length follows from the version: 600 gives 22200 % 20000 = 2200 characters.
        // Parts of two versions mixed in one file would not agree.
        EXPECT_EQ((*parsed)["pad"].get<std::string>().size(), std::size_t(version * 37 % 20000)) << round;
        newestSeen = std::max(newestSeen, version);
    }
    EXPECT_GT(newestSeen, 0) << "the writers were killed before they wrote twice";
}
