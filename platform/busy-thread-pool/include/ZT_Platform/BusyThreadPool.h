//
// BusyThreadPool.h
//
// A thread pool that can name the threads that are busy.
//

#ifndef ZT_Platform_BusyThreadPool_INCLUDED
#define ZT_Platform_BusyThreadPool_INCLUDED

#include <Poco/Runnable.h>
#include <Poco/Thread.h>
#include <Poco/ThreadPool.h>

#include <memory>
#include <string>
#include <vector>

namespace ZT {
namespace Platform {

class BusyThreadPool
	/// A Poco::ThreadPool that also knows which runnables its busy threads run.
	///
	/// POCO 1.11's pool counts its busy threads but cannot tell what they do. This pool starts
	/// every runnable through a small tracking runnable that notes the thread name given at the
	/// start (the pool's name when none was given) until the runnable's run() has returned, so
	/// that a shut-down can log the names of the threads that would not end and can tell
	/// whether a runnable may still be running before it frees it.
	///
	/// The pool either owns a Poco::ThreadPool of its own or wraps an existing one; defaultPool()
	/// wraps Poco's default thread pool, so that workers started through it share that pool's
	/// capacity with everything Poco itself runs there (timers, for instance). Threads started
	/// on the wrapped pool directly are counted by used() but have no name here.
	///
	/// The member functions that Poco::ThreadPool has keep their names and meaning.
{
public:
	BusyThreadPool(int minCapacity = 2, int maxCapacity = 16, int idleTime = 60, int stackSize = POCO_THREAD_STACK_SIZE);
		/// Creates a pool of its own with the given capacities, idle time (seconds) and stack size.

	BusyThreadPool(const std::string& name, int minCapacity = 2, int maxCapacity = 16, int idleTime = 60,
		int stackSize = POCO_THREAD_STACK_SIZE);
		/// Creates a named pool of its own; its threads are named after it.

	explicit BusyThreadPool(Poco::ThreadPool& pool);
		/// Wraps an existing pool, which must outlive this object.

	~BusyThreadPool();
		/// Destroys the pool it owns (which stops its threads). A runnable that is still running
		/// afterwards may end at any time later; its bookkeeping does not depend on this object.

	BusyThreadPool(const BusyThreadPool&) = delete;
	BusyThreadPool& operator=(const BusyThreadPool&) = delete;

	void addCapacity(int n);
		/// Increases (or decreases, with a negative n) the maximum number of threads.

	int capacity() const;
		/// Returns the maximum number of threads.

	void setStackSize(int stackSize);
		/// Sets the stack size of threads created from now on.

	int getStackSize() const;
		/// Returns the stack size of new threads.

	int used() const;
		/// Returns the number of busy threads of the pool, whoever started them.

	int allocated() const;
		/// Returns the number of threads the pool has created and not yet ended.

	int available() const;
		/// Returns the number of threads still available.

	void start(Poco::Runnable& target);
		/// Runs target on a pool thread at normal priority. Throws Poco::NoThreadAvailableException
		/// when the pool is at its capacity.

	void start(Poco::Runnable& target, const std::string& name);
		/// Runs target on a pool thread named name, at normal priority.

	void startWithPriority(Poco::Thread::Priority priority, Poco::Runnable& target);
		/// Runs target on a pool thread with the given priority.

	void startWithPriority(Poco::Thread::Priority priority, Poco::Runnable& target, const std::string& name);
		/// Runs target on a pool thread named name with the given priority.

	void stopAll();
		/// Stops the pool's threads, as Poco::ThreadPool::stopAll does: idle threads end at once,
		/// a busy thread is waited for at most 10 s and otherwise left running its runnable. The
		/// waits add up: n threads that do not end hold the call for 10 s times n.

	bool stopAll(long timeoutMs);
		/// Waits at most timeoutMs until no thread of the pool is busy, then stops the threads like
		/// stopAll() and returns true. When threads are still busy after timeoutMs, stops nothing and
		/// returns false at once: stopAll() would wait 10 s for each of them in turn and leave them
		/// running all the same. Such threads go on; the pool's threads are then stopped when
		/// the pool is destroyed, or end with the process.

	void joinAll();
		/// Waits, without a time limit, until no thread of the pool is busy.

	void collect();
		/// Ends threads that have been idle longer than the idle time.

	const std::string& name() const;
		/// Returns the pool's name.

	std::vector<std::string> busyThreadNames() const;
		/// Returns the names of the runnables started through this object whose run() has not yet
		/// returned, in the order they were started.

	bool isBusy(const Poco::Runnable& target) const;
		/// Returns true while target, started through this object, has not returned from run().

	Poco::ThreadPool& pool();
		/// Returns the underlying Poco pool, for the Poco classes that take one.

	static BusyThreadPool& defaultPool();
		/// Returns the process-wide pool that wraps Poco's default thread pool.

private:
	class Registry;
	class TrackedRun;

	std::unique_ptr<Poco::ThreadPool> _pOwnedPool;
		/// The pool when this object created it; null when it wraps one.

	Poco::ThreadPool& _pool;
		/// The pool the runnables run on.

	std::shared_ptr<Registry> _pRegistry;
		/// The runnables started and not yet ended, shared with their tracking runnables so that
		/// a runnable that ends after this object is gone still finds it.
};

} } // namespace ZT::Platform

#endif // ZT_Platform_BusyThreadPool_INCLUDED
