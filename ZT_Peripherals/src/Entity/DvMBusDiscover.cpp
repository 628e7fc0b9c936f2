//
// DvMBusDiscover.cpp
//

#include "ZT_Peripherals/Entity/DvMBusDiscover.h"

#include "Entity/Names.h"

#include "ZT_Utility/Data/EntityServer.h"
#include "ZT_Utility/Data/TulDbSession.h"

#include <Poco/Bugcheck.h>
#include <Poco/Data/Statement.h>

namespace ZT {
namespace Peripherals {
namespace Entity {

// Maps the rows of the discovery table and reads those that wait on one bus for one action. The
// query fills a vector of row objects; getters then read single cells, and the two setters change
// completion state in the object, marking the columns as modified for a later update.
const std::vector<const std::string*> DvMBusDiscover::_colNames{
	&Names::ID_DV_MBUS_DISCOVER,
	&Names::ID_DV_BUS,
	&Names::ACTION,
	&Names::LAST_ACTION_PERFORMED,
	&Names::ADDRESS,
	&Names::NAME,
	&Names::ID_DV_DEVICE,
	&Names::ID_DV_DEVICE_TEMPLATE,
	&Names::MANUFACTURER,
	&Names::PRODUCT_NAME,
	&Names::VERSION,
	&Names::MEDIUM,
	&Names::STATUS,
	&Names::COMPLETE,
	&Names::TS_COMPLETE,
	&Names::PAYLOAD};
// Positions index vars and must match _colNames; the key stays at 0.
const int DvMBusDiscover::_COL_ID_MBUS_DISCOVER = 0;
const int DvMBusDiscover::_COL_ID_DV_BUS = 1;
const int DvMBusDiscover::_COL_ACTION = 2;
const int DvMBusDiscover::_COL_LAST_ACTION_PERFORMED = 3;
const int DvMBusDiscover::_COL_ADDRESS = 4;
const int DvMBusDiscover::_COL_NAME = 5;
const int DvMBusDiscover::_COL_ID_DV_DEVICE = 6;
const int DvMBusDiscover::_COL_ID_DV_DEVICE_TEMPLATE = 7;
const int DvMBusDiscover::_COL_MANUFACTURER = 8;
const int DvMBusDiscover::_COL_PRODUCT_NAME = 9;
const int DvMBusDiscover::_COL_VERSION = 10;
const int DvMBusDiscover::_COL_MEDIUM = 11;
const int DvMBusDiscover::_COL_STATUS = 12;
const int DvMBusDiscover::_COL_COMPLETE = 13;
const int DvMBusDiscover::_COL_TS_COMPLETE = 14;
const int DvMBusDiscover::_COL_PAYLOAD = 15;

DvMBusDiscover::DvMBusDiscover(bool isNew):
	Dv(isNew)
{
	setColumnCnt(static_cast<unsigned int>(_colNames.size()));
}

DvMBusDiscover::~DvMBusDiscover() = default;

const std::string& DvMBusDiscover::getTableName() const
{
	return Names::DV_MBUS_DISCOVER;
}

const std::vector<const std::string*>& DvMBusDiscover::getColNames() const
{
	return _colNames;
}

// Returns the result of the select and replaces the contents of rows, so entries from an earlier
// call do not remain.
int DvMBusDiscover::getEntities(int idDvBus, int action, std::vector<DvMBusDiscover>& rows)
{
	poco_check_ptr(ZT::Utility::Data::pDB);
	// Only rows with complete equal to 2 are returned; a row stored with another value through
	// setComplete drops out of later calls.
	const std::string where = Names::ID_DV_BUS + "=? AND " + Names::ACTION + "=? AND complete=2";
	ZT::Utility::Data::EntityServer server(ZT::Utility::Data::pDB, nullptr, &where);
	// The values fill the question marks in order, bus first and then action.
	server.extraWhereValues = {Poco::Dynamic::Var(idDvBus), Poco::Dynamic::Var(action)};
	rows.clear();
	// The prototype only tells the server which table and columns to select; results go into rows.
	DvMBusDiscover prototype(false);
	Poco::Data::Statement select(*ZT::Utility::Data::pDB);
	select << server.getSelectString(prototype), Poco::Data::Keywords::into(rows);
	return server.sqlSelectAndExecute(select);
}

std::string DvMBusDiscover::getManufacturer() const
{
	// Converting an empty value throws in Poco, so these getters need a row whose column is
	// filled.
	return vars[static_cast<std::size_t>(_COL_MANUFACTURER)].convert<std::string>();
}

std::string DvMBusDiscover::getProductName() const
{
	return vars[static_cast<std::size_t>(_COL_PRODUCT_NAME)].convert<std::string>();
}

std::string DvMBusDiscover::getVersion() const
{
	return vars[static_cast<std::size_t>(_COL_VERSION)].convert<std::string>();
}

int DvMBusDiscover::getIdDvMBusDiscover() const
{
	return vars[static_cast<std::size_t>(_COL_ID_MBUS_DISCOVER)].convert<int>();
}

void DvMBusDiscover::setComplete(int complete)
{
	// Changes the object only; the table keeps its old value until the row is updated through a
	// server.
	setVar(_COL_COMPLETE, complete, true);
}

void DvMBusDiscover::setTsComplete(Poco::Timestamp timestamp)
{
	// Independent of setComplete: setting one does not set the other, so a caller that wants both
	// must call both.
	setVar(_COL_TS_COMPLETE, timestamp, true);
}

} // namespace Entity
} // namespace Peripherals
} // namespace ZT
