//
// BusyThreadPool.cpp
//

#include "ZT_Platform/BusyThreadPool.h"

#include <Poco/Mutex.h>
#include <Poco/Stopwatch.h>

#include <algorithm>
#include <list>

namespace ZT {
namespace Platform {

class BusyThreadPool::TrackedRun: public Poco::Runnable
	/// Runs one target and removes itself from the registry when the target's run() has returned,
	/// also when it throws (the exception goes on to the pool thread's error handling).
{
public:
	TrackedRun(const std::shared_ptr<Registry>& pRegistry, Poco::Runnable& target, const std::string& name):
		_pRegistry(pRegistry),
		_target(target),
		_name(name)
	{
	}

	void run() override;

	const Poco::Runnable& target() const
	{
		return _target;
	}

	const std::string& name() const
	{
		return _name;
	}

private:
	// The registry owns this object and this object holds the registry, a cycle that
	// Registry::remove() breaks. A target that does not return therefore keeps both allocated,
	// even after the pool object is gone.
	std::shared_ptr<Registry> _pRegistry;
	// Not owned: the caller must keep the target alive until its run() has returned, which
	// isBusy() can tell.
	Poco::Runnable& _target;
	std::string _name;
};

class BusyThreadPool::Registry
	/// The tracking runnables whose targets have not yet returned, in start order.
{
public:
	// Ownership stays with the list. The returned pointer is valid until remove() is called for
	// it, since moving the unique_ptr into the list leaves the object where it is.
	TrackedRun* add(std::unique_ptr<TrackedRun> pRun)
	{
		Poco::FastMutex::ScopedLock lock(_mutex);
		_runs.push_back(std::move(pRun));
		return _runs.back().get();
	}

	void remove(const TrackedRun* pRun)
		/// Forgets and deletes pRun. The object is deleted after the lock is released.
	{
		// Deleting the object drops a reference to this same registry, so a caller must hold
		// another one across the call, as run() and startWithPriority() do.
		std::unique_ptr<TrackedRun> pGone;
		{
			Poco::FastMutex::ScopedLock lock(_mutex);
			auto it = std::find_if(_runs.begin(), _runs.end(),
				[pRun](const std::unique_ptr<TrackedRun>& p) { return p.get() == pRun; });
			if (it == _runs.end())
				return;
			pGone = std::move(*it);
			_runs.erase(it);
		}
	}

	// Copies the names under the lock, so the result is a snapshot that runnables ending meanwhile
	// cannot disturb.
	std::vector<std::string> names() const
	{
		Poco::FastMutex::ScopedLock lock(_mutex);
		std::vector<std::string> result;
		result.reserve(_runs.size());
		for (const auto& pRun: _runs)
			result.push_back(pRun->name());
		return result;
	}

	// Compares addresses, not names. A target started twice has two entries and counts as busy
	// until both runs have returned.
	bool contains(const Poco::Runnable& target) const
	{
		Poco::FastMutex::ScopedLock lock(_mutex);
		return std::any_of(_runs.begin(), _runs.end(),
			[&target](const std::unique_ptr<TrackedRun>& p) { return &p->target() == &target; });
	}

private:
	mutable Poco::FastMutex _mutex;
	std::list<std::unique_ptr<TrackedRun>> _runs;
};

// The guard's destructor deletes this object, on a normal return as well as during unwinding, so
// nothing may use a member after it. The entry disappears while the pool thread is still inside
// run(), so used() can count a thread whose target isBusy() no longer reports.
void BusyThreadPool::TrackedRun::run()
{
	struct Finish
	{
		TrackedRun& run;

		~Finish()
		{
			// Removing deletes the tracking runnable and its reference to the registry; the local
			// reference keeps the registry alive until the removal is complete.
			std::shared_ptr<Registry> pRegistry(run._pRegistry);
			pRegistry->remove(&run);
		}
	} finish{*this};

	_target.run();
}

// _pool is bound to *_pOwnedPool, which works because _pOwnedPool is declared first and so is
// initialised first. Keep that order in the class.
BusyThreadPool::BusyThreadPool(int minCapacity, int maxCapacity, int idleTime, int stackSize):
	_pOwnedPool(new Poco::ThreadPool(minCapacity, maxCapacity, idleTime, stackSize)),
	_pool(*_pOwnedPool),
	_pRegistry(std::make_shared<Registry>())
{
}

BusyThreadPool::BusyThreadPool(const std::string& name, int minCapacity, int maxCapacity, int idleTime, int stackSize):
	_pOwnedPool(new Poco::ThreadPool(name, minCapacity, maxCapacity, idleTime, stackSize)),
	_pool(*_pOwnedPool),
	_pRegistry(std::make_shared<Registry>())
{
}

// _pOwnedPool stays null here, so destroying this object leaves the wrapped pool and its threads
// alone.
BusyThreadPool::BusyThreadPool(Poco::ThreadPool& pool):
	_pool(pool),
	_pRegistry(std::make_shared<Registry>())
{
}

// Members go in reverse order: first this object's reference to the registry, then the owned pool,
// whose destructor stops the threads. Runnables that end during that stop reach the registry
// through their own reference.
BusyThreadPool::~BusyThreadPool()
{
}

void BusyThreadPool::addCapacity(int n)
{
	_pool.addCapacity(n);
}

int BusyThreadPool::capacity() const
{
	return _pool.capacity();
}

void BusyThreadPool::setStackSize(int stackSize)
{
	_pool.setStackSize(stackSize);
}

int BusyThreadPool::getStackSize() const
{
	return _pool.getStackSize();
}

int BusyThreadPool::used() const
{
	return _pool.used();
}

int BusyThreadPool::allocated() const
{
	return _pool.allocated();
}

int BusyThreadPool::available() const
{
	return _pool.available();
}

void BusyThreadPool::start(Poco::Runnable& target)
{
	startWithPriority(Poco::Thread::PRIO_NORMAL, target, std::string());
}

void BusyThreadPool::start(Poco::Runnable& target, const std::string& name)
{
	startWithPriority(Poco::Thread::PRIO_NORMAL, target, name);
}

void BusyThreadPool::startWithPriority(Poco::Thread::Priority priority, Poco::Runnable& target)
{
	startWithPriority(priority, target, std::string());
}

// An empty name is registered as the pool's name but handed to Poco as given.
void BusyThreadPool::startWithPriority(Poco::Thread::Priority priority, Poco::Runnable& target, const std::string& name)
{
	// The runnable is registered before it starts: it may end before startWithPriority returns.
	TrackedRun* pRun = _pRegistry->add(
		std::make_unique<TrackedRun>(_pRegistry, target, name.empty() ? _pool.name() : name));
	try
	{
		// After a successful start pRun may already be deleted, so it must not be used below this
		// call.
		_pool.startWithPriority(priority, *pRun, name);
	}
	catch (...)
	{
		// A refused run does not execute, so its own guard cannot remove it. Without this the
		// target would be reported as busy for good.
		_pRegistry->remove(pRun);
		throw;
	}
}

void BusyThreadPool::stopAll()
{
	_pool.stopAll();
}

bool BusyThreadPool::stopAll(long timeoutMs)
{
	const long POLL_MS = 10;
	Poco::Stopwatch waited;
	waited.start();
	// used() also counts threads that others started on a wrapped pool, so those hold up the stop
	// too. An idle pool skips the loop and is stopped whatever the time-out.
	while (_pool.used() > 0)
	{
		// elapsed() is in microseconds. With a time-out of 25 ms the naps are about 10, 10 and 5
		// ms; with 0 and a busy thread the answer is false without any sleep.
		const long left = timeoutMs - static_cast<long>(waited.elapsed() / 1000);
		if (left <= 0)
			return false;
		Poco::Thread::sleep(std::min(left, POLL_MS));
	}
	_pool.stopAll();
	return true;
}

void BusyThreadPool::joinAll()
{
	_pool.joinAll();
}

void BusyThreadPool::collect()
{
	_pool.collect();
}

const std::string& BusyThreadPool::name() const
{
	return _pool.name();
}

std::vector<std::string> BusyThreadPool::busyThreadNames() const
{
	return _pRegistry->names();
}

bool BusyThreadPool::isBusy(const Poco::Runnable& target) const
{
	return _pRegistry->contains(target);
}

Poco::ThreadPool& BusyThreadPool::pool()
{
	return _pool;
}

BusyThreadPool& BusyThreadPool::defaultPool()
{
	// Initialised once, even when several threads make the first call together. Its callers share
	// one registry, whereas another BusyThreadPool wrapped around the same Poco pool would have a
	// registry of its own and not see these names.
	static BusyThreadPool pool(Poco::ThreadPool::defaultPool());
	return pool;
}

} } // namespace ZT::Platform
