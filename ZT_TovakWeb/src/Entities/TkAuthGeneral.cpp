//
// TkAuthGeneral.cpp
//

#include "Entities/TkAuthGeneral.h"

#include "ZT_TovakWeb/Entities/RowWrapper.h"
#include "WS/ConstBACnetBaseTypes.h"
#include "WS/ConstMarkupHelper.h"

#include "Entities/Names.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

// Maps the row of tk_auth_general, a key and one device uuid, onto numbered columns and a client
// property. Names and _COL_ numbers pair up by position, and the constructor sizes the row from
// this list, giving 2 columns.
const std::vector<const std::string*> TkAuthGeneral::_colNames{
	&Names::ID_TK_AUTH_GENERAL,
	&Names::DEV_UUID};
const int TkAuthGeneral::_COL_ID_TK_AUTH_GENERAL = 0;
const int TkAuthGeneral::_COL_DEV_UUID = 1;

TkAuthGeneral::TkAuthGeneral(bool isNew):
	RowClass(isNew)
{
	setColumnCnt(static_cast<unsigned int>(_colNames.size()));
}

TkAuthGeneral::~TkAuthGeneral() = default;

const std::string& TkAuthGeneral::getTableName() const
{
	return Names::TK_AUTH_GENERAL;
}

const std::vector<const std::string*>& TkAuthGeneral::getColNames() const
{
	return _colNames;
}

const RowDescriptor& TkAuthGeneral::descriptor()
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	// The uuid is the sole property, declared as an octet string but handled as text; the key is
	// left out of the table. It shares its policy with TkAuthExt.
	static const RowDescriptor table{.headType = M::BASE_COMPOSITION, .headName = C::PROPERTY_DOT_AUTH, .properties = {
			{.name = C::PROPERTY_DEV_UUID, .baseType = M::BASE_OCTET_STRING, .column = _COL_DEV_UUID,
				.shown = P::SHOWN_TEXT, .read = P::READ_TEXT, .uses = P::USE_ALL},
		}, .policy = &RowWrapper::SETTINGS_AND_LOGS, .source = __FILE__};
	return table;
}

} } } // namespace ZT::TovakWeb::Entity
