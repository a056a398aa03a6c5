#include "WindowTestSupport.h"
#include "platform/ManualResetEvent.h"
#include "ui/jobs/BackgroundTask.h"

#include <QObject>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

// The one way work leaves the window's thread: it runs elsewhere, its calls come back in order
// on the receiver's thread, and they never reach a receiver that has gone.
class BackgroundTaskTest : public QObject {
    Q_OBJECT

private slots:
    void WorkRunsElsewhereAndItsCallsComeBackInOrder()
    {
        QObject receiver;
        const std::thread::id windowThread = std::this_thread::get_id();
        std::thread::id workThread;
        std::vector<int> delivered;
        std::vector<bool> onWindowThread;
        BackgroundTask task(&receiver, [&](const BackgroundTask::Post& post) {
            workThread = std::this_thread::get_id();
            for (int call = 0; call < 100; ++call)
                post([&, call] {
                    delivered.push_back(call);
                    onWindowThread.push_back(std::this_thread::get_id() == windowThread);
                });
        });
        task.Wait();
        QVERIFY(task.Returned());
        QVERIFY(workThread != windowThread);
        // Nothing arrives before the event loop runs.
        QVERIFY(delivered.empty());
        QTRY_COMPARE(delivered.size(), std::size_t(100));
        for (int call = 0; call < 100; ++call) {
            QCOMPARE(delivered[std::size_t(call)], call);
            QVERIFY(onWindowThread[std::size_t(call)]);
        }
    }

    void CallsToAReceiverThatIsGoneAreDropped()
    {
        auto receiver = std::make_unique<QObject>();
        auto delivered = std::make_shared<std::atomic<int>>(0);
        talvik::ManualResetEvent receiverGone;
        talvik::ManualResetEvent postedOnce;
        BackgroundTask task(receiver.get(), [&](const BackgroundTask::Post& post) {
            post([delivered] { ++*delivered; });
            postedOnce.Set();
            receiverGone.WaitFor(std::chrono::seconds(30));
            // Posted after the receiver went: never run.
            post([delivered] { ++*delivered; });
        });
        QVERIFY(postedOnce.WaitFor(std::chrono::seconds(30)));
        // The call posted before is pending; it goes with the receiver too.
        receiver.reset();
        receiverGone.Set();
        task.Wait();
        QTest::qWait(50);
        QCOMPARE(delivered->load(), 0);
    }

    void APostKeptPastTheTaskIsHarmless()
    {
        QObject receiver;
        BackgroundTask::Post kept;
        int delivered = 0;
        {
            BackgroundTask task(
                &receiver, [&kept](const BackgroundTask::Post& post) { kept = post; });
        }
        // The task is gone: a call posted through a copy of its Post goes nowhere.
        kept([&delivered] { ++delivered; });
        QTest::qWait(50);
        QCOMPARE(delivered, 0);
    }

    void DestroyingTheTaskWaitsForItsWork()
    {
        QObject receiver;
        std::atomic<bool> finished = false;
        {
            BackgroundTask task(&receiver, [&finished](const BackgroundTask::Post&) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                finished = true;
            });
        }
        QVERIFY(finished);
    }
};

int main(int argc, char** argv)
{
    return talvik::test::RunWindowTest<BackgroundTaskTest>(argc, argv);
}

#include "background_task_test.moc"
