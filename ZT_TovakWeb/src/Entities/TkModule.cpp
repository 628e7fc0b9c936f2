//
// TkModule.cpp
//

#include "Entities/TkModule.h"

#include "Entities/Names.h"
#include "ZT_TovakWeb/Entities/RowWrapper.h"
#include "WS/ConstMarkupHelper.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

// Maps a module row to its three columns and shows them as properties. The object is named by the
// key column and displayed by the name column. Every property is marked READ_NOT, so the table
// only serves to show the row.
const std::vector<const std::string*> TkModule::_colNames{
	&Names::ID_TK_MODULE,
	&Names::NAME,
	&Names::DESCRIPTION};
// Indexes into _colNames; the order of both must match.
const int TkModule::_COL_ID_TK_MODULE = 0;
const int TkModule::_COL_NAME = 1;
const int TkModule::_COL_DESCRIPTION = 2;

TkModule::TkModule(bool isNew):
	WrittenRow(isNew)
{
	// The count, 3, comes from the list and follows it when a column is added.
	setColumnCnt(static_cast<unsigned int>(_colNames.size()));
}

TkModule::~TkModule() = default;

const std::string& TkModule::getTableName() const
{
	return Names::TK_MODULE;
}

const std::vector<const std::string*>& TkModule::getColNames() const
{
	return _colNames;
}

// Goes through requiredColumn, so a row must have its key loaded before this is called.
int TkModule::getIdTkModule() const
{
	return requiredColumn<int>(*this, _COL_ID_TK_MODULE);
}

const RowDescriptor& TkModule::descriptor()
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	// Built on the first call and shared by all later ones, so callers may keep the reference.
	static const RowDescriptor table{.headType = M::BASE_OBJECT, .nameColumns = {_COL_ID_TK_MODULE},
		.displayNameColumn = _COL_NAME, .type = C::OBJECT_4242_TOVAK_SYSTEM_MODULE, .properties = {
			{.name = C::PROPERTY_ID_TK_MODULE, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_TK_MODULE,
				.shown = P::SHOWN_INT, .read = P::READ_NOT},
			{.name = C::PROPERTY_NAME, .baseType = M::BASE_STRING, .column = _COL_NAME,
				.shown = P::SHOWN_TEXT, .read = P::READ_NOT},
			{.name = C::PROPERTY_DESCRIPTION, .baseType = M::BASE_STRING, .column = _COL_DESCRIPTION,
				.shown = P::SHOWN_TEXT, .read = P::READ_NOT},
		}, .policy = &RowWrapper::SETTINGS_AND_LOGS};
	return table;
}

} } } // namespace ZT::TovakWeb::Entity
