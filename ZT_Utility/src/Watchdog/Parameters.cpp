//
// Parameters.cpp
//

#include "ZT_Utility/Watchdog/Parameters.h"

namespace ZT {
namespace Utility {
namespace Watchdog {

namespace {

const unsigned int DEFAULT_INTERVAL_S = 30;
const unsigned int DEFAULT_TIMEOUT_S = 10;

} // namespace

// Without a session Watchdog::bark() skips its forced commit and goes straight to the shutdown
// step.
Parameters::Parameters():
	Parameters(DEFAULT_INTERVAL_S, DEFAULT_TIMEOUT_S, nullptr)
{
}

Parameters::Parameters(unsigned int interval, unsigned int timeout, Data::TulDbSession* session):
	_interval(interval),
	_timeout(timeout),
	_session(session),
	_currentMethod(0)
{
}

// Returns the new count, so the first method gives 1 although its index is 0. Methods escalate in
// the order they were added. push_back may move the vector's storage, so a pointer from
// getCurrentShutdownMethod() must not be kept across this call.
int Parameters::addShutdownMethod(const ShutdownMethod& method)
{
	_shutdownMethods.push_back(method);
	return static_cast<int>(_shutdownMethods.size());
}

void Parameters::initShutdownMethods()
{
	for (ShutdownMethod& method : _shutdownMethods)
		method.initShutdownMethod();
}

void Parameters::ready()
{
	for (ShutdownMethod& method : _shutdownMethods)
	{
		// A method such as TERMINATE has no service object and is passed over here.
		if (method.service)
			method.service->makeReady();
	}
}

void Parameters::tick()
{
	for (ShutdownMethod& method : _shutdownMethods)
	{
		if (method.service)
			method.service->tick();
	}
}

void Parameters::disableShutdownMethods()
{
	for (ShutdownMethod& method : _shutdownMethods)
	{
		if (method.service)
			method.service->disable();
	}
}

// Null for an empty list or once the index is past the last method; bark() then returns -1, which
// ends the watchdog's loop.
ShutdownMethod* Parameters::getCurrentShutdownMethod()
{
	if (_currentMethod >= _shutdownMethods.size())
		return nullptr;
	return &_shutdownMethods[_currentMethod];
}

ShutdownMethod::Type Parameters::getNextShutdownType() const
{
	// With two methods and index 1, next is 2 and the answer is NO_METHOD.
	const std::size_t next = static_cast<std::size_t>(_currentMethod) + 1;
	if (next >= _shutdownMethods.size())
		return ShutdownMethod::NO_METHOD;
	return _shutdownMethods[next].type;
}

// Called at the end of bark(), after the log entry, which still needs the old index to name the
// current and the next step.
ShutdownMethod::Type Parameters::setNextShutdownMethod()
{
	// Past the end the index stays put, so that further calls cannot wrap it round.
	if (_currentMethod < _shutdownMethods.size())
		++_currentMethod;
	ShutdownMethod* pCurrent = getCurrentShutdownMethod();
	return pCurrent ? pCurrent->type : ShutdownMethod::NO_METHOD;
}

unsigned int Parameters::getInterval() const
{
	return _interval;
}

unsigned int Parameters::getTimeout() const
{
	return _timeout;
}

Data::TulDbSession* Parameters::getSession() const
{
	return _session;
}

void Parameters::setSession(Data::TulDbSession* session)
{
	_session = session;
}

const std::vector<ShutdownMethod>& Parameters::getShutdownMethods() const
{
	return _shutdownMethods;
}

} } } // namespace ZT::Utility::Watchdog
