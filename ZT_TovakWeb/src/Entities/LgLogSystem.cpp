//
// LgLogSystem.cpp
//

#include "Entities/LgLogSystem.h"

#include "ZT_TovakWeb/Entities/RowWrapper.h"
#include "WS/ConstBACnetBaseTypes.h"
#include "WS/ConstMarkupHelper.h"

#include "Entities/Names.h"

#include <limits>

namespace ZT {
namespace TovakWeb {
namespace Entity {

// Describes log system rows to the generic row code and lets clients change two of their settings.
// The constructor sizes a row from this list, and descriptor() uses the _COL_ indexes to tell
// RowWrapper which slot each property is shown from or stored into. An index that disagrees with
// the list would store a value under another column's name.
const std::vector<const std::string*> LgLogSystem::_colNames{
	&Names::ID_LG_LOG_SYSTEM,
	&Names::ID_PARENT_LOG_SYSTEM,
	&Names::MIN_PRIORITY,
	&Names::MAX_LOGS,
	&Names::ROTATION,
	&Names::NAME,
	&Names::DESCRIPTION};
const int LgLogSystem::_COL_ID_LG_LOG_SYSTEM = 0;
const int LgLogSystem::_COL_ID_PARENT_LOG_SYSTEM = 1;
// This or _COL_MAX_LOGS must be set by the body of a new row, as RowWrapper refuses a new row
// whose body sets no column.
const int LgLogSystem::_COL_MIN_PRIORITY = 2;
const int LgLogSystem::_COL_MAX_LOGS = 3;
const int LgLogSystem::_COL_ROTATION = 4;
const int LgLogSystem::_COL_NAME = 5;
const int LgLogSystem::_COL_DESCRIPTION = 6;

LgLogSystem::LgLogSystem(bool isNew):
	RowClass(isNew)
{
	setColumnCnt(static_cast<unsigned int>(_colNames.size()));
}

LgLogSystem::~LgLogSystem() = default;

const std::string& LgLogSystem::getTableName() const
{
	return Names::LG_LOG_SYSTEM;
}

const std::vector<const std::string*>& LgLogSystem::getColNames() const
{
	return _colNames;
}

// Properties with uses 0 are still known names, so a row can be sent back as it was read:
// RowWrapper ignores them instead of refusing the body. From JSON only the names in jsonOrder are
// read, in that order, whatever order the body has. For the number of kept logs 2147483647 passes,
// while 2147483648 is refused as out of range before it is narrowed to int. The minimum priority
// states no range here, but as BASE_UNSIGNED it still refuses -1.
const RowDescriptor& LgLogSystem::descriptor()
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	// Only the minimum priority and the number of kept logs are writable, and singly only the latter.
	static const RowDescriptor table{.headType = M::BASE_OBJECT, .nameColumns = {_COL_ID_LG_LOG_SYSTEM},
		.displayNameColumn = _COL_NAME, .type = C::OBJECT_4242_TOVAK_SYSTEM_LOG_SYSTEM, .properties = {
			{.name = C::PROPERTY_ID_LG_LOG_SYSTEM, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_LG_LOG_SYSTEM,
				.shown = P::SHOWN_INT, .read = P::READ_NOT, .uses = 0},
			{.name = C::PROPERTY_ID_PARENT_LOG_SYSTEM, .baseType = M::BASE_UNSIGNED,
				.column = _COL_ID_PARENT_LOG_SYSTEM, .shown = P::SHOWN_INT, .read = P::READ_NOT, .uses = 0,
				.link = C::URL_LOG_SYSTEMS},
			{.name = C::PROPERTY_MIN_PRIORITY, .baseType = M::BASE_UNSIGNED, .column = _COL_MIN_PRIORITY,
				.shown = P::SHOWN_INT, .read = P::READ_INT_GROUPED, .uses = P::USE_BODIES},
			{.name = C::PROPERTY_MAX_LOGS, .baseType = M::BASE_UNSIGNED, .column = _COL_MAX_LOGS,
				.shown = P::SHOWN_INT, .read = P::READ_INT_GROUPED, .uses = P::USE_ALL, .kind = P::KIND_INTEGER,
				.minimum = 0, .maximum = std::numeric_limits<Poco::Int32>::max()},
			{.name = C::PROPERTY_ROTATION, .baseType = M::BASE_STRING, .column = _COL_ROTATION,
				.shown = P::SHOWN_TEXT, .read = P::READ_NOT, .uses = 0},
			{.name = C::PROPERTY_NAME, .baseType = M::BASE_STRING, .column = _COL_NAME, .shown = P::SHOWN_TEXT,
				.read = P::READ_NOT, .uses = 0},
			{.name = C::PROPERTY_DESCRIPTION, .baseType = M::BASE_STRING, .column = _COL_DESCRIPTION,
				.shown = P::SHOWN_TEXT, .read = P::READ_NOT, .uses = 0},
		}, .jsonOrder = {C::PROPERTY_MAX_LOGS, C::PROPERTY_MIN_PRIORITY}, .policy = &RowWrapper::SETTINGS_AND_LOGS,
		.source = __FILE__};
	return table;
}

} } } // namespace ZT::TovakWeb::Entity
