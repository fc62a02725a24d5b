/*
 * Runs queued tasks on worker threads that share one mutex and one condition variable. notify_all
 * wakes everyone, since workers, submitters and waiters all sleep on it. running counts tasks
 * taken from the queue but not yet finished, so an empty queue alone does not end Wait or the
 * destructor.
 */
#include "tools/fxhost/base/WorkerPool.h"

#include <algorithm>

namespace fxhost {

WorkerPool::WorkerPool(size_t threadCount, size_t queueCapacity) : capacity(std::max<size_t>(queueCapacity, 1)) {
  // A count of zero becomes one for both threads and capacity.
  for (size_t i = 0; i < std::max<size_t>(threadCount, 1); ++i) threads.emplace_back([this] { Work(); });
}

WorkerPool::~WorkerPool() {
  {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [this] { return (queue.empty() && running == 0) || failure != nullptr; });
    stopping = true;
  }
  changed.notify_all();
  for (std::thread& thread : threads) thread.join();
}

void WorkerPool::Submit(std::function<void()> task) {
  std::unique_lock<std::mutex> lock(mutex);
  changed.wait(lock, [this] { return queue.size() < capacity || failure != nullptr; });
  if (failure) std::rethrow_exception(failure);
  queue.push_back(std::move(task));
  changed.notify_all();
}

void WorkerPool::Wait() {
  std::unique_lock<std::mutex> lock(mutex);
  changed.wait(lock, [this] { return (queue.empty() && running == 0) || failure != nullptr; });
  if (failure) std::rethrow_exception(failure);
}

void WorkerPool::Work() {
  std::unique_lock<std::mutex> lock(mutex);
  while (true) {
    changed.wait(lock, [this] { return stopping || !queue.empty(); });
    // While stopping, a worker still runs queued tasks and leaves only once the queue is empty.
    if (queue.empty()) return;  // stopping
    std::function<void()> task = std::move(queue.front());
    queue.pop_front();
    ++running;
    lock.unlock();
    std::exception_ptr thrown;
    try {
      task();
    } catch (...) {
      thrown = std::current_exception();
    }
    lock.lock();
    --running;
    // Only the first exception is kept; clearing the queue drops every task not yet started.
    if (thrown && !failure) {
      failure = thrown;
      queue.clear();
    }
    changed.notify_all();
  }
}

size_t EncoderThreadCount() {
  const unsigned cores = std::thread::hardware_concurrency();
  // hardware_concurrency may answer 0 when unknown; 0 and 1 both give one thread, and 8 cores give
  // 7.
  return cores > 1 ? cores - 1 : 1;
}

}  // namespace fxhost
