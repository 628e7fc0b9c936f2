//
// LgLogParam.cpp
//

#include "Entities/LgLogParam.h"

#include "ZT_TovakWeb/Entities/RowWrapper.h"
#include "WS/ConstBACnetBaseTypes.h"
#include "WS/ConstMarkupHelper.h"

#include "Entities/Names.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

// Maps the parameters of log entries to properties that are shown but not read from bodies. This
// list, the indexes after it and the table in descriptor() must agree on the column order, because
// values are fetched by index alone.
const std::vector<const std::string*> LgLogParam::_colNames{
	&Names::ID_LG_LOG,
	&Names::PARAM_NR,
	&Names::VALUE};
const int LgLogParam::_COL_ID_LG_LOG = 0;
const int LgLogParam::_COL_PARAM_NR = 1;
const int LgLogParam::_COL_VALUE = 2;

LgLogParam::LgLogParam(bool isNew):
	WrittenRow(isNew)
{
	setColumnCnt(static_cast<unsigned int>(_colNames.size()));
}

LgLogParam::~LgLogParam() = default;

const std::string& LgLogParam::getTableName() const
{
	return Names::LG_LOG_PARAM;
}

const std::vector<const std::string*>& LgLogParam::getColNames() const
{
	return _colNames;
}

// RowWrapper joins the name columns with a comma in the order given, so entry 17 with parameter 2
// is named "17,2"; swapping the two columns would change the name of every row. When metadata is
// requested, the entry's key also gets a link, made of URL_LOGS followed by the shown value, here
// 17.
const RowDescriptor& LgLogParam::descriptor()
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	static const RowDescriptor table{.headType = M::BASE_OBJECT, .nameColumns = {_COL_ID_LG_LOG, _COL_PARAM_NR},
		.displayNameColumn = _COL_VALUE, .type = C::OBJECT_4242_TOVAK_SYSTEM_LOG_PARAM, .properties = {
			{.name = C::PROPERTY_ID_LG_LOG, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_LG_LOG,
				.shown = P::SHOWN_INT, .read = P::READ_NOT, .uses = 0, .link = C::URL_LOGS},
			{.name = C::PROPERTY_PARAM_NR, .baseType = M::BASE_UNSIGNED, .column = _COL_PARAM_NR,
				.shown = P::SHOWN_INT, .read = P::READ_NOT, .uses = 0},
			{.name = C::PROPERTY_VALUE, .baseType = M::BASE_STRING, .column = _COL_VALUE, .shown = P::SHOWN_TEXT,
				.read = P::READ_NOT, .uses = 0},
		}, .policy = &RowWrapper::SETTINGS_AND_LOGS};
	return table;
}

} } } // namespace ZT::TovakWeb::Entity
