/*
 * Wraps one std::thread so that starting a new one and destruction both join the earlier thread
 * first.
 */
#include "platform/WorkerThread.h"

#include <new>
#include <utility>

namespace talvik {

WorkerThread::~WorkerThread()
{
    Join();
}

std::error_code WorkerThread::Start(std::function<void()> body)
{
    // Assigning to a joinable std::thread ends the program, so the old thread is joined first.
    Join();
    try {
        Thread = std::thread(std::move(body));
    } catch (const std::system_error& refused) {
        return refused.code();
    } catch (const std::bad_alloc&) {
        return std::make_error_code(std::errc::not_enough_memory);
    }
    return {};
}

bool WorkerThread::Started() const
{
    return Thread.joinable();
}

void WorkerThread::Join()
{
    if (Thread.joinable())
        Thread.join();
}

} // namespace talvik
