#include "Platform/Concurrency/WorkerPool.h"

#include "Support/SystemLogCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

// A job that throws would end the program on the pool's thread: it is logged,
// and the jobs after it run all the same.
TEST(WorkerPool, AJobThatThrowsIsLoggedAndTheNextJobsRun)
{
    TestSupport::SystemLogCapture log;
    std::vector<int> ran;
    {
        Platform::WorkerPool pool(1);
        pool.submit([] { throw std::runtime_error("the display went away"); });
        pool.submit([] { throw 42; });
        pool.submit([&] { ran.push_back(3); });
    } // runs what was submitted, then joins
    EXPECT_THAT(ran, testing::ElementsAre(3));
    const std::string written = log.text();
    EXPECT_THAT(written, testing::HasSubstr("A background job failed: the display went away"));
    EXPECT_THAT(written, testing::HasSubstr("A background job failed\n"));
}
