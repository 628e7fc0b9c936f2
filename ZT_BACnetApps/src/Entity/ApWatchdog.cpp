//
// ApWatchdog.cpp
//

#include "ZT_BACnetApps/Entity/ApWatchdog.h"

#include "Entity/Names.h"

#include "ZT_Utility/Data/TulDbSession.h"

#include <algorithm>

namespace ZT {
namespace Apps {
namespace Entity {

// Holds a controller's watchdog settings and the ordered steps taken when a shutdown is needed,
// and converts them into the parameters the watchdog itself works with. The usual path is
// retrieve(), which reads the row and its steps, followed by the conversion. The conversion is
// const and loads nothing, so the steps must be in memory before it runs.
const std::vector<const std::string*> ApWatchdog::_colNames = {
	&Names::ID_AP_WATCHDOG,
	&Names::ID_DV_CONTROLLER,
	&Names::ACTIVE,
	&Names::NAME,
	&Names::DESCRIPTION,
	&Names::FREQUENCY_SEC,
	&Names::SUBSCRIBERS_TIMEOUT_SEC
};

ApWatchdog::ApWatchdog(bool isNew):
	Ap(isNew)
{
	init(isNew);
}

ApWatchdog::ApWatchdog(const ApWatchdog& other):
	Ap(other),
	_shutdownMethods(other._shutdownMethods)
{
	_shutdownMethods.relink(&other, this);
}

ApWatchdog& ApWatchdog::operator=(const ApWatchdog& other)
{
	if (this != &other)
	{
		Ap::operator=(other);
		_shutdownMethods = other._shutdownMethods;
		_shutdownMethods.relink(&other, this);
	}
	return *this;
}

ApWatchdog::~ApWatchdog()
{
}

void ApWatchdog::init(bool isNew)
{
	setColumnCnt(static_cast<unsigned int>(_colNames.size()));
	if (isNew)
	{
		// Defaults for a new row only: 30 for the frequency and 10 for the subscribers' timeout.
		setVar(_COL_FRECUENCY_SEC, Poco::Dynamic::Var(30u), true);
		setVar(_COL_SUBSCRIBERS_TIMEOUT_SEC, Poco::Dynamic::Var(10u), true);
	}
}

const std::string& ApWatchdog::getTableName() const
{
	return Names::AP_WATCHDOG;
}

const std::vector<const std::string*>& ApWatchdog::getColNames() const
{
	return _colNames;
}

void ApWatchdog::setPK(int key, bool markModified)
{
	storeKey(key, markModified);
	_shutdownMethods.setLinkKey(ApWatchdogShutdownMethod::_COL_ID_AP_WATCHDOG, key);
}

int ApWatchdog::updateAll(ZT::Utility::Data::EntityServer& server, std::vector<ZT::Utility::Data::DataAutoIncrement>* keys)
{
	int result = server.update(*this, keys);
	result += _shutdownMethods.update(server, keys);
	return result;
}

// Finds the row by controller, not by its own key, and ignores the unnamed flag. For controller 7
// with activeOnly set, the filter is id_dv_controller=? AND active<> 0, with 7 bound to the
// placeholder.
int ApWatchdog::retrieve(int idController, ZT::Utility::Data::EntityServer& server, bool, bool activeOnly)
{
	std::string where = Names::ID_DV_CONTROLLER + "=?";
	if (activeOnly)
		where += " AND " + Names::ACTIVE + "<> 0";
	server.extraWhere = where;
	// assign() replaces values left from an earlier query, so one value stands against the one
	// placeholder.
	server.extraWhereValues.assign(1, Poco::Dynamic::Var(idController));
	const int rows = selectRow(*this, server);
	// Loaded at once, because the conversion to Parameters uses only steps already held.
	if (rows > 0)
		retrieveApWatchdogShutdownMethods(nullptr, nullptr);
	return rows;
}

int ApWatchdog::retrieveApWatchdogShutdownMethods(const std::string* condition, const std::vector<Poco::Dynamic::Var>* values)
{
	// The steps are read sorted by their order column, but the map holds them by row key, so the
	// conversion has to sort again.
	return _shutdownMethods.load(*this, condition, values, &Names::ORDER);
}

std::map<int, ApWatchdogShutdownMethod>* ApWatchdog::getApWatchdogShutdownMethods()
{
	if (!_shutdownMethods.get())
		retrieveApWatchdogShutdownMethods(nullptr, nullptr);
	return _shutdownMethods.get();
}

ApWatchdogShutdownMethod* ApWatchdog::findApWatchdogShutdownMethod(int key)
{
	getApWatchdogShutdownMethods();
	return _shutdownMethods.find(key);
}

void ApWatchdog::addAppWatchdogShutdownMethod(ApWatchdogShutdownMethod& row)
{
	row.setNew(true);
	row.setApWatchdog(this);
	_shutdownMethods.store(row);
}

ApWatchdog::operator ZT::Utility::Watchdog::Parameters() const
{
	// An empty or negative column makes the conversion throw.
	const unsigned int interval = vars[_COL_FRECUENCY_SEC].convert<unsigned int>();
	const unsigned int timeout = vars[_COL_SUBSCRIBERS_TIMEOUT_SEC].convert<unsigned int>();
	ZT::Utility::Watchdog::Parameters parameters(interval, timeout, ZT::Utility::Data::pDB);

	const std::map<int, ApWatchdogShutdownMethod>* pSteps = _shutdownMethods.get();
	// With no steps loaded the result carries the two times and no shutdown method.
	if (!pSteps)
		return parameters;

	// The map is keyed by row key; the escalation runs in "order", as the steps' query reads them.
	std::vector<const ApWatchdogShutdownMethod*> steps;
	for (const auto& entry: *pSteps)
		steps.push_back(&entry.second);
	const auto orderOf = [](const ApWatchdogShutdownMethod* pStep) {
		const Poco::Dynamic::Var& order = pStep->vars[ApWatchdogShutdownMethod::_COL_ORDER];
		// The first half of the pair is false for an empty order, which puts such steps before all
		// numbered ones: orders 2, empty, 1 come out as empty, 1, 2.
		return std::make_pair(!order.isEmpty(), order.isEmpty() ? 0 : order.convert<int>());
	};
	// Stable, so steps with equal order keep the map's sequence: of rows 4 and 9, both with order
	// 1, row 4 comes first.
	std::stable_sort(steps.begin(), steps.end(), [&orderOf](const ApWatchdogShutdownMethod* pLeft, const ApWatchdogShutdownMethod* pRight) {
		return orderOf(pLeft) < orderOf(pRight);
	});
	for (const ApWatchdogShutdownMethod* pStep: steps)
	{
		// Uses the step's own conversion operator; if it throws for one row, no parameters are
		// returned at all.
		ZT::Utility::Watchdog::ShutdownMethod method = *pStep;
		parameters.addShutdownMethod(method);
	}
	return parameters;
}

int ApWatchdog::getIdApWatchdog() const
{
	return vars[_COL_ID_AP_WATCHDOG].convert<int>();
}

int ApWatchdog::getIdDvController() const
{
	return vars[_COL_ID_DV_CONTROLLER].convert<int>();
}

void ApWatchdog::setDescription(const std::string& description)
{
	setVar(_COL_DESCRIPTION, Poco::Dynamic::Var(description), true);
}

} } } // namespace ZT::Apps::Entity
