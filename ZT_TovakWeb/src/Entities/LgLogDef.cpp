//
// LgLogDef.cpp
//

#include "Entities/LgLogDef.h"

#include "ZT_TovakWeb/Entities/RowWrapper.h"
#include "WS/ConstBACnetBaseTypes.h"
#include "WS/ConstMarkupHelper.h"

#include "Entities/Names.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

// Describes log definition rows to the generic row code: which columns exist, at which index each
// sits and how each is shown. getColNames() hands out this list, the _COL_ indexes give a column's
// position in it, and descriptor() ties each index to a property that RowWrapper walks, so list
// and indexes must change together. Each property is READ_NOT with no uses, so RowWrapper shows
// these rows but takes no column value from a request body.
const std::vector<const std::string*> LgLogDef::_colNames{
	&Names::ID_LG_LOG_DEF,
	&Names::ID_LG_LOG_SYSTEM,
	&Names::PRIORITY,
	&Names::TEXT,
	&Names::SHORTCUT,
	&Names::DESCRIPTION};
const int LgLogDef::_COL_ID_LG_LOG_DEF = 0;
const int LgLogDef::_COL_ID_LG_LOG_SYSTEM = 1;
const int LgLogDef::_COL_PRIORITY = 2;
const int LgLogDef::_COL_TEXT = 3;
const int LgLogDef::_COL_SHORTCUT = 4;
const int LgLogDef::_COL_DESCRIPTION = 5;

LgLogDef::LgLogDef(bool isNew):
	WrittenRow(isNew)
{
	// The list decides the row's size, here 6 slots for indexes 0 to 5, so a column added to the
	// list gets its slot without a change here.
	setColumnCnt(static_cast<unsigned int>(_colNames.size()));
}

LgLogDef::~LgLogDef() = default;

const std::string& LgLogDef::getTableName() const
{
	return Names::LG_LOG_DEF;
}

const std::vector<const std::string*>& LgLogDef::getColNames() const
{
	return _colNames;
}

// The table is built on the first call and then shared by reference. The shortcut is read as
// display name only when metadata is requested.
const RowDescriptor& LgLogDef::descriptor()
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	static const RowDescriptor table{.headType = M::BASE_OBJECT, .nameColumns = {_COL_ID_LG_LOG_DEF},
		.displayNameColumn = _COL_SHORTCUT, .type = C::OBJECT_4242_TOVAK_SYSTEM_LOG_DEF, .properties = {
			{.name = C::PROPERTY_ID_LG_LOG_DEF, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_LG_LOG_DEF,
				.shown = P::SHOWN_INT, .read = P::READ_NOT, .uses = 0},
			{.name = C::PROPERTY_ID_LG_LOG_SYSTEM, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_LG_LOG_SYSTEM,
				.shown = P::SHOWN_INT, .read = P::READ_NOT, .uses = 0, .link = C::URL_LOG_SYSTEMS},
			{.name = C::PROPERTY_PRIORITY, .baseType = M::BASE_UNSIGNED, .column = _COL_PRIORITY,
				.shown = P::SHOWN_INT, .read = P::READ_NOT, .uses = 0},
			{.name = C::PROPERTY_TEXT, .baseType = M::BASE_STRING, .column = _COL_TEXT, .shown = P::SHOWN_TEXT,
				.read = P::READ_NOT, .uses = 0},
			{.name = C::PROPERTY_SHORTCUT, .baseType = M::BASE_STRING, .column = _COL_SHORTCUT,
				.shown = P::SHOWN_TEXT, .read = P::READ_NOT, .uses = 0},
			{.name = C::PROPERTY_DESCRIPTION, .baseType = M::BASE_STRING, .column = _COL_DESCRIPTION,
				.shown = P::SHOWN_TEXT, .read = P::READ_NOT, .uses = 0},
		}, .policy = &RowWrapper::SETTINGS_AND_LOGS};
	return table;
}

} } } // namespace ZT::TovakWeb::Entity
