#include "WindowTestSupport.h"
#include "platform/WorkerThread.h"
#include "ui/widgets/CallChannel.h"
#include "ui/widgets/PacedCount.h"

#include <QObject>
#include <QtTest>

#include <cstddef>
#include <memory>
#include <vector>

// A count a worker changes quickly reaches the receiver's thread paced: bursts become one show,
// the newest count is never lost, and nothing reaches a receiver that has gone.
class PacedCountTest : public QObject {
    Q_OBJECT

private slots:
    void ABurstIsShownOnceWithItsNewestCount()
    {
        QObject receiver;
        CallChannel channel(&receiver);
        std::vector<std::size_t> shown;
        PacedCount pace(channel.Post(), [&shown](std::size_t count) { shown.push_back(count); });
        ReportFromAWorker(pace, 1, 1000);
        QTRY_COMPARE(shown, (std::vector<std::size_t> { 1000 }));

        // A burst right after a show: its newest count still comes, without a flush.
        ReportFromAWorker(pace, 1001, 2000);
        QTRY_COMPARE(shown, (std::vector<std::size_t> { 1000, 2000 }));
        QTest::qWait(50);
        QCOMPARE(shown.size(), std::size_t(2));
    }

    void AFlushHandsOnTheNewestCount()
    {
        QObject receiver;
        CallChannel channel(&receiver);
        std::vector<std::size_t> shown;
        PacedCount pace(channel.Post(), [&shown](std::size_t count) { shown.push_back(count); });
        pace.Report(1);
        QTRY_COMPARE(shown, (std::vector<std::size_t> { 1 }));
        pace.Report(2);
        pace.Report(3);
        pace.Flush();
        QTRY_COMPARE(shown.back(), std::size_t(3));
        QTest::qWait(50);
        QCOMPARE(shown, (std::vector<std::size_t> { 1, 3 }));
        // Nothing new: nothing to hand on.
        pace.Flush();
        QTest::qWait(50);
        QCOMPARE(shown.size(), std::size_t(2));
    }

    void NothingReachesAReceiverThatHasGone()
    {
        auto receiver = std::make_unique<QObject>();
        auto channel = std::make_unique<CallChannel>(receiver.get());
        auto shown = std::make_shared<int>(0);
        PacedCount pace(channel->Post(), [shown](std::size_t) { ++*shown; });
        pace.Report(1);
        pace.Report(2);
        channel.reset();
        receiver.reset();
        pace.Report(3);
        pace.Flush();
        QTest::qWait(50);
        QCOMPARE(*shown, 0);
    }

private:
    // Reports first..last on a thread of its own and waits for it; the window's thread shows
    // nothing meanwhile.
    static void ReportFromAWorker(PacedCount& pace, std::size_t first, std::size_t last)
    {
        talvik::WorkerThread worker;
        QVERIFY(!worker.Start([&pace, first, last] {
            for (std::size_t count = first; count <= last; ++count)
                pace.Report(count);
        }));
        worker.Join();
    }
};

int main(int argc, char** argv)
{
    return talvik::test::RunWindowTest<PacedCountTest>(argc, argv);
}

#include "paced_count_test.moc"
