//
// DvSensorName.cpp
//

#include "ZT_Peripherals/Entity/DvSensorName.h"

#include "Entity/Names.h"
#include "ZT_Utility/Data/EntityRead.h"

#include "ZT_Utility/Data/TulDbSession.h"

namespace ZT {
namespace Peripherals {
namespace Entity {

// Maps a table that gives a name for a text key, and looks up rows by that key. The static lookup
// builds a temporary row and server, runs the same retrieval as the instance method and returns
// the name as text.
const std::vector<const std::string*> DvSensorName::_colNames{
	&Names::ID_DV_SENSOR_NAME,
	&Names::KEY,
	&Names::NAME};
const int DvSensorName::_COL_ID_DV_SENSOR_NAME = 0;
const int DvSensorName::_COL_KEY = 1;
const int DvSensorName::_COL_NAME = 2;

namespace {

// Poco throws when an empty value is converted, so that case is turned into an empty string first.
std::string textOf(const Poco::Dynamic::Var& value)
{
	return value.isEmpty() ? std::string() : value.convert<std::string>();
}

} // namespace

DvSensorName::DvSensorName(bool isNew):
	Dv(isNew)
{
	setColumnCnt(static_cast<unsigned int>(_colNames.size()));
}

DvSensorName::~DvSensorName() = default;

const std::string& DvSensorName::getTableName() const
{
	return Names::DV_SENSOR_NAME;
}

const std::vector<const std::string*>& DvSensorName::getColNames() const
{
	return _colNames;
}

std::string DvSensorName::getKey() const
{
	return textOf(vars[static_cast<std::size_t>(_COL_KEY)]);
}

std::string DvSensorName::getName() const
{
	return textOf(vars[static_cast<std::size_t>(_COL_NAME)]);
}

int DvSensorName::retrieve(const std::string& key, ZT::Utility::Data::EntityServer& server)
{
	// Replaces the filter on the caller's server, and it stays set after the call.
	server.extraWhere = Names::KEY + "=?";
	// Exactly one value for the one question mark; earlier values are discarded.
	server.extraWhereValues.assign(1, Poco::Dynamic::Var(key));
	return ZT::Utility::Data::readRow(*this, server);
}

std::string DvSensorName::getName(const std::string& key)
{
	DvSensorName row(false);
	ZT::Utility::Data::EntityServer server(ZT::Utility::Data::pDB);
	row.retrieve(key, server);
	return row.getName();
}

int DvSensorName::updateAll(ZT::Utility::Data::EntityServer& server, std::vector<ZT::Utility::Data::DataAutoIncrement>* keys)
{
	// This row has no children, so only itself is written.
	return server.update(*this, keys);
}

} // namespace Entity
} // namespace Peripherals
} // namespace ZT
